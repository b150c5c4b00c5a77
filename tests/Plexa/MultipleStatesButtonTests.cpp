/*
 * Tests two multi-state buttons. The image button steps through a list of pictures on left clicks.
 * The value-driven button maps values to states that each have a set of drawables. The value
 * button changes state only through its juce::Value, whose listeners run asynchronously, so the
 * helpers drain the message queue after each click or write. HostedStates puts a three-state
 * button (10, 20, 30 shown as red, green, blue) in a desktop host and reads the shown state from
 * one pixel at its centre. The pop-up tests find the menu window among the desktop's windows and
 * click its entries through that window's own peer.
 */
#include "MultipleStatesButton.h"
#include "MultipleStatesImageButton.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

using Corvane::Plexa::MultipleStatesButton;
using Corvane::Plexa::MultipleStatesImageButton;
using namespace calyra::testing;

namespace
{
// Three clearly distinct colours, so a single pixel tells which state's picture is shown.
const juce::Colour red (0xffe02020), green (0xff20c040), blue (0xff2040e0);

// Starts as a transparent image and is then filled completely with the colour. The default size is
// 8 × 8.
juce::Image Solid (juce::Colour colour, int w = 8, int h = 8)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** A state whose normal picture is a solid square of the colour; the other seven are left out. */
MultipleStatesButton::Drawables SolidState (juce::Colour colour)
{
    MultipleStatesButton::Drawables drawables;
    auto picture = std::make_unique<juce::DrawableImage>();
    picture->setImage (Solid (colour));
    drawables[0] = std::move (picture);
    return drawables;
}

struct Recorder : public MultipleStatesButton::Listener
{
    // Each event is recorded as "name value", with the button's value at the moment the listener
    // is told.
    Recorder (juce::StringArray& log, juce::String name) : events (log), id (std::move (name)) {}

    void MultipleStatesButtonClicked (MultipleStatesButton* b) override
    {
        events.add (id + " " + b->GetValue().toString());
    }

    juce::StringArray& events;
    juce::String id;
};

/** A three-state button (values 10, 20, 30: red, green, blue) at (50, 40, 30, 20) in a window. */
struct HostedStates
{
    // The button spans x 50 to 79 and y 40 to 59, so its centre (65, 50) is both the pixel Shown
    // reads and the point Click presses.
    HostedStates()
    {
        button.AddState (10, SolidState (red));
        button.AddState (20, SolidState (green));
        button.AddState (30, SolidState (blue));
        button.setBounds (50, 40, 30, 20);
        host.addAndMakeVisible (button);
    }

    juce::Colour Shown()   { return host.Snapshot().getPixelAt (65, 50); }

    // The value tells its listeners asynchronously: let the button see each change.
    void Click()                   { ClickThroughPeer (host.Peer(), { 65.0f, 50.0f }); DrainMessages(); }
    void Set (const juce::var& v)  { button.GetValue() = v; DrainMessages(); }

    DesktopHost host { 200, 300 };
    MultipleStatesButton button { "modes" };
};

// Walks the component tree depth-first and collects every pop-up entry found.
void CollectMenuItems (juce::Component& root, juce::Array<MultipleStatesButton::MenuItem*>& found)
{
    if (auto* item = dynamic_cast<MultipleStatesButton::MenuItem*> (&root))
        found.add (item);

    for (auto* child : root.getChildren())
        CollectMenuItems (*child, found);
}

/** The open pop-up's window and its entries, or nothing while no pop-up is open. */
juce::Component* FindPopup (juce::Array<MultipleStatesButton::MenuItem*>& items)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        // Cleared for each desktop window, so on success the array holds only the returned
        // window's entries.
        items.clear();

        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
        {
            CollectMenuItems (*window, items);

            if (! items.isEmpty())
                return window;
        }
    }

    return nullptr;
}
} // namespace

