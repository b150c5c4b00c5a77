// The firmware windows end to end: the device-manager controller (the real middleware, proxy and
// hub) against simulated speakers in a fake device tree, a firmware folder of synthetic images
// beside a copy of the application's pack, and the windows opened as the main controller opens
// them. A speaker is updated from START, a speaker in boot mode is recovered, and failing
// devices end on the failure pages.

#include "ControllerTestTiming.h"
#include "DialogTestSupport.h"
#include "MainStackHarness.h"
#include "ProxyTestSupport.h"

#include <Calyra_DeviceManagerController.h>
#include <Calyra_FirmwareRecoveryWindow.h>
#include <Calyra_FirmwareUpdateWindow.h>
#include <LambdaButton.h>
#include <LambdaComponent.h>
#include <SpeakerSim.h>
#include <firmware_upgrade_timing.h>

#include <atomic>
#include <fstream>

using namespace Corvane::Products::Calyra;
using calyra::testing::PumpMessagesUntil;
using Corvane::HW::DeviceInfo;
using Corvane::Plexa::LambdaButton;
using Corvane::Plexa::LambdaComponent;
namespace cs = corvane::shared;

namespace
{
void WriteImage (const juce::File& folder, const char* name, std::size_t size)
{
    std::ofstream file (folder.getChildFile (name).getFullPathName().toStdString(), std::ios::binary);

    for (std::size_t i = 0; i < size; ++i)
        file.put (static_cast<char> (i % 251));
}

/** Stands in for the main controller: refreshes the open firmware windows as it would. */
struct Opener : Controllers::DeviceManager::Listener
{
    void RefreshFirmwareUpdateWindow() override
    {
        ++updateRefreshes;   // once for every change of the connected devices processed

        if (update != nullptr)
            update->GetComponent().RefreshWindow();
    }

    void RefreshFirmwareRecoveryWindow() override
    {
        ++recoveryRefreshes;

        if (recovery != nullptr)
            recovery->GetComponent().RefreshWindow();
    }

    Windows::FirmwareUpdateWindow* update = nullptr;
    Windows::FirmwareRecoveryWindow* recovery = nullptr;
    int updateRefreshes = 0;
    int recoveryRefreshes = 0;
};

class FirmwareWindowsEndToEnd : public calyra::testing::DialogFixture
{
protected:
    void SetUp() override
    {
        // The pack is copied beside a firmware folder of synthetic images: the shared data's
        // firmware folder is the one beside the pack.
        const auto res = env.Folder ("res");
        firmware = res.getChildFile ("Firmware");
        firmware.createDirectory();
        juce::File (CALYRA_TEST_PACK).copyFileTo (res.getChildFile ("Calyra.pak"));
        WriteImage (firmware, "imxrt106x-flashloader.bin", 3000);
        WriteImage (firmware, "imxrt1011-flashloader.bin", 3000);
        WriteImage (firmware, "cadrin-fw-application_encrypted_update.bin", 20000);
        WriteImage (firmware, "cadrin-fw-application_encrypted.bin", 24000);
        WriteImage (firmware, "normal_tag.bin", 64);

        Corvane::PlexaLayout::Interface::SetCustomFactory (std::make_unique<LookAndFeel::LayoutFactory>());
        env.SetResPath (res.getChildFile ("Calyra.pak"));
        ASSERT_NE (env.Start(), nullptr);
        ASSERT_TRUE (env.Start()->IsInitialised());
        juce::LookAndFeel::setDefaultLookAndFeel (LookAndFeel::CalyraLookAndFeel::getInstance());
        host.setSize (1000, 700);

        ASSERT_TRUE (tree.isValid());
        middleware = std::make_unique<calyra::testing::proxy::RealMiddlewareOnFakeTree> (tree.roots());

        // A quarter of the real pauses; time-outs short, but long enough for a busy machine.
        firmware_timing fast;
        fast.pause_scale = 0.25;
        fast.timeout_scale = 0.05;
        fast.minimum_timeout_ms = 5000;
        set_firmware_timing (fast);

        const auto timing = calyra::testing::ShortControllerTiming();
        controller = std::make_unique<Controllers::DeviceManager> (nullptr, timing);
        controller->AddListener (&opener);
    }

    void TearDown() override
    {
        // The job ends before the windows and the device side go.
        holder.SetBackgroundJob (nullptr);
        host.RemoveAllModalWindows();

        if (controller != nullptr)
            controller->RemoveListener (&opener);

        controller = nullptr;
        middleware = nullptr;
        set_firmware_timing (firmware_timing {});
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        Corvane::PlexaLayout::Interface::SetCustomFactory (nullptr);
    }

