// A new current speaker, and what the speakers report: settings, calibration data and state,
// mute and dim, handed to the application state on the message thread.

#include "Calyra_DeviceManagerController.h"

#include "Calyra_AppState.h"
#include "Calyra_AppStateIds.h"
#include "Calyra_CalibrationController.h"
#include "Calyra_UserSettings.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    // Codes compared with the speakers' reports: steadyState and successState against state.state,
    // and calibratedPreset against active_preset.
    constexpr std::uint8_t steadyState = 1;
    constexpr std::uint8_t successState = 6;
    constexpr std::uint8_t calibratedPreset = 1;
} // namespace

// Makes device the current speaker of side. It first closes the contour view and, unless the
// wizard's speaker is on a side, the calibration wizard. It then asks the speaker for mute and
// dim, calibration data and identify, and stores the choice. The alignment check and view refresh
// run on every call, even without an AppState.
void DeviceManager::SelectSpeaker (juce::Identifier side, HW::DeviceInfo device)
{
    if (auto* appState = dynamic_cast<Models::AppState*> (GetModel()))
    {
        if (static_cast<bool> (appState->GetProperty (AppStateIds::ContourViewVisible, false)))
        {
            appState->SetProperty (AppStateIds::ContourViewVisible, false);
            listeners.Walk ([] (Listener& l) { l.HideContourView(); });
        }

        // The wizard closes only when its own speaker is on neither side any more: a change on
        // the other side must not drop a run that can still be finished and ended with END.
        const auto wizardSpeaker = calibrationController != nullptr ? calibrationController->GetDevice() : HW::DeviceInfo();
        const auto wizardOnASide = wizardSpeaker.IsValid()
                                   && (wizardSpeaker == CurrentDevice (AppStateIds::CurrentDeviceL)
                                       || wizardSpeaker == CurrentDevice (AppStateIds::CurrentDeviceR));

        if (static_cast<bool> (appState->GetProperty (AppStateIds::CalibrationViewVisible, false)) && ! wizardOnASide)
        {
            // A speaker still connected would calibrate on with no wizard to end it: it reports
            // its STEADY, which reopens one, only when asked. So it is ended as CANCEL ends it;
            // a speaker that is gone is sent nothing.
            if (wizardSpeaker.IsValid() && IsConnected (wizardSpeaker))
                calibrationController->Cancel();

            listeners.Walk ([] (Listener& l) { l.HideCalibrationView(); });
        }

        // An invalid device still closes the views and runs the final check, but leaves the side's
        // current speaker unchanged.
        if (device.IsValid())
        {
            auto request = [&device] (auto* manager)
            {
                manager->TriggerGetMuteDimState (device);
                manager->TriggerGetCalibrationData (device);
                manager->TriggerSetIdentify (device);
            };

            // A code owned by none of the three families sends no requests but is still stored as
            // current.
            if (HW::CadrinFamily::Owns (device.deviceCode))
                request (cadrinManager);
            else if (HW::GavetFamily::Owns (device.deviceCode))
                request (gavetManager);
            else if (HW::DolvekFamily::Owns (device.deviceCode))
                request (dolvekManager);

            // The choice is kept both in memory and as a user setting under the side's identifier,
            // as the device's var text.
            currentDevices[SideKey (side)] = device;
            Models::SetUserSetting (side, device.ToVar().toString());
        }
    }

    ValidateControlsAlignment();
    RefreshView();
}

//==============================================================================
void DeviceManager::DeviceSettingsUpdated (const HW::DeviceInfo& device, const HW::CadrinFamily::Settings& settings)
{
    // Stores the speaker's report as its held record, replacing any record a held push put there;
    // the other two overloads do the same for their families.
    if (auto* appState = dynamic_cast<Models::AppState*> (GetModel()))
        appState->SetDeviceSettings (device, settings);
}

void DeviceManager::DeviceSettingsUpdated (const HW::DeviceInfo& device, const HW::GavetFamily::Settings& settings)
{
    if (auto* appState = dynamic_cast<Models::AppState*> (GetModel()))
        appState->SetDeviceSettings (device, settings);
}

void DeviceManager::DeviceSettingsUpdated (const HW::DeviceInfo& device, const HW::DolvekFamily::Settings& settings)
{
    if (auto* appState = dynamic_cast<Models::AppState*> (GetModel()))
        appState->SetDeviceSettings (device, settings);
}

// Both asset records are handed to the model together for the device.
void DeviceManager::CalibrationDataUpdated (const HW::DeviceInfo& device, const HW::CadrinFamily::DspAssetRecord& first,
                                            const HW::CadrinFamily::DspAssetRecord& second)
{
    if (auto* appState = dynamic_cast<Models::AppState*> (GetModel()))
        appState->SetCalibrationData (device, first, second);
}

