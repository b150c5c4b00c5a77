/*
 * Tests the equalizer curve classes. Each test sets a curve's pixel grid, frequency range and dB
 * range, fills in filter parameters or spectrum data, runs Update or Compute, and then checks the
 * dB values, frequencies and pixel arrays that come out. OnGrid puts every curve on the same
 * 1080-point grid, so index i means the same frequency in any two curves. ValueNear reads a curve
 * at the grid point nearest a frequency. Refused input leaves the earlier pixels in place, and a
 * curve that was never computed has no X pixels.
 */
#include "Calyra_EqualizerCurves.h"
#include "JuceTestSupport.h"

#include <DDBGLogger/DDBGLogger.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Corvane::Products::Calyra;
using namespace Corvane::Products::Calyra::Controllers;

namespace
{
using calyra::testing::kNaN;

/** A curve on the main graph's grid: 1080 points from 30 to 20000 Hz, +-12 dB, 295 high. */
template <typename Curve>
Curve& OnGrid (Curve& curve)
{
    curve.SetSize (1080, 295);
    curve.SetFrequencyRange (30.0f, 20000.0f);
    curve.SetDbRange (-12.0f, 12.0f);
    // Runs after the size and both ranges are set; the grid test shows the result is 1080
    // frequencies spanning 30 to 20000 Hz.
    curve.ResetFrequencies();
    // Returns the same curve, so a call such as SetSampleRate can be chained onto OnGrid.
    return curve;
}

// Measures nearness as |log(f/frequency)|, which is a ratio and not a difference in Hz. On the
// OnGrid grid, neighbouring points differ by a factor of about 1.006 (666.67 raised to 1/1079), so
// the point found is within about 0.3% of the frequency asked. On a tie, the strict < keeps the
// lower index.
float ValueNear (const EqualizerCurve& curve, float frequency)
{
    const auto& f = curve.GetFrequencies();
    size_t best = 0;

    for (size_t i = 0; i < f.size(); ++i)
        if (std::abs (std::log (f[i] / frequency)) < std::abs (std::log (f[best] / frequency)))
            best = i;

    return curve.GetValues()[best];
}
} // namespace

TEST (EqualizerCurves, GridIsLogarithmicFromEndToEnd)
{
    VoiceCurve voice;
    OnGrid (voice);
    const auto& f = voice.GetFrequencies();
    ASSERT_EQ (f.size(), 1080u);
    EXPECT_NEAR (f.front(), 30.0f, 1e-3f);
    EXPECT_NEAR (f.back(), 20000.0f, 0.1f);
    // On a logarithmic grid, the ratio of neighbours is the same at the bottom and at the top;
    // here it is about 1.006 at both ends.
    EXPECT_NEAR (f[1] / f[0], f[1000] / f[999], 1e-5f);
}

TEST (EqualizerCurves, VoiceZeroIsFlatForEveryFamily)
{
    // Voice 0 must give exactly 0 dB at every point for each of these device codes, and must still
    // fill all 1080 Y pixels.
    for (int code : { 137, 138, 139, 182, 191 })
    {
        VoiceCurve voice;
        OnGrid (voice).SetSampleRate (96000.0f);
        voice.SetDeviceCode (code);
        voice.SetVoice (0);
        voice.Update();

        for (auto v : voice.GetValues())
            ASSERT_EQ (v, 0.0f) << code;

        EXPECT_EQ (voice.GetYPixels().size(), 1080u);
    }
}

TEST (EqualizerCurves, InvalidVoicesComputeNothing)
{
    // Update must reject each of these pairs. Because nothing was ever computed, the X pixels stay
    // empty.
    const struct { int code, voice; } cases[] = { { 137, -1 }, { 183, 0 }, { 137, 30 }, { 182, 17 } };

    for (const auto& c : cases)
    {
        VoiceCurve voice;
        OnGrid (voice).SetSampleRate (96000.0f);
        voice.SetDeviceCode (c.code);
        voice.SetVoice (c.voice);
        voice.Update();
        EXPECT_TRUE (voice.GetXPixels().empty()) << c.code << " voice " << c.voice;
    }
}

