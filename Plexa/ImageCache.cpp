/*
 * Turns resource names into decoded images. The framework's process-wide image cache holds each
 * image under a numeric id per name, so a name is decoded once and then shared. A global registry,
 * behind its own mutex, hands out those ids. GetImage looks up the id, and on a miss it reads the
 * resource stream, decodes it and stores the result under the id.
 */
#include "ImageCache.h"

#include <juce_opengl/juce_opengl.h>

#include <mutex>

namespace Corvane::Plexa
{

namespace
{
    // Shared by every cache and by callers on any thread, so it has a lock of its own.
    struct NameRegistry
    {
        std::mutex lock;
        juce::HashMap<juce::String, juce::int64> ids;
        juce::int64 nextId = 0;
    };

    NameRegistry& GetRegistry()
    {
        static NameRegistry registry;
        return registry;
    }
}

ImageCache::ImageCache (Resources::Ptr resourcesToUse)
    : resources (std::move (resourcesToUse))
{
}

ImageCache::~ImageCache() = default;

juce::int64 ImageCache::GetIdForName (const juce::String& name)
{
    auto& registry = GetRegistry();
    const std::lock_guard<std::mutex> guard (registry.lock);

    // The same name always gets the same id. A new name takes the next counter value, starting at
    // 0.
    if (registry.ids.contains (name))
        return registry.ids[name];

    const auto id = registry.nextId++;
    registry.ids.set (name, id);
    return id;
}

juce::Image ImageCache::GetImage (const juce::String& name)
{
    // Checked before the lock is taken, so a cache with no resources returns straight away.
    if (resources == nullptr)
        return {};

    // The lock is held across lookup, decode and store. Two threads asking this cache for the same
    // missing name therefore decode it only once.
    const juce::ScopedLock guard (lock);
    const auto id = GetIdForName (name);

    auto image = juce::ImageCache::getFromHashCode (id);

    if (image.isValid())
        return image;

    auto stream = resources->GetStream (name);

    if (stream == nullptr)
        return {};

    if (auto* format = juce::ImageFileFormat::findImageFormatForStream (*stream))
        image = format->decodeImage (*stream);

    stream = nullptr;

    // Nothing is stored for undecodable data, so the next request tries again.
    if (! image.isValid())
        return {};

    juce::ImageCache::addImageToCache (image, id);
    return image;
}

bool IsOpenGLImage (const juce::Image& image)
{
    if (! image.isValid())
        return false;

    // The pixel data's own image type tells where the pixels live. Only an OpenGL type casts
    // successfully.
    const auto type = image.getPixelData()->createType();
    return dynamic_cast<const juce::OpenGLImageType*> (type.get()) != nullptr;
}

} // namespace Corvane::Plexa
