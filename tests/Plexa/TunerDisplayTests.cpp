/*
 * Tests two tuner displays by painting them into images and checking pixels and state. The
 * seismograph tests cover the background band and how its opacity eases toward 0.5 under
 * highlight. They also cover how gaps in the history break the trace. They compare the display's
 * own picture with a reference that strokes the trace segment by segment through the plain
 * Graphics API, allowing a little noise. The oscilloscope tests check that the trace intensity
 * fades by repaint and that a short sample vector draws no line back to the origin.
 */
#include "JuceTestSupport.h"
#include "MeterTestSupport.h"
#include "TunerDisplays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using Corvane::Plexa::TunerOscilloscope;
using Corvane::Plexa::TunerSeismograph;
using namespace calyra::testing;

namespace
{
// Height 44: a sample of 0 lies at y 22, the band covers rows 16 to 28.
constexpr int traceRow = 22;

// Builds a history of historySize samples, all -1 so every sample counts as a gap, then sets each
// inclusive span to 0, which lands on the centre row. Span indices must lie below historySize.
std::vector<float> HistoryWithValid (std::initializer_list<std::pair<int, int>> spans)
{
    std::vector<float> history (TunerSeismograph::historySize, -1.0f);

    for (const auto& span : spans)
        for (int i = span.first; i <= span.second; ++i)
            history[static_cast<size_t> (i)] = 0.0f;

    return history;
}

// A pixel counts as drawn when it differs from the band colour sampled where no trace runs, so
// this is only meaningful inside the band rows.
bool Drawn (const juce::Image& image, int x, int y, juce::Colour band)
{
    return image.getPixelAt (x, y) != band;
}

/** The seismograph as its drawing rule reads, stroke by stroke: each valid sample strokes the
    segment before it, a wide faint glow and then the plain line; a gap of three or more samples
    strokes the segment once more and starts the next one at that sample. */
juce::Image ReferenceSeismograph (const std::vector<float>& history, int w, int h, float scale, juce::Colour colour,
                                  float bandOpacity)
{
    // The image size is rounded from the scaled size, e.g. 198 by 60 at 1.5 gives 297 by 90; the
    // transform below lets all drawing use unscaled coordinates.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (w) * scale),
                       juce::roundToInt (static_cast<float> (h) * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (Corvane::Plexa::WithTraceOpacity (colour, bandOpacity));
    // The band is 13 rows centred on h / 2; at height 44 it runs from row 16 to row 28, as the
    // first test checks.
    g.fillRect (0, h / 2 - 6, w, 13);

    // The glow uses a fifteenth of the band opacity, so it follows the highlight along with the
    // band.
    const auto glow = Corvane::Plexa::WithTraceOpacity (colour, bandOpacity / 15.0f);
    std::vector<juce::Point<float>> segment;

    // Strokes the first count points of the current segment as one open path; fewer than two
    // points draw nothing.
    const auto stroke = [&] (size_t count, juce::Colour c, float thickness)
    {
        if (count < 2)
            return;

        juce::Path path;
        path.startNewSubPath (segment[0]);
        for (size_t i = 1; i < count; ++i)
            path.lineTo (segment[i]);

        g.setColour (c);
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };
    // The wide glow goes down first, so the one-pixel line lies on top of it.
    const auto strokeTwice = [&] (size_t count)
    {
        stroke (count, glow, 2.0f);
        stroke (count, colour, 1.0f);
    };

    for (int i = 0; i < static_cast<int> (history.size()); ++i)
    {
        const auto value = history[static_cast<size_t> (i)];

        // Only values strictly inside (-1, 1) are samples; NaN fails both comparisons and is a gap
        // as well.
        if (! (value > -1.0f && value < 1.0f))
            continue;

        // Maps -1 to y 2 and 1 to y h - 2; at h 44 a value of 0 gives 40 * 0.5 + 2 = 22, the trace
        // row.
        const juce::Point<float> point (static_cast<float> (i), static_cast<float> (h - 4) * ((value + 1.0f) * 0.5f) + 2.0f);

        // A step of more than 3 means three or more missing samples: last valid 20 and next 24
        // gives 4 and breaks, while 23 gives 3 and joins.
        if (! segment.empty() && i - static_cast<int> (segment.back().x) > 3)
        {
            // The finished segment is stroked once more before the next segment starts at this
            // sample alone.
            strokeTwice (segment.size() - 1);
            segment.assign (1, point);
            continue;
        }

        segment.push_back (point);
        // Each new point strokes the prefix before it again, so earlier parts of a segment are
        // covered by several overlapping strokes.
        strokeTwice (segment.size() - 1);
    }

    return image;
}

/** The largest difference of any premultiplied channel, and how many pixels differ by more than a few levels. */
struct ImageDifference
{
    int largest = 0, beyondNoise = 0;
};

// Walks a's dimensions, so both images must be at least that large.
ImageDifference Compare (const juce::Image& a, const juce::Image& b, int noise)
{
    ImageDifference d;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Premultiplied, as the pixels are stored: a nearly transparent pixel's colour barely shows.
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            const auto most = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                          std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            d.largest = std::max (d.largest, most);
            // Each pixel is counted once, by its worst channel.
            d.beyondNoise += most > noise ? 1 : 0;
        }

    return d;
}
} // namespace

