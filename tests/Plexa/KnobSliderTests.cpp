/*
 * Tests for the knob and slider classes and their look-and-feels: knob and text-box layout,
 * loading film-strip frames and choosing one, hit testing against an alpha threshold, the darkened
 * disabled state, sliders drawn with a thumb image, click-to-step wrapping, and drag, wheel and
 * reset gestures sent through a desktop peer. Frames come from a local image source that records
 * each requested name and paints a frame coloured by the number after the last underscore in that
 * name. A test that installs a look-and-feel removes it with setLookAndFeel (nullptr) before the
 * look-and-feel, which is declared after the widget, is destroyed.
 */
#include "DynamicSlider.h"
#include "JuceTestSupport.h"
#include "Knob.h"
#include "Slider.h"
#include "SliderLookAndFeels.h"

#include <gtest/gtest.h>

using namespace Corvane::Plexa;
using namespace calyra::testing;

namespace
{
// Frame k of a film strip: its own colour, opaque but for a clear rim of `rim` pixels.
juce::Image Frame (int k, int size = 60, int rim = 0)
{
    // The image starts cleared, so pixels inside the rim stay fully transparent; with rim 0 the
    // whole square is painted.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    // Hue k/16 gives each frame number its own colour, e.g. frame 4 gets hue 0.25; alpha 1 keeps
    // the painted part opaque.
    g.setColour (juce::Colour::fromHSV ((float) k / 16.0f, 0.8f, 0.9f, 1.0f));
    g.fillRect (rim, rim, size - 2 * rim, size - 2 * rim);
    return image;
}

ImageSource FilmStrip (juce::StringArray* names = nullptr)
{
    // The pointer is captured by value; when it is given, names are appended in request order, and
    // the tests index into that order.
    return [names] (const juce::String& name)
    {
        if (names != nullptr)
            names->add (name);

        // "Images/Gain_10.png" gives "10.png", whose integer value is 10, so the frame's colour
        // follows the number in the file name.
        return Frame (name.fromLastOccurrenceOf ("_", false, false).getIntValue());
    };
}
} // namespace

TEST (KnobLookAndFeel, PlacesTheKnobSquareAndItsTextBox)
{
    Knob knob;
    GenericKnobLookAndFeel laf;
    knob.setLookAndFeel (&laf);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 40, 15);
    knob.setBounds (20, 30, 100, 60);

    // The sizes are local to the knob. A 15-high box below leaves a 45-high knob area, and the
    // 45x45 square is centred: (100 - 45) / 2 = 27.5 lands at 27; the 40-wide box sits at (100 -
    // 40) / 2 = 30, y 45.
    EXPECT_EQ (laf.GetKnobBounds (knob), juce::Rectangle<int> (27, 0, 45, 45));
    EXPECT_EQ (laf.GetTextBoxBounds (knob), juce::Rectangle<int> (30, 45, 40, 15));
    EXPECT_TRUE (knob.hitTest (27, 0));
    // 72 = 27 + 45 is one past the square, so the right edge is exclusive.
    EXPECT_FALSE (knob.hitTest (72, 10));     // right edge is outside
    EXPECT_TRUE (knob.hitTest (35, 50));      // the text box
    EXPECT_FALSE (knob.hitTest (5, 5));       // a corner

    knob.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 15);
    EXPECT_EQ (laf.GetKnobBounds (knob), juce::Rectangle<int> (0, 0, 60, 60));
    // A box on the left is centred vertically: (60 - 15) / 2 = 22.5 lands at 22.
    EXPECT_EQ (laf.GetTextBoxBounds (knob), juce::Rectangle<int> (0, 22, 40, 15));
    knob.setLookAndFeel (nullptr);
}

