/*
 * Tests the value label shown by dynamic sliders. A pure table maps pointer events and situation
 * flags to show, hide or nothing. Other tests cover automatic label sizing, the label's place
 * behind the slider and how it follows the slider, and hover and typing driven through the host's
 * peer. The remaining tests cover which thumb a two-value slider's label follows and how values
 * are narrowed to float for text.
 */
#include "DynamicSlider.h"
#include "JuceTestSupport.h"
#include "Knob.h"

#include <gtest/gtest.h>

using namespace Corvane::Plexa;
using namespace calyra::testing;

TEST (ValueLabel, ShowHideTable)
{
    using E = ValueLabelEvent;
    using A = ValueLabelAction;

    struct Case { const char* name; E event; ValueLabelSituation s; A expected; };
    ValueLabelSituation idle;            // alternates, idle content, enabled, from elsewhere
    idle.hasIdleContent = true;

    // Each situation is a copy of idle with one change, or two for the last pair, so a row tests
    // that flag alone.
    auto with = [idle] (auto change) { auto s = idle; change (s); return s; };
    const auto fixed = with ([] (auto& s) { s.alternatesWithValue = false; });
    const auto empty = with ([] (auto& s) { s.hasIdleContent = false; });
    const auto disabled = with ([] (auto& s) { s.sliderEnabled = false; });
    const auto slider = with ([] (auto& s) { s.fromSlider = true; });
    const auto over = with ([] (auto& s) { s.overValueLabel = true; });
    const auto overIgnoring = with ([] (auto& s) { s.overValueLabel = true; s.innerLabelIgnoresClicks = true; });
    const auto overEditing = with ([] (auto& s) { s.overValueLabel = true; s.editorOpen = true; });

    // Disabled or fixed states hide on enter; a drag shows even when disabled; leaving from
    // elsewhere hides.
    const Case cases[] = {
        { "fixed enter", E::enter, fixed, A::hide },          { "fixed drag", E::dragStarted, fixed, A::hide },
        { "empty exit", E::exit, empty, A::show },            { "empty move", E::move, empty, A::show },
        { "disabled enter", E::enter, disabled, A::hide },    { "disabled move", E::move, disabled, A::hide },
        { "disabled exit", E::exit, disabled, A::nothing },   { "disabled drag", E::dragStarted, disabled, A::show },
        { "slider enter", E::enter, slider, A::show },        { "slider move", E::move, slider, A::nothing },
        { "slider exit", E::exit, slider, A::hide },          { "over enter", E::enter, over, A::show },
        { "over move", E::move, over, A::show },              { "over ignoring", E::move, overIgnoring, A::hide },
        { "over exit", E::exit, over, A::hide },              { "over exit editing", E::exit, overEditing, A::nothing },
        { "other enter", E::enter, idle, A::nothing },        { "other move", E::move, idle, A::nothing },
        { "other exit", E::exit, idle, A::hide },             { "other drag", E::dragStarted, idle, A::show },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DecideValueLabel (c.event, c.s), c.expected) << c.name;
}

TEST (ValueLabel, AutomaticSizes)
{
    DynamicLabelHandler handler;

    struct Case { int imageWidth, imageHeight, width, height; };
    // Each image gives the label's automatic width and height, listed as the last two numbers.
    const Case images[] = { { 240, 90, 80, 30 }, { 90, 20, 60, 10 } };

    for (const auto& c : images)
    {
        handler.SetImage (juce::Image (juce::Image::ARGB, c.imageWidth, c.imageHeight, true));
        EXPECT_EQ (handler.GetDynamicLabel().getWidth(), c.width);
        EXPECT_EQ (handler.GetDynamicLabel().getHeight(), c.height);
    }

    DynamicLabelHandler texts;
    texts.SetText ("Gain", 1);
    EXPECT_EQ (texts.GetLabelWidth(), 60);   // narrow single-line text
    EXPECT_EQ (texts.GetLabelHeight(), 60);

    texts.GetDynamicLabel().setSize (90, 20);
    texts.SetText ("Gain", 2);
    // Text of more than one line leaves the width set just before.
    EXPECT_EQ (texts.GetLabelWidth(), 90);   // several lines keep the current width

    texts.SetLabelWidth (0);
    texts.SetLabelHeight (-3);
    // A width or height of 0 or less falls back to the automatic size.
    EXPECT_EQ (texts.GetLabelHeight(), 60);  // 0 or less is automatic
    texts.SetLabelWidth (44);
    EXPECT_EQ (texts.GetDynamicLabel().getWidth(), 44);
}

namespace
{
struct KnobWithLabel
{
    KnobWithLabel()
    {
        // The range is 0 to 10 with no step, so typed and set values are kept as given.
        knob.setRange (0.0, 10.0, 0.0);
        knob.setBounds (100, 100, 60, 60);
        host.addAndMakeVisible (knob);
        knob.labelHandler.AttachTo (&knob);
        knob.labelHandler.SetOffset (0, 50);   // centres the label, now of its size
    }

    DesktopHost host;
    DynamicSlider<Knob> knob;
};
} // namespace

