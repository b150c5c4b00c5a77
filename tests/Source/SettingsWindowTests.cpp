// The settings window: its size, its two tabs, the session tab's buttons and toggle frame, the
// info text, and closing through the panel's close button.

#include "DialogTestSupport.h"

#include <Calyra_SettingsWindow.h>
#include <LambdaButton.h>
#include <LambdaComponent.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::PumpMessagesUntil;

namespace
{
using SettingsWindow = calyra::testing::DialogFixture;

// Builds a new settings window, registers it with the host's modal list (the host is also passed
// as the second argument), and returns it so each test can inspect it after it is shown.
Windows::SettingsWindow* Show (Corvane::Plexa::ModalHolder& host)
{
    auto* window = new Windows::SettingsWindow();
    host.AddModalWindow (window, &host);
    return window;
}
} // namespace

// The window and its content stay 700 by 400 even though the closing panel below declares 500 by
// 300.
TEST_F (SettingsWindow, TwoTabsInA700By400Window)
{
    // The panel declares another size: the window keeps its own.
    WritePanel ("Settings.xml",
                "<Panel Width=\"500\" Height=\"300\">"
                "<PlexaLambdaButton Id=\"CloseButton\" X=\"460\" Y=\"6\" Width=\"30\" Height=\"30\" Visible=\"1\">"
                "<LambdaButtonTextPainter Text=\"X\"/></PlexaLambdaButton></Panel>");
    auto* window = Show (host);
    auto& content = window->GetContent();

    // With a title bar height of 0, the window and its content have the same size, 700 by 400.
    EXPECT_EQ (window->getTitleBarHeight(), 0);
    EXPECT_EQ (window->getName(), "SETTINGS");
    EXPECT_EQ (content.getWidth(), 700);
    EXPECT_EQ (content.getHeight(), 400);
    EXPECT_EQ (window->getWidth(), 700);
    EXPECT_EQ (window->getHeight(), 400);

    auto& tabs = content.GetTabs();
    // The tab component fills the whole content area.
    EXPECT_EQ (tabs.getBounds(), content.getLocalBounds());
    ASSERT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "SETTINGS", "INFO" }));
    EXPECT_EQ (tabs.getTabContentComponent (0), &content.GetSessionComponent());
    EXPECT_EQ (tabs.getTabContentComponent (1), &content.GetInfoComponent());
    EXPECT_EQ (tabs.getTabBarDepth(), 45);
    EXPECT_EQ (tabs.getTabBackgroundColour (0), juce::Colour (0xff323232));
    EXPECT_EQ (tabs.getTabBackgroundColour (1), juce::Colour (0xff323232));

    // The application's look draws the tabs 318 wide, the front one 0xff1b1b1b, the other 0xff323232.
    auto& bar = tabs.getTabbedButtonBar();
    ASSERT_NE (bar.getTabButton (0), nullptr);
    EXPECT_EQ (bar.getTabButton (0)->getWidth(), 318);
    EXPECT_EQ (bar.getTabButton (1)->getWidth(), 318);
    // Painting the bar offscreen lets the tab colours be sampled: x = 300 falls inside the first
    // 318-wide tab (0 to 317), and x = 318 + 300 = 618 falls inside the second, each within a
    // tolerance of 3.
    const auto image = calyra::testing::PaintComponent (bar);
    EXPECT_TRUE (calyra::testing::PixelNear (image, 300, 4, juce::Colour (0xff1b1b1b), 3));
    EXPECT_TRUE (calyra::testing::PixelNear (image, 318 + 300, 4, juce::Colour (0xff323232), 3));

    // The close button stays above the tabs.
    auto* close = content.GetBuilder()->FindComponent ("CloseButton");
    ASSERT_NE (close, nullptr);
    EXPECT_TRUE (close->isAlwaysOnTop());
    // A higher child index means the close button is painted after the tabs, so it is drawn above
    // them.
    EXPECT_GT (content.getIndexOfChildComponent (close), content.getIndexOfChildComponent (&tabs));
}

