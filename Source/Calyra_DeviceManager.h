#pragma once

#include "Calyra_DeviceInfo.h"
#include "Calyra_DeviceManagerBase.h"
#include "Calyra_ListenerSet.h"
#include "Calyra_SpeakerFamilies.h"
#include "QueueAsyncUpdater.h"

#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

namespace Corvane::Products::Calyra
{

/** How the log writes a speaker's flag (mute, dim): "YES" or "NO". */
inline const char* YesNo (bool flag) noexcept
{
    return flag ? "YES" : "NO";
}

/** The per-family settings helpers behind the managers' static operations, one overload per
    family (the tag or the record chooses it).
*/
namespace FamilySettings
{
juce::String ToText (const corvane::shared::Cadrin::Settings&);
juce::String ToText (const corvane::shared::Gavet::Settings&);
juce::String ToText (const corvane::shared::Dolvek::Settings&);

juce::ValueTree ToValueTree (juce::Identifier type, const corvane::shared::Cadrin::Settings&);
juce::ValueTree ToValueTree (juce::Identifier type, const corvane::shared::Gavet::Settings&);
juce::ValueTree ToValueTree (juce::Identifier type, const corvane::shared::Dolvek::Settings&);

void FromValueTree (const juce::ValueTree& tree, corvane::shared::Cadrin::Settings& settings);
void FromValueTree (const juce::ValueTree& tree, corvane::shared::Gavet::Settings& settings);
void FromValueTree (const juce::ValueTree& tree, corvane::shared::Dolvek::Settings& settings);

void SetDefaults (corvane::shared::Cadrin::Settings&);
void SetDefaults (corvane::shared::Gavet::Settings&);
void SetDefaults (corvane::shared::Dolvek::Settings&);

std::vector<std::pair<int, juce::String>> VoiceNames (HW::CadrinFamily, bool shortNames);
std::vector<std::pair<int, juce::String>> VoiceNames (HW::GavetFamily, bool shortNames);
std::vector<std::pair<int, juce::String>> VoiceNames (HW::DolvekFamily, bool shortNames);

/** The contour option lists: low extension, low, mid and high gain steps, desk amounts. */
struct OptionLists
{
    std::vector<float> lowExtension, lowGain, midGain, highGain, deskAmounts;
};

OptionLists Options (HW::CadrinFamily);
OptionLists Options (HW::GavetFamily);
OptionLists Options (HW::DolvekFamily);
} // namespace FamilySettings

/**
    The meeting point of one speaker family's device side and the user interface.

    Device to interface: the proxy hands over decoded structures on its dispatch thread or the
    middleware's notification thread; each update logs one line and posts a copy to the message
    thread, where every listener hears of it. Interface to device: the controllers' triggers call
    the request operation of every listener at once; the proxy turns it into a device job.

    Keeps no device data. Cadrin::DeviceManager, Gavet::DeviceManager and Dolvek::DeviceManager are
    its three families; each has its own listener interface type.
*/
template <typename Family>
class FamilyDeviceManager : public Plexa::QueueAsyncUpdater
{
public:
    using Settings = typename Family::Settings;
    using DspAsset = typename Family::DspAssetRecord;
    using CalibrationState = typename Family::CalibrationState;
    using CalibrationCommand = typename Family::CalibrationCommand::Command;

    //==============================================================================
    /** Notifications (1-5, message thread) and requests (6-13, the trigger's thread). */
    class DeviceManagerListener
    {
    public:
        virtual ~DeviceManagerListener() = default;

        virtual void DeviceSettingsUpdated (const HW::DeviceInfo&, const Settings&) {}
        virtual void CalibrationDataUpdated (const HW::DeviceInfo&, const DspAsset& /*pre*/, const DspAsset& /*eq*/) {}
        virtual void CalibrationStateChanged (const HW::DeviceInfo&, CalibrationState) {}
        virtual void MuteDimStateUpdated (const HW::DeviceInfo&, bool /*mute*/, bool /*dim*/) {}
        virtual void DeviceConnectionUpdated (juce::Identifier /*side*/, const HW::DeviceInfo&, bool /*success*/) {}

        virtual void RequestSetGlobalSettings (const HW::DeviceInfo&, const Settings&) {}
        virtual void RequestSetMuteDimState (const HW::DeviceInfo&, const bool& /*mute*/, const bool& /*dim*/) {}
        virtual void RequestSetCalibrationCommand (const HW::DeviceInfo&, const CalibrationCommand&) {}
        virtual void RequestSetIdentify (const HW::DeviceInfo&) {}
        virtual void RequestGetGlobalSettings (juce::Identifier /*side*/, const HW::DeviceInfo&) {}
        virtual void RequestGetCalibrationData (const HW::DeviceInfo&) {}
        virtual void RequestGetCalibrationState (const HW::DeviceInfo&) {}
        virtual void RequestGetMuteDimState (const HW::DeviceInfo&) {}
    };

    //==============================================================================
    explicit FamilyDeviceManager (DeviceManagerBase* deviceManagerBaseToUse);
    ~FamilyDeviceManager() override;

