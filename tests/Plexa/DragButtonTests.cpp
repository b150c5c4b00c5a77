/*
 * Tests the drag button three ways: its value maths on its own, its text formatting, and real
 * mouse gestures sent through a desktop peer. HostedButton puts the button inside a host window
 * and registers a Recorder, so a test can read the listener callbacks as a list of strings in the
 * order they arrived. Every gesture presses at the button's centre. A drag's result builds on the
 * value the button held when the press began, so the listener test's steps depend on one another
 * and must run in the order written.
 */
#include "DragButton.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using Corvane::Plexa::DragButton;
using namespace calyra::testing;

namespace
{
struct Recorder : public DragButton::Listener
{
    void DragButtonDragStarted (DragButton*) override   { events.add ("started"); }
    void DragButtonDragEnded (DragButton*) override     { events.add ("ended"); }
    void DragButtonValueChanged (DragButton* b) override { events.add ("changed " + juce::String (b->GetValue())); }
    juce::StringArray events;
};

struct HostedButton
{
    HostedButton()
    {
        // These bounds put the button's centre at (90, 65), the point every gesture in this file
        // presses.
        button.setBounds (50, 50, 80, 30);
        host.addAndMakeVisible (button);
        button.AddListener (&recorder);
    }

    // Detaches the recorder in the destructor body, which runs before the members are destroyed in
    // reverse order, recorder first. The button then holds no pointer to the recorder once it is
    // gone.
    ~HostedButton()   { button.RemoveListener (&recorder); }

    // dyUp counts upward movement, so the end point's y is 65 - dyUp; a dyUp of 10 ends at (90,
    // 55).
    void Drag (float dx, float dyUp, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        DragThroughPeer (host.Peer(), { 90.0f, 65.0f }, { 90.0f + dx, 65.0f - dyUp }, buttons);
    }

    DesktopHost host;
    DragButton button;
    Recorder recorder;
};
} // namespace

