/*
 * Turns requests for speakers into jobs on the base proxy's dispatch queues and routes middleware
 * notifications to one device manager for each of three speaker families. Each request wraps a
 * lambda in a Command with requestTries tries; the lambda runs later on the dispatch thread, calls
 * the family's middleware wrapper through Invoke, logs through ReportResult and, on success,
 * updates the matching manager. WithFamily picks the family from the device code and passes a
 * family tag, so one generic lambda serves all three families, and a code outside them calls
 * nothing and leaves the result as an error. The managers are created in the constructor and
 * released last, after the dispatch thread and the middleware callbacks have stopped.
 */
#include "Calyra_DeviceCommandProxy.h"

#include <DDBGLogger/DDBGLogger.h>

#include <Messages.h>
#include <common.h>

#include <functional>

namespace Corvane::Products::Calyra
{

namespace
{

using HW::DeviceInfo;

juce::String ResultText (int result)
{
    // Turns a middleware result code into its name for the log lines.
    return juce::String (result_name (result));
}

using HW::WithFamily;

/** One wrapper call; a wrapper the link lacks fails like the middleware would. */
template <typename Wrapper, typename Message>
int Invoke (Wrapper wrapper, const DeviceInfo& device, Message* message)
{
    // A null wrapper returns the error code without any call, so the caller reports it like any
    // other failed call.
    if (wrapper == nullptr)
        return RESULTLIST_ERROR;

    // The wrapper gets the device's code and serial number and the message; for reads it fills the
    // message in place.
    return wrapper (device.deviceCode, device.serialNumber, message);
}

/** The result line, then the failure or success line; true for success. */
bool ReportResult (const juce::String& operation, const DeviceInfo& device, int result,
                   const juce::String& failedText, const juce::String& successText)
{
    // The result line is always logged; the return value is true only for RESULTLIST_OK.
    DDBG (operation + "() Result: " + ResultText (result));

    if (result != RESULTLIST_OK)
    {
        DDBG (failedText + device.ToString());
        return false;
    }

    DDBG (successText + device.ToString());
    return true;
}

bool ReportResult (const juce::String& operation, const DeviceInfo& device, int result)
{
    // For "trigger_identify" a failure logs "ERROR: FAILED trigger_identify from " followed by the
    // device text.
    return ReportResult (operation, device, result, "ERROR: FAILED " + operation + " from ", "Success " + operation + " from ");
}

/** The shape of the get jobs: read (family, result&) calls the family's wrapper and returns what
    delivers its message; a device of no managed family fails with 1 and calls nothing.
*/
template <typename Read>
bool RunGet (const juce::String& operation, const DeviceInfo& device, Read&& read, const std::function<void()>& onFailure)
{
    DDBG ("Calling " + operation + " for " + device.ToString());

    // Stays an error when WithFamily matches no family, so such a job always fails.
    int result = RESULTLIST_ERROR;
    std::function<void()> deliver;

    {
        // The stopwatch's scope covers only the family call, so the logs below are not timed.
        const DDBGLogger::ScopedStopwatchLog stopwatch (operation + " for " + device.ToString());
        // read fills result and returns a closure holding a copy of the message; it runs only
        // after the success has been logged.
        WithFamily (device.deviceCode, [&] (auto family) { deliver = read (family, result); });
    }

    if (! ReportResult (operation, device, result))
    {
        // Runs on every failed try, just before the job returns false.
        if (onFailure != nullptr)
            onFailure();

        return false;
    }

    // A read that returns no closure still counts as a success.
    if (deliver != nullptr)
        deliver();

    return true;
}

// Used only for the log line; every value other than 0 and 2 is written as MEASURE.
const char* CommandText (int command) noexcept
{
    switch (command)
    {
        case 0: return "BEGIN";
        case 2: return "END";
        default: return "MEASURE";
    }
}

// Every request built here starts with the same number of tries, requestTries.
HW::DeviceCommandProxyBase::Command RequestCommand (std::function<bool()> job)
{
    HW::DeviceCommandProxyBase::Command command;
    command.command = std::move (job);
    command.triesLeft = DeviceCommandProxy::requestTries;
    return command;
}

} // namespace

//==============================================================================
DeviceCommandProxy::DeviceCommandProxy (CustomProxyListener* customListenerToUse, ProxyBaseListener* baseListener,
                                        DeviceManagerBase* deviceManagerBaseToUse)
    : HW::DeviceCommandProxyBase (baseListener),
      customListener (customListenerToUse),
      deviceManagerBase (deviceManagerBaseToUse),
      cadrinManager (std::make_unique<Cadrin::DeviceManager> (deviceManagerBaseToUse)),
      gavetManager (std::make_unique<Gavet::DeviceManager> (deviceManagerBaseToUse)),
      dolvekManager (std::make_unique<Dolvek::DeviceManager> (deviceManagerBaseToUse))
{
    EnableLibLog();

    // The casts pick which of the proxy's listener bases each manager registers.
    gavetManager->AddListener (static_cast<Gavet::DeviceManager::DeviceManagerListener*> (this));
    cadrinManager->AddListener (static_cast<Cadrin::DeviceManager::DeviceManagerListener*> (this));
    dolvekManager->AddListener (static_cast<Dolvek::DeviceManager::DeviceManagerListener*> (this));

    // The base manager is optional; every use of it below checks for null.
    if (deviceManagerBase != nullptr)
        deviceManagerBase->AddListener (this);
}

DeviceCommandProxy::~DeviceCommandProxy()
{
    DDBG ("Destroying DeviceCommandProxy");

    // Removed first so that the base manager's callbacks stop reaching a proxy being torn down.
    if (deviceManagerBase != nullptr)
        deviceManagerBase->RemoveListener (this);

    // The managers still exist while the dispatch thread and the middleware stop: a job or a
    // notification that ends meanwhile still finds them.
    Deinitialise();
    DetachFromMiddlewareCallbacks();

    // Frees any calibration buffers a read left behind.
    FreeAssetBuffers();

    dolvekManager = nullptr;
    gavetManager = nullptr;
    cadrinManager = nullptr;
}

void DeviceCommandProxy::SetFirmwareFolder (const juce::String& folder)
{
    // The setter and getter share one lock; the getter returns a copy taken under it.
    const juce::ScopedLock guard (firmwareFolderLock);
    firmwareFolder = folder;
}

juce::String DeviceCommandProxy::GetFirmwareFolder() const
{
    const juce::ScopedLock guard (firmwareFolderLock);
    return firmwareFolder;
}

//==============================================================================
bool DeviceCommandProxy::CustomInitialise (lib_notification_callback notificationCallback, lib_log_callback logCallback)
{
    DDBG ("DeviceCommandProxy CustomInitialise");
    DDBG ("Initialising lib_vexa");

    // The device codes handed to the middleware's initialise call.
    std::vector<int> deviceCodes { 137, 138, 139, 182, 191 };
    // A missing initialise entry is logged as an error, and the communication test still runs.
    const auto initResult = GetMiddleware().initialise != nullptr
                                ? GetMiddleware().initialise (notificationCallback, logCallback, deviceCodes)
                                : RESULTLIST_ERROR;
    DDBG ("init_lib_vexa() Result: " + ResultText (initResult));

    DDBG ("Testing lib_vexa comunication");
    const auto testResult = GetMiddleware().testCommunication != nullptr ? GetMiddleware().testCommunication ("test message")
                                                                         : RESULTLIST_ERROR;
    DDBG ("test_communication() Result: " + ResultText (testResult));

    // Only the communication test decides the return value; the initialise result is just logged.
    return testResult == RESULTLIST_OK;
}

void DeviceCommandProxy::CustomDeinitialise()
{
    DDBG ("DeviceCommandProxy CustomDeinitialise");
    DDBG ("Exit lib_vexa");

    // The exit result is only logged; nothing depends on it.
    const auto result = GetMiddleware().exit != nullptr ? GetMiddleware().exit() : RESULTLIST_ERROR;
    DDBG ("exit_lib_vexa() Result: " + ResultText (result));
}

void DeviceCommandProxy::OnDispatchThreadIdle()
{
    if (customListener != nullptr)
        customListener->OnDispatchThreadIdle();
}

//==============================================================================
void DeviceCommandProxy::CustomLibNotification (lib_notification notification)
{
    DDBG ("DeviceCommandProxy: CustomLibNotification handling");

    const auto code = notification.device;

    // Owns is checked for the Cadrin, Gavet and Dolvek families in turn; a code none of them owns
    // is logged and dropped.
    if (HW::CadrinFamily::Owns (code))
        RouteNotification (*cadrinManager, notification);
    else if (HW::GavetFamily::Owns (code))
        RouteNotification (*gavetManager, notification);
    else if (HW::DolvekFamily::Owns (code))
        RouteNotification (*dolvekManager, notification);
    else
    {
        DDBG ("Discarding notification from not managed device:");
        DDBG ("\nLibVexaNotification:" "\ndevice: " + juce::String (HW::GetProductName (code)) + "\nserial_number:"
              + juce::String (notification.serial_number) + "\nmessage:" + juce::String (notification_name (notification.message)) + "\n");
    }
}

template <typename Family>
void DeviceCommandProxy::RouteNotification (FamilyDeviceManager<Family>& manager, const lib_notification& notification)
{
    DDBG ("\nLibVexaNotification:" "\ndevice: " + juce::String (HW::GetProductName (notification.device)) + "\nserial_number:"
          + juce::String (notification.serial_number) + "\nmessage:" + juce::String (notification_name (notification.message)) + "\n");

    // The device is identified by the notification's code and serial number.
    const DeviceInfo device (notification.device, notification.serial_number);
    // Only these three message kinds update a manager; every other notification stops after the
    // log line.
    const auto routed = notification.message == NOTIFICATION_AUDIO_MUTE_DIM || notification.message == NOTIFICATION_CALIBRATION_STATE
                     || notification.message == NOTIFICATION_SET_GLOBAL_SETTINGS;

    if (! routed)
        return;

    // The payload is the middleware's; a notification that arrives without one is skipped.
    if (notification.data == nullptr)
    {
        DDBG ("DeviceCommandProxy: ERROR: notification without its payload skipped: "
              + juce::String (notification_name (notification.message)) + " from " + device.ToString());
        return;
    }

    switch (notification.message)
    {
        case NOTIFICATION_AUDIO_MUTE_DIM:
        {
            // Each payload is read as the family's record for that message; the mute and dim state
            // is copied out before use.
            const auto muteDim = *static_cast<const typename Family::AudioMuteDim*> (notification.data);
            DDBG ("AUDIO MUTE DIM NOTIFICATION PAYLOAD device " + juce::String (notification.serial_number) + "\nMute: "
                  + juce::String ((int) muteDim.mute) + "\nDim: " + juce::String ((int) muteDim.dim));
            manager.UpdateMuteDimState (device, muteDim.mute, muteDim.dim);
            break;
        }

        case NOTIFICATION_CALIBRATION_STATE:
            manager.UpdateCalibrationState (device, *static_cast<const typename Family::CalibrationState*> (notification.data));
            break;

        case NOTIFICATION_SET_GLOBAL_SETTINGS:
            // Only the settings member of the global settings record is passed on.
            manager.UpdateDeviceSettings (device, static_cast<const typename Family::GlobalSettings*> (notification.data)->settings);
            break;

        default:
            break;
    }
}

//==============================================================================
void DeviceCommandProxy::RequestGetMuteDimState (const DeviceInfo& device)
{
    // The device is captured by value because the job runs later on the dispatch thread.
    EnqueueBackgroundCommand (RequestCommand ([this, device]
    {
        DDBG ("DeviceCommandProxy: Dispatching async RequestGetMuteDimState");

        return RunGet ("get_audio_mute_dim", device, [this, &device] (auto family, int& result) -> std::function<void()>
        {
            using Family = decltype (family);
            typename Family::AudioMuteDim message;
            result = Invoke (WrappersOf (GetMiddleware(), family).getAudioMuteDim, device, &message);
            // The closure copies the message, so it stays valid after the read lambda returns.
            return [this, device, message] { ManagerOf (Family()).UpdateMuteDimState (device, message.mute, message.dim); };
        }, nullptr);
    }));
}

void DeviceCommandProxy::RequestGetCalibrationState (const DeviceInfo& device)
{
    EnqueueBackgroundCommand (RequestCommand ([this, device]
    {
        DDBG ("DeviceCommandProxy: Dispatching async RequestGetCalibrationState");

        return RunGet ("get_calibration_state", device, [this, &device] (auto family, int& result) -> std::function<void()>
        {
            using Family = decltype (family);
            typename Family::CalibrationState message;
            result = Invoke (WrappersOf (GetMiddleware(), family).getCalibrationState, device, &message);
            return [this, device, message] { ManagerOf (Family()).UpdateCalibrationState (device, message); };
        }, nullptr);
    }));
}

void DeviceCommandProxy::RequestGetGlobalSettings (juce::Identifier side, const DeviceInfo& device)
{
    // Counts this job's tries: a failed read is reported as a failed connection only when no
    // try is left, so a passing glitch does not show the user an error for a speaker that answers.
    int triesMade = 0;

    // mutable lets the job's own copy of triesMade grow across its tries.
    EnqueueBackgroundCommand (RequestCommand ([this, side, device, triesMade]() mutable
    {
        DDBG ("DeviceCommandProxy: Dispatching async RequestGetGlobalSettings");
        // Counted before the read, so the first try sees 1.
        ++triesMade;

        const auto onFailure = [this, &side, &device, &triesMade]
        {
            // Earlier tries return silently; if requestTries were 3, only the third failure marks
            // the device as disconnected.
            if (triesMade < requestTries)
                return;

            WithFamily (device.deviceCode, [&] (auto family) { ManagerOf (family).UpdateDeviceConnected (side, device, false); });
        };

        return RunGet ("get_global_settings", device, [this, &device, &side] (auto family, int& result) -> std::function<void()>
        {
            using Family = decltype (family);
            typename Family::GlobalSettings message;
            result = Invoke (WrappersOf (GetMiddleware(), family).getGlobalSettings, device, &message);

            // On success the manager gets the settings and the connected flag together, settings
            // first.
            return [this, device, side, settings = message.settings]
            {
                auto& manager = ManagerOf (Family());
                manager.UpdateDeviceSettings (device, settings);
                manager.UpdateDeviceConnected (side, device, true);
            };
        }, onFailure);
    }));
}

void DeviceCommandProxy::RequestGetCalibrationData (const DeviceInfo& device)
{
    // Goes on the blocking queue, unlike the other reads here.
    EnqueueBlockingCommand (RequestCommand ([this, device] { return GetCalibrationDataJob (device); }));
}

bool DeviceCommandProxy::GetCalibrationDataJob (const DeviceInfo& device)
{
    auto done = false;

    // WithFamily returns true when a family matched, and done is then that family's read result.
    if (WithFamily (device.deviceCode, [&] (auto family) { done = ReadCalibrationData<decltype (family)> (device); }))
        return done;

    // A device of no family logs the same lines as a failed read, with a stopwatch that times
    // nothing, and the job fails.
    const auto text = device.ToString();
    DDBG ("Asking dsp asset calibration data PRE for device " + text);
    DDBG ("Calling get_dsp_asset for " + text);

    {
        const DDBGLogger::ScopedStopwatchLog stopwatch ("get_dsp_asset for " + text);
    }

    DDBG ("get_dsp_assets() Result: " + ResultText (RESULTLIST_ERROR));
    DDBG ("ERROR: FAILED get_dsp_assets from " + text);
    return false;
}

template <typename Family>
bool DeviceCommandProxy::ReadCalibrationData (const DeviceInfo& device)
{
    enum class AssetRead
    {
        read,
        failed,
        noData
    };

    const auto text = device.ToString();
    // One PRE and EQ buffer pair for each family, held as members between the two reads.
    auto& buffers = BuffersOf (Family());

    const auto readAsset = [this, &device, &text] (std::unique_ptr<typename Family::DspAsset>& buffer, std::uint8_t index, const char* kind)
    {
        // A fresh message for each read; the index set before the call selects which asset the
        // speaker returns.
        buffer = corvane::shared::MakeMessage<typename Family::DspAsset>();
        buffer->asset.index = index;

        DDBG ("Asking dsp asset calibration data " + juce::String (kind) + " for device " + text);
        DDBG ("Calling get_dsp_asset for " + text);

        int result = RESULTLIST_ERROR;

        {
            const DDBGLogger::ScopedStopwatchLog stopwatch ("get_dsp_asset for " + text);
            result = Invoke (WrappersOf (GetMiddleware(), Family()).getDspAssets, device, buffer.get());
        }

        DDBG ("get_dsp_assets() Result: " + ResultText (result));

        if (result != RESULTLIST_OK)
        {
            DDBG ("ERROR: FAILED get_dsp_assets from " + text);
            return AssetRead::failed;
        }

        // A zero value32 means the speaker holds no calibration data; the buffer is dropped and
        // the read still counts as complete.
        if (buffer->asset.value32 == 0)
        {
            DDBG ("Calibration Data not founded on Device: " + text);
            buffer = nullptr;
            return AssetRead::noData;
        }

        DDBG ("Success get_dsp_assets from " + text);
        return AssetRead::read;
    };

    // A speaker that was never calibrated answers with no data: that read is complete, with
    // nothing to deliver. Failing it would retry it and then discard every queued job.
    for (auto* step : { &buffers.pre, &buffers.eq })
    {
        // PRE is read first, then EQ; a failure on either returns false at once, and an empty
        // answer on either frees both buffers and ends the job successfully.
        const auto outcome = step == &buffers.pre ? readAsset (buffers.pre, 1, "PRE") : readAsset (buffers.eq, 3, "EQ");

        if (outcome == AssetRead::failed)
            return false;

        if (outcome == AssetRead::noData)
        {
            FreeAssetBuffers();
            return true;
        }
    }

    // Reached only when both assets were read, so both buffers are set.
    ManagerOf (Family()).UpdateCalibrationData (device, buffers.pre->asset, buffers.eq->asset);
    FreeAssetBuffers();
    return true;
}

void DeviceCommandProxy::FreeAssetBuffers()
{
    // All three families' buffers are reset, whichever family ran.
    cadrinAssets = {};
    gavetAssets = {};
    dolvekAssets = {};
}

void DeviceCommandProxy::RequestGetNumDevicesDFU()
{
    EnqueueBackgroundCommand (RequestCommand ([this]
    {
        DDBG ("DeviceCommandProxy: Dispatching async RequestGetNumDevices");

        // The count reaches the base manager only when the call succeeds.
        int count = 0;
        DDBG ("Calling get_dfu_connected");
        int result = RESULTLIST_ERROR;

        {
            const DDBGLogger::ScopedStopwatchLog stopwatch ("Searching for num devices in DFU... ");

            if (GetMiddleware().getDfuConnected != nullptr)
                result = GetMiddleware().getDfuConnected (&count);
        }

        DDBG ("get_dfu_connected() Result: " + ResultText (result));

        if (result != RESULTLIST_OK)
        {
            DDBG ("ERROR: FAILED get_dfu_connected");
            return false;
        }

        if (deviceManagerBase != nullptr)
            deviceManagerBase->UpdateCurrentDFUDeviceNum (count);

        return true;
    }));
}

//==============================================================================
void DeviceCommandProxy::RequestSetIdentify (const DeviceInfo& device)
{
    EnqueueBackgroundCommand (RequestCommand ([this, device]
    {
        const auto text = device.ToString();
        DDBG ("DeviceCommandProxy: Dispatching async RequestSetIdentify");
        DDBG ("triggering identify for device " + text);
        DDBG ("Calling set_identify for " + text);

        int result = RESULTLIST_ERROR;

        {
            const DDBGLogger::ScopedStopwatchLog stopwatch ("trigger_identify for " + text);

            WithFamily (device.deviceCode, [&] (auto family)
            {
                // Default-constructed: the identify request carries no fields set here.
                const typename decltype (family)::Identify message;
                result = Invoke (WrappersOf (GetMiddleware(), family).setIdentify, device, &message);
            });
        }

        return ReportResult ("trigger_identify", device, result);
    }));
}

void DeviceCommandProxy::RequestSetMuteDimState (const DeviceInfo& device, const bool& mute, const bool& dim)
{
    // mute and dim are copied into the job, so the job does not read the caller's references after
    // the request returns.
    EnqueueBlockingCommand (RequestCommand ([this, device, mute = mute, dim = dim]
    {
        const auto text = device.ToString();
        DDBG ("DeviceCommandProxy: Dispatching async RequestSetMuteDimState");
        DDBG ("Writing new AudioMuteDim state for device " + text + " Mute: " + YesNo (mute) + ", Dim: " + YesNo (dim));
        DDBG ("Calling set_audio_mute_dim for " + text);

        int result = RESULTLIST_ERROR;

        WithFamily (device.deviceCode, [&] (auto family)
        {
            typename decltype (family)::AudioMuteDim message;
            message.mute = mute;
            message.dim = dim;

            // Timed inside the family branch, so only the middleware call is measured.
            const DDBGLogger::ScopedStopwatchLog stopwatch ("set_audio_mute_dim for " + text);
            result = Invoke (WrappersOf (GetMiddleware(), family).setAudioMuteDim, device, &message);
        });

        if (! ReportResult ("set_audio_mute_dim", device, result))
            return false;

        // The manager gets the values that were written, not values read back from the speaker.
        WithFamily (device.deviceCode, [&] (auto family) { ManagerOf (family).UpdateMuteDimState (device, mute, dim); });
        return true;
    }));
}

template <typename Family>
void DeviceCommandProxy::QueueSetCalibrationCommand (const DeviceInfo& device, typename Family::CalibrationCommand::Command command)
{
    // Overload selection at the public entry points fixes Family, so the command type and the
    // message layout always match.
    EnqueueBackgroundCommand (RequestCommand ([this, device, command]
    {
        DDBG ("DeviceCommandProxy: Dispatching async RequestSetCalibrationCommand");
        return SetCalibrationCommand<Family> (device, command);
    }));
}

template <typename Family>
bool DeviceCommandProxy::SetCalibrationCommand (const DeviceInfo& device, typename Family::CalibrationCommand::Command command)
{
    const auto text = device.ToString();
    // The command is logged by name before anything is sent.
    DDBG ("Set calibration command for device " + text + " New command: " + CommandText ((int) command));

    typename Family::CalibrationCommand message;
    message.command = command;
    message.second = 0;   // the request carries nothing for it; never an uninitialised byte on the wire

    DDBG ("Calling set_calibration for " + text);
    int result = RESULTLIST_ERROR;

    // Another family's speaker would receive this family's record layout.
    if (Family::Owns (device.deviceCode))
    {
        const DDBGLogger::ScopedStopwatchLog stopwatch ("set_calibration for " + text);
        result = Invoke (WrappersOf (GetMiddleware(), Family()).setCalibration, device, &message);
    }
    else
    {
        DDBG ("DeviceCommandProxy: ERROR: " + text + " is no " + juce::String (Family::name) + " speaker, command not sent");
    }

    // When the family does not own the device, result is still an error and is reported as a
    // failure.
    return ReportResult ("set_calibration", device, result);
}

bool DeviceCommandProxy::EndCalibrationBeforeStop (const DeviceInfo& device)
{
    DDBG ("DeviceCommandProxy: Ending the calibration of " + device.ToString() + " before the middleware stops");

    // Nothing queued may reach the speaker after this END (the BEGIN of an enter request just
    // made, say): the dispatch thread ends once its running job has, and its queues are emptied.
    ShutdownDispatchThread();

    // Checked after the thread has stopped, so no queued job can run between this check and the
    // END.
    if (! IsInitialised())
    {
        DDBG ("DeviceCommandProxy: ERROR: the middleware is not running, calibration not ended");
        return false;
    }

    auto sent = false;

    // One try: a speaker that does not answer holds the quit for the command's own time-out only.
    WithFamily (device.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        // Called directly rather than queued, since the dispatch thread has already stopped.
        sent = SetCalibrationCommand<Family> (device, Family::CalibrationCommand::Command::END);
    });

