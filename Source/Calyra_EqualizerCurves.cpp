/*
 * Computes each curve's dB values on a logarithmic grid and passes them to the graph. Update
 * rebuilds the grid when the pixel width or the frequency range differs from what it was built
 * for, then calls the subclass's Compute, and maps values to pixels only when Compute succeeds.
 * The filter curves design biquad sections, convert grid frequencies to angular frequencies,
 * evaluate the cascade's complex response and convert it to dB. The measured curves keep a padded
 * dB table that is rebuilt only when the spectrum, rate or smoothing changes, and interpolate that
 * table onto the grid on each Compute.
 */
#include "Calyra_EqualizerCurves.h"

#include "Calyra_Smoothing.h"
#include "Calyra_VoiceTables.h"
#include <DDBGLogger/DDBGLogger.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
/** Positive and finite: a NaN would pass a plain "0 or less" check. */
bool IsPositive (float value) noexcept
{
    // Infinity fails the finiteness test, so an infinite rate, frequency or Q never reaches a
    // design function.
    return value > 0.0f && std::isfinite (value);
}

bool IsValidOrder (int order) noexcept
{
    // Eight is the highest order that fits four second-order sections, since (8 + 1) / 2 = 4,
    // which matches the contour curve's four high-pass slots.
    return order >= 1 && order <= 8;
}

/** Power below this (zero, or negative from a faulty speaker) has no logarithm: -300 dB. */
constexpr float kPowerFloor = 1.0e-30f;

float PowerToDb (float power) noexcept
{
    if (power < kPowerFloor)
        power = kPowerFloor;   // NaN stays NaN and is left out of the drawing later

    // The log is halved because power is amplitude squared; a power of 1 gives 0 dB.
    return std::log (power) * kNeperToDb * 0.5f;
}
} // namespace

//==============================================================================
void EqualizerCurve::ResetFrequencies()
{
    // The grid has one point per pixel column, and a width of 0 gives an empty grid. The cached
    // values record what the grid was built for, so Update can tell when it is stale.
    cachedPointCount = width;
    cachedMinFrequency = minFrequency;
    cachedMaxFrequency = maxFrequency;
    ComputeLogFrequencies (frequencies, cachedPointCount);
}

void EqualizerCurve::Update()
{
    // A resize or a new range rebuilds the grid before Compute reads frequencies.
    if (width != cachedPointCount || minFrequency != cachedMinFrequency || maxFrequency != cachedMaxFrequency)
        ResetFrequencies();

    // Values are sized to the grid before Compute, so subclasses can write by index and use
    // values.size() as the point count.
    values.resize (frequencies.size());
    // On false, MapCurveToPixels is skipped, so the graph keeps the previous pixel points while
    // IsValid reports the refusal.
    valid = Compute();

    if (valid)
        MapCurveToPixels (values);
}

void EqualizerCurve::ComputeOmegas (float sampleRate)
{
    omegas.resize (frequencies.size());
    // Responses are sized together with omegas because the cascade writes only as many points as
    // the shorter of the two vectors.
    responses.resize (frequencies.size());
    // Converts hertz to radians per sample: at a rate of 48000, a frequency of 12000 Hz gives
    // pi/2.
    const float scale = kTwoPiF / sampleRate;

    for (size_t i = 0; i < frequencies.size(); ++i)
        omegas[i] = scale * frequencies[i];
}

void EqualizerCurve::ResponsesToValues()
{
    // A NaN response from a degenerate section stays NaN here, and MapCurveToPixels then leaves
    // that point out.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = ResponseToDb (responses[i]);
}

//==============================================================================
BiquadFilterCurve::BiquadFilterCurve (int sectionCount)
    : sections (juce::jlimit (1, 2, sectionCount))
{
}

bool BiquadFilterCurve::Compute()
{
    // A zero rate would divide by zero in WarpFrequency and in the designs.
    if (! IsPositive (sampleRate))
        return false;

    designed.resize ((size_t) sections);

    for (int i = 0; i < sections; ++i)
    {
        if (! IsPositive (frequency[i]) || ! IsPositive (q[i]) || ! std::isfinite (gainDb[i]))
            return false;

        // The gain becomes a linear amplitude, and the frequency is prewarped so the section's
        // centre lands exactly on the requested frequency.
        const float linear = DbToAmplitude (gainDb[i]);
        const float warped = WarpFrequency (frequency[i], sampleRate);

        switch (type[i])
        {
            case Peaking:
                designed[(size_t) i] = DesignPeakingBiquad (linear, q[i], warped, sampleRate);
                break;
            // The speakers' settings hold a Q for every band, shelves included, and the contour
            // curve reads it so: a band's curve must match its share of that total.
            case LowShelf:
                designed[(size_t) i] = DesignLowShelfBiquad (linear, q[i], warped, sampleRate);
                break;
            case HighShelf:
                designed[(size_t) i] = DesignHighShelfBiquad (linear, q[i], warped, sampleRate);
                break;
            // A type outside 0 to 2 makes the whole curve refuse.
            default:
                return false;
        }
    }

    ComputeOmegas (sampleRate);
    EvaluateBiquadCascade (designed.data(), sections, omegas, responses);
    ResponsesToValues();
    return true;
}

