// The main controller's alerts: the top-bar alert, the alert windows, the copies of types 2 and 3
// with the check that follows, and the connection-error message box.

#include "MainPartsTestSupport.h"

#include <Calyra_UserSettings.h>

using namespace calyra::testing::mainparts;
using namespace Corvane::Products::Calyra;
using Corvane::Products::Calyra::Controllers::Main;
using calyra::testing::PumpMessagesUntil;

namespace
{
// Fixture over MainParts that adds lookups for the alert widgets and a helper that starts with
// both sides cached. The tests reach the controller, model, view and recorded sends through the
// inherited main, model, view and cadrin members.
class MainAlerts : public MainParts
{
protected:
    // Looks the alert up by its id in the top bar's builder. Returns null when the top bar has no
    // builder yet, so callers assert on the result before dereferencing it.
    juce::Component* TopBarAlert() const
    {
        auto* builder = main->GetTopBar()->GetBuilder();
        return builder != nullptr ? builder->FindComponent ("Alert") : nullptr;
    }

    // Searches only the direct children of the open alert window's content. Returns null when no
    // window is open, the window has no content, no child has the id, or the matching child is not
    // a button.
    juce::Button* AlertButton (const juce::String& id) const
    {
        auto* window = main->GetAlertWindow();

        if (window == nullptr || window->GetContent() == nullptr)
            return nullptr;

        for (auto* child : window->GetContent()->getChildren())
            if (child->getComponentID() == id)
                return dynamic_cast<juce::Button*> (child);

        return nullptr;
    }

    /** Both speakers cached as given, selected, the link wanted. */
    void StartPair (const Main::CadrinSettings& l, const Main::CadrinSettings& r)
    {
        // Settings are cached before Start so the controller finds both sides' values from the
        // moment it starts.
        model.SetDeviceSettings (left, l);
        model.SetDeviceSettings (right, r);
        Start (left, right);
        // Cleared after Start so each test counts only the sends caused by its own clicks.
        cadrin.Clear();
    }
};
} // namespace

// Each case starts from NoAlert, so visibleAfter is measured from a hidden button. The model's
// currentAlertType takes every value, 2 and 6 included, even where the button is left as it is.
TEST_F (MainAlerts, TopBarAlertFollowsTheType)
{
    Start();
    ASSERT_NE (TopBarAlert(), nullptr);

    struct Case
    {
        int type;
        bool visibleAfter;   // from hidden
    };

    // 2 and any value above 5 leave the button as it is.
    const Case cases[] = { { 0, false }, { 1, true }, { 2, false }, { 3, true }, { 4, true }, { 5, true }, { 6, false } };

    for (const auto& c : cases)
    {
        // Reset to 0 first, which hides the button; a type that leaves the button alone must then
        // read false.
        main->SetTopBarAlert (Windows::NoAlert);
        main->SetTopBarAlert (static_cast<Windows::AlertType> (c.type));
        // The stored type follows each call, even for types that do not change the button.
        EXPECT_EQ (model.currentAlertType, c.type);
        EXPECT_EQ (TopBarAlert()->isVisible(), c.visibleAfter) << c.type;
    }

    // Shown stays shown under 2; 0 hides it.
    main->SetTopBarAlert (Windows::ControlsMisalignment);
    // LinkMisalignment is type 2: it keeps the visible state that type 3 produced instead of
    // hiding it.
    main->SetTopBarAlert (Windows::LinkMisalignment);
    EXPECT_TRUE (TopBarAlert()->isVisible());
    main->SetTopBarAlert (Windows::NoAlert);
    EXPECT_FALSE (TopBarAlert()->isVisible());

    // The button opens the window of its type.
    main->SetTopBarAlert (Windows::FailureMode);
    // The top-bar alert is found as a plain Component, so the cast checks it is a button before it
    // is clicked.
    auto* alert = dynamic_cast<juce::Button*> (TopBarAlert());
    ASSERT_NE (alert, nullptr);
    Click (*alert);
    ASSERT_NE (main->GetAlertWindow(), nullptr);
    // The window opened by the click carries the type last set on the top bar, here FailureMode.
    EXPECT_EQ (main->GetAlertWindow()->GetType(), Windows::FailureMode);
}

