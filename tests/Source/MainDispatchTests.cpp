// The main controller's widget dispatch and slider drags, worked as a user would.

#include "MainPartsTestSupport.h"

#include <Calyra_SettingsWindow.h>
#include <Calyra_UserSettings.h>

using namespace calyra::testing::mainparts;
using namespace Corvane::Products::Calyra;
using Corvane::Products::Calyra::Controllers::Main;
using calyra::testing::MakeMouseEvent;
using calyra::testing::PumpMessagesUntil;

namespace
{
// Drives the main controller through its attached widgets the way a user would, with clicks,
// slider drags and mouse presses. Each test then checks what reaches the speakers through the
// cadrin recorder, what the model holds and which user settings are written. Most tests put device
// settings in the model, start the controller with one, two or no speakers, and clear the recorder
// so that only the sends caused by the test remain. A slider value counts as sent only on release,
// so the Drag helper wraps each value change in a press and a release. Where the recorder holds
// several entries, their order is checked: the clicked or dragged side comes first.
class MainDispatch : public MainParts
{
protected:
    // Gives the pair different input delays, 1 and 2 ms, so a test can tell whether the right
    // speaker kept its own delay. It also turns the left speaker's standby on at 60 minutes. The
    // recorder is cleared after Start so that sends made while starting are not counted.
    void StartPair()
    {
        auto l = CadrinDefaults();
        auto r = CadrinDefaults();
        l.input_delay_ms = 1.0f;
        r.input_delay_ms = 2.0f;
        l.auto_standby_enable = 1;
        l.auto_standby_timeout_min = 60;
        model.SetDeviceSettings (left, l);
        model.SetDeviceSettings (right, r);
        Start (left, right);
        cadrin.Clear();
    }

    /** Drags the slider from its value to the new one with the mouse, as a user would. */
    void Drag (juce::Slider& slider, double value)
    {
        // The press and the release both land on the slider's centre, so the position decides
        // nothing; the value comes from setValue between them. The first test shows that a value
        // set without this press and release sends nothing, so every send checked in this file
        // comes from the release.
        const auto from = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown (MakeMouseEvent (slider, from, juce::ModifierKeys::leftButtonModifier));
        slider.setValue (value, juce::sendNotificationSync);
        slider.mouseUp (MakeMouseEvent (slider, from, juce::ModifierKeys(), true));
    }
};
} // namespace

TEST_F (MainDispatch, StandbySliderShowsItsOffLabelAndSendsOnlyWhenReleased)
{
    StartPair();
    auto* slider = Widget<juce::Slider> ("StandbySliderL");
    auto* offLabel = Widget ("StandbySliderLOFFLabel");
    ASSERT_TRUE (slider != nullptr && offLabel != nullptr);

    // Moving to 0 shows the label, the drag's start hides it; nothing is sent while it moves.
    slider->setValue (0.0, juce::sendNotificationSync);
    EXPECT_TRUE (offLabel->isVisible());
    slider->setValue (45.0, juce::sendNotificationSync);
    EXPECT_FALSE (offLabel->isVisible());
    slider->setValue (0.0, juce::sendNotificationSync);
    EXPECT_TRUE (cadrin.settings.empty());

    // Released at 0, standby goes out switched off (enable 0), while the timeout keeps the 60
    // minutes from StartPair rather than becoming 0.
    Drag (*slider, 0.0);
    ASSERT_FALSE (cadrin.settings.empty());
    EXPECT_EQ (cadrin.settings.front().first, left);
    EXPECT_EQ (cadrin.settings.front().second.auto_standby_enable, 0);
    EXPECT_EQ (cadrin.settings.front().second.auto_standby_timeout_min, 60);

    cadrin.Clear();
    // Released at 30, standby is switched back on and the slider value becomes the timeout.
    Drag (*slider, 30.0);
    ASSERT_FALSE (cadrin.settings.empty());
    EXPECT_EQ (cadrin.settings.front().second.auto_standby_enable, 1);
    EXPECT_EQ (cadrin.settings.front().second.auto_standby_timeout_min, 30);
}