//==============================================================================
bool ButterHighPassCurve::Compute()
{
    if (! IsPositive (sampleRate) || ! IsPositive (frequency) || ! IsValidOrder (order))
        return false;

    const float warped = WarpFrequency (frequency, sampleRate);
    // This rounds the order up to whole sections: order 5 gives 3 sections, one first-order and
    // two second-order.
    const int count = (order + 1) / 2;
    designed.resize ((size_t) count);

    for (int k = 0; k < count; ++k)
        designed[(size_t) k] = DesignButterworthHighPassSection (k, order, warped, sampleRate);

    ComputeOmegas (sampleRate);
    EvaluateBiquadCascade (designed.data(), count, omegas, responses);
    ResponsesToValues();
    return true;
}

//==============================================================================
void ContourCurve::SetHighPass (float cutoff, int newOrder) noexcept
{
    // Only stores the values; Compute validates them.
    highPassFrequency = cutoff;
    highPassOrder = newOrder;
}

void ContourCurve::SetDeskFilters (float f1, float q1, float gain1, float f2, float q2, float gain2) noexcept
{
    // The desk filters fill slots 3 and 4 of the same band array, which Compute designs as peaks.
    bands[3] = { f1, q1, gain1 };
    bands[4] = { f2, q2, gain2 };
}

bool ContourCurve::Compute()
{
    if (! IsPositive (sampleRate) || ! IsPositive (highPassFrequency) || ! IsValidOrder (highPassOrder))
        return false;

    for (const auto& band : bands)
        if (! IsPositive (band.frequency) || ! IsPositive (band.q) || ! std::isfinite (band.gainDb))
            return false;

    // Four high-pass slots (identity where the order needs fewer), then the five bands.
    designed.assign (9, BiquadCoefficients {});
    // Order 3 fills slots 0 and 1, and slots 2 and 3 keep their default coefficients, so the bands
    // always start at slot 4 whatever the order.
    const int highPassSections = (highPassOrder + 1) / 2;
    const float warpedCutoff = WarpFrequency (highPassFrequency, sampleRate);

    for (int k = 0; k < highPassSections; ++k)
        designed[(size_t) k] = DesignButterworthHighPassSection (k, highPassOrder, warpedCutoff, sampleRate);

    // Every designer shares one signature, so the lambda can take any of the three design
    // functions and apply the same gain conversion and prewarping.
    const auto design = [this] (const Band& band, auto designer)
    {
        return designer (DbToAmplitude (band.gainDb), band.q, WarpFrequency (band.frequency, sampleRate), sampleRate);
    };

    designed[4] = design (bands[0], DesignLowShelfBiquad);
    designed[5] = design (bands[1], DesignPeakingBiquad);
    designed[6] = design (bands[2], DesignHighShelfBiquad);
    designed[7] = design (bands[3], DesignPeakingBiquad);
    designed[8] = design (bands[4], DesignPeakingBiquad);

    ComputeOmegas (sampleRate);
    EvaluateBiquadCascade (designed.data(), 9, omegas, responses);
    ResponsesToValues();
    return true;
}

//==============================================================================
bool VoiceCurve::Compute()
{
    if (! IsPositive (sampleRate))
        return false;

    // An unknown pair of device code and voice yields a null table, and the curve refuses.
    const auto* voiceTable = GetVoiceTable (FindVoiceTableIndex (deviceCode, voice));

    if (voiceTable == nullptr)
        return false;

    BiquadCoefficientsF bank[kVoiceBankSections];
    DesignFilterBank (voiceTable->data(), kVoiceBankSections, bank, sampleRate);
    // The float bank is copied into designed so that GetDesignedSections reports it as it does for
    // the other filter curves; the evaluation itself uses the float bank.
    designed.resize (kVoiceBankSections);

    for (size_t i = 0; i < designed.size(); ++i)
        designed[i] = { bank[i].b0, bank[i].b1, bank[i].b2, bank[i].a1, bank[i].a2 };

    ComputeOmegas (sampleRate);
    EvaluateBiquadCascade19 (bank, omegas, responses);
    ResponsesToValues();
    return true;
}

//==============================================================================
void SmoothedCurveBase::SetSmoothing (float octaveFraction)
{
    // Bitwise, so a repeated NaN counts as unchanged too.
    if (std::memcmp (&octaveFraction, &smoothing, sizeof (float)) == 0 && ! table.empty())
        return;

    // The new fraction takes effect only through the table rebuild.
    smoothing = octaveFraction;
    Recompute();
}