TEST (EqualizerCurves, FailedComputeKeepsThePreviousPoints)
{
    ButterHighPassCurve highPass;
    OnGrid (highPass).SetSampleRate (96000.0f);
    highPass.SetFrequency (80.0f);
    highPass.SetOrder (4);
    highPass.Update();
    // A copy of the valid order-4 result, not a reference, so later calls to Update cannot change
    // it.
    const auto kept = highPass.GetYPixels();
    ASSERT_EQ (kept.size(), 1080u);

    // Orders 0 and 9 are both refused, so the Y pixels still equal the copy.
    for (int order : { 0, 9 })
    {
        highPass.SetOrder (order);
        highPass.Update();
        EXPECT_EQ (highPass.GetYPixels(), kept) << order;
    }

    // The order goes back to 2, a value the test does not refuse, so the NaN frequency is the only
    // bad input left.
    highPass.SetOrder (2);
    highPass.SetFrequency (kNaN);
    highPass.Update();
    EXPECT_EQ (highPass.GetYPixels(), kept);
}

TEST (EqualizerCurves, FilterParametersThatAreNotNumbersAreRefused)
{
    BiquadFilterCurve peak;
    OnGrid (peak);
    // Writes the public fields directly and calls Compute, which reports through its bool result
    // whether the parameters were accepted.
    peak.sampleRate = 96000.0f;
    peak.frequency[0] = 1000.0f;
    peak.q[0] = 0.7071f;
    peak.gainDb[0] = 3.0f;
    EXPECT_TRUE (peak.Compute());

    // A NaN in each field, a zero frequency, a zero q, a zero rate and an infinite rate must each
    // make Compute return false.
    const struct { float rate, frequency, q, gain; } cases[] = {
        { kNaN, 1000, 1, 0 }, { 96000, kNaN, 1, 0 }, { 96000, 1000, kNaN, 0 }, { 96000, 1000, 1, kNaN },
        { 96000, 0, 1, 0 }, { 96000, 1000, 0, 0 }, { 0, 1000, 1, 0 },
        { std::numeric_limits<float>::infinity(), 1000, 1, 0 },
    };

    for (const auto& c : cases)
    {
        BiquadFilterCurve curve;
        OnGrid (curve);
        curve.sampleRate = c.rate;
        curve.frequency[0] = c.frequency;
        curve.q[0] = c.q;
        curve.gainDb[0] = c.gain;
        EXPECT_FALSE (curve.Compute()) << c.rate << " " << c.frequency << " " << c.q << " " << c.gain;
    }

    BiquadFilterCurve unknownType;
    OnGrid (unknownType);
    unknownType.sampleRate = 96000.0f;
    unknownType.frequency[0] = 1000.0f;
    unknownType.q[0] = 1.0f;
    // A type value of 3 must be refused even when all the numbers are good.
    unknownType.type[0] = 3;
    EXPECT_FALSE (unknownType.Compute());
}

TEST (EqualizerCurves, LowShelfLiftsTheBottom)
{
    BiquadFilterCurve shelf;
    OnGrid (shelf);
    shelf.sampleRate = 96000.0f;
    shelf.type[0] = BiquadFilterCurve::LowShelf;
    shelf.frequency[0] = 1000.0f;
    shelf.q[0] = 1.0f;
    shelf.gainDb[0] = 6.0f;
    shelf.Update();

    // A +6 dB low shelf at 1000 Hz reads about 6 dB at 30 Hz, about 0 dB at 20 kHz, and half its
    // gain, 3 dB, at its own frequency.
    EXPECT_NEAR (shelf.GetValues().front(), 6.0f, 0.05f);
    EXPECT_NEAR (shelf.GetValues().back(), 0.0f, 0.05f);
    EXPECT_NEAR (ValueNear (shelf, 1000.0f), 3.0f, 0.05f);
}

