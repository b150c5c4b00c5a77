/*
 * Tests for the application's dialogs: the notice windows built from a table of alert types, and
 * the message box shown over a `ModalHolder`. `DialogFixture` starts the shell against the test
 * resource pack, installs the application's layout factory, and gives each test a 1000 x 700 host
 * to show dialogs in. Tests find parts of a dialog through its builder by component id. They check
 * text, layout, fonts and colours, partly by painting into images and sampling pixels. Several
 * tests close boxes through clicks or the Return key and then wait on the message loop until the
 * host's modal count drops.
 */
#include "ShellTestSupport.h"
#include "SnapshotSupport.h"

#include <Calyra_CustomAlertWindow.h>
#include <Calyra_LayoutFactory.h>
#include <Calyra_LookAndFeel.h>
#include <Calyra_ModalAlertWindow.h>
#include <Interface/CustomFactory.h>
#include <LambdaButton.h>
#include <LambdaComponent.h>
#include <ModalWindowCollector.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::ShellEnvironment;

namespace
{
/** Shared data on the application's own pack and a host in which dialogs are shown. */
struct DialogFixture : ::testing::Test
{
    void SetUp() override
    {
        // The resource path must be set before `Start`, because starting reads the pack the
        // dialogs' panels come from.
        env.SetResPath (juce::File (CALYRA_TEST_PACK));
        ASSERT_NE (env.Start(), nullptr);
        ASSERT_TRUE (env.Start()->IsInitialised());
        // The application's painters, as the main view installs them.
        Corvane::PlexaLayout::Interface::SetCustomFactory (std::make_unique<LookAndFeel::LayoutFactory>());
        host.setSize (1000, 700);
    }

    void TearDown() override
    {
        // Boxes a test left open are removed before the factory is cleared, so no remaining dialog
        // outlives the painters it was built with.
        host.RemoveAllModalWindows();
        Corvane::PlexaLayout::Interface::SetCustomFactory (nullptr);
    }

    void Snapshot (const juce::String& name)
    {
        // Writes a PNG of the whole host under a `dialogs` folder in the test output directory,
        // for looking at by eye; nothing compares it.
        calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("dialogs"), name,
                                  calyra::testing::PaintComponent (host));
    }

    ShellEnvironment env;
    Corvane::Plexa::ModalHolder host;
};

// Uses `EXPECT` rather than `ASSERT` because gtest's fatal assertions only work in functions
// returning void. A missing label therefore yields an empty string, and the caller's comparison
// fails.
juce::String LabelText (Windows::CustomAlertComponent& content, const char* id)
{
    auto* label = content.GetBuilder()->FindComponentAs<juce::Label> (id);
    EXPECT_NE (label, nullptr) << id;
    return label != nullptr ? label->getText() : juce::String();
}

struct Notice
{
    Windows::AlertType type;
    const char* windowTitle;
    const char* title;
    // Pairs of button caption and component id, listed in the order the buttons are expected in
    // the content's button list.
    std::vector<std::pair<juce::String, juce::String>> buttons;   // text, component id
};

// Each row is one alert type with its two headings and its buttons. An empty list means the notice
// shows no notice buttons, only the close button.
const Notice notices[] = {
    { Windows::FirmwareUpdateNeeded, "FIRMWARE UPDATE", "Firmware Update Needed", {} },
    { Windows::LinkMisalignment, "CONTROLS MISALIGNEMENT", "Controls Misalignment",
      { { "LEFT to RIGHT", "CopyLeftToRight" }, { "Turn off LINK", "TurnOffLink" }, { "RIGHT to LEFT", "CopyRightToLeft" } } },
    { Windows::ControlsMisalignment, "CONTROLS MISALIGNEMENT", "Controls Misalignment",
      { { "LEFT to RIGHT", "CopyLeftToRight" }, { "RIGHT to LEFT", "CopyRightToLeft" } } },
    { Windows::FailureMode, "FAILURE MODE", "Failure Mode Detected", {} },
    { Windows::SoftwareUpdateNeeded, "SOFTWARE UPDATE", "Software Update Needed",
      { { "Open Corvane Product Manager", "ProductManager" } } },
};
} // namespace

