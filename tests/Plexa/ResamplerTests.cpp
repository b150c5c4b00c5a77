/*
 * Tests the table of resampling filters (names, supports and kernel values), SeparableResampler
 * (edge index rules, tap lists and their weights, status on failure, row streaming and pass order)
 * and ResizeImage on JUCE images. Kernel looks up a filter by name and evaluates it, WeightSum
 * adds up the weights of a tap list, Random fills an image with seeded bytes, and Bytes flattens
 * an image's pixel bytes for comparison. The resampler tests read tap lists directly, while the
 * ResizeImage tests check whole images end to end.
 */
#include "JuceTestSupport.h"
#include "ResampleFilters.h"
#include "ResizeImage.h"
#include "SeparableResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Corvane::Plexa::FindResampleFilter;
using Corvane::Plexa::ResampleFilters;
using Corvane::Plexa::ResizeImage;
using Corvane::Plexa::SeparableResampler;
using Edge = SeparableResampler::EdgeMode;
using Status = SeparableResampler::Status;

namespace
{
float Kernel (const char* name, float t)
{
    const auto* filter = FindResampleFilter (name);
    EXPECT_NE (filter, nullptr) << name;
    // A missing filter has already failed the test, and NAN makes any comparison against its value
    // fail as well.
    return filter != nullptr ? filter->kernel (t) : NAN;
}

float WeightSum (const SeparableResampler::TapList& list)
{
    float sum = 0.0f;
    for (std::uint32_t i = 0; i < list.count; ++i)
        sum += list.taps[i].weight;
    return sum;
}

juce::Image Random (juce::Image::PixelFormat format, int w, int h, bool opaque, int seed)
{
    juce::Image image (format, w, h, false, juce::SoftwareImageType());
    juce::Random random (seed);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < data.pixelStride; ++k)
                data.getPixelPointer (x, y)[k] = (juce::uint8) (opaque && k == 3 ? 255 : random.nextInt (256));

    return image;
}

std::vector<juce::uint8> Bytes (const juce::Image& image)
{
    std::vector<juce::uint8> bytes;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            for (int k = 0; k < data.pixelStride; ++k)
                bytes.push_back (data.getPixelPointer (x, y)[k]);

    return bytes;
}
} // namespace

// The table's order is fixed, because names[i] and supports[i] are checked against entry i, and
// FindResampleFilter must return the address of that entry; lookup is by exact name, with no case
// folding and no prefix match.
TEST (ResampleFilters, TableOrderAndSupports)
{
    const char* names[] = { "box", "tent", "bell", "b-spline", "mitchell", "lanczos3", "blackman", "lanczos4",
                            "lanczos6", "lanczos12", "kaiser", "gaussian", "catmullrom", "quadratic_interp",
                            "quadratic_approx", "quadratic_mix" };
    const float supports[] = { 0.5f, 1.0f, 1.5f, 2.0f, 2.0f, 3.0f, 3.0f, 4.0f, 6.0f, 12.0f, 3.0f, 1.25f, 2.0f, 1.5f, 1.5f, 1.5f };

    for (int i = 0; i < Corvane::Plexa::numResampleFilters; ++i)
    {
        EXPECT_STREQ (ResampleFilters[i].name, names[i]);
        EXPECT_EQ (ResampleFilters[i].support, supports[i]) << names[i];
        EXPECT_EQ (FindResampleFilter (names[i]), &ResampleFilters[i]);
    }

    EXPECT_EQ (FindResampleFilter ("Lanczos4"), nullptr) << "letter case counts";
    EXPECT_EQ (FindResampleFilter ("lanczos"), nullptr);
}

