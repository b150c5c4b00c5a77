// The product proxy with the real middleware against a simulated speaker on a pseudo-terminal:
// found and identified, settings read, a mute/dim set on the wire, and the unplug.

#include "Calyra_DeviceCommandProxy.h"

#include "ProxyTestSupport.h"

#include <SpeakerSim.h>
#include <firmware_upgrade_timing.h>

#include <fstream>
#include <iostream>
#include <memory>

using namespace calyra::testing::proxy;
using calyra::testing::PumpMessagesUntil;
using namespace Corvane::Products::Calyra;
namespace cs = corvane::shared;

namespace
{

/** What the controllers would receive from the Cadrin manager. */
class CadrinController : public Cadrin::DeviceManager::DeviceManagerListener
{
public:
    void DeviceSettingsUpdated (const DeviceInfo&, const cs::Cadrin::Settings& s) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        settings = std::make_unique<cs::Cadrin::Settings> (s);
    }

    void DeviceConnectionUpdated (juce::Identifier side, const DeviceInfo&, bool success) override
    {
        if (success)
            connectedSide = side.toString().toStdString();
    }

    void MuteDimStateUpdated (const DeviceInfo&, bool mute, bool dim) override
    {
        muteDim = (mute ? 2 : 0) + (dim ? 1 : 0);
    }

    std::unique_ptr<cs::Cadrin::Settings> Settings()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return settings != nullptr ? std::make_unique<cs::Cadrin::Settings> (*settings) : nullptr;
    }

    std::string connectedSide;
    int muteDim = -1;

private:
    std::mutex lock;
    std::unique_ptr<cs::Cadrin::Settings> settings;
};

void WriteFile (const juce::File& folder, const char* name, std::size_t size)
{
    std::ofstream file (folder.getChildFile (name).getFullPathName().toStdString(), std::ios::binary);

    for (std::size_t i = 0; i < size; ++i)
        file.put (static_cast<char> (i % 251));
}

class ProxyEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (tree.isValid());
        ASSERT_TRUE (Corvane::DDBGLogger::Logger::getInstance()->StartDebugLogFile (scratch.Get(), "Proxy End To End "));
        middleware = std::make_unique<RealMiddlewareOnFakeTree> (tree.roots());
    }

    void TearDown() override
    {
        proxy = nullptr;
        middleware = nullptr;

        // A rare failure on a loaded machine is understood from the support log alone.
        const auto logFile = Corvane::DDBGLogger::CurrentLogFile;
        Corvane::DDBGLogger::Logger::deleteInstance();

        if (HasFailure())
            std::cout << "Support log " << logFile.getFullPathName() << ":\n" << logFile.loadFileAsString() << std::endl;
    }

    calyra::testing::ScratchFolder scratch;
    calyra::sim::FakeDeviceTree tree;
    std::unique_ptr<RealMiddlewareOnFakeTree> middleware;
    RecordingListener listener;
    DeviceManagerBase hub;
    CadrinController controller;
    std::unique_ptr<DeviceCommandProxy> proxy;
};

TEST_F (ProxyEndToEnd, ASpeakerIsConnectedReadWrittenAndUnplugged)
{
    auto speaker = std::make_unique<calyra::sim::SpeakerSim> (137, "SN-L", tree);
    ASSERT_TRUE (speaker->isRunning()) << speaker->error();

    proxy = std::make_unique<DeviceCommandProxy> (nullptr, &listener, &hub);
    proxy->GetCadrinDeviceManager()->AddListener (&controller);
    proxy->Initialise();
    ASSERT_TRUE (proxy->IsInitialised());

    // Found by the middleware's scan, then connected once its firmware version is read.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Connected device[ Rulvan, SN-L, 1.4.2 ]"); }, 20000));
    const DeviceInfo device (137, "SN-L");

    // Its settings arrive in the manager's listeners and map to the speaker's own value tree.
    proxy->GetCadrinDeviceManager()->TriggerGetGlobalSettings ("CurrentDeviceL", device);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return controller.connectedSide == "CurrentDeviceL"; }, 20000));
    const auto read = controller.Settings();
    const auto expected = speaker->state<cs::Cadrin::msg::device::GlobalSettings>();
    ASSERT_NE (read, nullptr);
    ASSERT_NE (expected, nullptr);
    EXPECT_TRUE (Cadrin::DeviceManager::SettingsToValueTree ("DeviceSettingsL", *read)
                     .isEquivalentTo (Cadrin::DeviceManager::SettingsToValueTree ("DeviceSettingsL", expected->settings)));

    // A mute/dim set reaches the wire as its frame and comes back to the manager's listeners.
    speaker->clearReceived();
    proxy->GetCadrinDeviceManager()->TriggerSetMuteDimState (device, true, false);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return controller.muteDim == 2; }, 20000));
    const auto received = speaker->received();
    const auto muteDimFrame = std::find_if (received.begin(), received.end(), [] (const auto& m) { return m.messageId == 0x010F; });
    ASSERT_NE (muteDimFrame, received.end());
    EXPECT_EQ (muteDimFrame->body, (std::vector<std::uint8_t> { 0xB9, 0x02, 0x01, 0x00 }));

    // Unplugged: reported as disconnected.
    speaker = nullptr;
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Disconnected device[ Rulvan, SN-L, 1.4.2 ]"); }, 20000));

    proxy->GetCadrinDeviceManager()->RemoveListener (&controller);
}