// Each notice shows its headings, its buttons in order with their ids, its description and the close button.
TEST_F (DialogFixture, EveryNoticeShowsItsHeadingsAndButtons)
{
    for (const auto& notice : notices)
    {
        // Failures inside the loop are tagged with the numeric alert type, so it is clear which
        // row failed.
        SCOPED_TRACE (static_cast<int> (notice.type));
        // Allocated with `new` and not deleted here. The test ends each pass by closing the window
        // and expecting the host's modal count to return to 0.
        auto* window = new Windows::CustomAlertWindow (notice.type);
        window->ShowModal (&host);
        ASSERT_TRUE (host.Holds (window));
        EXPECT_EQ (window->GetType(), notice.type);

        auto* content = window->GetContent();
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (LabelText (*content, "WindowTitle"), notice.windowTitle);
        EXPECT_EQ (LabelText (*content, "Title"), notice.title);

        const auto& buttons = content->GetButtons();
        // The count is checked with `ASSERT` first, because the loop below indexes
        // `notice.buttons` by the content's button indices.
        ASSERT_EQ (buttons.size(), (int) notice.buttons.size());

        for (int i = 0; i < buttons.size(); ++i)
        {
            const auto& button = calyra::testing::Require (buttons[i], "a notice button");
            EXPECT_EQ (button.getButtonText(), notice.buttons[(size_t) i].first);
            EXPECT_EQ (button.getComponentID(), notice.buttons[(size_t) i].second);
            EXPECT_TRUE (button.isVisible());
            // The buttons sit directly in the content, not in a nested holder, which is what lets
            // a later test compare their bounds in the content's coordinates.
            EXPECT_EQ (button.getParentComponent(), content);
        }

        auto* close = content->GetBuilder()->FindComponent ("CloseButton");
        ASSERT_NE (close, nullptr);
        EXPECT_TRUE (close->isVisible());

        auto* holder = content->GetBuilder()->FindComponentAs<Corvane::Plexa::LambdaComponent> ("TextHolder");
        ASSERT_NE (holder, nullptr);
        // The text holder draws the description through its paint function, so a set function is
        // the only sign that the description will show.
        EXPECT_TRUE ((bool) holder->PaintFunction);

        // No title bar: the panel starts at the window's top border.
        EXPECT_EQ (window->getTitleBarHeight(), 0);
        // Allows one pixel for the window border.
        EXPECT_LE (content->getY(), 1);

        Snapshot ("notice-" + juce::String (static_cast<int> (notice.type)));
        window->closeButtonPressed();
        EXPECT_EQ (host.GetNumModalWindows(), 0);
    }
}

// The description and the notice buttons' texts: Roboto Regular from the pack at 11 points (not a
// height of 11, which is smaller).
TEST_F (DialogFixture, NoticeTextsAreRobotoRegularAt11Points)
{
    // Built on the stack and never shown: fonts can be read without a host.
    Windows::CustomAlertWindow window (Windows::LinkMisalignment);
    const auto& content = calyra::testing::Require (window.GetContent(), "the notice");
    const auto& lookAndFeel = calyra::testing::Require (content.GetAlertLookAndFeel(), "the notice's look-and-feel");

    const std::pair<const char*, juce::Font> fonts[] = { { "description", content.GetDescriptionFont() },
                                                         { "button text", lookAndFeel.GetFont() } };

    for (const auto& [what, font] : fonts)
    {
        EXPECT_NEAR (font.getHeightInPoints(), 11.0f, 0.001f) << what;
        EXPECT_EQ (font.getTypefaceName(), "Roboto") << what;
        EXPECT_EQ (font.getTypefaceStyle(), "Regular") << what;
    }
}

TEST_F (DialogFixture, TypesOutsideTheTableGiveNoContent)
{
    // Both values fall outside the rows the window knows, and each should leave the window with no
    // content component at all.
    for (auto type : { 0, 6 })
    {
        Windows::CustomAlertWindow window (static_cast<Windows::AlertType> (type));
        EXPECT_EQ (window.GetContent(), nullptr) << type;
        EXPECT_EQ (window.getContentComponent(), nullptr) << type;
    }
}

