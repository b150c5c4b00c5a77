// The left and right speakers as a pair: current settings, the link push with the delay-lock
// exception, delay and auto standby, and the alignment check with its alerts.

#include "Calyra_DeviceManagerController.h"

#include "Calyra_AppState.h"
#include "Calyra_AppStateIds.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    // Reads a boolean property of the model. A null model, or a property that is not set (the
    // default passed is false), reads as off.
    bool IsOn (Models::Base* appModel, const juce::Identifier& property)
    {
        return appModel != nullptr && static_cast<bool> (appModel->GetProperty (property, false));
    }

} // namespace

// Returns the settings record the application state holds for the device. It falls back to the
// family's defaults when the device is invalid, the model is not an AppState, or no record is
// held, so callers always get a complete record to compare or copy from.
template <typename Family>
typename Family::Settings DeviceManager::GetCurrentSettings (const HW::DeviceInfo& device) const
{
    // Any model that is not an AppState yields null here, and the defaults are returned.
    auto* appState = dynamic_cast<Models::AppState*> (const_cast<DeviceManager*> (this)->GetModel());

    if (device.IsValid() && appState != nullptr)
        if (const auto* cached = appState->GetDeviceSettings<Family> (device))
            return *cached;

    return FamilyDeviceManager<Family>::DefaultSettings();
}

// Explicit instantiations for the three families, so that other files, such as the
// calibration-state handling, can call this template that is defined only here.
template HW::CadrinFamily::Settings DeviceManager::GetCurrentSettings<HW::CadrinFamily> (const HW::DeviceInfo&) const;
template HW::GavetFamily::Settings DeviceManager::GetCurrentSettings<HW::GavetFamily> (const HW::DeviceInfo&) const;
template HW::DolvekFamily::Settings DeviceManager::GetCurrentSettings<HW::DolvekFamily> (const HW::DeviceInfo&) const;

// The link is on exactly when the model's WantLinkButtonOn property is true; with no model it
// reads as off.
bool DeviceManager::IsLinked() const
{
    return IsOn (const_cast<DeviceManager*> (this)->GetModel(), AppStateIds::WantLinkButtonOn);
}

// Compares the two speakers' held records with the family's operator==. The family is chosen by
// the first device's code and both records are read as that family, so the caller must already
// know the codes match; ValidateControlsAlignment checks this before calling.
bool DeviceManager::AreLinkableSettingsEqual (const HW::DeviceInfo& a, const HW::DeviceInfo& b) const
{
    auto* appModel = const_cast<DeviceManager*> (this)->GetModel();

    // A locked side keeps its own delay by design, so the delay cannot tell a misaligned pair.
    const auto delayLocked = IsOn (appModel, AppStateIds::WantDelayLockL) || IsOn (appModel, AppStateIds::WantDelayLockR);
    // Stays false unless the family lambda runs and finds the records equal.
    auto equal = false;

    HW::WithFamily (a.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        auto left = GetCurrentSettings<Family> (a);
        auto right = GetCurrentSettings<Family> (b);

        // Copying the left delay into the right copy drops the delay from the comparison. For
        // example, left 2.5 ms and right 7 ms with either lock on compare as equal if everything
        // else matches.
        if (delayLocked)
            right.input_delay_ms = left.input_delay_ms;

        equal = left == right;
    });

    return equal;
}

// Compares only what HW::AreControlsEqual checks on the two held records, with the family chosen
// by the first device's code.
bool DeviceManager::AreVoiceAndRemoteSettingsEqual (const HW::DeviceInfo& a, const HW::DeviceInfo& b) const
{
    auto equal = false;

    HW::WithFamily (a.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        equal = HW::AreControlsEqual (GetCurrentSettings<Family> (a), GetCurrentSettings<Family> (b));
    });

    return equal;
}

