/*
 * Decides which connected speaker serves the left and which the right side, and keeps the model's
 * side properties in step with the hardware. The proxy's reports (DevicesConnected,
 * DevicesDisconnected) go to the owned DeviceManagerBase, which records the list and queues
 * DeviceConnected, DeviceDisconnected and ConnectedDevicesUpdated back to this object, one of its
 * listeners. ConnectSpeaker checks versions and asks the family manager to read settings; only a
 * successful DeviceConnectionUpdated writes the side into the model. ConnectedDevicesUpdated
 * reconnects the speaker each side remembers in currentDevices, failedReads holds back speakers
 * whose read failed, and a start-up timer gates the new-speaker modal.
 */
#include "Calyra_DeviceManagerController.h"

#include "Calyra_AppState.h"
#include "Calyra_AppStateIds.h"
#include "Calyra_FirmwareRules.h"
#include "Calyra_SharedData.h"
#include "Calyra_UserSettings.h"

#include <DDBGLogger/DDBGLogger.h>

#include <algorithm>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    // Left before right: the loops below visit the sides in this order.
    const juce::Identifier sides[] = { AppStateIds::CurrentDeviceL, AppStateIds::CurrentDeviceR };
} // namespace

DeviceManager::DeviceManager (Calibration* calibrationControllerToUse)
    : DeviceManager (calibrationControllerToUse, Timing())
{
}

// The order matters: the proxy is given raw pointers to this object and to the base, so the base
// exists first, and the family managers come from the proxy. Initialise runs only after every
// listener is registered, and the timer starts last.
DeviceManager::DeviceManager (Calibration* calibrationControllerToUse, Timing timing)
{
    deviceManagerBase = std::make_unique<DeviceManagerBase>();
    proxy = std::make_unique<DeviceCommandProxy> (this, this, deviceManagerBase.get());
    proxy->SetTiming (timing.proxy);

    // The firmware requests write the images found in the application's firmware folder.
    if (auto* shared = SharedData::getInstanceWithoutCreating())
        proxy->SetFirmwareFolder (shared->GetFirmwareFolder().getFullPathName());

    calibrationController = calibrationControllerToUse;
    deviceManagerBase->AddListener (this);

    // The wizard registers its own listener bases with the managers once it exists.
    cadrinManager = proxy->GetCadrinDeviceManager();
    cadrinManager->AddListener (this);
    gavetManager = proxy->GetGavetDeviceManager();
    gavetManager->AddListener (this);
    dolvekManager = proxy->GetDolvekDeviceManager();
    dolvekManager->AddListener (this);

    proxy->Initialise();
    startTimer (timing.startupTickMs);
}

// Listeners are removed from the family managers before the proxy that provides them is released.
// The proxy holds a raw pointer to the base, so it goes first.
DeviceManager::~DeviceManager()
{
    cadrinManager->RemoveListener (this);
    gavetManager->RemoveListener (this);
    dolvekManager->RemoveListener (this);
    deviceManagerBase->RemoveListener (this);

    currentDevices.clear();
    speakerMenuItems.clear();

    stopTimer();
    proxy = nullptr;
    deviceManagerBase = nullptr;
}

void DeviceManager::AddListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.Add (listener);
}

void DeviceManager::RemoveListener (Listener* listener)
{
    listeners.Remove (listener);
}

// Example: CurrentDeviceL gives 2; CurrentDeviceR, or any other identifier, gives 3.
std::int32_t DeviceManager::SideKey (const juce::Identifier& side)
{
    return side == AppStateIds::CurrentDeviceL ? 2 : 3;
}

HW::DeviceInfo DeviceManager::CurrentDevice (const juce::Identifier& side) const
{
    // GetModel is called through a const_cast. Without a model, the side reads as an invalid,
    // empty DeviceInfo.
    auto* appModel = const_cast<DeviceManager*> (this)->GetModel();
    return appModel != nullptr ? HW::DeviceInfo::FromVar (appModel->GetProperty (side, {})) : HW::DeviceInfo();
}

int DeviceManager::CurrentAlertType() const
{
    return Models::CurrentAlertType (const_cast<DeviceManager*> (this)->GetModel());
}

