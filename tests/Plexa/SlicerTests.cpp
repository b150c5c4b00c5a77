/*
 * Tests SlicerButton, a row of up to eight on/off steps, and SlicerSlider, a row of bands that
 * each hold a height value. Both are driven by mouse gestures sent through a PeerWindow, and the
 * tests check what listeners hear and which pixels are painted. Each fixture sets a component ID
 * that comes back in every notification, and it removes its listener before the members go.
 * Step(i) gives the centre of step i in the button's default layout.
 */
#include "JuceTestSupport.h"
#include "MeterTestSupport.h"
#include "PeerInput.h"
#include "SlicerButton.h"
#include "SlicerSlider.h"

#include <gtest/gtest.h>

using Corvane::Plexa::SlicerButton;
using Corvane::Plexa::SlicerSlider;
using namespace calyra::testing;

namespace
{
struct StepLog : SlicerButton::Listener
{
    // One line per notification, for example "3 off steps".
    void StepChanged (int index, bool isOn, juce::String id) override   { calls.add (juce::String (index) + (isOn ? " on " : " off ") + id); }
    juce::StringArray calls;
};

// Three parallel arrays, with one entry in each per notification.
struct BandLog : SlicerSlider::Listener
{
    void BandChanged (int index, float value, juce::String id) override
    {
        indices.add (index);
        values.add (value);
        ids.add (id);
    }

    juce::Array<int> indices;
    juce::Array<float> values;
    juce::StringArray ids;
};

// The centre of step i in the default layout: pitch 13 + 6 + 4, steps 13 wide from x 2.
juce::Point<float> Step (int i)   { return { 23.0f * static_cast<float> (i) + 8.0f, 8.0f }; }
} // namespace

struct SlicerButtonFixture : ::testing::Test
{
    SlicerButtonFixture()
    {
        slicer.setComponentID ("steps");
        slicer.AddListener (&log);
    }

    ~SlicerButtonFixture() override   { slicer.RemoveListener (&log); }

    SlicerButton slicer;
    StepLog log;
    // A width of 200 holds all eight steps: the last one ends at 2 + 7 x 23 + 13 = 176.
    PeerWindow host { slicer, 200, 20, true };
};

TEST_F (SlicerButtonFixture, PressAndDragPaintTheOppositeOfTheFirstStep)
{
    slicer.SetStep (1, true);
    slicer.SetStep (3, true);
    log.calls.clear();

    // The press lands on step 1, which is on, so the whole gesture paints off, even over step 2,
    // which was already off; a gesture starting on step 0, which is off, paints on.
    host.Gesture ({ Step (1), Step (2), Step (3), Step (3) + juce::Point<float> (2.0f, 0.0f) });
    // Each drag event over a step notifies it again.
    EXPECT_EQ (log.calls, juce::StringArray ({ "1 off steps", "2 off steps", "3 off steps", "3 off steps" }));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (slicer.GetStep (i)) << i;

    log.calls.clear();
    host.Gesture ({ Step (0), Step (1) });
    EXPECT_EQ (log.calls, juce::StringArray ({ "0 on steps", "1 on steps" }));
    EXPECT_TRUE (slicer.GetStep (1));
}

TEST_F (SlicerButtonFixture, PressesOutsideTheStepsChangeNothing)
{
    // x 195 lies past the 176 pixels the steps take.
    host.Gesture ({ { 195.0f, 8.0f } });
    EXPECT_TRUE (log.calls.isEmpty());

    slicer.SetNumberButtons (4);
    // With four buttons, step 5 is no longer a step, so nothing happens.
    host.Gesture ({ Step (5) });
    EXPECT_TRUE (log.calls.isEmpty());
    EXPECT_FALSE (slicer.GetStep (5));
    host.Gesture ({ Step (3) });
    EXPECT_EQ (log.calls, juce::StringArray ({ "3 on steps" }));
}

TEST_F (SlicerButtonFixture, StepCountsAreLimitedToTheEightButtons)
{
    slicer.SetNumberButtons (40);
    EXPECT_EQ (slicer.GetNumberButtons(), 8);
    slicer.SetNumberButtons (-3);
    EXPECT_EQ (slicer.GetNumberButtons(), 0);
    // Index 8 is one past the last of eight steps and is ignored without a notification.
    slicer.SetNumberButtons (8);
    slicer.SetStep (8, true);
    EXPECT_TRUE (log.calls.isEmpty());
}

