// The room-analysis page's pure parts: the point states for measured points and step state, the
// status messages and badge geometry, and the three paint functions drawn without a panel.

#include "CalibrationTestSupport.h"
#include "JuceTestSupport.h"

#include <Calyra_CalibrationSteps.h>
#include <SnapshotSupport.h>

#include <gtest/gtest.h>

using namespace Corvane::Products::Calyra;
using Controllers::AnalysisStep;
using Controllers::AnalysisState;
using calyra::testing::PixelNear;

namespace
{
using namespace calyra::testing::calibration::PageColours;

using namespace calyra::testing::calibration::PointLetters;

// The font handed to StatusText and the paint calls; the message checks below compare runs by text
// and colour only, so its size and weight are not asserted here.
juce::Font Bold()   { return juce::Font (14.0f, juce::Font::bold); }

/** The runs of an attributed string as (text, colour) pairs. */
std::vector<std::pair<juce::String, juce::Colour>> Runs (const juce::AttributedString& text)
{
    // Each attribute's range is cut out of the whole text, giving one pair per run in attribute
    // order; a string with no attributes yields an empty vector, which is what the tables expect
    // for states without a message.
    std::vector<std::pair<juce::String, juce::Colour>> runs;

    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& attribute = text.getAttribute (i);
        runs.emplace_back (text.getText().substring (attribute.range.getStart(), attribute.range.getEnd()), attribute.colour);
    }

    return runs;
}

// An opaque image filled with the page colour, so unpainted pixels compare equal to page and
// anything drawn stands out against it.
juce::Image Canvas (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics (image).fillAll (page);
    return image;
}
} // namespace

