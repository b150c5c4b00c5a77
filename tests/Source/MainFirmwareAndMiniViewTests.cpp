// The main controller's firmware windows and its mini view.

#include "MainPartsTestSupport.h"

#include <Calyra_FirmwareRecoveryWindow.h>
#include <Calyra_FirmwareUpdateWindow.h>
#include <Calyra_MainWindowComponent.h>

using namespace calyra::testing::mainparts;
using namespace Corvane::Products::Calyra;
using Corvane::Products::Calyra::Controllers::Main;
using calyra::testing::MakeMouseEvent;

namespace
{
// Tests the main controller's firmware update and recovery windows, its mini view mode, and the
// static check that decides whether a window is maximised. Refreshes of the main view are counted
// from a log line, so each test compares the count before and after a step. Firmware windows are
// opened through the controller, finished through their component's onFinished callback and closed
// with closeButtonPressed, after which the controller's getter returns null. While one firmware
// window is open, the controller refuses to open another. The mini view tests place a
// MainWindowComponent over the view, switch the mode on from the top bar button and switch it off
// from the exit button.
class MainFirmware : public MainParts
{
protected:
    // Counts the log lines that mark a refresh of the main view. Tests compare this count before
    // and after a step rather than reading its absolute value.
    int Refreshes() const   { return CountLog ("Refreshing MainView"); }
};
} // namespace

TEST_F (MainFirmware, UpdateWindowFinishedAndClosed)
{
    Start();
    // A speaker at 1.3.9 opens the window as the view's only modal.
    main->DisplayFirmwareUpdateWindow ({ Speaker (137, "SN-OLD", "1.3.9") }, { AppStateIds::CurrentDeviceL });
    auto* window = main->GetFirmwareUpdateWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (view->GetNumModalWindows(), 1);

    // A successful job: the completed page, no refresh of the main view.
    auto refreshes = Refreshes();
    // A success moves the page to state 2 and, unlike the recovery failure below, triggers no
    // refresh. The log writes the heading, the result and the exit message on three lines in a
    // row.
    window->GetComponent().onFinished (true, "Firmware Upgrade Success.");
    EXPECT_EQ (window->GetComponent().GetState(), 2);
    EXPECT_EQ (Refreshes(), refreshes);
    const auto lines = env.LogLines();
    const auto at = lines.indexOf ("Firmware Update Completed");
    ASSERT_GE (at, 0);
    EXPECT_EQ (lines[at + 1], "Success");
    EXPECT_EQ (lines[at + 2], "Exit Message:Firmware Upgrade Success.");

    // Closing while its speaker is still too old redoes the view, and forgets the window.
    window->closeButtonPressed();
    EXPECT_EQ (main->GetFirmwareUpdateWindow(), nullptr);
    EXPECT_EQ (Refreshes(), refreshes + 1);
    EXPECT_EQ (view->GetNumModalWindows(), 0);

    // Up to date, or no speaker at all: no refresh.
    for (const auto& speakers : { std::vector<DeviceInfo> { Speaker (137, "SN-NEW", "1.4.1") }, std::vector<DeviceInfo> {} })
    {
        // Each pass can open a window again because the previous one was closed and forgotten. The
        // second argument is empty here, unlike in the first call.
        main->DisplayFirmwareUpdateWindow (speakers, {});
        ASSERT_NE (main->GetFirmwareUpdateWindow(), nullptr);
        refreshes = Refreshes();
        main->GetFirmwareUpdateWindow()->closeButtonPressed();
        EXPECT_EQ (Refreshes(), refreshes) << speakers.size();
        EXPECT_EQ (main->GetFirmwareUpdateWindow(), nullptr);
    }

    // A speaker of no family is never up to date.
    main->DisplayFirmwareUpdateWindow ({ Speaker (183, "SN-183", "9.9.9") }, {});
    refreshes = Refreshes();
    // Despite 9.9.9, closing refreshes once, just as it did for the 1.3.9 speaker.
    main->GetFirmwareUpdateWindow()->closeButtonPressed();
    EXPECT_EQ (Refreshes(), refreshes + 1);
}