TEST (ResampleFilters, KernelValues)
{
    const double pi = 3.14159265358979323846;
    // Worked values: tent at 0.25 is 1 - 0.25 = 0.75; box holds -0.5 but not +0.5, so a point
    // exactly between two boxes falls in just one; lanczos4 at 0.5 is sinc(0.5) times sinc(0.5 /
    // 4).
    const struct { const char* name; float t; double expected; } cases[] = {
        { "box", -0.5f, 1.0 }, { "box", 0.5f, 0.0 }, { "box", 0.49f, 1.0 },
        { "tent", 0.25f, 0.75 }, { "tent", -1.0f, 0.0 },
        { "bell", 0.0f, 0.75 }, { "bell", 1.0f, 0.125 }, { "bell", 1.5f, 0.0 },
        { "b-spline", 0.0f, 2.0 / 3.0 }, { "b-spline", 1.0f, 1.0 / 6.0 }, { "b-spline", 2.0f, 0.0 },
        { "mitchell", 0.0f, 16.0 / 18.0 }, { "mitchell", 1.0f, 1.0 / 18.0 },
        { "catmullrom", 0.0f, 1.0 }, { "catmullrom", 1.0f, 0.0 }, { "catmullrom", 0.5f, 0.5625 },
        { "quadratic_interp", 0.0f, 1.0 }, { "quadratic_interp", 1.0f, 0.0 },
        { "quadratic_approx", 0.0f, 0.75 }, { "quadratic_mix", 0.5f, 0.9 - 0.4 },
        { "lanczos3", 0.0f, 1.0 }, { "lanczos3", 1.5f, std::sin (1.5 * pi) / (1.5 * pi) * std::sin (0.5 * pi) / (0.5 * pi) },
        { "lanczos4", 0.5f, std::sin (pi / 8) / (pi / 8) * std::sin (pi / 2) / (pi / 2) },
        { "lanczos4", 4.0f, 0.0 },
        { "kaiser", 0.0f, 1.0 },
        { "gaussian", 0.0f, std::sqrt (2.0 / pi) },
        { "blackman", 0.0f, 1.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Kernel (c.name, c.t), c.expected, 2.0e-6) << c.name << " at " << c.t;

    // The sinc kernels are cleaned to exactly 0 at whole-number offsets.
    for (const auto* name : { "lanczos3", "lanczos4", "lanczos6", "lanczos12", "blackman", "kaiser" })
        for (float t : { 1.0f, 2.0f, -2.0f })
            EXPECT_EQ (Kernel (name, t), 0.0f) << name << " at " << t;
}

TEST (SeparableResampler, EdgeRules)
{
    // With 10 entries, Wrap takes the index modulo 10 (-23 gives 7 and 23 gives 3), Mirror
    // reflects back into the range (-1 gives 1, 10 gives 9), and Clamp limits the index to 0..9.
    const struct { Edge mode; int j, expected; } cases[] = {
        { Edge::Wrap, -1, 9 }, { Edge::Wrap, 10, 0 }, { Edge::Wrap, -10, 0 }, { Edge::Wrap, -23, 7 }, { Edge::Wrap, 23, 3 },
        { Edge::Mirror, -1, 1 }, { Edge::Mirror, 10, 9 }, { Edge::Mirror, -12, 9 }, { Edge::Mirror, 25, 0 },
        { Edge::Clamp, -5, 0 }, { Edge::Clamp, 12, 9 }, { Edge::Clamp, 4, 4 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SeparableResampler::ResolveEdgeIndex (c.j, 10, c.mode), c.expected) << (int) c.mode << " " << c.j;
}

// Going from 20 to 10 samples scales lanczos4's support of 4 up to 8 source pixels. Output i is
// centred on source 2i + 0.5, so the source pixels from 2i - 7 to 2i + 8 fall inside, which makes
// 16 taps.
TEST (SeparableResampler, HalvingARowWithLanczos4)
{
    SeparableResampler resampler (20, 1, 10, 1, Edge::Clamp, 0.0f, 1.0f, "lanczos4");
    ASSERT_EQ (resampler.GetStatus(), Status::Ok);
    const auto* lists = resampler.GetHorizontalTaps();

    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_EQ (lists[i].count, 16u);
        EXPECT_NEAR (WeightSum (lists[i]), 1.0f, 1.0e-6f);

        // The taps run from 2i - 7 to 2i + 8, clamped to the row.
        for (std::uint32_t t = 0; t < 16; ++t)
            EXPECT_EQ ((int) lists[i].taps[t].sourceIndex, juce::jlimit (0, 19, 2 * i - 7 + (int) t));
    }
}

// Every filter is checked shrinking (37 to 11), enlarging (11 to 37) and at the same size, and
// each list's weights must sum to 1.
TEST (SeparableResampler, WeightsOfEveryListAddUpToOne)
{
    for (const auto& filter : ResampleFilters)
        for (const auto& sizes : { std::pair { 37, 11 }, std::pair { 11, 37 }, std::pair { 16, 16 } })
        {
            SeparableResampler resampler (sizes.first, 2, sizes.second, 2, Edge::Mirror, 0.0f, 0.0f, filter.name);
            ASSERT_EQ (resampler.GetStatus(), Status::Ok) << filter.name;

            for (int i = 0; i < sizes.second; ++i)
                EXPECT_NEAR (WeightSum (resampler.GetHorizontalTaps()[i]), 1.0f, 2.0e-6f) << filter.name << " " << i;
        }
}

TEST (SeparableResampler, FailuresAreReportedByStatus)
{
    // A wrongly cased name gives UnknownFilter, and a zero output width gives OutOfMemory. A
    // resampler that failed takes no rows and gives no output.
    EXPECT_EQ (SeparableResampler (4, 4, 2, 2, Edge::Clamp, 0, 1, "Lanczos4").GetStatus(), Status::UnknownFilter);
    EXPECT_EQ (SeparableResampler (4, 4, 0, 2, Edge::Clamp, 0, 1, "lanczos4").GetStatus(), Status::OutOfMemory);

    SeparableResampler unknown (4, 4, 2, 2, Edge::Clamp, 0, 1, "nope");
    const float row[4] {};
    EXPECT_FALSE (unknown.AddSourceRow (row));
    EXPECT_EQ (unknown.GetOutputRow(), nullptr);
}

TEST (SeparableResampler, StreamsRowsAndEndsForGood)
{
    // Eight tent-filtered rows are reduced to four. Weights summing to 1 return a constant 0.5 row
    // unchanged, and the inner loop drains however many output rows each source row completes.
    SeparableResampler resampler (4, 8, 4, 4, Edge::Clamp, 0.0f, 1.0f, "tent");
    ASSERT_EQ (resampler.GetStatus(), Status::Ok);
    const float row[4] { 0.5f, 0.5f, 0.5f, 0.5f };
    int outputs = 0;

    for (int y = 0; y < 8; ++y)
    {
        ASSERT_TRUE (resampler.AddSourceRow (row));

        while (const auto* out = resampler.GetOutputRow())
        {
            ++outputs;
            for (int x = 0; x < 4; ++x)
                EXPECT_NEAR (out[x], 0.5f, 1.0e-6f);
        }
    }

    EXPECT_EQ (outputs, 4);
    EXPECT_FALSE (resampler.AddSourceRow (row)) << "all source rows were given";
    EXPECT_EQ (resampler.GetOutputRow(), nullptr);
}

TEST (SeparableResampler, PassOrderFollowsTheCost)
{
    // With equal sizes, rows go first; a 4x400 to 400x4 resize goes columns first.
    EXPECT_FALSE (SeparableResampler (16, 16, 16, 16, Edge::Clamp, 0, 1, "lanczos4").IsColumnsFirst())
        << "equal costs and a source no narrower than the output: rows first";
    EXPECT_TRUE (SeparableResampler (4, 400, 400, 4, Edge::Clamp, 0, 1, "lanczos4").IsColumnsFirst());
}

// Shrinking by more than about 8000:1 puts more than 65535 taps into one list; a 16-bit count
// wrapped and dropped most of them.
TEST (SeparableResampler, HugeShrinkKeepsEveryTap)
{
    // Shrinking 16384:1 scales lanczos4's window far beyond the 16384-pixel row, so the single
    // list must hold more than 65535 taps.
    SeparableResampler resampler (16384, 1, 1, 1, Edge::Clamp, 0.0f, 1.0f, "lanczos4");
    ASSERT_EQ (resampler.GetStatus(), Status::Ok);
    const auto& list = resampler.GetHorizontalTaps()[0];
    EXPECT_GT (list.count, 65535u);
    // The looser tolerance allows for rounding across tens of thousands of float weights.
    EXPECT_NEAR (WeightSum (list), 1.0f, 1.0e-4f);

    std::vector<float> row (16384, 0.25f);
    ASSERT_TRUE (resampler.AddSourceRow (row.data()));
    const auto* out = resampler.GetOutputRow();
    ASSERT_NE (out, nullptr);
    EXPECT_NEAR (out[0], 0.25f, 1.0e-3f);

    juce::Image wide (juce::Image::SingleChannel, 16384, 1, false, juce::SoftwareImageType());
    // The same shrink through ResizeImage must keep alpha 0x80 in its single pixel.
    wide.clear (wide.getBounds(), juce::Colour (0x80000000));
    const auto shrunk = ResizeImage (wide, 1, 1);
    ASSERT_TRUE (shrunk.isValid());
    EXPECT_EQ (shrunk.getPixelAt (0, 0).getAlpha(), 0x80);
}

TEST (ResizeImage, SameSizeIsByteIdenticalForOpaqueImages)
{
    for (auto format : { juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel })
    {
        SCOPED_TRACE ((int) format);
        // Each format gets its own seed. Opaque images keep ARGB alpha at 255, and the size is
        // unchanged, so every byte must come back exactly.
        const auto source = Random (format, 37, 23, true, (int) format);
        const auto before = Bytes (source);
        const auto resized = ResizeImage (source, 37, 23);

        ASSERT_TRUE (resized.isValid());
        EXPECT_EQ (resized.getFormat(), format);
        EXPECT_EQ (Bytes (resized), before);
        EXPECT_EQ (Bytes (source), before) << "the caller's image is untouched";
    }

    // Every byte value survives the trip through floats.
    juce::Image ramp (juce::Image::RGB, 256, 2, false, juce::SoftwareImageType());
    // Row 0 puts every byte value from 0 to 255 into each channel, and row 1 is black.
    for (int x = 0; x < 256; ++x)
        ramp.setPixelAt (x, 0, juce::Colour ((juce::uint8) x, (juce::uint8) (255 - x), (juce::uint8) x));
    ramp.clear ({ 0, 1, 256, 1 }, juce::Colours::black);
    EXPECT_EQ (Bytes (ResizeImage (ramp, 256, 2)), Bytes (ramp));
}

TEST (ResizeImage, TransparencyOnTheWayThrough)
{
    juce::Image image (juce::Image::ARGB, 2, 1, false, juce::SoftwareImageType());
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        auto* p = data.getPixelPointer (0, 0);
        p[0] = p[1] = p[2] = 64;        // premultiplied colour 64 at alpha 128
        p[3] = 128;
        auto* q = data.getPixelPointer (1, 0);
        q[0] = q[1] = q[2] = 0;
        q[3] = 0;
    }

    // Pixel 0 has premultiplied colour 64 at alpha 128; the test expects colour 63 and alpha 128
    // back, while the fully transparent pixel must stay all zero.
    const auto resized = ResizeImage (image, 2, 1);
    ASSERT_TRUE (resized.isValid());
    const juce::Image::BitmapData data (resized, juce::Image::BitmapData::readOnly);
    const auto* p = data.getPixelPointer (0, 0);
    EXPECT_EQ ((int) p[0], 63);
    EXPECT_EQ ((int) p[2], 63);
    EXPECT_EQ ((int) p[3], 128);
    const auto* q = data.getPixelPointer (1, 0);
    EXPECT_EQ ((int) q[0] + q[1] + q[2] + q[3], 0);
}