// Three buttons over a 600-wide holder sit in 200-wide columns, 200 x 40, centred.
TEST_F (DialogFixture, NoticeButtonsAreCentredInEqualColumns)
{
    Windows::CustomAlertWindow window (Windows::LinkMisalignment);
    auto& content = *window.GetContent();
    auto* holder = content.GetBuilder()->FindComponent ("ButtonsHolder");
    ASSERT_NE (holder, nullptr);
    // The column arithmetic below depends on this 600-pixel width.
    ASSERT_EQ (holder->getWidth(), 600);

    // The holder's bounds are in its parent's coordinates, while the buttons are children of the
    // content, so the area is converted into the content's space first.
    const auto area = content.getLocalArea (holder->getParentComponent(), holder->getBounds());
    const auto& buttons = content.GetButtons();
    ASSERT_EQ (buttons.size(), 3);

    // Column width is 600 / 3 = 200. Button i sits at area.x + i * 200, and its 40-pixel height is
    // centred by starting 20 above the area's centre line.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (calyra::testing::Require (buttons[i], "a notice button").getBounds(),
                   juce::Rectangle<int> (area.getX() + i * 200, area.getCentreY() - 20, 200, 40)) << i;

    // Two buttons: 300-wide columns, each button in the middle of its column.
    Windows::CustomAlertWindow two (Windows::ControlsMisalignment);
    const auto& pair = two.GetContent()->GetButtons();
    ASSERT_EQ (pair.size(), 2);
    // With two buttons the columns are 300 wide. A 200-wide button centred in one starts 300 / 2 -
    // 100 = 50 in, so the second starts at 300 + 50 = 350.
    EXPECT_EQ (pair[0]->getX(), area.getX() + 50);
    EXPECT_EQ (pair[1]->getX(), area.getX() + 350);
}

// Pressing turns the fill 0xff1b1b1b and the text 0xfff26522; hovering changes nothing.
TEST_F (DialogFixture, NoticeButtonsLookPressedOnlyWhenDown)
{
    Windows::CustomAlertWindow window (Windows::SoftwareUpdateNeeded);
    auto* button = dynamic_cast<juce::TextButton*> (window.GetContent()->GetButtons().getFirst());
    ASSERT_NE (button, nullptr);
    auto& lookAndFeel = button->getLookAndFeel();
    ASSERT_NE (dynamic_cast<Windows::AlertLookAndFeel*> (&lookAndFeel), nullptr);

    // Calls the look-and-feel directly with chosen highlight and down flags, so each state is
    // drawn without driving the mouse. Each call paints into a fresh, transparent image of the
    // button's size.
    const auto render = [&] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, button->getWidth(), button->getHeight(), true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, *button, button->findColour (juce::TextButton::buttonColourId), highlighted, down);
        lookAndFeel.drawButtonText (g, *button, highlighted, down);
        return image;
    };

    // Inset by 10 and 8 so that the counts only see the caption area and not the fill near the
    // edges.
    const auto textArea = button->getLocalBounds().reduced (10, 8);
    const auto accent = juce::Colour (0xfff26522), grey = juce::Colour (0xffb3b3b3);

    const auto normal = render (false, false);
    // x = 3 at half height samples the fill away from the caption. The tolerance of 2 absorbs
    // anti-aliasing.
    EXPECT_TRUE (calyra::testing::PixelNear (normal, 3, button->getHeight() / 2, juce::Colour (0xff323232), 2));
    EXPECT_GT (calyra::testing::CountPixelsNear (normal, textArea, grey, 10), 10);
    EXPECT_EQ (calyra::testing::CountPixelsNear (normal, textArea, accent, 10), 0);

    const auto pressed = render (false, true);
    EXPECT_TRUE (calyra::testing::PixelNear (pressed, 3, button->getHeight() / 2, juce::Colour (0xff1b1b1b), 2));
    EXPECT_GT (calyra::testing::CountPixelsNear (pressed, textArea, accent, 10), 10);
    EXPECT_EQ (calyra::testing::CountPixelsNear (pressed, textArea, grey, 10), 0);

    // Hovering is compared pixel by pixel against the plain render. `ASSERT` stops at the first
    // differing pixel instead of reporting every one.
    const auto hovered = render (true, false);

    for (int y = 0; y < hovered.getHeight(); ++y)
        for (int x = 0; x < hovered.getWidth(); ++x)
            ASSERT_EQ (hovered.getPixelAt (x, y), normal.getPixelAt (x, y)) << x << "," << y;
}