void DeviceManager::CalibrationDataUpdated (const HW::DeviceInfo& device, const HW::GavetFamily::DspAssetRecord& first,
                                            const HW::GavetFamily::DspAssetRecord& second)
{
    if (auto* appState = dynamic_cast<Models::AppState*> (GetModel()))
        appState->SetCalibrationData (device, first, second);
}

void DeviceManager::CalibrationDataUpdated (const HW::DeviceInfo& device, const HW::DolvekFamily::DspAssetRecord& first,
                                            const HW::DolvekFamily::DspAssetRecord& second)
{
    if (auto* appState = dynamic_cast<Models::AppState*> (GetModel()))
        appState->SetCalibrationData (device, first, second);
}

// Mute and dim are stored together; ValidateControlsAlignment reads them back per device when the
// pair is linked.
void DeviceManager::MuteDimStateUpdated (const HW::DeviceInfo& device, bool mute, bool dim)
{
    if (auto* appState = dynamic_cast<Models::AppState*> (GetModel()))
        appState->SetMuteDimState (device, mute, dim);
}

//==============================================================================
void DeviceManager::CalibrationStateChanged (const HW::DeviceInfo& device, HW::CadrinFamily::CalibrationState state)
{
    // Each family's overload forwards to the one template, so the handling is shared.
    HandleCalibrationState<HW::CadrinFamily> (device, state);
}

void DeviceManager::CalibrationStateChanged (const HW::DeviceInfo& device, HW::GavetFamily::CalibrationState state)
{
    HandleCalibrationState<HW::GavetFamily> (device, state);
}

void DeviceManager::CalibrationStateChanged (const HW::DeviceInfo& device, HW::DolvekFamily::CalibrationState state)
{
    HandleCalibrationState<HW::DolvekFamily> (device, state);
}

// Acts on two states only. steadyState reopens the calibration view on a speaker that is already
// calibrating. successState requests fresh calibration data and, when linked, may clear the stored
// link toggle. Every other state is only logged.
template <typename Family, typename State>
void DeviceManager::HandleCalibrationState (const HW::DeviceInfo& device, const State& state)
{
    DDBG ("DeviceManager: Received calibration state change " + juce::String (HW::GetCalibrationStateName (state.state)));

    auto* appModel = GetModel();

    // Without a model nothing is done, not even the data request on success.
    if (appModel == nullptr)
        return;

    if (state.state == steadyState)
    {
        // With the view already open, or no device to attach, the wizard is left as it is.
        if (static_cast<bool> (appModel->GetProperty (AppStateIds::CalibrationViewVisible, false)) || ! device.IsValid())
            return;

        // A speaker already calibrating (the view was closed meanwhile) resumes where it is, in
        // a wizard that holds it, so that its requests and its END reach it.
        if (calibrationController != nullptr)
        {
            calibrationController->SetDevice (device);
            calibrationController->ResumeRun (state.point);
        }

        appModel->SetProperty (AppStateIds::MiniViewModeEnabled, false);
        appModel->SetProperty (AppStateIds::CalibrationViewVisible, true);
        return;
    }

    if (state.state != successState)
        return;

    // On a linked pair, if the other side's preset is not calibratedPreset after this side
    // succeeds, the stored link toggle setting becomes "0". For example, when left succeeds while
    // right has active_preset 0.
    if (static_cast<bool> (appModel->GetProperty (AppStateIds::WantLinkButtonOn, false)))
    {
        const auto left = CurrentDevice (AppStateIds::CurrentDeviceL);
        const auto right = CurrentDevice (AppStateIds::CurrentDeviceR);
        // Matches by code and serial number; a device on neither side counts as right, so left is
        // then taken as the other.
        const auto isLeft = device.deviceCode == left.deviceCode && device.serialNumber == left.serialNumber;
        const auto other = isLeft ? right : left;

        // When the other side has no held record, the family default's preset is compared instead.
        if (GetCurrentSettings<Family> (other).active_preset != calibratedPreset)
            Models::SetUserSetting (AppStateIds::LinkToggleState, "0");
    }

    // The family is known at compile time, so the request goes straight to its manager.
    if constexpr (std::is_same_v<Family, HW::CadrinFamily>)
        cadrinManager->TriggerGetCalibrationData (device);
    else if constexpr (std::is_same_v<Family, HW::GavetFamily>)
        gavetManager->TriggerGetCalibrationData (device);
    else
        dolvekManager->TriggerGetCalibrationData (device);
}

} // namespace Corvane::Products::Calyra::Controllers
