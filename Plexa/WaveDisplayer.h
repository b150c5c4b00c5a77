#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Corvane::Plexa
{

/** Strokes a cosine curve across its area: frequency periods across the width, swinging the
    amplitude's share of the usable half-height. Passive: it takes no input and repaints only when
    its colour or curve changes. */
class WaveDisplayer : public juce::Component
{
public:
    WaveDisplayer() = default;

    void SetWaveColour (const juce::Colour& colour);
    /** Identifiers kept for the owner; the drawing does not use them. */
    void SetFreqParameterId (const juce::String& id)   { freqParameterId = id; }
    void SetAmpParameterId (const juce::String& id)    { ampParameterId = id; }

    /** Feed the curve; each repaints. */
    void SetFrequency (float periods);
    void SetAmplitude (float share);

    juce::Colour GetWaveColour() const noexcept        { return waveColour; }
    const juce::String& GetFreqParameterId() const     { return freqParameterId; }
    const juce::String& GetAmpParameterId() const      { return ampParameterId; }

    /** The curve for a size: a point every half pixel from x = 0 while x < width. */
    static std::vector<juce::Point<float>> CurvePoints (int width, int height, float frequency, float amplitude);
    static juce::Path CurvePath (int width, int height, float frequency, float amplitude);

    void paint (juce::Graphics&) override;

private:
    /** Points first … last (or the end) as one sub-path. */
    static juce::Path PathThrough (const std::vector<juce::Point<float>>& points, size_t first, size_t last);

    juce::Colour waveColour { 0x00000000 };
    float frequency = 1.0f;
    float amplitude = 1.0f;
    juce::String freqParameterId, ampParameterId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveDisplayer)
};

} // namespace Corvane::Plexa
