/*
 * Forwards traffic in both directions between a speaker family's device side and its listeners.
 * Each Update method logs, then hands the inherited QueueCall a closure that holds copies of its
 * arguments; that closure walks the listener set and calls the matching notification. Each Trigger
 * method walks the same set directly on the caller's thread and calls the matching request, and
 * logs only in the Dolvek settings case. The template's definitions live here, so the explicit
 * instantiations at the end provide the code for all three families.
 */
#include "Calyra_DeviceManager.h"

#include <DDBGLogger/DDBGLogger.h>

#include <memory>
#include <type_traits>

namespace Corvane::Products::Calyra
{

template <typename Family>
FamilyDeviceManager<Family>::FamilyDeviceManager (DeviceManagerBase* deviceManagerBaseToUse)
    : deviceManagerBase (deviceManagerBaseToUse)
{
}

template <typename Family>
FamilyDeviceManager<Family>::~FamilyDeviceManager()
{
    listeners.Clear();
}

template <typename Family>
void FamilyDeviceManager<Family>::AddListener (DeviceManagerListener* listener)
{
    listeners.Add (listener);
}

template <typename Family>
void FamilyDeviceManager<Family>::RemoveListener (DeviceManagerListener* listener)
{
    // Closures already queued are not withdrawn; they call whoever is registered when they run.
    listeners.Remove (listener);
}

//==============================================================================
template <typename Family>
void FamilyDeviceManager<Family>::UpdateDeviceSettings (const HW::DeviceInfo& device, Settings settings)
{
    DDBG ("Received global settings");
    DDBG (SettingsToString (settings));

    // The closure holds this and copies of device and settings, so the data outlives the caller's
    // arguments, but the manager must still exist when the queued call runs.
    QueueCall ([this, device, settings]
    {
        // The [&] captures refer to the closure's own copies, which last for the whole walk.
        listeners.Walk ([&] (DeviceManagerListener& l) { l.DeviceSettingsUpdated (device, settings); });
    });
}

template <typename Family>
void FamilyDeviceManager<Family>::UpdateCalibrationData (const HW::DeviceInfo& device, const DspAsset& pre, const DspAsset& eq)
{
    DDBG ("Received calibration data asset");

    // Two whole assets: one heap copy shared by the posted call rather than two in its closure.
    struct Assets
    {
        HW::DeviceInfo device;
        DspAsset pre, eq;
    };

    // Const because every listener reads the same single copy; the shared pointer frees it when
    // the last copy of the closure is destroyed.
    auto assets = std::make_shared<const Assets> (Assets { device, pre, eq });

    QueueCall ([this, assets]
    {
        listeners.Walk ([&assets] (DeviceManagerListener& l) { l.CalibrationDataUpdated (assets->device, assets->pre, assets->eq); });
    });
}

template <typename Family>
void FamilyDeviceManager<Family>::UpdateCalibrationState (const HW::DeviceInfo& device, CalibrationState state)
{
    // GetCalibrationStateName reads only the low byte of state; the point is widened to unsigned
    // int before it is formatted.
    DDBG ("Received calibration state change " + juce::String (HW::GetCalibrationStateName (state.state)) + " Point: "
          + juce::String ((unsigned int) state.point));

    QueueCall ([this, device, state]
    {
        listeners.Walk ([&] (DeviceManagerListener& l) { l.CalibrationStateChanged (device, state); });
    });
}

template <typename Family>
void FamilyDeviceManager<Family>::UpdateMuteDimState (const HW::DeviceInfo& device, bool mute, bool dim)
{
    DDBG ("Received new AudioMuteDim state, Mute: " + juce::String (YesNo (mute)) + ", Dim: " + juce::String (YesNo (dim)));

    QueueCall ([this, device, mute, dim]
    {
        listeners.Walk ([&] (DeviceManagerListener& l) { l.MuteDimStateUpdated (device, mute, dim); });
    });
}

template <typename Family>
void FamilyDeviceManager<Family>::UpdateDeviceConnected (juce::Identifier side, const HW::DeviceInfo& device, bool success)
{
    DDBG ("Update Device Connection");

    QueueCall ([this, side, device, success]
    {
        listeners.Walk ([&] (DeviceManagerListener& l) { l.DeviceConnectionUpdated (side, device, success); });
    });
}

//==============================================================================
template <typename Family>
void FamilyDeviceManager<Family>::TriggerSetGlobalSettings (const HW::DeviceInfo& device, const Settings& settings)
{
    // This runs synchronously: each listener gets references to the caller's own arguments, so
    // none may keep them past the call.
    listeners.Walk ([&] (DeviceManagerListener& l) { l.RequestSetGlobalSettings (device, settings); });
}

template <typename Family>
void FamilyDeviceManager<Family>::TriggerSetMuteDimState (const HW::DeviceInfo& device, const bool& mute, const bool& dim)
{
    listeners.Walk ([&] (DeviceManagerListener& l) { l.RequestSetMuteDimState (device, mute, dim); });
}

template <typename Family>
void FamilyDeviceManager<Family>::TriggerSetCalibrationCommand (const HW::DeviceInfo& device, const CalibrationCommand& command)
{
    listeners.Walk ([&] (DeviceManagerListener& l) { l.RequestSetCalibrationCommand (device, command); });
}

template <typename Family>
void FamilyDeviceManager<Family>::TriggerSetIdentify (const HW::DeviceInfo& device)
{
    listeners.Walk ([&] (DeviceManagerListener& l) { l.RequestSetIdentify (device); });
}

template <typename Family>
void FamilyDeviceManager<Family>::TriggerGetGlobalSettings (juce::Identifier side, const HW::DeviceInfo& device)
{
    // The choice is made at compile time, so only the Dolvek instance logs this request.
    if constexpr (std::is_same_v<Family, HW::DolvekFamily>)
        DDBG ("Triggering Get Global Settings!");

    listeners.Walk ([&] (DeviceManagerListener& l) { l.RequestGetGlobalSettings (side, device); });
}

template <typename Family>
void FamilyDeviceManager<Family>::TriggerGetCalibrationData (const HW::DeviceInfo& device)
{
    listeners.Walk ([&] (DeviceManagerListener& l) { l.RequestGetCalibrationData (device); });
}

template <typename Family>
void FamilyDeviceManager<Family>::TriggerGetMuteDimState (const HW::DeviceInfo& device)
{
    listeners.Walk ([&] (DeviceManagerListener& l) { l.RequestGetMuteDimState (device); });
}

// The header declares these instantiations extern, so a family used elsewhere needs its line here
// or it fails to link.
template class FamilyDeviceManager<HW::CadrinFamily>;
template class FamilyDeviceManager<HW::GavetFamily>;
template class FamilyDeviceManager<HW::DolvekFamily>;

} // namespace Corvane::Products::Calyra