TEST (AnalysisStep, PointStatesFollowTheMeasuredPointsAndTheStepState)
{
    // The rows trace one rule: points below the count are Done, the point at the count takes the
    // step state, later points stay Idle, and a count of 4 or more shows all four Done whatever
    // the state. A step state of Done shows the current point as Ready, so 2 points give D, D, R,
    // I; an unknown state such as 99 passes through unchanged, and negative counts leave every
    // point Idle.
    const struct { int points, stepState; std::array<int, 4> expected; } cases[] = {
        { -1, R, { I, I, I, I } },     { 0, R, { R, I, I, I } },    { 1, R, { D, R, I, I } },
        { 2, D, { D, D, R, I } },      { 3, D, { D, D, D, R } },    { 4, D, { D, D, D, D } },
        { 255, F, { D, D, D, D } },    { 5, R, { D, D, D, D } },    { 1, F, { D, F, I, I } },
        { 0, C, { C, I, I, I } },      { 2, P, { D, D, P, I } },    { 3, K, { D, D, D, K } },
        { 1, 99, { D, 99, I, I } },    { -7, D, { I, I, I, I } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AnalysisStep::PointStatesFor (c.points, c.stepState), c.expected) << c.points << " points, state " << c.stepState;
}

TEST (AnalysisStep, StatusMessagesByStateAndPoints)
{
    using Runs_ = std::vector<std::pair<juce::String, juce::Colour>>;

    // The point named is the count plus one for Ready and Failed (0 points gives "Point 1 ready",
    // 1 point gives "Point 2 ... failed") but the count itself for Done, which also names the next
    // point; Done switches to the all-measured message at 4 and beyond. Calculating names the
    // profile only at 3 points, and Idle or unknown states give no runs.
    const struct { int state, points; Runs_ runs; } cases[] = {
        { R, 0, { { "Point 1 ready for measurement\nClick CAPTURE POINT to proceed", light } } },
        { P, 2, { { "Measurement in progress\n", light }, { "Please wait", orange } } },
        { F, 1, { { "Point 2 measurement failed\n", red }, { "Please check the connections.\nClick CAPTURE POINT to retry.", light } } },
        { D, 2, { { "Point 2 measurement successful\n", green },
                  { "Proceed to point 3 as indicated in the image.\nClick CAPTURE POINT to proceed.", light } } },
        { D, 4, { { "Good Job! All points successfully measured.\n", green }, { "Click NEXT to proceed.", light } } },
        { D, 9, { { "Good Job! All points successfully measured.\n", green }, { "Click NEXT to proceed.", light } } },
        { C, 0, { { "Countdown\n", light }, { "Please wait", orange } } },
        { K, 3, { { "Calculating calibration profile\n", light }, { "Please wait", orange } } },
        { K, 1, { { "Calculating\n", light }, { "Please wait", orange } } },
        { I, 1, {} },
        { 99, 1, {} },
    };

    for (const auto& c : cases)
    {
        const auto text = AnalysisStep::StatusText (c.state, c.points, Bold());
        EXPECT_EQ (Runs (text), c.runs) << "state " << c.state << ", " << c.points << " points";

        // An empty string has no layout worth checking, so centring and word wrapping are only
        // tested where runs are expected.
        if (! c.runs.empty())
        {
            EXPECT_EQ (text.getJustification(), juce::Justification (juce::Justification::centred));
            EXPECT_EQ (text.getWordWrap(), juce::AttributedString::byWord);
        }
    }
}

TEST (AnalysisStep, BadgeSitsOnTheStatusBoxTopEdgeAndVanishesInSmallBoxes)
{
    // The rows fit a badge width of width minus 260 and a height of height minus 130, each floored
    // at 0, with the left edge at 130 and the top at 10 minus half the height, so the badge
    // straddles y 10: 170 high gives height 40 from y -10, and 130 high gives height 0 at y 10.
    // The waiting states' fill is the text box widened by 10 on each side, so at 260 wide a
    // 20-pixel fill remains around a text box of width 0.
    const struct { int state, width, height; juce::Rectangle<int> fill, text; juce::Colour colour; const char* caption; } cases[] = {
        // 350 wide: W 330, badge width 90 at 130, centred; 150 high: H 130, badge height 20 from y 0.
        { R, 350, 150, { 130, 0, 90, 20 }, { 130, 0, 90, 20 }, light, "READY" },
        { F, 350, 150, { 130, 0, 90, 20 }, { 130, 0, 90, 20 }, red, "FAILED" },
        { D, 350, 150, { 130, 0, 90, 20 }, { 130, 0, 90, 20 }, green, "DONE" },
        { P, 350, 150, { 120, 0, 110, 20 }, { 130, 0, 90, 20 }, orange, "IN PROGRESS" },
        { C, 350, 150, { 120, 0, 110, 20 }, { 130, 0, 90, 20 }, orange, "IN PROGRESS" },
        { K, 350, 150, { 120, 0, 110, 20 }, { 130, 0, 90, 20 }, orange, "IN PROGRESS" },
        // Other widths keep the left edge at 130.
        { R, 400, 170, { 130, -10, 140, 40 }, { 130, -10, 140, 40 }, light, "READY" },
        { F, 301, 151, { 130, 0, 41, 21 }, { 130, 0, 41, 21 }, red, "FAILED" },
        // 130 high or less, or 260 wide or less: no badge.
        { R, 350, 130, { 130, 10, 90, 0 }, { 130, 10, 90, 0 }, light, "READY" },
        { D, 260, 150, { 130, 0, 0, 20 }, { 130, 0, 0, 20 }, green, "DONE" },
        { P, 260, 150, { 120, 0, 20, 20 }, { 130, 0, 0, 20 }, orange, "IN PROGRESS" },
        { R, 0, 0, { 130, 10, 0, 0 }, { 130, 10, 0, 0 }, light, "READY" },
    };

    for (const auto& c : cases)
    {
        const auto badge = AnalysisStep::StatusBadge (c.state, c.width, c.height);
        EXPECT_EQ (badge.fill, c.fill) << c.state << " " << c.width << "x" << c.height;
        EXPECT_EQ (badge.text, c.text) << c.state << " " << c.width << "x" << c.height;
        EXPECT_EQ (badge.colour, c.colour);
        EXPECT_EQ (badge.caption, c.caption);
    }

    // Idle and unknown states get no caption; their geometry is not checked.
    EXPECT_TRUE (AnalysisStep::StatusBadge (I, 350, 150).caption.isEmpty());
    EXPECT_TRUE (AnalysisStep::StatusBadge (42, 350, 150).caption.isEmpty());
}

TEST (AnalysisStep, StatusBoxDrawsOutlineAndBadgeInTheStateColour)
{
    const struct { int state; juce::Colour colour; } cases[] = { { R, light }, { F, red }, { D, green }, { P, orange }, { K, orange } };

    for (const auto& c : cases)
    {
        auto image = Canvas (350, 150);
        AnalysisState state;
        state.stepState = c.state;
        state.measuredPoints = 1;
        {
            juce::Graphics g (image);
            AnalysisStep::PaintStatus (g, 350, 150, state, Bold());
        }

        calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR), "status-box-" + juce::String (c.state), image);
        // The outline's vertical edges at x 10 and 340 are sampled at mid-height with a loose
        // tolerance of 40, allowing for edge smoothing.
        EXPECT_TRUE (PixelNear (image, 10, 75, c.colour, 40)) << "left edge of the outline, state " << c.state;
        EXPECT_TRUE (PixelNear (image, 340, 75, c.colour, 40)) << "right edge";
        const auto badge = AnalysisStep::StatusBadge (c.state, 350, 150);
        // Only more than a third of the fill area has to match, leaving room for whatever is drawn
        // over the fill, such as the caption.
        EXPECT_GT (calyra::testing::CountPixelsNear (image, badge.fill, c.colour, 16), badge.fill.getHeight() * badge.fill.getWidth() / 3)
            << "the badge, state " << c.state;
        // A point inside the box but clear of the centred message keeps the page colour, so the
        // box's interior is not filled.
        EXPECT_TRUE (PixelNear (image, 60, 100, page, 8)) << "inside the box, away from the message";
    }

    // A wider badge for the waiting states: it starts 10 further left.
    auto waiting = Canvas (350, 150);
    auto ready = Canvas (350, 150);
    {
        AnalysisState state;
        state.stepState = P;
        juce::Graphics g (waiting);
        AnalysisStep::PaintStatus (g, 350, 150, state, Bold());
    }
    {
        AnalysisState state;
        juce::Graphics g (ready);
        AnalysisStep::PaintStatus (g, 350, 150, state, Bold());
    }
    // At x 124, y 4 the pixel lies inside the waiting fill (x 120 to 230) but left of the plain
    // badge's edge at 130, so it is orange for InProgress and still page for the default state.
    EXPECT_TRUE (PixelNear (waiting, 124, 4, orange, 16));
    EXPECT_TRUE (PixelNear (ready, 124, 4, page, 16));

    // States without a status box draw nothing at all.
    for (const int state : { I, 42, -1 })
    {
        // Unlike Canvas, this image stays fully transparent, so any drawing at all raises some
        // pixel's alpha above 0 and is counted.
        juce::Image image (juce::Image::ARGB, 350, 150, true);
        AnalysisState s;
        s.stepState = state;
        {
            juce::Graphics g (image);
            AnalysisStep::PaintStatus (g, 350, 150, s, Bold());
        }
        int painted = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                painted += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;

        EXPECT_EQ (painted, 0) << "state " << state;
    }
}

