/*
 * Draws the tuner displays with juce::Graphics. The seismograph turns its sample history into
 * gap-separated segments and hands them to a SeismographTrace layer, drawn over a centre band that
 * fades in and out. The oscilloscope keeps five point arrays and shifts them one place after each
 * drawn frame.
 */
#include "TunerDisplays.h"

#include <cmath>

namespace Corvane::Plexa
{

juce::Colour WithTraceOpacity (juce::Colour colour, float opacity)
{
    // Rounds to nearest: 0.5 gives 127.5, which becomes 128.
    const auto alpha = opacity <= 0.0f ? 0 : (opacity >= 1.0f ? 255 : static_cast<int> (std::nearbyint (opacity * 255.0f)));
    return colour.withAlpha (static_cast<juce::uint8> (alpha));
}

void StrokeTrace (juce::Graphics& g, const juce::Point<float>* points, int count, float thickness)
{
    if (count <= 1)
        return;

    juce::Path path;
    path.preallocateSpace (count * 3);
    path.startNewSubPath (points[0]);

    for (int i = 1; i < count; ++i)
        path.lineTo (points[i]);

    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

TunerSeismograph::TunerSeismograph()
{
    points.reserve (historySize);
}

void TunerSeismograph::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    // From 0.25, a highlight takes four repaints to reach 0.5: 0.3, 0.36, 0.432, then 0.5184
    // clamped.
    bandOpacity = highlight ? bandOpacity * 1.2f : bandOpacity / 1.2f;
    bandOpacity = juce::jlimit (minBandOpacity, maxBandOpacity, bandOpacity);

    // Drawn through the trace's layer, whose repeated blends read the band under the trace.
    auto& layer = trace.Begin (g, w, h);
    layer.setColour (WithTraceOpacity (waveColour, bandOpacity));
    layer.fillRect (0, h / 2 - 6, w, 13);

    if (history.size() != static_cast<size_t> (historySize))
    {
        trace.End (g);
        return;
    }

    points.clear();
    segments.clear();

    for (int i = 0; i < historySize; ++i)
    {
        const auto value = history[static_cast<size_t> (i)];

        if (! (value > -1.0f && value < 1.0f))
            continue;

        // Three or more missing samples break the trace.
        if (segments.empty() || i - static_cast<int> (points.back().x) > 3)
        {
            if (! segments.empty())
                segments.back().brokenAfter = true;

            segments.push_back ({ static_cast<int> (points.size()), 0, false });
        }

        // A value of -1 maps to y 2 and a value of 1 maps to y h - 2, leaving two pixels at each
        // edge.
        points.emplace_back (static_cast<float> (i), static_cast<float> (h - 4) * ((value + 1.0f) * 0.5f) + 2.0f);
        ++segments.back().size;
    }

    // A wide faint pass goes under the thin full-colour pass.
    const SeismographTrace::Pass passes[] = { { WithTraceOpacity (waveColour, bandOpacity / 15.0f), 2.0f }, { waveColour, 1.0f } };
    trace.Draw (points, segments, passes);
    trace.End (g);
}

void TunerOscilloscope::resized()
{
    for (auto& trace : traces)
    {
        trace.clearQuick();
        // Each trace becomes getWidth() points at the origin until paint overwrites them.
        trace.insertMultiple (0, {}, getWidth());
    }
}

void TunerOscilloscope::paint (juce::Graphics& g)
{
    if (samples.empty())
        return;

    const auto h = static_cast<float> (getHeight());
    auto& newest = traces[0];

    // The newest trace is exactly the samples: points left over from the layout would draw lines
    // back to the corner.
    newest.resize (static_cast<int> (samples.size()));

    for (size_t i = 0; i < samples.size(); ++i)
        newest.getReference (static_cast<int> (i)) = { static_cast<float> (i), (samples[i] + 1.0f) * 0.5f * (h - 4.0f) + 2.0f };

    const struct { float divisor, thickness; } glows[] = { { 15.0f, 8.0f }, { 12.0f, 6.0f }, { 10.0f, 4.0f } };

    for (const auto& glow : glows)
    {
        g.setColour (WithTraceOpacity (waveColour, intensity / glow.divisor));
        StrokeTrace (g, newest.begin(), newest.size(), glow.thickness);
    }

    for (int k = 0; k < traceCount; ++k)
    {
        // Trace k draws at intensity / (k + 1), so older traces are fainter.
        g.setColour (WithTraceOpacity (waveColour, intensity / static_cast<float> (k + 1)));
        StrokeTrace (g, traces[k].begin(), traces[k].size(), 2.0f);
    }

    // Ages the traces; traces[0] is rebuilt from the samples on the next paint.
    for (int k = traceCount - 1; k > 0; --k)
        traces[k] = traces[k - 1];

    // Seven drawn repaints take an intensity of 1.0 down to about 0.51.
    intensity /= 1.1f;
}

} // namespace Corvane::Plexa
