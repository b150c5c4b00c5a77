// Sessions end to end: the application's objects (model, main view and window, main controller)
// with the real middleware and proxy against simulated speakers. A pair's settings are saved,
// loaded by a fresh application onto other speakers of the same model, refused onto another
// model, and refused for a bad value; a failed save is reported. The file choosers are replaced by
// the controller's seam, which names a file in a temporary folder.

#include "ControllerTestTiming.h"
#include "ProxyTestSupport.h"
#include "ShellTestSupport.h"

#include <Calyra_AppState.h>
#include <Calyra_AppStateIds.h>
#include <Calyra_Application.h>
#include <Calyra_MainController.h>
#include <Calyra_MainView.h>
#include <Calyra_ModalAlertWindow.h>
#include <Calyra_SessionFile.h>
#include <Calyra_SettingsWindow.h>
#include <CodecTestSupport.h>
#include <ModalWindowCollector.h>
#include <SpeakerSim.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::PumpMessagesUntil;
using Corvane::HW::DeviceInfo;
namespace cs = corvane::shared;
using CadrinGlobalSettings = cs::Cadrin::msg::device::GlobalSettings;

namespace
{

std::unique_ptr<calyra::sim::SpeakerSim> MakeSpeaker (int code, const std::string& serial, calyra::sim::FakeDeviceTree& tree,
                                                      const cs::Cadrin::Settings* settings = nullptr)
{
    auto speaker = std::make_unique<calyra::sim::SpeakerSim> (code, serial, tree);
    auto identity = speaker->state<cs::msg::BoardIdentity>();

    if (identity != nullptr)
    {
        identity->firmware_version = { 1, 4, 1 };
        speaker->setState (*identity);
    }

    if (settings != nullptr)
    {
        CadrinGlobalSettings message;
        message.settings = *settings;
        speaker->setState (message);
    }

    return speaker;
}

cs::Cadrin::Settings StoredSettings (const calyra::sim::SpeakerSim& speaker)
{
    const auto message = speaker.state<CadrinGlobalSettings>();
    return message != nullptr ? message->settings : cs::Cadrin::Settings {};
}

bool SameFields (const cs::Cadrin::Settings& a, const cs::Cadrin::Settings& b)
{
    return cs::testing::Encode (a) == cs::testing::Encode (b);
}

int SettingsWrites (const calyra::sim::SpeakerSim& speaker)
{
    const auto received = speaker.received();
    return static_cast<int> (std::count_if (received.begin(), received.end(),
                                            [] (const auto& m) { return m.messageId == CadrinGlobalSettings::id; }));
}

/** The open message box over the view (searched among its children), or null. */
Windows::ModalAlertWindow* FindAlert (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        if (auto* alert = dynamic_cast<Windows::ModalAlertWindow*> (child))
            return alert;

        if (auto* found = FindAlert (*child))
            return found;
    }

    return nullptr;
}

juce::String AlertText (Windows::ModalAlertWindow& alert)
{
    auto* builder = alert.GetContent().GetBuilder();
    auto* label = builder != nullptr ? builder->FindComponentAs<juce::Label> (Windows::ModalAlertComponent::descriptionId) : nullptr;
    return label != nullptr ? label->getText() : juce::String();
}

class SessionEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.SetResPath (juce::File (CALYRA_TEST_PACK));
        shared = env.Start();
        ASSERT_TRUE (shared != nullptr && shared->IsInitialised());
        middleware = std::make_unique<calyra::testing::proxy::RealMiddlewareOnFakeTree> (tree.roots());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        StopApplication();
        middleware = nullptr;
        folder.deleteRecursively();
    }

    /** The application's objects as its start-up makes them, with short waits. */
    void StartApplication()
    {
        model = std::make_unique<Models::AppState>();
        view = shared->AddOwnedComponent (std::make_unique<Views::MainView>());
        const auto timing = calyra::testing::ShortControllerTiming();
        main = CalyraApplication::CreateMainController (*model, view, timing);
        window = CalyraApplication::CreateMainWindow ("Calyra under test", view);
        CalyraApplication::ConnectMainWindow (*main, *window);
        main->chooseSessionFile = [this] (bool) { return chosenFile; };
    }

    void StopApplication()
    {
        if (main == nullptr)
            return;

        CalyraApplication::DisconnectMainController (*main, *model, window.get());
        main = nullptr;
        window = nullptr;
        model = nullptr;
    }

    DeviceInfo Side (const juce::Identifier& side) const   { return DeviceInfo::FromVar (model->GetProperty (side, {})); }

    /** Both speakers chosen, their settings read and their connection requests done. */
    void ConnectPair (calyra::sim::SpeakerSim& left, calyra::sim::SpeakerSim& right)
    {
        auto* devices = main->GetDeviceManager();
        const auto listed = [devices] (const std::string& serial)
        {
            for (const auto& device : devices->GetDeviceManagerBase()->GetConnectedDevices())
                if (device.serialNumber == serial)
                    return device;

            return DeviceInfo();
        };

        ASSERT_TRUE (PumpMessagesUntil ([&] { return listed (left.serialNumber()).IsValid() && listed (right.serialNumber()).IsValid(); }, 30000));
        devices->ConnectSpeaker (AppStateIds::CurrentDeviceL, listed (left.serialNumber()), false);
        ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceL).serialNumber == left.serialNumber(); }, 20000));
        devices->ConnectSpeaker (AppStateIds::CurrentDeviceR, listed (right.serialNumber()), false);
        ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceR).serialNumber == right.serialNumber(); }, 20000));
        ASSERT_TRUE (PumpMessagesUntil ([&] { return left.identifyCount() >= 1 && right.identifyCount() >= 1; }, 20000));
    }

    using Pair = std::pair<std::unique_ptr<calyra::sim::SpeakerSim>, std::unique_ptr<calyra::sim::SpeakerSim>>;

    /** The application and its speakers gone, a fresh application with two new speakers chosen. */
    void FreshApplicationWith (Pair& pair, int code, const std::string& serialL, const std::string& serialR)
    {
        StopApplication();
        pair = {};
        pair.first = MakeSpeaker (code, serialL, tree);
        pair.second = MakeSpeaker (code, serialR, tree);
        StartApplication();
        ConnectPair (*pair.first, *pair.second);
    }

    /** Every request queued so far has gone out once an identify queued after them arrives. */
    void AwaitEarlierRequests (calyra::sim::SpeakerSim& speaker)
    {
        const auto before = speaker.identifyCount();
        main->GetDeviceManager()->GetCadrinManager()->TriggerSetIdentify (DeviceInfo::FromVar (
            model->GetProperty (speaker.serialNumber() == Side (AppStateIds::CurrentDeviceL).serialNumber
                                    ? AppStateIds::CurrentDeviceL : AppStateIds::CurrentDeviceR, {})));
        ASSERT_TRUE (PumpMessagesUntil ([&] { return speaker.identifyCount() > before; }, 20000));
    }

    void ExpectLoadError (const juce::String& text, const char* snapshotName = nullptr)
    {
        auto* alert = FindAlert (*view);
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Load Session Error");
        EXPECT_EQ (AlertText (*alert), text);

        if (snapshotName != nullptr)
        {
            const auto png = juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile (snapshotName);
            png.deleteFile();
            juce::FileOutputStream out (png);
            juce::PNGImageFormat().writeImageToStream (view->createComponentSnapshot (view->getLocalBounds()), out);
        }

        alert->closeButtonPressed();
        ASSERT_TRUE (PumpMessagesUntil ([&] { return FindAlert (*view) == nullptr; }));
    }

    calyra::testing::ShellEnvironment env;
    Corvane::Products::Calyra::SharedData* shared = nullptr;
    calyra::sim::FakeDeviceTree tree;
    std::unique_ptr<calyra::testing::proxy::RealMiddlewareOnFakeTree> middleware;
    std::unique_ptr<Models::AppState> model;
    juce::Component* view = nullptr;
    std::unique_ptr<Controllers::Main> main;
    std::unique_ptr<CalyraApplication::MainWindow> window;
    juce::File folder { juce::File::createTempFile ("-sessions") };
    juce::File chosenFile;
};

} // namespace

