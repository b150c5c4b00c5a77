/*
 * Tests for the Plexa ImageLoader. With a ScaleManager it maps each name to a high-resolution
 * variant, and it fetches images through an ImageCache or, without one, from files. After the
 * scaler's resize ends it tells its listeners on the message thread. Png makes PNG data of a
 * chosen width, so the decoded width shows which file was fetched. CountingListener counts calls
 * and keeps whether every call arrived on the message thread.
 */
#include "ImageLoader.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

using Corvane::Plexa::ImageCache;
using Corvane::Plexa::ImageLoader;
using Corvane::Plexa::Resources;
using Corvane::Plexa::ScaleManager;
using calyra::testing::ScratchFolder;

namespace
{
juce::MemoryBlock Png (int width, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, 4, false);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    return out.getMemoryBlock();
}

// Image names are process-wide in the cache: every test uses a folder prefix of its own.
juce::String UniqueLoaderName (const juce::String& name)
{
    // The "loader-" prefix keeps these names apart from other tests' names in the same
    // process-wide registry.
    return juce::String ("loader-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/" + name;
}

struct CountingListener : ImageLoader::Listener
{
    void ImagesReloaded() override
    {
        ++calls;
        // This stays true only while every call so far came on the message thread.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    int calls = 0;
    bool onMessageThread = true;
};
} // namespace

TEST (ImageLoader, NameMappingTable)
{
    // The suffix goes before the extension of the last path part only, and a part without one gets
    // .png. Dots in folder names, a leading dot and an earlier .png in the file name are not
    // extensions.
    const struct { const char* path; const char* fetched; } cases[] = {
        { "AppIcon.png",          "AppIcon@2x.png" },
        { "Images/Knob",          "Images/Knob@2x.png" },
        { "Skins.old/Knob",       "Skins.old/Knob@2x.png" },
        { "Images/a.png/b.png",   "Images/a.png/b@2x.png" },
        { "v1.2/Icons/Mute.jpg",  "v1.2/Icons/Mute@2x.jpg" },
        { "Images/.hidden",       "Images/.hidden@2x.png" },
        { "Images/Knob.png.png",  "Images/Knob.png@2x.png" },
        { "Images/photo.jpg",     "Images/photo@2x.jpg" },
        { ".hidden",              ".hidden@2x.png" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ImageLoader::MapToHighResName (c.path, "@2x"), juce::String (c.fetched)) << c.path;

    // The suffix is a parameter, not fixed to @2x.
    EXPECT_EQ (ImageLoader::MapToHighResName ("Knob.png", "@3x"), "Knob@3x.png");
}

TEST (ImageLoader, FetchesTheHighResolutionVariantWithoutFallback)
{
    ScratchFolder folder;
    const auto knob = UniqueLoaderName ("Knob.png"), plainOnly = UniqueLoaderName ("Plain.png");
    // The @2x file is 8 wide and the plain one 4 wide, so the width tells which was read.
    folder.Write (UniqueLoaderName ("Knob@2x.png"), Png (8, juce::Colours::red));
    folder.Write (knob, Png (4, juce::Colours::blue));
    folder.Write (plainOnly, Png (4, juce::Colours::green));

    Resources::Ptr resources (new Resources());
    resources->AddLocation (folder.Get());
    ImageCache::Ptr cache (new ImageCache (resources));

    ScaleManager scaler;
    ImageLoader loader (&scaler);
    loader.SetImageCache (cache.get());

    const auto image = loader.GetImage (knob);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 8) << "the @2x file, not the plain one";
    // A name with no @2x file gives a null image even though the plain file exists.
    EXPECT_TRUE (loader.GetImage (plainOnly).isNull()) << "no fallback to the plain name";
    // GetImageFromPath fetches the name unchanged, here the 4-wide plain file.
    EXPECT_EQ (loader.GetImageFromPath (knob).getWidth(), 4) << "the path unchanged";

    // Without a scaler names are used unchanged.
    ImageLoader editorLoader;
    editorLoader.SetImageCache (cache.get());
    EXPECT_EQ (editorLoader.GetImage (knob).getWidth(), 4);
    EXPECT_TRUE (editorLoader.GetImage (UniqueLoaderName ("Missing.png")).isNull());
}

TEST (ImageLoader, WithoutCacheNamesAreFiles)
{
    ScratchFolder folder;
    const auto file = folder.Write ("Disk@2x.png", Png (6, juce::Colours::red));

    ScaleManager scaler;
    ImageLoader loader (&scaler);
    EXPECT_EQ (loader.GetImage (folder.Get().getChildFile ("Disk.png").getFullPathName()).getWidth(), 6);
    // With a scaler but no cache, GetImageFromPath finds nothing even for an existing file.
    EXPECT_TRUE (loader.GetImageFromPath (file.getFullPathName()).isNull()) << "a scaler without a cache finds nothing";

    ImageLoader editorLoader;
    EXPECT_EQ (editorLoader.GetImageFromPath (file.getFullPathName()).getWidth(), 6);
    // Without a cache or scaler, only a path that names a file is read, so a relative name gives
    // null.
    EXPECT_TRUE (editorLoader.GetImage ("relative/Disk@2x.png").isNull());
}

TEST (ImageLoader, AFinishedResizeNotifiesEachListenerOnceOnTheMessageThread)
{
    ScaleManager scaler;
    ImageLoader loader (&scaler);
    CountingListener first, second;
    // Adding the same listener twice and adding null must still give each listener exactly one
    // call per resize.
    loader.AddListener (&first);
    loader.AddListener (&first);
    loader.AddListener (nullptr);
    loader.AddListener (&second);

    scaler.resizeStart();
    scaler.resizeEnd();

    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return first.calls > 0 && second.calls > 0; }));
    // Draining the queue first means the counts of 1 include any late duplicate notification.
    ASSERT_TRUE (calyra::testing::DrainMessages());
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
    EXPECT_TRUE (first.onMessageThread);

    // Another resize, another notification; a removed listener hears nothing.
    loader.RemoveListener (&second);
    // resizeEnd alone, without resizeStart, is enough to notify.
    scaler.resizeEnd();
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return first.calls == 2; }));
    EXPECT_EQ (second.calls, 1);
}

