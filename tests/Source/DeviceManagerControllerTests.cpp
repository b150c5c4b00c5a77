// The device-manager controller with the real middleware and proxy against simulated speakers:
// choosing, confirming, refusing, linking, unplugging and restoring the two sides.

#include "MainStackHarness.h"

#include <Calyra_AppState.h>
#include <Calyra_AppStateIds.h>
#include <Calyra_DeviceManagerController.h>
#include <Calyra_UserSettings.h>
#include <SpeakerSim.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::PumpMessagesUntil;
using calyra::testing::MainStack;
using Corvane::HW::DeviceInfo;
namespace cs = corvane::shared;

namespace
{
/** Stands in for the main controller: records the requests and picks up each new side. */
struct MainStandIn : Controllers::DeviceManager::Listener,
                     Models::Base::Listener
{
    void DisplayFirmwareUpdateWindow (std::vector<DeviceInfo> devices, std::vector<juce::Identifier> sides) override
    {
        calls.push_back ("FirmwareWindow " + juce::String (devices.at (0).serialNumber) + " " + sides.at (0).toString());
    }

    void ShowTopBarAlert (Windows::AlertType type) override
    {
        calls.push_back ("TopBarAlert " + juce::String (static_cast<int> (type)));
        if (model != nullptr)
            model->currentAlertType = type;
    }

    void ShowAlertWindow (Windows::AlertType type) override   { calls.push_back ("AlertWindow " + juce::String (static_cast<int> (type))); }
    void ShowDeviceConnectedModal (const DeviceInfo& d) override { calls.push_back ("Modal " + juce::String (d.serialNumber)); }
    void SelectedDeviceDisconnected() override                { calls.push_back ("SelectedDeviceDisconnected"); }

    void ShowConnectionErrorAlert (Windows::AlertType type, const DeviceInfo& d) override
    {
        calls.push_back ("ConnectionError " + juce::String (static_cast<int> (type)) + " " + juce::String (d.serialNumber));
    }

    void ModelPropertyChanged (juce::Identifier property, juce::var value) override
    {
        if (controller != nullptr && (property == AppStateIds::CurrentDeviceL || property == AppStateIds::CurrentDeviceR))
            controller->SelectSpeaker (property, DeviceInfo::FromVar (value));
    }

    bool Has (const juce::String& call) const   { return std::find (calls.begin(), calls.end(), call) != calls.end(); }
    long Count (const juce::String& call) const { return std::count (calls.begin(), calls.end(), call); }

    Models::AppState* model = nullptr;
    Controllers::DeviceManager* controller = nullptr;
    std::vector<juce::String> calls;
};

DeviceInfo Listed (Controllers::DeviceManager& controller, const std::string& serial)
{
    for (const auto& device : controller.GetDeviceManagerBase()->GetConnectedDevices())
        if (device.serialNumber == serial)
            return device;

    return {};
}

class DeviceManagerController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (stack.shared != nullptr && stack.shared->IsInitialised());
        ASSERT_TRUE (tree.isValid());
        ASSERT_NE (stack.middleware, nullptr);
    }

    void TearDown() override
    {
        Stop();
    }

    void Start()
    {
        const auto timing = calyra::testing::ShortControllerTiming();
        controller = std::make_unique<Controllers::DeviceManager> (nullptr, timing);
        main.model = &model;
        main.controller = controller.get();
        controller->AddListener (&main);
        controller->SetModel (&model);
        model.AddListener (&main);
    }

    void Stop()
    {
        if (controller == nullptr)
            return;

        model.RemoveListener (&main);
        controller->RemoveListener (&main);
        controller->SetModel (nullptr);
        controller = nullptr;
    }

    bool WaitListed (const std::string& serial)
    {
        return PumpMessagesUntil ([&] { return Listed (*controller, serial).IsValid(); }, 30000);
    }

    DeviceInfo Side (const juce::Identifier& side) const   { return DeviceInfo::FromVar (model.GetProperty (side, {})); }

    // The shell and the device side of the main stack, without its application objects: this
    // controller stands alone, and the tests plug their own speakers.
    calyra::testing::MainStack stack { 0 };
    calyra::testing::ShellEnvironment& env = stack.env;
    calyra::sim::FakeDeviceTree& tree = stack.tree;
    Models::AppState model;
    MainStandIn main;
    std::unique_ptr<Controllers::DeviceManager> controller;
};
} // namespace

