#include "WaveDisplayer.h"

#include <algorithm>
#include <limits>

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

namespace
{
// Columns per band of the stroke, and how far each band's path runs past its columns: a mitered
// joint of a 1-pixel line reaches at most 3.5 pixels from its point.
constexpr int bandColumns = 32, bandOverlap = 5;
} // namespace

std::vector<juce::Point<float>> WaveDisplayer::CurvePoints (int width, int height, float freq, float amp)
{
    std::vector<juce::Point<float>> points;
    const auto w = static_cast<float> (width), h = static_cast<float> (height);

    for (auto x = 0.0f; x < w; x += 0.5f)
        points.emplace_back (x, h - ((h * 0.5f - 10.0f) * amp * std::cos (x / w * juce::MathConstants<float>::twoPi * freq) + h * 0.5f));

    return points;
}

juce::Path WaveDisplayer::CurvePath (int width, int height, float freq, float amp)
{
    return PathThrough (CurvePoints (width, height, freq, amp), 0, std::numeric_limits<size_t>::max());
}

juce::Path WaveDisplayer::PathThrough (const std::vector<juce::Point<float>>& points, size_t first, size_t last)
{
    juce::Path path;
    last = std::min (last, points.size() - 1);

    for (auto i = first; i <= last && i < points.size(); ++i)
    {
        if (i == first)
            path.startNewSubPath (points[i]);
        else
            path.lineTo (points[i]);
    }

    return path;
}

void WaveDisplayer::paint (juce::Graphics& g)
{
    const auto points = CurvePoints (getWidth(), getHeight(), frequency, amplitude);

    if (points.empty())
        return;

    g.setColour (waveColour);
    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // Stroked in bands of columns: at a low amplitude the whole curve lies on two or three
    // scanlines, and hundreds of edges on one scanline are slow to rasterise. Each band's path runs
    // past its columns, so where it starts and ends lies outside its clip, and within it the band
    // covers every pixel as the whole curve does.
    for (int left = 0; left < getWidth(); left += bandColumns)
    {
        const auto right = left + bandColumns;
        const auto first = static_cast<size_t> (std::max (0, left - bandOverlap) * 2);
        const auto last = static_cast<size_t> ((right + bandOverlap) * 2);

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (left == 0 ? -(1 << 20) : left, -(1 << 20),
                                                                      right >= getWidth() ? (1 << 20) : right, 1 << 20));
        g.strokePath (PathThrough (points, first, last), stroke);
    }
}

} // namespace Corvane::Plexa