// A shelf band's q is the Q of the speakers' settings, as for the contour curve. Expected levels
// from the audio-EQ cookbook's shelves with alpha = sin(w0)/(2Q) at 96 kHz (scipy.signal.freqz);
// read as a shelf slope the same q gives the levels in the comment, 0.15 to 1 dB away.
TEST (EqualizerCurves, ShelfBandsTakeTheirQAsAQ)
{
    // Each row gives a shelf, and the dB expected at one frequency below it and at one frequency
    // above it.
    const struct { int type; float frequency, gain, q, below, belowDb, above, aboveDb; } cases[] = {
        { BiquadFilterCurve::LowShelf, 120.0f, 6.0f, 0.7071f, 60.0f, 5.6236f, 200.0f, 0.7255f },      // slope: 5.1756, 1.2159
        { BiquadFilterCurve::HighShelf, 8000.0f, -4.0f, 0.6f, 4000.0f, -0.4939f, 16000.0f, -3.5662f }, // slope: -0.6481, -3.4179
        { BiquadFilterCurve::LowShelf, 100.0f, -6.0f, 2.0f, 50.0f, -7.5353f, 200.0f, 1.5352f },        // slope: -6.5094, 0.5094
    };

    for (const auto& c : cases)
    {
        // Two grid points, exactly at the two frequencies asked.
        BiquadFilterCurve shelf;
        // Two points with the range set to below..above put the grid exactly on the two
        // frequencies, so Values[0] and Values[1] can be read without ValueNear.
        shelf.SetSize (2, 100);
        shelf.SetFrequencyRange (c.below, c.above);
        shelf.SetDbRange (-12.0f, 12.0f);
        shelf.sampleRate = 96000.0f;
        shelf.type[0] = c.type;
        shelf.frequency[0] = c.frequency;
        shelf.gainDb[0] = c.gain;
        shelf.q[0] = c.q;
        shelf.Update();

        ASSERT_TRUE (shelf.IsValid());
        ASSERT_EQ (shelf.GetValues().size(), 2u);
        EXPECT_NEAR (shelf.GetValues()[0], c.belowDb, 0.005f) << c.frequency << " Hz q " << c.q << " at " << c.below;
        EXPECT_NEAR (shelf.GetValues()[1], c.aboveDb, 0.005f) << c.frequency << " Hz q " << c.q << " at " << c.above;
    }
}

TEST (EqualizerCurves, TwoSectionCurveSumsItsSections)
{
    // The argument 2 gives sections 0 and 1. Each centre is read with a few tenths of a dB of
    // slack, because the other section's skirt adds to the level there.
    BiquadFilterCurve desk (2);
    OnGrid (desk);
    desk.sampleRate = 96000.0f;
    desk.frequency[0] = 160.0f;  desk.q[0] = 0.6f;  desk.gainDb[0] = -4.0f;
    desk.frequency[1] = 1800.0f; desk.q[1] = 0.6f;  desk.gainDb[1] = 1.0f;
    desk.Update();

    EXPECT_NEAR (ValueNear (desk, 160.0f), -4.0f, 0.3f);
    EXPECT_NEAR (ValueNear (desk, 1800.0f), 1.0f, 0.4f);
}

TEST (EqualizerCurves, ContourWithoutGainsIsItsHighPass)
{
    ContourCurve contour;
    OnGrid (contour).SetSampleRate (96000.0f);
    // With every gain at 0 dB, only the 8th-order 50 Hz high-pass shapes the curve. It must
    // therefore match a high-pass curve on the same grid, index by index, within 1e-3 dB.
    contour.SetHighPass (50.0f, 8);
    contour.SetLowShelf (100.0f, 0.7071f, 0.0f);
    contour.SetMidPeak (2000.0f, 0.7071f, 0.0f);
    contour.SetHighShelf (8000.0f, 0.7071f, 0.0f);
    contour.SetDeskFilters (160.0f, 0.6f, 0.0f, 1800.0f, 0.6f, 0.0f);
    contour.Update();

    ButterHighPassCurve highPass;
    OnGrid (highPass).SetSampleRate (96000.0f);
    highPass.SetFrequency (50.0f);
    highPass.SetOrder (8);
    highPass.Update();

    for (size_t i = 0; i < contour.GetValues().size(); ++i)
        ASSERT_NEAR (contour.GetValues()[i], highPass.GetValues()[i], 1e-3f) << i;

    // The high-pass is about 3 dB down at its own frequency.
    EXPECT_NEAR (ValueNear (highPass, 50.0f), -3.01f, 0.2f);

    // A desk Q of 0 makes the whole curve invalid: the points stay.
    const auto kept = contour.GetYPixels();
    // The high shelf gain changes as well, so any recompute would give different pixels. Equal
    // pixels show that the zero desk Q stopped the whole update.
    contour.SetDeskFilters (160.0f, 0.0f, -4.0f, 1800.0f, 0.6f, 1.0f);
    contour.SetHighShelf (8000.0f, 0.7071f, 6.0f);
    contour.Update();
    EXPECT_EQ (contour.GetYPixels(), kept);
}

