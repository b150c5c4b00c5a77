// The main view's graph and the contour panel's graph as the application sets them up, painted
// into PNGs in the build folder (graph-main.png, graph-contour-*.png) with pixel probes.

#include "Calyra_ContourPresets.h"
#include "Calyra_EqualizerCurves.h"
#include "JuceTestSupport.h"
#include "SnapshotSupport.h"
#include "SyntheticRoom.h"

#include <gtest/gtest.h>

using namespace Corvane::Products::Calyra;
using namespace Corvane::Products::Calyra::Controllers;
using Widgets::EQGraph;

namespace
{
const juce::Colour kBackground (0xff1b1b1b);

juce::Font Roboto (float height)
{
    return juce::Font ("Roboto", height, juce::Font::plain);
}

/** A graph of the application's size, range and fonts (handle font by view). */
void SetUpGraph (EQGraph& graph, int height, int dbRange, float handleFontHeight)
{
    graph.SetFrequencyRange (30.0f, 20000.0f);
    graph.SetDbRange (dbRange);
    graph.setBounds (0, 0, 1140, height);
    graph.SetHandleFont (Roboto (handleFontHeight));
    graph.SetDbLabelFont (Roboto (12.0f));
    graph.SetFrequencyLabelFont (Roboto (12.0f));
}

/** The graph over the window's background, as the main view shows it. */
juce::Image Snapshot (EQGraph& graph, const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (kBackground);
        graph.paintEntireComponent (g, true);
    }
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR), name, image);
    return image;
}

/** The y of the topmost pixel of the colour in the image column, or -1. */
int TopmostIn (const juce::Image& image, int x, juce::Colour colour, int tolerance = 12)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (calyra::testing::PixelNear (image, x, y, colour, tolerance))
            return y;

    return -1;
}

/** The y of the topmost pixel of the colour in the columns x - 3 to x + 3 (curves drawn later
    may cover one column), or -1. */
int TopmostNear (const juce::Image& image, int x, juce::Colour colour, int tolerance)
{
    int best = -1;

    for (int column = x - 3; column <= x + 3; ++column)
        if (const int y = TopmostIn (image, column, colour, tolerance); y >= 0 && (best < 0 || y < best))
            best = y;

    return best;
}

/** Image y of a level on a graph whose layers sit 20 pixels down and are h high. */
float LevelToImageY (float db, float range, int layerHeight)
{
    return 20.0f + (1.0f - (db + range) / (2.0f * range)) * (float) (layerHeight - 1);
}

int FrequencyToImageX (const EQGraph& graph, float frequency)
{
    return 30 + EQGraph::FrequencyToX (frequency, 30.0f, 20000.0f, 0, graph.getWidth() - 61);
}

struct SideColours
{
    juce::Colour before, after;
};

const SideColours kLeft { juce::Colour (0xff5da75a), juce::Colour (0xffff6523) };
const SideColours kRight { juce::Colour (0xff9ecb3a), juce::Colour (0xfffc9b00) };
const juce::Colour kVoiceColour (0xffb3b3b3);

void AddMeasuredCurves (EQGraph& graph, VoiceCurve* voice, int beforeId, const SideColours& colours, std::uint32_t seed)
{
    const auto room = calyra::sim::MakeSyntheticRoom (seed);
    auto* before = new SmoothedResponseCurve();
    before->SetSmoothing (1.0f / 3.0f);
    before->SetData (room.response.data(), (int) room.response.size(), 48000.0f);
    auto* after = new SmoothedAfterCurve (voice);
    after->SetSmoothing (1.0f / 3.0f);
    after->SetData (room.response.data(), (int) room.response.size(), 48000.0f, room.correction.data());

    for (auto [id, curve, colour] : { std::tuple<int, EQGraph::CurveController*, juce::Colour> { beforeId, before, colours.before },
                                      { beforeId + 2, after, colours.after } })
    {
        graph.AddCurve (id, curve);
        graph.SetCurveColour (id, colour);
        graph.SetCurveThickness (id, 1.5f);
        graph.SetCurveFilled (id, false);
        graph.SetCurveHighlighted (id);
    }
}

/** The contour panel's graph for a speaker set to the preset: filter curves 0 to 5, the total 6,
    the band limits and the handles, as the contour view draws them. */
