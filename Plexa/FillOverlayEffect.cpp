#include "FillOverlayEffect.h"

namespace Corvane::Plexa
{

namespace
{
bool AllGradientAlphas (const juce::ColourGradient& gradient, juce::uint8 alpha)
{
    for (int i = 0; i < gradient.getNumColours(); ++i)
        if (gradient.getColour (i).getAlpha() != alpha)
            return false;

    return true;
}

bool IsOpaqueFill (const juce::FillType& fill)
{
    if (fill.isTiledImage())
        return false;

    return fill.isGradient() ? AllGradientAlphas (*fill.gradient, 255) : fill.colour.getAlpha() == 255;
}

bool IsInvisibleFill (const juce::FillType& fill)
{
    if (fill.isTiledImage())
        return false;

    return fill.isGradient() ? AllGradientAlphas (*fill.gradient, 0) : fill.colour.getAlpha() == 0;
}
} // namespace

void FillOverlayEffect::applyEffect (juce::Image& image, juce::Graphics& g, float /*scaleFactor*/, float alpha)
{
    g.beginTransparencyLayer (alpha);

    // An opaque fill hides the image, so it is not drawn underneath.
    if (! IsOpaqueFill (fill) && image.isValid() && ! g.isClipEmpty())
        g.drawImageTransformed (image, juce::AffineTransform());

    if (! IsInvisibleFill (fill) && amount > 0.0f)
    {
        // JUCE before 7.0.6 (Debian has 7.0.5) interpolates gradients premultiplied; the fill is
        // handed over as it is and drawn the framework's way.
        g.setFillType (fill);

        if (fill.isColour())
            g.setOpacity (amount * (float) fill.colour.getAlpha() / 255.0f);
        else
            g.setOpacity (amount);

        if (! clipToImage)
        {
            g.fillAll();
        }
        else if (image.isValid() && ! g.isClipEmpty())
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (image, juce::AffineTransform());
            g.fillAll();
        }
    }

    g.endTransparencyLayer();
}

} // namespace Corvane::Plexa
