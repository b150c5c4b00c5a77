#include "ImageLoader.h"
#include "ResizeImage.h"

namespace Corvane::Plexa
{

ImageLoader::ImageLoader (ScaleManager* scalerToUse)
    : juce::Thread ("ImageLoader"),
      scaler (scalerToUse)
{
    if (scaler != nullptr)
    {
        displayScale = scaler->GetDisplayScale();
        scaler->AddListener (this);
    }

    startThread();
}

ImageLoader::ImageLoader()
    : juce::Thread ("ImageLoader")
{
}

ImageLoader::~ImageLoader()
{
    if (scaler != nullptr)
        scaler->RemoveListener (this);

    // JUCE 7.0.5's stopThread kills a thread that overruns its time-out. The notify cuts the
    // loop's wait short, so signalling and waiting ends it promptly.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
    cancelPendingUpdate();
}

juce::String ImageLoader::MapToHighResName (const juce::String& path, const juce::String& suffix)
{
    // Only the file name's own last extension counts: a dot in a folder name ("Skins.old/Knob")
    // or an earlier piece that looks like the extension ("a.png/b.png") stays as it is.
    const auto nameStart = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1;
    const auto dot = path.lastIndexOfChar ('.');

    if (dot > nameStart)
        return path.substring (0, dot) + suffix + path.substring (dot);

    return path + suffix + ".png";
}

juce::Image ImageLoader::FromCacheOrFile (const juce::String& name)
{
    if (imageCache != nullptr)
        return imageCache->GetImage (name);

    // A relative name is not a file: it finds nothing rather than reading the working folder.
    if (! juce::File::isAbsolutePath (name))
        return {};

    return juce::ImageCache::getFromFile (juce::File (name));
}

juce::Image ImageLoader::GetImage (const juce::String& path)
{
    // No fallback to the plain name: a missing high-resolution file gives a null image.
    return FromCacheOrFile (scaler != nullptr ? MapToHighResName (path, highResSuffix) : path);
}

juce::Image ImageLoader::GetImageFromPath (const juce::String& path)
{
    if (scaler != nullptr)
        return imageCache != nullptr ? imageCache->GetImage (path) : juce::Image();

    if (! juce::File::isAbsolutePath (path))
        return {};

    return juce::ImageCache::getFromFile (juce::File (path));
}

void ImageLoader::AddListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ImageLoader::RemoveListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void ImageLoader::ScaleChanged()
{
    reloadRequested = true;
    notify();
}

void ImageLoader::PrescaleRequestedImages()
{
    juce::StringArray names;
    {
        const juce::ScopedLock sl (lock);
        names = requestedNames;
    }

    if (names.isEmpty() || scaler == nullptr)
        return;

    bool keptAny = false;

    for (const auto& name : names)
    {
        if (reloadRequested || threadShouldExit())
            break;

        const auto id = ImageCache::GetIdForName (name);
        {
            const juce::ScopedLock sl (lock);
            if (prescaled.find (id) != prescaled.end())
                continue;
        }

        const auto image = FromCacheOrFile (name);

        if (! image.isValid())
            continue;

        const auto factor = scaler->GetScaleX() / highResFactor * displayScale;
        const auto width = (int) ((float) image.getWidth() * factor);
        const auto height = (int) ((float) image.getHeight() * factor);

        if (width < 1 || height < 1)
            continue;

        auto resized = ResizeImage (image, width, height);

        if (resized.isValid())
        {
            const juce::ScopedLock sl (lock);
            prescaled[id] = resized;
            keptAny = true;
        }
    }

    if (keptAny)
        triggerAsyncUpdate();
}

void ImageLoader::run()
{
    while (! threadShouldExit())
    {
        PrescaleRequestedImages();

        if (reloadRequested)
        {
            const juce::ScopedLock sl (lock);
            reloadRequested = false;
            requestedNames.clear();
            prescaled.clear();
            triggerAsyncUpdate();
        }

        // Every request sets its flag before it notifies, so a notify that comes between the
        // looks above and this wait still ends it: nothing is missed by sleeping until woken.
        wait (-1);
    }
}

void ImageLoader::handleAsyncUpdate()
{
    // Last registered first; a listener may remove itself or another during the call.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->ImagesReloaded();
}

} // namespace Corvane::Plexa
