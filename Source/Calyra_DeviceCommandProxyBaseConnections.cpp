// Connection tracking of the device command proxy: connected lists from the middleware become
// connections and disconnections of speakers, held back while a disconnection settles, and a
// serial error that no disconnection follows restarts the middleware.

#include "Calyra_DeviceCommandProxyBase.h"

#include <DDBGLogger/DDBGLogger.h>

#include <Messages.h>
#include <common.h>

#include <algorithm>
#include <iterator>

namespace Corvane::HW
{

namespace
{

using corvane::shared::connected_device;

// The descriptors' own order ranks serial numbers by their leading number only, so "12A" and
// "12B" of one code would be one speaker to a diff. Tracking sorts and diffs with that order
// refined by the serial text, which keeps every list sorted by the descriptors' order as well.
bool TrackingOrder (const DeviceInfo& a, const DeviceInfo& b) noexcept
{
    if (a < b)
        return true;

    if (b < a)
        return false;

    return a.serialNumber < b.serialNumber;
}

std::vector<DeviceInfo> Minus (const std::vector<DeviceInfo>& from, const std::vector<DeviceInfo>& without)
{
    std::vector<DeviceInfo> result;
    std::set_difference (from.begin(), from.end(), without.begin(), without.end(), std::back_inserter (result), TrackingOrder);
    return result;
}

} // namespace

std::uint64_t DeviceCommandProxyBase::NextListSequence()
{
    const juce::ScopedLock pending (pendingDeviceListLock);
    return ++lastListSequence;
}

void DeviceCommandProxyBase::OnConnectedList (const std::vector<connected_device>& devices)
{
    std::uint64_t listSequence = 0;

    {
        const juce::ScopedLock pending (pendingDeviceListLock);
        listSequence = ++lastListSequence;

        if (isTimerRunning (connectionDebounceTimerId))
        {
            DDBG ("DeviceCommandProxyBase: Connected device event arrived during debounce time, waiting before "
                  "triggering UpdateConnectedDevices");
            hasPendingDeviceList = true;
            pendingDeviceList = devices;
            pendingListSequence = listSequence;
            return;
        }

        // This list is newer than anything still held: the held one must not be applied after it.
        hasPendingDeviceList = false;
        pendingDeviceList.clear();
    }

    UpdateConnectedDevices (devices, listSequence);
}

void DeviceCommandProxyBase::UpdateConnectedDevices (std::vector<connected_device> devices)
{
    UpdateConnectedDevices (devices, NextListSequence());
}

void DeviceCommandProxyBase::UpdateConnectedDevices (const std::vector<connected_device>& devices, std::uint64_t listSequence)
{
    DDBG ("DEBUG: Current connected list");

    for (const auto& device : devices)
        DDBG ("DEBUG: " + DeviceInfo (device.device, device.serial_number).ToString());

    std::vector<DeviceInfo> current;
    current.reserve (devices.size());

    for (const auto& device : devices)
        current.emplace_back (device.device, device.serial_number);

    std::sort (current.begin(), current.end(), TrackingOrder);

    std::vector<DeviceInfo> added, vanished, removed;

    {
        const juce::ScopedLock diff (connectionDiffLock);

        if (listSequence < appliedListSequence)
        {
            DDBG ("DeviceCommandProxyBase: Dropping a held connected list, a newer one has been processed");
            return;
        }

        appliedListSequence = listSequence;

        {
            const juce::ScopedLock last (lastDeviceListLock);
            added = Minus (current, lastDeviceList);
            vanished = Minus (lastDeviceList, current);
            lastDeviceList = current;
        }

        {
            const juce::ScopedLock connected (connectedDevicesLock);
            removed = Minus (connectedDevices, current);
        }

        if (! vanished.empty())
        {
            DDBG ("Device disconnection received: starting " + juce::String (timing.connectionDebounceMs)
                  + "ms debounce time to ignore flapping connection events");

            const juce::ScopedLock pending (pendingDeviceListLock);
            startTimer (connectionDebounceTimerId, timing.connectionDebounceMs);
        }
    }

    if (! added.empty())
        TryConnect (added);

    if (! removed.empty())
        DisconnectDevices (removed);
}

void DeviceCommandProxyBase::ForgetDevice (const DeviceInfo& device)
{
    // Without this the speaker would stay in the last list, unread, until it is unplugged.
    const juce::ScopedLock last (lastDeviceListLock);
    const auto found = std::find (lastDeviceList.begin(), lastDeviceList.end(), device);

    if (found != lastDeviceList.end())
    {
        lastDeviceList.erase (found);
        DDBG ("DeviceCommandProxyBase: " + device.ToString() + " left the last connected list, the next list tries it again");
    }
}

void DeviceCommandProxyBase::TryConnect (const std::vector<DeviceInfo>& devices)
{
    DDBG ("DeviceCommandProxyBase: Trying connect devices: " + DeviceListToString (devices));

    for (const auto& device : devices)
    {
        if (! device.IsValid())
            continue;

        if (IsDispatchThreadRunning())
        {
            DDBG ("DeviceCommandProxyBase: DispatchThread is running, Requesting async FW Version using it.");
            GetAsyncFirmwareVersion (device, [this, device] (FWVersion version) { OnFirmwareVersionFound (device, version); });
        }
        else
        {
            DDBG ("DeviceCommandProxyBase: DispatchThread not running, Requesting SYNC FW Version.");
            OnFirmwareVersionFound (device, GetFirmwareVersion (device));
        }
    }
}

void DeviceCommandProxyBase::GetAsyncFirmwareVersion (DeviceInfo device, std::function<void (FWVersion)> successTask)
{
    DDBG ("DeviceCommandProxyBase: Dispatching async get FW version for " + device.ToString());

    Command command;
    command.triesLeft = 0;
    command.onDiscarded = [this, device] { ForgetDevice (device); };
    command.command = [this, device, successTask]
    {
        const auto version = GetFirmwareVersion (device);

        if (! version.valid)
        {
            DDBG ("GetAsyncFirmwareVersion Failed, skipping SuccessTask");
            ForgetDevice (device);
            return false;
        }

        DDBG ("All cache entry are valid, executing success task");

        if (successTask != nullptr)
            successTask (version);

        return true;
    };

    EnqueueHighPriorityCommand (command);
}

void DeviceCommandProxyBase::OnFirmwareVersionFound (const DeviceInfo& device, const FWVersion& version)
{
    auto found = device;
    found.fwVersion = version;

    DDBG ("DeviceCommandProxyBase: Found Fw version for " + found.ToString());

    {
        const juce::ScopedLock diff (connectionDiffLock);

        {
            // A read that ends after the unplug's diff must not bring the speaker back.
            const juce::ScopedLock last (lastDeviceListLock);

            if (std::find (lastDeviceList.begin(), lastDeviceList.end(), found) == lastDeviceList.end())
            {
                DDBG ("DeviceCommandProxyBase: " + found.ToString() + " is no longer connected, not reported");
                return;
            }
        }

        const juce::ScopedLock connected (connectedDevicesLock);

        if (std::find (connectedDevices.begin(), connectedDevices.end(), found) != connectedDevices.end())
            return;

        connectedDevices.push_back (found);
        std::sort (connectedDevices.begin(), connectedDevices.end(), TrackingOrder);
        connectedDevices.erase (std::unique (connectedDevices.begin(), connectedDevices.end()), connectedDevices.end());
    }

    QueueCall ([this, found]
    {
        if (listener != nullptr)
            listener->DevicesConnected ({ found });
    });
}

void DeviceCommandProxyBase::DisconnectDevices (const std::vector<DeviceInfo>& devices)
{
    DDBG ("DeviceCommandProxyBase: Disconnecting devices: " + DeviceListToString (devices));

    if (IsDispatchThreadRunning())
    {
        DDBG ("DeviceCommandProxyBase: DispatchThread is running, Requesting async disconnection using it.");

        Command command;
        command.triesLeft = 0;
        command.command = [this, devices]
        {
            RemoveDevices (devices);
            return true;
        };

        // A job that fails for good empties the queues; the speakers are gone all the same, and
        // a side left showing one would never be cleared.
        command.onDiscarded = [this, devices] { RemoveDevices (devices); };

        EnqueueHighPriorityCommand (command);
        return;
    }

    DDBG ("DeviceCommandProxyBase: DispatchThread not running, Requesting SYNC disconnection (FW update running).");
    RemoveDevices (devices);
}

void DeviceCommandProxyBase::RemoveDevices (const std::vector<DeviceInfo>& devices)
{
    {
        const juce::ScopedLock connected (connectedDevicesLock);

        connectedDevices.erase (std::remove_if (connectedDevices.begin(), connectedDevices.end(), [&devices] (const DeviceInfo& d)
                                {
                                    return std::find (devices.begin(), devices.end(), d) != devices.end();
                                }),
                                connectedDevices.end());
    }

    QueueCall ([this, devices]
    {
        if (listener != nullptr)
            listener->DevicesDisconnected (devices);
    });
}

std::vector<DeviceInfo> DeviceCommandProxyBase::GetConnectedDevices() const
{
    const juce::ScopedLock last (lastDeviceListLock);
    return lastDeviceList;
}

void DeviceCommandProxyBase::timerCallback (int timerID)
{
    if (timerID == fatalErrorWatchdogTimerId)
    {
        stopTimer (fatalErrorWatchdogTimerId);

        // Stopping and restarting the middleware under its firmware call would break the
        // upgrade half-way; the speaker restarting into boot mode is what caused the error.
        if (isUpdating.load())
        {
            DDBG ("DeviceCommandProxyBase: FatalErrorWatchdog expired during a firmware upgrade, middleware restart skipped");
            return;
        }

        DDBG ("No disconnection after sp blocking error: TRIGGERING FATAL ERROR");
        HandleSpBlockingFatalError();
    }
    else if (timerID == connectionDebounceTimerId)
    {
        DDBG ("Ending debounce ignore connection time");

        std::vector<connected_device> held;
        auto hadPending = false;
        std::uint64_t listSequence = 0;

        {
            const juce::ScopedLock pending (pendingDeviceListLock);
            stopTimer (connectionDebounceTimerId);
            hadPending = hasPendingDeviceList;
            hasPendingDeviceList = false;
            held.swap (pendingDeviceList);
            listSequence = pendingListSequence;
        }

        if (hadPending)
        {
            DDBG ("Triggering pending connected device list arrived during debounce time");
            UpdateConnectedDevices (held, listSequence);
        }
    }
}

void DeviceCommandProxyBase::HandleSpBlockingFatalError()
{
    DDBG ("Middleware SP_BLOCKING fatal error received, disconnect pedal and alert user");
    stopTimer (fatalErrorWatchdogTimerId);

    // A firmware operation holds the lock from its stop of the dispatch thread to its restart;
    // the message thread must not wait minutes for it, so the recovery is skipped instead.
    const juce::ScopedTryLock firmware (firmwareLock);

    if (! firmware.isLocked() || isUpdating.load())
    {
        DDBG ("DeviceCommandProxyBase: FatalErrorWatchdog expired during a firmware upgrade, middleware restart skipped");
        return;
    }

    fatalRecoveryRunning = true;
    Deinitialise();

    if (listener != nullptr)
        listener->FatalError();

    fatalRecoveryRunning = false;

    DDBG ("Waiting debounce time before middleware Initialise");

    if (timing.recoveryRestartWaitMs > 0)
        juce::Thread::sleep (timing.recoveryRestartWaitMs);

    Initialise();
}

} // namespace Corvane::HW