TEST (EqualizerCurves, SmoothedResponseReadsTheSpectrumInDecibels)
{
    SmoothedResponseCurve response;
    OnGrid (response);
    response.Update();
    // With no spectrum set, Update computes nothing.
    EXPECT_TRUE (response.GetXPixels().empty());   // no data: invalid

    // Power 0.01 everywhere is -20 dB, smoothed or not.
    std::vector<float> spectrum (8193, 0.01f);
    response.SetSmoothing (1.0f / 3.0f);
    response.SetData (spectrum.data(), (int) spectrum.size(), 48000.0f);
    response.Update();

    for (auto v : response.GetValues())
        ASSERT_NEAR (v, -20.0f, 1e-3f);

    // Unsmoothed, the spectrum is read between its bins (24000 / 8192 Hz apart); a ramp in dB stays one.
    std::vector<float> ramp (8193);

    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::pow (10.0f, -0.001f * (float) i);   // -0.01 dB per bin

    response.SetSmoothing (0.0f);
    response.SetData (ramp.data(), (int) ramp.size(), 48000.0f);
    response.Update();
    // Grid point 500 is about 30·666.67^(500/1079) ≈ 610 Hz. That is bin ≈ 610·8192/24000 ≈ 208.3,
    // so the expected level is about -2.08 dB, which lies between bins 208 and 209.
    const float f = response.GetFrequencies()[500];
    const float bin = f * 8192.0f / 24000.0f;
    EXPECT_NEAR (response.GetValues()[500], -0.01f * bin, 1e-3f);
}

TEST (EqualizerCurves, SmoothingRunsOnlyWhenDataOrFractionChange)
{
    // GetRecomputeCount moves inside SetData and SetSmoothing, with no Update called. The same
    // pointer is passed each time, so the change at bin 4000 has to be detected from the values
    // themselves.
    SmoothedResponseCurve response;
    std::vector<float> spectrum (8193, 0.5f);
    response.SetSmoothing (1.0f / 3.0f);
    response.SetData (spectrum.data(), 8193, 48000.0f);
    const int first = response.GetRecomputeCount();

    // Passing the same values and the same fraction again must not smooth again.
    response.SetData (spectrum.data(), 8193, 48000.0f);
    response.SetSmoothing (1.0f / 3.0f);
    EXPECT_EQ (response.GetRecomputeCount(), first);

    spectrum[4000] = 0.25f;
    response.SetData (spectrum.data(), 8193, 48000.0f);
    EXPECT_EQ (response.GetRecomputeCount(), first + 1);
    response.SetSmoothing (1.0f / 6.0f);
    EXPECT_EQ (response.GetRecomputeCount(), first + 2);
}

