#pragma once

#include "Calyra_DeviceInfo.h"
#include "Calyra_ModelBase.h"
#include "Calyra_SpeakerFamilies.h"

#include <tuple>
#include <unordered_map>

namespace Corvane::Products::Calyra::Models
{

/**
    The application state shared by every controller: a tree of small properties (the speaker of
    each side, the views shown, the link and delay-lock wishes, mini view) and the data last read
    from each speaker (settings, two calibration data sets, mute and dim), which the device
    managers store here on the message thread and AppStateListeners hear of.
*/
class AppState : public Base
{
public:
    using CadrinSettings = HW::CadrinFamily::Settings;
    using GavetSettings = HW::GavetFamily::Settings;
    using DolvekSettings = HW::DolvekFamily::Settings;
    using CadrinAsset = HW::CadrinFamily::DspAssetRecord;
    using GavetAsset = HW::GavetFamily::DspAssetRecord;
    using DolvekAsset = HW::DolvekFamily::DspAssetRecord;

    /** Hears of the speakers' data as the device managers store it; every slot empty by default. */
    class AppStateListener
    {
    public:
        virtual ~AppStateListener() = default;

        virtual void MuteDimStateChanged (const HW::DeviceInfo&, bool /*mute*/, bool /*dim*/) {}
        virtual void DeviceSettingsChanged (const HW::DeviceInfo&, const DolvekSettings&) {}
        virtual void DeviceSettingsChanged (const HW::DeviceInfo&, const GavetSettings&) {}
        virtual void DeviceSettingsChanged (const HW::DeviceInfo&, const CadrinSettings&) {}
        virtual void CalibrationDataChanged (const HW::DeviceInfo&, const DolvekAsset&, const DolvekAsset&) {}
        virtual void CalibrationDataChanged (const HW::DeviceInfo&, const GavetAsset&, const GavetAsset&) {}
        virtual void CalibrationDataChanged (const HW::DeviceInfo&, const CadrinAsset&, const CadrinAsset&) {}
    };

    AppState();
    ~AppState() override;

    /** The tree's property, or the default when it is not set. */
    juce::var GetProperty (const juce::Identifier& property, const juce::var& defaultValue) const override;

    /** Sets the property; listeners hear of it only when the value changed. */
    void SetPropertyValue (const juce::Identifier& property, const juce::var& value) override;

    void AddAppStateListener (AppStateListener* listener);
    void RemoveAppStateListener (AppStateListener* listener);

    void SetMuteDimState (const HW::DeviceInfo& device, bool mute, bool dim);

    void SetDeviceSettings (const HW::DeviceInfo& device, const CadrinSettings& settings);
    void SetDeviceSettings (const HW::DeviceInfo& device, const GavetSettings& settings);
    void SetDeviceSettings (const HW::DeviceInfo& device, const DolvekSettings& settings);

    void SetCalibrationData (const HW::DeviceInfo& device, const CadrinAsset& first, const CadrinAsset& second);
    void SetCalibrationData (const HW::DeviceInfo& device, const GavetAsset& first, const GavetAsset& second);
    void SetCalibrationData (const HW::DeviceInfo& device, const DolvekAsset& first, const DolvekAsset& second);

    /** The cached data of the device for the family (HW::CadrinFamily, ...), or null. */
    template <typename Family>
    const typename Family::Settings* GetDeviceSettings (const HW::DeviceInfo& device) const
    {
        return Find (Caches<Family>().settings, device);
    }

    template <typename Family>
    const typename Family::DspAssetRecord* GetCalibrationAsset1 (const HW::DeviceInfo& device) const
    {
        return Find (Caches<Family>().asset1, device);
    }

    template <typename Family>
    const typename Family::DspAssetRecord* GetCalibrationAsset2 (const HW::DeviceInfo& device) const
    {
        return Find (Caches<Family>().asset2, device);
    }

    /** False for a device that never reported. */
    bool GetMuteState (const HW::DeviceInfo& device) const;
    bool GetDimState (const HW::DeviceInfo& device) const;

    /** Forgets the settings and calibration data of a speaker that went away; mute and dim stay. */
    void RemoveCachedData (const HW::DeviceInfo& device);

    /** The alert type last shown in the top bar; no notification. */
    int currentAlertType = 0;

private:
    template <typename Family>
    struct FamilyCaches
    {
        std::unordered_map<HW::DeviceInfo, typename Family::Settings> settings;
        std::unordered_map<HW::DeviceInfo, typename Family::DspAssetRecord> asset1;
        std::unordered_map<HW::DeviceInfo, typename Family::DspAssetRecord> asset2;
    };

    template <typename Family>
    FamilyCaches<Family>& Caches() noexcept               { return std::get<FamilyCaches<Family>> (caches); }

    template <typename Family>
    const FamilyCaches<Family>& Caches() const noexcept   { return std::get<FamilyCaches<Family>> (caches); }

    template <typename Map>
    static const typename Map::mapped_type* Find (const Map& map, const HW::DeviceInfo& device)
    {
        const auto entry = map.find (device);
        return entry != map.end() ? &entry->second : nullptr;
    }

    template <typename Family>
    void StoreSettings (const HW::DeviceInfo& device, const typename Family::Settings& settings);

    template <typename Family>
    void StoreCalibrationData (const HW::DeviceInfo& device, const typename Family::DspAssetRecord& first,
                               const typename Family::DspAssetRecord& second);

    template <typename Family>
    void Forget (const HW::DeviceInfo& device);

    juce::ValueTree tree { "AppState" };
    std::tuple<FamilyCaches<HW::CadrinFamily>, FamilyCaches<HW::GavetFamily>, FamilyCaches<HW::DolvekFamily>> caches;
    std::unordered_map<HW::DeviceInfo, bool> muteCache;
    std::unordered_map<HW::DeviceInfo, bool> dimCache;
    ListenerSet<AppStateListener> appStateListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppState)
};

/** The alert type last shown in the top bar when the model is the application state, else 0. */
int CurrentAlertType (const Base* model);

} // namespace Corvane::Products::Calyra::Models