    DeviceInfo Listed (const std::string& serial) const
    {
        for (const auto& device : controller->GetDeviceManagerBase()->GetConnectedDevices())
            if (device.serialNumber == serial)
                return device;

        return {};
    }

    Windows::FirmwareUpdateWindow* OpenUpdate (DeviceInfo device)
    {
        auto* window = new Windows::FirmwareUpdateWindow (&holder, controller->GetDeviceManagerBase(), { device });
        window->SetCloseCallback ([this] { opener.update = nullptr; });
        window->SetResultCallback ([this, window] (bool success, juce::String text)
        {
            results.add ((success ? "Success " : "Failure ") + text);
            window->GetComponent().SetState (success ? 2 : 3);
            window->GetComponent().RefreshWindow();
        });
        host.AddModalWindow (window, &host);
        opener.update = window;
        return window;
    }

    Windows::FirmwareRecoveryWindow* OpenRecovery()
    {
        auto* window = new Windows::FirmwareRecoveryWindow (&holder, controller->GetDeviceManagerBase());
        window->SetCloseCallback ([this] { opener.recovery = nullptr; });
        window->SetResultCallback ([this, window] (bool success, juce::String text)
        {
            results.add ((success ? "Success " : "Failure ") + text);
            window->GetComponent().SetState (success ? 2 : 3);
            window->GetComponent().RefreshWindow();
        });
        host.AddModalWindow (window, &host);
        opener.recovery = window;
        return window;
    }

    template <typename Window>
    static juce::Component* Part (Window& window, const char* id)
    {
        auto* part = window.GetComponent().GetBuilder()->FindComponent (id);
        EXPECT_NE (part, nullptr) << id;
        return part;
    }

    /** Puts the speaker into boot mode and waits until its board is there. */
    static std::shared_ptr<calyra::sim::BootModeDevice> IntoBootMode (calyra::sim::SpeakerSim& speaker)
    {
        speaker.enterBootLoader();
        EXPECT_TRUE (PumpMessagesUntil ([&] { return speaker.bootDevice() != nullptr; }, 10000));
        return speaker.bootDevice();
    }

    juce::File firmware;
    calyra::sim::FakeDeviceTree tree;
    std::unique_ptr<calyra::testing::proxy::RealMiddlewareOnFakeTree> middleware;
    std::unique_ptr<Controllers::DeviceManager> controller;
    BackgroundJobHolder holder;
    Opener opener;
    juce::StringArray results;
};
} // namespace

// Speaker 137 at 1.3.0, updated from START: the bar moves, the success page, and 1.4.1 in green
// once the speaker is back.
TEST_F (FirmwareWindowsEndToEnd, ASpeakerIsUpdatedToTheSuccessPage)
{
    calyra::sim::SpeakerSim speaker (137, "SN-L", tree);
    ASSERT_TRUE (speaker.isRunning()) << speaker.error();
    ASSERT_TRUE (calyra::testing::MainStack::SetFirmware (speaker, "1.3.0"));
    speaker.setVersionAfterUpdate ({ 1, 4, 1 });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Listed ("SN-L").IsValid(); }, 30000));
    EXPECT_EQ (controller->GetProxy()->GetFirmwareFolder(), firmware.getFullPathName());

    auto* window = OpenUpdate (Listed ("SN-L"));
    auto* bar = Part (*window, "FirmwareProgressBar");
    auto* track = Part (*window, "FirmwareProgressBackground");
    ASSERT_TRUE (bar != nullptr && track != nullptr);

    dynamic_cast<LambdaButton*> (Part (*window, "StartButton"))->triggerClick();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return window->GetComponent().GetState() == 1; }, 10000));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return bar->getWidth() > 0 && bar->getWidth() < track->getWidth(); }, 60000));
    Snapshot ("end-to-end-update-progress");

    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! results.isEmpty(); }, 120000));
    EXPECT_EQ (results, juce::StringArray ("Success Firmware Upgrade Success."));
    EXPECT_EQ (window->GetComponent().GetState(), 2);

    // Back with its new version: the controller's refresh brings it into the window.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return window->GetDevices().front().fwVersion.text == "1.4.1"; }, 60000));
    EXPECT_EQ (Listed ("SN-L").fwVersion.text, "1.4.1");
    window->GetComponent().repaint();
    Snapshot ("end-to-end-update-success");
}