// Returns true for a pair that cannot be compared. When linked, the linkable settings, mute and
// dim must match, or the LinkMisalignment window is shown. The voice and remote controls are then
// compared; any mismatch raises the ControlsMisalignment top-bar alert and returns false.
bool DeviceManager::ValidateControlsAlignment()
{
    const auto left = CurrentDevice (AppStateIds::CurrentDeviceL);
    const auto right = CurrentDevice (AppStateIds::CurrentDeviceR);

    // A side with no valid speaker, or two speakers of different codes, counts as aligned, and no
    // alert is shown or cleared.
    if (! left.IsValid() || ! right.IsValid() || left.deviceCode != right.deviceCode)
        return true;

    auto ok = true;

    if (IsLinked())
    {
        // Without an AppState, mute and dim are not compared and only the settings records decide.
        auto* appState = dynamic_cast<Models::AppState*> (GetModel());
        ok = AreLinkableSettingsEqual (left, right)
             && (appState == nullptr
                 || (appState->GetMuteState (left) == appState->GetMuteState (right)
                     && appState->GetDimState (left) == appState->GetDimState (right)));

        if (! ok)
            listeners.Walk ([] (Listener& l) { l.ShowAlertWindow (Windows::LinkMisalignment); });
    }

    // Once the linked check has failed, the controls comparison is skipped and the top-bar alert
    // below is raised as well.
    ok = ok && AreVoiceAndRemoteSettingsEqual (left, right);

    if (! ok)
    {
        listeners.Walk ([] (Listener& l) { l.ShowTopBarAlert (Windows::ControlsMisalignment); });
        DDBG ("Controls alignment validation failed");
        return false;
    }

    // Only its own alert type is cleared, so any other top-bar alert stays in place.
    if (CurrentAlertType() == Windows::ControlsMisalignment)
        listeners.Walk ([] (Listener& l) { l.ShowTopBarAlert (Windows::NoAlert); });

    return true;
}

//==============================================================================
template <typename Family>
void DeviceManager::Push (FamilyDeviceManager<Family>* manager, const HW::DeviceInfo& device,
                          const typename Family::Settings& settings, bool holdInModel)
{
    // Sends the record to the device and, when linked and the device is one of the current pair,
    // to the other side as well, keeping the other side's delay when that side's delay lock is on.
    DDBG ("Pushing linkable settings for device " + device.ToString());

    // When holdInModel is set, each record is written into the AppState before it is sent;
    // otherwise the held record is left for DeviceSettingsUpdated to replace with the speaker's
    // report.
    auto* appState = holdInModel ? dynamic_cast<Models::AppState*> (GetModel()) : nullptr;

    // A held record stands in the model for each speaker it goes to until that speaker's echo.
    const auto send = [manager, appState] (const HW::DeviceInfo& target, const typename Family::Settings& record)
    {
        if (appState != nullptr)
            appState->SetDeviceSettings (target, record);

        manager->TriggerSetGlobalSettings (target, record);
    };

    // An invalid device gets nothing, and neither does its partner.
    if (! device.IsValid())
        return;

    // A record only ever goes to a speaker of its own family.
    if (! Family::Owns (device.deviceCode))
    {
        DDBG ("Skipping " + juce::String (Family::name) + " settings for device " + device.ToString());
        return;
    }

    // The chosen device gets the full record, delay included, whatever the locks say; the locks
    // only change the copy sent to the other side.
    send (device, settings);

    // When unlinked, only the chosen device changes.
    if (! IsLinked())
        return;

    const auto left = CurrentDevice (AppStateIds::CurrentDeviceL);
    const auto right = CurrentDevice (AppStateIds::CurrentDeviceR);
    const HW::DeviceInfo* other = nullptr;
    const juce::Identifier* lock = nullptr;
    const char* letter = nullptr;

    // The lock consulted is the receiving side's: pushing from left checks WantDelayLockR. A
    // device that is neither current speaker gets no partner push.
    if (device == left)           { other = &right; lock = &AppStateIds::WantDelayLockR; letter = "R"; }
    else if (device == right)     { other = &left;  lock = &AppStateIds::WantDelayLockL; letter = "L"; }
    else return;

    // A partner that is invalid or of another family is skipped, so only the chosen side changes.
    if (! other->IsValid() || ! Family::Owns (other->deviceCode))
        return;

    const auto line = "Link on: pushing settings to slave device " + juce::String (letter) + ": " + other->ToString();
    DDBG (line);

    // When the partner's lock is on, the partner keeps its own delay. For example, sending 4 ms
    // from L to an R holding 10 ms gives R every other field and keeps 10 ms, or the family
    // default delay when R has no held record.
    if (IsOn (GetModel(), *lock))
    {
        DDBG (line + ", DelayLock " + letter + " ON: exclude delay copy");
        auto copy = settings;
        copy.input_delay_ms = GetCurrentSettings<Family> (*other).input_delay_ms;
        send (*other, copy);
        return;
    }

    DDBG (line);
    send (*other, settings);
}