TEST (EqualizerCurves, BadCountsAndValuesNeverReachTheDrawing)
{
    std::vector<float> big (9000, 1.0f);
    SmoothedResponseCurve response;
    OnGrid (response);
    response.SetSmoothing (1.0f / 3.0f);

    // A count beyond the asset's 8193 floats is clamped, with a line in the support log.
    calyra::testing::ScratchFolder folder;
    {
        const juce::ScopedLock guard (Corvane::DDBGLogger::LogLock);
        // The log file is set while holding LogLock, and logging is on only around the call with
        // 9000 bins, so the line checked below comes from that call.
        Corvane::DDBGLogger::CurrentLogFile = folder.Get().getChildFile ("support.log");
    }
    Corvane::DDBGLogger::LoggingEnabled = true;
    response.SetData (big.data(), 9000, 48000.0f);
    Corvane::DDBGLogger::LoggingEnabled = false;
    EXPECT_EQ (response.GetBinCount(), 8193);
    EXPECT_TRUE (folder.Get().getChildFile ("support.log").loadFileAsString()
                     .contains ("SmoothedResponseCurve: ERROR: bin count 9000 out of range, using 8193"));
    // A negative count and a null pointer both leave no bins.
    response.SetData (big.data(), -4, 48000.0f);
    EXPECT_EQ (response.GetBinCount(), 0);
    response.SetData (nullptr, 100, 48000.0f);
    EXPECT_EQ (response.GetBinCount(), 0);

    // Zero power is floored before the logarithm; NaN bins stay out of the path.
    std::vector<float> spectrum (8193, 1.0f);
    // Bins 100–199 hold zero power, and bins 5000–5399 are NaN, which is about 14.6–15.8 kHz.
    std::fill (spectrum.begin() + 100, spectrum.begin() + 200, 0.0f);
    std::fill (spectrum.begin() + 5000, spectrum.begin() + 5400, kNaN);
    response.SetData (spectrum.data(), 8193, 48000.0f);
    response.Update();

    const auto& ys = response.GetYPixels();
    // The NaN points are left out of the pixel list, so there are fewer than 1080 points, yet most
    // of the grid is still drawn.
    EXPECT_GT (ys.size(), 900u);
    EXPECT_LT (ys.size(), 1080u);

    for (auto y : ys)
        ASSERT_TRUE (std::isfinite (y));

    // A grid reaching past half the measurement's rate reads the last bin, not beyond the table.
    std::vector<float> ones (1000, 1.0f);
    // 1000 bins at 48 kHz cover up to 24000 Hz. Grid points above that, up to 40000 Hz, must read
    // the last bin, whose value is 1.0 and so 0 dB.
    response.SetData (ones.data(), 1000, 48000.0f);
    response.SetFrequencyRange (30.0f, 40000.0f);
    response.Update();
    EXPECT_NEAR (response.GetValues().back(), 0.0f, 1e-4f);
}

TEST (EqualizerCurves, AfterCurveAddsTheVoiceOnTheSameGrid)
{
    VoiceCurve voice;
    OnGrid (voice).SetSampleRate (96000.0f);
    voice.SetDeviceCode (137);
    voice.SetVoice (4);

    // Each bin's product is 0.1 × 10 = 1, which is 0 dB, so the after curve should equal the voice
    // curve alone.
    std::vector<float> response (8193, 0.1f), correction (8193, 10.0f);   // product 1: 0 dB
    // Holds a pointer to voice and reads its values on the shared grid, so voice must stay alive
    // and be updated first.
    SmoothedAfterCurve after (&voice);
    OnGrid (after);
    after.SetSmoothing (1.0f / 3.0f);
    after.SetData (response.data(), 8193, 48000.0f, correction.data());

    // The voice has not been computed on this grid yet.
    after.Update();
    EXPECT_TRUE (after.GetXPixels().empty());

    voice.Update();
    after.Update();
    ASSERT_EQ (after.GetValues().size(), voice.GetValues().size());

    for (size_t i = 0; i < after.GetValues().size(); ++i)
        ASSERT_NEAR (after.GetValues()[i], voice.GetValues()[i], 1e-4f) << i;

    // Without a correction there is nothing to show.
    after.SetData (response.data(), 8193, 48000.0f, nullptr);
    EXPECT_EQ (after.GetBinCount(), 0);
}

TEST (EqualizerCurves, LimitLineStandsAtItsFrequency)
{
    FreqLimitLine line (400.0f);
    OnGrid (line);
    line.Update();
    // Calling Update twice must still give one two-point line, not four points.
    line.Update();

    // 400 Hz on 30..20000 Hz over 0..1080 pixels.
    const float x = std::round (std::log2 (400.0f / 30.0f) / std::log2 (20000.0f / 30.0f) * 1080.0f);
    EXPECT_EQ (line.GetXPixels(), (std::vector<float> { x, x }));
    EXPECT_EQ (line.GetYPixels(), (std::vector<float> { 0.0f, 295.0f }));
}