TEST_F (DeviceManagerController, TwoSpeakersAreChosenLinkedUnpluggedAndRestored)
{
    auto left = std::make_unique<calyra::sim::SpeakerSim> (137, "SN-L", tree);
    calyra::sim::SpeakerSim right (137, "SN-R", tree);
    ASSERT_TRUE (MainStack::SetFirmware (*left, "1.4.1"));
    ASSERT_TRUE (MainStack::SetFirmware (right, "1.4.1"));
    Start();
    ASSERT_TRUE (WaitListed ("SN-L") && WaitListed ("SN-R"));

    // The menu: item 1 none, then one item per listed speaker.
    const auto& menu = controller->GetSpeakerMenuItems();
    ASSERT_EQ (menu.size(), 3u);
    EXPECT_FALSE (menu.at (1).IsValid());

    // Left then right: settings read, then mute/dim, calibration data and identify on each wire.
    controller->ConnectSpeaker (AppStateIds::CurrentDeviceL, Listed (*controller, "SN-L"), false);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceL).serialNumber == "SN-L"; }, 20000));
    controller->ConnectSpeaker (AppStateIds::CurrentDeviceR, Listed (*controller, "SN-R"), false);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceR).serialNumber == "SN-R"; }, 20000));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return left->identifyCount() >= 1 && right.identifyCount() >= 1; }, 20000));

    EXPECT_EQ (controller->GetCurrentDevices().at (2).serialNumber, "SN-L");
    EXPECT_EQ (controller->GetCurrentDevices().at (3).serialNumber, "SN-R");
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::CurrentDeviceL, {}), "137|SN-L|1.4.1");
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::CurrentDeviceR, {}), "137|SN-R|1.4.1");

    // Link wanted, the right speaker's voice differs: window 2 and top-bar alert 3.
    const DeviceInfo l = Side (AppStateIds::CurrentDeviceL), r = Side (AppStateIds::CurrentDeviceR);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return model.GetDeviceSettings<Corvane::HW::CadrinFamily> (r) != nullptr; }, 20000));
    auto rightSettings = *model.GetDeviceSettings<Corvane::HW::CadrinFamily> (r);
    rightSettings.active_voice = static_cast<std::uint8_t> (rightSettings.active_voice + 1);
    model.SetDeviceSettings (r, rightSettings);
    model.SetProperty (AppStateIds::WantLinkButtonOn, true);
    main.calls.clear();
    EXPECT_FALSE (controller->ValidateControlsAlignment());
    EXPECT_TRUE (main.Has ("AlertWindow 2"));
    EXPECT_TRUE (main.Has ("TopBarAlert 3"));

    // SetDelay on the left reaches both wires; with the right lock on, the right keeps its delay.
    left->clearReceived();
    right.clearReceived();
    controller->SetDelay (l, 3.5f);
    const auto settingsOf = [] (calyra::sim::SpeakerSim& s) { return s.state<cs::Cadrin::msg::device::GlobalSettings>(); };
    ASSERT_TRUE (PumpMessagesUntil ([&] { return settingsOf (*left)->settings.input_delay_ms == 3.5f
                                                 && settingsOf (right)->settings.input_delay_ms == 3.5f; }, 20000));

    // The locked side gets the pushed record with its own (cached) delay in it.
    model.SetProperty (AppStateIds::WantDelayLockR, true);
    // The speaker reports what it took; once the model holds it, that is the right side's own delay.
    ASSERT_TRUE (PumpMessagesUntil ([&]
    {
        const auto* held = model.GetDeviceSettings<Corvane::HW::CadrinFamily> (r);
        return held != nullptr && held->input_delay_ms == 3.5f;
    }, 20000));
    const auto rightDelay = 3.5f;
    right.clearReceived();
    controller->SetDelay (l, 7.0f);
    const auto settingsWrites = [] (calyra::sim::SpeakerSim& s)
    {
        const auto received = s.received();
        return std::count_if (received.begin(), received.end(),
                              [] (const auto& m) { return m.messageId == cs::Cadrin::msg::device::GlobalSettings::id; });
    };
    ASSERT_TRUE (PumpMessagesUntil ([&] { return settingsOf (*left)->settings.input_delay_ms == 7.0f && settingsWrites (right) > 0; }, 20000));
    EXPECT_EQ (settingsOf (right)->settings.input_delay_ms, rightDelay)
        << "the locked side keeps its own delay";

    // The left unplugged: side cleared, alert 3 cleared, the remembered entry kept. The speakers
    // report the linked writes they took, which may align the pair and clear the alert before.
    left = nullptr;
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! Side (AppStateIds::CurrentDeviceL).IsValid(); }, 20000));
    EXPECT_TRUE (main.Has ("SelectedDeviceDisconnected"));
    const auto lastAlert = std::find_if (main.calls.rbegin(), main.calls.rend(),
                                         [] (const juce::String& call) { return call.startsWith ("TopBarAlert"); });
    ASSERT_NE (lastAlert, main.calls.rend());
    EXPECT_EQ (*lastAlert, "TopBarAlert 0");
    EXPECT_EQ (controller->GetCurrentDevices().at (2).serialNumber, "SN-L");

    // Plugged back: restored to its side.
    left = std::make_unique<calyra::sim::SpeakerSim> (137, "SN-L", tree);
    ASSERT_TRUE (MainStack::SetFirmware (*left, "1.4.1"));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceL).serialNumber == "SN-L"; }, 30000));
    EXPECT_TRUE (env.LogLines().joinIntoString ("\n").contains ("Restore connect speaker device[ Rulvan, SN-L, 1.4.1 ] FW: 1.4.1"));

    // A new stack over the same user settings restores both sides.
    Stop();
    model.SetProperty (AppStateIds::CurrentDeviceL, DeviceInfo().ToVar());
    model.SetProperty (AppStateIds::CurrentDeviceR, DeviceInfo().ToVar());
    Start();

    for (const auto& side : { AppStateIds::CurrentDeviceL, AppStateIds::CurrentDeviceR })
    {
        const auto remembered = DeviceInfo::FromVar (Models::GetUserSetting (side, {}));
        if (remembered.IsValid())
            controller->GetCurrentDevices()[Controllers::DeviceManager::SideKey (side)] = remembered;
    }

    ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceL).serialNumber == "SN-L"
                                                 && Side (AppStateIds::CurrentDeviceR).serialNumber == "SN-R"; }, 30000));
}