// The message box: titled, one centred button captioned by its painter node, the other hidden.
TEST_F (DialogFixture, MessageBoxShowsOneCentredButton)
{
    // `Show` returns the window only when it could be shown on the given holder.
    auto* window = Windows::ModalAlertWindow::Show (&host, "Device connection error",
                                                    "Unable to connect to the speaker 12345\nPlease turn off and on the speaker and try again.\nIf the problem persists, please contact support.");
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (host.Holds (window));
    EXPECT_EQ (window->getName(), "Device connection error");
    EXPECT_EQ (window->getTitleBarHeight(), 40);

    auto& content = window->GetContent();
    auto* builder = content.GetBuilder();
    ASSERT_NE (builder, nullptr);

    auto* label = builder->FindComponentAs<juce::Label> ("DescriptionLabel");
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (label->isVisible());
    EXPECT_TRUE (label->getText().startsWith ("Unable to connect to the speaker 12345\n"));
    EXPECT_EQ (label->getMinimumHorizontalScale(), 1.0f);

    auto* ok = builder->FindComponent ("OkButton");
    auto* cancel = builder->FindComponentAs<juce::Button> ("CancelButton");
    ASSERT_NE (ok, nullptr);
    ASSERT_NE (cancel, nullptr);
    EXPECT_FALSE (ok->isVisible());
    // Integer halves of both widths: the cancel button is expected to be horizontally centred in
    // the content.
    EXPECT_EQ (cancel->getX(), content.getWidth() / 2 - cancel->getWidth() / 2);
    EXPECT_TRUE (cancel->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (ok->isVisible());

    // The caption is not stored on the button but in the `Text` of its `LambdaButtonTextPainter`
    // node, read through the builder.
    EXPECT_EQ (builder->GetProperty ("CancelButton", "LambdaButtonTextPainter")["Text"].toString(), "OK");
    window->SetButtonText ("Retry");
    EXPECT_EQ (builder->GetProperty ("CancelButton", "LambdaButtonTextPainter")["Text"].toString(), "Retry");
    // Restored to `"OK"` so the snapshot and the pixel checks below see the default caption.
    window->SetButtonText ("OK");

    Snapshot ("message-box");

    // The application's look draws the title bar; the text painter draws the caption.
    EXPECT_EQ (&window->getLookAndFeel(), LookAndFeel::CalyraLookAndFeel::getInstance());
    auto* painted = dynamic_cast<Corvane::Plexa::LambdaButton*> (cancel);
    ASSERT_NE (painted, nullptr);
    EXPECT_TRUE ((bool) painted->PaintFunction);

    const auto image = calyra::testing::PaintComponent (*window);
    const juce::Colour bar (0xff323232), grey (0xffb3b3b3);
    // Reduced by 2 to keep the samples off the window border.
    const auto titleBar = juce::Rectangle<int> (0, 0, window->getWidth(), window->getTitleBarHeight()).reduced (2);
    // Samples just inside the bar's left edge for the bar colour. The grey count then shows the
    // title text was drawn over it.
    EXPECT_TRUE (calyra::testing::PixelNear (image, titleBar.getX() + 2, titleBar.getCentreY(), bar, 1));
    EXPECT_GT (calyra::testing::CountPixelsNear (image, titleBar, grey, 24), 10) << "the title";
    // The button's bounds in the window's coordinates, so the same painted image can be sampled
    // for the button face and caption.
    const auto face = window->getLocalArea (cancel, cancel->getLocalBounds());
    EXPECT_TRUE (calyra::testing::PixelNear (image, face.getX() + 4, face.getCentreY(), bar, 1));
    EXPECT_GT (calyra::testing::CountPixelsNear (image, face, grey, 24), 5) << "the caption";
}

// Before any caption is set, the painter node's own text stays.
TEST_F (DialogFixture, MessageBoxKeepsThePanelCaptionUntilOneIsSet)
{
    // Constructed straight from the panel file, without `Show`, so no caption has been set yet.
    Windows::ModalAlertWindow window ("ModalAlert.xml");
    EXPECT_EQ (window.GetContent().GetBuilder()->GetProperty ("CancelButton", "LambdaButtonTextPainter")["Text"].toString(),
               "Cancel");
}

// Return closes the box like a click; two boxes close independently.
TEST_F (DialogFixture, MessageBoxesCloseOnReturnOneByOne)
{
    auto* first = Windows::ModalAlertWindow::Show (&host, "Error", "Can't find Corvane Product Manager path");
    auto* second = Windows::ModalAlertWindow::Show (&host, "Load Session Error",
                                                    "The session was saved with different speaker's models and cannot be loaded");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    ASSERT_EQ (host.GetNumModalWindows(), 2);

    auto* cancel = second->GetContent().GetBuilder()->FindComponentAs<juce::Button> ("CancelButton");
    ASSERT_NE (cancel, nullptr);
    // Return is expected to be consumed by the button, since it is registered as its shortcut.
    EXPECT_TRUE (static_cast<juce::Component*> (cancel)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Closing is awaited through the message loop rather than checked at once, and only the box
    // whose button got the key should go.
    EXPECT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return host.GetNumModalWindows() == 1; }));
    EXPECT_TRUE (host.Holds (first));

    auto* firstCancel = first->GetContent().GetBuilder()->FindComponentAs<juce::Button> ("CancelButton");
    ASSERT_NE (firstCancel, nullptr);
    firstCancel->triggerClick();
    EXPECT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return host.GetNumModalWindows() == 0; }));
}

