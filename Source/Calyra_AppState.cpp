/*
 * Holds the application state: a ValueTree of small properties, plus per-device caches of
 * settings, two calibration records, mute and dim. Each Set call stores its data first and only
 * then notifies the registered AppStateListeners, so a listener that reads back through the
 * getters sees the new value. The family templates pick the matching FamilyCaches member of the
 * tuple by type. One generic body therefore serves all three speaker families, while the public
 * overloads fix which family is meant.
 */
#include "Calyra_AppState.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Models
{

AppState::AppState()
{
    SetState (tree);
}

AppState::~AppState() = default;

juce::var AppState::GetProperty (const juce::Identifier& property, const juce::var& defaultValue) const
{
    return tree.getProperty (property, defaultValue);
}

void AppState::SetPropertyValue (const juce::Identifier& property, const juce::var& value)
{
    // The tree reports only real changes.
    tree.setProperty (property, value, nullptr);
}

void AppState::AddAppStateListener (AppStateListener* listener)
{
    // A null listener is ignored here rather than stored.
    if (listener != nullptr)
        appStateListeners.Add (listener);
}

void AppState::RemoveAppStateListener (AppStateListener* listener)
{
    appStateListeners.Remove (listener);
}

void AppState::SetMuteDimState (const HW::DeviceInfo& device, bool mute, bool dim)
{
    // Both caches are written before the notification, so GetMuteState and GetDimState already
    // give the new values inside a listener.
    muteCache[device] = mute;
    dimCache[device] = dim;
    appStateListeners.Walk ([&] (AppStateListener& l) { l.MuteDimStateChanged (device, mute, dim); });
}

template <typename Family>
void AppState::StoreSettings (const HW::DeviceInfo& device, const typename Family::Settings& settings)
{
    auto& cache = Caches<Family>().settings;
    cache.insert_or_assign (device, settings);
    // Listeners receive the copy held in the map rather than the caller's argument;
    // insert_or_assign replaces an earlier record for the same device.
    const auto& stored = cache.at (device);
    appStateListeners.Walk ([&] (AppStateListener& l) { l.DeviceSettingsChanged (device, stored); });
}

template <typename Family>
void AppState::StoreCalibrationData (const HW::DeviceInfo& device, const typename Family::DspAssetRecord& first,
                                     const typename Family::DspAssetRecord& second)
{
    auto& caches1 = Caches<Family>().asset1;
    auto& caches2 = Caches<Family>().asset2;
    caches1.insert_or_assign (device, first);
    caches2.insert_or_assign (device, second);
    // Both records are stored before the single notification, so a listener sees the pair
    // together, never one new and one old.
    const auto& stored1 = caches1.at (device);
    const auto& stored2 = caches2.at (device);
    appStateListeners.Walk ([&] (AppStateListener& l) { l.CalibrationDataChanged (device, stored1, stored2); });
}

void AppState::SetDeviceSettings (const HW::DeviceInfo& device, const CadrinSettings& settings)   { StoreSettings<HW::CadrinFamily> (device, settings); }
void AppState::SetDeviceSettings (const HW::DeviceInfo& device, const GavetSettings& settings)    { StoreSettings<HW::GavetFamily> (device, settings); }
void AppState::SetDeviceSettings (const HW::DeviceInfo& device, const DolvekSettings& settings)   { StoreSettings<HW::DolvekFamily> (device, settings); }

void AppState::SetCalibrationData (const HW::DeviceInfo& device, const CadrinAsset& first, const CadrinAsset& second)
{
    StoreCalibrationData<HW::CadrinFamily> (device, first, second);
}

void AppState::SetCalibrationData (const HW::DeviceInfo& device, const GavetAsset& first, const GavetAsset& second)
{
    StoreCalibrationData<HW::GavetFamily> (device, first, second);
}

void AppState::SetCalibrationData (const HW::DeviceInfo& device, const DolvekAsset& first, const DolvekAsset& second)
{
    StoreCalibrationData<HW::DolvekFamily> (device, first, second);
}

bool AppState::GetMuteState (const HW::DeviceInfo& device) const
{
    const auto* mute = Find (muteCache, device);
    return mute != nullptr && *mute;
}

bool AppState::GetDimState (const HW::DeviceInfo& device) const
{
    const auto* dim = Find (dimCache, device);
    return dim != nullptr && *dim;
}

template <typename Family>
void AppState::Forget (const HW::DeviceInfo& device)
{
    // Each family clears only devices whose code it owns, so RemoveCachedData can call all three
    // families without knowing which one the device belongs to.
    if (! Family::Owns (device.deviceCode))
        return;

    auto& family = Caches<Family>();
    family.settings.erase (device);
    family.asset1.erase (device);
    family.asset2.erase (device);
}

void AppState::RemoveCachedData (const HW::DeviceInfo& device)
{
    DDBG ("Removing cached data for device " + juce::String::fromUTF8 (device.serialNumber.c_str()));
    Forget<HW::CadrinFamily> (device);
    Forget<HW::GavetFamily> (device);
    Forget<HW::DolvekFamily> (device);
}

int CurrentAlertType (const Base* model)
{
    const auto* appState = dynamic_cast<const AppState*> (model);
    // A null model also yields 0, since a dynamic_cast of a null pointer gives null.
    return appState != nullptr ? appState->currentAlertType : 0;
}

} // namespace Corvane::Products::Calyra::Models