TEST_F (DeviceManagerController, FirmwareOutsideTheSupportedVersionIsRefused)
{
    calyra::sim::SpeakerSim old (137, "SN-OLD", tree), newer (137, "SN-NEW", tree);
    ASSERT_TRUE (MainStack::SetFirmware (old, "1.3.9"));
    ASSERT_TRUE (MainStack::SetFirmware (newer, "1.4.2"));
    Start();
    ASSERT_TRUE (WaitListed ("SN-OLD") && WaitListed ("SN-NEW"));
    old.clearReceived();
    newer.clearReceived();

    controller->ConnectSpeaker (AppStateIds::CurrentDeviceL, Listed (*controller, "SN-OLD"), false);
    EXPECT_TRUE (main.Has ("FirmwareWindow SN-OLD CurrentDeviceL"));

    controller->ConnectSpeaker (AppStateIds::CurrentDeviceR, Listed (*controller, "SN-NEW"), false);
    EXPECT_TRUE (main.Has ("TopBarAlert 5"));

    // The force flag asks for the update even for a current speaker... and neither was read.
    main.calls.clear();
    controller->ConnectSpeaker (AppStateIds::CurrentDeviceR, Listed (*controller, "SN-NEW"), true);
    EXPECT_TRUE (main.Has ("FirmwareWindow SN-NEW CurrentDeviceR"));

    PumpMessagesUntil ([] { return false; }, 300);
    const auto readSettings = [] (calyra::sim::SpeakerSim& s)
    {
        const auto received = s.received();
        return std::count_if (received.begin(), received.end(), [] (const auto& m) { return m.messageId == cs::Cadrin::msg::device::GlobalSettings::id; });
    };
    EXPECT_EQ (readSettings (old), 0);
    EXPECT_EQ (readSettings (newer), 0);
    EXPECT_FALSE (Side (AppStateIds::CurrentDeviceL).IsValid());
    EXPECT_FALSE (Side (AppStateIds::CurrentDeviceR).IsValid());
}

