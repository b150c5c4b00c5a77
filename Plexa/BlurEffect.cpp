/*
 * Blurs an image in place with box filters, first along every row and then down every column, each
 * pass taking window sums from a prefix-sum array. Windows::Build precomputes each position's
 * clipped window and its reciprocal width, and BlurImage rebuilds both axes' tables only when the
 * width, height, radius or channel count differ from the cached ones. applyEffect blurs a copy and
 * draws that.
 */
#include "BlurEffect.h"

namespace Corvane::Plexa
{

BlurEffect::BlurEffect (int iterationsToUse, int radiusToUse, float alphaFactorToUse)
    : iterations (iterationsToUse), radius (radiusToUse), alphaFactor (alphaFactorToUse)
{
}

void BlurEffect::Windows::Build (int length, int r)
{
    lower.resize ((size_t) length);
    upper.resize ((size_t) length);
    weight.resize ((size_t) length);

    for (int i = 0; i < length; ++i)
    {
        // Windows are clipped at the edges and averaged over the pixels they keep: for length 5
        // and r 1, i 0 spans 0..1 with weight 1/2 and i 2 spans 1..3 with weight 1/3.
        lower[(size_t) i] = juce::jmax (i - r, 0);
        upper[(size_t) i] = juce::jmin (i + r, length - 1);
        weight[(size_t) i] = 1.0f / (float) (upper[(size_t) i] - lower[(size_t) i] + 1);
    }
}

void BlurEffect::BlurImage (juce::Image& image)
{
    if (! image.isValid() || radius <= 0)
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto n = data.pixelStride;

    if (n != 1 && n != 3 && n != 4)
        return;

    const auto width = data.width, height = data.height;

    if (width != cachedWidth || height != cachedHeight || radius != cachedRadius || n != cachedChannels)
    {
        horizontal.Build (width, radius);
        vertical.Build (height, radius);
        cachedWidth = width;
        cachedHeight = height;
        cachedRadius = radius;
        cachedChannels = n;
        ++tableBuilds;
    }

    const auto passes = juce::jmax (iterations, 1);
    // A one-byte image is treated as alpha only; three-byte pixels have no alpha channel.
    const auto alphaIndex = n == 4 ? 3 : (n == 1 ? 0 : -1);
    // Sized for the longer axis: a row uses the first width entries, a column the first height
    // entries.
    std::vector<int> sums ((size_t) (juce::jmax (width, height) * n));

    // Rows are addressed through the line stride: 1- and 3-byte images may have padded rows.
    for (int y = 0; y < height; ++y)
    {
        auto* row = data.getLinePointer (y);

        for (int pass = 0; pass < passes; ++pass)
            for (int c = 0; c < n; ++c)
            {
                int running = 0;

                // All prefix sums are taken before the row is written back, so rewriting pixels
                // does not change later windows. For 10, 20, 30 with r 1 the sums are 10, 30, 60
                // and the results 15, 20, 25.
                for (int x = 0; x < width; ++x)
                    sums[(size_t) x] = (running += row[x * n + c]);

                for (int x = 0; x < width; ++x)
                {
                    const auto lo = horizontal.lower[(size_t) x], hi = horizontal.upper[(size_t) x];
                    const auto windowSum = sums[(size_t) hi] - (lo > 0 ? sums[(size_t) lo - 1] : 0);
                    row[x * n + c] = (juce::uint8) juce::jmin (255, (int) ((float) windowSum * horizontal.weight[(size_t) x]));
                }
            }
    }

    for (int x = 0; x < width; ++x)
    {
        auto* column = data.getPixelPointer (x, 0);
        const auto stride = data.lineStride;

        for (int pass = 0; pass < passes; ++pass)
            for (int c = 0; c < n; ++c)
            {
                int running = 0;

                for (int y = 0; y < height; ++y)
                    sums[(size_t) y] = (running += column[y * stride + c]);

                for (int y = 0; y < height; ++y)
                {
                    const auto lo = vertical.lower[(size_t) y], hi = vertical.upper[(size_t) y];
                    const auto windowSum = sums[(size_t) hi] - (lo > 0 ? sums[(size_t) lo - 1] : 0);
                    auto mean = (float) windowSum * vertical.weight[(size_t) y];

                    // Applied on every vertical pass, so two passes with a factor of 0.5 scale
                    // alpha by 0.25; the clamp keeps factors above 1 within a byte.
                    if (c == alphaIndex)
                        mean *= alphaFactor;

                    column[y * stride + c] = (juce::uint8) juce::jlimit (0.0f, 255.0f, mean);
                }
            }
    }
}

void BlurEffect::applyEffect (juce::Image& sourceImage, juce::Graphics& g, float /*scaleFactor*/, float alpha)
{
    auto copy = sourceImage.createCopy();
    BlurImage (copy);
    g.setOpacity (alpha);

    // With an empty clip the blur is still done, but nothing is drawn.
    if (! g.isClipEmpty())
        g.drawImageTransformed (copy, juce::AffineTransform());
}

} // namespace Corvane::Plexa