TEST_F (MainDispatch, StandbyIsHeldInTheModelBeforeItIsSentSoTheNextChangeIsNotLost)
{
    StartPair();   // the left speaker: standby on, 60 minutes
    // With the link off only the left speaker is sent to, so exactly one entry is expected per
    // release.
    model.SetProperty (AppStateIds::WantLinkButtonOn, false);
    auto* slider = Widget<juce::Slider> ("StandbySliderL");
    ASSERT_NE (slider, nullptr);

    // No speaker answers here: what the model holds comes from the slider alone.
    Drag (*slider, 30.0);
    const auto* held = model.GetDeviceSettings<Corvane::HW::CadrinFamily> (left);
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (held->auto_standby_enable, 1);
    EXPECT_EQ (held->auto_standby_timeout_min, 30);
    ASSERT_EQ (cadrin.settings.size(), 1u);
    EXPECT_EQ (cadrin.settings[0].second.auto_standby_timeout_min, 30);

    // Back to the first time-out before any echo: it is sent all the same.
    cadrin.Clear();
    // 60 is the value StartPair gave the speaker, but it differs from the 30 the model now holds
    // after the first drag, so the release still sends it.
    Drag (*slider, 60.0);
    ASSERT_EQ (cadrin.settings.size(), 1u);
    EXPECT_EQ (cadrin.settings[0].first, left);
    EXPECT_EQ (cadrin.settings[0].second.auto_standby_enable, 1);
    EXPECT_EQ (cadrin.settings[0].second.auto_standby_timeout_min, 60);
    held = model.GetDeviceSettings<Corvane::HW::CadrinFamily> (left);
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (held->auto_standby_timeout_min, 60);
}

TEST_F (MainDispatch, TwoQuickStandbyChangesOnALinkedPairReachBothSpeakersAndRaiseNoWindow)
{
    // A linked pair aligned at 60 minutes; no speaker answers, as when two releases come before
    // the first echo. Under the right delay lock the right speaker keeps its own delay, which
    // does not misalign the pair.
    struct Case
    {
        const char* name;
        bool rightDelayLock;
        float rightDelay;
    };

    // In the first case the right delay matches the left at 1 ms. In the second it is 2 ms, kept
    // apart by the right lock.
    const Case cases[] = { { "no delay lock", false, 1.0f }, { "right delay lock", true, 2.0f } };

    model.SetDeviceSettings (left, CadrinDefaults());
    model.SetDeviceSettings (right, CadrinDefaults());
    Start (left, right);
    auto* slider = Widget<juce::Slider> ("StandbySliderL");
    ASSERT_NE (slider, nullptr);

    for (const auto& c : cases)
    {
        auto l = CadrinDefaults();
        l.input_delay_ms = 1.0f;
        l.auto_standby_enable = 1;
        l.auto_standby_timeout_min = 60;
        auto r = l;
        r.input_delay_ms = c.rightDelay;
        // Each case rewrites both speakers' settings in the model before it drags, so it starts
        // from 60 minutes whatever the previous case sent.
        model.SetDeviceSettings (left, l);
        model.SetDeviceSettings (right, r);
        model.SetProperty (AppStateIds::WantLinkButtonOn, true);
        model.SetProperty (AppStateIds::WantDelayLockR, c.rightDelayLock);
        // Alignment is asserted before any drag, so a failure inside the loop comes from the drags
        // and not from the setup.
        ASSERT_TRUE (main->GetDeviceManager()->ValidateControlsAlignment()) << c.name;

        for (const int minutes : { 30, 60 })
        {
            cadrin.Clear();
            // Going 60, 30, 60 with no echo in between gives the two quick changes. Each release
            // must send to both speakers, left first.
            Drag (*slider, minutes);
            ASSERT_EQ (cadrin.settings.size(), 2u) << c.name << ", " << minutes << " min";
            EXPECT_EQ (cadrin.settings[0].first, left);
            EXPECT_EQ (cadrin.settings[1].first, right);
            // The right entry carries the right speaker's own delay: 1 ms without the lock, 2 ms
            // under the right lock.
            EXPECT_FLOAT_EQ (cadrin.settings[1].second.input_delay_ms, c.rightDelay) << c.name;

            for (const auto& [device, sent] : cadrin.settings)
            {
                EXPECT_EQ (sent.auto_standby_enable, 1) << c.name;
                EXPECT_EQ (sent.auto_standby_timeout_min, minutes) << c.name;
            }

            EXPECT_EQ (main->GetAlertWindow(), nullptr) << c.name << ", " << minutes << " min: the pair is aligned";
        }

        // What was sent is what the model holds for each speaker.
        for (const auto& [device, delay] : { std::pair (left, 1.0f), std::pair (right, c.rightDelay) })
        {
            // The last release was at 60, so the model holds 60 minutes for both speakers, and
            // each speaker's delay is left untouched.
            const auto* held = model.GetDeviceSettings<Corvane::HW::CadrinFamily> (device);
            ASSERT_NE (held, nullptr);
            EXPECT_EQ (held->auto_standby_timeout_min, 60) << c.name;
            EXPECT_FLOAT_EQ (held->input_delay_ms, delay) << c.name;
        }
    }

    // The count covers both cases, so neither case may have logged an alignment failure.
    EXPECT_EQ (CountLog ("Controls alignment validation failed"), 0);
}

