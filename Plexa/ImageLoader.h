#pragma once

#include "ImageCache.h"
#include "ScaleManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>

namespace Corvane::Plexa
{

/**
    Where widgets, wrappers and look-and-feels get their images. A name is mapped to its
    high-resolution variant (the suffix, "@2x", before the extension) and fetched through the
    image cache; a widget draws it into its design-size rectangle and the scaler does the rest.

    When the user finishes resizing the window, the loader's thread is woken and tells every
    listener, on the message thread, so they can fetch their images again. With nothing to do the
    thread sleeps until it is woken.
*/
class ImageLoader : private juce::Thread,
                    private juce::AsyncUpdater,
                    public ScaleManager::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Called on the message thread after a resize has ended. */
        virtual void ImagesReloaded() = 0;
    };

    /** The application's form: follows the scaler and runs the thread. */
    explicit ImageLoader (ScaleManager* scaler);

    /** The layout editor's form: no scaler, no thread; names are used unchanged. */
    ImageLoader();

    ~ImageLoader() override;

    void SetImageCache (ImageCache* cache) noexcept      { imageCache = cache; }
    void SetHighResSuffix (const juce::String& suffix)   { highResSuffix = suffix; }
    void SetHighResFactor (float factor) noexcept        { highResFactor = factor; }

    /** The image for the name (its high-resolution variant when a scaler is set), or a null image. */
    juce::Image GetImage (const juce::String& path);

    /** With a scaler, the cache's image for the path unchanged; without one, the image decoded
        from the file at the absolute path. */
    juce::Image GetImageFromPath (const juce::String& path);

    /** The name GetImage fetches: base + suffix + extension, where the extension runs from the
        file name's last "." (".png" when the file name has none, or only a leading one) and the
        base is the path before it. Folder names are never changed. */
    static juce::String MapToHighResName (const juce::String& path, const juce::String& suffix);

    void AddListener (Listener* listener);
    void RemoveListener (Listener* listener);

    // ScaleManager::Listener: the user finished resizing the window.
    void ScaleChanged() override;

private:
    void run() override;
    void handleAsyncUpdate() override;
    void PrescaleRequestedImages();
    juce::Image FromCacheOrFile (const juce::String& name);

    ScaleManager* scaler = nullptr;
    ImageCache* imageCache = nullptr;
    juce::Array<Listener*> listeners;
    juce::String highResSuffix { "@2x" };
    float highResFactor = 2.0f;
    float displayScale = 1.0f;
    std::atomic<bool> reloadRequested { false };
    juce::CriticalSection lock;

    // Names queued for pre-scaling and the images made of them, by name id. Nothing queues names
    // yet; the reload step empties both. Guarded by the lock.
    juce::StringArray requestedNames;
    std::map<juce::int64, juce::Image> prescaled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageLoader)
};

} // namespace Corvane::Plexa
