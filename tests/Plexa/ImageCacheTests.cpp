/*
 * Tests for the Plexa ImageCache, which decodes images found through a Resources object and keeps
 * them under process-wide ids handed out per name by GetIdForName. The helpers encode small solid
 * PNG or JPEG data and build a Resources over one scratch folder. Unique prefixes each name with
 * the running test's name, because the name registry and decoded images outlive any single cache.
 * The tests cover decoding once, format detection by content, packs, id assignment, retry after
 * failure, re-decoding after juce::ImageCache drops an image, threads, and IsOpenGLImage.
 */
#include "ImageCache.h"
#include "JuceTestSupport.h"
#include "PackBuilder.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using Corvane::Plexa::ImageCache;
using Corvane::Plexa::Resources;
using calyra::testing::PackBuilder;
using calyra::testing::ScratchFolder;

namespace
{
// Encodes an 8 x 6 image of one colour. A failed write is recorded as a test failure, and the
// block is still returned.
juce::MemoryBlock Encode (juce::ImageFileFormat&& format, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, 8, 6, false);
    image.clear (image.getBounds(), colour);

    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    return out.getMemoryBlock();
}

juce::MemoryBlock Png (juce::Colour colour)    { return Encode (juce::PNGImageFormat(), colour); }
juce::MemoryBlock Jpeg (juce::Colour colour)   { return Encode (juce::JPEGImageFormat(), colour); }

Resources::Ptr FolderResources (const ScratchFolder& folder)
{
    Resources::Ptr resources (new Resources());
    resources->AddLocation (folder.Get());
    return resources;
}

// Names are process-wide, so every test uses names of its own.
juce::String Unique (const juce::String& name)
{
    // A name such as "AnImageIsDecodedOnceAndShared/once.png": unique per test, the same within
    // it.
    return juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/" + name;
}
} // namespace

TEST (ImageCache, AnImageIsDecodedOnceAndShared)
{
    ScratchFolder folder;
    const auto name = Unique ("once.png");
    folder.Write (name, Png (juce::Colours::red));
    ImageCache cache (FolderResources (folder));

    const auto first = cache.GetImage (name);
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 8);

    // The file is gone, so a second decode could not happen: the cached pixels are returned.
    folder.Get().getChildFile (name).deleteFile();
    const auto second = cache.GetImage (name);
    // Same pixel-data pointer: the first decode is shared, not copied or decoded again.
    EXPECT_EQ (second.getPixelData(), first.getPixelData());
}

TEST (ImageCache, PngAndJpegAreDecodedWhateverTheirNames)
{
    // The JPEG data is stored under a .png name, so the format must come from the bytes.
    const auto png = Unique ("picture.png"), jpeg = Unique ("photo.png");
    ScratchFolder folder;
    folder.Write (png, Png (juce::Colours::blue));
    folder.Write (jpeg, Jpeg (juce::Colours::green));
    ImageCache folderCache (FolderResources (folder));

    const auto decodedPng = folderCache.GetImage (png);
    const auto decodedJpeg = folderCache.GetImage (jpeg);
    ASSERT_TRUE (decodedPng.isValid());
    ASSERT_TRUE (decodedJpeg.isValid());
    EXPECT_EQ (decodedPng.getPixelAt (3, 3), juce::Colours::blue);
    // JPEG is lossy, so green is allowed within 8 and red must stay below 8.
    EXPECT_NEAR (decodedJpeg.getPixelAt (3, 3).getGreen(), juce::Colours::green.getGreen(), 8);
    EXPECT_LT (decodedJpeg.getPixelAt (3, 3).getRed(), 8);
}

TEST (ImageCache, ImagesFromAPackDecode)
{
    ScratchFolder scratch;
    const auto name = Unique ("packed.png");
    const auto data = Png (juce::Colours::yellow);

    std::vector<calyra::testing::PackEntry> entries { { name.toStdString(), std::string (static_cast<const char*> (data.getData()), data.getSize()) } };
    Resources::Ptr resources (new Resources());
    // Write returns the pack file, and the file itself becomes the resource location.
    resources->AddLocation (scratch.Write ("images.pak", PackBuilder::V3 (entries).Get()));
    ImageCache cache (resources);

    const auto image = cache.GetImage (name);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::yellow);
    // Names are matched exactly: the upper-case form finds nothing.
    EXPECT_FALSE (cache.GetImage (name.toUpperCase()).isValid());
}

