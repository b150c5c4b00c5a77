#pragma once

#include "Calyra_DeviceCommandProxyBase.h"
#include "Calyra_DeviceManager.h"
#include "Calyra_DeviceManagerBase.h"

#include <memory>

namespace Corvane::Products::Calyra
{

/**
    The application's device command proxy for the speakers it manages.

    Owns the three family managers, starts the middleware with the managed device codes, routes
    the middleware's notifications to the manager of the speaker's family, and turns the managers'
    requests into jobs on the dispatch thread. Constructed on the message thread; starts nothing
    until its owner calls Initialise.
*/
class DeviceCommandProxy : public HW::DeviceCommandProxyBase,
                           public Gavet::DeviceManager::DeviceManagerListener,
                           public Cadrin::DeviceManager::DeviceManagerListener,
                           public Dolvek::DeviceManager::DeviceManagerListener,
                           public DeviceManagerBase::DeviceManagerBaseListener
{
public:
    //==============================================================================
    /** What the proxy tells its creator beyond the base listener. */
    class CustomProxyListener
    {
    public:
        virtual ~CustomProxyListener() = default;

        /** The dispatch thread found all its queues empty; called on that thread. */
        virtual void OnDispatchThreadIdle() {}
    };

    /** The tries of every request job. */
    static constexpr int requestTries = 3;

    //==============================================================================
    DeviceCommandProxy (CustomProxyListener* customListener, ProxyBaseListener* baseListener, DeviceManagerBase* deviceManagerBase);
    ~DeviceCommandProxy() override;

    Cadrin::DeviceManager* GetCadrinDeviceManager() const noexcept   { return cadrinManager.get(); }
    Gavet::DeviceManager* GetGavetDeviceManager() const noexcept     { return gavetManager.get(); }
    Dolvek::DeviceManager* GetDolvekDeviceManager() const noexcept   { return dolvekManager.get(); }

    /** The folder the firmware requests take their images from. */
    void SetFirmwareFolder (const juce::String& folder);
    juce::String GetFirmwareFolder() const;

    //==============================================================================
    // Set requests: queued, run on the dispatch thread.
    void RequestSetGlobalSettings (const HW::DeviceInfo& device, const corvane::shared::Cadrin::Settings& settings) override;
    void RequestSetGlobalSettings (const HW::DeviceInfo& device, const corvane::shared::Gavet::Settings& settings) override;
    void RequestSetGlobalSettings (const HW::DeviceInfo& device, const corvane::shared::Dolvek::Settings& settings) override;
    void RequestSetMuteDimState (const HW::DeviceInfo& device, const bool& mute, const bool& dim) override;
    void RequestSetCalibrationCommand (const HW::DeviceInfo& device, const HW::CadrinFamily::CalibrationCommand::Command& command) override;
    void RequestSetCalibrationCommand (const HW::DeviceInfo& device, const HW::GavetFamily::CalibrationCommand::Command& command) override;
    void RequestSetCalibrationCommand (const HW::DeviceInfo& device, const HW::DolvekFamily::CalibrationCommand::Command& command) override;
    void RequestSetIdentify (const HW::DeviceInfo& device) override;

    /** For a quit: stops the dispatch thread, discarding its queued jobs, then sends the speaker
        END on the calling thread, once, waiting at most the set command's own time-out. True
        when the command was written. The proxy runs no jobs afterwards; only its deletion may
        follow. Message thread.
    */
    bool EndCalibrationBeforeStop (const HW::DeviceInfo& device);

    // Get requests.
    void RequestGetGlobalSettings (juce::Identifier side, const HW::DeviceInfo& device) override;
    void RequestGetCalibrationData (const HW::DeviceInfo& device) override;
    void RequestGetCalibrationState (const HW::DeviceInfo& device) override;
    void RequestGetMuteDimState (const HW::DeviceInfo& device) override;

    //==============================================================================
    // Firmware requests of the firmware windows, on their job's thread.
    int RequestFirmwareUpgrade (HW::DeviceInfo device) override;
    bool RequestFirmwareRecovery() override;
    bool IsUpdating() override;
    void RequestGetNumDevicesDFU() override;

protected:
    bool CustomInitialise (lib_notification_callback notificationCallback, lib_log_callback logCallback) override;
    void CustomDeinitialise() override;
    void CustomLibNotification (lib_notification notification) override;
    void CustomLibCallback (lib_callback) override {}
    void OnDispatchThreadIdle() override;

private:
    //==============================================================================
    template <typename Family>
    void RouteNotification (FamilyDeviceManager<Family>& manager, const lib_notification& notification);

    template <typename Family>
    void QueueSetGlobalSettings (const HW::DeviceInfo& device, const typename Family::Settings& settings);

    template <typename Family>
    void QueueSetCalibrationCommand (const HW::DeviceInfo& device, typename Family::CalibrationCommand::Command command);

    /** The set-calibration job's work: the command written to the speaker, once. */
    template <typename Family>
    bool SetCalibrationCommand (const HW::DeviceInfo& device, typename Family::CalibrationCommand::Command command);

    template <typename Family>
    bool ReadCalibrationData (const HW::DeviceInfo& device);

    bool GetCalibrationDataJob (const HW::DeviceInfo& device);
    void FreeAssetBuffers();

    Cadrin::DeviceManager& ManagerOf (HW::CadrinFamily) noexcept   { return *cadrinManager; }
    Gavet::DeviceManager& ManagerOf (HW::GavetFamily) noexcept     { return *gavetManager; }
    Dolvek::DeviceManager& ManagerOf (HW::DolvekFamily) noexcept   { return *dolvekManager; }

    template <typename Family>
    struct AssetBuffers
    {
        std::unique_ptr<typename Family::DspAsset> pre, eq;
    };

    AssetBuffers<HW::CadrinFamily>& BuffersOf (HW::CadrinFamily) noexcept   { return cadrinAssets; }
    AssetBuffers<HW::GavetFamily>& BuffersOf (HW::GavetFamily) noexcept     { return gavetAssets; }
    AssetBuffers<HW::DolvekFamily>& BuffersOf (HW::DolvekFamily) noexcept   { return dolvekAssets; }

    //==============================================================================
    CustomProxyListener* const customListener;
    DeviceManagerBase* const deviceManagerBase;
    std::unique_ptr<Cadrin::DeviceManager> cadrinManager;
    std::unique_ptr<Gavet::DeviceManager> gavetManager;
    std::unique_ptr<Dolvek::DeviceManager> dolvekManager;

    // Touched only by the calibration-data job on the dispatch thread, and by the destructor
    // after that thread has stopped.
    AssetBuffers<HW::CadrinFamily> cadrinAssets;
    AssetBuffers<HW::GavetFamily> gavetAssets;
    AssetBuffers<HW::DolvekFamily> dolvekAssets;

    juce::CriticalSection firmwareFolderLock;
    juce::String firmwareFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceCommandProxy)
};

} // namespace Corvane::Products::Calyra
