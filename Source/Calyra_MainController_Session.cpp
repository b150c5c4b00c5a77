// Saving the pair's settings to a session file and loading them back onto the selected speakers.
// The file side (format, checks, values) is SessionFile's; this is the controller's part: the file
// choosers, the application state, the speakers and what the user is shown.

#include "Calyra_MainController.h"

#include "Calyra_AppConstants.h"
#include "Calyra_AppStateIds.h"
#include "Calyra_ModalAlertWindow.h"
#include "Calyra_SessionFile.h"

#include <DDBGLogger/DDBGLogger.h>
#include <ModalWindowCollector.h>

#include <variant>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{

using SessionFile::Refusal;

const juce::String loadErrorTitle { "Load Session Error" };
const juce::String configurationMismatchText { "The session was saved with different speakers configuration and cannot be loaded" };
const juce::String damagedFileText { "The session file is damaged or not supported and cannot be loaded" };

/** The file the user chose in the session file chooser, or an empty file when cancelled; the
    seam, when set, stands in for the native dialog. */
juce::File ChooseSessionFile (const std::function<juce::File (bool)>& seam, bool forSaving, const juce::File& folder)
{
    if (seam != nullptr)
        return seam (forSaving);

    juce::FileChooser chooser (forSaving ? "Save session" : "Select session", folder, AppConstants::SessionFileWildcard);
    const auto chosen = forSaving ? chooser.browseForFileToSave (true) : chooser.browseForFileToOpen();
    return chosen ? chooser.getResult() : juce::File();
}

void ShowLoadError (juce::Component* parent, const juce::String& text)
{
    Windows::ModalAlertWindow::Show (parent, loadErrorTitle, text);
}

} // namespace

//==============================================================================
juce::ValueTree Main::SerializeSession()
{
    DDBG ("Save Session, serializing settings to ValueTree");

    const auto left = GetSideDevice (AppStateIds::CurrentDeviceL);
    const auto right = GetSideDevice (AppStateIds::CurrentDeviceR);
    auto session = SessionFile::EmptySession();

    auto* appState = GetModel();

    if (appState == nullptr || deviceManager == nullptr)
        return session;

    // Each side is written by its own speaker's family, the form in which it is read back, so a
    // pair of two families loads onto such a pair again. A side without a managed speaker holds the
    // defaults of the pair's family.
    HW::WithPairFamily (left.deviceCode, right.deviceCode, [&] (auto pairFamily)
    {
        const auto sideSettings = [&] (const HW::DeviceInfo& device)
        {
            SessionFile::SideSettings settings;

            if (! HW::WithFamily (device.deviceCode, [&] (auto family) { settings = deviceManager->GetCurrentSettings<decltype (family)> (device); }))
                settings = deviceManager->GetCurrentSettings<decltype (pairFamily)> (device);

            return settings;
        };

        SessionFile::Content content;
        content.deviceL = left.ToVar().toString();
        content.deviceR = right.ToVar().toString();
        // Copied as the application state holds them.
        content.linkToggle = appState->GetProperty (AppStateIds::WantLinkButtonOn, false);
        content.lockDelayL = appState->GetProperty (AppStateIds::WantDelayLockL, false);
        content.lockDelayR = appState->GetProperty (AppStateIds::WantDelayLockR, false);
        content.settingsL = sideSettings (left);
        content.settingsR = sideSettings (right);
        session = SessionFile::ToValueTree (content);

        const auto settings = session.getChildWithName ("SETTINGS");
        DDBG ("Serialized Settings L:\n" + settings.getChildWithName (AppStateIds::DeviceSettingsL).toXmlString());
        DDBG ("Serialized Settings R:\n" + settings.getChildWithName (AppStateIds::DeviceSettingsR).toXmlString());
    });

    return session;
}

void Main::SaveSession()
{
    DDBG ("Opening Save session browse window");
    const auto file = ChooseSessionFile (chooseSessionFile, true, sessionFolder);

    if (file == juce::File())
        return;

    const auto session = SerializeSession();
    const auto path = file.getFullPathName();
    DDBG ("Saving session to: " + path);

    // A failed write must not pass for a saved session; the file that was there stays whole.
    if (! SessionFile::WriteFile (session, file))
    {
        DDBG ("ERROR: Could not save session to " + path);
        Windows::ModalAlertWindow::Show (GetView(), "Save Session Error", "The session could not be saved to " + path);
    }

    sessionFolder = file.getParentDirectory();
}