    /** Message thread. A null pointer or a listener already registered is ignored. */
    void AddListener (DeviceManagerListener* listener);
    void RemoveListener (DeviceManagerListener* listener);

    //==============================================================================
    // Updates: any thread; log, post a copy, return.
    void UpdateDeviceSettings (const HW::DeviceInfo& device, Settings settings);
    void UpdateCalibrationData (const HW::DeviceInfo& device, const DspAsset& pre, const DspAsset& eq);
    void UpdateCalibrationState (const HW::DeviceInfo& device, CalibrationState state);
    void UpdateMuteDimState (const HW::DeviceInfo& device, bool mute, bool dim);
    void UpdateDeviceConnected (juce::Identifier side, const HW::DeviceInfo& device, bool success);

    //==============================================================================
    // Triggers: message thread; every listener's request at once.
    void TriggerSetGlobalSettings (const HW::DeviceInfo& device, const Settings& settings);
    void TriggerSetMuteDimState (const HW::DeviceInfo& device, const bool& mute, const bool& dim);
    void TriggerSetCalibrationCommand (const HW::DeviceInfo& device, const CalibrationCommand& command);
    void TriggerSetIdentify (const HW::DeviceInfo& device);
    void TriggerGetGlobalSettings (juce::Identifier side, const HW::DeviceInfo& device);
    void TriggerGetCalibrationData (const HW::DeviceInfo& device);
    void TriggerGetMuteDimState (const HW::DeviceInfo& device);

    //==============================================================================
    // The family's static helpers.

    /** The multi-line support-log text of a settings record. */
    static juce::String SettingsToString (const Settings& settings)   { return FamilySettings::ToText (settings); }

    /** Every voice of the family in index order, each with its long or, where it has one, short name. */
    static std::vector<std::pair<int, juce::String>> GetVoiceNames (bool shortNames)
    {
        return FamilySettings::VoiceNames (Family(), shortNames);
    }

    /** The stored form of a settings record: one flat property per mapped field. */
    static juce::ValueTree SettingsToValueTree (juce::Identifier type, const Settings& settings)
    {
        return FamilySettings::ToValueTree (type, settings);
    }

    /** A complete record from a stored tree; absent keys take the family's defaults. */
    static Settings SettingsFromValueTree (const juce::ValueTree& tree)
    {
        auto settings = DefaultSettings();
        FamilySettings::FromValueTree (tree, settings);
        return settings;
    }

    /** The family's settings when the speaker has reported none. */
    static Settings DefaultSettings()
    {
        Settings settings;
        FamilySettings::SetDefaults (settings);
        return settings;
    }

    // The option lists of the contour controls.
    static std::vector<float> GetLowExtensionFrequencies()   { return FamilySettings::Options (Family()).lowExtension; }
    static std::vector<float> GetLowFilterGainSteps()        { return FamilySettings::Options (Family()).lowGain; }
    static std::vector<float> GetMidFilterGainSteps()        { return FamilySettings::Options (Family()).midGain; }
    static std::vector<float> GetHighFilterGainSteps()       { return FamilySettings::Options (Family()).highGain; }
    static std::vector<float> GetDeskFilterAmounts()         { return FamilySettings::Options (Family()).deskAmounts; }

private:
    DeviceManagerBase* const deviceManagerBase;
    ListenerSet<DeviceManagerListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FamilyDeviceManager)
};

extern template class FamilyDeviceManager<HW::CadrinFamily>;
extern template class FamilyDeviceManager<HW::GavetFamily>;
extern template class FamilyDeviceManager<HW::DolvekFamily>;

namespace Cadrin
{
/** Device codes 137, 138 and 139. */
class DeviceManager : public FamilyDeviceManager<HW::CadrinFamily>
{
public:
    using FamilyDeviceManager::FamilyDeviceManager;
};
} // namespace Cadrin

namespace Gavet
{
/** Device code 191. */
class DeviceManager : public FamilyDeviceManager<HW::GavetFamily>
{
public:
    using FamilyDeviceManager::FamilyDeviceManager;
};
} // namespace Gavet

namespace Dolvek
{
/** Device code 182. */
class DeviceManager : public FamilyDeviceManager<HW::DolvekFamily>
{
public:
    using FamilyDeviceManager::FamilyDeviceManager;
};
} // namespace Dolvek

} // namespace Corvane::Products::Calyra

//==============================================================================
// Two records agree when every compared field is equal: floats exactly (NaN never equal), the
// remote buttons and the bytes the application does not map left out.
namespace corvane::shared::Cadrin
{
bool operator== (const Settings& a, const Settings& b) noexcept;
inline bool operator!= (const Settings& a, const Settings& b) noexcept   { return ! (a == b); }
} // namespace corvane::shared::Cadrin

namespace corvane::shared::Gavet
{
bool operator== (const Settings& a, const Settings& b) noexcept;
inline bool operator!= (const Settings& a, const Settings& b) noexcept   { return ! (a == b); }
} // namespace corvane::shared::Gavet

namespace corvane::shared::Dolvek
{
bool operator== (const Settings& a, const Settings& b) noexcept;
inline bool operator!= (const Settings& a, const Settings& b) noexcept   { return ! (a == b); }
} // namespace corvane::shared::Dolvek