//==============================================================================
void DeviceManager::timerCallback()
{
    // Each tick compares the listed count with the highest seen so far. A tick with growth raises
    // the maximum but does not reset stableTicks, so the non-growing ticks add up over the whole
    // start-up.
    const auto count = static_cast<std::int32_t> (proxy->GetConnectedDevices().size());

    if (count > maxDeviceCount)
        maxDeviceCount = count;
    else
        ++stableTicks;

    // Start-up ends after 11 non-growing ticks, at least 5.5 s with the default 500 ms tick. Until
    // then DeviceConnected shows no new-speaker modal.
    if (stableTicks > 10)
    {
        stopTimer();
        startupComplete = true;
    }
}

//==============================================================================
void DeviceManager::ConnectSpeaker (juce::Identifier side, const HW::DeviceInfo& device, bool forceFirmwareUpdate)
{
    // An invalid device clears the side: its failed-read mark, its cached data and its model
    // property. DeviceDisconnected takes this path, so a speaker that returns after an unplug is
    // read again.
    if (! device.IsValid())
    {
        DDBG ("NONE speaker selected, removing selection from model");
        failedReads.erase (SideKey (side));
        auto* appModel = GetModel();

        if (appModel == nullptr)
            return;

        const auto current = CurrentDevice (side);

        if (auto* appState = dynamic_cast<Models::AppState*> (appModel); appState != nullptr && current.IsValid())
            appState->RemoveCachedData (current);

        DDBG ("Update model with none selected on " + side.toString());
        appModel->SetProperty (side, HW::DeviceInfo().ToVar());
        return;
    }

    const juce::String serial (device.serialNumber);
    DDBG ("Connecting speaker " + serial + " to " + side.toString());
    DDBG ("Speaker " + serial + " firmware version is " + device.fwVersion.text);

    const auto supported = SupportedFirmwareVersionText (device.deviceCode);

    if (supported.isNotEmpty())
        DDBG ("Minimum supported firmware version is " + supported);

    // When an update is needed, the side is left untouched and the listener shows the update
    // window for this speaker and side.
    if (forceFirmwareUpdate || IsFirmwareUpdateRequired (device))
    {
        DDBG ("Prompting firmware update to complete connection");
        listeners.Walk ([&] (Listener& l) { l.DisplayFirmwareUpdateWindow ({ device }, { side }); });
        return;
    }

    if (IsSoftwareUpdateRequired (device))
    {
        listeners.Walk ([] (Listener& l) { l.ShowTopBarAlert (Windows::SoftwareUpdateNeeded); });
        return;
    }

    DDBG ("Firmware version ok, try getting settings and connecting speaker");

    // Only the settings read is started here. The model is set later, in DeviceConnectionUpdated,
    // once the read succeeds.
    if (HW::CadrinFamily::Owns (device.deviceCode))
        cadrinManager->TriggerGetGlobalSettings (side, device);
    else if (HW::GavetFamily::Owns (device.deviceCode))
        gavetManager->TriggerGetGlobalSettings (side, device);
    else if (HW::DolvekFamily::Owns (device.deviceCode))
        dolvekManager->TriggerGetGlobalSettings (side, device);
    else
        DDBG ("Device not supported!");
}

