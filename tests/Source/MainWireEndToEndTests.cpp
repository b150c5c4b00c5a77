// The main view's controls worked as a user would, with two simulated speakers behind the real
// middleware, and checked on the wire: what each speaker received and now holds, and the settings
// the application stored.

#include "MainStackHarness.h"

#include <Calyra_CustomAlertWindow.h>
#include <Calyra_FirmwareUpdateWindow.h>
#include <Calyra_MainWindowComponent.h>
#include <Calyra_UserSettings.h>

#include <gtest/gtest.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::MainStack;
using calyra::testing::MakeMouseEvent;
using calyra::testing::PumpMessagesUntil;
using calyra::sim::SpeakerSim;
namespace cs = corvane::shared;

namespace
{
using calyra::testing::outputFolder;

using GlobalSettings = cs::Cadrin::msg::device::GlobalSettings;
using Settings = cs::Cadrin::Settings;
using MuteDim = cs::Cadrin::msg::audio::AudioMuteDim;
using Cadrin = Corvane::HW::CadrinFamily;

constexpr int deadlineMs = 20000;
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

/** What the speaker now holds; the simulator stores every settings write it takes. */
Settings Stored (const SpeakerSim& speaker)
{
    const auto state = speaker.state<GlobalSettings>();
    return state != nullptr ? state->settings : Settings {};
}

MuteDim StoredMuteDim (const SpeakerSim& speaker)
{
    const auto state = speaker.state<MuteDim>();
    return state != nullptr ? *state : MuteDim {};
}

std::vector<Settings> SettingsWritten (const SpeakerSim& speaker)
{
    return MainStack::SettingsWritten<GlobalSettings> (speaker);
}

juce::String UserSetting (const juce::Identifier& key)
{
    return Models::GetUserSetting (key, "unset");
}

class MainWire : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (stack.Start());
        ASSERT_TRUE (stack.ConnectBoth()) << "the two speakers were not chosen and identified";
        leftDevice = stack.Side (AppStateIds::CurrentDeviceL);
        rightDevice = stack.Side (AppStateIds::CurrentDeviceR);
        ASSERT_TRUE (PumpMessagesUntil ([&] { return Cached (leftDevice) != nullptr && Cached (rightDevice) != nullptr; }, deadlineMs));
        ASSERT_TRUE (calyra::testing::DrainMessages());
        ClearReceived();
    }

    const Settings* Cached (const Corvane::HW::DeviceInfo& device) const
    {
        return stack.model->GetDeviceSettings<Cadrin> (device);
    }

    void ClearReceived()
    {
        stack.left->clearReceived();
        stack.right->clearReceived();
    }

    /** Waits until both speakers hold what the check wants and the model has their reports. */
    bool WaitBoth (const std::function<bool (const Settings&)>& leftWanted, const std::function<bool (const Settings&)>& rightWanted)
    {
        return PumpMessagesUntil ([&]
        {
            const auto* l = Cached (leftDevice);
            const auto* r = Cached (rightDevice);
            return leftWanted (Stored (*stack.left)) && rightWanted (Stored (*stack.right)) && l != nullptr
                   && r != nullptr && leftWanted (*l) && rightWanted (*r);
        }, deadlineMs);
    }

    /** Every request queued so far for the speaker has reached it: a read queued behind them
        (the proxy serves its queues in order) has arrived. */
    bool Flush (SpeakerSim& speaker)
    {
        const auto& device = &speaker == stack.left.get() ? leftDevice : rightDevice;
        const auto readsBefore = Reads (speaker);
        stack.main->GetDeviceManager()->GetFamilyManager (Cadrin())->TriggerGetMuteDimState (device);
        return PumpMessagesUntil ([&] { return Reads (speaker) > readsBefore; }, deadlineMs);
    }

    /** The reads of the mute and dim state the speaker was asked for. */
    static size_t Reads (const SpeakerSim& speaker)
    {
        return MainStack::Reads (speaker, MuteDim::id);
    }

    void SetLink (bool on)
    {
        auto* link = stack.Widget<juce::Button> ("LinkButton");
        ASSERT_NE (link, nullptr);

        if (link->getToggleState() != on)
        {
            ASSERT_TRUE (stack.Click ("LinkButton"));
            EXPECT_EQ (UserSetting (AppStateIds::LinkToggleState), on ? "1" : "0");
        }

        ASSERT_EQ (static_cast<bool> (stack.model->GetProperty (AppStateIds::WantLinkButtonOn, ! on)), on);
    }

    /** Presses the slider's thumb, drags it to the value's place and lets go; the value it was
        let go at is put in released. (Until the speakers report the new value, a refresh of the
        panel shows the value they last reported.) */
    void DragWithMouse (const juce::String& id, double value, double* released = nullptr)
    {
        auto* slider = stack.Widget<juce::Slider> (id);
        ASSERT_NE (slider, nullptr) << id;

        const auto y = slider->getHeight() * 0.5f;
        const juce::Point<float> from (static_cast<float> (slider->getPositionOfValue (slider->getValue())), y);
        const juce::Point<float> to (static_cast<float> (slider->getPositionOfValue (value)), y);

        slider->mouseDown (MakeMouseEvent (*slider, from, leftButton));
        slider->mouseDrag (MakeMouseEvent (*slider, (from + to) * 0.5f, leftButton, true, 1, from));
        slider->mouseDrag (MakeMouseEvent (*slider, to, leftButton, true, 1, from));
        slider->mouseUp (MakeMouseEvent (*slider, to, {}, true, 1, from));

        if (released != nullptr)
            *released = slider->getValue();

        ASSERT_TRUE (calyra::testing::DrainMessages());
    }

    juce::Button* AlertButton (const juce::String& id) const
    {
        auto* window = stack.main->GetAlertWindow();
        auto* content = window != nullptr ? window->GetContent() : nullptr;
        return content != nullptr ? dynamic_cast<juce::Button*> (content->findChildWithID (id)) : nullptr;
    }

    /** The type of the open alert window; -1 when none is open. */
    int OpenAlertType() const
    {
        auto* window = stack.main->GetAlertWindow();
        return window != nullptr ? window->GetType() : -1;
    }

    int ModalWindows() const
    {
        auto* collector = dynamic_cast<Corvane::Plexa::ModalWindowCollector*> (stack.view);
        return collector != nullptr ? collector->GetNumModalWindows() : -1;
    }

    MainStack stack;
    Corvane::HW::DeviceInfo leftDevice, rightDevice;
};
} // namespace

