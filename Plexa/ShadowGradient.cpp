/*
 * Fills a component with one colour whose alpha falls from full to none along one of four
 * directions (0 down, 1 up, 2 right, 3 left), following 1 − t^power. The gradient is rebuilt from
 * resized only when the length along its axis changes, and paint just fills with it.
 */
#include "ShadowGradient.h"

namespace Corvane::Plexa
{

ShadowGradient::ShadowGradient (int shadowDirection, float shadowPower, juce::Colour shadowColour)
    : direction (shadowDirection), power (shadowPower), colour (shadowColour)
{
}

void ShadowGradient::resized()
{
    const auto alongHeight = direction == 0 || direction == 1;
    const auto alongWidth = direction == 2 || direction == 3;

    // Any other direction never rebuilds, so its gradient stays empty and nothing is painted.
    if ((alongWidth && getWidth() != builtWidth) || (alongHeight && getHeight() != builtHeight))
        Rebuild();

    builtWidth = getWidth();
    builtHeight = getHeight();
}

void ShadowGradient::Rebuild()
{
    gradient.clearColours();

    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto n = direction == 0 || direction == 1 ? getHeight() : getWidth();
    // About one stop per pixel along the axis, and at least two for an empty length.
    const auto count = juce::jmax (2, n + 1);

    for (int i = 0; i < count; ++i)
    {
        const auto t = static_cast<double> (i) / static_cast<double> (count - 1);
        // Power 1 fades linearly; power 2 keeps alpha at 0.75 (byte 191) at t = 0.5.
        const auto alpha = 1.0 - std::pow (t, static_cast<double> (power));
        const auto byte = alpha <= 0.0 ? 0 : (alpha >= 1.0 ? 255 : juce::roundToInt (alpha * 255.0));
        gradient.addColour (t, colour.withAlpha (static_cast<juce::uint8> (byte)));
    }

    switch (direction)
    {
        case 0: gradient.point1 = { 0.0f, 0.0f }; gradient.point2 = { 0.0f, h }; break;
        case 1: gradient.point1 = { 0.0f, h };    gradient.point2 = { 0.0f, 0.0f }; break;
        case 2: gradient.point1 = { 0.0f, 0.0f }; gradient.point2 = { w, 0.0f }; break;
        case 3: gradient.point1 = { w, 0.0f };    gradient.point2 = { 0.0f, 0.0f }; break;
        default: break;
    }

    repaint();
}

void ShadowGradient::paint (juce::Graphics& g)
{
    // Fewer than two stops means no Rebuild has run yet, so nothing is painted.
    if (gradient.getNumColours() < 2)
        return;

    g.setGradientFill (gradient);
    g.fillAll();
}

} // namespace Corvane::Plexa
