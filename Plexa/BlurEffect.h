#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Corvane::Plexa
{

/**
    A fast blur for 8-bit images: repeated box filters from running sums, so a pass costs the same
    for any radius. The window tables of each axis are kept between calls of one size, radius and
    pixel layout. Not thread-safe: the tables belong to the object.
*/
class BlurEffect : public juce::ImageEffectFilter
{
public:
    BlurEffect (int iterations = 2, int radius = 1, float alphaFactor = 1.0f);
    ~BlurEffect() override = default;

    /** Blurs the image in place (1-, 3- and 4-byte pixels; others and null images are left alone). */
    void BlurImage (juce::Image& image);

    void applyEffect (juce::Image& sourceImage, juce::Graphics& destContext, float scaleFactor, float alpha) override;

    void SetIterations (int newIterations) noexcept   { iterations = newIterations; }
    void SetRadius (float newRadius) noexcept         { radius = juce::roundToInt (newRadius); }
    void SetAlphaFactor (float factor) noexcept       { alphaFactor = factor; }

    /** How many times the window tables have been built (a new size, radius or layout). */
    int GetTableBuildCount() const noexcept           { return tableBuilds; }

private:
    struct Windows
    {
        std::vector<int> lower, upper;
        std::vector<float> weight;
        void Build (int length, int radius);
    };

    int iterations, radius;
    float alphaFactor;
    Windows horizontal, vertical;
    int cachedWidth = 0, cachedHeight = 0, cachedRadius = -1, cachedChannels = 0;
    int tableBuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlurEffect)
};

} // namespace Corvane::Plexa
