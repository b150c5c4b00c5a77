// A contour handle drag from the contour controller through the main controller, the device
// side and the real middleware to a simulated speaker on a fake device tree.

#include "ProxyTestSupport.h"
#include "ShellTestSupport.h"

#include <Calyra_AppState.h>
#include <Calyra_AppStateIds.h>
#include <Calyra_Application.h>
#include <Calyra_ContourController.h>
#include <Calyra_MainController.h>
#include <Calyra_MainView.h>
#include <SpeakerSim.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::PumpMessagesUntil;
using Corvane::HW::DeviceInfo;
using Controllers::Contour;
namespace cs = corvane::shared;

namespace
{
using GlobalSettings = cs::Cadrin::msg::device::GlobalSettings;

/** The settings records the speaker was sent (reads carry no body), in order. */
std::vector<cs::Cadrin::Settings> SettingsWritten (const calyra::sim::SpeakerSim& speaker)
{
    std::vector<cs::Cadrin::Settings> written;

    for (const auto& message : speaker.received())
    {
        if (message.messageId != GlobalSettings::id || message.body.empty())
            continue;

        auto decoded = cs::MakeMessage<GlobalSettings>();
        cs::Deserializer reader { message.body.data(), message.body.size(), 0 };

        if (reader.Read (*decoded).ok() && reader.index == message.body.size())
            written.push_back (decoded->settings);
    }

    return written;
}
} // namespace

TEST (ContourEndToEnd, ALowBandDragOfOneSecondAndAHalfReachesTheSpeakerFourTimesClamped)
{
    calyra::testing::ShellEnvironment env;
    env.SetResPath (juce::File (CALYRA_TEST_PACK));
    auto* shared = env.Start();
    ASSERT_TRUE (shared != nullptr && shared->IsInitialised());

    calyra::sim::FakeDeviceTree tree;
    ASSERT_TRUE (tree.isValid());
    calyra::testing::proxy::RealMiddlewareOnFakeTree middleware (tree.roots());
    calyra::sim::SpeakerSim speaker (137, "SN-L", tree);
    {
        auto identity = speaker.state<cs::msg::BoardIdentity>();
        ASSERT_NE (identity, nullptr);
        identity->firmware_version = { 1, 4, 1 };
        speaker.setState (*identity);
    }

    Models::AppState model;
    auto* view = shared->AddOwnedComponent (std::make_unique<Views::MainView>());
    Controllers::DeviceManager::Timing timing;
    timing.startupTickMs = 10;
    timing.proxy.idleWaitMs = 5;
    timing.proxy.blockingStartPauseMs = 10;
    timing.proxy.connectionDebounceMs = 50;
    auto main = CalyraApplication::CreateMainController (model, view, timing);
    auto* devices = main->GetDeviceManager();
    auto* contour = main->GetContourController();
    ASSERT_TRUE (devices != nullptr && contour != nullptr);

    // The speaker on the left side, its settings read into the model.
    DeviceInfo listed;
    ASSERT_TRUE (PumpMessagesUntil ([&]
    {
        for (const auto& d : devices->GetDeviceManagerBase()->GetConnectedDevices())
            if (d.serialNumber == "SN-L")
                listed = d;

        return listed.IsValid();
    }, 30000));

    devices->ConnectSpeaker (AppStateIds::CurrentDeviceL, listed, false);
    const auto left = [&model] { return DeviceInfo::FromVar (model.GetProperty (AppStateIds::CurrentDeviceL, {})); };
    ASSERT_TRUE (PumpMessagesUntil ([&] { return left().serialNumber == "SN-L"
                                                 && model.GetDeviceSettings<Corvane::HW::CadrinFamily> (left()) != nullptr; }, 20000));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return speaker.identifyCount() >= 1; }, 20000));

    const auto* cached = model.GetDeviceSettings<Corvane::HW::CadrinFamily> (left());
    ASSERT_NE (cached, nullptr);
    const float before = cached->low_filter.frequency;
    ASSERT_GE (before, 50.0f);
    ASSERT_LE (before, 400.0f);

    // The contour view opened for the left speaker, as the main panel's contour button does.
    contour->SetDevice (left());
    model.SetProperty (AppStateIds::ContourViewVisible, true);
    ASSERT_TRUE (calyra::testing::DrainMessages());
    speaker.clearReceived();

    // 1.2 s of dragging the LF handle: down past 50 Hz, then up past 400 Hz; the test drives the
    // drag timer's 500 ms ticks on the same clock as the pointer.
    contour->SetDragTimerPeriod (3600 * 1000);
    contour->HandleDragStarted (Contour::LowBand);

    for (int ms = 20; ms <= 1200; ms += 20)
    {
        const float proposed = ms <= 500 ? 20.0f : 1000.0f;
        contour->HandleDragged (Contour::LowBand, { proposed, 2.0f });

        if (ms % Contour::kDragTimerPeriodMs == 0)
            contour->timerCallback();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    contour->HandleDragEnded (Contour::LowBand);

    ASSERT_TRUE (PumpMessagesUntil ([&] { return SettingsWritten (speaker).size() >= 4; }, 20000));
    PumpMessagesUntil ([] { return false; }, 300);   // nothing more follows

    const auto written = SettingsWritten (speaker);
    ASSERT_EQ (written.size(), 4u);
    EXPECT_FLOAT_EQ (written[0].low_filter.frequency, before) << "the settings from before the drag";
    EXPECT_FLOAT_EQ (written[1].low_filter.frequency, 50.0f);
    EXPECT_FLOAT_EQ (written[2].low_filter.frequency, 400.0f);
    EXPECT_FLOAT_EQ (written[3].low_filter.frequency, 400.0f);

    for (const auto& s : written)
        EXPECT_FLOAT_EQ (s.low_filter.gain_db, written[0].low_filter.gain_db) << "the handle's gain is never sent";

    const auto state = speaker.state<GlobalSettings>();
    ASSERT_NE (state, nullptr);
    EXPECT_FLOAT_EQ (state->settings.low_filter.frequency, 400.0f);

    CalyraApplication::DisconnectMainController (*main, model, nullptr);
    main = nullptr;
}