TEST_F (MainDispatch, TheDelayLockStillsItsSliderAtOnceWithOneSpeakerOrAnAlignedPair)
{
    model.SetDeviceSettings (left, CadrinDefaults());
    model.SetDeviceSettings (right, CadrinDefaults());
    // Only the left speaker is started. The right one has settings in the model but becomes
    // current only in the second stage.
    Start (left);
    model.SetProperty (AppStateIds::WantLinkButtonOn, false);
    auto* lock = Widget<juce::Button> ("DelayLockButtonL");
    auto* slider = Widget ("DelaySliderL");
    ASSERT_TRUE (lock != nullptr && slider != nullptr);

    // Neither case raises an alert, so no refresh of the view sets the slider right afterwards.
    const auto takesTheMouse = [slider]
    {
        bool clicks = false, childClicks = false;
        slider->getInterceptsMouseClicks (clicks, childClicks);
        return clicks;
    };

    for (const auto* stage : { "one speaker", "an aligned unlinked pair" })
    {
        // The second stage makes the right speaker current, which turns the one-speaker case into
        // an unlinked pair.
        if (juce::String (stage) != "one speaker")
            model.SetProperty (AppStateIds::CurrentDeviceR, right.ToVar());

        ASSERT_TRUE (takesTheMouse()) << stage;
        Click (*lock);
        // The default passed to GetProperty is the opposite of the expected value, so a property
        // that was never set fails the check.
        EXPECT_TRUE (static_cast<bool> (model.GetProperty (AppStateIds::WantDelayLockL, false))) << stage;
        EXPECT_FALSE (takesTheMouse()) << stage << ": a locked delay slider ignores the mouse";
        Click (*lock);
        EXPECT_FALSE (static_cast<bool> (model.GetProperty (AppStateIds::WantDelayLockL, true))) << stage;
        EXPECT_TRUE (takesTheMouse()) << stage << ": unlocked, it takes the mouse again";
    }

    // The lock was clicked on and then off in both stages, so the stored setting ends at "0". The
    // default of "1" makes a setting that was never written fail.
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::LockDelayL, "1"), "0");
}

TEST_F (MainDispatch, DelaySliderReleasedGoesToBothLinkedSpeakersUnlessLocked)
{
    StartPair();
    model.SetProperty (AppStateIds::WantLinkButtonOn, true);
    auto* slider = Widget<juce::Slider> ("DelaySliderL");
    ASSERT_NE (slider, nullptr);

    // With the link on, one left drag sends the same 4.25 ms to the left speaker and then to the
    // right.
    Drag (*slider, 4.25);
    ASSERT_EQ (cadrin.settings.size(), 2u);
    EXPECT_EQ (cadrin.settings[0].first, left);
    EXPECT_FLOAT_EQ (cadrin.settings[0].second.input_delay_ms, 4.25f);
    EXPECT_EQ (cadrin.settings[1].first, right);
    EXPECT_FLOAT_EQ (cadrin.settings[1].second.input_delay_ms, 4.25f);

    // The right lock: the lock button, its setting, and the right speaker keeps its delay.
    auto* lock = Widget<juce::Button> ("DelayLockButtonR");
    ASSERT_NE (lock, nullptr);
    Click (*lock);
    EXPECT_TRUE (static_cast<bool> (model.GetProperty (AppStateIds::WantDelayLockR, false)));
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::LockDelayR, "0"), "1");
    // Both flags start true, so the check passes only if the call clears both.
    bool clicks = true, childClicks = true;
    Widget ("DelaySliderR")->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks) << "a locked delay slider ignores the mouse";

    cadrin.Clear();
    // The left speaker takes the new 6 ms. The right one still gets an entry, but it carries the 2
    // ms it was given in StartPair.
    Drag (*slider, 6.0);
    ASSERT_EQ (cadrin.settings.size(), 2u);
    EXPECT_FLOAT_EQ (cadrin.settings[0].second.input_delay_ms, 6.0f);
    EXPECT_EQ (cadrin.settings[1].first, right);
    EXPECT_FLOAT_EQ (cadrin.settings[1].second.input_delay_ms, 2.0f);
}

