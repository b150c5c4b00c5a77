/*
 * Tests for the lambda-hooked widgets: LambdaComponent, LambdaButton and LambdaSlider pass
 * framework callbacks to public std::function hooks when those are set and otherwise behave like
 * the plain framework classes. The checks cover several rules. Each hook receives the widget
 * itself. SetResizedFunction runs the new hook at once. Clearing a hook restores the default at
 * once. Objects passed to AddOwnedObject die with the widget. The slider tests add a mouse-down
 * hook that can refuse a whole gesture, a right-click policy shared with the button, and text
 * conversion through the ValueToText and TextToValue callables. Most events are sent by calling
 * the handlers directly with synthesized mouse events, and a few go through a real desktop peer.
 */
#include "JuceTestSupport.h"
#include "LambdaButton.h"
#include "LambdaComponent.h"
#include "LambdaSlider.h"

#include <gtest/gtest.h>

using Corvane::Plexa::LambdaButton;
using Corvane::Plexa::LambdaComponent;
using Corvane::Plexa::LambdaSlider;
using calyra::testing::MakeMouseEvent;

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

// Calls the given paint member on a throwaway 4x4 image, so a paint hook can be fired without a
// window.
void PaintInto (juce::Component& c, void (juce::Component::*method) (juce::Graphics&))
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    (c.*method) (g);
}

// Records which hooks ran and that each got the widget itself.
struct Log
{
    juce::StringArray calls;
    // Starts true and stays false once any hook is handed a pointer other than the expected
    // widget, so one check at the end covers every hook.
    bool rightWidget = true;

    template <typename Widget>
    void Add (Widget* self, Widget* expected, const char* name)
    {
        calls.add (name);
        rightWidget = rightWidget && self == expected;
    }
};

/** A parent that records what its children pass on. */
struct RecordingParent : juce::Component
{
    // Counts the wheel and modifier events that a child passes on to its parent, which shows
    // whether an unhooked child let them through.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override   { ++wheels; }
    void modifierKeysChanged (const juce::ModifierKeys&) override                           { ++modifierChanges; }
    int wheels = 0, modifierChanges = 0;
};

std::unique_ptr<juce::Component> HostOnDesktop (juce::Component& child, juce::Rectangle<int> bounds)
{
    auto host = std::make_unique<juce::Component>();
    host->setBounds (bounds);
    child.setBounds (host->getLocalBounds());
    host->addAndMakeVisible (child);
    // A temporary desktop window gives the host a real peer, so clicks can be sent as platform
    // mouse input; the caller keeps the window alive by holding the returned pointer.
    host->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host->setVisible (true);
    return host;
}
} // namespace