void DeviceManager::DeviceConnectionUpdated (juce::Identifier side, const HW::DeviceInfo& device, bool success)
{
    // Side is cleared or kept depending on what the model still shows. If the side shows another
    // speaker, that speaker is neither forgotten nor marked as failed.
    if (! success)
    {
        DDBG ("Get settings FAILURE, cancel speaker selection on " + side.toString());

        // The side and its memory stay in step: a side that still shows a speaker (a failed
        // re-read of its own, or another speaker that could not be taken) keeps remembering it,
        // so it is restored after a replug; an empty side forgets the speaker that failed.
        if (const auto shown = CurrentDevice (side); ! shown.IsValid())
            currentDevices.erase (SideKey (side));
        else if (shown == device)
            failedReads[SideKey (side)] = device;

        listeners.Walk ([] (Listener& l) { l.ShowTopBarAlert (Windows::FailureMode); });
        listeners.Walk ([&] (Listener& l) { l.ShowConnectionErrorAlert (Windows::FailureMode, device); });
        return;
    }

    auto* appModel = GetModel();

    if (appModel == nullptr)
        return;

    const auto left = CurrentDevice (AppStateIds::CurrentDeviceL);
    const auto right = CurrentDevice (AppStateIds::CurrentDeviceR);

    // The two sides always carry one device code; a mismatched confirmation is dropped silently.
    // Checked before anything is forgotten, so a refused side keeps its speaker's cached data.
    const HW::DeviceInfo* other = side == AppStateIds::CurrentDeviceL ? &right
                                : side == AppStateIds::CurrentDeviceR ? &left
                                                                       : nullptr;

    // Example: the left side shows code 5 and a right confirmation arrives with code 7, so it is
    // dropped. An empty other side (code 0) accepts any code, and an identifier that is neither
    // side is also dropped.
    if (other == nullptr || (other->deviceCode != 0 && other->deviceCode != device.deviceCode))
        return;

    const auto current = CurrentDevice (side);

    // The cached data of a different speaker that the side used to show is dropped. Re-confirming
    // the same speaker keeps its data.
    if (auto* appState = dynamic_cast<Models::AppState*> (appModel); appState != nullptr && current.IsValid() && current != device)
        appState->RemoveCachedData (current);

    failedReads.erase (SideKey (side));
    DDBG ("Get settings success, confirm speaker selection on " + side.toString());
    appModel->SetProperty (side, device.ToVar());
}

//==============================================================================
void DeviceManager::DevicesConnected (std::vector<HW::DeviceInfo> devices)
{
    // These three run on the proxy's side and hand over to the base. The progress walk holds the
    // base's listener lock.
    deviceManagerBase->DeviceConnected (devices);
}

void DeviceManager::DevicesDisconnected (std::vector<HW::DeviceInfo> devices)
{
    deviceManagerBase->DeviceDisconnected (devices);
}

void DeviceManager::FirmwareUpgradeProgress (float progress)
{
    deviceManagerBase->NotifyFirmwareProgress (progress);
}

void DeviceManager::DeviceConnected (std::vector<HW::DeviceInfo> devices)
{
    DDBG ("DeviceManagerController: New devices connected: " + HW::DeviceListToString (devices));

    // For each listener, only the first device in the list is tested.
    listeners.Walk ([&] (Listener& l)
    {
        l.DevicesConnected (devices);

        // An empty list has no speaker to test.
        if (! startupComplete || devices.empty())
            return;

        const auto& first = devices.front();
        auto showModal = false;

        // The modal appears when at least one side remembers a speaker and none of the remembered
        // speakers is this one. With nothing remembered it stays hidden, and a match on either
        // side means a reconnect.
        for (const auto& side : sides)
        {
            const auto entry = currentDevices.find (SideKey (side));

            if (entry == currentDevices.end())
                continue;

            if (entry->second == first)
            {
                showModal = false;
                break;
            }

            showModal = true;
        }

        if (showModal)
            l.ShowDeviceConnectedModal (first);
        else
            DDBG ("Reconnecting Device: " + first.ToString());
    });
}

void DeviceManager::DeviceDisconnected (std::vector<HW::DeviceInfo> devices)
{
    DDBG ("DeviceManagerController: Devices disconnected: " + HW::DeviceListToString (devices));
    listeners.Walk ([&] (Listener& l) { l.DevicesDisconnected (devices); });

    // Each side is compared with every disconnected device. currentDevices is kept, so
    // ConnectedDevicesUpdated can restore the side when the speaker returns.
    for (const auto& side : sides)
    {
        const auto current = CurrentDevice (side);

        for (const auto& device : devices)
        {
            if (! device.IsValid() || device != current)
                continue;

            DDBG ("Disconnected selected device : " + side.toString() + ", " + juce::String (device.serialNumber));
            listeners.Walk ([] (Listener& l) { l.SelectedDeviceDisconnected(); });

            // A misalignment alert only concerns the pair, so it is cleared once a selected
            // speaker leaves.
            if (CurrentAlertType() == Windows::ControlsMisalignment)
                listeners.Walk ([] (Listener& l) { l.ShowTopBarAlert (Windows::NoAlert); });

            ConnectSpeaker (side, HW::DeviceInfo(), false);
        }
    }
}