TEST (ResizeImage, OnePixelEnlargedAndConstantImagesStayConstant)
{
    juce::Image dot (juce::Image::ARGB, 1, 1, false, juce::SoftwareImageType());
    dot.setPixelAt (0, 0, juce::Colour (0xff3080c0));

    // A single pixel enlarged to 7x5 must give its exact colour at every position.
    const auto big = ResizeImage (dot, 7, 5);
    ASSERT_EQ (big.getWidth(), 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ (big.getPixelAt (x, y), juce::Colour (0xff3080c0)) << x << "," << y;

    // Both pass orders give a constant image back constant.
    juce::Image flat (juce::Image::RGB, 4, 400, false, juce::SoftwareImageType());
    flat.clear (flat.getBounds(), juce::Colour (0xff102030));
    // A 4x400 to 400x4 resize goes columns first (see PassOrderFollowsTheCost).
    const auto squeezed = ResizeImage (flat, 400, 4);
    ASSERT_TRUE (squeezed.isValid());
    EXPECT_EQ (squeezed.getPixelAt (123, 2), juce::Colour (0xff102030));
    EXPECT_EQ (ResizeImage (flat, 3, 37).getPixelAt (1, 20), juce::Colour (0xff102030));
}

TEST (ResizeImage, SizeLimits)
{
    juce::Image atLimit (juce::Image::SingleChannel, 16384, 2, true, juce::SoftwareImageType());
    juce::Image overLimit (juce::Image::SingleChannel, 16385, 2, true, juce::SoftwareImageType());

    // Width 16384 is accepted and 16385 gives a null image; a null source image or a zero output
    // width also give a null image.
    EXPECT_TRUE (ResizeImage (atLimit, 100, 2).isValid());
    EXPECT_TRUE (ResizeImage (overLimit, 100, 2).isNull());
    EXPECT_TRUE (ResizeImage (juce::Image(), 10, 10).isNull());
    EXPECT_TRUE (ResizeImage (atLimit, 0, 2).isNull());
}