TEST (LambdaComponent, EveryHookReplacesItsCallbackAndAnEmptyOneDoesNothing)
{
    RecordingParent parent;
    LambdaComponent c;
    parent.addAndMakeVisible (c);
    c.setBounds (0, 0, 10, 10);
    Log log;
    const auto e = MakeMouseEvent (c, { 1.0f, 1.0f }, leftButton);
    const juce::MouseWheelDetails wheel {};

    struct Hook
    {
        const char* name;
        std::function<void()> set;
        std::function<void()> trigger;
    };

    auto* self = &c;
    // Each entry pairs a step that installs a hook logging its own name with a trigger that fires
    // the matching framework callback. The resized trigger widens the component by one each time,
    // so the size really changes. The key and hit-test triggers also check the return value, which
    // comes from the hook when it is set and from the framework default otherwise.
    const Hook hooks[] = {
        { "paint",        [&] { c.PaintFunction = [&] (LambdaComponent* w, juce::Graphics&) { log.Add (w, self, "paint"); }; },
                          [&] { PaintInto (c, &juce::Component::paint); } },
        { "paintOver",    [&] { c.PaintOverChildrenFunction = [&] (LambdaComponent* w, juce::Graphics&) { log.Add (w, self, "paintOver"); }; },
                          [&] { PaintInto (c, &juce::Component::paintOverChildren); } },
        { "resized",      [&] { c.ResizedFunction = [&] (LambdaComponent* w) { log.Add (w, self, "resized"); }; },
                          [&] { c.setSize (c.getWidth() + 1, 10); } },
        { "move",         [&] { c.MouseMoveFunction = [&] (LambdaComponent* w, const juce::MouseEvent&) { log.Add (w, self, "move"); }; },
                          [&] { c.mouseMove (e); } },
        { "enter",        [&] { c.MouseEnterFunction = [&] (LambdaComponent* w, const juce::MouseEvent&) { log.Add (w, self, "enter"); }; },
                          [&] { c.mouseEnter (e); } },
        { "exit",         [&] { c.MouseExitFunction = [&] (LambdaComponent* w, const juce::MouseEvent&) { log.Add (w, self, "exit"); }; },
                          [&] { c.mouseExit (e); } },
        { "down",         [&] { c.SetMouseDownFunction ([&] (LambdaComponent* w, const juce::MouseEvent&) { log.Add (w, self, "down"); }); },
                          [&] { c.mouseDown (e); } },
        { "drag",         [&] { c.SetMouseDragFunction ([&] (LambdaComponent* w, const juce::MouseEvent&) { log.Add (w, self, "drag"); }); },
                          [&] { c.mouseDrag (e); } },
        { "up",           [&] { c.SetMouseUpFunction ([&] (LambdaComponent* w, const juce::MouseEvent&) { log.Add (w, self, "up"); }); },
                          [&] { c.mouseUp (e); } },
        { "double",       [&] { c.MouseDoubleClickFunction = [&] (LambdaComponent* w, const juce::MouseEvent&) { log.Add (w, self, "double"); }; },
                          [&] { c.mouseDoubleClick (e); } },
        { "wheel",        [&] { c.MouseWheelMoveFunction = [&] (LambdaComponent* w, const juce::MouseEvent&, const juce::MouseWheelDetails&) { log.Add (w, self, "wheel"); }; },
                          [&] { c.mouseWheelMove (e, wheel); } },
        { "key",          [&] { c.KeyPressedFunction = [&] (LambdaComponent* w, const juce::KeyPress&) { log.Add (w, self, "key"); return true; }; },
                          [&] { const bool hooked = c.KeyPressedFunction != nullptr; EXPECT_EQ (c.keyPressed (juce::KeyPress ('a')), hooked); } },
        { "keyState",     [&] { c.KeyStateChangedFunction = [&] (LambdaComponent* w, bool) { log.Add (w, self, "keyState"); return true; }; },
                          [&] { const bool hooked = c.KeyStateChangedFunction != nullptr; EXPECT_EQ (c.keyStateChanged (true), hooked); } },
        { "modifiers",    [&] { c.ModifierKeysChangedFunction = [&] (LambdaComponent* w, const juce::ModifierKeys&) { log.Add (w, self, "modifiers"); }; },
                          [&] { c.modifierKeysChanged (leftButton); } },
        { "visibility",   [&] { c.VisibilityChangedFunction = [&] (LambdaComponent* w) { log.Add (w, self, "visibility"); }; },
                          [&] { c.setVisible (! c.isVisible()); } },
        { "hitTest",      [&] { c.HitTestFunction = [&] (LambdaComponent* w, int, int) { log.Add (w, self, "hitTest"); return false; }; },
                          [&] { const bool hooked = c.HitTestFunction != nullptr; EXPECT_EQ (c.hitTest (1, 1), ! hooked); } },
        { "enablement",   [&] { c.EnablementChangedFunction = [&] (LambdaComponent* w) { log.Add (w, self, "enablement"); }; },
                          [&] { c.setEnabled (! c.isEnabled()); } },
    };

    for (const auto& hook : hooks)
    {
        SCOPED_TRACE (hook.name);
        log.calls.clear();
        // Fired first with no hook, so nothing is logged and the default path runs; for the wheel
        // and modifier entries that default passes the event on to the parent.
        hook.trigger();
        EXPECT_TRUE (log.calls.isEmpty()) << "no hook set";
        hook.set();
        hook.trigger();
        // Exactly one name is expected, so a trigger must not fire any of the hooks left set by
        // earlier entries.
        EXPECT_EQ (log.calls, juce::StringArray (hook.name));
    }

    EXPECT_TRUE (log.rightWidget);
    EXPECT_EQ (parent.wheels, 1) << "without a hook the wheel goes on to the parent; with one it does not";
    // Like the wheel, the modifier change reaches the parent only from the trigger that ran before
    // its hook was set.
    EXPECT_EQ (parent.modifierChanges, 1);
}

