#include "JuceTestSupport.h"
#include "MeterTestSupport.h"
#include "TunerDisplays.h"

#include <gtest/gtest.h>

using Corvane::Plexa::TunerOscilloscope;
using Corvane::Plexa::TunerSeismograph;
using namespace calyra::testing;

namespace
{
// Height 44: a sample of 0 lies at y 22, the band covers rows 16 to 28.
constexpr int traceRow = 22;

std::vector<float> HistoryWithValid (std::initializer_list<std::pair<int, int>> spans)
{
    std::vector<float> history (TunerSeismograph::historySize, -1.0f);

    for (const auto& span : spans)
        for (int i = span.first; i <= span.second; ++i)
            history[static_cast<size_t> (i)] = 0.0f;

    return history;
}

bool Drawn (const juce::Image& image, int x, int y, juce::Colour band)
{
    return image.getPixelAt (x, y) != band;
}
} // namespace

TEST (TunerSeismograph, TheBandSettlesAndGrowsWithTheHighlight)
{
    TunerSeismograph display;
    display.setBounds (0, 0, 198, 44);
    const auto image = PaintToImage (display);
    EXPECT_FLOAT_EQ (display.GetBandOpacity(), 0.25f);
    // Only the band: no trace for the initial samples.
    EXPECT_EQ (image.getPixelAt (100, traceRow), image.getPixelAt (10, 17));
    EXPECT_EQ (image.getPixelAt (100, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 15).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (100, 16).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (100, 28).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 29).getAlpha(), 0);

    display.SetHighlight (true);
    for (int i = 0; i < 3; ++i)
        PaintToImage (display);
    EXPECT_NEAR (display.GetBandOpacity(), 0.432f, 1e-4f);
    PaintToImage (display);
    EXPECT_FLOAT_EQ (display.GetBandOpacity(), 0.5f);
}

TEST (TunerSeismograph, GapsOfThreeSamplesBreakTheTrace)
{
    TunerSeismograph display;
    display.setBounds (0, 0, 198, 44);
    display.SetWaveColor (juce::Colours::white);
    const auto band = PaintToImage (display).getPixelAt (5, traceRow);

    // Two missing samples: the trace joins across them.
    display.SetHistory (HistoryWithValid ({ { 10, 20 }, { 23, 30 } }));
    auto image = PaintToImage (display);
    SaveSnapshot (image, "TunerSeismograph");
    EXPECT_TRUE (Drawn (image, 15, traceRow, band));
    EXPECT_TRUE (Drawn (image, 22, traceRow, band));

    // Three missing samples: a new segment starts at 24.
    display.SetHistory (HistoryWithValid ({ { 10, 20 }, { 24, 30 } }));
    image = PaintToImage (display);
    EXPECT_FALSE (Drawn (image, 22, traceRow, band));
    EXPECT_TRUE (Drawn (image, 27, traceRow, band));

    // Values of -1, 1 and NaN are gaps as well; a history of another length draws no trace.
    auto edges = HistoryWithValid ({ { 10, 20 } });
    edges[14] = 1.0f;
    edges[15] = std::numeric_limits<float>::quiet_NaN();
    edges[16] = -1.0f;
    display.SetHistory (edges);
    EXPECT_FALSE (Drawn (PaintToImage (display), 15, traceRow, band));
    display.SetHistory (std::vector<float> (50, 0.0f));
    EXPECT_FALSE (Drawn (PaintToImage (display), 15, traceRow, band));
}

TEST (TunerOscilloscope, TracesFadeByRepaint)
{
    TunerOscilloscope display;
    display.setBounds (0, 0, 100, 50);
    PaintToImage (display);
    EXPECT_EQ (display.GetIntensity(), 1.0f);

    display.SetSamples (std::vector<float> (100, 0.0f));

    for (int i = 0; i < 10; ++i)
        PaintToImage (display);

    EXPECT_NEAR (display.GetIntensity(), 1.0f / std::pow (1.1f, 10.0f), 1e-5f);
    EXPECT_NEAR (display.GetIntensity(), 0.386f, 1e-3f);
    EXPECT_EQ (display.GetTrace (4).size(), 100);
    EXPECT_EQ (display.GetTrace (4)[99], juce::Point<float> (99.0f, 25.0f));
}

TEST (TunerOscilloscope, FewerSamplesThanPixelsDrawNoLineBackToTheCorner)
{
    TunerOscilloscope display;
    display.setBounds (0, 0, 100, 50);
    display.SetWaveColor (juce::Colours::white);
    display.SetSamples (std::vector<float> (50, -0.5f));
    const auto image = PaintToImage (display);
    SaveSnapshot (image, "TunerOscilloscope");

    // The trace lies at y 13.5 from x 0 to 49; a line back to (0, 0) would cross (24, 7).
    EXPECT_GT (image.getPixelAt (20, 13).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (24, 7).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (75, 13).getAlpha(), 0);
}