TEST_F (MainAlerts, FirmwareResultsNeverOverwriteMisalignmentOrFailure)
{
    Start();

    struct Case
    {
        int current;
        bool software, firmware;
        int expected;
    };

    // Read across the rows: from 0, 1 or 5, no flags clear the alert to 0, firmware alone gives 1,
    // and software gives 5 whatever the firmware flag. Types 2, 3, 4 and 7 are kept under every
    // combination of flags, so a misalignment or failure alert is never replaced by a firmware
    // result.
    const Case cases[] = {
        { 0, false, false, 0 }, { 0, false, true, 1 }, { 0, true, true, 5 },
        { 1, true, false, 5 },  { 1, false, false, 0 }, { 5, false, false, 0 }, { 5, false, true, 1 },
        { 2, true, true, 2 },   { 3, true, false, 3 },  { 4, false, true, 4 },  { 7, true, true, 7 },
    };

    for (const auto& c : cases)
    {
        // Written straight into the model, bypassing SetTopBarAlert, so only UpdateFirmwareAlert's
        // own decision is measured.
        model.currentAlertType = c.current;
        main->UpdateFirmwareAlert (c.software, c.firmware);
        EXPECT_EQ (model.currentAlertType, c.expected) << c.current << " " << c.software << " " << c.firmware;
    }
}

TEST_F (MainAlerts, OneAlertWindowAtATimeAndNeverInMiniView)
{
    Start();
    // Mini view is entered first to check that showing an alert window leaves it.
    main->SetMiniViewModeEnabled (true);
    ASSERT_TRUE (main->IsMiniViewActive());

    main->ShowAlertWindow (Windows::ControlsMisalignment);
    EXPECT_FALSE (main->IsMiniViewActive());
    auto* first = main->GetAlertWindow();
    ASSERT_NE (first, nullptr);
    // The view counts the alert window as its single modal window.
    EXPECT_EQ (view->GetNumModalWindows(), 1);
    EXPECT_TRUE (first->isVisible());

    // Asking for the type already on screen keeps the same window and logs the skip exactly once.
    main->ShowAlertWindow (Windows::ControlsMisalignment);
    EXPECT_EQ (main->GetAlertWindow(), first);
    EXPECT_EQ (CountLog ("Alert already visible, skip show window: 3"), 1);

    // A different type replaces the window: the old one is closed, so the modal count stays at one
    // rather than two.
    main->ShowAlertWindow (Windows::LinkMisalignment);
    ASSERT_NE (main->GetAlertWindow(), nullptr);
    EXPECT_EQ (main->GetAlertWindow()->GetType(), Windows::LinkMisalignment);
    EXPECT_EQ (view->GetNumModalWindows(), 1) << "window 3 was closed";

    // The window's close button closes it; nothing is left pointing at it.
    auto* close = AlertButton ("CloseButton");
    ASSERT_NE (close, nullptr);
    // After the click GetAlertWindow must return null, so the controller holds no pointer to the
    // deleted window.
    Click (*close);
    EXPECT_EQ (main->GetAlertWindow(), nullptr);
    EXPECT_EQ (view->GetNumModalWindows(), 0);
}

TEST_F (MainAlerts, ControlsCopyRightToLeftSendsControlsAndMuteDimThenTheCheckClosesTheWindow)
{
    auto l = CadrinDefaults();
    auto r = CadrinDefaults();
    // Left and right differ in voice, delay and remote buttons, so the sent settings show which
    // fields come from the right and which stay the left's.
    l.active_voice = 2;
    l.input_delay_ms = 1.5f;
    l.remote_function_button = { 0, 1, 2, 3 };
    r.active_voice = 5;
    r.input_delay_ms = 4.0f;
    r.remote_function_button = { 3, 3, 2, 1 };
    r.remote_voice_button = { 7, 0, 0, 0 };
    // Mute is on for the right speaker before start; the copy must forward the same mute and dim
    // values to the left as one send.
    model.SetMuteDimState (right, true, false);
    StartPair (l, r);
    // Type 3 is set on the top bar so the check after the copy has an alert to clear to 0.
    main->SetTopBarAlert (Windows::ControlsMisalignment);
    main->ShowAlertWindow (Windows::ControlsMisalignment);

    auto* copy = AlertButton ("CopyRightToLeft");
    ASSERT_NE (copy, nullptr);
    Click (*copy);

    // Only the left speaker receives: the right's controls on the left's other settings.
    ASSERT_EQ (cadrin.settings.size(), 1u);
    // The first element of the recorded pair is the target: the left speaker.
    EXPECT_EQ (cadrin.settings[0].first, left);
    const auto& sent = cadrin.settings[0].second;
    EXPECT_EQ (sent.active_voice, 5);
    EXPECT_EQ (sent.remote_function_button, r.remote_function_button);
    EXPECT_EQ (sent.remote_voice_button, r.remote_voice_button);
    // The delay is not part of the controls copy: the left keeps its 1.5 ms rather than taking the
    // right's 4.0 ms.
    EXPECT_FLOAT_EQ (sent.input_delay_ms, 1.5f);
    ASSERT_EQ (cadrin.muteDim.size(), 1u);
    EXPECT_EQ (cadrin.muteDim[0], std::make_tuple (left, true, false));
    // The copy stays pending and the window open until the target reports back.
    EXPECT_TRUE (main->IsAlignmentCopyPending());
    ASSERT_NE (main->GetAlertWindow(), nullptr);

    // The speaker reports what it took: aligned, so the alert and the window go.
    model.SetDeviceSettings (left, sent);
    // Reporting exactly the sent settings makes both sides agree, which clears the pending copy,
    // the alert and the window in one step.
    EXPECT_FALSE (main->IsAlignmentCopyPending());
    EXPECT_EQ (main->GetAlertWindow(), nullptr);
    EXPECT_EQ (model.currentAlertType, 0);
    EXPECT_EQ (view->GetNumModalWindows(), 0);
}

