#pragma once

#include "FontCache.h"
#include "ImageCache.h"
#include "ImageLoader.h"
#include "Resources.h"

#include <juce_events/juce_events.h>

namespace Corvane::InterfaceBuilder
{

/**
    The images and fonts of the editor's panels: an image loader, two resource lists holding the
    same locations (one serving the font cache, one the image cache) and the caches. The
    locations come from the "Pak N" settings and follow them: a changed setting adds its new
    location, none is ever removed. Message thread only.
*/
class EditorResources : private juce::ChangeListener
{
public:
    EditorResources();
    ~EditorResources() override;

    /** Adds every non-empty "Pak N" location to both lists. */
    void LoadPakLocations();

    Plexa::ImageLoader* GetImageLoader() const noexcept      { return imageLoader.get(); }
    Plexa::Resources::Ptr GetFontResources() const           { return fontResources; }
    Plexa::Resources::Ptr GetImageResources() const          { return imageResources; }
    Plexa::ImageCache* GetImageCache() const noexcept        { return imageCache.get(); }
    Plexa::FontCache* GetFontCache() const noexcept          { return fontCache.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { LoadPakLocations(); }

    std::unique_ptr<Plexa::ImageLoader> imageLoader;
    Plexa::Resources::Ptr fontResources;
    Plexa::Resources::Ptr imageResources;
    std::unique_ptr<Plexa::ImageCache> imageCache;
    std::unique_ptr<Plexa::FontCache> fontCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorResources)
};

} // namespace Corvane::InterfaceBuilder
