#pragma once

#include "Calyra_DeviceInfo.h"
#include "Calyra_ListenerSet.h"
#include "QueueAsyncUpdater.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Corvane::Products::Calyra
{

/**
    The hub for the speakers as a whole: the connected and identified speakers, the number of
    speakers waiting in boot mode, and whether a firmware recovery has just succeeded.

    Its listeners hear of speakers coming and going on the message thread; the firmware windows'
    requests pass through it to the product proxy, on the window job's thread.
*/
class DeviceManagerBase : public juce::Timer,
                          public Plexa::QueueAsyncUpdater
{
public:
    //==============================================================================
    /** What the hub reports and asks; every operation has an empty default. */
    class DeviceManagerBaseListener
    {
    public:
        virtual ~DeviceManagerBaseListener() = default;

        virtual void DeviceConnected (std::vector<HW::DeviceInfo>) {}
        virtual void DeviceDisconnected (std::vector<HW::DeviceInfo>) {}
        virtual void FirmwareProgressChanged (float /*progress0to1*/) {}
        virtual void ConnectedDevicesUpdated() {}
        virtual void DeviceDFUNumChanged (int /*count*/) {}
        // A listener that does nothing with the request has not upgraded anything: failure (1),
        // so a failed upgrade never reads as done.
        virtual int RequestFirmwareUpgrade (HW::DeviceInfo) { return 1; }
        virtual bool RequestFirmwareRecovery() { return false; }
        virtual bool IsUpdating() { return false; }
        virtual void RequestGetNumDevicesDFU() {}
    };

    //==============================================================================
    DeviceManagerBase();
    ~DeviceManagerBase() override;

    /** A null pointer or a listener already registered is ignored. */
    void AddListener (DeviceManagerBaseListener* listener);
    void RemoveListener (DeviceManagerBaseListener* listener);

    //==============================================================================
    // Message thread: the proxy's reports, as the device-manager controller passes them on.
    void DeviceConnected (std::vector<HW::DeviceInfo> devices);
    void DeviceDisconnected (std::vector<HW::DeviceInfo> devices);
    void UpdateConnectedDevices (std::vector<HW::DeviceInfo> devices);

    /** Stores the boot-mode count and posts it; the dispatch thread. */
    void UpdateCurrentDFUDeviceNum (int count);

    //==============================================================================
    // Direct walks on the calling thread.

    /** 0 success, 1 failure, 2 wrong USB ids: the first registered listener's answer (the
        product proxy's); 1 when no listener is registered to answer.
    */
    int RequestFirmwareUpgrade (HW::DeviceInfo device);
    bool RequestFirmwareRecovery();
    void RequestGetNumDevicesDFU();
    void NotifyFirmwareProgress (float progress);

    //==============================================================================
    /** The speakers reported connected, in order of arrival. Message thread. */
    const std::vector<HW::DeviceInfo>& GetConnectedDevices() const noexcept   { return deviceList; }

    int GetDFUDeviceCount() const noexcept   { return dfuDeviceCount.load(); }

    bool HasRecoverySucceeded() const noexcept   { return recoverySucceeded.load(); }
    void SetRecoverySucceeded (bool succeeded) noexcept   { recoverySucceeded = succeeded; }

    void timerCallback() override {}

private:
    ListenerSet<DeviceManagerBaseListener> listeners;
    std::vector<HW::DeviceInfo> deviceList;
    std::atomic<std::int32_t> dfuDeviceCount { 0 };
    std::atomic<bool> recoverySucceeded { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceManagerBase)
};

} // namespace Corvane::Products::Calyra
