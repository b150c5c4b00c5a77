#pragma once

#include "Resources.h"

#include <juce_graphics/juce_graphics.h>

namespace Corvane::Plexa
{

/**
    Decoded images by resource name. An image is read through the Resources, decoded by whatever
    format its data has (PNG, JPEG, GIF; the name's extension plays no part) and kept in the
    framework's image cache under a process-wide id for its name, so every cache and the image
    loader share one decoded copy. GetImage may be called from any thread.
*/
class ImageCache : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ImageCache>;

    /** The resources may be null: the cache then finds nothing. */
    explicit ImageCache (Resources::Ptr resourcesToUse);
    ~ImageCache() override;

    /** The decoded image, or a null image when the name cannot be found or decoded. */
    juce::Image GetImage (const juce::String& name);

    /** The name's process-wide id (exact, letter case included), assigned in order of first use. */
    static juce::int64 GetIdForName (const juce::String& name);

private:
    Resources::Ptr resources;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageCache)
};

/** True for a valid image whose pixels live in an OpenGL texture. */
bool IsOpenGLImage (const juce::Image& image);

} // namespace Corvane::Plexa