//==============================================================================
TEST_F (MainWire, EachIdentifyButtonReachesOnlyItsOwnSpeaker)
{
    struct Row { const char* button; SpeakerSim* target; SpeakerSim* other; };
    const Row rows[] = { { "IdentifyButtonL", stack.left.get(), stack.right.get() },
                         { "IdentifyButtonR", stack.right.get(), stack.left.get() } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.button);
        const auto targetBefore = row.target->identifyCount();
        const auto otherBefore = row.other->identifyCount();

        ASSERT_TRUE (stack.Click (row.button));
        ASSERT_TRUE (PumpMessagesUntil ([&] { return row.target->identifyCount() == targetBefore + 1; }, deadlineMs));
        ASSERT_TRUE (Flush (*row.other) && Flush (*row.target));

        EXPECT_EQ (row.target->identifyCount(), targetBefore + 1);
        EXPECT_EQ (row.other->identifyCount(), otherBefore);
    }
}

TEST_F (MainWire, CalibrationOnOffAndTheLinkButton)
{
    // Linked, either side's button switches the room correction of both; unlinked, of its own side.
    struct Row { bool linked; const char* button; int left, right; };
    const Row rows[] = { { true, "CalibOnOffButtonL", 1, 1 },
                         { true, "CalibOnOffButtonR", 0, 0 },
                         { false, "CalibOnOffButtonL", 1, 0 },
                         { false, "CalibOnOffButtonR", 1, 1 },
                         { false, "CalibOnOffButtonR", 1, 0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.button) + (row.linked ? " linked" : " unlinked"));
        SetLink (row.linked);

        ClearReceived();
        ASSERT_TRUE (stack.Click (row.button));
        ASSERT_TRUE (WaitBoth ([&] (const Settings& s) { return s.active_preset == row.left; },
                               [&] (const Settings& s) { return s.active_preset == row.right; }));
        ASSERT_TRUE (Flush (*stack.left) && Flush (*stack.right));

        // The unlinked side is not written at all.
        const auto leftSide = juce::String (row.button).endsWithChar ('L');
        EXPECT_EQ (SettingsWritten (*stack.left).size(), row.linked || leftSide ? 1u : 0u);
        EXPECT_EQ (SettingsWritten (*stack.right).size(), row.linked || ! leftSide ? 1u : 0u);

        EXPECT_EQ (stack.Widget<juce::Button> ("CalibOnOffButtonL")->getToggleState(), row.left == 1);
        EXPECT_EQ (stack.Widget<juce::Button> ("CalibOnOffButtonR")->getToggleState(), row.right == 1);
    }

    // The link wanted again finds the pair apart: the link window opens.
    SetLink (true);
    EXPECT_EQ (OpenAlertType(), Windows::LinkMisalignment);
}