// The images are missing from the firmware folder: the request fails and the failure page shows.
TEST_F (FirmwareWindowsEndToEnd, AnUpdateWithoutItsImagesEndsOnTheFailurePage)
{
    firmware.getChildFile ("cadrin-fw-application_encrypted_update.bin").deleteFile();
    calyra::sim::SpeakerSim speaker (137, "SN-F", tree);
    ASSERT_TRUE (speaker.isRunning()) << speaker.error();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Listed ("SN-F").IsValid(); }, 30000));

    auto* window = OpenUpdate (Listed ("SN-F"));
    dynamic_cast<LambdaButton*> (Part (*window, "StartButton"))->triggerClick();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! results.isEmpty(); }, 120000));
    EXPECT_EQ (results, juce::StringArray ("Failure Firmware Upgrade Failure."));
    EXPECT_EQ (window->GetComponent().GetState(), 3);
    Snapshot ("end-to-end-update-failure");
}

// A speaker in boot mode (identity 137) is recovered; the success page asks for a power cycle
// until the speaker is back, and the controller's one refresh then names it.
TEST_F (FirmwareWindowsEndToEnd, ASpeakerInBootModeIsRecovered)
{
    std::atomic<bool> reset { false };   // outlives the speaker, whose board reports to it
    calyra::sim::SpeakerSim speaker (137, "SN-R", tree);
    ASSERT_TRUE (speaker.isRunning()) << speaker.error();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Listed ("SN-R").IsValid(); }, 30000));
    auto board = IntoBootMode (speaker);
    ASSERT_NE (board, nullptr);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! Listed ("SN-R").IsValid(); }, 30000));

    // The speaker stays away after its reset until the test plugs it in: the result page comes first.
    board->setOnApplicationStart ([&reset] { reset = true; });

    auto* window = OpenRecovery();
    dynamic_cast<LambdaButton*> (Part (*window, "StartButton"))->triggerClick();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return window->GetComponent().GetState() == 1; }, 30000));

    auto* bar = Part (*window, "FirmwareProgressBar");
    ASSERT_TRUE (PumpMessagesUntil ([&] { return bar->getWidth() > 0; }, 60000));
    Snapshot ("end-to-end-recovery-progress");

    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! results.isEmpty(); }, 120000));
    EXPECT_EQ (results, juce::StringArray ("Success Firmware Recovery Success."));
    EXPECT_EQ (window->GetComponent().GetState(), 2);
    EXPECT_TRUE (window->GetDevices().empty());
    EXPECT_TRUE (controller->GetDeviceManagerBase()->HasRecoverySucceeded());
    EXPECT_EQ (opener.recoveryRefreshes, 0);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return reset.load(); }, 30000));

    // Back in normal mode: the controller refreshes the window once, which then names the speaker,
    // and clears the flag.
    speaker.replug();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! window->GetDevices().empty(); }, 60000));
    EXPECT_EQ (window->GetDevices().front().serialNumber, "SN-R");
    EXPECT_EQ (opener.recoveryRefreshes, 1);
    EXPECT_FALSE (controller->GetDeviceManagerBase()->HasRecoverySucceeded());
    window->GetComponent().repaint();
    Snapshot ("end-to-end-recovery-success");

    // With the flag cleared, further changes leave the recovery window alone.
    const int processed = opener.updateRefreshes;
    speaker.unplug();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return opener.updateRefreshes > processed && ! Listed ("SN-R").IsValid(); }, 30000));
    EXPECT_EQ (opener.recoveryRefreshes, 1);
    EXPECT_EQ (window->GetDevices().front().serialNumber, "SN-R");
}

// The board's ROM refuses the flashloader: the recovery fails and the failure page shows.
TEST_F (FirmwareWindowsEndToEnd, AFailingBoardEndsTheRecoveryOnTheFailurePage)
{
    calyra::sim::SpeakerSim speaker (137, "SN-X", tree);
    ASSERT_TRUE (speaker.isRunning()) << speaker.error();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Listed ("SN-X").IsValid(); }, 30000));
    auto board = IntoBootMode (speaker);
    ASSERT_NE (board, nullptr);

    calyra::sim::BootModeFaults faults;
    faults.replies[calyra::sim::BootCommand::writeFile] = { calyra::sim::ReplyFault::wrongStatus, -1, 0 };
    board->setFaults (faults);

    auto* window = OpenRecovery();
    dynamic_cast<LambdaButton*> (Part (*window, "StartButton"))->triggerClick();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return ! results.isEmpty(); }, 120000));
    EXPECT_EQ (results, juce::StringArray ("Failure Firmware Recovery Failure."));
    EXPECT_EQ (window->GetComponent().GetState(), 3);
    EXPECT_FALSE (controller->GetDeviceManagerBase()->HasRecoverySucceeded());
    Snapshot ("end-to-end-recovery-failure");
}