TEST_F (DeviceManagerController, ConfirmationsKeepBothSidesOfOneDeviceCode)
{
    Start();
    const auto right137 = DeviceInfo::FromVar ("137|SN-R|1.4.1"), left138 = DeviceInfo::FromVar ("138|SN-X|1.4.1"),
               left137 = DeviceInfo::FromVar ("137|SN-A|1.4.1");
    model.SetProperty (AppStateIds::CurrentDeviceR, right137.ToVar());

    Models::AppState::CadrinSettings settings {};
    model.SetDeviceSettings (left137, settings);
    model.SetProperty (AppStateIds::CurrentDeviceL, left137.ToVar());

    // A 138 refused on the left: silently, and the left speaker keeps its cached settings.
    controller->DeviceConnectionUpdated (AppStateIds::CurrentDeviceL, left138, true);
    EXPECT_EQ (Side (AppStateIds::CurrentDeviceL).serialNumber, "SN-A");
    EXPECT_NE (model.GetDeviceSettings<Corvane::HW::CadrinFamily> (left137), nullptr);
}

TEST_F (DeviceManagerController, AFailedSettingsReadLeavesTheSideAndItsMemoryInStep)
{
    Start();
    model.RemoveListener (&main);   // the sides are placed by hand here
    const auto a = DeviceInfo::FromVar ("137|SN-A|1.4.1"), b = DeviceInfo::FromVar ("137|SN-B|1.4.1");

    // What the left side shows and remembers before the read of a speaker fails, and after.
    struct Case
    {
        const char* what;
        DeviceInfo shown, remembered, failed;
    };

    const Case cases[] = {
        { "its own speaker read again (a restore)", a, a, a },
        { "another speaker chosen for it", a, a, b },
        { "its speaker restored after a replug", {}, a, a },
        { "a speaker chosen for it while empty", {}, {}, b },
    };

    for (const auto& c : cases)
    {
        model.SetProperty (AppStateIds::CurrentDeviceL, c.shown.ToVar());
        auto& memory = controller->GetCurrentDevices();
        memory.erase (2);

        if (c.remembered.IsValid())
            memory[2] = c.remembered;

        main.calls.clear();
        controller->DeviceConnectionUpdated (AppStateIds::CurrentDeviceL, c.failed, false);

        // A side showing a speaker remembers that one; an empty side remembers none.
        EXPECT_EQ (Side (AppStateIds::CurrentDeviceL), c.shown) << c.what;

        if (c.shown.IsValid())
            EXPECT_TRUE (memory.count (2) == 1 && memory.at (2) == c.shown) << c.what;
        else
            EXPECT_EQ (memory.count (2), 0u) << c.what;

        // One failure, one of each alert.
        EXPECT_EQ (main.Count ("TopBarAlert 4"), 1) << c.what;
        EXPECT_EQ (main.Count ("ConnectionError 4 " + juce::String (c.failed.serialNumber)), 1) << c.what;
    }

    // The side that kept its speaker through a failed re-read gets it back after a replug.
    model.SetProperty (AppStateIds::CurrentDeviceL, a.ToVar());
    controller->GetCurrentDevices()[2] = a;
    main.calls.clear();
    controller->DeviceConnectionUpdated (AppStateIds::CurrentDeviceL, a, false);
    controller->DevicesDisconnected ({ a });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return main.Has ("SelectedDeviceDisconnected"); }, 5000));
    EXPECT_FALSE (Side (AppStateIds::CurrentDeviceL).IsValid());
    controller->DevicesConnected ({ a });
    EXPECT_TRUE (PumpMessagesUntil ([&] {
        return env.LogLines().joinIntoString ("\n").contains ("Restore connect speaker device[ Rulvan, SN-A, 1.4.1 ]");
    }, 5000));
}

