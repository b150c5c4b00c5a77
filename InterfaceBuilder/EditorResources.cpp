/*
 * Builds one image loader, two resource lists and a cache over each, wires the loader to the image
 * cache, and listens to the user settings so that every settings change adds the pak locations
 * again. Teardown runs in reverse: it stops listening, then frees the loader before the caches and
 * lists it reads through.
 */
#include "EditorResources.h"

#include "CommonData.h"

namespace Corvane::InterfaceBuilder
{

EditorResources::EditorResources()
    : imageLoader (std::make_unique<Plexa::ImageLoader>()),
      fontResources (new Plexa::Resources()),
      imageResources (new Plexa::Resources()),
      imageCache (std::make_unique<Plexa::ImageCache> (imageResources)),
      fontCache (std::make_unique<Plexa::FontCache> (fontResources))
{
    imageLoader->SetImageCache (imageCache.get());
    CommonData::getInstance()->GetProperties().getUserSettings()->addChangeListener (this);
    LoadPakLocations();
}

EditorResources::~EditorResources()
{
    // Uses getInstanceWithoutCreating so that shutdown does not bring the shared data back once it
    // has been destroyed.
    if (auto* common = CommonData::getInstanceWithoutCreating())
        common->GetProperties().getUserSettings()->removeChangeListener (this);

    // The loader's thread reads through the cache: it stops first.
    imageLoader = nullptr;
    imageCache = nullptr;
    fontCache = nullptr;
    fontResources = nullptr;
    imageResources = nullptr;
}

void EditorResources::LoadPakLocations()
{
    CommonData::getInstance()->AddPakLocations (*fontResources, *imageResources);
}

} // namespace Corvane::InterfaceBuilder