    // False as well for a device of no family, since WithFamily then runs nothing.
    return sent;
}

template <typename Family>
void DeviceCommandProxy::QueueSetGlobalSettings (const DeviceInfo& device, const typename Family::Settings& settings)
{
    // The settings are copied into the job, which runs after the caller's object may be gone.
    EnqueueBackgroundCommand (RequestCommand ([this, device, settings]
    {
        const auto text = device.ToString();
        DDBG ("DeviceCommandProxy: Dispatching async RequestSetGlobalSettings");
        DDBG ("Writing global settings for device " + text);
        DDBG (FamilySettings::ToText (settings));

        typename Family::GlobalSettings message;
        message.settings = settings;

        DDBG ("Calling set_global_settings for " + text);
        int result = RESULTLIST_ERROR;

        if (Family::Owns (device.deviceCode))
        {
            const DDBGLogger::ScopedStopwatchLog stopwatch ("set_global_settings for " + text);
            result = Invoke (WrappersOf (GetMiddleware(), Family()).setGlobalSettings, device, &message);
        }
        else
        {
            DDBG ("DeviceCommandProxy: ERROR: " + text + " is no " + juce::String (Family::name) + " speaker, settings not sent");
        }

        // Uses its own log texts instead of the ones built from the operation name.
        return ReportResult ("set_global_settings", device, result, "ERROR: FAILED settting global settings from ",
                             "Success setting global settings from ");
    }));
}