TEST (KnobLookAndFeel, FrameIndexRoundsHalvesToEven)
{
    Knob knob;
    KnobImageLookAndFeel laf;
    knob.setLookAndFeel (&laf);
    knob.setRange (0.0, 1.0, 0.0);
    juce::StringArray names;
    // Eleven frames spread over 0 to 100 are 10 apart, giving the names 00, 10, ..., 100 with the
    // %02d format.
    laf.LoadFrameRange ("Images/", "Gain", ".png", FilmStrip (&names), 0, 100, 11, "%02d");

    EXPECT_EQ (names[0], "Images/Gain_00.png");
    EXPECT_EQ (names[1], "Images/Gain_10.png");
    EXPECT_EQ (names[10], "Images/Gain_100.png");

    struct Case { double value; int frame; };
    // With 11 frames the index is value × 10, so 0.25 gives 2.5 and 0.75 gives 7.5; the expected 2
    // and 8 pin rounding to the even neighbour.
    const Case cases[] = { { 0.0, 0 }, { 0.25, 2 }, { 0.75, 8 }, { 1.0, 10 } };

    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (laf.GetFrameIndex (knob), c.frame) << c.value;
    }

    names.clear();
    laf.LoadFrameRange ("", "Gain", ".png", FilmStrip (&names), 0, 100, 1, "%02d");
    EXPECT_EQ (names, juce::StringArray ("Gain_00.png"));
    knob.setLookAndFeel (nullptr);
}

TEST (KnobLookAndFeel, HitsFramePixelsFromTheAlphaThreshold)
{
    Knob knob;
    KnobImageLookAndFeel laf;
    knob.setLookAndFeel (&laf);
    knob.setSize (4, 4);

    juce::Image frame (juce::Image::ARGB, 4, 4, true);
    // Alpha 229 misses and 230 hits, which puts the default threshold between the two.
    frame.setPixelAt (1, 1, juce::Colours::white.withAlpha ((juce::uint8) 229));
    frame.setPixelAt (2, 2, juce::Colours::white.withAlpha ((juce::uint8) 230));
    laf.LoadFramesByIndex ("", "K", ".png", [frame] (const juce::String&) { return frame; }, { 0 }, "%d");

    EXPECT_FALSE (laf.HitTestKnob ({ 1, 1 }, knob));
    EXPECT_TRUE (laf.HitTestKnob ({ 2, 2 }, knob));
    // At threshold 0 even the transparent pixel (0, 3) hits, but (4, 0) lies outside the 4x4 frame
    // and still misses.
    laf.SetAlphaThreshold (0.0f);
    EXPECT_TRUE (laf.HitTestKnob ({ 0, 3 }, knob));
    EXPECT_FALSE (laf.HitTestKnob ({ 4, 0 }, knob));

    // Without frames only a threshold of exactly 0 hits.
    KnobImageLookAndFeel empty;
    knob.setLookAndFeel (&empty);
    EXPECT_FALSE (empty.HitTestKnob ({ 1, 1 }, knob));
    empty.SetAlphaThreshold (0.0f);
    EXPECT_TRUE (empty.HitTestKnob ({ 1, 1 }, knob));
    knob.setLookAndFeel (nullptr);
}

