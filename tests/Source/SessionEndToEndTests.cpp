// Sessions end to end as the user works them: the application's objects (model, main view and
// window, main controller) with the real middleware and proxy against simulated speakers, the
// settings window opened from the top bar's gear and its "SaveSession" and "LoadSession" rows
// pressed. A pair's settings are saved, loaded by a fresh application onto other speakers of the
// same model, refused onto another model, and refused for a bad value or a damaged file; a failed
// save is reported. The file choosers are replaced by the controller's seam, which names a file in
// a temporary folder.

#include "MainStackHarness.h"

#include <Calyra_AppState.h>
#include <Calyra_ModalAlertWindow.h>
#include <Calyra_SessionFile.h>
#include <Calyra_SettingsWindow.h>
#include <CodecTestSupport.h>

using namespace Corvane::Products::Calyra;
using calyra::testing::MainStack;
using calyra::testing::PumpMessagesUntil;
using Corvane::HW::DeviceInfo;
namespace cs = corvane::shared;
using CadrinGlobalSettings = cs::Cadrin::msg::device::GlobalSettings;

namespace
{

void SetStoredSettings (calyra::sim::SpeakerSim& speaker, const cs::Cadrin::Settings& settings)
{
    CadrinGlobalSettings message;
    message.settings = settings;
    speaker.setState (message);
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
    return static_cast<int> (MainStack::Frames (speaker, CadrinGlobalSettings::id).size());
}

/** The first component of the type among the children of the component, searched in depth. */
template <typename Type>
Type* FindInside (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;

        if (auto* found = FindInside<Type> (*child))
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
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        stack.Stop();
        folder.deleteRecursively();
    }

    /** The application's objects as its start-up makes them, the file choosers on the seam. */
    void StartApplication()
    {
        ASSERT_TRUE (stack.Start());
        stack.main->chooseSessionFile = [this] (bool) { return chosenFile; };
    }

    /** The application gone, a fresh one with two new speakers chosen on its sides. */
    void FreshApplicationWith (int code, const std::string& serialL, const std::string& serialR)
    {
        stack.Stop();
        stack.PlugPair (code, serialL, serialR);
        StartApplication();
        ASSERT_TRUE (stack.ConnectBoth());
    }

    DeviceInfo Side (const juce::Identifier& side) const   { return stack.Side (side); }

    bool Toggle (const juce::Identifier& property) const
    {
        return static_cast<bool> (stack.model->GetProperty (property, {}));
    }

    /** The settings window opened from the top bar's gear, as the user opens it. */
    Windows::SettingsWindow* OpenSettingsWindow()
    {
        EXPECT_TRUE (stack.Click ("Settings"));
        auto* window = FindInside<Windows::SettingsWindow> (*stack.view);
        EXPECT_NE (window, nullptr);
        return window;
    }

    /** A row of the window's session tab pressed as the user presses it: the button's own
        asynchronous click, run from the message loop. */
    void Press (Windows::SettingsWindow& window, const char* row)
    {
        auto* button = dynamic_cast<juce::Button*> (window.GetSessionComponent().FindChild (row));
        ASSERT_NE (button, nullptr) << row;
        ASSERT_TRUE (button->isEnabled()) << row;
        button->triggerClick();
        ASSERT_TRUE (calyra::testing::DrainMessages());
    }

    /** "LoadSession" pressed in a settings window opened for it; the window is gone after. */
    void LoadFromSettingsWindow()
    {
        auto* window = OpenSettingsWindow();
        ASSERT_NE (window, nullptr);
        juce::Component::SafePointer<juce::Component> settingsWindow (window);
        Press (*window, "LoadSession");
        ASSERT_TRUE (PumpMessagesUntil ([&] { return settingsWindow.getComponent() == nullptr; }))
            << "the settings window closes before the checks";
        EXPECT_EQ (FindInside<Windows::SettingsWindow> (*stack.view), nullptr);
    }

    /** Every request queued so far has gone out once an identify queued after them arrives. */
    void AwaitEarlierRequests (calyra::sim::SpeakerSim& speaker)
    {
        const auto before = speaker.identifyCount();
        const auto side = speaker.serialNumber() == Side (AppStateIds::CurrentDeviceL).serialNumber ? AppStateIds::CurrentDeviceL
                                                                                                      : AppStateIds::CurrentDeviceR;
        stack.main->GetDeviceManager()->GetCadrinManager()->TriggerSetIdentify (Side (side));
        ASSERT_TRUE (PumpMessagesUntil ([&] { return speaker.identifyCount() > before; }, 20000));
    }

    bool Logged (const juce::String& text) const   { return stack.env.LogLines().joinIntoString ("\n").contains (text); }

