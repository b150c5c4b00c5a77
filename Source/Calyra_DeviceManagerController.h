#pragma once

#include "Calyra_ControllerBase.h"
#include "Calyra_CustomAlertWindow.h"
#include "Calyra_DeviceCommandProxy.h"
#include "Calyra_DeviceManager.h"
#include "Calyra_DeviceManagerBase.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace Corvane::Products::Calyra::Controllers
{

class Calibration;

/**
    Owns the device side of the application (the device-manager base and the product proxy) and
    decides which speaker serves the left and which the right side: a speaker is taken only once
    its firmware passes and its settings have been read; an unplugged side is cleared and restored
    when its speaker returns, also across runs. Its one listener, the main controller, is told what
    to show. Message thread, except FirmwareUpgradeProgress (the middleware's callback thread).
*/
class DeviceManager : public Base,
                      private juce::Timer,
                      public Cadrin::DeviceManager::DeviceManagerListener,
                      public Gavet::DeviceManager::DeviceManagerListener,
                      public Dolvek::DeviceManager::DeviceManagerListener,
                      public DeviceManagerBase::DeviceManagerBaseListener,
                      public HW::DeviceCommandProxyBase::ProxyBaseListener,
                      public DeviceCommandProxy::CustomProxyListener
{
public:
    /** What the main controller shows for the device side; every slot empty by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void DevicesConnected (std::vector<HW::DeviceInfo>) {}
        virtual void DevicesDisconnected (std::vector<HW::DeviceInfo>) {}
        virtual void DisplayFirmwareUpdateWindow (std::vector<HW::DeviceInfo>, std::vector<juce::Identifier>) {}
        virtual void DisplayFirmwareRecoveryWindow() {}
        virtual void ShowTopBarAlert (Windows::AlertType) {}
        virtual void ShowConnectionErrorAlert (Windows::AlertType, const HW::DeviceInfo&) {}
        virtual void ShowDeviceConnectedModal (const HW::DeviceInfo&) {}
        virtual void ShowAlertWindow (Windows::AlertType) {}
        virtual void SelectedDeviceDisconnected() {}
        virtual void UpdateFirmwareAlert (bool /*softwareUpdateRequired*/, bool /*firmwareUpdateRequired*/) {}
        virtual void RefreshFirmwareUpdateWindow() {}
        virtual void RefreshFirmwareRecoveryWindow() {}
        virtual void RefreshMainView() {}
        virtual void HideContourView() {}
        virtual void HideCalibrationView() {}
    };

    /** The waits; the defaults are the product's, tests shorten them. */
    struct Timing
    {
        int startupTickMs = 500;
        HW::DeviceCommandProxyBase::Timing proxy;
    };

    /** Starts the middleware and the start-up timer. The wizard may be null until it exists. */
    explicit DeviceManager (Calibration* calibrationController);
    DeviceManager (Calibration* calibrationController, Timing timing);
    ~DeviceManager() override;

    void AddListener (Listener* listener);
    void RemoveListener (Listener* listener);

    /** Makes the device the speaker of the side once its firmware passes and its settings are
        read; an invalid device clears the side. */
    void ConnectSpeaker (juce::Identifier side, const HW::DeviceInfo& device, bool forceFirmwareUpdate);

    /** The new current speaker of a side: asked for its state, remembered, the pair checked. */
    void SelectSpeaker (juce::Identifier side, HW::DeviceInfo device);

    /** The pair's alignment check with its alerts; true when the current speakers raise none. */
    bool ValidateControlsAlignment();

    /** The settings the model holds for the device, else the family's defaults. */
    template <typename Family>
    typename Family::Settings GetCurrentSettings (const HW::DeviceInfo& device) const;

    /** Sends the settings to the device and, when linked, to the other side's speaker, which keeps
        its own input delay while its delay lock is on. A device of another family is skipped. */
    void PushLinkableSettings (const HW::DeviceInfo& device, const HW::CadrinFamily::Settings& settings);
    void PushLinkableSettings (const HW::DeviceInfo& device, const HW::GavetFamily::Settings& settings);
    void PushLinkableSettings (const HW::DeviceInfo& device, const HW::DolvekFamily::Settings& settings);

    void SetDelay (const HW::DeviceInfo& device, float milliseconds);
    void SetAutoStandby (const HW::DeviceInfo& device, int minutes);

    /** Flip the first speaker's cached mute (or dim) and send the pair of flags to the first speaker
        and, when valid, to the second, so both end alike. Nothing without a valid first speaker. */
    void ToggleMute (const HW::DeviceInfo& first, const HW::DeviceInfo& second);
    void ToggleDim (const HW::DeviceInfo& first, const HW::DeviceInfo& second);

    /** The first speaker's active preset 1 (calibrated) becomes 0, any other becomes 1; the second
        speaker, when valid and of the first's family, takes the same preset. */
    void ToggleCalibrationPreset (const HW::DeviceInfo& first, const HW::DeviceInfo& second);

    /** Equal linkable settings; the input delay is left out while either delay lock is on. */
    bool AreLinkableSettingsEqual (const HW::DeviceInfo& a, const HW::DeviceInfo& b) const;
    bool AreVoiceAndRemoteSettingsEqual (const HW::DeviceInfo& a, const HW::DeviceInfo& b) const;

    /** For a quit that goes ahead: the speaker, when still connected, is sent END at once and
        the proxy runs nothing more (DeviceCommandProxy::EndCalibrationBeforeStop). A speaker
        that is gone is sent nothing. */
    void EndCalibrationBeforeQuit (const HW::DeviceInfo& device);

    void InitView() override;
    void RefreshView() override;

    //==============================================================================
    std::unordered_map<std::int32_t, HW::DeviceInfo>& GetSpeakerMenuItems() noexcept   { return speakerMenuItems; }
    std::unordered_map<std::int32_t, HW::DeviceInfo>& GetCurrentDevices() noexcept     { return currentDevices; }
    DeviceCommandProxy* GetProxy() const noexcept                                      { return proxy.get(); }
    DeviceManagerBase* GetDeviceManagerBase() const noexcept                           { return deviceManagerBase.get(); }
    Cadrin::DeviceManager* GetCadrinManager() const noexcept                           { return cadrinManager; }
    Gavet::DeviceManager* GetGavetManager() const noexcept                             { return gavetManager; }
    Dolvek::DeviceManager* GetDolvekManager() const noexcept                           { return dolvekManager; }

    /** The family's manager, chosen by its tag (HW::CadrinFamily, ...), for code generic over families. */
    Cadrin::DeviceManager* GetFamilyManager (HW::CadrinFamily) const noexcept          { return cadrinManager; }
    Gavet::DeviceManager* GetFamilyManager (HW::GavetFamily) const noexcept            { return gavetManager; }
    Dolvek::DeviceManager* GetFamilyManager (HW::DolvekFamily) const noexcept          { return dolvekManager; }
    bool IsStartupComplete() const noexcept                                            { return startupComplete; }
    /** The start-up timer's ticks on which the number of listed speakers did not grow. */
    std::int32_t GetStableTicks() const noexcept                                       { return stableTicks; }
    std::int32_t GetMaxDeviceCount() const noexcept                                    { return maxDeviceCount; }

    /** The side's key in currentDevices: 2 for the left side, 3 for any other. */
    static std::int32_t SideKey (const juce::Identifier& side);

    //==============================================================================
    void DeviceSettingsUpdated (const HW::DeviceInfo&, const HW::CadrinFamily::Settings&) override;
    void DeviceSettingsUpdated (const HW::DeviceInfo&, const HW::GavetFamily::Settings&) override;
    void DeviceSettingsUpdated (const HW::DeviceInfo&, const HW::DolvekFamily::Settings&) override;
    void CalibrationDataUpdated (const HW::DeviceInfo&, const HW::CadrinFamily::DspAssetRecord&, const HW::CadrinFamily::DspAssetRecord&) override;
    void CalibrationDataUpdated (const HW::DeviceInfo&, const HW::GavetFamily::DspAssetRecord&, const HW::GavetFamily::DspAssetRecord&) override;
    void CalibrationDataUpdated (const HW::DeviceInfo&, const HW::DolvekFamily::DspAssetRecord&, const HW::DolvekFamily::DspAssetRecord&) override;
    void CalibrationStateChanged (const HW::DeviceInfo&, HW::CadrinFamily::CalibrationState) override;
    void CalibrationStateChanged (const HW::DeviceInfo&, HW::GavetFamily::CalibrationState) override;
    void CalibrationStateChanged (const HW::DeviceInfo&, HW::DolvekFamily::CalibrationState) override;
    void MuteDimStateUpdated (const HW::DeviceInfo&, bool mute, bool dim) override;
    void DeviceConnectionUpdated (juce::Identifier side, const HW::DeviceInfo&, bool success) override;

    void DeviceConnected (std::vector<HW::DeviceInfo> devices) override;
    void DeviceDisconnected (std::vector<HW::DeviceInfo> devices) override;
    void ConnectedDevicesUpdated() override;

    void DevicesConnected (std::vector<HW::DeviceInfo> devices) override;
    void DevicesDisconnected (std::vector<HW::DeviceInfo> devices) override;
    void FirmwareUpgradeProgress (float progress) override;