void Main::LoadSession()
{
    DDBG ("Opening Load session browse window");
    const auto file = ChooseSessionFile (chooseSessionFile, false, sessionFolder);

    if (file == juce::File())
        return;

    sessionFolder = file.getParentDirectory();
    const auto document = SessionFile::ParseFile (file);

    // An unreadable file is told, not passed over in silence; the windows stay open.
    if (! document.tree.isValid())
    {
        DDBG (document.logLine);
        ShowLoadError (GetView(), damagedFileText);
        return;
    }

    DDBG ("Loading session from: " + file.getFullPathName());

    // The settings window (it holds the session rows) closes here, before any check.
    auto* mainView = GetView();
    auto* collector = dynamic_cast<Plexa::ModalWindowCollector*> (mainView);

    if (collector == nullptr && mainView != nullptr)
        collector = Plexa::ModalWindowCollector::FindInParents (mainView);

    if (collector != nullptr)
        collector->RemoveAllModalWindows();

    DeserializeSession (document.tree);
}

void Main::DeserializeSession (const juce::ValueTree& session)
{
    DDBG ("Load Session, deserializing settings from ValueTree");

    // Every check, the values' included, runs before anything is applied.
    const auto verdict = SessionFile::Check (session);

    if (verdict.refusal == Refusal::type)
    {
        DDBG (verdict.logLine);
        ShowLoadError (GetView(), damagedFileText);
        return;
    }

    DDBG ("Session type: " + session.getType().toString());

    if (verdict.refusal != Refusal::none && verdict.refusal != Refusal::value)
    {
        DDBG (verdict.logLine);
        ShowLoadError (GetView(), damagedFileText);
        return;
    }

    const auto& content = verdict.content;
    HW::DeviceInfo savedL, savedR;
    savedL.FromString (content.deviceL);
    savedR.FromString (content.deviceR);
    const auto currentL = GetSideDevice (AppStateIds::CurrentDeviceL);
    const auto currentR = GetSideDevice (AppStateIds::CurrentDeviceR);

    // Models only: the session goes to the selected speakers whatever their serial numbers.
    if (savedL.deviceCode != currentL.deviceCode || savedR.deviceCode != currentR.deviceCode)
    {
        DDBG ("Session configuration check Failed");
        ShowLoadError (GetView(), configurationMismatchText);
        return;
    }

    DDBG ("Session configuration check Succeded");

    if (verdict.refusal == Refusal::value)
    {
        DDBG (verdict.logLine);
        ShowLoadError (GetView(), damagedFileText);
        return;
    }

    auto* appState = GetModel();

    if (appState == nullptr || deviceManager == nullptr)
        return;

    const std::pair<const juce::Identifier*, const juce::var*> toggles[] = {
        { &AppStateIds::WantLinkButtonOn, &content.linkToggle },
        { &AppStateIds::WantDelayLockL, &content.lockDelayL },
        { &AppStateIds::WantDelayLockR, &content.lockDelayR },
    };

    for (const auto& [property, value] : toggles)
        appState->SetProperty (*property, value->isVoid() ? appState->GetProperty (*property, {}) : *value);

    const auto applySide = [this] (const HW::DeviceInfo& device, const SessionFile::SideSettings& settings, const char* letter)
    {
        if (! device.IsValid())
            return;

        DDBG ("Loading session settings to device " + juce::String (letter) + ": " + device.ToString());

        // The record is of the family of the speaker the file was saved from, which the model
        // check has made the selected speaker's.
        HW::WithFamily (device.deviceCode, [&] (auto family)
        {
            using Family = decltype (family);

            if (const auto* record = std::get_if<typename Family::Settings> (&settings))
            {
                deviceManager->DeviceSettingsUpdated (device, *record);

                if (auto* manager = ManagerOf<Family>())
                    manager->TriggerSetGlobalSettings (device, *record);
            }
        });
    };

    applySide (currentL, content.settingsL, "L");
    applySide (currentR, content.settingsR, "R");
}

} // namespace Corvane::Products::Calyra::Controllers
