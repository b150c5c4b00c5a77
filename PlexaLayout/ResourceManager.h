#pragma once

#include "FontCache.h"
#include "ImageCache.h"
#include "ImageLoader.h"
#include "Resources.h"

namespace Corvane::PlexaLayout
{

class OpenGLImageConverter;

/** The services through which wrappers and modifiers reach images, fonts and resources. */
class ResourceManager
{
public:
    virtual ~ResourceManager() = default;

    virtual Plexa::ImageLoader* GetImageLoader() = 0;
    virtual Plexa::Resources::Ptr GetResources() = 0;
    virtual Plexa::ImageCache* GetImageCache() = 0;
    virtual Plexa::FontCache* GetFontCache() = 0;
    virtual OpenGLImageConverter* GetOpenGLImageConverter()   { return nullptr; }
};

/** An image by resource path: through the image loader (the variant for the interface scale)
    when there is one, else through the image cache; null without either or when it is missing. */
inline juce::Image FetchImage (ResourceManager* resourceManager, const juce::String& path)
{
    if (resourceManager == nullptr)
        return {};

    if (auto* loader = resourceManager->GetImageLoader())
        return loader->GetImage (path);

    if (auto* cache = resourceManager->GetImageCache())
        return cache->GetImage (path);

    return {};
}

} // namespace Corvane::PlexaLayout