    void ExpectAlert (const juce::String& title, const juce::String& text, const char* snapshotName = nullptr)
    {
        auto* alert = FindInside<Windows::ModalAlertWindow> (*stack.view);
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), title);
        EXPECT_EQ (AlertText (*alert), text);

        if (snapshotName != nullptr)
            stack.Snapshot (juce::File (CALYRA_TEST_OUTPUT_DIR), snapshotName);

        alert->closeButtonPressed();
        ASSERT_TRUE (PumpMessagesUntil ([&] { return FindInside<Windows::ModalAlertWindow> (*stack.view) == nullptr; }));
    }

    void ExpectLoadError (const juce::String& text, const char* snapshotName = nullptr)
    {
        ExpectAlert ("Load Session Error", text, snapshotName);
    }

    MainStack stack { 0 };   // each test plugs its own speakers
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

    stack.PlugPair (137, "SN-A", "SN-B");
    SetStoredSettings (*stack.left, left);
    SetStoredSettings (*stack.right, right);
    StartApplication();
    ASSERT_TRUE (stack.ConnectBoth());
    ASSERT_TRUE (PumpMessagesUntil ([&] { return stack.model->GetDeviceSettings<Corvane::HW::CadrinFamily> (Side (AppStateIds::CurrentDeviceR)) != nullptr; }));
    stack.model->SetProperty (AppStateIds::WantLinkButtonOn, false);
    stack.model->SetProperty (AppStateIds::WantDelayLockL, false);
    stack.model->SetProperty (AppStateIds::WantDelayLockR, true);

    // Saved from the settings window, which stays open.
    chosenFile = folder.getChildFile ("pair.corses");
    auto* window = OpenSettingsWindow();
    ASSERT_NE (window, nullptr);
    stack.Snapshot (juce::File (CALYRA_TEST_OUTPUT_DIR), "session-settings-window");
    Press (*window, "SaveSession");
    ASSERT_TRUE (chosenFile.existsAsFile());
    EXPECT_EQ (stack.main->GetSessionFolder(), folder);
    EXPECT_TRUE (Logged ("Save session button pressed"));
    EXPECT_TRUE (Logged ("Saving session to: " + chosenFile.getFullPathName()));
    EXPECT_EQ (FindInside<Windows::SettingsWindow> (*stack.view), window);
    window->closeButtonPressed();

    // A fresh application with two other speakers of the same model, other toggles.
    FreshApplicationWith (137, "SN-C", "SN-D");
    auto& speakerC = *stack.left;
    auto& speakerD = *stack.right;
    stack.model->SetProperty (AppStateIds::WantLinkButtonOn, true);
    stack.model->SetProperty (AppStateIds::WantDelayLockR, false);

    // The window's "LoadSession" row loads: the window is deleted while its click is on the stack.
    LoadFromSettingsWindow();
    EXPECT_TRUE (Logged ("Load session button pressed"));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return SameFields (StoredSettings (speakerC), left)
                                                 && SameFields (StoredSettings (speakerD), right); }, 20000));
    EXPECT_FALSE (Toggle (AppStateIds::WantLinkButtonOn));
    EXPECT_FALSE (Toggle (AppStateIds::WantDelayLockL));
    EXPECT_TRUE (Toggle (AppStateIds::WantDelayLockR));
    // The model holds the loaded settings as if the speakers had reported them.
    const auto* held = stack.model->GetDeviceSettings<Corvane::HW::CadrinFamily> (Side (AppStateIds::CurrentDeviceL));
    ASSERT_NE (held, nullptr);
    EXPECT_TRUE (SameFields (*held, left));
    EXPECT_TRUE (Logged ("Session configuration check Succeded"));

    // A file with a bad value: refused with its alert, nothing sent, the settings window closed.
    const auto bad = folder.getChildFile ("bad.corses");
    ASSERT_TRUE (bad.replaceWithText (chosenFile.loadFileAsString().replace ("active_voice=\"21\"", "active_voice=\"300\"")));
    chosenFile = bad;
    speakerC.clearReceived();
    speakerD.clearReceived();
    stack.model->SetProperty (AppStateIds::WantLinkButtonOn, true);

    LoadFromSettingsWindow();
    ExpectLoadError ("The session file is damaged or not supported and cannot be loaded", "session-load-error");
    EXPECT_TRUE (Logged ("ERROR: Unsupported session value: active_voice=300"));
    EXPECT_TRUE (Toggle (AppStateIds::WantLinkButtonOn)) << "no toggle changed";
    AwaitEarlierRequests (speakerC);
    AwaitEarlierRequests (speakerD);
    EXPECT_EQ (SettingsWrites (speakerC) + SettingsWrites (speakerD), 0);
    EXPECT_TRUE (SameFields (StoredSettings (speakerD), right));

    // The good file onto a pair of another model: the mismatch alert, nothing on any wire.
    FreshApplicationWith (138, "SN-E", "SN-F");
    auto& speakerE = *stack.left;
    auto& speakerF = *stack.right;
    speakerE.clearReceived();
    speakerF.clearReceived();
    chosenFile = folder.getChildFile ("pair.corses");

    LoadFromSettingsWindow();
    ExpectLoadError ("The session was saved with different speakers configuration and cannot be loaded");
    EXPECT_TRUE (Logged ("Session configuration check Failed"));
    AwaitEarlierRequests (speakerE);
    AwaitEarlierRequests (speakerF);
    EXPECT_EQ (SettingsWrites (speakerE) + SettingsWrites (speakerF), 0);
}

