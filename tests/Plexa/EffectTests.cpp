/*
 * Checks the blur, glow and fill-overlay effects on small software images whose pixel values can
 * be worked out by hand. Row and Alphas build and read one-row alpha images, and Software makes
 * cleared images whose bytes BitmapData can read directly. The blur tests pin down its box
 * windows, its per-pass alpha factor, its handling of edges and padded rows, and the caching of
 * its tables. The other effects are drawn through applyEffect into a fresh target and judged by a
 * few chosen pixels.
 */
#include "BlurEffect.h"
#include "FillOverlayEffect.h"
#include "GlowEffect.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using Corvane::Plexa::BlurEffect;
using Corvane::Plexa::FillOverlayEffect;
using Corvane::Plexa::GlowEffect;

namespace
{
juce::Image Row (std::initializer_list<int> values)
{
    // A single-channel image holds only alpha, so each value becomes the alpha of one pixel.
    juce::Image image (juce::Image::SingleChannel, (int) values.size(), 1, true, juce::SoftwareImageType());
    int x = 0;
    for (auto v : values)
        image.setPixelAt (x++, 0, juce::Colour ((juce::uint8) 0, 0, 0, (juce::uint8) v));
    return image;
}

std::vector<int> Alphas (const juce::Image& image, int y = 0)
{
    std::vector<int> values;
    for (int x = 0; x < image.getWidth(); ++x)
        values.push_back (image.getPixelAt (x, y).getAlpha());
    return values;
}

juce::Image Software (juce::Image::PixelFormat format, int w, int h)
{
    return juce::Image (format, w, h, true, juce::SoftwareImageType());
}
} // namespace

TEST (BlurEffect, BoxWindowsOfOnePassAlongARow)
{
    // As these tests use them, the arguments are iterations, radius and alpha factor. With radius
    // 1 each output averages a window of three, so a 255 spike spreads into 255 / 3 = 85 on itself
    // and on each neighbour.
    BlurEffect blur (1, 1, 1.0f);

    auto spike = Row ({ 0, 0, 255, 0, 0 });
    blur.BlurImage (spike);
    EXPECT_EQ (Alphas (spike), (std::vector<int> { 0, 85, 85, 85, 0 }));

    // The first position's window covers positions 0 and 1 with weight 1/2.
    auto edge = Row ({ 255, 0, 0, 0, 0 });
    // 255 / 2 truncates to 127, while position 1 still averages three pixels, giving 85.
    blur.BlurImage (edge);
    EXPECT_EQ (Alphas (edge), (std::vector<int> { 127, 85, 0, 0, 0 }));
}

TEST (BlurEffect, RadiusZeroAndNullImagesAreLeftAlone)
{
    for (int iterations : { 1, 3 })
    {
        // With radius 0 the spike stays intact however many iterations run, and the 0.5 alpha
        // factor is not applied either.
        BlurEffect blur (iterations, 0, 0.5f);
        auto spike = Row ({ 0, 0, 255, 0, 0 });
        blur.BlurImage (spike);
        EXPECT_EQ (Alphas (spike), (std::vector<int> { 0, 0, 255, 0, 0 }));
    }

    // A null image has to pass through and still be null afterwards.
    BlurEffect blur;
    juce::Image null;
    blur.BlurImage (null);
    EXPECT_TRUE (null.isNull());
}

TEST (BlurEffect, AlphaFactorActsOncePerVerticalPass)
{
    // A constant white image stays constant under the box average, so only the factor shows. 255 *
    // 0.7 truncates to 178, then to 124, then to 86, one step per iteration.
    const struct { int iterations; int alpha; } cases[] = { { 1, 178 }, { 2, 124 }, { 3, 86 } };

    for (const auto& c : cases)
    {
        auto image = Software (juce::Image::ARGB, 6, 6);
        image.clear (image.getBounds(), juce::Colours::white);
        BlurEffect blur (c.iterations, 1, 0.7f);
        blur.BlurImage (image);

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        // Byte 3 is alpha in the ARGB pixel layout, and byte 0 is a colour channel.
        EXPECT_EQ ((int) data.getPixelPointer (3, 3)[3], c.alpha) << c.iterations;
        EXPECT_EQ ((int) data.getPixelPointer (3, 3)[0], 255) << "colour channels are never scaled";
    }
}