TEST_F (MainFirmware, RecoveryFailureShowsTheFailedPageAndRefreshes)
{
    Start();
    main->DisplayFirmwareRecoveryWindow();
    auto* window = main->GetFirmwareRecoveryWindow();
    ASSERT_NE (window, nullptr);

    const auto refreshes = Refreshes();
    // A failure moves the page to state 3 and refreshes the view at once. It is logged in the same
    // three-line layout as an update, with Failure as the result.
    window->GetComponent().onFinished (false, "Firmware Recovery Failure.");
    EXPECT_EQ (window->GetComponent().GetState(), 3);
    EXPECT_EQ (Refreshes(), refreshes + 1);
    const auto lines = env.LogLines();
    const auto at = lines.indexOf ("Firmware recovery Completed");
    ASSERT_GE (at, 0);
    EXPECT_EQ (lines[at + 1], "Failure");
    EXPECT_EQ (lines[at + 2], "Exit Message:Firmware Recovery Failure.");

    // Closing logs the cancel line and drops the window without a further refresh.
    window->closeButtonPressed();
    EXPECT_EQ (main->GetFirmwareRecoveryWindow(), nullptr);
    EXPECT_EQ (CountLog ("Cancel firmware recovery, closing update window"), 1);
    EXPECT_EQ (Refreshes(), refreshes + 1) << "closing the recovery window only logs";
}

TEST_F (MainFirmware, ASecondFirmwareWindowIsRefusedWhileOneIsOpen)
{
    Start();
    main->DisplayFirmwareUpdateWindow ({ Speaker (137, "SN-OLD", "1.3.9") }, {});
    auto* first = main->GetFirmwareUpdateWindow();
    ASSERT_NE (first, nullptr);

    // Both a second update window and a recovery window are refused while the first is open. Each
    // refusal logs one line, two in all.
    main->DisplayFirmwareUpdateWindow ({ Speaker (137, "SN-OTHER", "1.3.9") }, {});
    main->DisplayFirmwareRecoveryWindow();
    EXPECT_EQ (main->GetFirmwareUpdateWindow(), first);
    EXPECT_EQ (main->GetFirmwareRecoveryWindow(), nullptr);
    EXPECT_EQ (view->GetNumModalWindows(), 1);
    EXPECT_EQ (CountLog ("Firmware window already open, not opening another one"), 2);

    // Once it is closed the next one opens.
    first->closeButtonPressed();
    main->DisplayFirmwareRecoveryWindow();
    EXPECT_NE (main->GetFirmwareRecoveryWindow(), nullptr);
}

//==============================================================================
namespace
{
// Places a MainWindowComponent over the view so the mini view switch has a window to ask for the
// change. It is built after the base SetUp and released after the base TearDown.
class MainMiniView : public MainParts
{
protected:
    void SetUp() override
    {
        MainParts::SetUp();
        windowComponent = std::make_unique<MainWindowComponent> (view);
    }

    void TearDown() override
    {
        MainParts::TearDown();
        windowComponent = nullptr;
    }

    // Collects the view's direct children whose ID starts with "MiniView"; the test below expects
    // three.
    std::vector<juce::Component*> MiniViewChildren() const
    {
        std::vector<juce::Component*> found;

        for (auto* child : view->getChildren())
            if (child->getComponentID().startsWith ("MiniView"))
                found.push_back (child);

        return found;
    }

    std::unique_ptr<MainWindowComponent> windowComponent;
};
} // namespace