void BuildContourGraph (EQGraph& graph, const ContourPreset& row, bool cadrin, int highPassOrder, bool showFilters)
{
    SetUpGraph (graph, 305, 6, 10.0f);

    const bool deskOn = row.preset == 2;
    const float desk1Gain = deskOn ? row.desk.gain : 0.0f, desk2Gain = deskOn ? row.desk2.gain : 0.0f;

    auto* highPass = new ButterHighPassCurve();
    highPass->SetSampleRate (96000.0f);
    highPass->SetOrder (highPassOrder);
    highPass->SetFrequency ((float) row.hpf);

    const auto band = [] (int type, const ContourPresetFilter& f, float gain, int sections = 1)
    {
        auto* curve = new BiquadFilterCurve (sections);
        curve->sampleRate = 96000.0f;
        curve->type[0] = type;
        curve->frequency[0] = f.frequency;
        curve->gainDb[0] = gain;
        curve->q[0] = f.q;
        return curve;
    };

    auto* twoDesks = band (BiquadFilterCurve::Peaking, row.desk, desk1Gain, 2);
    twoDesks->frequency[1] = row.desk2.frequency;
    twoDesks->gainDb[1] = desk2Gain;
    twoDesks->q[1] = row.desk2.q;

    std::vector<EqualizerCurve*> filters { highPass, band (BiquadFilterCurve::LowShelf, row.low, row.low.gain),
                                           band (BiquadFilterCurve::Peaking, row.desk, desk1Gain), twoDesks,
                                           band (BiquadFilterCurve::Peaking, row.mid, row.mid.gain),
                                           band (BiquadFilterCurve::HighShelf, row.high, row.high.gain) };

    for (int id = 0; id < 6; ++id)
    {
        graph.AddCurve (id, filters[(size_t) id]);
        graph.SetCurveColour (id, juce::Colour (0xffe0ffff));
        graph.SetCurveVisible (id, showFilters);
    }

    graph.SetCurveEnabled (cadrin ? 3 : 2, false);

    auto* total = new ContourCurve();
    total->SetSampleRate (96000.0f);
    total->SetHighPass ((float) row.hpf, highPassOrder);
    total->SetLowShelf (row.low.frequency, row.low.q, row.low.gain);
    total->SetMidPeak (row.mid.frequency, row.mid.q, row.mid.gain);
    total->SetHighShelf (row.high.frequency, row.high.q, row.high.gain);

    if (cadrin)
        total->SetDeskFilters (row.desk.frequency, row.desk.q, desk1Gain, 1000.0f, 1.0f, 0.0f);
    else
        total->SetDeskFilters (row.desk.frequency, row.desk.q, desk1Gain, row.desk2.frequency, row.desk2.q, desk2Gain);

    graph.AddCurve (6, total);
    graph.SetCurveColour (6, juce::Colour (0xff537ff7));
    graph.SetCurveThickness (6, 2.5f);
    graph.SetCurveFilled (6, ! showFilters);
    graph.SetCurveHighlighted (6);

    const struct { int band; float lower, upper; } limits[] = { { 1, 50, 400 }, { 2, 100, 500 }, { 4, 500, 5000 }, { 5, 2000, 15000 } };

    for (const auto& l : limits)
        for (auto [id, frequency] : { std::pair (100 + l.band, l.lower), std::pair (200 + l.band, l.upper) })
        {
            graph.AddCurve (id, new FreqLimitLine (frequency));
            graph.SetCurveColour (id, juce::Colour (0xff808080));
            graph.SetCurveFilled (id, false);
            graph.SetCurveDashed (id);
        }

    graph.AddHandle (1, { row.low.frequency, 4.0f }, "LF - ");
    graph.AddHandle (2, { row.desk.frequency, 4.0f }, "DESK - ");
    graph.AddHandle (4, { row.mid.frequency, 4.0f }, "MID - ");
    graph.AddHandle (5, { row.high.frequency, 4.0f }, "HF - ");
    graph.SetHandleVisible (2, false);
}
} // namespace

