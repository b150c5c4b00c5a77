// The pair's toggles used by the remote buttons and the calibration on/off buttons: mute, dim and
// the calibrated preset, sent straight to the speakers (no link push, no alignment check).

#include "Calyra_DeviceManagerController.h"

#include "Calyra_AppState.h"

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    enum class Flag { mute, dim };

    void ToggleFlag (Models::AppState* appState, Cadrin::DeviceManager* manager, Flag flag,
                     const HW::DeviceInfo& first, const HW::DeviceInfo& second)
    {
        if (! first.IsValid() || appState == nullptr || manager == nullptr)
            return;

        auto mute = appState->GetMuteState (first);
        auto dim = appState->GetDimState (first);
        (flag == Flag::mute ? mute : dim) = ! (flag == Flag::mute ? mute : dim);

        // The proxy picks the wire call by the device code, so one manager serves every family.
        manager->TriggerSetMuteDimState (first, mute, dim);

        if (second.IsValid())
            manager->TriggerSetMuteDimState (second, mute, dim);
    }
} // namespace

void DeviceManager::ToggleMute (const HW::DeviceInfo& first, const HW::DeviceInfo& second)
{
    ToggleFlag (dynamic_cast<Models::AppState*> (GetModel()), cadrinManager, Flag::mute, first, second);
}

void DeviceManager::ToggleDim (const HW::DeviceInfo& first, const HW::DeviceInfo& second)
{
    ToggleFlag (dynamic_cast<Models::AppState*> (GetModel()), cadrinManager, Flag::dim, first, second);
}

void DeviceManager::ToggleCalibrationPreset (const HW::DeviceInfo& first, const HW::DeviceInfo& second)
{
    if (! first.IsValid())
        return;

    const auto toggle = [&] (auto* manager, auto family)
    {
        using Family = decltype (family);
        auto settings = GetCurrentSettings<Family> (first);
        settings.active_preset = settings.active_preset == 1 ? 0 : 1;
        manager->TriggerSetGlobalSettings (first, settings);

        // A record of one family never reaches a speaker of another.
        if (! second.IsValid() || ! Family::Owns (second.deviceCode))
            return;

        auto other = GetCurrentSettings<Family> (second);
        other.active_preset = settings.active_preset;
        manager->TriggerSetGlobalSettings (second, other);
    };

    if (HW::CadrinFamily::Owns (first.deviceCode))        toggle (cadrinManager, HW::CadrinFamily());
    else if (HW::GavetFamily::Owns (first.deviceCode))    toggle (gavetManager, HW::GavetFamily());
    else if (HW::DolvekFamily::Owns (first.deviceCode))   toggle (dolvekManager, HW::DolvekFamily());
}

} // namespace Corvane::Products::Calyra::Controllers