TEST (ValueLabel, SitsBehindTheSliderCentredOnItPlusTheOffsetAndFollowsIt)
{
    KnobWithLabel fixture;
    auto& label = fixture.knob.labelHandler.GetDynamicLabel();

    EXPECT_EQ (label.getParentComponent(), &fixture.host);
    // The label sits directly behind the knob in the host's child order.
    EXPECT_EQ (fixture.host.getIndexOfChildComponent (&label) + 1, fixture.host.getIndexOfChildComponent (&fixture.knob));
    // The knob's centre (130, 130) plus the offset (0, 50).
    EXPECT_EQ (label.getBounds().getCentre(), juce::Point<int> (130, 180));

    fixture.knob.setTopLeftPosition (110, 100);
    // Moving the knob 10 to the right moves the label centre with it.
    EXPECT_EQ (label.getBounds().getCentre(), juce::Point<int> (140, 180));

    // With no idle content the value shows at once and follows the slider's value.
    EXPECT_TRUE (fixture.knob.labelHandler.GetInnerLabel().isVisible());
    fixture.knob.setValue (2.5, juce::sendNotificationSync);
    // The base class's formatting is named explicitly as the expected text.
    EXPECT_EQ (fixture.knob.labelHandler.GetInnerLabel().getText(), fixture.knob.juce::Slider::getTextFromValue (2.5));

    // Detaching and attaching again leaves exactly one label.
    fixture.knob.labelHandler.Detach();
    EXPECT_EQ (label.getParentComponent(), nullptr);
    fixture.knob.labelHandler.AttachTo (&fixture.knob);
    // Attaching twice in a row must not add a second label, as the count below checks.
    fixture.knob.labelHandler.AttachTo (&fixture.knob);
    int labels = 0;

    for (auto* child : fixture.host.getChildren())
        labels += dynamic_cast<DynamicLabel*> (child) != nullptr ? 1 : 0;

    EXPECT_EQ (labels, 1);
}

TEST (ValueLabel, HoverShowsTheValueAndTypingSetsIt)
{
    KnobWithLabel fixture;
    auto& handler = fixture.knob.labelHandler;
    // Setting text gives the label idle content, so the value stays hidden until the pointer
    // arrives.
    handler.SetText ("Gain", 1);
    auto& inner = handler.GetInnerLabel();
    EXPECT_FALSE (inner.isVisible());

    // The pointer over the knob shows the value; leaving hides it again.
    MoveThroughPeer (fixture.host.Peer(), { 130.0f, 130.0f });
    EXPECT_TRUE (inner.isVisible());
    MoveThroughPeer (fixture.host.Peer(), { 300.0f, 20.0f });
    EXPECT_FALSE (inner.isVisible());

    // Over the knob, then onto the shown label, which takes clicks: still shown. A click opens it.
    MoveThroughPeer (fixture.host.Peer(), { 130.0f, 130.0f });
    MoveThroughPeer (fixture.host.Peer(), { 130.0f, 180.0f });
    EXPECT_TRUE (inner.isVisible());
    ClickThroughPeer (fixture.host.Peer(), { 130.0f, 180.0f });
    // Typing must wait until the editor exists and holds focus, or the keys go elsewhere.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return inner.getCurrentTextEditor() != nullptr
                                                 && inner.getCurrentTextEditor()->hasKeyboardFocus (false); }));

    TypeThroughPeer (fixture.host.Peer(), "7.5");
    KeyThroughPeer (fixture.host.Peer(), juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (PumpMessagesUntil ([&] { return fixture.knob.getValue() == 7.5; }));
    EXPECT_EQ (inner.getText(), fixture.knob.juce::Slider::getTextFromValue (7.5));

    // Text that is no number sets what the framework's parsing gives, limited to the range.
    inner.setText ("99", juce::sendNotificationSync);
    // 99 lies above the range and is limited to the maximum of 10.
    EXPECT_EQ (fixture.knob.getValue(), 10.0);
}

TEST (ValueLabel, TwoValueSlidersFollowTheThumbDraggedLast)
{
    DynamicSlider<Knob> slider;
    slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    slider.setRange (0.0, 10.0, 0.0);
    slider.setMinAndMaxValues (2.0, 8.0, juce::dontSendNotification);

    // Thumb 2 is the maximum thumb here, so the label shows 8 and typing sets the maximum.
    slider.lastDraggedThumb = 2;
    EXPECT_EQ (slider.GetValueText(), slider.juce::Slider::getTextFromValue (8.0));
    juce::Label typed;
    typed.setText ("9", juce::dontSendNotification);
    slider.SetValueFromText (typed);
    EXPECT_EQ (slider.getMaxValue(), 9.0);
    EXPECT_EQ (slider.getMinValue(), 2.0);

    // Thumb 1 is the minimum thumb.
    slider.lastDraggedThumb = 1;
    EXPECT_EQ (slider.GetValueText(), slider.juce::Slider::getTextFromValue (2.0));
    typed.setText ("1", juce::dontSendNotification);
    slider.SetValueFromText (typed);
    EXPECT_EQ (slider.getMinValue(), 1.0);

    // Without a formatter the value is narrowed to float first.
    DynamicSlider<Knob> plain;
    plain.setNumDecimalPlacesToDisplay (10);
    plain.setValue (0.1, juce::dontSendNotification);
    // The float nearest 0.1 shows its extra digits at ten decimal places.
    EXPECT_EQ (plain.GetValueText(), "0.1000000015");
}
