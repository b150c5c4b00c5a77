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

} // namespace Corvane::PlexaLayout