TEST_F (MainDispatch, LinkButtonStoresTheWishAndTheSetting)
{
    StartPair();
    auto* link = Widget<juce::Button> ("LinkButton");
    ASSERT_NE (link, nullptr);

    // The state is set without a notification, so the controller's handler first runs on the click
    // below, which toggles the button off.
    link->setToggleState (true, juce::dontSendNotification);
    Click (*link);   // toggles off
    EXPECT_FALSE (static_cast<bool> (model.GetProperty (AppStateIds::WantLinkButtonOn, true)));
    // The default given here is the opposite of the expected value, so only a setting that was
    // written passes.
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::LinkToggleState, "1"), "0");
    Click (*link);
    EXPECT_TRUE (static_cast<bool> (model.GetProperty (AppStateIds::WantLinkButtonOn, false)));
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::LinkToggleState, "0"), "1");
}

TEST_F (MainDispatch, CalibrationOnOffTogglesTheSideFirstAndTheOtherOnlyWhenLinked)
{
    StartPair();

    struct Case
    {
        const char* button;
        bool linked;
        std::vector<DeviceInfo> expected;
    };

    // Each button sends to its own side first, and the other side follows only when linked. A
    // linked click therefore gives two entries and an unlinked one gives one.
    const Case cases[] = {
        { "CalibOnOffButtonR", true, { right, left } },
        { "CalibOnOffButtonR", false, { right } },
        { "CalibOnOffButtonL", true, { left, right } },
        { "CalibOnOffButtonL", false, { left } },
    };

    for (const auto& c : cases)
    {
        model.SetProperty (AppStateIds::WantLinkButtonOn, c.linked);
        cadrin.Clear();
        Click (*Widget<juce::Button> (c.button));
        ASSERT_EQ (cadrin.settings.size(), c.expected.size()) << c.button << " linked " << c.linked;

        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (cadrin.settings[i].first, c.expected[i]) << c.button;
            EXPECT_EQ (cadrin.settings[i].second.active_preset, 1) << "flat becomes calibrated";
        }
    }
}

TEST_F (MainDispatch, IdentifyAndContourButtonsBySide)
{
    model.SetDeviceSettings (left, CadrinDefaults());
    // Only the left speaker is started, so the right identify and contour buttons act on an empty
    // side.
    Start (left);

    Click (*Widget<juce::Button> ("IdentifyButtonL"));
    Click (*Widget<juce::Button> ("IdentifyButtonR"));   // no right speaker
    ASSERT_EQ (cadrin.identified.size(), 1u);
    EXPECT_EQ (cadrin.identified[0], left);

    // A contour button on the empty side still switches the other side's button off.
    auto* contourL = Widget<juce::Button> ("ContourButtonL");
    auto* contourR = Widget<juce::Button> ("ContourButtonR");
    // Both contour buttons are set on without a notification, so the click below is the only event
    // that is dispatched.
    contourL->setToggleState (true, juce::dontSendNotification);
    contourR->setToggleState (true, juce::dontSendNotification);
    Click (*contourR);
    EXPECT_FALSE (contourL->getToggleState());
}

