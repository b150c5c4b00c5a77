#pragma once

// Biquad design by the bilinear transform and the frequency response of cascades of sections:
// the numbers behind every filter curve the application draws. Free functions without state,
// JUCE-free; they check no argument (a Q, slope, frequency or rate of 0 gives infinite or NaN
// coefficients), so callers validate before designing.

#include <complex>
#include <cstdint>
#include <vector>

namespace Corvane::Products::Calyra
{

/** One second-order section, a0 divided out: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** The same section in 32-bit floats, as the speakers' voicing banks hold them. */
struct BiquadCoefficientsF
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

/** One entry of a voicing table. The third field is a Q, or the slope S for the shelves. */
struct FilterSection
{
    std::int32_t type = 0;   // FilterSectionType; anything else passes through
    float gainDb = 0.0f;
    float q = 0.0f;
    float frequency = 0.0f;
};

/** The section types a voicing table uses. */
enum FilterSectionType : std::int32_t
{
    kSectionPassThrough = 0,
    kSectionLowShelf = 1,
    kSectionHighShelf = 2,
    kSectionPeaking = 3,
    kSectionLowPass = 4,
    kSectionHighPass = 5,
    kSectionGain = 6
};

/** Sections of a voicing bank: every bank has exactly this many. */
constexpr int kVoiceBankSections = 19;

// Level conversions shared by every curve, with the constants the speakers' tools use.
constexpr float kDbToNeper = 0.115129255f;        // ln 10 / 20
constexpr float kNeperToDb = 8.685889f;           // 20 / ln 10
constexpr float kPiF = 3.1415927f;
constexpr double kPi = 3.141592653589793;
constexpr float kTwoPiF = 6.2831855f;

/** exp (gainDb * 0.115129255): decibels to linear amplitude, in 32-bit floats. */
float DbToAmplitude (float gainDb) noexcept;

/** The pre-warped frequency tan (f * pi / fs) / pi * fs, in 32-bit floats, that the 64-bit
    designs turn back into K = tan (pi * f / fs). */
float WarpFrequency (float frequency, float sampleRate) noexcept;

/** ln (|h|) * 8.685889: the level of a complex response in dB. */
float ResponseToDb (std::complex<float> h) noexcept;

// 64-bit designs: a is the linear amplitude, warpedFrequency from WarpFrequency.
BiquadCoefficients DesignPeakingBiquad (double a, double q, double warpedFrequency, double sampleRate) noexcept;
BiquadCoefficients DesignLowShelfBiquad (double a, double q, double warpedFrequency, double sampleRate) noexcept;
BiquadCoefficients DesignHighShelfBiquad (double a, double q, double warpedFrequency, double sampleRate) noexcept;

/** Section k of an order-N Butterworth high-pass; the filter is the cascade of the sections
    k = 0 .. (N + 1) / 2 - 1. For odd N, section 0 is first-order. */
BiquadCoefficients DesignButterworthHighPassSection (int k, int order, double warpedFrequency, double sampleRate) noexcept;

/** Designs count voicing sections into out, in 32-bit floats; returns count. */
int DesignFilterBank (const FilterSection* sections, int count, BiquadCoefficientsF* out, float sampleRate) noexcept;

/** H(e^jw) of the cascade for every angular frequency (radians per sample); results must hold
    one entry per frequency. Returns the number of points written. */
int EvaluateBiquadCascade (const BiquadCoefficients* sections, int count,
                           const std::vector<float>& omegas, std::vector<std::complex<float>>& results);

/** The same for a voicing bank of exactly kVoiceBankSections 32-bit sections. */
int EvaluateBiquadCascade19 (const BiquadCoefficientsF* sections,
                             const std::vector<float>& omegas, std::vector<std::complex<float>>& results);

} // namespace Corvane::Products::Calyra