TEST_F (SlicerButtonFixture, TheCurrentStepKeepsTheRectangleColour)
{
    slicer.SetButtonColourOn (juce::Colours::white);
    slicer.SetButtonColourOff (juce::Colours::darkgrey);
    slicer.SetRectangleColour (juce::Colours::red);
    slicer.SetRectangleStep (2);
    slicer.SetStep (1, true);

    for (const auto on : { false, true })
    {
        slicer.SetStep (2, on);
        const auto image = slicer.createComponentSnapshot (slicer.getLocalBounds());
        SaveSnapshot (image, on ? "SlicerButtonOn" : "SlicerButtonOff");
        // The rectangle colour wins at the current step whether that step is on or off.
        EXPECT_EQ (image.getPixelAt (Step (2).toInt().x, 8), juce::Colours::red);
        // The block around it, one pixel larger on every side.
        EXPECT_EQ (image.getPixelAt (23 * 2 + 1, 1), juce::Colours::red);
        EXPECT_EQ (image.getPixelAt (Step (1).toInt().x, 8), juce::Colours::white);
        EXPECT_EQ (image.getPixelAt (Step (0).toInt().x, 8), juce::Colours::darkgrey);
    }
}

struct SlicerSliderFixture : ::testing::Test
{
    SlicerSliderFixture()
    {
        slider.setComponentID ("bands");
        slider.SetNumberBand (3);
        slider.AddListener (&log);
    }

    ~SlicerSliderFixture() override   { slider.RemoveListener (&log); }

    SlicerSlider slider;
    BandLog log;
    PeerWindow host { slider, 100, 100, true };
};

TEST_F (SlicerSliderFixture, PressesSetTheBandUnderThePointerByHeight)
{
    // Values follow height from the top: y 0 gives 1.0, y 75 gives 0.25 and y 50 gives 0.5. With a
    // pitch of 33, x 10, 40 and 70 fall in bands 0, 1 and 2.
    host.Gesture ({ { 10.0f, 0.0f } });
    host.Gesture ({ { 40.0f, 75.0f } });
    // Dragging above and below the widget holds at full and empty.
    host.Gesture ({ { 70.0f, 50.0f }, { 70.0f, -30.0f } });
    host.Gesture ({ { 70.0f, 50.0f }, { 70.0f, 130.0f } });

    // Each press and each drag event notifies, so each of the two-point gestures adds two entries.
    EXPECT_EQ (log.indices, juce::Array<int> ({ 0, 1, 2, 2, 2, 2 }));
    EXPECT_EQ (log.values, juce::Array<float> ({ 1.0f, 0.25f, 0.5f, 1.0f, 0.5f, 0.0f }));
    EXPECT_EQ (log.ids[0], "bands");
    EXPECT_EQ (slider.GetValue (0), 1.0f);
    EXPECT_EQ (slider.GetValue (1), 0.25f);
}

TEST_F (SlicerSliderFixture, OutsideTheBandsReportsThirtyAndThirtyOne)
{
    // Pitch 33: x 99 lies in the width the rounded pitch leaves over.
    host.Gesture ({ { 99.0f, 50.0f } });
    // A drag that leaves the widget to the right reports 30, after the press in band 1 reported 1.
    host.Gesture ({ { 50.0f, 50.0f }, { 150.0f, 50.0f } });
    EXPECT_EQ (log.indices, juce::Array<int> ({ 31, 1, 30 }));
}

TEST_F (SlicerSliderFixture, BandCountsAndIndicesStayInsideTheSlots)
{
    slider.SetNumberBand (40);
    EXPECT_EQ (slider.GetNumberBand(), 30);

    // With the most bands, the outside slots are not any band's.
    slider.SetValue (29, 0.3f);
    // The drag past the right edge lands in an outside slot, so band 29, the last real band, keeps
    // 0.3.
    host.Gesture ({ { 50.0f, 0.0f }, { 150.0f, 0.0f } });
    EXPECT_EQ (slider.GetValue (29), 0.3f);

    log.indices.clear();
    // Out-of-range indices are ignored without a notification, while an index in range notifies
    // just as a mouse change does.
    slider.SetValue (32, 1.0f);
    slider.SetValue (-1, 1.0f);
    EXPECT_TRUE (log.indices.isEmpty());
    slider.SetValue (4, 0.9f);
    EXPECT_EQ (log.indices, juce::Array<int> ({ 4 }));
}

TEST_F (SlicerSliderFixture, BandsFillFromTheBottom)
{
    slider.SetSliderColor (juce::Colours::white);
    slider.SetSliderBackgroundColor (juce::Colours::black);
    slider.SetRectangleColor (juce::Colours::red);
    slider.SetRectangleStep (1);
    slider.SetValue (0, 0.25f);
    const auto image = PaintToImage (slider);
    SaveSnapshot (image, "SlicerSlider");
    // Band 0 at 0.25 fills only its bottom quarter, below y 75. Band 1, which this test never set,
    // is black at y 40 and white at y 60.
    EXPECT_EQ (image.getPixelAt (6, 80), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (6, 70), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (39, 40), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (39, 60), juce::Colours::white);
    // Band 1 outlined from x 33.
    EXPECT_EQ (image.getPixelAt (33, 30), juce::Colours::red);
    // Width 13: nothing between the bands.
    EXPECT_EQ (image.getPixelAt (20, 80).getAlpha(), 0);
}