// The main view's graph: Cadrin voice 4 and both speakers' room curves before and after correction.
TEST (GraphSnapshot, MainGraphWithVoiceAndRoomCurves)
{
    EQGraph graph;
    SetUpGraph (graph, 335, 12, 12.0f);

    auto* voice = new VoiceCurve();
    voice->SetSampleRate (96000.0f);
    voice->SetDeviceCode (137);
    voice->SetVoice (4);
    graph.AddCurve (0, voice);
    graph.SetCurveColour (0, kVoiceColour);
    graph.SetCurveThickness (0, 2.0f);
    graph.SetCurveFilled (0, false);
    graph.SetCurveHighlighted (0);

    AddMeasuredCurves (graph, voice, 1, kLeft, 1);
    AddMeasuredCurves (graph, voice, 2, kRight, 2);

    const auto image = Snapshot (graph, "graph-main");
    const int layerHeight = 335 - 40;

    // The room's bass bump near 55 Hz rises above 0 dB before correction, its dip near 150 Hz
    // falls below; after correction both sides run near the voice there.
    const float zeroY = LevelToImageY (0.0f, 12.0f, layerHeight);

    for (const auto* side : { &kLeft, &kRight })
    {
        const int bumpY = TopmostIn (image, FrequencyToImageX (graph, 55.0f), side->before, 35);
        const int dipY = TopmostIn (image, FrequencyToImageX (graph, 150.0f), side->before, 35);
        ASSERT_GE (bumpY, 0);
        ASSERT_GE (dipY, 0);
        EXPECT_LT ((float) bumpY, zeroY - 3.0f * layerHeight / 24.0f);
        EXPECT_GT ((float) dipY, zeroY + 2.0f * layerHeight / 24.0f);

        const int x = FrequencyToImageX (graph, 110.0f);
        const int afterY = TopmostNear (image, x, side->after, 35);
        const int voiceY = TopmostNear (image, x, kVoiceColour, 20);
        ASSERT_GE (afterY, 0);
        ASSERT_GE (voiceY, 0);
        EXPECT_NEAR (afterY, voiceY, 2.0f * layerHeight / 24.0f);
    }

    // The grid: the 0 dB line and the 1 kHz line in the grid colour, the dB labels at the right.
    EXPECT_TRUE (calyra::testing::PixelNear (image, 40, juce::roundToInt (zeroY), juce::Colour (0xff424242), 4));
    EXPECT_TRUE (calyra::testing::PixelNear (image, FrequencyToImageX (graph, 1000.0f), 30, juce::Colour (0xff424242), 4));
    EXPECT_GT (calyra::testing::CountPixelsNear (image, { 1100, 10, 40, 315 }, juce::Colour (0xff808080), 40), 40);
}

TEST (GraphSnapshot, ContourGraphsForTwoPresets)
{
    // probe: a frequency where the total lies below 0 dB.
    const struct { const char* name; ContourPreset row; bool cadrin; int order; float probe; } cases[] = {
        { "cadrin-large-desk-corner", FindCadrinContourPreset (3), true, 4, 60.0f },
        { "gavet-large-format-console", FindGavetContourPreset (5), false, 8, 200.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::map<bool, juce::Image> images;

        for (bool showFilters : { true, false })
        {
            EQGraph graph;
            BuildContourGraph (graph, c.row, c.cadrin, c.order, showFilters);
            images[showFilters] = Snapshot (graph, juce::String ("graph-contour-") + c.name + (showFilters ? "-filters" : ""));
        }

        const int layerHeight = 305 - 40;
        const juce::Colour total (0xff537ff7);

        // The total is near 0 dB above the bands (10 kHz), drawn in full.
        EQGraph probe;
        probe.setBounds (0, 0, 1140, 305);
        const int totalY = TopmostIn (images[true], FrequencyToImageX (probe, 10000.0f), total, 30);
        EXPECT_NEAR (totalY, LevelToImageY (0.0f, 6.0f, layerHeight), 3.0f);

        // Just below 0 dB where the total dips: filters shown, the pale fills of the component curves (grey,
        // lighter than the background); filters hidden, the total's blue fill.
        const int x = FrequencyToImageX (probe, c.probe);
        const int y = juce::roundToInt (LevelToImageY (-0.5f, 6.0f, layerHeight));
        const auto shown = images[true].getPixelAt (x, y), hidden = images[false].getPixelAt (x, y);
        EXPECT_GT (shown.getBrightness(), kBackground.getBrightness() + 0.05f);
        EXPECT_NEAR (shown.getRed(), shown.getBlue(), 12);
        EXPECT_GT (hidden.getBlue(), hidden.getRed() + 30);

        // The LF, MID and HF handles sit on the +4 dB line with their boxes above.
        const int handleY = (int) ((layerHeight - 1) * (1.0f - 10.0f / 12.0f)) + 20;

        for (float frequency : { c.row.low.frequency, c.row.mid.frequency, c.row.high.frequency })
            EXPECT_GT (calyra::testing::CountPixelsNear (images[true], { FrequencyToImageX (probe, frequency) - 30, handleY - 28, 60, 15 },
                                                         juce::Colour (0xff4f4f4f), 2), 100) << frequency;
    }
}