TEST_F (MainAlerts, ACopyTheSpeakerDoesNotTakeTurnsTheLinkOff)
{
    auto l = CadrinDefaults();
    auto r = CadrinDefaults();
    l.active_voice = 2;
    r.active_voice = 5;
    StartPair (l, r);
    // The link wish is on so the failed copy can be seen turning it off, both in the model and in
    // the stored user setting.
    model.SetProperty (AppStateIds::WantLinkButtonOn, true);
    main->ShowAlertWindow (Windows::ControlsMisalignment);
    // CopyLeftToRight sends to the right speaker, checked next.
    Click (*AlertButton ("CopyLeftToRight"));
    ASSERT_EQ (cadrin.settings.size(), 1u);
    EXPECT_EQ (cadrin.settings[0].first, right);

    // The right speaker acknowledges and keeps its old settings.
    model.SetDeviceSettings (right, r);
    EXPECT_FALSE (main->IsAlignmentCopyPending());
    // The default passed is true, so false here means the property was written off.
    EXPECT_FALSE (static_cast<bool> (model.GetProperty (AppStateIds::WantLinkButtonOn, true)));
    // Read against a default of "1", so "0" shows the stored toggle was written.
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::LinkToggleState, "1"), "0");
    // The alert stays at type 3 after the failed copy while its window is closed, and the failure
    // is logged once.
    EXPECT_EQ (model.currentAlertType, 3);
    EXPECT_EQ (main->GetAlertWindow(), nullptr);
    EXPECT_EQ (CountLog ("I/O ERROR: Copying Settings"), 1);
}

TEST_F (MainAlerts, LinkCopyUnderADelayLockKeepsTheTargetsDelayAndCountsAsAligned)
{
    auto l = CadrinDefaults();
    auto r = CadrinDefaults();
    // Delays differ, 1.0 against 3.0 ms, and a 3 dB low gain is set on the left only, so the sent
    // settings show which fields came from the source.
    l.input_delay_ms = 1.0f;
    l.low_filter.gain_db = 3.0f;
    r.input_delay_ms = 3.0f;
    StartPair (l, r);
    model.SetProperty (AppStateIds::WantLinkButtonOn, true);
    // With the right side's delay lock wanted, the link copy keeps the target's own delay.
    model.SetProperty (AppStateIds::WantDelayLockR, true);
    main->ShowAlertWindow (Windows::LinkMisalignment);
    Click (*AlertButton ("CopyLeftToRight"));

    ASSERT_EQ (cadrin.settings.size(), 1u);
    EXPECT_EQ (cadrin.settings[0].first, right);
    // The low gain is taken from the left: 3 dB.
    EXPECT_FLOAT_EQ (cadrin.settings[0].second.low_filter.gain_db, 3.0f);
    EXPECT_FLOAT_EQ (cadrin.settings[0].second.input_delay_ms, 3.0f) << "the right speaker keeps its own delay";

    // The speaker takes the copy: its own delay differs by design, which is no misalignment.
    model.SetDeviceSettings (right, cadrin.settings[0].second);
    // No window left, the link still wanted and no failure logged: the 1.0 against 3.0 ms delay
    // difference is not counted against the copy under the lock.
    EXPECT_EQ (main->GetAlertWindow(), nullptr);
    EXPECT_TRUE (static_cast<bool> (model.GetProperty (AppStateIds::WantLinkButtonOn, false)));
    EXPECT_EQ (CountLog ("I/O ERROR: Copying Settings"), 0);
}