// A creator that keeps the box listens after the content: it runs first, closes the box, and the
// content's own handler does not run on the deleted box.
TEST_F (DialogFixture, KeepingCreatorsListenerRunsFirst)
{
    struct Creator : juce::Button::Listener
    {
        void buttonClicked (juce::Button* button) override
        {
            ids.add (button->getComponentID());

            if (window != nullptr)
                window->closeButtonPressed();
        }

        juce::Component::SafePointer<Windows::ModalAlertWindow> window;
        juce::StringArray ids;
    } creator;

    auto* window = Windows::ModalAlertWindow::Show (&host, "Device connection error", "Unable to connect");
    ASSERT_NE (window, nullptr);
    creator.window = window;

    auto* cancel = window->GetContent().GetBuilder()->FindComponentAs<juce::Button> ("CancelButton");
    ASSERT_NE (cancel, nullptr);
    // Added after the content's own listener. The expected single id shows the content's handler
    // did not run again on the closed box.
    cancel->addListener (&creator);

    // A second box stays: the content's handler would close the first box's parent only.
    auto* other = Windows::ModalAlertWindow::Show (&host, "Error", "Can't start Corvane Product Manager");
    ASSERT_NE (other, nullptr);

    cancel->triggerClick();
    // `SafePointer` becomes null once the box is deleted, which is what the wait polls for.
    EXPECT_TRUE (calyra::testing::PumpMessagesUntil ([&] { return creator.window == nullptr; }));
    EXPECT_EQ (creator.ids, juce::StringArray ({ "CancelButton" }));
    EXPECT_EQ (host.GetNumModalWindows(), 1);
    EXPECT_TRUE (host.Holds (other));
}

// Without a collector to show it, the box is not made; the message still reaches the log.
TEST_F (DialogFixture, MessageBoxWithoutAHostIsNotLeftBehind)
{
    juce::Component loose;
    // A plain component is not a `ModalHolder`, so `Show` is expected to return null for it just
    // as for a null parent.
    EXPECT_EQ (Windows::ModalAlertWindow::Show (&loose, "Error", "Can't start Corvane Product Manager"), nullptr);
    EXPECT_EQ (Windows::ModalAlertWindow::Show (nullptr, "Error", "Can't start Corvane Product Manager"), nullptr);
}

// The product-manager launcher tells the user in a message box over the given view.
TEST_F (DialogFixture, ProductManagerFailuresShowAMessageBox)
{
    // Rewrites the environment's registry file, a section-and-key text file. It keeps the resource
    // path and sets the launcher's path to the given value.
    const auto configure = [&] (const juce::String& path)
    {
        env.RegistryFile().replaceWithText ("[SOFTWARE\\Corvane\\Calyra]\nResPath=" + juce::File (CALYRA_TEST_PACK).getFullPathName()
                                            + "\n[SOFTWARE\\Corvane\\Product Manager]\nPath=" + path + "\n");
    };

    // Returns an empty string when the child is not a message box. The comparison at the end then
    // fails instead of the test crashing on a null window.
    const auto description = [&] (int index)
    {
        auto* window = dynamic_cast<Windows::ModalAlertWindow*> (host.getChildComponent (index));
        EXPECT_NE (window, nullptr);

        if (window == nullptr)
            return juce::String();

        EXPECT_EQ (window->getName(), "Error");
        EXPECT_EQ (window->GetContent().GetBuilder()->GetProperty ("CancelButton", "LambdaButtonTextPainter")["Text"].toString(), "OK");
        return window->GetContent().GetBuilder()->FindComponentAs<juce::Label> ("DescriptionLabel")->getText();
    };

    // An empty path is expected to produce the first message, the one saying the path cannot be
    // found.
    configure ("");
    env.Start()->LaunchProductManager (&host);
    ASSERT_EQ (host.GetNumModalWindows(), 1);

    // A path to a file that does not exist is expected to produce the second message, the one
    // saying the launcher cannot start.
    configure (env.Folder ("missing.sh").getFullPathName());
    env.Start()->LaunchProductManager (&host);
    ASSERT_EQ (host.GetNumModalWindows(), 2);

    juce::StringArray texts;

    // Only message boxes are read, in child order, since the host may hold other children.
    for (int i = 0; i < host.getNumChildComponents(); ++i)
        if (dynamic_cast<Windows::ModalAlertWindow*> (host.getChildComponent (i)) != nullptr)
            texts.add (description (i));

    EXPECT_EQ (texts, juce::StringArray ({ "Can't find Corvane Product Manager path", "Can't start Corvane Product Manager" }));
}
