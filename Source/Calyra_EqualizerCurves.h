#pragma once

#include "Calyra_EQGraph.h"
#include "Calyra_FilterDesign.h"

#include <array>
#include <complex>
#include <vector>

namespace Corvane::Products::Calyra::Controllers
{

/**
    A curve computed on a logarithmic grid of one frequency per pixel column: the base of the
    voice, contour, filter and measured curves. Update rebuilds the grid when the point count or
    the range changed, then asks Compute for one dB value per grid frequency; when Compute refuses
    the parameters, the curve keeps its previous points. Owners set parameters, then call Update.
*/
class EqualizerCurve : public Widgets::EQGraph::CurveController
{
public:
    void ResetFrequencies() override;
    void Update() override;

    /** Fills the values from the curve's parameters; false when they are invalid. */
    virtual bool Compute() = 0;

    const std::vector<float>& GetFrequencies() const noexcept   { return frequencies; }
    const std::vector<float>& GetValues() const noexcept        { return values; }
    /** Whether the last Update's Compute accepted the parameters. */
    bool IsValid() const noexcept                               { return valid; }
    /** The sections the last successful Compute of a filter curve designed, in cascade order. */
    const std::vector<BiquadCoefficients>& GetDesignedSections() const noexcept   { return designed; }

protected:
    /** The grid's angular frequencies at the rate (working storage for the filter curves). */
    void ComputeOmegas (float sampleRate);
    /** The dB level of each response (the responses must already be evaluated). */
    void ResponsesToValues();

    std::vector<float> frequencies;
    std::vector<float> values;
    int cachedPointCount = 0;
    float cachedMinFrequency = 0.0f, cachedMaxFrequency = 0.0f;

    std::vector<float> omegas;
    std::vector<std::complex<float>> responses;
    std::vector<BiquadCoefficients> designed;
    bool valid = false;
};

/** One or two contour sections (0 peaking, 1 low shelf, 2 high shelf; q is the Q of each, as in
    the speakers' settings and the contour curve), drawn around the filter's handle. The owner
    writes the parameter arrays directly. */
class BiquadFilterCurve : public EqualizerCurve
{
public:
    enum Type { Peaking = 0, LowShelf = 1, HighShelf = 2 };

    explicit BiquadFilterCurve (int sectionCount = 1);

    bool Compute() override;
    int GetSectionCount() const noexcept   { return sections; }

    float sampleRate = 0.0f;
    int type[2] {};
    float gainDb[2] {};
    float frequency[2] {};
    float q[2] {};

private:
    int sections;
};

/** The low-frequency Butterworth high-pass of orders 1 to 8. */
class ButterHighPassCurve : public EqualizerCurve
{
public:
    void SetSampleRate (float rate) noexcept   { sampleRate = rate; }
    void SetOrder (int newOrder) noexcept      { order = newOrder; }
    void SetFrequency (float cutoff) noexcept  { frequency = cutoff; }

    bool Compute() override;

private:
    float sampleRate = 0.0f;
    int order = 0;
    float frequency = 0.0f;
};

/** The whole contour EQ of a speaker: high-pass, low shelf, mid peak, high shelf, two desk peaks
    (the shelves take a Q, as the band curves do; only the voice tables give shelf slopes). */
class ContourCurve : public EqualizerCurve
{
public:
    struct Band
    {
        float frequency = 0.0f, q = 0.0f, gainDb = 0.0f;
    };

    void SetSampleRate (float rate) noexcept   { sampleRate = rate; }
    void SetHighPass (float cutoff, int newOrder) noexcept;
    void SetLowShelf (float f, float newQ, float gain) noexcept    { bands[0] = { f, newQ, gain }; }
    void SetMidPeak (float f, float newQ, float gain) noexcept     { bands[1] = { f, newQ, gain }; }
    void SetHighShelf (float f, float newQ, float gain) noexcept   { bands[2] = { f, newQ, gain }; }
    void SetDeskFilters (float f1, float q1, float gain1, float f2, float q2, float gain2) noexcept;

    bool Compute() override;

private:
    float sampleRate = 0.0f;
    float highPassFrequency = 0.0f;
    int highPassOrder = 0;
    std::array<Band, 5> bands {};   // low shelf, mid peak, high shelf, desk 1, desk 2
};

/** The response of the speaker's selected voice, from the voicing tables. */
class VoiceCurve : public EqualizerCurve
{
public:
    void SetSampleRate (float rate) noexcept   { sampleRate = rate; }
    void SetDeviceCode (int code) noexcept     { deviceCode = code; }
    void SetVoice (int index) noexcept         { voice = index; }

    bool Compute() override;

private:
    float sampleRate = 0.0f;
    int deviceCode = 0;
    int voice = 0;
};

/**
    A room response measured by the speaker (linear power per bin, 0 Hz to half the rate),
    smoothed by a fraction of an octave, in dB, interpolated onto the grid. Smoothing thousands of
    bins takes tens of milliseconds and every view refresh hands the same data again, so the table
    is rebuilt only when the data or the fraction changes.
*/
class SmoothedCurveBase : public EqualizerCurve
{
public:
    /** The most bins a speaker's calibration asset holds. */
    static constexpr int kMaxBins = 8193;

    void SetSmoothing (float octaveFraction);

    int GetBinCount() const noexcept                       { return binCount; }
    const std::vector<float>& GetTable() const noexcept   { return table; }
    /** How many times the table has been rebuilt (smoothing is the costly step). */
    int GetRecomputeCount() const noexcept                 { return recomputeCount; }

protected:
    /** Stores the rate and the spectrum; count is clamped to what an asset holds and a missing
        spectrum counts as none. Rebuilds the table when anything changed. */
    void StoreData (const char* owner, const float* a, const float* b, int count, float rate);
    /** The table interpolated at every grid frequency into values. */
    void InterpolateTable();

    float sampleRate = 0.0f;
    int binCount = 0;
    std::vector<float> spectrum;
    float smoothing = 0.0f;
    std::vector<float> table;

private:
    void Recompute();

    std::vector<float> smoothed;
    int recomputeCount = 0;
};

/** The measured room response before correction. */
class SmoothedResponseCurve : public SmoothedCurveBase
{
public:
    void SetData (const float* newSpectrum, int count, float rate);

    bool Compute() override;
};

/** The measured response with the speaker's correction (bin by bin) and the voice applied. The
    voice curve must be updated on the same grid first. */
class SmoothedAfterCurve : public SmoothedCurveBase
{
public:
    explicit SmoothedAfterCurve (VoiceCurve* linkedVoiceCurve) : voiceCurve (linkedVoiceCurve) {}

    void SetData (const float* response, int count, float rate, const float* correction);

    bool Compute() override;

private:
    VoiceCurve* voiceCurve;
};

/** A vertical line at a fixed frequency (a contour band's limit). */
class FreqLimitLine : public Widgets::EQGraph::CurveController
{
public:
    explicit FreqLimitLine (float lineFrequency) : frequency (lineFrequency) {}

    void ResetFrequencies() override {}
    void Update() override;

private:
    float frequency;
};

} // namespace Corvane::Products::Calyra::Controllers
