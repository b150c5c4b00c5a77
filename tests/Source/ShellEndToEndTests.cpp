// Two simulated speakers reach the application's shell through the real middleware and the device
// command proxy; the connection popup offers the second one the free side, and a click places it.

#include "ProxyTestSupport.h"
#include "ShellTestSupport.h"

#include <Calyra_AppState.h>
#include <Calyra_AppStateIds.h>
#include <Calyra_Application.h>
#include <Calyra_DeviceCommandProxy.h>
#include <Calyra_MainControllerPopups.h>
#include <Calyra_MainView.h>
#include <ImageButton.h>
#include <SpeakerSim.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::PumpMessagesUntil;
using Corvane::HW::DeviceInfo;

namespace
{
/** Keeps the connected speakers with their firmware versions, as the proxy reports them. */
class ConnectedSpeakers : public calyra::testing::proxy::RecordingListener
{
public:
    void DevicesConnected (std::vector<DeviceInfo> devices) override
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            connected.insert (connected.end(), devices.begin(), devices.end());
        }

        RecordingListener::DevicesConnected (devices);
    }

    std::vector<DeviceInfo> Get() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return connected;
    }

private:
    mutable std::mutex lock;
    std::vector<DeviceInfo> connected;
};

/** Stands in for the main controller: deletes the popup when it is dismissed. */
struct PopupOwner : Widgets::ModalConnectionComponent::Listener
{
    void ConnectToRight (const DeviceInfo& device) override   { calls.push_back ("ConnectToRight " + juce::String (device.serialNumber)); }
    void ConnectToLeft (const DeviceInfo& device) override    { calls.push_back ("ConnectToLeft " + juce::String (device.serialNumber)); }
    void Dismissed() override                                 { calls.push_back ("Dismissed"); popup = nullptr; }

    std::unique_ptr<Widgets::ModalConnectionComponent> popup;
    std::vector<juce::String> calls;
};
} // namespace

TEST (ShellEndToEnd, TheSecondSpeakerIsOfferedTheRightSide)
{
    calyra::testing::ShellEnvironment env;
    env.SetResPath (juce::File (CALYRA_TEST_PACK));
    auto* shared = env.Start();
    ASSERT_TRUE (shared != nullptr && shared->IsInitialised());

    calyra::sim::FakeDeviceTree tree;
    ASSERT_TRUE (tree.isValid());
    calyra::testing::proxy::RealMiddlewareOnFakeTree middleware (tree.roots());

    calyra::sim::SpeakerSim left (137, "SN-L", tree), right (137, "SN-R", tree);
    ASSERT_TRUE (left.isRunning()) << left.error();
    ASSERT_TRUE (right.isRunning()) << right.error();

    // As the start-up builds them: the model, the view owned by the shared data, the window.
    Models::AppState model;
    auto* view = shared->AddOwnedComponent (std::make_unique<Views::MainView>());
    view->setSize (1140, 700);   // the main panel's size, which the main controller's build gives it
    auto window = CalyraApplication::CreateMainWindow ("Calyra under test", view);

    ConnectedSpeakers speakers;
    Corvane::Products::Calyra::DeviceManagerBase hub;
    auto proxy = std::make_unique<DeviceCommandProxy> (nullptr, &speakers, &hub);
    proxy->Initialise();
    ASSERT_TRUE (proxy->IsInitialised());

    ASSERT_TRUE (PumpMessagesUntil ([&] { return speakers.Get().size() >= 2; }, 30000));
    DeviceInfo first, second;

    for (const auto& device : speakers.Get())
        (device.serialNumber == "SN-L" ? first : second) = device;

    ASSERT_EQ (first.serialNumber, "SN-L");
    ASSERT_EQ (second.serialNumber, "SN-R");
    ASSERT_TRUE (second.fwVersion.valid) << "the proxy read the version";

    // Choosing and connecting are the device-manager controller's: here the test places the first.
    model.SetProperty (AppStateIds::CurrentDeviceL, first.ToVar());

    PopupOwner owner;
    Controllers::ShowDeviceConnectedModal (owner.popup, &model, view, &owner, second);
    ASSERT_NE (owner.popup, nullptr);
    auto* builder = owner.popup->GetBuilder();
    ASSERT_NE (builder, nullptr);

    EXPECT_EQ (builder->FindComponentAs<juce::Label> ("DeviceID")->getText(), "Rulvan");
    EXPECT_EQ (builder->FindComponentAs<juce::Label> ("SerialNumber")->getText(), "SN-R");
    EXPECT_EQ (builder->FindComponentAs<juce::Label> ("fwVersion")->getText(), second.fwVersion.text);
    EXPECT_TRUE (builder->FindComponentAs<Corvane::Plexa::ImageButton> ("SpeakerImage")->GetNormalImage (false).isValid());
    auto* toRight = builder->FindComponent ("ConnectToRight");
    auto* toLeft = builder->FindComponent ("ConnectToLeft");
    EXPECT_TRUE (toRight->isVisible() && toRight->isEnabled());
    EXPECT_TRUE (toLeft->isVisible() && ! toLeft->isEnabled());

    // What the user sees.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return window->getPeer() != nullptr && window->isShowing(); }));
    const auto snapshot = window->createComponentSnapshot (window->getLocalBounds());
    juce::File png (juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("main-window-two-speakers.png"));
    png.deleteFile();
    juce::FileOutputStream out (png);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, out));

    // A click through the window, as the window system delivers it.
    const auto centre = window->getLocalPoint (toRight, toRight->getLocalBounds().getCentre()).toFloat();
    calyra::testing::ClickThroughPeer (*window->getPeer(), centre);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return owner.popup == nullptr; }));
    EXPECT_EQ (owner.calls, (std::vector<juce::String> { "ConnectToRight SN-R", "Dismissed" }));

    proxy = nullptr;
    window = nullptr;
}