TEST_F (MainAlerts, TheCheckWithoutItsWindowOrItsSettingsOnlyClearsThePendingCopy)
{
    auto l = CadrinDefaults();
    auto r = CadrinDefaults();
    l.active_voice = 2;
    StartPair (l, r);
    model.SetProperty (AppStateIds::WantLinkButtonOn, true);

    // The user closes the window before the speaker answers.
    main->ShowAlertWindow (Windows::ControlsMisalignment);
    // The left differs from the right by voice 2, so the copy has something to send.
    Click (*AlertButton ("CopyLeftToRight"));
    ASSERT_TRUE (main->IsAlignmentCopyPending());
    Click (*AlertButton ("CloseButton"));
    ASSERT_EQ (main->GetAlertWindow(), nullptr);
    EXPECT_FALSE (main->IsAlignmentCopyPending()) << "the copy went with its window";

    // A window opened again, with no copy made from it, is not closed by the old copy's answer.
    main->ShowAlertWindow (Windows::ControlsMisalignment);
    // The right answering with its old settings would judge a pending copy as failed; here none is
    // pending, so nothing is logged, the link stays wanted and the new window stays open.
    model.SetDeviceSettings (right, r);
    EXPECT_FALSE (main->IsAlignmentCopyPending());
    EXPECT_NE (main->GetAlertWindow(), nullptr);
    EXPECT_TRUE (static_cast<bool> (model.GetProperty (AppStateIds::WantLinkButtonOn, false)));
    EXPECT_EQ (CountLog ("I/O ERROR: Copying Settings"), 0);
    // Closed directly so the third part starts from a fresh window.
    main->CloseAlertWindow();

    // The source's settings are gone before the target answers.
    main->ShowAlertWindow (Windows::ControlsMisalignment);
    Click (*AlertButton ("CopyLeftToRight"));
    ASSERT_TRUE (main->IsAlignmentCopyPending());
    // Removing the left's cached data leaves the check nothing to compare the right's answer with.
    model.RemoveCachedData (left);
    model.SetDeviceSettings (right, r);
    // The pending copy is dropped without being judged: no failure log and the link wish
    // untouched.
    EXPECT_FALSE (main->IsAlignmentCopyPending());
    EXPECT_NE (main->GetAlertWindow(), nullptr) << "the window stays for the user";
    EXPECT_TRUE (static_cast<bool> (model.GetProperty (AppStateIds::WantLinkButtonOn, false)));
    EXPECT_EQ (CountLog ("I/O ERROR: Copying Settings"), 0);
}

TEST_F (MainAlerts, ACopyIsJudgedWhenItsTargetReportsNotBefore)
{
    auto l = CadrinDefaults();
    auto r = CadrinDefaults();
    l.active_voice = 2;
    l.remote_voice_button = { 1, 2, 3, 4 };
    r.active_voice = 5;
    StartPair (l, r);
    model.SetProperty (AppStateIds::WantLinkButtonOn, true);
    // Type 3 is set so a successful check has an alert to clear; it is set again at the end of
    // each case.
    main->SetTopBarAlert (Windows::ControlsMisalignment);

    struct Case
    {
        const char* copy;
        DeviceInfo source, target;
        Main::CadrinSettings sourceSettings;
    };

    // Both directions run with source and target swapped, so the rule is checked each way.
    const Case cases[] = { { "CopyLeftToRight", left, right, l }, { "CopyRightToLeft", right, left, r } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.copy);
        // The link wish and both caches are restored per case, since the previous case's
        // successful copy overwrote the target's cached settings.
        model.SetProperty (AppStateIds::WantLinkButtonOn, true);
        model.SetDeviceSettings (left, l);
        model.SetDeviceSettings (right, r);
        cadrin.Clear();
        main->ShowAlertWindow (Windows::ControlsMisalignment);
        Click (*AlertButton (c.copy));
        ASSERT_EQ (cadrin.settings.size(), 1u);
        ASSERT_EQ (cadrin.settings[0].first, c.target);

        // The source reports first, unchanged: the copy is not judged by it.
        model.SetDeviceSettings (c.source, c.sourceSettings);
        EXPECT_TRUE (main->IsAlignmentCopyPending());
        EXPECT_NE (main->GetAlertWindow(), nullptr);
        EXPECT_EQ (CountLog ("I/O ERROR: Copying Settings"), 0);
        EXPECT_TRUE (static_cast<bool> (model.GetProperty (AppStateIds::WantLinkButtonOn, false)));

        // Then the target reports what it took: the copy worked.
        model.SetDeviceSettings (c.target, cadrin.settings[0].second);
        EXPECT_FALSE (main->IsAlignmentCopyPending());
        EXPECT_EQ (main->GetAlertWindow(), nullptr);
        EXPECT_EQ (model.currentAlertType, 0);
        EXPECT_EQ (CountLog ("I/O ERROR: Copying Settings"), 0);
        EXPECT_TRUE (static_cast<bool> (model.GetProperty (AppStateIds::WantLinkButtonOn, false)));
        // The successful check cleared the alert to 0, so type 3 is set again for the next case.
        main->SetTopBarAlert (Windows::ControlsMisalignment);
    }
}

