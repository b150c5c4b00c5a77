#include "DelayGraph.h"
#include "JuceTestSupport.h"
#include "MeterTestSupport.h"
#include "WaveDisplayer.h"

#include <gtest/gtest.h>

#include <algorithm>

using Corvane::Plexa::DelayGraph;
using Corvane::Plexa::WaveDisplayer;
using namespace calyra::testing;

namespace
{
/** The rows the wave covers in a column of the picture. */
std::pair<int, int> CoveredRows (const juce::Image& image, int x)
{
    int first = -1, last = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() > 100)
        {
            if (first < 0)
                first = y;
            last = y;
        }

    return { first, last };
}

bool CoversRow (const juce::Image& image, int x, int y)
{
    const auto rows = CoveredRows (image, x);
    return rows.first <= y && y <= rows.second + 1 && rows.first >= y - 1;
}
} // namespace

TEST (WaveDisplayer, CurveSwingsBetweenTenPixelsFromEitherEdge)
{
    WaveDisplayer wave;
    wave.setBounds (0, 0, 100, 60);
    wave.SetWaveColour (juce::Colours::white);
    auto image = PaintToImage (wave);
    SaveSnapshot (image, "WaveDisplayer");
    EXPECT_TRUE (CoversRow (image, 0, 10));    // cos 0: the top
    EXPECT_TRUE (CoversRow (image, 50, 50));   // half a period: the bottom
    EXPECT_TRUE (CoversRow (image, 25, 30));

    wave.SetFrequency (2.0f);
    image = PaintToImage (wave);
    EXPECT_TRUE (CoversRow (image, 25, 50));
    EXPECT_TRUE (CoversRow (image, 50, 10));
    EXPECT_TRUE (CoversRow (image, 75, 50));

    wave.SetAmplitude (0.0f);
    image = PaintToImage (wave);
    for (const auto x : { 5, 33, 80 })
        EXPECT_TRUE (CoversRow (image, x, 30)) << x;

    // Height 20: half the height less 10 is nothing, a flat line at y 10.
    wave.SetAmplitude (1.0f);
    wave.setBounds (0, 0, 100, 20);
    image = PaintToImage (wave);
    for (const auto x : { 5, 50, 90 })
        EXPECT_TRUE (CoversRow (image, x, 10)) << x;
}

TEST (WaveDisplayer, NoWidthNoCurve)
{
    EXPECT_TRUE (WaveDisplayer::CurvePath (0, 50, 1.0f, 1.0f).isEmpty());
    EXPECT_TRUE (WaveDisplayer::CurvePath (-4, 50, 1.0f, 1.0f).isEmpty());
    EXPECT_FALSE (WaveDisplayer::CurvePath (1, 50, 1.0f, 1.0f).isEmpty());
}

// The curve is stroked in bands of columns; the picture must be the one of the whole curve
// stroked at once, at every amplitude (low ones put the curve on a few scanlines) and width.
TEST (WaveDisplayer, BandedStrokeDrawsTheWholeCurvesPicture)
{
    struct Case { int w, h; float frequency, amplitude; };
    const Case cases[] = { { 250, 60, 1.0f, 1.0f }, { 250, 60, 3.7f, 0.6f }, { 250, 60, 2.2f, 0.05f }, { 250, 60, 1.0f, 0.0f },
                           { 250, 60, 4.0f, 0.12f }, { 31, 40, 1.0f, 1.0f }, { 33, 40, 2.0f, 0.3f }, { 400, 90, 9.0f, 1.0f } };

    for (const auto& c : cases)
    {
        WaveDisplayer wave;
        wave.setBounds (0, 0, c.w, c.h);
        wave.SetWaveColour (juce::Colour (0xff40c0ff));
        wave.SetFrequency (c.frequency);
        wave.SetAmplitude (c.amplitude);
        const auto image = PaintToImage (wave);

        juce::Image whole (juce::Image::ARGB, c.w, c.h, true, juce::SoftwareImageType());
        {
            juce::Graphics g (whole);
            g.setColour (juce::Colour (0xff40c0ff));
            g.strokePath (WaveDisplayer::CurvePath (c.w, c.h, c.frequency, c.amplitude),
                          juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }

        auto largest = 0, drawn = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
            {
                const auto p = image.getPixelAt (x, y).getPixelARGB(), q = whole.getPixelAt (x, y).getPixelARGB();
                largest = std::max ({ largest, std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                      std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
                drawn += q.getAlpha() > 0 ? 1 : 0;
            }

        EXPECT_GT (drawn, c.w) << c.w << " " << c.amplitude;
        // A level or two where the renderer sums a pixel's edges in another order.
        EXPECT_LE (largest, 2) << c.w << " " << c.frequency << " " << c.amplitude;
    }
}

struct DelayGraphFixture : ::testing::Test
{
    DelayGraphFixture()
    {
        graph.setBounds (0, 0, 200, 100);
        graph.SetBackgroundColour (juce::Colours::black);
        graph.SetBandColour (juce::Colour (0xffdb2f20));
        graph.SetBandSelectedColour (juce::Colours::red);
        graph.SetBandDivisorColour (juce::Colour (0xffff9f0a));
    }

    DelayGraph graph;
};

TEST_F (DelayGraphFixture, InitialTapsStandAtTheirTimesWithTheirHeights)
{
    // Chart from y 3 to 88: 85 pixels for the level 10; time 2000 at the right edge.
    struct Case { int band; juce::Rectangle<int> bar; };
    const Case cases[] = { { 0, { 98, 3, 3, 85 } }, { 1, { 65, 46, 3, 42 } }, { 2, { 49, 60, 3, 28 } } };

    for (const auto& c : cases)
        EXPECT_EQ (graph.GetBandBar (c.band), c.bar) << c.band;

    const auto image = PaintToImage (graph);
    SaveSnapshot (image, "DelayGraph");
    EXPECT_EQ (image.getPixelAt (99, 50), juce::Colour (0xffdb2f20));
    EXPECT_EQ (image.getPixelAt (66, 70), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (50, 80), juce::Colour (0xffdb2f20));
    // The rules at the top of the chart and at its bottom.
    EXPECT_EQ (image.getPixelAt (150, 3), juce::Colour (0xffff9f0a));
    EXPECT_EQ (image.getPixelAt (150, 88), juce::Colour (0xffff9f0a));
    // The number 1 to the right of its bar, level with its top.
    auto white = 0;
    for (int y = 4; y < 15; ++y)
        for (int x = 101; x < 121; ++x)
            white += image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getBlue() > 200 ? 1 : 0;
    EXPECT_GT (white, 0);
}

TEST_F (DelayGraphFixture, PaintingRaisesLowValuesAndPlacesNumbersInside)
{
    graph.SetBand (3, -4.0f, -100.0f);
    graph.SetBand (8, 1.0f, 1.0f);
    PaintToImage (graph);
    EXPECT_EQ (graph.GetBandLevel (3), 0.0f);
    EXPECT_EQ (graph.GetBandTime (3), 0.0f);
    EXPECT_EQ (graph.GetBandBar (3).getHeight(), 0);

    // A tap at the right edge puts its number left of its bar, one label height away.
    graph.SetBand (4, 5.0f, 2000.0f);
    const auto bar = graph.GetBandBar (4);
    EXPECT_EQ (bar.getX(), 197);
    const auto image = PaintToImage (graph);
    auto whiteLeft = 0;
    for (int y = bar.getY() + 1; y < bar.getY() + 12; ++y)
        for (int x = 186; x < 197; ++x)
            whiteLeft += image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getBlue() > 200 ? 1 : 0;
    EXPECT_GT (whiteLeft, 0);
}
