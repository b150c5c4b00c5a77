/*
 * Tests the peak meter's layout, painting and value handling on one 100 × 200 meter that every
 * test shares. The fixture gives the meter a linear 0 to 1 range and puts its labels on the left.
 * It also installs a look-and-feel that counts label drawing and then falls through to the default
 * drawing. Most tests paint the meter into an image with PaintToImage and check single pixels. The
 * repaint test instead counts the requests that reach a cached component image, so it needs no
 * window.
 */
#include "JuceTestSupport.h"
#include "MeterPeak.h"
#include "MeterTestSupport.h"

#include <gtest/gtest.h>

using Corvane::Plexa::DefaultMeterPeakLookAndFeel;
using Corvane::Plexa::MeterPeak;
using namespace calyra::testing;

namespace
{
/** Counts the look-and-feel's drawing calls. */
struct CountingLookAndFeel : DefaultMeterPeakLookAndFeel
{
    // Counts the call and then forwards it, so the labels are still drawn and the pixel tests can
    // find them.
    void DrawMeterPeakLabels (juce::Graphics& g, MeterPeak& m, const juce::Rectangle<int>& a) override
    {
        ++labelCalls;
        DefaultMeterPeakLookAndFeel::DrawMeterPeakLabels (g, m, a);
    }

    int labelCalls = 0;
};

struct PeakMeterFixture : ::testing::Test
{
    // Every expected rectangle below assumes this start: bounds 100 × 200, range 0 to 1, and
    // labels taking the left half.
    PeakMeterFixture()
    {
        meter.setLookAndFeel (&lookAndFeel);
        meter.setBounds (0, 0, 100, 200);
        meter.SetRange (UnitRange());
        meter.SetTextStyle (MeterPeak::TextLeft);
    }

    // Detaches the counting look-and-feel from the meter before the fixture's members go away.
    ~PeakMeterFixture() override   { meter.setLookAndFeel (nullptr); }

    CountingLookAndFeel lookAndFeel;
    MeterPeak meter;
};

bool IsColour (const juce::Image& image, int x, int y, juce::uint32 argb)   { return image.getPixelAt (x, y) == juce::Colour (argb); }
} // namespace

TEST_F (PeakMeterFixture, LayoutOfABarWithLabelsOnTheLeft)
{
    // With labels on the left, the label strip takes x 0 to 49 and the bar gets the right 50
    // columns.
    EXPECT_EQ (meter.GetBarArea(), juce::Rectangle<int> (50, 0, 50, 200));
    // The three expected rows fit a linear map of 0..1 onto rows 200..10, so 0.5 lands at 200 −
    // 0.5 × 190 = 105.
    EXPECT_EQ (DefaultMeterPeakLookAndFeel::LevelToY (meter, 0.5f, meter.GetBarArea()), 105);
    EXPECT_EQ (DefaultMeterPeakLookAndFeel::LevelToY (meter, 0.0f, meter.GetBarArea()), 200);
    EXPECT_EQ (DefaultMeterPeakLookAndFeel::LevelToY (meter, 1.0f, meter.GetBarArea()), 10);

    meter.SetTextStyle (MeterPeak::TextRight);
    EXPECT_EQ (meter.GetBarArea(), juce::Rectangle<int> (0, 0, 50, 200));
    // With PeakLeft, the top and bottom text styles split the height instead, giving the bar the
    // other 100 rows.
    meter.SetOrientation (MeterPeak::PeakLeft);
    meter.SetTextStyle (MeterPeak::TextTop);
    EXPECT_EQ (meter.GetBarArea(), juce::Rectangle<int> (0, 100, 100, 100));
    meter.SetTextStyle (MeterPeak::TextBottom);
    EXPECT_EQ (meter.GetBarArea(), juce::Rectangle<int> (0, 0, 100, 100));
    meter.SetTextStyle (MeterPeak::NoText);
    EXPECT_EQ (meter.GetBarArea(), meter.getLocalBounds());
}

TEST_F (PeakMeterFixture, BarMarkerAndTicksAreDrawnAtTheirRows)
{
    meter.SetValue (0.5f);
    meter.SetMarkerLevel (1.0f);
    // There are three labels but only two positions. The test below expects the unpositioned third
    // label at value 0.
    meter.SetLabels ({ "0", "half", "top" }, { 0.0f, 0.5f });
    meter.SetTicks ({ 0.5f });
    const auto image = PaintToImage (meter);
    SaveSnapshot (image, "MeterPeakLabelsTicks");

    // Dark band from the bar level (0, at the bottom) up to the value's row 105.
    EXPECT_TRUE (IsColour (image, 75, 150, 0xff006ae3));
    EXPECT_TRUE (IsColour (image, 75, 105, 0xff006ae3));
    // Row 105 is filled and row 104 is not, so the band ends exactly at LevelToY (0.5).
    EXPECT_TRUE (IsColour (image, 75, 104, 0xff191414));
    // The marker at level 1 covers rows 9 to 11.
    EXPECT_FALSE (IsColour (image, 75, 8, 0xff00ffff));
    // Three rows centred on LevelToY (1) = 10.
    for (int y = 9; y <= 11; ++y)
        EXPECT_TRUE (IsColour (image, 75, y, 0xff00ffff)) << y;
    EXPECT_FALSE (IsColour (image, 75, 12, 0xff00ffff));
    // Outline in black.
    EXPECT_TRUE (IsColour (image, 50, 150, 0xff000000));
    // The tick at 0.5: row 105 from x 50 to 60, in the brightened outline colour.
    const auto tick = image.getPixelAt (55, 105);
    // The tick's colour differs from the bar fill. It is absent again at x 65, so the tick stops
    // short of there.
    EXPECT_NE (tick, juce::Colour (0xff006ae3));
    EXPECT_FALSE (IsColour (image, 65, 105, tick.getARGB()));
    // The labels lie left of the bar; the unlisted third label at value 0, by the bottom.
    auto nearBottom = 0;
    // Counts every non-transparent pixel in the bottom 15 rows left of x 47, where the label for
    // value 0 should be.
    for (int y = 185; y < 200; ++y)
        for (int x = 0; x < 47; ++x)
            nearBottom += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (nearBottom, 0);
}

