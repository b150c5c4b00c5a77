#include "Calyra_DeviceManagerBase.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra
{

DeviceManagerBase::DeviceManagerBase() = default;

DeviceManagerBase::~DeviceManagerBase()
{
    listeners.Clear();
}

void DeviceManagerBase::AddListener (DeviceManagerBaseListener* listener)
{
    listeners.Add (listener);
}

void DeviceManagerBase::RemoveListener (DeviceManagerBaseListener* listener)
{
    listeners.Remove (listener);
}

//==============================================================================
void DeviceManagerBase::DeviceConnected (std::vector<HW::DeviceInfo> devices)
{
    deviceList.insert (deviceList.end(), devices.begin(), devices.end());

    QueueCall ([this, devices]
    {
        listeners.Walk ([&devices] (DeviceManagerBaseListener& l) { l.DeviceConnected (devices); });
    });

    UpdateConnectedDevices (devices);
}

void DeviceManagerBase::DeviceDisconnected (std::vector<HW::DeviceInfo> devices)
{
    for (const auto& device : devices)
    {
        const auto found = std::find (deviceList.begin(), deviceList.end(), device);

        if (found != deviceList.end())
            deviceList.erase (found);
    }

    if (! devices.empty())
    {
        QueueCall ([this, devices]
        {
            listeners.Walk ([&devices] (DeviceManagerBaseListener& l) { l.DeviceDisconnected (devices); });
        });
    }

    UpdateConnectedDevices (devices);
}

void DeviceManagerBase::UpdateConnectedDevices (std::vector<HW::DeviceInfo> devices)
{
    if (devices.empty())
        return;

    QueueCall ([this]
    {
        listeners.Walk ([] (DeviceManagerBaseListener& l) { l.ConnectedDevicesUpdated(); });
    });
}

void DeviceManagerBase::UpdateCurrentDFUDeviceNum (int count)
{
    dfuDeviceCount = count;

    // The value at the time the call runs: two counts posted before it runs both deliver the last.
    QueueCall ([this]
    {
        listeners.Walk ([this] (DeviceManagerBaseListener& l) { l.DeviceDFUNumChanged (dfuDeviceCount.load()); });
    });
}

//==============================================================================
int DeviceManagerBase::RequestFirmwareUpgrade (HW::DeviceInfo device)
{
    // Nobody to carry the upgrade out is a failure, not a success.
    int result = 1;
    listeners.Walk ([&result, &device] (DeviceManagerBaseListener& l) { result = l.RequestFirmwareUpgrade (device); });
    return result;
}

bool DeviceManagerBase::RequestFirmwareRecovery()
{
    bool result = false;
    listeners.Walk ([&result] (DeviceManagerBaseListener& l) { result = l.RequestFirmwareRecovery(); });
    return result;
}

void DeviceManagerBase::RequestGetNumDevicesDFU()
{
    listeners.Walk ([] (DeviceManagerBaseListener& l) { l.RequestGetNumDevicesDFU(); });
}

void DeviceManagerBase::NotifyFirmwareProgress (float progress)
{
    // From the middleware's callback thread while a window may unregister on the message thread:
    // the window's removal waits until this short walk is over.
    listeners.WalkHoldingLock ([progress] (DeviceManagerBaseListener& l) { l.FirmwareProgressChanged (progress); });
}

} // namespace Corvane::Products::Calyra