TEST (LambdaComponent, SettersRepaintOrRunAtOnceAndClearingRestoresTheDefault)
{
    LambdaComponent c;
    c.setSize (20, 10);
    int resizedCalls = 0;
    // Adds 1 when the hook sees the current width of 20 and 100 otherwise, so the count shows both
    // that it ran and which size it saw.
    c.SetResizedFunction ([&] (LambdaComponent* w) { resizedCalls += w->getWidth() == 20 ? 1 : 100; });
    EXPECT_EQ (resizedCalls, 1) << "runs at once for the current size";

    c.KeyPressedFunction = [] (LambdaComponent*, const juce::KeyPress&) { return true; };
    EXPECT_TRUE (c.keyPressed (juce::KeyPress ('x')));
    c.KeyPressedFunction = nullptr;
    EXPECT_FALSE (c.keyPressed (juce::KeyPress ('x'))) << "the key goes on to the parents";

    // Painting through a snapshot shows the hook's drawing.
    c.SetPaintFunction ([] (LambdaComponent* w, juce::Graphics& g) { g.fillAll (juce::Colours::red); (void) w; });
    EXPECT_EQ (c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (5, 5), juce::Colours::red);
    c.PaintFunction = nullptr;
    // With the hook cleared nothing paints, and the snapshot pixel is fully transparent.
    EXPECT_EQ (c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (5, 5).getAlpha(), 0);

    // Owned objects die with the widget.
    struct Flag { explicit Flag (bool& f) : deleted (f) {} ~Flag() { deleted = true; } bool& deleted; };
    bool deleted = false;
    {
        LambdaButton button ("owner");
        // The button takes the raw pointer into its keeping, and Flag's destructor sets deleted
        // when the button is destroyed at the closing brace.
        button.AddOwnedObject (new Flag (deleted));
        // A null pointer is accepted and must not disturb destruction.
        button.AddOwnedObject<Flag> (nullptr);
    }
    EXPECT_TRUE (deleted);
}

TEST (LambdaButton, HooksFollowTheFrameworkEvents)
{
    LambdaButton button ("CloseButton");
    EXPECT_EQ (button.getName(), "CloseButton");
    button.setBounds (0, 0, 20, 20);
    juce::StringArray calls;

    button.ResizedFunction = [&] (LambdaButton*) { calls.add ("resized"); };
    button.setTopLeftPosition (5, 5);
    EXPECT_EQ (calls, juce::StringArray ("resized")) << "a move alone runs the resized hook";
    button.setSize (30, 30);
    // A real size change runs the hook a second time.
    EXPECT_EQ (calls.size(), 2);

    int paints = 0;
    button.PaintFunction = [&] (LambdaButton*, juce::Graphics&) { ++paints; };
    button.createComponentSnapshot (button.getLocalBounds());
    EXPECT_EQ (paints, 1);

    int states = 0, clicks = 0, listenerClicks = 0;
    button.ButtonStateChangedFunction = [&] (LambdaButton*) { ++states; };
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (states, 1);

    button.SetClickedFunction ([&] (LambdaButton*) { ++clicks; });
    button.onClick = [&] { ++listenerClicks; };
    button.triggerClick();
    // The framework delivers the click callbacks asynchronously, so messages are pumped until
    // onClick has run before the hook count is read, and ASSERT stops the test if it never runs.
    ASSERT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return listenerClicks == 1; }));
    EXPECT_EQ (clicks, 1) << "the hook runs and the usual click callback too";

    bool visibilityHook = false, enablementHook = false;
    button.VisibilityChangedFunction = [&] (LambdaButton*) { visibilityHook = true; };
    button.EnablementChangedFunction = [&] (LambdaButton*) { enablementHook = true; };
    button.setVisible (true);
    button.setEnabled (false);
    EXPECT_TRUE (visibilityHook);
    EXPECT_TRUE (enablementHook);

    // The hook replaces the framework hit test: points left of x 10 hit, others miss.
    button.HitTestFunction = [] (LambdaButton*, int x, int) { return x < 10; };
    EXPECT_TRUE (button.hitTest (5, 5));
    EXPECT_FALSE (button.hitTest (15, 5));
}