// The session tab carries the controller's buttons as direct children, the frame 2 px outside the toggle.
TEST_F (SettingsWindow, TheSessionTabFramesTheForceUpdateToggle)
{
    auto* window = Show (host);
    auto& session = window->GetSessionComponent();

    // Each id must be found directly on the session component and must be a juce::Button.
    for (const auto* id : { "ForceFWUpdateToggle", "RecoveryButton", "LoadSession", "SaveSession" })
    {
        auto* child = session.FindChild (id);
        ASSERT_NE (child, nullptr) << id;
        EXPECT_NE (dynamic_cast<juce::Button*> (child), nullptr) << id;
    }

    auto* toggle = session.FindChild ("ForceFWUpdateToggle");
    // The frame is the toggle's bounds grown by 2 on every side; for example, a toggle at (100,
    // 50, 40, 20) gives (98, 48, 44, 24).
    EXPECT_EQ (session.GetToggleFrame(), toggle->getBounds().expanded (2));

    // The frame in 0xffb3b3b3 just outside the toggle, the tab's ground 0xff1b1b1b further out.
    const auto image = calyra::testing::PaintComponent (session);
    const auto frame = session.GetToggleFrame();
    // The frame's left edge is sampled at its vertical centre with a loose tolerance of 40; the
    // point 3 px further left lies outside the frame, where only the tab's ground shows.
    EXPECT_TRUE (calyra::testing::PixelNear (image, frame.getX(), frame.getCentreY(), juce::Colour (0xffb3b3b3), 40));
    EXPECT_TRUE (calyra::testing::PixelNear (image, frame.getX() - 3, frame.getCentreY(), juce::Colour (0xff1b1b1b), 4));
    Snapshot ("settings-tab-settings");
}

// A transformed toggle is framed where it is drawn: its transform counts once.
TEST_F (SettingsWindow, TheFrameOfATransformedToggleCountsTheTransformOnce)
{
    auto* window = Show (host);
    auto& session = window->GetSessionComponent();
    auto& toggle = calyra::testing::Require (session.FindChild ("ForceFWUpdateToggle"), "the toggle");
    // Fixed bounds make the expected frames computable; each expected frame is the drawn rectangle
    // grown by 2.
    toggle.setBounds (100, 50, 40, 20);

    struct Case { juce::AffineTransform transform; juce::Rectangle<int> frame; };
    // With scale 2, (100, 50, 40, 20) is drawn at (200, 100, 80, 40) and framed at (198, 98, 84,
    // 44); applying the scale twice would place it at (400, 200) instead.
    const Case cases[] = {
        { {}, { 98, 48, 44, 24 } },
        { juce::AffineTransform::translation (30.0f, 10.0f), { 128, 58, 44, 24 } },   // drawn at (130, 60)
        { juce::AffineTransform::scale (2.0f), { 198, 98, 84, 44 } },                 // drawn at (200, 100), 80 x 40
    };

    for (const auto& c : cases)
    {
        // setTransform replaces the previous case's transform, so the cases do not accumulate.
        toggle.setTransform (c.transform);
        EXPECT_EQ (session.FrameAround (toggle), c.frame) << c.frame.toString();
    }
}

TEST_F (SettingsWindow, WithoutTheToggleNoFrameIsPainted)
{
    // A session panel without the toggle leaves nothing to frame.
    WritePanel ("Session.xml", "<Panel Width=\"700\" Height=\"355\"/>");
    auto* window = Show (host);
    auto& session = window->GetSessionComponent();
    EXPECT_TRUE (session.GetToggleFrame().isEmpty());

    const auto image = calyra::testing::PaintComponent (session);
    // Not one pixel near the frame colour may appear anywhere in the painted session tab.
    EXPECT_EQ (calyra::testing::CountPixelsNear (image, image.getBounds(), juce::Colour (0xffb3b3b3), 30), 0);
    EXPECT_TRUE (LogHas ("SettingsWindow: ERROR: the panel has no part ForceFWUpdateToggle"));
}