TEST_F (MainDispatch, EveryEventClearsTheIgnoredBackgroundClickAndUnknownRemoteNumbersAreIgnored)
{
    StartPair();

    // A press on a combo box marks the next background click as its own.
    auto* combo = Widget<juce::ComboBox> ("ContourComboL");
    ASSERT_NE (combo, nullptr);
    // The press goes to the controller's own mouseDown, with the event built against the combo
    // box; that is what sets the flag.
    main->mouseDown (MakeMouseEvent (*combo, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (main->IsIgnoringNextBackgroundClick());

    // Any widget event clears it, also one the dispatch does not serve.
    juce::TextButton stray ("stray");
    stray.setComponentID ("NoSuchWidget");
    view->addAndMakeVisible (stray);
    // Attaching again after adding the stray button lets the controller see it, so its click
    // reaches the dispatch even though no handler matches its ID.
    main->AttachWidgets (*view);
    Click (stray);
    EXPECT_FALSE (main->IsIgnoringNextBackgroundClick());

    juce::TextButton seventh ("7");
    // The dispatch does not serve this remote number, so the click must log no remote press.
    seventh.setComponentID ("RemoteButton7");
    view->addAndMakeVisible (seventh);
    main->AttachWidgets (*view);
    Click (seventh);
    EXPECT_EQ (CountLog ("Pressed remote button"), 0);
    // The widgets are detached and both stack buttons removed before they are destroyed at the end
    // of the test, so neither the controller nor the view keeps a pointer to them.
    main->DetachWidgets (*view);
    view->removeChildComponent (&stray);
    view->removeChildComponent (&seventh);
}

TEST_F (MainDispatch, SettingsWindowCarriesTheForceUpdateToggleAndDetachesWhenClosed)
{
    // Started with no speaker, so the session page has nothing to save.
    Start();
    auto* settings = dynamic_cast<juce::Button*> (main->GetTopBar()->GetBuilder()->FindComponent ("Settings"));
    ASSERT_NE (settings, nullptr);
    Click (*settings);
    ASSERT_EQ (view->GetNumModalWindows(), 1);

    Windows::SettingsWindow* window = nullptr;

    // Scans the view's children for the settings window. If more than one matches, the last one
    // found is used.
    for (auto* child : view->getChildren())
        if (auto* found = dynamic_cast<Windows::SettingsWindow*> (child))
            window = found;

    ASSERT_NE (window, nullptr);
    auto& page = window->GetSessionComponent();
    auto* save = page.FindChild ("SaveSession");
    ASSERT_NE (save, nullptr);
    EXPECT_FALSE (save->isEnabled()) << "no speaker to save";

    auto* toggle = dynamic_cast<juce::Button*> (page.FindChild ("ForceFWUpdateToggle"));
    ASSERT_NE (toggle, nullptr);
    EXPECT_FALSE (toggle->getToggleState());
    // The click flips the toggle on, and the controller's flag must follow it.
    Click (*toggle);
    EXPECT_EQ (main->IsForcingFirmwareUpdate(), toggle->getToggleState());
    EXPECT_TRUE (main->IsForcingFirmwareUpdate());

    window->closeButtonPressed();
    EXPECT_EQ (view->GetNumModalWindows(), 0);

    // Reopened, the window shows the wish kept.
    Click (*settings);
    // After reopening, every settings window found among the children must show the toggle still
    // on, the state the controller kept.
    for (auto* child : view->getChildren())
        if (auto* found = dynamic_cast<Windows::SettingsWindow*> (child))
        {
            EXPECT_TRUE (dynamic_cast<juce::Button*> (found->GetSessionComponent().FindChild ("ForceFWUpdateToggle"))->getToggleState());
        }
}

TEST_F (MainDispatch, ContourPresetKeepsRoomCorrectionUnlessDeskIsChosen)
{
    auto settings = CadrinDefaults();
    // The speaker starts calibrated (preset 1) with a 2.5 ms delay, so the loop can show that
    // presets change the filters but leave the delay alone.
    settings.active_preset = 1;
    settings.input_delay_ms = 2.5f;
    model.SetDeviceSettings (left, settings);
    Start (left);
    cadrin.Clear();

    const auto rows = GetCadrinContourPresets();
    int checked = 0;

    for (const auto& row : rows)
    {
        cadrin.Clear();
        // A preset id is the row index plus one. A row whose preset is 2 sends active preset 2,
        // and every other row sends 1.
        main->ApplyContourPreset (row.index + 1, left);
        ASSERT_EQ (cadrin.settings.size(), 1u) << row.name;

        const auto& sent = cadrin.settings.front().second;
        EXPECT_EQ (cadrin.settings.front().first, left);
        EXPECT_EQ (sent.active_preset, row.preset == 2 ? 2 : 1) << row.name;
        EXPECT_FLOAT_EQ (sent.hpf_frequency, (float) row.hpf) << row.name;
        EXPECT_FLOAT_EQ (sent.low_filter.gain_db, row.low.gain) << row.name;
        EXPECT_FLOAT_EQ (sent.desk_filter.frequency, row.desk.frequency) << row.name;
        EXPECT_FLOAT_EQ (sent.input_delay_ms, 2.5f) << "not part of a preset";
        ++checked;
    }

    EXPECT_EQ (checked, (int) rows.size());

    // An id of no row ("Custom") sends nothing.
    cadrin.Clear();
    // 99 matches no row, and device 183 "SN-X" was never started, so neither call sends anything.
    main->ApplyContourPreset (99, left);
    main->ApplyContourPreset (1, DeviceInfo (183, "SN-X"));
    EXPECT_TRUE (cadrin.settings.empty());
}