TEST (BlurEffect, OnePixelWideOrHighImages)
{
    BlurEffect blur (2, 3, 1.0f);
    auto column = Software (juce::Image::SingleChannel, 1, 5);
    // With radius 3 on a 5-high column, the blur reaches from y 2 to y 0.
    column.setPixelAt (0, 2, juce::Colour (0xff000000));
    blur.BlurImage (column);
    EXPECT_GT (column.getPixelAt (0, 0).getAlpha(), 0);

    auto single = Row ({ 200 });
    // On a 1 x 1 image each window holds only the pixel itself, so 200 is halved twice to 50.
    BlurEffect halving (2, 4, 0.5f);
    halving.BlurImage (single);
    EXPECT_EQ (Alphas (single), (std::vector<int> { 50 })) << "only the alpha factor, twice";
}

// 1- and 3-byte images have padded rows when their row length is not a multiple of 4: a constant
// image must stay constant, which it does only when every row is found through the line stride.
TEST (BlurEffect, PaddedRowsAreWalkedThroughTheLineStride)
{
    for (auto format : { juce::Image::RGB, juce::Image::SingleChannel, juce::Image::ARGB })
    {
        SCOPED_TRACE ((int) format);
        // Five pixels make rows of 15 bytes for RGB and 5 for single-channel, neither a multiple
        // of 4. ARGB's 20 bytes need no padding and serve as the control.
        auto image = Software (format, 5, 4);
        image.clear (image.getBounds(), juce::Colour (0xffc86432));

        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            if (format != juce::Image::ARGB)
            {
                // Stops the test if the rows are not padded, since the case would then prove
                // nothing.
                ASSERT_GT (data.lineStride, data.width * data.pixelStride) << "the case needs padded rows";
            }
        }

        // With factor 1.0 a constant image averages to itself, so any pixel that differs
        // afterwards shows a row read from the wrong place.
        const auto before = image.createCopy();
        BlurEffect blur (2, 1, 1.0f);
        blur.BlurImage (image);

        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), before.getPixelAt (x, y)) << x << "," << y;
    }
}

TEST (BlurEffect, TablesAreBuiltOncePerSizeAndRadius)
{
    BlurEffect blur (2, 2, 1.0f);
    auto a = Software (juce::Image::ARGB, 10, 8), b = Software (juce::Image::ARGB, 10, 8);
    blur.BlurImage (a);
    blur.BlurImage (b);
    // Two images of the same size and format reuse the first build.
    EXPECT_EQ (blur.GetTableBuildCount(), 1);

    auto c = Software (juce::Image::ARGB, 11, 8);
    blur.BlurImage (c);
    blur.SetRadius (3.4f);
    blur.BlurImage (c);
    auto d = Software (juce::Image::SingleChannel, 11, 8);
    blur.BlurImage (d);
    // Each of three changes forces a new build: width 11, radius 3.4, and then a single-channel
    // image of the same size. So the cached tables depend on the pixel format as well.
    EXPECT_EQ (blur.GetTableBuildCount(), 4);
}

TEST (BlurEffect, ApplyEffectDrawsASoftenedCopy)
{
    auto source = Software (juce::Image::ARGB, 20, 20);
    // A white stripe four pixels wide, from x 8 to 11.
    source.clear ({ 8, 0, 4, 20 }, juce::Colours::white);
    const auto original = source.createCopy();

    auto target = Software (juce::Image::ARGB, 20, 20);
    {
        juce::Graphics g (target);
        BlurEffect blur (1, 2, 1.0f);
        // Blurs a copy and draws it into g, leaving the source as it was.
        blur.applyEffect (source, g, 1.0f, 1.0f);
    }

    EXPECT_EQ (source.getPixelAt (7, 10), original.getPixelAt (7, 10)) << "the source is not blurred";
    // Radius 2 spreads alpha from x 8 onto x 7 and dims the stripe's edge, but x 0 is out of its
    // reach.
    EXPECT_GT (target.getPixelAt (7, 10).getAlpha(), 0);
    EXPECT_LT (target.getPixelAt (8, 10).getAlpha(), 255);
    EXPECT_EQ (target.getPixelAt (0, 10).getAlpha(), 0);
}

