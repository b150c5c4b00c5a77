#pragma once

#include "SeismographTrace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Corvane::Plexa
{

/** The opacity as an alpha byte on the colour: 0 at or below 0, 255 at or above 1, else rounded. */
juce::Colour WithTraceOpacity (juce::Colour colour, float opacity);

/** Strokes a polyline through the points with mitered joints and butt ends. */
void StrokeTrace (juce::Graphics& g, const juce::Point<float>* points, int count, float thickness);

/**
    A fixed history of 198 samples drawn as a glowing polyline over a translucent centre band,
    with gaps where samples are missing (anything not strictly between -1 and 1). Passive: the
    owner feeds it and asks for every repaint, and each repaint moves the band's opacity towards
    its highlighted or plain level.
*/
class TunerSeismograph : public juce::Component
{
public:
    static constexpr int historySize = 198;
    static constexpr float minBandOpacity = 0.25f, maxBandOpacity = 0.5f;

    TunerSeismograph();

    void SetWaveColor (juce::Colour colour)   { waveColour = colour; }
    juce::Colour GetWaveColor() const noexcept { return waveColour; }

    /** The samples, left to right, one per pixel column; anything but 198 of them draws no trace. */
    void SetHistory (std::vector<float> samples)   { history = std::move (samples); }
    const std::vector<float>& GetHistory() const noexcept   { return history; }
    void SetHighlight (bool on)                   { highlight = on; }
    float GetBandOpacity() const noexcept         { return bandOpacity; }

    void paint (juce::Graphics&) override;

private:
    std::vector<float> history = std::vector<float> (historySize, -1.0f);
    juce::Colour waveColour { 0xff008000 };
    bool highlight = false;
    float bandOpacity = minBandOpacity;
    std::vector<juce::Point<float>> points;
    std::vector<SeismographTrace::Segment> segments;
    SeismographTrace trace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerSeismograph)
};

/**
    Draws the current sample vector as a glowing trace and the four previous traces fainter, so
    the picture fades over successive repaints. Passive: the owner feeds it and asks for every
    repaint; each repaint that draws ages the traces and dims the whole by 1.1.
*/
class TunerOscilloscope : public juce::Component
{
public:
    static constexpr int traceCount = 5;

    TunerOscilloscope() = default;

    void SetWaveColor (juce::Colour colour)   { waveColour = colour; }
    juce::Colour GetWaveColor() const noexcept { return waveColour; }

    /** One sample per pixel column; -1 .. 1 spans the height. */
    void SetSamples (std::vector<float> newSamples)   { samples = std::move (newSamples); }
    /** Brings a faded picture back to full strength. */
    void SetIntensity (float value)                   { intensity = value; }
    float GetIntensity() const noexcept               { return intensity; }
    const juce::Array<juce::Point<float>>& GetTrace (int index) const   { return traces[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Array<juce::Point<float>> traces[traceCount];
    std::vector<float> samples;
    juce::Colour waveColour { 0xff008000 };
    float intensity = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerOscilloscope)
};

} // namespace Corvane::Plexa