TEST_F (DeviceManagerController, ASpeakerWhoseReadFailedDoesNotHoldTheOtherSidesRestore)
{
    // Every try of a read the speaker leaves unanswered lasts the middleware's time-out; shortened,
    // yet long enough for an answering speaker on a loaded machine.
    auto middlewareTiming = get_mw_timing();
    middlewareTiming.get_timeout_ms = 1000.0f;
    set_mw_timing (middlewareTiming);

    auto left = std::make_unique<calyra::sim::SpeakerSim> (137, "SN-L", tree);
    auto right = std::make_unique<calyra::sim::SpeakerSim> (137, "SN-R", tree);
    ASSERT_TRUE (MainStack::SetFirmware (*left, "1.4.1") && MainStack::SetFirmware (*right, "1.4.1"));
    Start();
    ASSERT_TRUE (WaitListed ("SN-L") && WaitListed ("SN-R"));

    const auto shows = [&] (const juce::Identifier& side, const char* serial) { return Side (side).serialNumber == serial; };
    controller->ConnectSpeaker (AppStateIds::CurrentDeviceL, Listed (*controller, "SN-L"), false);
    controller->ConnectSpeaker (AppStateIds::CurrentDeviceR, Listed (*controller, "SN-R"), false);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return shows (AppStateIds::CurrentDeviceL, "SN-L") && shows (AppStateIds::CurrentDeviceR, "SN-R")
                                                 && left->identifyCount() >= 1 && right->identifyCount() >= 1; }, 30000));

    const auto settingsReads = [] (const calyra::sim::SpeakerSim& speaker)
    {
        return MainStack::Reads (speaker, cs::Cadrin::msg::device::GlobalSettings::id);
    };

    // The left speaker stops answering. The right one unplugged changes the list, which reads the
    // left again: that read fails, once, and the left side keeps its speaker.
    calyra::sim::SpeakerFaults silent;
    silent.noReply = true;
    left->setFaults (silent);
    main.calls.clear();
    right->unplug();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return main.Has ("ConnectionError 4 SN-L"); }, 30000));
    EXPECT_FALSE (Side (AppStateIds::CurrentDeviceR).IsValid());
    EXPECT_TRUE (shows (AppStateIds::CurrentDeviceL, "SN-L"));

    // Plugged back, the right speaker is restored with no read of the failing one ahead of it;
    // and so again after another unplug and replug.
    for (auto round = 0; round < 2; ++round)
    {
        left->clearReceived();

        if (round > 0)
        {
            right->unplug();
            ASSERT_TRUE (PumpMessagesUntil ([&] { return ! Side (AppStateIds::CurrentDeviceR).IsValid(); }, 30000));
        }

        // Restored and identified: its requests have ended before the next unplug.
        const auto identified = right->identifyCount();
        right->replug();
        ASSERT_TRUE (PumpMessagesUntil ([&] { return shows (AppStateIds::CurrentDeviceR, "SN-R") && right->identifyCount() > identified; },
                                        30000)) << round;
        EXPECT_EQ (settingsReads (*left), 0u) << "the failing speaker's reads went ahead of the other side's restore, round " << round;
        EXPECT_TRUE (shows (AppStateIds::CurrentDeviceL, "SN-L"));
    }

    // Unplugged and back, answering again, the left speaker is read and restored; its one failure
    // showed one connection error.
    left->setFaults ({});
    left->unplug();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! Side (AppStateIds::CurrentDeviceL).IsValid(); }, 30000));
    left->clearReceived();
    left->replug();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return shows (AppStateIds::CurrentDeviceL, "SN-L") && left->identifyCount() >= 2; }, 30000));
    EXPECT_GE (settingsReads (*left), 1u);
    EXPECT_EQ (main.Count ("ConnectionError 4 SN-L"), 1);
    EXPECT_EQ (main.Count ("TopBarAlert 4"), 1);
}

TEST_F (DeviceManagerController, ARestoreIsJudgedOnTheFirmwareJustRead)
{
    calyra::sim::SpeakerSim speaker (137, "SN-L", tree);
    ASSERT_TRUE (MainStack::SetFirmware (speaker, "1.3.9"));
    Start();

    // Remembered from a run when it still had a supported version.
    controller->GetCurrentDevices()[2] = DeviceInfo::FromVar ("137|SN-L|1.4.1");
    ASSERT_TRUE (WaitListed ("SN-L"));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return main.Has ("Modal SN-L"); }, 20000));

    EXPECT_EQ (controller->GetCurrentDevices().count (2), 0u);
    EXPECT_FALSE (Side (AppStateIds::CurrentDeviceL).IsValid());
    EXPECT_TRUE (env.LogLines().joinIntoString ("\n").contains ("Skipping restore connect of speaker device[ Rulvan, SN-L, 1.3.9 ] FW: 1.3.9"));
}