TEST (GlowEffect, PaintsTheGlowColourAroundTheOpaqueParts)
{
    auto source = Software (juce::Image::ARGB, 30, 30);
    source.clear ({ 10, 10, 10, 10 }, juce::Colours::white);

    auto target = Software (juce::Image::ARGB, 30, 30);
    {
        juce::Graphics g (target);
        GlowEffect glow;
        // Radius 3 around the white square spanning 10 to 19. (8, 15) lies two pixels to its left.
        glow.SetGlow (3, juce::Colours::red);
        glow.SetStrength (1.0f);
        glow.SetIterations (1);
        glow.applyEffect (source, g, 1.0f, 1.0f);
    }

    const auto halo = target.getPixelAt (8, 15);
    EXPECT_GT (halo.getAlpha(), 0);
    EXPECT_GT (halo.getRed(), 0);
    EXPECT_EQ (halo.getBlue(), 0) << "the glow is red";
    EXPECT_EQ (target.getPixelAt (15, 15), juce::Colours::white) << "the image itself on top, not blurred";
    EXPECT_EQ (target.getPixelAt (1, 1).getAlpha(), 0);
}

TEST (FillOverlayEffect, OpaqueTranslucentAndClippedFills)
{
    auto source = Software (juce::Image::ARGB, 10, 10);
    source.clear ({ 0, 0, 5, 10 }, juce::Colours::blue);

    const auto render = [&] (juce::Colour fill, float amount, bool clip)
    {
        // Each call builds a fresh effect and target, so the cases share no state.
        auto target = Software (juce::Image::ARGB, 10, 10);
        juce::Graphics g (target);
        FillOverlayEffect effect;
        effect.SetFill (juce::FillType (fill));
        effect.SetAmount (amount);
        effect.SetClipToImage (clip);
        effect.applyEffect (source, g, 1.0f, 1.0f);
        return target;
    };

    // An opaque fill hides the image: only the fill at the amount's opacity.
    const auto opaque = render (juce::Colours::red, 0.5f, false);
    // Blue 0 at (2, 2) means the opaque fill covered the blue image entirely. Amount 0.5 gives it
    // half opacity, the same as over the transparent half at (7, 2).
    EXPECT_EQ (opaque.getPixelAt (2, 2).getBlue(), 0);
    EXPECT_NEAR (opaque.getPixelAt (2, 2).getAlpha(), 128, 2);
    EXPECT_NEAR (opaque.getPixelAt (7, 2).getAlpha(), 128, 2);

    // A translucent fill lies over the drawn image.
    const auto translucent = render (juce::Colours::red.withAlpha ((juce::uint8) 128), 1.0f, false);
    // Both channels appear because the half-transparent red is blended over the blue.
    EXPECT_GT (translucent.getPixelAt (2, 2).getBlue(), 0);
    EXPECT_GT (translucent.getPixelAt (2, 2).getRed(), 0);

    // Clipped to the image's alpha, the transparent half gets nothing.
    const auto clipped = render (juce::Colours::red.withAlpha ((juce::uint8) 128), 1.0f, true);
    EXPECT_GT (clipped.getPixelAt (2, 2).getRed(), 0);
    // x 7 lies in the transparent half of the source.
    EXPECT_EQ (clipped.getPixelAt (7, 2).getAlpha(), 0);

    // An invisible fill or no amount leaves the plain image.
    EXPECT_EQ (render (juce::Colours::transparentBlack, 1.0f, false).getPixelAt (2, 2), juce::Colours::blue);
    // Amount 0 gives the plain image, just as a transparent fill does.
    EXPECT_EQ (render (juce::Colours::red.withAlpha ((juce::uint8) 128), 0.0f, false).getPixelAt (2, 2), juce::Colours::blue);
}