protected:
    void WidgetValueChanged (juce::Identifier widgetId, juce::Component* component, juce::var newValue) override;

private:
    void timerCallback() override;

    template <typename Family, typename State>
    void HandleCalibrationState (const HW::DeviceInfo& device, const State& state);

    /** The link push; with holdInModel each record sent is also held in the model for its speaker. */
    template <typename Family>
    void Push (FamilyDeviceManager<Family>* manager, const HW::DeviceInfo& device, const typename Family::Settings& settings,
               bool holdInModel = false);

    bool IsLinked() const;

    /** Whether the speaker is in the device side's list of connected speakers. */
    bool IsConnected (const HW::DeviceInfo& device) const;

    HW::DeviceInfo CurrentDevice (const juce::Identifier& side) const;
    int CurrentAlertType() const;

    ListenerSet<Listener> listeners;
    std::unique_ptr<DeviceManagerBase> deviceManagerBase;
    std::unique_ptr<DeviceCommandProxy> proxy;
    Cadrin::DeviceManager* cadrinManager = nullptr;
    Gavet::DeviceManager* gavetManager = nullptr;
    Dolvek::DeviceManager* dolvekManager = nullptr;
    std::unordered_map<std::int32_t, HW::DeviceInfo> speakerMenuItems;
    std::unordered_map<std::int32_t, HW::DeviceInfo> currentDevices;

    // Per side key, the speaker the side shows whose last settings read failed. A change of the
    // list does not read it again: each read tries for seconds on the one dispatch thread, ahead
    // of the other side's restore. It is read again once it returns after an unplug, or is chosen.
    std::unordered_map<std::int32_t, HW::DeviceInfo> failedReads;
    Calibration* calibrationController = nullptr;
    std::int32_t maxDeviceCount = 0;
    std::int32_t stableTicks = 0;
    bool startupComplete = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceManager)
};

} // namespace Corvane::Products::Calyra::Controllers