TEST (ImageLoader, AListenerMayRemoveItselfAndAnotherDuringTheCall)
{
    ScaleManager scaler;
    ImageLoader loader (&scaler);
    CountingListener bystander;

    struct Leaver : ImageLoader::Listener
    {
        Leaver (ImageLoader& l, ImageLoader::Listener& o) : loader (l), other (o) {}
        void ImagesReloaded() override
        {
            ++calls;
            // Removing itself and the bystander during the call must leave the iteration intact.
            loader.RemoveListener (this);
            loader.RemoveListener (&other);
        }
        ImageLoader& loader;
        ImageLoader::Listener& other;
        int calls = 0;
    } leaver (loader, bystander);

    loader.AddListener (&bystander);
    loader.AddListener (&leaver);
    scaler.resizeEnd();

    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return leaver.calls > 0; }));
    ASSERT_TRUE (calyra::testing::DrainMessages());
    EXPECT_EQ (leaver.calls, 1);
    EXPECT_EQ (bystander.calls, 0) << "removed before its turn (last registered is called first)";
}

TEST (ImageLoader, DestructionLeavesTheScaler)
{
    ScaleManager scaler;

    // The loader lives in storage the test keeps: once it is destroyed the storage is wiped, so a
    // scaler that still called it would crash here (and ASan reports it as a use after free).
    alignas (ImageLoader) unsigned char storage[sizeof (ImageLoader)];
    // Placement new constructs the loader in storage the test still owns after destruction.
    auto* loader = new (storage) ImageLoader (&scaler);
    loader->~ImageLoader();
    // Zeroing the storage turns any later call through a stale pointer into a crash.
    std::memset (storage, 0, sizeof (storage));

    // Two resize ends must reach no destroyed loader.
    scaler.resizeEnd();
    scaler.resizeEnd();

    // The scaler still serves the loaders that remain.
    ImageLoader survivor (&scaler);
    CountingListener listener;
    survivor.AddListener (&listener);
    scaler.resizeEnd();
    // A loader created after the destroyed one is still notified.
    EXPECT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return listener.calls > 0; }));
    survivor.RemoveListener (&listener);
}