TEST (TunerSeismograph, TheBandSettlesAndGrowsWithTheHighlight)
{
    TunerSeismograph display;
    display.setBounds (0, 0, 198, 44);
    const auto image = PaintToImage (display);
    // A fresh display starts at a band opacity of 0.25.
    EXPECT_FLOAT_EQ (display.GetBandOpacity(), 0.25f);
    // Only the band: no trace for the initial samples.
    EXPECT_EQ (image.getPixelAt (100, traceRow), image.getPixelAt (10, 17));
    // Rows 15 and 29 lie just outside the band, and rows 16 and 28 are its edges.
    EXPECT_EQ (image.getPixelAt (100, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 15).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (100, 16).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (100, 28).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 29).getAlpha(), 0);

    display.SetHighlight (true);
    for (int i = 0; i < 3; ++i)
        PaintToImage (display);
    // The highlight raises the opacity over repaints: about 0.432 after three, then exactly 0.5
    // after the fourth.
    EXPECT_NEAR (display.GetBandOpacity(), 0.432f, 1e-4f);
    PaintToImage (display);
    EXPECT_FLOAT_EQ (display.GetBandOpacity(), 0.5f);
}

TEST (TunerSeismograph, GapsOfThreeSamplesBreakTheTrace)
{
    TunerSeismograph display;
    display.setBounds (0, 0, 198, 44);
    display.SetWaveColor (juce::Colours::white);
    // The band colour is sampled at x 5, where no trace is drawn, as the reference for Drawn.
    const auto band = PaintToImage (display).getPixelAt (5, traceRow);

    // Two missing samples: the trace joins across them.
    display.SetHistory (HistoryWithValid ({ { 10, 20 }, { 23, 30 } }));
    auto image = PaintToImage (display);
    SaveSnapshot (image, "TunerSeismograph");
    EXPECT_TRUE (Drawn (image, 15, traceRow, band));
    // x 22 lies in the two-sample gap 21 to 22, which the joined line spans.
    EXPECT_TRUE (Drawn (image, 22, traceRow, band));

    // Three missing samples: a new segment starts at 24.
    display.SetHistory (HistoryWithValid ({ { 10, 20 }, { 24, 30 } }));
    image = PaintToImage (display);
    // With 21 to 23 missing, 24 - 20 = 4 breaks the trace, so x 22 stays bare.
    EXPECT_FALSE (Drawn (image, 22, traceRow, band));
    EXPECT_TRUE (Drawn (image, 27, traceRow, band));

    // Values of -1, 1 and NaN are gaps as well; a history of another length draws no trace.
    auto edges = HistoryWithValid ({ { 10, 20 } });
    // Samples 14 to 16 become gaps, three in a row, so 17 - 13 = 4 splits the span and x 15 is
    // bare.
    edges[14] = 1.0f;
    edges[15] = std::numeric_limits<float>::quiet_NaN();
    edges[16] = -1.0f;
    display.SetHistory (edges);
    EXPECT_FALSE (Drawn (PaintToImage (display), 15, traceRow, band));
    // A history of 50 samples is not historySize long, so nothing is traced.
    display.SetHistory (std::vector<float> (50, 0.0f));
    EXPECT_FALSE (Drawn (PaintToImage (display), 15, traceRow, band));
}

