#include "WaveDisplayer.h"

namespace Corvane::Plexa
{

void WaveDisplayer::SetWaveColour (const juce::Colour& colour)
{
    waveColour = colour;
    repaint();
}

void WaveDisplayer::SetFrequency (float periods)
{
    frequency = periods;
    repaint();
}

void WaveDisplayer::SetAmplitude (float share)
{
    amplitude = share;
    repaint();
}

juce::Path WaveDisplayer::CurvePath (int width, int height, float freq, float amp)
{
    juce::Path path;
    const auto w = static_cast<float> (width), h = static_cast<float> (height);

    for (auto x = 0.0f; x < w; x += 0.5f)
    {
        const auto y = h - ((h * 0.5f - 10.0f) * amp * std::cos (x / w * juce::MathConstants<float>::twoPi * freq) + h * 0.5f);

        if (x == 0.0f)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    return path;
}

void WaveDisplayer::paint (juce::Graphics& g)
{
    g.setColour (waveColour);
    g.strokePath (CurvePath (getWidth(), getHeight(), frequency, amplitude),
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Corvane::Plexa