TEST_F (SessionEndToEnd, APairSavedLoadsOntoOtherSpeakersOfTheModelAndNowhereElse)
{
    // The pair's own settings: voice, delay, the desk contour preset and remote functions.
    auto left = Cadrin::DeviceManager::DefaultSettings();
    left.active_voice = 7;
    left.input_delay_ms = 2.75f;
    left.active_preset = 2;
    left.desk_filter = { 250.0f, -4.0f, 0.5f };
    left.remote_function_button = { 1, 2, 3, 0 };
    left.remote_voice_button = { 3, 4, 5, 6 };
    auto right = left;
    right.active_voice = 21;
    right.input_delay_ms = 0.3f;
    right.remote_function_button = { 0, 0, 2, 1 };

    Pair speakers { MakeSpeaker (137, "SN-A", tree, &left), MakeSpeaker (137, "SN-B", tree, &right) };
    StartApplication();
    ConnectPair (*speakers.first, *speakers.second);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return model->GetDeviceSettings<Corvane::HW::CadrinFamily> (Side (AppStateIds::CurrentDeviceR)) != nullptr; }));
    model->SetProperty (AppStateIds::WantLinkButtonOn, false);
    model->SetProperty (AppStateIds::WantDelayLockL, false);
    model->SetProperty (AppStateIds::WantDelayLockR, true);

    chosenFile = folder.getChildFile ("pair.corses");
    main->SaveSession();
    ASSERT_TRUE (chosenFile.existsAsFile());
    EXPECT_EQ (main->GetSessionFolder(), folder);
    EXPECT_TRUE (env.LogLines().joinIntoString ("\n").contains ("Saving session to: " + chosenFile.getFullPathName()));

    // A fresh application with two other speakers of the same model, other toggles.
    FreshApplicationWith (speakers, 137, "SN-C", "SN-D");
    auto& speakerC = speakers.first;
    auto& speakerD = speakers.second;
    model->SetProperty (AppStateIds::WantLinkButtonOn, true);
    model->SetProperty (AppStateIds::WantDelayLockR, false);

    main->LoadSession();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return SameFields (StoredSettings (*speakerC), left)
                                                 && SameFields (StoredSettings (*speakerD), right); }, 20000));
    EXPECT_FALSE (static_cast<bool> (model->GetProperty (AppStateIds::WantLinkButtonOn, true)));
    EXPECT_FALSE (static_cast<bool> (model->GetProperty (AppStateIds::WantDelayLockL, true)));
    EXPECT_TRUE (static_cast<bool> (model->GetProperty (AppStateIds::WantDelayLockR, false)));
    // The model holds the loaded settings as if the speakers had reported them.
    const auto* held = model->GetDeviceSettings<Corvane::HW::CadrinFamily> (Side (AppStateIds::CurrentDeviceL));
    ASSERT_NE (held, nullptr);
    EXPECT_TRUE (SameFields (*held, left));
    EXPECT_TRUE (env.LogLines().joinIntoString ("\n").contains ("Session configuration check Succeded"));

    // A file with a bad value: refused with its alert, nothing sent, the settings window closed.
    const auto bad = folder.getChildFile ("bad.corses");
    ASSERT_TRUE (bad.replaceWithText (chosenFile.loadFileAsString().replace ("active_voice=\"21\"", "active_voice=\"300\"")));
    chosenFile = bad;
    auto* collector = dynamic_cast<Corvane::Plexa::ModalWindowCollector*> (view);

    if (collector == nullptr)
        collector = Corvane::Plexa::ModalWindowCollector::FindInParents (view);

    ASSERT_NE (collector, nullptr);
    auto* settings = new Windows::SettingsWindow();
    juce::Component::SafePointer<juce::Component> settingsWindow (settings);
    collector->AddModalWindow (settings, view);
    speakerC->clearReceived();
    speakerD->clearReceived();
    model->SetProperty (AppStateIds::WantLinkButtonOn, true);

    // The window's "LoadSession" button loads: the window is deleted while its click is on the stack.
    auto* loadButton = dynamic_cast<juce::Button*> (settings->GetSessionComponent().FindChild ("LoadSession"));
    ASSERT_NE (loadButton, nullptr);
    loadButton->onClick = [this] { main->LoadSession(); };
    loadButton->triggerClick();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return settingsWindow.getComponent() == nullptr; }))
        << "the settings window closes before the checks";
    ExpectLoadError ("The session file is damaged or not supported and cannot be loaded", "session-load-error.png");
    EXPECT_TRUE (env.LogLines().joinIntoString ("\n").contains ("ERROR: Unsupported session value: active_voice=300"));
    EXPECT_TRUE (static_cast<bool> (model->GetProperty (AppStateIds::WantLinkButtonOn, false))) << "no toggle changed";
    AwaitEarlierRequests (*speakerC);
    AwaitEarlierRequests (*speakerD);
    EXPECT_EQ (SettingsWrites (*speakerC) + SettingsWrites (*speakerD), 0);

    // The good file onto a pair of another model: the mismatch alert, nothing on any wire.
    FreshApplicationWith (speakers, 138, "SN-E", "SN-F");
    auto& speakerE = speakers.first;
    auto& speakerF = speakers.second;
    speakerE->clearReceived();
    speakerF->clearReceived();
    chosenFile = folder.getChildFile ("pair.corses");

    main->LoadSession();
    ExpectLoadError ("The session was saved with different speakers configuration and cannot be loaded");
    EXPECT_TRUE (env.LogLines().joinIntoString ("\n").contains ("Session configuration check Failed"));
    AwaitEarlierRequests (*speakerE);
    AwaitEarlierRequests (*speakerF);
    EXPECT_EQ (SettingsWrites (*speakerE) + SettingsWrites (*speakerF), 0);
}