TEST_F (MainWire, DelaySliderReleasedFollowsTheLinkAndTheRightLock)
{
    struct Row { bool linked; bool rightLocked; const char* slider; double value; bool leftTakes, rightTakes; };
    const Row rows[] = { { true, false, "DelaySliderL", 4.0, true, true },
                         { true, true, "DelaySliderL", 7.0, true, false },
                         { false, false, "DelaySliderR", 2.5, false, true },
                         { false, false, "DelaySliderL", 9.0, true, false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.slider) + " to " + juce::String (row.value));
        SetLink (row.linked);

        auto* lock = stack.Widget<juce::Button> ("DelayLockButtonR");
        ASSERT_NE (lock, nullptr);

        if (lock->getToggleState() != row.rightLocked)
        {
            ASSERT_TRUE (stack.Click ("DelayLockButtonR"));
            EXPECT_EQ (UserSetting (AppStateIds::LockDelayR), row.rightLocked ? "1" : "0");
        }

        const auto leftBefore = Stored (*stack.left).input_delay_ms;
        const auto rightBefore = Stored (*stack.right).input_delay_ms;
        double value = -1.0;
        DragWithMouse (row.slider, row.value, &value);
        const auto released = static_cast<float> (value);
        EXPECT_NEAR (released, row.value, 0.1);

        const auto leftWanted = row.leftTakes ? released : leftBefore;
        const auto rightWanted = row.rightTakes ? released : rightBefore;
        ASSERT_TRUE (WaitBoth ([&] (const Settings& s) { return s.input_delay_ms == leftWanted; },
                               [&] (const Settings& s) { return s.input_delay_ms == rightWanted; }))
            << "left " << Stored (*stack.left).input_delay_ms << ", right " << Stored (*stack.right).input_delay_ms;

        // The panel shows what the speakers now hold.
        auto* slider = stack.Widget<juce::Slider> (row.slider);
        EXPECT_TRUE (PumpMessagesUntil ([&] { return static_cast<float> (slider->getValue()) == released; }, deadlineMs));
    }
}