TEST (KnobLookAndFeel, ADisabledKnobIsDarkened)
{
    juce::Component parent;
    DynamicSlider<Knob> knob;
    KnobImageLookAndFeel laf;
    knob.setLookAndFeel (&laf);
    parent.setSize (60, 60);
    knob.setBounds (0, 0, 60, 60);
    // The knob sits in a parent so that disabling the parent, not the knob itself, can be checked
    // to darken it.
    parent.addAndMakeVisible (knob);
    laf.LoadFramesByIndex ("", "K", ".png", FilmStrip(), { 3 }, "%d");

    const auto bright = knob.createComponentSnapshot (knob.getLocalBounds()).getPixelAt (30, 30);
    parent.setEnabled (false);
    const auto dark = knob.createComponentSnapshot (knob.getLocalBounds()).getPixelAt (30, 30);
    // The expected pixel is the bright one overlaid with black at alpha 0x66; a tolerance of 2 per
    // channel allows for rounding in the blend.
    const auto expected = bright.overlaidWith (juce::Colour (0x66000000u));
    EXPECT_NEAR (dark.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (dark.getGreen(), expected.getGreen(), 2);
    knob.setLookAndFeel (nullptr);
}

TEST (SliderLookAndFeel, ThumbHitsAndLayout)
{
    Slider slider;
    SliderImageLookAndFeel laf;
    slider.setLookAndFeel (&laf);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setBounds (0, 0, 40, 200);

    juce::Image thumb (juce::Image::ARGB, 20, 30, true);
    thumb.setPixelAt (5, 5, juce::Colours::white.withAlpha ((juce::uint8) 77));
    thumb.setPixelAt (6, 6, juce::Colours::white.withAlpha ((juce::uint8) 76));
    laf.SetThumbImage (thumb);
    laf.SetThumbSize (20, 30);
    laf.SetThumbImage ({});   // a null image is ignored
    EXPECT_TRUE (laf.GetThumbImage().isValid());

    // Half the 30-high thumb, 15 pixels, is kept clear at each end of the 200-high slider, giving
    // a track from y 15 to 185.
    EXPECT_EQ (laf.getSliderLayout (slider).sliderBounds, juce::Rectangle<int> (0, 15, 40, 170));

    slider.setValue (1.0, juce::dontSendNotification);   // thumb centre at the top of the area
    slider.resized();
    // At value 1.0 the thumb centre sits at the top of the track, and subtracting half the 20x30
    // thumb gives the corner that the image pixels are counted from.
    const auto centre = juce::Point<int> (20, (int) slider.getPositionOfValue (1.0));
    const auto topLeft = centre - juce::Point<int> (10, 15);
    // Alpha 77 hits and 76 misses, so the thumb threshold is not the one the knob frames use.
    EXPECT_TRUE (laf.HitTest (topLeft + juce::Point<int> (5, 5), slider));
    EXPECT_FALSE (laf.HitTest (topLeft + juce::Point<int> (6, 6), slider));
    EXPECT_FALSE (laf.HitTest ({ 20, 190 }, slider));

    // Drag sensitivity: the height less the thumb height.
    laf.SetThumbSize (20, 20);
    slider.resized();
    // 200 - 20 = 180 pixels of drag cover the full range once resized() has applied the new thumb
    // size.
    EXPECT_EQ (slider.getMouseDragSensitivity(), 180);
    EXPECT_FALSE (slider.getSliderSnapsToMousePosition());
    slider.setLookAndFeel (nullptr);
}

TEST (SteppingSlider, ClickToStepWrapsAtTheEnds)
{
    struct Case { double end, interval, start; bool ascending; std::vector<double> steps; };
    // Case two goes down from the start of the range and wraps to the end first; in case three, 8
    // + 2 is clamped to the end 9 before wrapping to 0.
    const Case cases[] = {
        { 10, 2, 0, true, { 2, 4, 6, 8, 10, 0 } },
        { 10, 2, 0, false, { 10, 8 } },
        { 9, 2, 8, true, { 9, 0 } },
    };

    for (const auto& c : cases)
    {
        Slider slider;
        slider.setRange (0.0, c.end, c.interval);
        slider.setValue (c.start, juce::dontSendNotification);
        slider.SetStepAscending (c.ascending);

        for (auto expected : c.steps)
        {
            // Each call moves one interval in the set direction, and stepping past either end
            // wraps to the other end.
            slider.StepValue();
            EXPECT_EQ (slider.getValue(), expected);
        }
    }
}

TEST (SteppingSlider, ClicksStepOnlyWithoutMovementAndRightClicksStepOnRelease)
{
    DesktopHost host;
    Slider slider;
    slider.setBounds (10, 10, 40, 200);
    slider.setRange (0.0, 10.0, 1.0);
    slider.SetClickToStep (true);
    slider.SetStepAscending (true);
    host.addAndMakeVisible (slider);
    slider.setValue (5.0, juce::dontSendNotification);

    // The slider spans y 10 to 210 in the host, so (30, 110) is its middle; a left click with no
    // movement steps the value from 5 to 6.
    ClickThroughPeer (host.Peer(), { 30.0f, 110.0f });
    EXPECT_EQ (slider.getValue(), 6.0);

    // Right clicks are ignored on press but still step on release.
    ClickThroughPeer (host.Peer(), { 30.0f, 110.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (slider.getValue(), 7.0);

    // A right-button drag of one pixel does not step.
    DragThroughPeer (host.Peer(), { 30.0f, 110.0f }, { 30.0f, 111.0f }, juce::ModifierKeys::rightButtonModifier, 1);
    EXPECT_EQ (slider.getValue(), 7.0);

    // Interval 0 never steps.
    slider.setRange (0.0, 10.0, 0.0);
    slider.setValue (5.0, juce::dontSendNotification);
    ClickThroughPeer (host.Peer(), { 30.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (slider.getValue(), 5.0);
}

TEST (Knob, DragsWheelsAndResetsThroughThePeer)
{
    DesktopHost host;
    juce::Viewport viewport;
    juce::Component content;
    viewport.setBounds (0, 0, 300, 250);
    content.setSize (300, 1000);
    // The content is taller than the viewport and could scroll, which the wheel check over the
    // text box relies on; false leaves the content unowned.
    viewport.setViewedComponent (&content, false);
    host.addAndMakeVisible (viewport);

    DynamicSlider<Knob> knob;
    GenericKnobLookAndFeel laf;
    knob.setLookAndFeel (&laf);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 40, 15);
    knob.setBounds (20, 30, 100, 60);
    knob.setMouseDragSensitivity (250);
    content.addAndMakeVisible (knob);
    auto& peer = host.Peer();

    // 125 pixels up of 250 for the full range: half way.
    DragThroughPeer (peer, { 70.0f, 50.0f }, { 70.0f, -75.0f });
    EXPECT_NEAR (knob.getValue(), 0.5, 1e-9);

    knob.setMouseDragSensitivity (500);
    knob.setValue (0.0, juce::dontSendNotification);
    // Doubling the sensitivity halves the effect of the same drag: 125 / 500 = 0.25.
    DragThroughPeer (peer, { 70.0f, 50.0f }, { 70.0f, -75.0f });
    EXPECT_NEAR (knob.getValue(), 0.25, 1e-9);

    // Double-click and Ctrl-click go back to 0.
    DoubleClickThroughPeer (peer, { 70.0f, 50.0f });
    EXPECT_EQ (knob.getValue(), 0.0);
    knob.setValue (0.7, juce::dontSendNotification);
    ClickThroughPeer (peer, { 70.0f, 50.0f },
                      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (knob.getValue(), 0.0);

    // The wheel over the knob area turns it.
    WheelThroughPeer (peer, { 70.0f, 50.0f }, 0.5f);
    EXPECT_GT (knob.getValue(), 0.0);

    // Over the text box (outside the knob area) it does nothing, and the viewport stays put.
    const auto before = knob.getValue();
    // y 82 in the host is y 52 in the knob, inside the text box from 45 to 60, so the wheel is
    // neither used by the knob nor passed on to the viewport.
    WheelThroughPeer (peer, { 70.0f, 82.0f }, -0.5f);
    EXPECT_EQ (knob.getValue(), before);
    EXPECT_EQ (viewport.getViewPositionY(), 0);

    // Right-button presses never reach the knob while right click is off.
    knob.SetRightClickEnabled (false);
    // A 50-pixel upward right drag would change the value if the press reached the knob.
    DragThroughPeer (peer, { 70.0f, 50.0f }, { 70.0f, 0.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (knob.getValue(), before);
    knob.setLookAndFeel (nullptr);
}