TEST (AnalysisStep, PointsShowTheirStatesFramesBlinkAndRing)
{
    const int w = 420, h = 360;
    AnalysisState state;
    // The four states land in the corner squares top-left, top-right, bottom-left, bottom-right,
    // as the samples at x 2 and w - 32, y 17 and h - 17 show.
    state.pointStates = { D, F, R, I };
    state.blink = true;

    auto image = Canvas (w, h);
    {
        juce::Graphics g (image);
        AnalysisStep::PaintPoints (g, w, h, state, Bold());
    }
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR), "analysis-points", image);

    // Frames are 2 pixels wide at each square's edge; squares are filled 0xff323232.
    EXPECT_TRUE (PixelNear (image, 2, 17, green));
    EXPECT_TRUE (PixelNear (image, w - 32, 17, red));
    EXPECT_TRUE (PixelNear (image, 2, h - 17, orange)) << "a blinking Ready point is framed orange";
    EXPECT_TRUE (PixelNear (image, w - 32, h - 17, idle));
    // Inside the top-left square, clear of its frame, the square's own fill shows.
    EXPECT_TRUE (PixelNear (image, 8, 8, juce::Colour (0xff323232)));
    EXPECT_TRUE (PixelNear (image, 100, 100, page)) << "nothing between the corners";

    state.blink = false;
    auto unblinked = Canvas (w, h);
    {
        juce::Graphics g (unblinked);
        AnalysisStep::PaintPoints (g, w, h, state, Bold());
    }
    // With blink off the same Ready frame is light grey instead of orange, so the frame alternates
    // as blink toggles.
    EXPECT_TRUE (PixelNear (unblinked, 2, h - 17, light)) << "the blink's other half: light grey";

    // The ring: from twelve o'clock clockwise; half-way it has reached six o'clock, not nine.
    state.pointStates = { P, I, I, I };
    // With point 0 InProgress, progress 0.5 has swept the ring from twelve to six o'clock, so its
    // right side at x 32 is orange while its left side at x 2 shows only the light frame.
    state.measuringProgress = 0.5f;
    auto ring = Canvas (w, h);
    {
        juce::Graphics g (ring);
        AnalysisStep::PaintPoints (g, w, h, state, Bold());
    }
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR), "analysis-ring-half", ring);
    EXPECT_TRUE (PixelNear (ring, 32, 17, orange, 40)) << "three o'clock";
    EXPECT_TRUE (PixelNear (ring, 2, 17, light, 16)) << "nine o'clock: the frame only";
}

TEST (AnalysisStep, RoomOutlineIsInsetByTenPixels)
{
    auto image = Canvas (420, 360);
    {
        juce::Graphics g (image);
        AnalysisStep::PaintRoomBorder (g, 420, 360);
    }

    // A one-pixel line on x 10 covers half of columns 9 and 10: lighter than the page there.
    for (const int x : { 9, 10, 409, 410 })
        EXPECT_GT (image.getPixelAt (x, 150).getBrightness(), page.getBrightness() + 0.03f) << x;

    // Two pixels inside each line the page colour is untouched, even with zero tolerance.
    EXPECT_TRUE (PixelNear (image, 12, 150, page, 0));
    EXPECT_TRUE (PixelNear (image, 407, 150, page, 0));
    // The 8 by 100 strip at x 0 to 7 holds exactly 800 page pixels, so nothing is drawn left of
    // the line's smoothing.
    EXPECT_EQ (calyra::testing::CountPixelsNear (image, { 0, 100, 8, 100 }, page, 0), 800) << "nothing outside";

    // At 12 by 12 a 10-pixel inset on each side leaves no room; the test only requires this call
    // to return.
    auto tiny = Canvas (12, 12);
    juce::Graphics g (tiny);
    AnalysisStep::PaintRoomBorder (g, 12, 12);   // no negative sizes reach the drawing
}