// The trace is composed rather than stroked prefix by prefix; it must still be the picture of
// the strokes, whatever the samples, gaps, colour, highlight and scale.
TEST (TunerSeismograph, TracePicturesMatchTheStrokeByStrokeDrawing)
{
    struct Case
    {
        const char* name;
        std::function<float (int)> sample;
        juce::Colour colour;
        bool highlight;
        float scale;
    };

    // A fixed seed keeps the noise case the same on every run.
    juce::Random random (26);
    std::vector<float> noise (TunerSeismograph::historySize);
    for (auto& v : noise)
        v = random.nextFloat() < 0.15f ? -1.0f : random.nextFloat() * 1.8f - 0.9f;

    const Case cases[] = {
        { "gentle, one segment", [] (int i) { return 0.3f * std::sin (static_cast<float> (i) * 0.05f); }, juce::Colour (0xff008000), false, 1.0f },
        { "steep, one segment", [] (int i) { return 0.8f * std::sin (static_cast<float> (i) * 0.9f); }, juce::Colour (0xff008000), true, 1.0f },
        { "gaps every 40", [] (int i) { return i % 40 < 33 ? 0.4f * std::sin (static_cast<float> (i) * 0.15f) : -1.0f; }, juce::Colours::white, false, 1.0f },
        { "fed as at 60 fps", [] (int i) { return i % 50 < 40 ? 0.72f * std::sin (static_cast<float> (i) * 0.24f) : -1.0f; }, juce::Colour (0xff40ff80), true, 1.0f },
        { "random with gaps", [&] (int i) { return noise[static_cast<size_t> (i)]; }, juce::Colour (0xff008000), false, 1.0f },
        { "translucent colour", [] (int i) { return 0.5f * std::sin (static_cast<float> (i) * 0.3f); }, juce::Colour (0x80ffffff), false, 1.0f },
        { "scaled twice", [] (int i) { return i % 40 < 33 ? 0.6f * std::sin (static_cast<float> (i) * 0.4f) : -1.0f; }, juce::Colour (0xff008000), false, 2.0f },
        { "scaled by 1.5", [&] (int i) { return noise[static_cast<size_t> (i)]; }, juce::Colour (0xff008000), true, 1.5f },
    };

    for (const auto& c : cases)
    {
        std::vector<float> history (TunerSeismograph::historySize);
        for (int i = 0; i < TunerSeismograph::historySize; ++i)
            history[static_cast<size_t> (i)] = c.sample (i);

        TunerSeismograph display;
        display.setBounds (0, 0, 198, 60);
        display.SetWaveColor (c.colour);
        display.SetHighlight (c.highlight);
        display.SetHistory (history);

        juce::Image image (juce::Image::ARGB, juce::roundToInt (198 * c.scale), juce::roundToInt (60 * c.scale), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            // Painting through a scaled context exercises the display's own handling of scale.
            display.paintEntireComponent (g, true);
        }

        // The reference reads the display's band opacity, so highlighted cases are compared at the
        // same level.
        const auto reference = ReferenceSeismograph (history, 198, 60, c.scale, c.colour, display.GetBandOpacity());
        SaveSnapshot (image, juce::String ("SeismographTrace-") + c.name);
        SaveSnapshot (reference, juce::String ("SeismographTrace-") + c.name + "-stroked");
        const auto difference = Compare (image, reference, 4);
        const auto pixels = image.getWidth() * image.getHeight();
        std::printf ("%s: largest difference %d, %d of %d pixels beyond 4 levels\n", c.name, difference.largest, difference.beyondNoise, pixels);
        // At most 32 levels on any channel and one pixel in 200 beyond noise; 198 by 60 at scale 1
        // is 11880 pixels, allowing 59.
        EXPECT_LE (difference.largest, 32) << c.name;
        EXPECT_LE (difference.beyondNoise, pixels / 200) << c.name;
    }
}

TEST (TunerOscilloscope, TracesFadeByRepaint)
{
    TunerOscilloscope display;
    display.setBounds (0, 0, 100, 50);
    PaintToImage (display);
    // The intensity starts at 1.
    EXPECT_EQ (display.GetIntensity(), 1.0f);

    display.SetSamples (std::vector<float> (100, 0.0f));

    for (int i = 0; i < 10; ++i)
        PaintToImage (display);

    // Each of the ten repaints divides the intensity by 1.1: 1 / 1.1^10 is about 0.3855.
    EXPECT_NEAR (display.GetIntensity(), 1.0f / std::pow (1.1f, 10.0f), 1e-5f);
    EXPECT_NEAR (display.GetIntensity(), 0.386f, 1e-3f);
    EXPECT_EQ (display.GetTrace (4).size(), 100);
    // The last of 100 points sits at x 99; a sample of 0 lies at the middle of the 50-pixel
    // height.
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
    // The line from (49, 13.5) back to (0, 0) would pass about y 6.6 at x 24, touching row 7.
    EXPECT_EQ (image.getPixelAt (24, 7).getAlpha(), 0);
    // Past x 49 there are no samples, so nothing is drawn there.
    EXPECT_EQ (image.getPixelAt (75, 13).getAlpha(), 0);
}