// Each overload routes the record to its family's manager; the call passes no holdInModel
// argument, so nothing is held in the model.
void DeviceManager::PushLinkableSettings (const HW::DeviceInfo& device, const HW::CadrinFamily::Settings& settings)
{
    Push<HW::CadrinFamily> (cadrinManager, device, settings);
}

void DeviceManager::PushLinkableSettings (const HW::DeviceInfo& device, const HW::GavetFamily::Settings& settings)
{
    Push<HW::GavetFamily> (gavetManager, device, settings);
}

void DeviceManager::PushLinkableSettings (const HW::DeviceInfo& device, const HW::DolvekFamily::Settings& settings)
{
    Push<HW::DolvekFamily> (dolvekManager, device, settings);
}

// Changes only the delay of the device's held record and sends it through the link path; with no
// held record for the device, nothing is sent.
void DeviceManager::SetDelay (const HW::DeviceInfo& device, float milliseconds)
{
    if (! device.IsValid())
        return;

    // The check runs on the records as they stand, before this change is sent.
    ValidateControlsAlignment();
    auto* appState = dynamic_cast<Models::AppState*> (GetModel());

    if (appState == nullptr)
        return;

    HW::WithFamily (device.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);

        if (const auto* cached = appState->GetDeviceSettings<Family> (device))
        {
            auto copy = *cached;
            copy.input_delay_ms = milliseconds;
            // The overload is chosen by the record type, so Push gets the matching family's
            // manager.
            PushLinkableSettings (device, copy);
        }
    });
}

// Only a held Cadrin record is read and changed, and without one nothing is sent; Push also drops
// a device that the Cadrin family does not own.
void DeviceManager::SetAutoStandby (const HW::DeviceInfo& device, int minutes)
{
    if (! device.IsValid())
        return;

    ValidateControlsAlignment();
    auto* appState = dynamic_cast<Models::AppState*> (GetModel());
    const auto* cached = appState != nullptr ? appState->GetDeviceSettings<HW::CadrinFamily> (device) : nullptr;

    if (cached == nullptr)
        return;

    // Skips only when standby is already on with the requested timeout. A request for 0 while
    // standby is already off is still sent.
    if (cached->auto_standby_enable != 0 && cached->auto_standby_timeout_min == minutes)
        return;

    auto copy = *cached;
    // Zero minutes means off, and the timeout is then stored as 60. For example, 0 gives enable 0
    // and timeout 60, while 30 gives enable 1 and timeout 30.
    copy.auto_standby_enable = minutes == 0 ? 0 : 1;
    copy.auto_standby_timeout_min = static_cast<std::uint8_t> (minutes == 0 ? 60 : minutes);

    // Held for each speaker it goes to, so the view shows it at once and the next change is
    // compared with it, not with what the speakers had before their echoes.
    Push<HW::CadrinFamily> (cadrinManager, device, copy, true);
}

} // namespace Corvane::Products::Calyra::Controllers