TEST_F (DeviceManagerController, StartUpEndsAfterElevenStableTicks)
{
    Start();
    EXPECT_FALSE (controller->IsStartupComplete());
    ASSERT_TRUE (PumpMessagesUntil ([&] { return controller->IsStartupComplete(); }, 10000));

    // With no speaker listed the count never grows: the period ends on the 11th tick.
    EXPECT_EQ (controller->GetMaxDeviceCount(), 0);
    EXPECT_EQ (controller->GetStableTicks(), 11);

    // After start-up an empty report has no first speaker to test; a new speaker with nothing
    // remembered is logged, not offered.
    controller->DeviceConnected ({});
    controller->DeviceConnected ({ DeviceInfo::FromVar ("137|SN-N|1.4.1") });
    EXPECT_FALSE (main.Has ("Modal SN-N"));

    // With another speaker remembered for a side the popup is offered.
    controller->GetCurrentDevices()[3] = DeviceInfo::FromVar ("137|SN-R|1.4.1");
    controller->DeviceConnected ({ DeviceInfo::FromVar ("137|SN-N|1.4.1") });
    EXPECT_TRUE (main.Has ("Modal SN-N"));
}

TEST_F (DeviceManagerController, PairRulesAndCalibrationStates)
{
    Start();
    const auto left = DeviceInfo::FromVar ("137|SN-L|1.4.1"), right = DeviceInfo::FromVar ("137|SN-R|1.4.1");
    auto settings = Cadrin::DeviceManager::DefaultSettings();
    model.SetDeviceSettings (left, settings);
    settings.input_delay_ms = 4.0f;
    model.SetDeviceSettings (right, settings);
    model.SetMuteDimState (left, false, false);
    model.SetMuteDimState (right, false, false);
    model.SetProperty (AppStateIds::WantLinkButtonOn, true);
    controller->RemoveListener (&main);   // the sides are placed by hand here
    model.SetProperty (AppStateIds::CurrentDeviceL, left.ToVar());
    model.SetProperty (AppStateIds::CurrentDeviceR, right.ToVar());
    controller->AddListener (&main);

    struct Case { bool lockL, lockR, aligned; };
    for (const auto& c : { Case { false, false, false }, Case { true, false, true }, Case { false, true, true }, Case { true, true, true } })
    {
        model.SetProperty (AppStateIds::WantDelayLockL, c.lockL);
        model.SetProperty (AppStateIds::WantDelayLockR, c.lockR);
        EXPECT_EQ (controller->ValidateControlsAlignment(), c.aligned) << c.lockL << c.lockR;
    }

    // STEADY while the calibration view is hidden opens it and leaves mini view.
    model.SetProperty (AppStateIds::MiniViewModeEnabled, true);
    Corvane::HW::CadrinFamily::CalibrationState steady;
    steady.point = 2;
    steady.state = 1;
    controller->CalibrationStateChanged (left, steady);
    EXPECT_TRUE (static_cast<bool> (model.GetProperty (AppStateIds::CalibrationViewVisible, false)));
    EXPECT_FALSE (static_cast<bool> (model.GetProperty (AppStateIds::MiniViewModeEnabled, true)));

    // SUCCESS while linked with the other speaker not on CAL: the stored link is turned off.
    Models::SetUserSetting (AppStateIds::LinkToggleState, "1");
    Corvane::HW::CadrinFamily::CalibrationState success;
    success.state = 6;
    controller->CalibrationStateChanged (right, success);
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::LinkToggleState, {}), "0");

    settings.active_preset = 1;
    model.SetDeviceSettings (left, settings);
    Models::SetUserSetting (AppStateIds::LinkToggleState, "1");
    controller->CalibrationStateChanged (right, success);
    EXPECT_EQ (Models::GetUserSetting (AppStateIds::LinkToggleState, {}), "1");
}