TEST (ImageCache, IdsAreProcessWideAndExact)
{
    // New names get consecutive ids: first, first + 1 for "b", the same id for "a" again, and
    // first + 2 for "A", since case matters.
    const auto first = ImageCache::GetIdForName (Unique ("a"));
    EXPECT_EQ (ImageCache::GetIdForName (Unique ("b")), first + 1);
    EXPECT_EQ (ImageCache::GetIdForName (Unique ("a")), first);
    EXPECT_EQ (ImageCache::GetIdForName (Unique ("A")), first + 2);

    // Two caches over different resources share what was decoded first under a name.
    ScratchFolder redFolder, blueFolder;
    const auto name = Unique ("shared.png");
    redFolder.Write (name, Png (juce::Colours::red));
    blueFolder.Write (name, Png (juce::Colours::blue));
    ImageCache red (FolderResources (redFolder)), blue (FolderResources (blueFolder));

    const auto fromRed = red.GetImage (name);
    const auto fromBlue = blue.GetImage (name);
    // The blue cache gets red's pixels, because the image filled under that name's id first is
    // shared across caches.
    EXPECT_EQ (fromBlue.getPixelData(), fromRed.getPixelData());
    EXPECT_EQ (fromBlue.getPixelAt (0, 0), juce::Colours::red);
}

TEST (ImageCache, MissingOrUndecodableImagesAreNullAndTriedAgain)
{
    ScratchFolder folder;
    const auto name = Unique ("late.png");
    folder.Write (name, "not an image");
    ImageCache cache (FolderResources (folder));

    // Both a missing file and undecodable bytes give an invalid image.
    EXPECT_FALSE (cache.GetImage (Unique ("missing.png")).isValid());
    EXPECT_FALSE (cache.GetImage (name).isValid());

    folder.Write (name, Png (juce::Colours::white));
    // The failure was not remembered: once the file holds a PNG, the next call decodes it.
    EXPECT_TRUE (cache.GetImage (name).isValid());

    ImageCache without (nullptr);
    // A cache without resources finds nothing, even for a name decoded elsewhere.
    EXPECT_FALSE (without.GetImage (name).isValid());
}

TEST (ImageCache, AnImageDroppedByTheFrameworkIsDecodedAgainUnderTheSameId)
{
    ScratchFolder folder;
    const auto name = Unique ("dropped.png");
    folder.Write (name, Png (juce::Colours::orange));
    ImageCache cache (FolderResources (folder));
    const auto id = ImageCache::GetIdForName (name);

    EXPECT_TRUE (cache.GetImage (name).isValid());
    // The decoded image is stored in juce::ImageCache under the name's id as its hash code.
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (id).isValid());

    // The image returned at the earlier call was a temporary, so no one holds it and
    // releaseUnusedImages drops it.
    juce::ImageCache::releaseUnusedImages();
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (id).isValid());

    const auto again = cache.GetImage (name);
    EXPECT_TRUE (again.isValid());
    EXPECT_EQ (ImageCache::GetIdForName (name), id);
    // The new decode is stored again under the unchanged id.
    EXPECT_EQ (juce::ImageCache::getFromHashCode (id).getPixelData(), again.getPixelData());
}

TEST (ImageCache, CachesAndTheNameRegistryWorkFromManyThreads)
{
    ScratchFolder folder;
    const auto image = Unique ("threads.png");
    folder.Write (image, Png (juce::Colours::purple));
    auto resources = FolderResources (folder);

    constexpr int threads = 6, names = 200;
    std::vector<std::vector<juce::int64>> ids (threads, std::vector<juce::int64> (names));
    std::vector<juce::Image> images (threads);
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t]
        {
            ImageCache own (resources);   // one cache per thread: only the registry is shared

            for (int i = 0; i < names; ++i)
            {
                // Even threads register names upwards and odd threads downwards, so threads meet
                // on the same names from both ends.
                const auto n = (t % 2 == 0) ? i : names - 1 - i;
                ids[(size_t) t][(size_t) n] = ImageCache::GetIdForName (Unique ("name" + juce::String (n)));
            }

            images[(size_t) t] = own.GetImage (image);
        });

    for (auto& worker : workers)
        worker.join();

    std::set<juce::int64> distinct (ids[0].begin(), ids[0].end());
    // All 200 names got distinct ids.
    EXPECT_EQ (distinct.size(), (size_t) names);

    for (int t = 0; t < threads; ++t)
    {
        // Every thread saw the same id for each name.
        EXPECT_EQ (ids[(size_t) t], ids[0]) << "thread " << t;
        EXPECT_TRUE (images[(size_t) t].isValid());
    }
}

TEST (ImageCache, SoftwareImagesAreNotOpenGLImages)
{
    // A null image, a default software image and a native image are all reported as not OpenGL.
    EXPECT_FALSE (Corvane::Plexa::IsOpenGLImage (juce::Image()));
    EXPECT_FALSE (Corvane::Plexa::IsOpenGLImage (juce::Image (juce::Image::ARGB, 4, 4, true)));
    EXPECT_FALSE (Corvane::Plexa::IsOpenGLImage (juce::Image (juce::Image::ARGB, 4, 4, true, juce::NativeImageType())));
}