TEST (MultipleStatesImageButton, LeftClicksStepAndWrapRightClicksDoNot)
{
    DesktopHost host (100, 100);
    MultipleStatesImageButton button ("states");
    button.SetImages ({ Solid (red), Solid (green), Solid (blue) });
    button.setBounds (10, 10, 40, 40);
    host.addAndMakeVisible (button);

    // Starting at state 0 (red), the three clicks show green, then blue, then wrap back to red.
    const juce::Colour expected[] = { green, blue, red };
    for (const auto colour : expected)
    {
        ClickThroughPeer (host.Peer(), { 30.0f, 30.0f });
        EXPECT_EQ (host.Snapshot().getPixelAt (30, 30), colour);
    }
    EXPECT_EQ (button.GetStateIndex(), 0);

    // A right click leaves the state where it is.
    ClickThroughPeer (host.Peer(), { 30.0f, 30.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (button.GetStateIndex(), 0);
}

TEST (MultipleStatesImageButton, WithoutImagesDrawsNothingAndStays)
{
    DesktopHost host (100, 100);
    MultipleStatesImageButton button;
    button.setBounds (10, 10, 40, 40);
    host.addAndMakeVisible (button);

    ClickThroughPeer (host.Peer(), { 30.0f, 30.0f });
    EXPECT_EQ (button.GetStateIndex(), 0);
    // With no images the button paints nothing. The pixel keeps the colour the test expects with
    // nothing drawn over it.
    EXPECT_EQ (host.Snapshot().getPixelAt (30, 30), juce::Colour (0xff202020));
}

TEST (MultipleStatesButton, ShowsStatesOnlyThroughItsValue)
{
    HostedStates hosted;
    auto& button = hosted.button;
    EXPECT_EQ (button.GetNumStates(), 3);

    hosted.Set (20);
    EXPECT_EQ (button.GetStateIndex(), 1);
    EXPECT_EQ (hosted.Shown(), green);

    // A value no state has keeps the state and its images.
    hosted.Set (99);
    // Neither the index nor the picture changes for 99.
    EXPECT_EQ (button.GetStateIndex(), 1);
    EXPECT_EQ (hosted.Shown(), green);

    hosted.Set (30);
    EXPECT_EQ (hosted.Shown(), blue);
}

TEST (MultipleStatesButton, EqualValuesReachOnlyTheLastState)
{
    MultipleStatesButton button;
    button.AddState (5, SolidState (red));
    button.AddState (5, SolidState (green));
    button.AddState (7, SolidState (blue));

    button.GetValue() = 5;
    DrainMessages();
    // Both states hold 5, and the value selects index 1, the later of the two.
    EXPECT_EQ (button.GetStateIndex(), 1);
}

TEST (MultipleStatesButton, ClicksStepWrapAndTellListenersLastAddedFirst)
{
    HostedStates hosted;
    juce::StringArray events;
    Recorder first (events, "first"), second (events, "second");
    hosted.button.AddListener (&first);
    hosted.button.AddListener (&second);

    // From state 0, four clicks give the values 20, 30, 10 and 20.
    const juce::Colour expected[] = { green, blue, red, green };
    for (const auto colour : expected)
    {
        hosted.Click();
        EXPECT_EQ (hosted.Shown(), colour);
    }

    EXPECT_EQ (events, juce::StringArray ({ "second 20", "first 20", "second 30", "first 30",
                                            "second 10", "first 10", "second 20", "first 20" }));
    // The recorders are declared after the button, so they are destroyed first. Removing them here
    // keeps the button from holding pointers to dead listeners.
    hosted.button.RemoveListener (&first);
    hosted.button.RemoveListener (&second);
}

TEST (MultipleStatesButton, WithoutStatesNothingHappens)
{
    MultipleStatesButton button;
    button.setSize (30, 20);
    // With no states, neither call opens a pop-up or writes a value, so the value stays void.
    button.SelectNextState();
    button.ShowPopup();

    juce::Array<MultipleStatesButton::MenuItem*> items;
    EXPECT_EQ (FindPopup (items), nullptr);
    EXPECT_TRUE (button.GetValue().getValue().isVoid());
}

TEST (MultipleStatesButton, ColumnAreasBesideTheButton)
{
    HostedStates hosted;
    const auto at = hosted.button.getScreenPosition();
    const auto x = at.x, y = at.y;   // the button is 30 x 20, with three states

    struct Case { int spacing; juce::Rectangle<int> below, above; };
    // Spacing 1: below starts at y + 20 + 1 = y + 21 and has height 3 × 22 = 66, above ends 1
    // above the button at y − 66 − 1. Spacing 4: below starts at y + 24 and stays 66 high, above
    // is 3 × 28 = 84 high at y − 84 − 4 = y − 88.
    const Case cases[] = {
        { 1, { x - 1, y + 21, 30, 66 }, { x - 1, y - 67, 30, 66 } },
        { 4, { x - 4, y + 24, 30, 66 }, { x - 4, y - 88, 30, 84 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (hosted.button.GetAreaBelow (c.spacing), c.below) << c.spacing;
        EXPECT_EQ (hosted.button.GetAreaAbove (c.spacing), c.above) << c.spacing;
    }
}

TEST (MultipleStatesButton, PopupTargetAreaByPlacement)
{
    const juce::Rectangle<int> user (0, 0, 1920, 1080);

    struct Case { juce::Rectangle<int> button; int placement; juce::Rectangle<int> target; };
    // Placement 0 gives a 32 × 22 box at (x − 3, y − 1). Placement 1 stretches it up to the screen
    // top: 199 + 22 = 221 rows. Placement 2 stretches it down to the bottom: 1080 − 199 = 881
    // rows. Where there is no room, the plain box comes back.
    const Case cases[] = {
        { { 100, 200, 30, 20 }, 0, { 97, 199, 32, 22 } },
        { { 100, 200, 30, 20 }, 1, { 97, 0, 32, 221 } },         // room below: only below is left
        { { 100, 200, 30, 20 }, 2, { 97, 199, 32, 881 } },       // room above: only above is left
        { { 100, 1050, 30, 20 }, 1, { 97, 1049, 32, 22 } },      // no room below: the framework places it
        { { 100, 10, 30, 20 }, 2, { 97, 9, 32, 22 } },           // no room above
        { { 100, 200, 30, 20 }, 3, { 97, 199, 32, 22 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MultipleStatesButton::PopupTargetArea (c.button, 3, c.placement, user), c.target)
            << c.button.toString() << " placement " << c.placement;
}

TEST (MultipleStatesButton, PopupLookAndFeelBackground)
{
    auto* laf = MultipleStatesButton::PopupLookAndFeel::getInstance();
    // getInstance hands out the same object each time.
    EXPECT_EQ (laf, MultipleStatesButton::PopupLookAndFeel::getInstance());
    EXPECT_NE (laf->getMenuWindowFlags() & juce::ComponentPeer::windowHasDropShadow, 0);

    juce::Image image (juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g (image);
        laf->drawPopupMenuBackground (g, 40, 30);
    }

    const auto fill = image.getPixelAt (20, 15);
    EXPECT_EQ (fill.getARGB() & 0x00ffffffu, 0x252422u);
    EXPECT_EQ (fill.getAlpha(), 0xfe);
    // The rounded corner leaves (0, 0) unpainted.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);   // the rounded corner leaves it clear
}

TEST (MultipleStatesButton, PopupEntryChosenInItsOwnWindow)
{
    HostedStates hosted;
    auto& button = hosted.button;
    // Pop-up mode starts from value 10, so the expected events and colours below begin at red.
    button.SetShowsPopup (true);
    hosted.Set (10);

    int valueChanges = 0;
    struct Counter : public juce::Value::Listener
    {
        explicit Counter (int& n) : count (n) {}
        void valueChanged (juce::Value&) override   { ++count; }
        int& count;
    } counter (valueChanges);
    // Counts every change notification, for the check that re-choosing the current entry sends
    // none.
    button.GetValue().addListener (&counter);

    juce::StringArray events;
    Recorder recorder (events, "clicked");
    button.AddListener (&recorder);

    juce::Array<MultipleStatesButton::MenuItem*> items;
    // Clicks the button, then pumps messages until a showing desktop window with entries appears.
    // It returns that window, or nullptr on timeout.
    auto open = [&]
    {
        hosted.Click();
        juce::Component* popup = nullptr;
        EXPECT_TRUE (PumpMessagesUntil ([&] { popup = FindPopup (items); return popup != nullptr; }));
        return popup;
    };

    auto* popup = open();
    ASSERT_NE (popup, nullptr);
    ASSERT_EQ (items.size(), 3);
    // The click itself tells listeners the current value, 10. The entry chosen later writes the
    // new one.
    EXPECT_EQ (events, juce::StringArray ({ "clicked 10" }));   // a pop-up click writes nothing yet

    // Each entry is the button's size plus a margin of 1 all round, in state order.
    for (auto* item : items)
        EXPECT_EQ (item->getBounds().getWidth(), 32);

    const auto folder = juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("snapshots");
    const auto shot = popup->createComponentSnapshot (popup->getLocalBounds());
    EXPECT_TRUE (WritePng (shot, folder.getChildFile ("multiple-states-popup.png")));

    const juce::Colour order[] = { red, green, blue };
    for (int i = 0; i < 3; ++i)
    {
        // Converts each entry's centre into the pop-up's coordinates to sample the snapshot, which
        // should read red, green, blue in state order.
        const auto centre = popup->getLocalPoint (items[i], items[i]->getLocalBounds().getCentre());
        EXPECT_EQ (shot.getPixelAt (centre.x, centre.y), order[i]) << i;
    }

    // Choose blue (value 30) by clicking its entry in the pop-up's own window.
    const auto blueCentre = popup->getLocalPoint (items[2], items[2]->getLocalBounds().getCentre()).toFloat();
    // The pop-up is its own desktop window, so the click goes through its own peer rather than the
    // host's.
    ClickThroughPeer (*popup->getPeer(), blueCentre);
    EXPECT_TRUE (PumpMessagesUntil ([&] { return FindPopup (items) == nullptr; }));
    EXPECT_TRUE (PumpMessagesUntil ([&] { return button.GetStateIndex() == 2; }));
    EXPECT_EQ (static_cast<int> (button.GetValue().getValue()), 30);
    EXPECT_EQ (hosted.Shown(), blue);

    // Choosing the current state's entry writes the same value again: nothing changes.
    const auto changesBefore = valueChanges;
    popup = open();
    ASSERT_NE (popup, nullptr);
    ClickThroughPeer (*popup->getPeer(), popup->getLocalPoint (items[2], items[2]->getLocalBounds().getCentre()).toFloat());
    EXPECT_TRUE (PumpMessagesUntil ([&] { return FindPopup (items) == nullptr; }));
    // Drains the queue so any asynchronous notification would already have arrived before the
    // count is compared.
    DrainMessages();
    EXPECT_EQ (valueChanges, changesBefore);
    EXPECT_EQ (button.GetStateIndex(), 2);

    // Detaches the listeners, which are declared after the button and die before it.
    button.RemoveListener (&recorder);
    button.GetValue().removeListener (&counter);
}
