#pragma once

#include "BlurEffect.h"

namespace Corvane::Plexa
{

/** Paints a coloured glow, the blurred shape of the image's opaque parts, behind the image. */
class GlowEffect : public juce::ImageEffectFilter
{
public:
    GlowEffect() = default;
    ~GlowEffect() override = default;

    /** The blur radius and the colour of the glow. */
    void SetGlow (int radius, juce::Colour newColour);

    /** Scales the glow's alpha once per blur pass. */
    void SetStrength (float newStrength);
    void SetIterations (int newIterations);

    void applyEffect (juce::Image& sourceImage, juce::Graphics& destContext, float scaleFactor, float alpha) override;

private:
    BlurEffect blur { 1, 1, 1.0f };
    juce::Colour colour { 0xffffa500 };
    float strength = 1.0f;
    int iterations = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowEffect)
};

} // namespace Corvane::Plexa