TEST (LambdaButton, RightClickPolicy)
{
    for (bool enabled : { false, true })
    {
        SCOPED_TRACE (enabled ? "right clicks enabled" : "right clicks disabled");
        LambdaButton button ("b");
        auto host = HostOnDesktop (button, { 50, 50, 40, 40 });
        button.SetRightClickEnabled (enabled);

        int clicks = 0;
        bool wasDown = false;
        button.SetClickedFunction ([&] (LambdaButton*) { ++clicks; });
        // Latches true if any state change sees the button down.
        button.ButtonStateChangedFunction = [&] (LambdaButton* b) { wasDown = wasDown || b->isDown(); };

        auto* peer = host->getPeer();
        ASSERT_NE (peer, nullptr);
        // A right click through the peer at the centre of the 40x40 button; while disabled, it
        // neither clicks nor ever shows the button as down.
        calyra::testing::ClickThroughPeer (*peer, { 20.0f, 20.0f }, rightButton);

        EXPECT_EQ (clicks, enabled ? 1 : 0);
        EXPECT_EQ (wasDown, enabled);

        // A left click is a click either way.
        calyra::testing::ClickThroughPeer (*peer, { 20.0f, 20.0f });
        // The left click adds one click in both passes, on top of whatever the right click
        // counted.
        EXPECT_EQ (clicks, enabled ? 2 : 1);
    }
}

namespace
{
struct SliderFixture : ::testing::Test
{
    // A 200-wide horizontal slider over 0 to 100 with no text box, so the whole width is track and
    // pressing further right gives a larger value.
    SliderFixture()
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 100.0);
        slider.setBounds (0, 0, 200, 20);
        slider.setValue (0.0);
    }

    // Press, Drag and Release build events at y 10, the slider's vertical middle, with the left
    // button by default, and send them straight to the handlers rather than through a peer.
    void Press (float x, juce::ModifierKeys mods = leftButton)
    {
        slider.mouseDown (MakeMouseEvent (slider, { x, 10.0f }, mods));
    }

    void Drag (float x, juce::ModifierKeys mods = leftButton)
    {
        slider.mouseDrag (MakeMouseEvent (slider, { x, 10.0f }, mods, true));
    }

    void Release (float x, juce::ModifierKeys mods = leftButton)
    {
        slider.mouseUp (MakeMouseEvent (slider, { x, 10.0f }, mods, true));
    }

    LambdaSlider slider;
};
} // namespace

TEST_F (SliderFixture, ARefusedPressBlocksItsDragAndReleaseUntilTheNextAcceptedPress)
{
    bool accept = false;
    int started = 0, stopped = 0;
    // The hook's return decides whether the press is accepted, and accept is read by reference, so
    // one hook changes behaviour partway through the test.
    slider.MouseDownFunction = [&] (LambdaSlider*, const juce::MouseEvent&) { return accept; };
    slider.StartedDraggingFunction = [&] (LambdaSlider*) { ++started; };
    slider.StoppedDraggingFunction = [&] (LambdaSlider*) { ++stopped; };

    Press (150.0f);
    Drag (180.0f);
    Release (180.0f);
    // The refused press also blocks the drag and release that follow, so the value stays 0 and no
    // drag start is reported.
    EXPECT_EQ (slider.getValue(), 0.0);
    EXPECT_EQ (started, 0);

    accept = true;
    Press (100.0f);
    // The accepted press at x 100 of 200 moves the value to the press position, above 30.
    EXPECT_GT (slider.getValue(), 30.0);
    const auto afterPress = slider.getValue();
    Drag (180.0f);
    EXPECT_GT (slider.getValue(), afterPress);
    Release (180.0f);
    EXPECT_EQ (started, 1);
    // One start and one stop: the refused gesture left no unmatched drag state behind.
    EXPECT_EQ (stopped, 1);
}

TEST_F (SliderFixture, RightButtonDragsAreIgnoredWhenRightClicksAreDisabled)
{
    slider.MouseDownFunction = [] (LambdaSlider*, const juce::MouseEvent&) { return true; };
    slider.SetRightClickEnabled (false);

    Press (50.0f, rightButton);
    Drag (150.0f, rightButton);
    Release (150.0f, rightButton);
    EXPECT_EQ (slider.getValue(), 0.0);

    // A left press after it moves the slider; a right drag in the middle of it does not.
    Press (50.0f);
    const auto afterPress = slider.getValue();
    EXPECT_GT (afterPress, 0.0);
    Drag (190.0f, rightButton);
    // A right drag in the middle of an accepted left gesture is ignored too, so the value stays
    // where the left press put it.
    EXPECT_EQ (slider.getValue(), afterPress);
    Release (50.0f);

    slider.SetRightClickEnabled (true);
    slider.setValue (0.0);
    Press (150.0f, rightButton);
    EXPECT_GT (slider.getValue(), 0.0) << "with right clicks enabled a right press is an ordinary press";
    Release (150.0f, rightButton);
}

