/*
 * Tests the custom widget's listener list through MessageDump as a concrete widget: value-changed,
 * first and second notifications each call listeners from the last added to the first, duplicates
 * and null are not added, and a listener removed during a notification is not called. MessageDump
 * itself shows its value as text, returns a void value, never notifies its listeners, and its
 * painting is checked against fixed pixel regions and saved as an image.
 */
#include "Calyra_CustomWidget.h"
#include "JuceTestSupport.h"
#include "SnapshotSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Corvane::Products::Calyra;

namespace
{
// Appends name:event for every callback to a journal shared by all listeners of a test, so the
// order across listeners can be compared as one list.
struct RecordingListener : Controllers::CustomWidget::Listener
{
    RecordingListener (std::vector<juce::String>& journalToUse, juce::String nameToUse)
        : journal (journalToUse), name (std::move (nameToUse)) {}

    void CustomWidgetFirstCallback() override                       { journal.push_back (name + ":first"); }
    void CustomWidgetSecondCallback() override                      { journal.push_back (name + ":second"); }
    void CustomWidgetValueChanged (Controllers::CustomWidget* w) override
    {
        journal.push_back (name + ":changed");
        widget = w;

        // Lets a test act from inside a notification, for example to remove another listener while
        // the list is being walked.
        if (onChanged)
            onChanged();
    }

    std::vector<juce::String>& journal;
    juce::String name;
    Controllers::CustomWidget* widget = nullptr;
    std::function<void()> onChanged;
};
} // namespace

TEST (CustomWidget, NotifiesFromTheLastListenerToTheFirst)
{
    std::vector<juce::String> journal;
    RecordingListener first (journal, "a"), second (journal, "b");
    Widgets::MessageDump dump;
    dump.AddListener (&first);
    dump.AddListener (&second);
    dump.AddListener (&second);   // a duplicate is ignored
    // Null is not added either: no entry appears for it and no call goes to it.
    dump.AddListener (nullptr);

    dump.NotifyValueChanged (&dump);
    dump.NotifyFirstCallback();
    dump.NotifySecondCallback();

    // b was added after a, so b comes first for every kind of notification.
    EXPECT_EQ (journal, (std::vector<juce::String> { "b:changed", "a:changed", "b:first", "a:first",
                                                     "b:second", "a:second" }));
    EXPECT_EQ (first.widget, &dump);
}

TEST (CustomWidget, AListenerRemovedDuringTheWalkIsSkipped)
{
    std::vector<juce::String> journal;
    RecordingListener first (journal, "a"), second (journal, "b");
    Widgets::MessageDump dump;
    dump.AddListener (&first);
    dump.AddListener (&second);
    // b is called first and removes a before the walk reaches it, so a must not be called at all.
    second.onChanged = [&] { dump.RemoveListener (&first); };

    dump.NotifyValueChanged (&dump);

    EXPECT_EQ (journal, (std::vector<juce::String> { "b:changed" }));
}

TEST (MessageDump, ShowsTheTextOfTheValueAndNeverNotifies)
{
    std::vector<juce::String> journal;
    RecordingListener listener (journal, "a");
    Widgets::MessageDump dump;
    dump.AddListener (&listener);

    dump.SetValue (42);
    EXPECT_EQ (dump.GetText(), "42");
    // The value is kept only as text; GetValue returns void even after 42 was set.
    EXPECT_TRUE (dump.GetValue().isVoid());

    dump.SetValue (juce::var());
    EXPECT_EQ (dump.GetText(), "");
    // Neither SetValue call reached the listener.
    EXPECT_TRUE (journal.empty());
}

// A long text wraps at 300 pixels whatever the panel's width; saved as message-dump.png.
TEST (MessageDump, WrapsLongTextAtThreeHundredPixels)
{
    Widgets::MessageDump dump;
    dump.setSize (500, 80);
    // Long enough to need more than one line at the 300-pixel wrap width.
    dump.SetValue ("HEADER 0x0106 calibration state point 2 state MEASURING payload 01 02 03 04 05 06 07 08 09 0a 0b 0c");

    const auto image = calyra::testing::PaintComponent (dump);
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR), "message-dump", image);

    const juce::Colour panel (0xff323232), text (0xffb3b3b3);
    EXPECT_TRUE (calyra::testing::PixelNear (image, 250, 3, panel));
    // The outline runs along the edges.
    EXPECT_TRUE (calyra::testing::PixelNear (image, 250, 0, text, 40));
    EXPECT_TRUE (calyra::testing::PixelNear (image, 0, 40, text, 40));
    // Text on the first and the second line, left of the wrap width; none right of it.
    EXPECT_GT (calyra::testing::CountPixelsNear (image, { 5, 4, 295, 13 }, text, 60), 20);
    EXPECT_GT (calyra::testing::CountPixelsNear (image, { 5, 19, 295, 13 }, text, 60), 20);
    // The area from x 320 to the right must hold no text, although the dump is 500 pixels wide.
    EXPECT_EQ (calyra::testing::CountPixelsNear (image, { 320, 4, 170, 60 }, text, 60), 0);
}
