// The EQ graph's curves: every curve on the 1080-point grid, the smoothing of a speaker's 8193
// bins, and one frame of a handle drag on the main graph's size (the dragged band's curve and
// the total recomputed, the handle moved, the "Graph" and "Handles" layers painted into a
// software image). A drag frame must stay under 4 ms.

#include "Calyra_ContourPresets.h"
#include "Calyra_EqualizerCurves.h"
#include "Calyra_Smoothing.h"
#include "SyntheticRoom.h"

#include <benchmark/benchmark.h>

using namespace Corvane::Products::Calyra;
using namespace Corvane::Products::Calyra::Controllers;
using Widgets::EQGraph;

namespace
{
// Puts any curve on one shared grid: 1080×295 pixels, 30 Hz to 20 kHz, ±12 dB. It returns the same
// pointer so callers can chain one more setter onto the call.
template <typename Curve>
Curve* OnGrid (Curve* curve)
{
    curve->SetSize (1080, 295);
    curve->SetFrequencyRange (30.0f, 20000.0f);
    curve->SetDbRange (-12.0f, 12.0f);
    curve->ResetFrequencies();
    return curve;
}

// Returns a raw pointer that the caller must own: AllCurvesOnTheGrid wraps it in a unique_ptr, and
// DragFrame hands it to the graph.
ContourCurve* MakeContour()
{
    auto* contour = new ContourCurve();
    contour->SetSampleRate (96000.0f);
    contour->SetHighPass (40.0f, 8);
    contour->SetLowShelf (120.0f, 0.7071f, -6.0f);
    contour->SetMidPeak (2677.38f, 0.7071f, 1.5f);
    contour->SetHighShelf (8000.0f, 0.7071f, 2.5f);
    contour->SetDeskFilters (160.0f, 0.6f, -4.0f, 1800.0f, 0.6f, 1.0f);
    return contour;
}

BiquadFilterCurve* MakeLowShelf (float frequency)
{
    // Built with 1, so index 0 is the only section the setters below touch.
    auto* shelf = new BiquadFilterCurve (1);
    shelf->sampleRate = 96000.0f;
    shelf->type[0] = BiquadFilterCurve::LowShelf;
    shelf->frequency[0] = frequency;
    shelf->gainDb[0] = -6.0f;
    shelf->q[0] = 0.7071f;
    return shelf;
}

// One curve of each kind, set up once; the loop times a full recompute of all six.
void AllCurvesOnTheGrid (benchmark::State& state)
{
    const auto room = calyra::sim::MakeSyntheticRoom (1);
    VoiceCurve voice;
    OnGrid (&voice)->SetSampleRate (96000.0f);
    voice.SetDeviceCode (137);
    voice.SetVoice (4);
    std::unique_ptr<ContourCurve> contour (OnGrid (MakeContour()));
    std::unique_ptr<BiquadFilterCurve> shelf (OnGrid (MakeLowShelf (120.0f)));
    ButterHighPassCurve highPass;
    OnGrid (&highPass)->SetSampleRate (96000.0f);
    highPass.SetOrder (8);
    highPass.SetFrequency (40.0f);
    SmoothedResponseCurve response;
    OnGrid (&response)->SetSmoothing (1.0f / 3.0f);
    // The synthetic room's response is handed over with a 48 kHz rate, while the filter curves
    // above use 96 kHz.
    response.SetData (room.response.data(), (int) room.response.size(), 48000.0f);
    // The after-curve keeps a pointer to voice. Voice is declared earlier, so it is destroyed
    // later and stays valid for the after-curve's whole life.
    SmoothedAfterCurve after (&voice);
    OnGrid (&after)->SetSmoothing (1.0f / 3.0f);
    after.SetData (room.response.data(), (int) room.response.size(), 48000.0f, room.correction.data());

    for (auto _ : state)
    {
        voice.Update();
        contour->Update();
        shelf->Update();
        highPass.Update();
        response.Update();
        after.Update();
        // Keeps the last curve's pixels alive so the updates cannot be optimised away.
        benchmark::DoNotOptimize (after.GetYPixels().data());
    }
}
BENCHMARK (AllCurvesOnTheGrid)->Unit (benchmark::kMicrosecond);

void Smoothing8193Bins (benchmark::State& state)
{
    const auto room = calyra::sim::MakeSyntheticRoom (1);
    std::vector<float> out (room.response.size());

    for (auto _ : state)
    {
        // Times the smoothing alone, over every bin of the room response, with no grid or pixel
        // mapping.
        SmoothFractionalOctave (room.response.data(), out.data(), (int) out.size(), 1.0f / 3.0f);
        benchmark::DoNotOptimize (out.data());
    }
}
BENCHMARK (Smoothing8193Bins)->Unit (benchmark::kMillisecond);

void DragFrame (benchmark::State& state)
{
    // Must come before any component is made. Being declared first, it is also destroyed last.
    const juce::ScopedJuceInitialiser_GUI juce;
    EQGraph graph;
    graph.SetFrequencyRange (30.0f, 20000.0f);
    graph.SetDbRange (12);
    graph.setBounds (0, 0, 1140, 335);

    // The raw pointers are kept after AddCurve so the loop can move the filters directly, as a
    // drag would.
    auto* shelf = MakeLowShelf (120.0f);
    auto* contour = MakeContour();
    graph.AddCurve (1, shelf);
    graph.AddCurve (6, contour);
    graph.SetCurveColour (1, juce::Colour (0xffe0ffff));
    graph.SetCurveColour (6, juce::Colour (0xff537ff7));
    graph.SetCurveThickness (6, 2.5f);
    graph.SetCurveHighlighted (6);
    graph.AddHandle (1, { 120.0f, 4.0f }, "LF - ");
    graph.AddHandle (4, { 2677.38f, 4.0f }, "MID - ");
    graph.AddHandle (5, { 8000.0f, 4.0f }, "HF - ");

    // The two layers are fetched by name. Each gets its own software image of its own size, made
    // once, outside the loop.
    auto* curves = graph.GetLayer ("Graph");
    auto* handles = graph.GetLayer ("Handles");
    juce::Image curvesImage (juce::Image::ARGB, curves->getWidth(), curves->getHeight(), true, juce::SoftwareImageType());
    juce::Image handlesImage (juce::Image::ARGB, handles->getWidth(), handles->getHeight(), true, juce::SoftwareImageType());
    float frequency = 50.0f;

    for (auto _ : state)
    {
        // Sweeps up by 1 % per frame from 50 Hz and wraps back to 50 at 400 Hz. Since 1.01^209 ≈
        // 8, one sweep lasts about 210 frames.
        frequency = frequency >= 400.0f ? 50.0f : frequency * 1.01f;
        shelf->frequency[0] = frequency;
        // The shelf curve and the contour's low shelf move together, matching the handle moved
        // below.
        contour->SetLowShelf (frequency, 0.7071f, -6.0f);
        shelf->Update();
        contour->Update();
        graph.SetHandleFrequency (1, frequency);

        // Cleared every frame so each paint starts from transparent pixels, not from the last
        // frame.
        curvesImage.clear (curvesImage.getBounds());
        handlesImage.clear (handlesImage.getBounds());
        {
            // The Graphics is scoped so it finishes with the image before the next layer is
            // painted.
            juce::Graphics g (curvesImage);
            curves->paintEntireComponent (g, true);
        }
        {
            juce::Graphics g (handlesImage);
            handles->paintEntireComponent (g, true);
        }
        // Reading a pixel makes the painted result observable to the optimiser.
        benchmark::DoNotOptimize (handlesImage.getPixelAt (10, 10));
    }
}
BENCHMARK (DragFrame)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