// Each overload fixes the family from the command's type and queues the same generic job.
void DeviceCommandProxy::RequestSetCalibrationCommand (const DeviceInfo& device, const HW::CadrinFamily::CalibrationCommand::Command& command)
{
    QueueSetCalibrationCommand<HW::CadrinFamily> (device, command);
}

void DeviceCommandProxy::RequestSetCalibrationCommand (const DeviceInfo& device, const HW::GavetFamily::CalibrationCommand::Command& command)
{
    QueueSetCalibrationCommand<HW::GavetFamily> (device, command);
}

void DeviceCommandProxy::RequestSetCalibrationCommand (const DeviceInfo& device, const HW::DolvekFamily::CalibrationCommand::Command& command)
{
    QueueSetCalibrationCommand<HW::DolvekFamily> (device, command);
}

// As with the commands, the settings type alone selects the family.
void DeviceCommandProxy::RequestSetGlobalSettings (const DeviceInfo& device, const corvane::shared::Cadrin::Settings& settings)
{
    QueueSetGlobalSettings<HW::CadrinFamily> (device, settings);
}

void DeviceCommandProxy::RequestSetGlobalSettings (const DeviceInfo& device, const corvane::shared::Gavet::Settings& settings)
{
    QueueSetGlobalSettings<HW::GavetFamily> (device, settings);
}

void DeviceCommandProxy::RequestSetGlobalSettings (const DeviceInfo& device, const corvane::shared::Dolvek::Settings& settings)
{
    QueueSetGlobalSettings<HW::DolvekFamily> (device, settings);
}

//==============================================================================
int DeviceCommandProxy::RequestFirmwareUpgrade (DeviceInfo device)
{
    // The folder is read under its lock when the request is made.
    return FirmwareUpgrade (device, GetFirmwareFolder());
}

bool DeviceCommandProxy::RequestFirmwareRecovery()
{
    // True only when the recovery call returns 1.
    return FirmwareRecovery (GetFirmwareFolder()) == 1;
}

bool DeviceCommandProxy::IsUpdating()
{
    // Forwards to the base proxy's own check.
    return HW::DeviceCommandProxyBase::IsUpdating();
}

} // namespace Corvane::Products::Calyra
