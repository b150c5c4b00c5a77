#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Corvane::Plexa
{

/** Draws the image and lays a fill over it (over the whole clip, or through the image's alpha),
    with the fill's opacity scaled by the amount. */
class FillOverlayEffect : public juce::ImageEffectFilter
{
public:
    FillOverlayEffect() = default;
    ~FillOverlayEffect() override = default;

    void SetFill (const juce::FillType& newFill)    { fill = newFill; }
    void SetClipToImage (bool shouldClip) noexcept  { clipToImage = shouldClip; }
    void SetAmount (float newAmount) noexcept       { amount = newAmount; }

    void applyEffect (juce::Image& sourceImage, juce::Graphics& destContext, float scaleFactor, float alpha) override;

private:
    juce::FillType fill;
    bool clipToImage = false;
    float amount = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FillOverlayEffect)
};

} // namespace Corvane::Plexa
