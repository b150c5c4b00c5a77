/*
 * Draws a coloured glow behind an image: the blurred copy's alpha masks a flat colour fill, then
 * the sharp image is drawn on top.
 */
#include "GlowEffect.h"

namespace Corvane::Plexa
{

void GlowEffect::SetGlow (int radius, juce::Colour newColour)
{
    colour = newColour;
    blur.SetRadius ((float) radius);
}

void GlowEffect::SetStrength (float newStrength)
{
    strength = newStrength;
    blur.SetAlphaFactor (strength);
}

void GlowEffect::SetIterations (int newIterations)
{
    iterations = newIterations;
    blur.SetIterations (iterations);
}

void GlowEffect::applyEffect (juce::Image& sourceImage, juce::Graphics& g, float /*scaleFactor*/, float /*alpha*/)
{
    // The blur works on a copy, so the source stays sharp for the final draw.
    auto blurred = sourceImage.createCopy();
    blur.BlurImage (blurred);
    g.setColour (colour);

    if (! g.isClipEmpty())
    {
        juce::Graphics::ScopedSaveState state (g);
        // The clip takes the blurred image's alpha as its mask, so the colour lands only where the
        // blur reaches.
        g.reduceClipRegion (blurred, juce::AffineTransform());
        g.fillAll();
    }

    if (! g.isClipEmpty())
        g.drawImageTransformed (sourceImage, juce::AffineTransform());
}

} // namespace Corvane::Plexa
