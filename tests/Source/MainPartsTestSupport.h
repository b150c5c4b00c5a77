#pragma once

// The main controller on its own for the tests of its handlers: the shared data on a copy of the
// resource folder with a bare main panel, the real middleware on an empty fake device tree, the
// application state, the main view, and recorders of every request the controller sends.

#include "ControllerTestTiming.h"
#include "ProxyTestSupport.h"
#include "ShellTestSupport.h"
#include "SnapshotSupport.h"

#include <Calyra_AppState.h>
#include <Calyra_AppStateIds.h>
#include <Calyra_MainController.h>
#include <Calyra_MainView.h>
#include <SpeakerSim.h>

#include <tuple>
#include <vector>

namespace calyra::testing::mainparts
{

using Corvane::HW::DeviceInfo;
namespace Calyra = Corvane::Products::Calyra;

/** Every request one family's manager hands to its listeners. */
template <typename Family>
struct FamilyRecorder : Calyra::FamilyDeviceManager<Family>::DeviceManagerListener
{
    using Settings = typename Family::Settings;
    using Command = typename Calyra::FamilyDeviceManager<Family>::CalibrationCommand;

    void RequestSetGlobalSettings (const DeviceInfo& device, const Settings& s) override   { settings.emplace_back (device, s); }
    void RequestSetMuteDimState (const DeviceInfo& device, const bool& mute, const bool& dim) override
    {
        muteDim.emplace_back (device, mute, dim);
    }
    void RequestSetIdentify (const DeviceInfo& device) override   { identified.push_back (device); }
    void RequestSetCalibrationCommand (const DeviceInfo& device, const Command& command) override
    {
        commands.emplace_back (device, static_cast<int> (command));
    }

    void Clear()
    {
        settings.clear();
        muteDim.clear();
        identified.clear();
        commands.clear();
    }

    std::vector<std::pair<DeviceInfo, Settings>> settings;
    std::vector<std::tuple<DeviceInfo, bool, bool>> muteDim;
    std::vector<DeviceInfo> identified;
    std::vector<std::pair<DeviceInfo, int>> commands;
};

inline DeviceInfo Speaker (std::int32_t code, const std::string& serial, const std::string& version = "1.4.1")
{
    DeviceInfo device (code, serial);
    device.fwVersion.Parse (version);
    return device;
}

/** The pair most tests place: two Cadrins on firmware 1.4.1. */
inline const DeviceInfo left = Speaker (137, "SN-L");
inline const DeviceInfo right = Speaker (137, "SN-R");

/** The controller with a view and a model; speakers are placed before it is bound, so binding raises
    nothing the test did not ask for. */
class MainParts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto resources = env.Folder ("res");
        ASSERT_TRUE (juce::File (CALYRA_SOURCE_RES_DIR).copyDirectoryTo (resources));
        ASSERT_TRUE (juce::File (CALYRA_MAINPARTS_PANEL).copyFileTo (resources.getChildFile ("Panels/MainPanel.xml")));
        resources.getChildFile ("Firmware").createDirectory();
        env.SetResPath (resources);

        auto* shared = env.Start();
        ASSERT_TRUE (shared != nullptr && shared->IsInitialised()) << env.fatalMessages.joinIntoString ("\n");
        ASSERT_TRUE (tree.isValid());
        middleware = std::make_unique<proxy::RealMiddlewareOnFakeTree> (tree.roots());
        view = dynamic_cast<Calyra::Views::MainView*> (shared->AddOwnedComponent (std::make_unique<Calyra::Views::MainView>()));
        ASSERT_NE (view, nullptr);
        view->setSize (1140, 700);
    }

    void TearDown() override
    {
        Stop();
        middleware = nullptr;
    }

    /** Binds a new controller with the speakers given (invalid devices leave a side empty). */
    void Start (const DeviceInfo& leftDevice = {}, const DeviceInfo& rightDevice = {})
    {
        if (leftDevice.IsValid())
            model.SetProperty (Calyra::AppStateIds::CurrentDeviceL, leftDevice.ToVar());

        if (rightDevice.IsValid())
            model.SetProperty (Calyra::AppStateIds::CurrentDeviceR, rightDevice.ToVar());

        const auto timing = calyra::testing::ShortControllerTiming();
        main = std::make_unique<Calyra::Controllers::Main> (timing);
        main->SetModel (&model);
        main->SetView (view);
        model.AddAppStateListener (main.get());

        auto* deviceManager = main->GetDeviceManager();
        deviceManager->GetCadrinManager()->AddListener (&cadrin);
        deviceManager->GetGavetManager()->AddListener (&gavet);
        deviceManager->GetDolvekManager()->AddListener (&dolvek);
    }

    void Stop()
    {
        if (main == nullptr)
            return;

        auto* deviceManager = main->GetDeviceManager();
        deviceManager->GetCadrinManager()->RemoveListener (&cadrin);
        deviceManager->GetGavetManager()->RemoveListener (&gavet);
        deviceManager->GetDolvekManager()->RemoveListener (&dolvek);
        model.RemoveAppStateListener (main.get());
        model.RemoveListener (main.get());
        view->RemoveAllModalWindows();
        main = nullptr;
    }

    template <typename T = juce::Component>
    T* Widget (const juce::String& id) const
    {
        auto* builder = main->GetBuilder();
        return builder != nullptr ? dynamic_cast<T*> (builder->FindComponent (id)) : nullptr;
    }

    /** Clicks the button as a user would and waits until the click has been delivered. */
    static void Click (juce::Button& button)
    {
        auto clicked = std::make_shared<bool> (false);
        button.onClick = [clicked] { *clicked = true; };
        button.triggerClick();
        PumpMessagesUntil ([clicked] { return *clicked; }, 5000);
    }

    static corvane::shared::Cadrin::Settings CadrinDefaults()
    {
        return Calyra::Cadrin::DeviceManager::DefaultSettings();
    }

    int CountLog (const juce::String& line) const
    {
        int count = 0;

        for (const auto& logged : env.LogLines())
            count += logged.contains (line) ? 1 : 0;

        return count;
    }

    ShellEnvironment env;
    sim::FakeDeviceTree tree;
    std::unique_ptr<proxy::RealMiddlewareOnFakeTree> middleware;
    Calyra::Models::AppState model;
    Calyra::Views::MainView* view = nullptr;
    std::unique_ptr<Calyra::Controllers::Main> main;
    FamilyRecorder<Corvane::HW::CadrinFamily> cadrin;
    FamilyRecorder<Corvane::HW::GavetFamily> gavet;
    FamilyRecorder<Corvane::HW::DolvekFamily> dolvek;
};

} // namespace calyra::testing::mainparts