// A firmware update through the proxy: its result, and progress from the Cadrin sequence's rows
// alone (the boot commands' and the dispatcher's rows move nothing).
TEST_F (ProxyEndToEnd, AFirmwareUpdateReportsTheProgressOfTheSequenceRows)
{
    // A quarter of the real pauses: the speaker's restart into its boot loader must be waited for.
    firmware_timing fastFirmware;
    fastFirmware.pause_scale = 0.25;
    fastFirmware.timeout_scale = 0.01;
    fastFirmware.minimum_timeout_ms = 1500;
    set_firmware_timing (fastFirmware);

    const auto folder = scratch.Get().getChildFile ("Firmware");
    folder.createDirectory();
    WriteFile (folder, "imxrt106x-flashloader.bin", 3000);
    WriteFile (folder, "cadrin-fw-application_encrypted_update.bin", 20000);
    WriteFile (folder, "normal_tag.bin", 64);

    auto speaker = std::make_unique<calyra::sim::SpeakerSim> (137, "SN-L", tree);
    ASSERT_TRUE (speaker->isRunning()) << speaker->error();
    speaker->setVersionAfterUpdate ({ 1, 5, 0 });

    proxy = std::make_unique<DeviceCommandProxy> (nullptr, &listener, &hub);
    proxy->Initialise();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Connected device[ Rulvan, SN-L, 1.4.2 ]"); }, 20000));
    proxy->SetFirmwareFolder (folder.getFullPathName());

    EXPECT_EQ (proxy->RequestFirmwareUpgrade (DeviceInfo (137, "SN-L")), 0);

    // The rows of the run: 14 to 42 while the flashloader is loaded and configured, 46 to 74 over
    // the fifteen sector erases, 76 the image, 90 and 91 the tag, 94 the reset, 100 twice.
    std::vector<int> percents { 14, 16, 18, 20, 25, 30, 32, 34, 36, 38, 40, 42, 42 };

    for (int p = 46; p <= 74; p += 2)
        percents.push_back (p);

    percents.insert (percents.end(), { 76, 90, 91, 94, 100, 100 });
    std::vector<std::string> expected;

    for (const int p : percents)
        expected.push_back ("FirmwareProgress " + juce::String (p / 100.0f, 2).toStdString());

    const auto progressEvents = [this] {
        std::vector<std::string> found;

        for (const auto& event : listener.Events())
            if (event.rfind ("FirmwareProgress ", 0) == 0)
                found.push_back (event);

        return found;
    };

    EXPECT_TRUE (PumpMessagesUntil ([&] { return progressEvents().size() >= expected.size(); }, 20000));
    EXPECT_EQ (progressEvents(), expected);

    // The speaker comes back with its new version; what the proxy said instead shows why not.
    const auto allEvents = [this] {
        std::string all;

        for (const auto& event : listener.Events())
            all += (all.empty() ? "" : ", ") + event;

        return all;
    };

    EXPECT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Connected device[ Rulvan, SN-L, 1.5.0 ]"); }, 30000))
        << allEvents();

    set_firmware_timing (firmware_timing {});
}

} // namespace
