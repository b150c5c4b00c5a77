// The product proxy with the real middleware against a simulated speaker on a pseudo-terminal:
// found and identified, settings read, a mute/dim set on the wire, and the unplug.

#include "Calyra_DeviceCommandProxy.h"

#include "ProxyTestSupport.h"

#include <SpeakerSim.h>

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
        Corvane::DDBGLogger::Logger::deleteInstance();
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

} // namespace