void DeviceManager::ConnectedDevicesUpdated()
{
    // A copy, so the loops below go over a fixed snapshot of the list.
    const auto deviceList = deviceManagerBase->GetConnectedDevices();

    speakerMenuItems.clear();
    // Key 1 is the empty choice and devices follow from key 2. Example: three listed speakers give
    // keys 1 to 4.
    speakerMenuItems[1] = HW::DeviceInfo();

    for (size_t i = 0; i < deviceList.size(); ++i)
        speakerMenuItems[static_cast<std::int32_t> (i) + 2] = deviceList[i];

    for (const auto& side : sides)
    {
        const auto entry = currentDevices.find (SideKey (side));

        if (entry == currentDevices.end())
            continue;

        const auto listed = std::find_if (deviceList.begin(), deviceList.end(),
                                          [&] (const HW::DeviceInfo& d) { return d == entry->second; });

        if (listed == deviceList.end())
            continue;

        // Judged on the version just read: the remembered one may predate an update.
        const auto device = *listed;

        // A speaker whose read failed is skipped only while the side still shows it. That prevents
        // the read from being retried on every list change.
        if (const auto failed = failedReads.find (SideKey (side));
            failed != failedReads.end() && failed->second == device && CurrentDevice (side) == device)
        {
            DDBG ("Skipping restore connect of speaker " + device.ToString() + ": its last settings read failed");
        }
        else if (IsFirmwareUpdateRequired (device) || IsSoftwareUpdateRequired (device))
        {
            DDBG ("Skipping restore connect of speaker " + device.ToString() + " FW: " + device.fwVersion.text);
            // Forgetting the side stops it from being restored again on later list changes, and
            // the user is shown the modal for that speaker.
            currentDevices.erase (entry);
            listeners.Walk ([&] (Listener& l) { l.ShowDeviceConnectedModal (device); });
        }
        else
        {
            DDBG ("Restore connect speaker " + device.ToString() + " FW: " + device.fwVersion.text);
            ConnectSpeaker (side, device, false);
        }
    }

    auto softwareUpdateRequired = false;
    auto firmwareUpdateRequired = false;

    // Each flag is true if any listed speaker needs that update.
    for (const auto& device : deviceList)
    {
        softwareUpdateRequired = softwareUpdateRequired || IsSoftwareUpdateRequired (device);
        firmwareUpdateRequired = firmwareUpdateRequired || IsFirmwareUpdateRequired (device);
    }

    listeners.Walk ([&] (Listener& l) { l.UpdateFirmwareAlert (softwareUpdateRequired, firmwareUpdateRequired); });
    listeners.Walk ([] (Listener& l) { l.RefreshFirmwareUpdateWindow(); });

    // One-shot: the recovery window is refreshed once, and then the flag is reset.
    if (deviceManagerBase->HasRecoverySucceeded())
    {
        listeners.Walk ([] (Listener& l) { l.RefreshFirmwareRecoveryWindow(); });
        deviceManagerBase->SetRecoverySucceeded (false);
    }
}

bool DeviceManager::IsConnected (const HW::DeviceInfo& device) const
{
    const auto& connected = deviceManagerBase->GetConnectedDevices();
    return std::find (connected.begin(), connected.end(), device) != connected.end();
}

void DeviceManager::EndCalibrationBeforeQuit (const HW::DeviceInfo& device)
{
    // A speaker no longer listed is sent nothing; only a connected one gets END through the proxy.
    if (! IsConnected (device))
    {
        DDBG ("Speaker " + device.ToString() + " is gone: its calibration cannot be ended");
        return;
    }

    proxy->EndCalibrationBeforeStop (device);
}

//==============================================================================
void DeviceManager::InitView()
{
    DDBG ("Initialising DeviceManager View");
}

void DeviceManager::RefreshView()
{
    DDBG ("Refreshing DeviceManager View");
    listeners.Walk ([] (Listener& l) { l.RefreshMainView(); });
}

void DeviceManager::WidgetValueChanged (juce::Identifier widgetId, juce::Component*, juce::var newValue)
{
    // Only logged; no widget changes any state here.
    LogWidgetValue ("DeviceManager: Received WidgetValueChanged: ", widgetId, newValue);
}

} // namespace Corvane::Products::Calyra::Controllers