TEST_F (MainWire, StandbySliderReleasedAtZeroSwitchesAutoStandbyOffAndAtThirtyOnAgain)
{
    // Both speakers start with auto standby on at 30 minutes; the link carries the change across.
    ASSERT_EQ (Stored (*stack.left).auto_standby_enable, 1);
    ASSERT_EQ (Stored (*stack.left).auto_standby_timeout_min, 30);

    struct Row { int minutes; int enable; int timeout; bool offLabelShown; };
    const Row rows[] = { { 0, 0, 60, true }, { 30, 1, 30, false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.minutes);
        double released = -1.0;
        DragWithMouse ("StandbySliderL", row.minutes, &released);
        EXPECT_EQ (released, row.minutes);

        const auto wanted = [&] (const Settings& s)
        {
            return s.auto_standby_enable == row.enable && s.auto_standby_timeout_min == row.timeout;
        };

        ASSERT_TRUE (WaitBoth (wanted, wanted));
        auto* slider = stack.Widget<juce::Slider> ("StandbySliderL");
        auto* offLabel = stack.Widget<juce::Component> ("StandbySliderLOFFLabel");
        ASSERT_TRUE (slider != nullptr && offLabel != nullptr);
        EXPECT_TRUE (PumpMessagesUntil ([&] { return slider->getValue() == row.minutes && offLabel->isVisible() == row.offLabelShown; }, deadlineMs));
    }
}

TEST_F (MainWire, AContourPresetChosenInTheComboBoxReachesBothLinkedSpeakers)
{
    auto* combo = stack.Widget<juce::ComboBox> ("ContourComboL");
    ASSERT_NE (combo, nullptr);
    ASSERT_EQ (combo->getItemText (4), "Large Format Console");

    combo->setSelectedId (5, juce::sendNotificationSync);

    // The row's values: desk preset, FULL extension, a 1.5 dB low shelf at 80.0428 Hz, the desk
    // filter at -3 dB.
    const auto isPreset = [] (const Settings& s)
    {
        return s.active_preset == 2 && s.hpf_frequency == 5.0f && s.low_filter.frequency == 80.0428f
               && s.low_filter.gain_db == 1.5f && s.low_filter.q == 0.7071f && s.mid_filter.frequency == 2000.0f
               && s.mid_filter.gain_db == 0.0f && s.high_filter.frequency == 8000.0f && s.desk_filter.frequency == 180.0f
               && s.desk_filter.gain_db == -3.0f && s.desk_filter.q == 0.6f;
    };

    ASSERT_TRUE (WaitBoth (isPreset, isPreset));

    // What a preset does not hold stays as the speakers had it.
    EXPECT_EQ (Stored (*stack.left).active_voice, 0);
    EXPECT_EQ (Stored (*stack.left).auto_standby_timeout_min, 30);

    // Both combo boxes now name the preset the speakers hold.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return stack.Widget<juce::ComboBox> ("ContourComboR")->getSelectedId() == 5; }, deadlineMs));
    EXPECT_EQ (combo->getText(), "Large Format Console");
}

