// The drag icon: its normalised position from a drag along x, y or both, clamped to its area,
// the listeners' sequence, and the icon placed from its values.

#include "JuceTestSupport.h"

#include <DragIcon.h>
#include <SnapshotSupport.h>

using Corvane::Plexa::Widgets::DragIcon;
using calyra::testing::MakeGestureEvent;
using calyra::testing::MakeMouseEvent;

namespace
{
// Logs the three callbacks in order, so a drag's whole sequence can be compared as one array.
struct Recorder : DragIcon::Listener
{
    void DragIconDragStarted (DragIcon*) override   { calls.add ("started"); }
    void DragIconDragged (DragIcon*) override       { calls.add ("dragged"); }
    void DragIconDragEnded (DragIcon*) override     { calls.add ("ended"); }

    juce::StringArray calls;
};

/** An icon of 20 x 10 in the area (10, 20, 200, 100) of a parent, at the area's start. */
struct IconFixture : ::testing::Test
{
    void SetUp() override
    {
        parent.setBounds (0, 0, 300, 200);
        // The picture gives the icon its natural size of 20 x 10, which FollowValues restores.
        juce::Image picture (juce::Image::ARGB, 20, 10, true);
        juce::Graphics (picture).fillAll (juce::Colours::orange);
        icon.SetImage (picture);
        icon.SetArea ({ 10, 20, 200, 100 });
        icon.SetFollowPeriod (3600 * 1000);   // the test places the icon itself
        // The icon starts at the area's top-left (10, 20), the position that the normalised values
        // (0, 0) map to.
        icon.setTopLeftPosition (10, 20);
        parent.addAndMakeVisible (icon);
        icon.AddListener (&recorder);
    }

    /** Presses at the icon's middle, moves by the offset, releases. */
    void Drag (juce::Point<float> offset)
    {
        // (10, 5) is the middle of the 20 x 10 icon.
        const juce::Point<float> press (10.0f, 5.0f);
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        icon.mouseDown (MakeMouseEvent (icon, press, left));
        icon.mouseDrag (MakeGestureEvent (icon, press, press + offset, left, true));
        icon.mouseUp (MakeGestureEvent (icon, press, press + offset, {}, true));
    }

    // These read the normalised positions stored in the icon's x and y values.
    double X()   { return (double) icon.GetXValue().getValue(); }
    double Y()   { return (double) icon.GetYValue().getValue(); }

    juce::Component parent;
    DragIcon icon;
    Recorder recorder;
};
} // namespace

TEST_F (IconFixture, ADragStoresTheClampedNormalisedPosition)
{
    struct Case
    {
        DragIcon::Mode mode;
        juce::Point<float> offset;
        double x, y;   // the room is 200 - 10 = 190 across and 100 - 5 = 95 down
    };

    // The room is the area less half the icon. An offset of 95 across gives 95 / 190 = 0.5, and
    // offsets beyond the room clamp to 0 or 1. A single-axis mode leaves the other value at 0
    // whatever the movement.
    const Case cases[] = {
        { DragIcon::both, { 95.0f, 45.0f }, 95.0 / 190.0, 45.0 / 95.0 },
        { DragIcon::both, { 94.6f, 45.4f }, 95.0 / 190.0, 45.0 / 95.0 },   // the movement is rounded
        { DragIcon::both, { 1000.0f, 1000.0f }, 1.0, 1.0 },
        { DragIcon::both, { -50.0f, -50.0f }, 0.0, 0.0 },
        { DragIcon::horizontal, { 38.0f, 45.0f }, 38.0 / 190.0, 0.0 },
        { DragIcon::vertical, { 38.0f, 19.0f }, 0.0, 19.0 / 95.0 },
    };

    for (const auto& c : cases)
    {
        // Each case starts from 0 with the icon back at the area's start, so no result carries
        // over into the next case.
        icon.GetXValue() = 0.0;
        icon.GetYValue() = 0.0;
        icon.setTopLeftPosition (10, 20);
        icon.SetMode (c.mode);
        recorder.calls.clear();

        Drag (c.offset);

        EXPECT_NEAR (X(), c.x, 1.0e-6) << c.offset.toString();
        EXPECT_NEAR (Y(), c.y, 1.0e-6) << c.offset.toString();
        // One mouseDrag call gives exactly one "dragged".
        EXPECT_EQ (recorder.calls, (juce::StringArray { "started", "dragged", "ended" }));
        EXPECT_FALSE (icon.IsDragging());
    }
}

TEST_F (IconFixture, TheIconFollowsItsValuesAtItsNaturalSize)
{
    icon.SetMode (DragIcon::both);
    icon.GetXValue() = 0.5;
    icon.GetYValue() = 1.0;
    // The 5 x 5 size is undone: FollowValues restores 20 x 10 and places x at 10 + 0.5 * 190 = 105
    // and y at 20 + 1.0 * 95 = 115.
    icon.setSize (5, 5);
    icon.FollowValues();
    EXPECT_EQ (icon.getBounds(), juce::Rectangle<int> (10 + 95, 20 + 95, 20, 10));

    // The mode's other axis stays where it was.
    icon.SetMode (DragIcon::horizontal);
    // In horizontal mode only x follows: it returns to 10 while y keeps 115.
    icon.GetXValue() = 0.0;
    icon.GetYValue() = 0.0;
    icon.FollowValues();
    EXPECT_EQ (icon.getPosition(), juce::Point<int> (10, 115));

    // During a drag the timer places it.
    icon.SetFollowPeriod (5);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    icon.mouseDown (MakeMouseEvent (icon, { 10.0f, 5.0f }, left));
    EXPECT_TRUE (icon.IsDragging());
    icon.mouseDrag (MakeGestureEvent (icon, { 10.0f, 5.0f }, { 105.0f, 5.0f }, left, true));
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([this] { return icon.getX() == 105; }));
    icon.mouseUp (MakeGestureEvent (icon, { 10.0f, 5.0f }, { 105.0f, 5.0f }, {}, true));
    EXPECT_FALSE (icon.IsDragging());

    const auto image = calyra::testing::PaintComponent (parent);
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("snapshots"), "drag_icon", image);
    // 200 orange pixels make exactly one 20 x 10 icon, and (105, 115) is its top-left, so the icon
    // is drawn once at the placed position.
    EXPECT_EQ (calyra::testing::CountPixelsNear (image, { 0, 0, 300, 200 }, juce::Colours::orange, 4), 200);
    EXPECT_TRUE (calyra::testing::PixelNear (image, 105, 115, juce::Colours::orange, 4));
}

TEST_F (IconFixture, AnAreaNoLargerThanHalfTheIconLeavesItAtTheStart)
{
    // An 8 x 4 area is below the icon's half size of 10 x 5, so the room is negative. The drag
    // stores 0 on both axes and the icon stays at (10, 20).
    icon.SetArea ({ 10, 20, 8, 4 });
    Drag ({ 50.0f, 50.0f });
    EXPECT_EQ (X(), 0.0);
    EXPECT_EQ (Y(), 0.0);
    icon.FollowValues();
    EXPECT_EQ (icon.getPosition(), juce::Point<int> (10, 20));
}