TEST_F (SliderFixture, WithoutAPaintHookItLooksLikeTheFrameworkSlider)
{
    for (auto style : { juce::Slider::LinearHorizontal, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::LinearBar })
    {
        SCOPED_TRACE ((int) style);
        juce::Slider reference;

        // The lambda slider and a plain framework slider get the same setup, so their snapshots
        // can be compared pixel for pixel.
        for (juce::Slider* s : { static_cast<juce::Slider*> (&slider), &reference })
        {
            s->setSliderStyle (style);
            s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            s->setRange (0.0, 100.0);
            s->setValue (37.0);
            s->setBounds (0, 0, 120, 60);
        }

        const auto ours = slider.createComponentSnapshot (slider.getLocalBounds());
        const auto theirs = reference.createComponentSnapshot (reference.getLocalBounds());

        // Every third pixel in each direction is compared, and ASSERT stops at the first mismatch.
        for (int y = 0; y < 60; y += 3)
            for (int x = 0; x < 120; x += 3)
                ASSERT_EQ (ours.getPixelAt (x, y), theirs.getPixelAt (x, y)) << x << "," << y;
    }

    slider.SetPaintFunction ([] (LambdaSlider*, juce::Graphics& g) { g.fillAll (juce::Colours::green); });
    EXPECT_EQ (slider.createComponentSnapshot (slider.getLocalBounds()).getPixelAt (60, 30), juce::Colours::green);
}

TEST_F (SliderFixture, HooksFollowTheFrameworkEvents)
{
    juce::StringArray calls;
    const auto record = [&calls] (const char* name) { return [&calls, name] (LambdaSlider*) { calls.add (name); }; };

    slider.ValueChangedFunction = record ("value");
    slider.ResizedFunction = record ("resized");
    slider.VisibilityChangedFunction = record ("visibility");
    slider.EnablementChangedFunction = record ("enablement");

    slider.setValue (10.0, juce::sendNotificationSync);
    slider.setSize (150, 20);
    slider.setTopLeftPosition (3, 4);
    slider.setVisible (true);
    slider.setEnabled (false);
    // setSize and the move each run the resized hook, so it appears twice, and
    // sendNotificationSync makes the value hook run before setValue returns.
    EXPECT_EQ (calls, juce::StringArray ({ "value", "resized", "resized", "visibility", "enablement" }));

    EXPECT_TRUE (slider.hitTest (5, 5)) << "the framework default";
    slider.HitTestFunction = [] (LambdaSlider*, int x, int) { return x > 100; };
    EXPECT_FALSE (slider.hitTest (5, 5));
    EXPECT_TRUE (slider.hitTest (120, 5));

    // Clearing a hook restores the default at once.
    slider.HitTestFunction = nullptr;
    EXPECT_TRUE (slider.hitTest (5, 5));
}

TEST_F (SliderFixture, TextComesFromTheFormatterWhenItHasCallables)
{
    // With no callables the text matches a default juce::Slider's formatting of the same value.
    EXPECT_EQ (slider.getTextFromValue (12.5), juce::Slider().getTextFromValue (12.5));

    slider.ValueToText = [] (float v) { return "v=" + juce::String (v, 1); };
    slider.TextToValue = [] (juce::String t) { return t.retainCharacters ("0123456789.").getFloatValue() * 2.0f; };
    EXPECT_EQ (slider.getTextFromValue (12.5), "v=12.5");
    // TextToValue keeps only digits and dots, so "v=4" becomes "4" and is doubled to 8, which
    // shows the callable takes the place of the framework parse.
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("v=4"), 8.0);

    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 60, 20);
    slider.setValue (42.0);
    slider.updateText();
    juce::Label* box = nullptr;
    // The text box is found as the slider's Label child once a text box style is set.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;

    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "v=42.0");

    // The proportion callables have no effect on this slider.
    slider.ValueToProportion = [] (float) { return 0.0f; };
    // 50 in 0 to 100 still maps to 0.5, although the callable would return 0.
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (50.0), 0.5);
}