TEST_F (PeakMeterFixture, ARepaintInsideTheBarSkipsTheLabels)
{
    meter.SetLabels ({ "a" }, { 0.5f });
    juce::Image image (juce::Image::ARGB, 100, 200, true);
    {
        juce::Graphics g (image);
        // The clip (60, 20, 20, 20) lies wholly inside the bar area (50, 0, 50, 200), so no label
        // drawing is expected. The full paint afterwards calls it exactly once.
        g.reduceClipRegion (60, 20, 20, 20);
        meter.paint (g);
    }
    EXPECT_EQ (lookAndFeel.labelCalls, 0);
    PaintToImage (meter);
    EXPECT_EQ (lookAndFeel.labelCalls, 1);
}

TEST_F (PeakMeterFixture, OnlyTheTopOrientationIsDrawnByTheDefaultLook)
{
    meter.SetOrientation (MeterPeak::PeakLeft);
    meter.SetTextStyle (MeterPeak::TextTop);
    // (10, 10) lies in the label strip above the bar area (0, 100, 100, 100). The expected colour
    // is the same one the meter shows without its look-and-feel.
    EXPECT_TRUE (IsColour (PaintToImage (meter), 10, 10, 0xffff0000));

    meter.SetTextStyle (MeterPeak::NoText);
    const auto plain = PaintToImage (meter);
    // With no text, both sample points stay fully transparent.
    EXPECT_EQ (plain.getPixelAt (10, 10).getAlpha(), 0);
    EXPECT_EQ (plain.getPixelAt (50, 100).getAlpha(), 0);
}

TEST_F (PeakMeterFixture, WithoutItsLookAndFeelTheMeterIsRed)
{
    meter.setLookAndFeel (nullptr);
    // Without the look-and-feel no bar area is laid out at all.
    EXPECT_TRUE (meter.GetBarArea().isEmpty());
    EXPECT_TRUE (IsColour (PaintToImage (meter), 50, 50, 0xffff0000));
}

TEST_F (PeakMeterFixture, OnlyAChangedValueRepaints)
{
    // Every repaint the meter asks for reaches its cached image first: counting there needs no
    // window, whose expose events on a slow machine would paint the meter at any time.
    struct RepaintCounter : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override                           { ++requests; return false; }
        bool invalidate (const juce::Rectangle<int>&) override  { ++requests; return false; }
        void releaseResources() override {}

        int requests = 0;
    };

    auto* counter = new RepaintCounter();
    meter.setCachedComponentImage (counter);   // owned by the meter
    meter.setVisible (true);

    // Reports whether this one SetValue sent at least one repaint request to the counter.
    const auto repaintedAfter = [&] (float v)
    {
        const auto before = counter->requests;
        meter.SetValue (v);
        return counter->requests > before;
    };

    EXPECT_TRUE (repaintedAfter (0.25f));
    // Writing 0.25 again asks for nothing.
    EXPECT_FALSE (repaintedAfter (0.25f));
    // A NaN compares unequal to 0.25, so it counts as a change and repaints.
    EXPECT_TRUE (repaintedAfter (std::numeric_limits<float>::quiet_NaN()));
    // The meter owns the counter, so replacing it here ends the counter's life. The counter must
    // not be used after this line.
    meter.setCachedComponentImage (nullptr);
}

TEST_F (PeakMeterFixture, TheValueStaysAsGivenAndRangesResetTheLevels)
{
    meter.SetValue (7.0f);
    // 7 lies outside the 0 to 1 range, yet it is kept unclamped.
    EXPECT_EQ (meter.GetValue(), 7.0f);
    meter.SetBarLevel (0.5f);
    meter.SetMarkerLevel (0.6f);
    // Changing the range puts the value, bar level and marker level back to the new range's start,
    // −60, and drops the 0.5 and 0.6 set above.
    meter.SetRange (Corvane::Plexa::NonlinearRange (-60.0, 0.0));
    EXPECT_EQ (meter.GetValue(), -60.0f);
    EXPECT_EQ (meter.GetBarLevel(), -60.0f);
    EXPECT_EQ (meter.GetMarkerLevel(), -60.0f);
}