TEST (DragButton, DragMaths)
{
    DragButton button;

    struct Case { float dx, dyUp, expected; };
    // Starting from 0, the cases show that 10 pixels up gives 3, 3 pixels gives nothing, 10 pixels
    // left cancels 10 up, and a drag of 1000 either way clamps at 60 or -60.
    const Case cases[] = {
        { 0, 10, 3 }, { 0, 3, 0 }, { -10, 10, 0 }, { 0, 1000, 60 }, { 0, -10, -3 }, { 0, -1000, -60 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (button.ValueForDrag (0.0f, c.dx, c.dyUp), c.expected) << c.dx << ", " << c.dyUp;
}

TEST (DragButton, Texts)
{
    DragButton button;

    struct Case { float value; bool plus; const char* text; };
    // With showPlusSign on, a positive value gets "+ " with a space. Zero and negatives print the
    // same either way, and without the flag 3 prints bare.
    const Case cases[] = { { 3, true, "+ 3" }, { 0, true, "0" }, { -3, true, "-3" }, { 3, false, "3" } };

    for (const auto& c : cases)
    {
        button.showPlusSign = c.plus;
        button.SetValue (c.value, false);
        EXPECT_EQ (button.GetValueText(), c.text);
    }

    // numDecimals pads to fixed places, so -1.5 becomes "-1.50".
    button.numDecimals = 2;
    button.SetValue (-1.5f, false);
    EXPECT_EQ (button.GetValueText(), "-1.50");
}

TEST (DragButton, ListenerSequencesThroughThePeer)
{
    HostedButton hosted;

    hosted.Drag (0.0f, 10.0f);
    // Ten pixels up from 0 gives 3, as in DragMaths. Only the first and last events are pinned,
    // because several changes may arrive in between.
    EXPECT_EQ (hosted.button.GetValue(), 3.0f);
    EXPECT_EQ (hosted.recorder.events[0], "started");
    EXPECT_EQ (hosted.recorder.events[hosted.recorder.events.size() - 1], "ended");
    EXPECT_TRUE (hosted.recorder.events.contains ("changed 3"));

    // A click without movement: started and ended only.
    hosted.recorder.events.clear();
    // A press and a release at the same point, with no movement between them.
    ClickThroughPeer (hosted.host.Peer(), { 90.0f, 65.0f });
    EXPECT_EQ (hosted.recorder.events, juce::StringArray ("started", "ended"));

    // Notifying at the release only: one change, between start and end.
    hosted.recorder.events.clear();
    hosted.button.notifyWhileDragging = false;
    // Starting from 3, twenty pixels up adds 6, giving 9. With notifyWhileDragging off, the change
    // is reported exactly once.
    hosted.Drag (0.0f, 20.0f);
    EXPECT_EQ (hosted.recorder.events, juce::StringArray ("started", "changed 9", "ended"));

    // Drags with Ctrl do nothing; with reset on Ctrl-click the press sets the default.
    hosted.Drag (0.0f, 50.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    // The Ctrl drag left the 9 from the previous step untouched.
    EXPECT_EQ (hosted.button.GetValue(), 9.0f);
    hosted.button.resetOnCtrlClick = true;
    hosted.recorder.events.clear();
    hosted.Drag (0.0f, 50.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (hosted.button.GetValue(), 0.0f);
    // events[1] is the entry right after "started": the reset to 0 is reported, and the 50-pixel
    // movement adds nothing on top of it.
    EXPECT_EQ (hosted.recorder.events[1], "changed 0");

    // A disabled button ignores everything.
    hosted.button.setEnabled (false);
    hosted.recorder.events.clear();
    hosted.Drag (0.0f, 10.0f);
    // Not even "started" or "ended" is recorded.
    EXPECT_TRUE (hosted.recorder.events.isEmpty());
}

TEST (DragButton, EditorRules)
{
    HostedButton hosted;
    // The label is the button's text editor, and it is visible only while editing.
    auto& label = hosted.button.GetLabel();

    // Not editable: no click opens the editor.
    ClickThroughPeer (hosted.host.Peer(), { 90.0f, 65.0f });
    EXPECT_FALSE (label.isVisible());

    hosted.button.SetEditable (true);
    ClickThroughPeer (hosted.host.Peer(), { 90.0f, 65.0f }, juce::ModifierKeys::rightButtonModifier);
    ClickThroughPeer (hosted.host.Peer(), { 90.0f, 65.0f },
                      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    hosted.Drag (0.0f, 10.0f);
    // Even once the button is editable, a right click, a Ctrl click and a drag all leave the
    // editor closed. Only a plain left click opens it, and the loop below relies on that.
    EXPECT_FALSE (label.isVisible());

    // Typed values are clamped; letters, and text that is no finite number, read as 0.
    struct Case { const char* typed; float value; };
    // Each rejected input follows a valid "-7", so its 0 is a real change and not the value left
    // by the previous case. "1e39" lies beyond float's range, and "100" shows the clamp at 60.
    const Case cases[] = { { "100", 60.0f }, { "abc", 0.0f }, { "-7", -7.0f }, { "nan", 0.0f }, { "-7", -7.0f },
                           { "inf", 0.0f }, { "-7", -7.0f }, { "-inf", 0.0f }, { "-7", -7.0f }, { "1e39", 0.0f } };

    for (const auto& c : cases)
    {
        // Each case opens the editor again, because committing the text closes it.
        ClickThroughPeer (hosted.host.Peer(), { 90.0f, 65.0f });
        ASSERT_TRUE (label.isVisible());
        // Sync notification commits the text before setText returns, so the value can be checked
        // on the very next line.
        label.setText (c.typed, juce::sendNotificationSync);
        EXPECT_EQ (hosted.button.GetValue(), c.value) << c.typed;
        EXPECT_FALSE (label.isVisible());
    }

    // The owner's own parsing is held to the same rule.
    hosted.button.textToValue = [] (const juce::String&) { return std::numeric_limits<float>::quiet_NaN(); };
    ClickThroughPeer (hosted.host.Peer(), { 90.0f, 65.0f });
    // The custom parser returns NaN even for "12", and the button still stores 0.
    label.setText ("12", juce::sendNotificationSync);
    EXPECT_EQ (hosted.button.GetValue(), 0.0f);
}

TEST (DragButton, SnapshotsIdlePressedDisabled)
{
    HostedButton hosted;
    hosted.button.SetValue (12.0f, false);
    const auto folder = juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("snapshots");

    const auto idle = hosted.host.Snapshot (folder.getChildFile ("drag-button-idle.png"));
    // Presses in place and, as the assert checks, leaves the button held down so the pressed look
    // can be captured.
    DragThroughPeer (hosted.host.Peer(), { 90.0f, 65.0f }, { 90.0f, 65.0f }, juce::ModifierKeys::leftButtonModifier, 1, false);
    ASSERT_TRUE (hosted.button.IsPressed());
    const auto pressed = hosted.host.Snapshot (folder.getChildFile ("drag-button-pressed.png"));
    MoveThroughPeer (hosted.host.Peer(), { 90.0f, 65.0f });
    hosted.button.setEnabled (false);
    // Moves the pointer well off the button before the disabled snapshot is taken.
    MoveThroughPeer (hosted.host.Peer(), { 300.0f, 200.0f });
    const auto disabled = hosted.host.Snapshot (folder.getChildFile ("drag-button-disabled.png"));

    // Body colours: the off gradient's top at rest, the on gradient's top while pressed.
    EXPECT_NEAR (idle.getPixelAt (56, 56).getRed(), 0x2b, 2);
    EXPECT_NEAR (pressed.getPixelAt (56, 56).getRed(), 0x21, 2);

    // The shadow under the body shows at rest and not while pressed.
    EXPECT_NE (idle.getPixelAt (90, 75), pressed.getPixelAt (90, 75));

    // Text: light while pressed, grey at 0x99 alpha when disabled. Count the text pixels.
    auto countNear = [] (const juce::Image& image, juce::Colour colour)
    {
        int n = 0;
        // Counts exact colour matches inside the button's area, which spans x 50 to 129 and y 50
        // to 79.
        for (int y = 52; y < 73; ++y)
            for (int x = 52; x < 128; ++x)
                n += image.getPixelAt (x, y) == colour ? 1 : 0;
        return n;
    };
    // 0xa9a9a9 appears in the pressed text and nowhere in the disabled picture.
    EXPECT_GT (countNear (pressed, juce::Colour (0xffa9a9a9u)), 0);
    EXPECT_EQ (countNear (disabled, juce::Colour (0xffa9a9a9u)), 0);
}