TEST_F (SessionEndToEnd, AFailedSaveIsReportedAndADamagedFileIsRefused)
{
    StartApplication();

    // Nothing selected: the session holds the version alone, and there is nothing to save.
    EXPECT_EQ (SessionFile::ToText (stack.main->SerializeSession()), SessionFile::ToText (SessionFile::EmptySession()));
    auto* window = OpenSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto* save = window->GetSessionComponent().FindChild ("SaveSession");
    ASSERT_NE (save, nullptr);
    EXPECT_FALSE (save->isEnabled()) << "no speaker to save";
    window->closeButtonPressed();

    // A Cadrin speaker on the left only: the right is the empty device, with the family's defaults.
    stack.left = std::make_unique<calyra::sim::SpeakerSim> (137, "SN-L", stack.tree);
    ASSERT_TRUE (MainStack::SetFirmware (*stack.left, MainStack::SupportedFirmware (137)));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return stack.Listed ("SN-L").IsValid(); }, 30000));
    stack.main->GetDeviceManager()->ConnectSpeaker (AppStateIds::CurrentDeviceL, stack.Listed ("SN-L"), false);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return Side (AppStateIds::CurrentDeviceL).serialNumber == "SN-L"; }, 20000));
    const auto leftOnly = stack.main->SerializeSession();
    EXPECT_EQ (leftOnly.getChildWithName ("METADATA")["CurrentDeviceR"].toString(), "0||");
    const auto defaults = leftOnly.getChildWithName ("SETTINGS").getChildWithName ("DeviceSettingsR");
    EXPECT_EQ (defaults.getNumProperties(), 27);
    EXPECT_EQ (static_cast<double> (defaults["hpf_frequency"]), 5.0);
    EXPECT_EQ (static_cast<int> (defaults["remote_voice_button1"]), 29);

    // A save into a folder that is not there: told, with the path.
    chosenFile = folder.getChildFile ("missing-folder/s.corses");
    window = OpenSettingsWindow();
    ASSERT_NE (window, nullptr);
    Press (*window, "SaveSession");
    ExpectAlert ("Save Session Error", "The session could not be saved to " + chosenFile.getFullPathName());
    EXPECT_TRUE (Logged ("ERROR: Could not save session to " + chosenFile.getFullPathName()));
    EXPECT_FALSE (chosenFile.exists());
    window = FindInside<Windows::SettingsWindow> (*stack.view);
    ASSERT_NE (window, nullptr) << "a save keeps the settings window open";
    window->closeButtonPressed();

    // The crash file of the framework's parser: refused with the alert, nothing changed or sent.
    stack.model->SetProperty (AppStateIds::WantLinkButtonOn, true);
    stack.left->clearReceived();
    chosenFile = folder.getChildFile ("entity.corses");
    ASSERT_TRUE (chosenFile.replaceWithText ("<!DOCTYPE r [<!ENTITY a \"x&a;\">]><r v=\"&a;\"/>"));
    window = OpenSettingsWindow();
    ASSERT_NE (window, nullptr);
    Press (*window, "LoadSession");
    ExpectLoadError ("The session file is damaged or not supported and cannot be loaded");
    EXPECT_TRUE (Toggle (AppStateIds::WantLinkButtonOn));

    if (auto* open = FindInside<Windows::SettingsWindow> (*stack.view))
        open->closeButtonPressed();

    AwaitEarlierRequests (*stack.left);
    EXPECT_EQ (SettingsWrites (*stack.left), 0);

    // A cancelled chooser: nothing at all.
    chosenFile = juce::File();
    stack.main->LoadSession();
    EXPECT_EQ (FindInside<Windows::ModalAlertWindow> (*stack.view), nullptr);
}