TEST_F (SettingsWindow, TheInfoTabShowsTheProductAndVersion)
{
    // VersionLine is static, so it is checked before any window exists.
    EXPECT_EQ (Windows::InfoComponent::VersionLine(), "Version 1.0.7  (24I27) 64-bit");

    auto* window = Show (host);
    auto& info = window->GetContent().GetInfoComponent();
    const auto text = info.CreateInfoText();
    ASSERT_GE (text.getNumAttributes(), 2);
    EXPECT_TRUE (text.getText().startsWith ("CALYRA\n\n"));
    EXPECT_TRUE (text.getText().contains ("\nVersion 1.0.7  (24I27) 64-bit\n\n"));
    // The first attribute covers characters 0 to 5, the six letters of "CALYRA", in a bold 30-high
    // font.
    EXPECT_EQ (text.getAttribute (0).range, juce::Range<int> (0, 6));
    EXPECT_TRUE (text.getAttribute (0).font.isBold());
    EXPECT_FLOAT_EQ (text.getAttribute (0).font.getHeight(), 30.0f);

    // Every attribute of the info text, not only the title, uses the same colour.
    for (int i = 0; i < text.getNumAttributes(); ++i)
        EXPECT_EQ (text.getAttribute (i).colour, juce::Colour (0xffb3b3b3));

    auto* link = info.GetBuilder()->FindComponentAs<juce::HyperlinkButton> ("Corvanelink");
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->findColour (juce::HyperlinkButton::textColourId), juce::Colours::white);

    auto* infoText = info.GetBuilder()->FindComponentAs<Corvane::Plexa::LambdaComponent> ("InfoText");
    ASSERT_NE (infoText, nullptr);
    // A set PaintFunction shows that the InfoText part is drawn by a lambda rather than left
    // empty.
    EXPECT_TRUE ((bool) infoText->PaintFunction);

    // The info tab is brought to the front so that the snapshot shows it.
    window->GetContent().GetTabs().setCurrentTabIndex (1);
    Snapshot ("settings-tab-info");
}

// The panel's close button: the on-close callback runs while the window is still there, then it goes.
TEST_F (SettingsWindow, CloseRunsTheCallbackBeforeTheWindowGoes)
{
    auto* window = Show (host);
    bool heldDuringCallback = false;
    int calls = 0;
    window->SetCloseCallback ([&]
    {
        ++calls;
        // Both checks run inside the callback, so they show the host still holds the window and
        // its session parts still exist at that moment.
        heldDuringCallback = host.Holds (window) && window->GetSessionComponent().FindChild ("SaveSession") != nullptr;
    });

    auto* close = dynamic_cast<Corvane::Plexa::LambdaButton*> (window->GetContent().GetBuilder()->FindComponent ("CloseButton"));
    ASSERT_NE (close, nullptr);
    // triggerClick delivers the click asynchronously, so messages are pumped until the host no
    // longer has a modal window.
    close->triggerClick();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return host.GetNumModalWindows() == 0; }));
    // The callback runs exactly once for one click.
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (heldDuringCallback);
}

// Missing panels: the window still opens with its tabs and closes.
TEST_F (SettingsWindow, MissingPanelsStillGiveAWindowThatCloses)
{
    // Replacing all three panels with unparsable text leaves the window without any panel markup.
    for (const auto* name : { "Settings.xml", "Session.xml", "Info.xml" })
        WritePanel (name, "broken");

    auto* window = Show (host);
    // Without a panel there is no builder, yet the two tabs are still created.
    EXPECT_EQ (window->GetContent().GetBuilder(), nullptr);
    EXPECT_EQ (window->GetContent().GetTabs().getNumTabs(), 2);
    // Painting the whole host checks that a window without panels can still be drawn.
    calyra::testing::PaintComponent (host);
    // closeButtonPressed removes the window at once, with no messages pumped before the count is
    // read.
    window->closeButtonPressed();
    EXPECT_EQ (host.GetNumModalWindows(), 0);
}