TEST_F (MainMiniView, TopBarButtonShowsOnlyTheMiniViewComponentsAndTheExitRestores)
{
    Start();
    ASSERT_EQ (MiniViewChildren().size(), 3u);
    auto* contour = Widget ("ContourButtonL");
    // The contour button's visibility is recorded so the test can show the mini view leaves other
    // children as they were.
    const auto contourVisible = contour->isVisible();

    auto* button = dynamic_cast<juce::Button*> (main->GetTopBar()->GetBuilder()->FindComponent ("TopBarMiniViewButton"));
    ASSERT_NE (button, nullptr);
    Click (*button);

    EXPECT_TRUE (main->IsMiniViewActive());
    EXPECT_TRUE (windowComponent->IsMiniViewMode());
    EXPECT_EQ (windowComponent->miniViewFrame, juce::Rectangle<int> (485, 458, 170, 200));
    // The button's centre in the main view: the top bar sits at the view's origin.
    EXPECT_EQ (windowComponent->pivotPoint, button->getBoundsInParent().getCentre());

    for (auto* child : MiniViewChildren())
        EXPECT_TRUE (child->isVisible()) << child->getComponentID();

    EXPECT_EQ (contour->isVisible(), contourVisible) << "other children are left as they are";

    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR), "main-mini-view-parts",
                              calyra::testing::PaintComponent (*view).getClippedImage (windowComponent->miniViewFrame));

    // Twice on logs twice and changes nothing more.
    main->SetMiniViewModeEnabled (true);
    EXPECT_EQ (CountLog ("Main: Called SetMiniViewModeEnabled ON"), 2);
    EXPECT_EQ (CountLog ("Asking MiniViewMode window change to MainWindowComponent"), 1);

    // The exit button resets both the controller's mode and the window component's mode, and hides
    // the mini view children again.
    Click (*Widget<juce::Button> ("MiniViewExitButton"));
    EXPECT_FALSE (main->IsMiniViewActive());
    EXPECT_FALSE (windowComponent->IsMiniViewMode());

    for (auto* child : MiniViewChildren())
        EXPECT_FALSE (child->isVisible()) << child->getComponentID();

    EXPECT_EQ (contour->isVisible(), contourVisible);
}

TEST_F (MainMiniView, TitleDragOffsetIsScaled)
{
    Start();
    auto& scale = SharedData::getInstance()->GetScaleManager();
    scale.SetMaxScale (4.0f);
    // With the scale at 1.5, the 10 pixel press gives an x offset of -15 (10 times 1.5, negated),
    // while the y offset stays -4.
    scale.SetScale (1.5f, 1.0f);

    auto* title = Widget ("MiniViewTopBarTitle");
    ASSERT_NE (title, nullptr);

    // 10 pixels right of the frame's left edge (the title starts there), 4 down, no window border.
    main->mouseDown (MakeMouseEvent (*title, { 10.0f, 4.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (main->GetDragOffset(), juce::Point<int> (-15, -4));

    // Releasing the mouse resets the offset to zero.
    main->mouseUp (MakeMouseEvent (*title, { 10.0f, 4.0f }, juce::ModifierKeys()));
    EXPECT_EQ (main->GetDragOffset(), juce::Point<int> (0, 0));
}

TEST (MainWindowMaximised, WhenTheWindowCoversTheUserAreaLessItsFrame)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> window;
        juce::BorderSize<int> frame;
        juce::Rectangle<int> area;
        bool maximised;
    };

    // With a 1920 by 1040 area and a frame of 30 on top and 8 on the other sides, the area less
    // the frame is x 8, y 30, width 1920 - 16 = 1904 and height 1040 - 38 = 1002.
    const juce::Rectangle<int> area (0, 0, 1920, 1040);
    const juce::BorderSize<int> frame (30, 8, 8, 8);   // top, left, bottom, right
    // The cases put the tolerance between two and three pixels: a window two short on every side
    // still counts, one three short on the left does not. With no frame, a window as large as the
    // area or larger counts. A window counts only against the area of its own display.
    const Case cases[] = {
        { "client area exactly the area less the frame", { 8, 30, 1904, 1002 }, frame, area, true },
        { "two pixels short on every side", { 10, 32, 1900, 998 }, frame, area, true },
        { "three pixels short on the left", { 11, 30, 1901, 1002 }, frame, area, false },
        { "no frame, whole area", { 0, 0, 1920, 1040 }, {}, area, true },
        { "no frame, larger than the area", { -10, -10, 1940, 1060 }, {}, area, true },
        { "a normal window", { 100, 100, 1140, 700 }, frame, area, false },
        { "on a second display", { 1928, 30, 1264, 1002 }, frame, { 1920, 0, 1280, 1040 }, true },
        { "maximised on the other display", { 8, 30, 1904, 1002 }, frame, { 1920, 0, 1280, 1040 }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Controllers::Main::IsWindowMaximised (c.window, c.frame, c.area), c.maximised) << c.name;

    // A null pointer and a bare component that is not on the desktop both count as not maximised.
    EXPECT_FALSE (Controllers::Main::IsWindowMaximised (nullptr));
    juce::Component windowless;
    EXPECT_FALSE (Controllers::Main::IsWindowMaximised (&windowless));
}