TEST_F (MainWire, RemoteButtonsActOnBothSpeakersAndTakeAFunctionFromTheRightClickMenu)
{
    // The speakers start with button 1 on voice 0, 2 dim, 3 mute, 4 TOVRA. A right click reaches
    // the main controller as the buttons' mouse listener; the menu is answered through its seam.
    const auto rightClick = [&] (const juce::String& id, const juce::String& item)
    {
        auto* button = stack.Widget<juce::Component> (id);
        ASSERT_NE (button, nullptr) << id;
        stack.PickMenuItemContaining (item);
        stack.main->mouseDown (MakeMouseEvent (*button, button->getLocalBounds().getCentre().toFloat(),
                                               juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
        stack.main->pickMenuItem = nullptr;
        ASSERT_TRUE (calyra::testing::DrainMessages());
    };

    // Right click on button 1: the voice "Comfort" (1) for both speakers.
    rightClick ("RemoteButton1", "Comfort");
    const auto comfortOnButton1 = [] (const Settings& s) { return s.remote_function_button[0] == 0 && s.remote_voice_button[0] == 1; };
    ASSERT_TRUE (WaitBoth (comfortOnButton1, comfortOnButton1));
    EXPECT_EQ (stack.Widget<juce::Label> ("RemoteFuncLabel1")->getText(), "Comfort");

    // Left clicks: each function performed on both speakers, and its button lit.
    struct Row { const char* button; std::function<bool (const SpeakerSim&)> done; };
    const Row rows[] = {
        { "RemoteButton1", [] (const SpeakerSim& s) { return Stored (s).active_voice == 1; } },
        { "RemoteButton3", [] (const SpeakerSim& s) { return StoredMuteDim (s).mute && ! StoredMuteDim (s).dim; } },
        { "RemoteButton2", [] (const SpeakerSim& s) { return StoredMuteDim (s).mute && StoredMuteDim (s).dim; } },
        { "RemoteButton4", [] (const SpeakerSim& s) { return Stored (s).active_preset == 1; } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.button);
        ASSERT_TRUE (stack.Click (row.button));
        ASSERT_TRUE (PumpMessagesUntil ([&] { return row.done (*stack.left) && row.done (*stack.right); }, deadlineMs));
        EXPECT_TRUE (PumpMessagesUntil ([&] { return stack.Widget<juce::Button> (row.button)->getToggleState(); }, deadlineMs));
    }

    // Right click on button 3: TOVRA in place of mute; a click on it now switches the room
    // correction off again on both.
    rightClick ("RemoteButton3", "TOVRA");
    const auto tovraOnButton3 = [] (const Settings& s) { return s.remote_function_button[2] == 3; };
    ASSERT_TRUE (WaitBoth (tovraOnButton3, tovraOnButton3));
    EXPECT_EQ (stack.Widget<juce::Label> ("RemoteFuncLabel3")->getText(), "TOVRA");

    ASSERT_TRUE (stack.Click ("RemoteButton3"));
    ASSERT_TRUE (WaitBoth ([] (const Settings& s) { return s.active_preset == 0; }, [] (const Settings& s) { return s.active_preset == 0; }));
    EXPECT_TRUE (PumpMessagesUntil ([&]
    {
        return ! stack.Widget<juce::Button> ("RemoteButton3")->getToggleState() && ! stack.Widget<juce::Button> ("RemoteButton4")->getToggleState();
    }, deadlineMs));
}

TEST_F (MainWire, CopyRightToLeftInTheControlsWindowAlignsThePairUnlessTheSpeakerKeepsItsSettings)
{
    struct Row { bool leftKeepsSettings; int leftVoice; bool linkAfter; int alertAfter; };
    const Row rows[] = { { false, 5, true, Windows::NoAlert }, { true, 2, false, Windows::ControlsMisalignment } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.leftKeepsSettings ? "the left speaker keeps its settings" : "the left speaker takes the copy");
        SetLink (true);

        // The speakers' own voices change (on their remote controls): 2 on the left, 5 on the right.
        for (auto [speaker, voice] : { std::pair { stack.left.get(), 2 }, std::pair { stack.right.get(), 5 } })
        {
            auto settings = speaker->state<GlobalSettings>();
            ASSERT_NE (settings, nullptr);
            settings->settings.active_voice = static_cast<std::uint8_t> (voice);
            speaker->setState (*settings);
            speaker->sendSettings();
        }

        // The right speaker is muted as well.
        stack.right->sendMuteDim (true, false);

        ASSERT_TRUE (WaitBoth ([] (const Settings& s) { return s.active_voice == 2; }, [] (const Settings& s) { return s.active_voice == 5; }));
        ASSERT_TRUE (PumpMessagesUntil ([&] { return stack.model->GetMuteState (rightDevice); }, deadlineMs));

        // Switching the link off and on again finds the pair misaligned: the link window, the
        // top bar's alert, and from there the controls window.
        SetLink (false);
        SetLink (true);
        EXPECT_EQ (OpenAlertType(), Windows::LinkMisalignment);
        ASSERT_EQ (stack.model->currentAlertType, Windows::ControlsMisalignment);
        ASSERT_TRUE (stack.Click ("Alert"));
        ASSERT_EQ (OpenAlertType(), Windows::ControlsMisalignment);
        EXPECT_EQ (ModalWindows(), 1);

        if (! row.leftKeepsSettings)
            stack.Snapshot (outputFolder, "main-wire-alert-window-3");

        calyra::sim::SpeakerFaults faults;
        faults.keepSettings = row.leftKeepsSettings;
        stack.left->setFaults (faults);
        ClearReceived();

        auto* copy = AlertButton ("CopyRightToLeft");
        ASSERT_NE (copy, nullptr);
        copy->triggerClick();

        // The window goes once the left speaker has reported what it holds.
        ASSERT_TRUE (PumpMessagesUntil ([&] { return stack.main->GetAlertWindow() == nullptr && ! stack.main->IsAlignmentCopyPending(); }, deadlineMs));
        ASSERT_TRUE (Flush (*stack.left) && Flush (*stack.right));
        EXPECT_EQ (ModalWindows(), 0);

        // Only the left speaker was written: the right speaker's voice, and its mute and dim.
        const auto written = SettingsWritten (*stack.left);
        ASSERT_EQ (written.size(), 1u);
        EXPECT_EQ (written[0].active_voice, 5);
        EXPECT_TRUE (SettingsWritten (*stack.right).empty());
        const auto muteDimFrames = MainStack::Frames (*stack.left, MuteDim::id);
        EXPECT_EQ (std::count_if (muteDimFrames.begin(), muteDimFrames.end(), [] (const auto& m) { return ! m.body.empty(); }), 1);
        EXPECT_TRUE (StoredMuteDim (*stack.left).mute);
        EXPECT_FALSE (StoredMuteDim (*stack.left).dim);

        EXPECT_EQ (Stored (*stack.left).active_voice, row.leftVoice);
        EXPECT_EQ (static_cast<bool> (stack.model->GetProperty (AppStateIds::WantLinkButtonOn, ! row.linkAfter)), row.linkAfter);
        EXPECT_EQ (UserSetting (AppStateIds::LinkToggleState), row.linkAfter ? "1" : "0");
        EXPECT_EQ (stack.Widget<juce::Button> ("LinkButton")->getToggleState(), row.linkAfter);
        EXPECT_EQ (stack.model->currentAlertType, row.alertAfter);

        stack.left->setFaults ({});
    }
}

//==============================================================================
TEST (MainWireFirmware, ASpeakerAtOldFirmwareChosenOpensTheUpdateWindowOnce)
{
    MainStack stack;
    stack.left->setFirmwareVersion ({ 1, 3, 9 });
    ASSERT_TRUE (stack.Start());
    ASSERT_TRUE (stack.WaitListed());
    ASSERT_EQ (stack.Listed ("SN-L").fwVersion.text, "1.3.9");

    stack.Choose (AppStateIds::CurrentDeviceL, "SN-L");
    stack.Choose (AppStateIds::CurrentDeviceR, "SN-R");
    ASSERT_TRUE (PumpMessagesUntil ([&] { return stack.right->identifyCount() >= 1 && stack.Side (AppStateIds::CurrentDeviceR).IsValid(); }, deadlineMs));
    ASSERT_TRUE (calyra::testing::DrainMessages());

    auto* window = stack.main->GetFirmwareUpdateWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_EQ (window->GetDevices().size(), 1u);
    EXPECT_EQ (window->GetDevices()[0].serialNumber, "SN-L");
    auto* collector = dynamic_cast<Corvane::Plexa::ModalWindowCollector*> (stack.view);
    ASSERT_NE (collector, nullptr);
    EXPECT_EQ (collector->GetNumModalWindows(), 1);

    const auto lines = stack.env.LogLines();
    const auto count = [&] (const juce::String& text)
    {
        return std::count_if (lines.begin(), lines.end(), [&] (const juce::String& line) { return line.contains (text); });
    };

    EXPECT_EQ (count ("Prompting firmware update to complete connection"), 1);
    EXPECT_EQ (count ("Firmware window already open"), 0);

    // The old speaker waits for its update; it is neither connected nor identified.
    EXPECT_FALSE (stack.Side (AppStateIds::CurrentDeviceL).IsValid());
    EXPECT_EQ (stack.left->identifyCount(), 0);

    // Quitting with the window open takes it down with the controller, while the device side it
    // works on is still there (the main view and its collector live on).
    stack.Stop();
    EXPECT_EQ (collector->GetNumModalWindows(), 0);
}

//==============================================================================
TEST_F (MainWire, TheMiniViewShowsTheRemoteBlockOfTheRealPanel)
{
    ASSERT_TRUE (stack.Click ("TopBarMiniViewButton"));
    ASSERT_TRUE (stack.main->IsMiniViewActive());

    auto* windowComponent = dynamic_cast<MainWindowComponent*> (stack.window->getContentComponent());
    ASSERT_NE (windowComponent, nullptr);
    EXPECT_TRUE (windowComponent->IsMiniViewMode());

    const auto frame = stack.Widget<juce::Component> ("MiniViewFrame")->getBoundsInParent();
    EXPECT_EQ (windowComponent->miniViewFrame, frame);

    // Every MiniView component is shown, inside the frame; the remote buttons and their labels
    // lie inside it too.
    for (auto* child : stack.view->getChildren())
    {
        if (! child->getComponentID().startsWith ("MiniView"))
            continue;

        EXPECT_TRUE (child->isVisible()) << child->getComponentID();
        EXPECT_TRUE (frame.contains (child->getBoundsInParent())) << child->getComponentID();
    }

    for (const auto* id : { "RemoteButton1", "RemoteButton4", "RemoteFuncLabel1", "RemoteFuncLabel4" })
        EXPECT_TRUE (frame.contains (stack.Widget<juce::Component> (id)->getBoundsInParent())) << id;

    calyra::testing::SavePng (outputFolder, "main-window-mini", calyra::testing::PaintComponent (*stack.window));

    ASSERT_TRUE (stack.Click ("MiniViewExitButton"));
    EXPECT_FALSE (stack.main->IsMiniViewActive());
    auto* exitButton = stack.Widget<juce::Component> ("MiniViewExitButton");
    ASSERT_NE (exitButton, nullptr);
    EXPECT_FALSE (exitButton->isVisible());
}

//==============================================================================
TEST (MainWireShutdown, RequestsInFlightToBothSpeakersEndCleanlyWithTheStack)
{
    MainStack stack;
    ASSERT_TRUE (stack.Start());
    ASSERT_TRUE (stack.ConnectBoth());
    ASSERT_TRUE (calyra::testing::DrainMessages());
    stack.left->clearReceived();
    stack.right->clearReceived();

    // Writes to both speakers queued as fast as the user can click, and the application's objects
    // taken down at once, with most of them still queued or on their way.
    auto* calibration = stack.Widget<juce::Button> ("CalibOnOffButtonL");
    auto* identify = stack.Widget<juce::Button> ("IdentifyButtonR");
    ASSERT_TRUE (calibration != nullptr && identify != nullptr);

    for (int i = 0; i < 8; ++i)
    {
        calibration->triggerClick();
        identify->triggerClick();
    }

    stack.Stop();
    EXPECT_EQ (stack.main, nullptr);

    // Whatever reached the speakers reached them whole: no torn frame, every settings write one
    // the application made (the room correction switched), and never more than was asked.
    for (auto* speaker : { stack.left.get(), stack.right.get() })
    {
        EXPECT_EQ (speaker->rejectedFrames(), 0u);

        for (const auto& message : speaker->received())
            EXPECT_TRUE (message.headerDecoded);

        const auto written = SettingsWritten (*speaker);
        EXPECT_LE (written.size(), 8u);

        for (const auto& s : written)
            EXPECT_TRUE (s.active_preset == 0 || s.active_preset == 1);
    }

    EXPECT_LE (stack.right->identifyCount(), 1 + 8);
}