TEST_F (SessionEndToEnd, AFailedSaveIsReportedAndADamagedFileIsRefused)
{
    StartApplication();

    // Nothing selected: the session holds the version alone.
    EXPECT_EQ (SessionFile::ToText (main->SerializeSession()), SessionFile::ToText (SessionFile::EmptySession()));

    // A Cadrin speaker on the left only: the right is the empty device, with the family's defaults.
    auto speaker = MakeSpeaker (137, "SN-L", tree);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return main->GetDeviceManager()->GetDeviceManagerBase()->GetConnectedDevices().size() == 1; }, 30000));
    main->GetDeviceManager()->ConnectSpeaker (AppStateIds::CurrentDeviceL,
                                              main->GetDeviceManager()->GetDeviceManagerBase()->GetConnectedDevices().front(), false);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceL).serialNumber == "SN-L"; }, 20000));
    const auto leftOnly = main->SerializeSession();
    EXPECT_EQ (leftOnly.getChildWithName ("METADATA")["CurrentDeviceR"].toString(), "0||");
    const auto defaults = leftOnly.getChildWithName ("SETTINGS").getChildWithName ("DeviceSettingsR");
    EXPECT_EQ (defaults.getNumProperties(), 27);
    EXPECT_EQ (static_cast<double> (defaults["hpf_frequency"]), 5.0);
    EXPECT_EQ (static_cast<int> (defaults["remote_voice_button1"]), 29);

    chosenFile = folder.getChildFile ("missing-folder/s.corses");
    main->SaveSession();
    auto* alert = FindAlert (*view);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Save Session Error");
    EXPECT_EQ (AlertText (*alert), "The session could not be saved to " + chosenFile.getFullPathName());
    EXPECT_TRUE (env.LogLines().joinIntoString ("\n").contains ("ERROR: Could not save session to " + chosenFile.getFullPathName()));
    alert->closeButtonPressed();
    ASSERT_TRUE (PumpMessagesUntil ([&] { return FindAlert (*view) == nullptr; }));

    // The crash file of the framework's parser, and a cancelled chooser (nothing at all).
    chosenFile = folder.getChildFile ("entity.corses");
    ASSERT_TRUE (chosenFile.replaceWithText ("<!DOCTYPE r [<!ENTITY a \"x&a;\">]><r v=\"&a;\"/>"));
    main->LoadSession();
    ExpectLoadError ("The session file is damaged or not supported and cannot be loaded");

    chosenFile = juce::File();
    main->LoadSession();
    EXPECT_EQ (FindAlert (*view), nullptr);
}