void SmoothedCurveBase::StoreData (const char* owner, const float* a, const float* b, int count, float rate)
{
    // A count outside 0 to kMaxBins is clamped and logged rather than refused: for example, 9000
    // becomes 8193.
    if (count < 0 || count > kMaxBins)
    {
        const int clamped = juce::jlimit (0, kMaxBins, count);
        DDBG (juce::String (owner) + ": ERROR: bin count " + juce::String (count) + " out of range, using "
              + juce::String (clamped));
        count = clamped;
    }

    // A missing spectrum gives zero bins, and Recompute then clears the table.
    if (a == nullptr)
        count = 0;

    std::vector<float> incoming ((size_t) count);

    for (int i = 0; i < count; ++i)
        incoming[(size_t) i] = b != nullptr ? a[i] * b[i] : a[i];

    // The comparison is bitwise, so identical data with NaN bins still counts as unchanged and
    // skips the costly smoothing.
    const bool same = count == binCount && rate == sampleRate && ! table.empty()
                   && std::memcmp (incoming.data(), spectrum.data(), (size_t) count * sizeof (float)) == 0;

    sampleRate = rate;

    if (same)
        return;

    binCount = count;
    spectrum = std::move (incoming);
    Recompute();
}

void SmoothedCurveBase::Recompute()
{
    // With the table empty, every Compute refuses until data arrives.
    if (binCount <= 0)
    {
        table.clear();
        return;
    }

    ++recomputeCount;
    smoothed.resize ((size_t) binCount);

    // A fraction of zero, a negative fraction or NaN draws the unsmoothed spectrum.
    if (smoothing > 0.0f && std::isfinite (smoothing))
        SmoothFractionalOctave (spectrum.data(), smoothed.data(), binCount, smoothing);
    else
        smoothed = spectrum;

    // One entry of padding below bin 0 and three above the last bin for the interpolation.
    table.assign ((size_t) binCount + 4, 0.0f);

    // Bin i goes to table entry i + 1, and the padding entries stay at 0 dB.
    for (int i = 0; i < binCount; ++i)
        table[(size_t) i + 1] = PowerToDb (smoothed[(size_t) i]);
}

void SmoothedCurveBase::InterpolateTable()
{
    // Bins span 0 Hz to half the rate in binCount - 1 steps. With 8193 bins at 48000 Hz, scale is
    // about 0.3413, so 1000 Hz reads fractional bin 341.33.
    const float scale = 2.0f / sampleRate * (float) (binCount - 1);
    const float lastBin = (float) (binCount - 1);

    for (size_t i = 0; i < values.size(); ++i)
    {
        float c = scale * frequencies[i];

        // Frequencies beyond half the rate (or not numbers) read the last bin, never past the table.
        if (! (c >= 0.0f))
            c = 0.0f;
        else if (c > lastBin)
            c = lastBin;

        // Because of the +1 offset, p0 to p3 are bins k - 1 to k + 2. At the clamp c = lastBin, k
        // + 3 is binCount + 2, which is still inside the table.
        const int k = (int) c;
        const float x = c - (float) k;
        const float p0 = table[(size_t) k], p1 = table[(size_t) k + 1];
        const float p2 = table[(size_t) k + 2], p3 = table[(size_t) k + 3];

        // These cubic weights give exactly p1 at x = 0 and exactly p2 at x = 1, so the curve
        // passes through every bin's dB value.
        values[i] = p0 * ((1.0f - 0.5f * x) * x - 0.5f) * x
                  + p1 * ((1.5f * x - 2.5f) * x * x + 1.0f)
                  + p2 * ((2.0f - 1.5f * x) * x + 0.5f) * x
                  + p3 * (0.5f * x - 0.5f) * x * x;
    }
}

void SmoothedResponseCurve::SetData (const float* newSpectrum, int count, float rate)
{
    StoreData ("SmoothedResponseCurve", newSpectrum, nullptr, count, rate);
}

bool SmoothedResponseCurve::Compute()
{
    if (! IsPositive (sampleRate) || binCount <= 0 || table.empty())
        return false;

    InterpolateTable();
    return true;
}

void SmoothedAfterCurve::SetData (const float* response, int count, float rate, const float* correction)
{
    // Without a correction the count becomes 0, the table is cleared, and Compute refuses.
    StoreData ("SmoothedAfterCurve", response, correction, correction != nullptr ? count : 0, rate);
}

bool SmoothedAfterCurve::Compute()
{
    // A voice curve on a different grid size would misalign the point-by-point sum, so the curve
    // refuses instead.
    if (voiceCurve == nullptr || voiceCurve->GetValues().size() != frequencies.size())
        return false;

    if (! IsPositive (sampleRate) || binCount <= 0 || table.empty())
        return false;

    InterpolateTable();
    const auto& voice = voiceCurve->GetValues();

    for (size_t i = 0; i < values.size(); ++i)
        values[i] += voice[i];

    return true;
}

//==============================================================================
void FreqLimitLine::Update()
{
    // The upper end is held at or above the lower end and the width at zero or more before mapping
    // to a pixel column.
    const int x = Widgets::EQGraph::FrequencyToX (frequency, minFrequency, juce::jmax (minFrequency, maxFrequency),
                                                  0, juce::jmax (0, width));
    // The graph updates a line once, when it is added; a repeated update redraws it, not a copy.
    xPixels.assign ({ (float) x, (float) x });
    // The line's two points run from the top of the area to its full height at the same x.
    yPixels.assign ({ 0.0f, (float) height });
}

} // namespace Corvane::Products::Calyra::Controllers