TEST_F (MainAlerts, TurnOffLinkAndCopyButtonsWithoutAPair)
{
    // Only the left has cached settings and only the left is started, so there is no pair.
    model.SetDeviceSettings (left, CadrinDefaults());
    Start (left);
    model.SetProperty (AppStateIds::WantLinkButtonOn, true);
    main->ShowAlertWindow (Windows::LinkMisalignment);

    // One side empty: the copy buttons do nothing.
    Click (*AlertButton ("CopyLeftToRight"));
    EXPECT_TRUE (cadrin.settings.empty() && cadrin.muteDim.empty());
    EXPECT_FALSE (main->IsAlignmentCopyPending());

    // TurnOffLink still works without a pair, unlike the copy buttons.
    Click (*AlertButton ("TurnOffLink"));
    EXPECT_FALSE (static_cast<bool> (model.GetProperty (AppStateIds::WantLinkButtonOn, true)));
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::LinkToggleState, "1"), "0");
    EXPECT_EQ (main->GetAlertWindow(), nullptr);
    EXPECT_EQ (CountLog ("Turning Off Link"), 1);
}

TEST_F (MainAlerts, ConnectionErrorWindowsNeverStack)
{
    Start();
    main->ShowConnectionErrorAlert (Windows::ControlsMisalignment, Speaker (137, "SN-X"));
    EXPECT_EQ (main->GetModalAlertWindow(), nullptr) << "only type 4 opens it";

    // Two type 4 errors in a row: the second replaces the first window, and its text names the
    // later serial, SN-B.
    main->ShowConnectionErrorAlert (Windows::FailureMode, Speaker (137, "SN-A"));
    main->ShowConnectionErrorAlert (Windows::FailureMode, Speaker (137, "SN-B"));
    auto* window = main->GetModalAlertWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (view->GetNumModalWindows(), 1) << "the first window was closed";
    EXPECT_EQ (window->getName(), "Device connection error");

    // The label is found through the content's builder by its id; the cast yields null if the
    // component is not a Label.
    auto* description = dynamic_cast<juce::Label*> (window->GetContent().GetBuilder()->FindComponent ("DescriptionLabel"));
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->getText(), "Unable to connect to the speaker SN-B\nPlease turn off and on the speaker and try again.\n"
                                       "If the problem persists, please contact support.");

    // Paints the whole view with the window in front and saves it to the test output folder;
    // nothing is asserted on the image.
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR), "main-connection-error",
                              calyra::testing::PaintComponent (*view));

    // Its button closes it, and the click's dispatch never touches the deleted window.
    auto* ok = dynamic_cast<juce::Button*> (window->GetContent().GetBuilder()->FindComponent ("CancelButton"));
    ASSERT_NE (ok, nullptr);
    Click (*ok);
    // The modal window pointer is reset to null once its own button has closed the window.
    EXPECT_EQ (main->GetModalAlertWindow(), nullptr);
    EXPECT_EQ (view->GetNumModalWindows(), 0);
}

// Snapshot only: opens the type 3 window, checks it exists and saves the painted view.
TEST_F (MainAlerts, SnapshotOfAlertWindow3)
{
    Start();
    main->ShowAlertWindow (Windows::ControlsMisalignment);
    ASSERT_NE (main->GetAlertWindow(), nullptr);
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR), "main-alert-window-3",
                              calyra::testing::PaintComponent (*view));
}
