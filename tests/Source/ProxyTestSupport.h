/*
 * Shared fixtures for the proxy tests: ProxyTest stores the addresses of its FakeMiddleware and
 * FakeSpeakers in their static instance pointers, then installs FakeMiddleware::Link, so each
 * function pointer the proxy calls lands in a static function that forwards to those objects.
 * TestProxy starts the fake with a fixed list of device codes and judges success by a test
 * message. RecordingListener turns every listener callback into a line of text, and
 * ReadLogMessages, ContainsInOrder and CountOf check the support log. RealMiddlewareOnFakeTree
 * instead clears the link and configures the process-wide middleware settings. The instance
 * pointers must be set before the link is used, and the proxy must go before they are cleared.
 */
#pragma once

// A fake middleware bound through the proxy's middleware link, a proxy that starts and stops it
// the way the product proxy does, a listener that records what it is told, and a reader of the
// support log's message texts.

#include "Calyra_DeviceCommandProxyBase.h"

#include <DDBGLogger/DDBGLogger.h>
#include <Messages.h>
#include <common.h>

#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace calyra::testing::proxy
{

/** Points the real middleware at a fake device tree's roots and makes its polls fast, for as long
    as it lives; the proxy's middleware link is the real one. */
class RealMiddlewareOnFakeTree
{
public:
    explicit RealMiddlewareOnFakeTree (platform_roots roots)
    {
        // Clears any fake link a ProxyTest may have left installed; the services and timing set
        // below configure process-wide middleware settings.
        Corvane::HW::SetMiddlewareLink (nullptr);

        mw_services services;
        // With process roots off, the middleware looks only at the roots moved in from the fake
        // device tree.
        services.use_process_roots = false;
        services.roots = std::move (roots);
        set_mw_services (services);

        // Fast periods (1 ms polls, 50 ms scans) keep discovery and shutdown well inside the
        // tests' 20-second pump limits.
        mw_timing fast;
        fast.poll_period_ms = 1;
        fast.scan_period_ms = 50;
        fast.exit_try_interval_ms = 25;
        fast.device_end_try_interval_ms = 5;
        set_mw_timing (fast);
    }

    // Restores default-constructed timing and services, because both are global. If two instances
    // overlapped, the first destructor would reset the settings the second still relies on.
    ~RealMiddlewareOnFakeTree()
    {
        set_mw_timing (mw_timing {});
        set_mw_services (mw_services {});
    }
};

using Corvane::HW::DeviceCommandProxyBase;
using Corvane::HW::DeviceInfo;
using Corvane::HW::FWVersion;

//==============================================================================
/** One call of a family's get or set wrapper, as the fake saw it. */
struct WrapperCall
{
    std::string family;     // "Cadrin", "Gavet" or "Dolvek": which copy was called
    std::string function;   // the wrapper's name, e.g. "get_audio_mute_dim"
    int device = 0;
    std::string serial;
    // The message_id of the message struct the wrapper was given.
    int messageId = 0;
    int first = -1;         // asset index, mute, calibration command
    int second = -1;        // dim, the calibration command's second byte
    float firstFloat = 0.0f;   // a written settings record's input delay
};

/** The per-family get and set wrappers: every call recorded, results scripted per wrapper name
    (0 once the script is used up), readings taken from the fields below.
*/
struct FakeSpeakers
{
    // Guards only calls and results; the reading fields below are read by the wrappers without
    // taking it.
    std::mutex lock;
    std::vector<WrapperCall> calls;
    // Per wrapper name, a queue of results consumed front first; a missing or empty queue yields
    // 0.
    std::map<std::string, std::deque<int>> results;
    // Runs before the lock is taken, so the hook may itself call Script, Calls or CallsOf without
    // deadlocking.
    std::function<void (const WrapperCall&)> duringCall;   ///< runs inside every wrapper call

    bool mute = true, dim = false;
    std::uint8_t calibrationPoint = 2, calibrationState = 3;
    // GetDspAssets reads value32 from here: index 1 gives 11, index 3 gives 33, and any other
    // index gives 0.
    std::map<int, std::uint32_t> assetValue32 { { 1, 11 }, { 3, 33 } };
    corvane::shared::Cadrin::Settings cadrinSettings;
    corvane::shared::Gavet::Settings gavetSettings;
    corvane::shared::Dolvek::Settings dolvekSettings;

    // The middleware link holds plain function pointers with no context, so the wrappers reach the
    // fake through this pointer; it must be set before any wrapper runs.
    static FakeSpeakers* instance;

    /** Results the next calls of the wrapper return, in order. */
    void Script (const std::string& function, std::vector<int> scripted)
    {
        // Appends to any results still queued, so two Script calls for one name run back to back.
        const std::lock_guard<std::mutex> guard (lock);
        auto& queue = results[function];
        queue.insert (queue.end(), scripted.begin(), scripted.end());
    }

    // Returns a copy taken under the lock, so callers can iterate it while wrappers keep
    // recording.
    std::vector<WrapperCall> Calls()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return calls;
    }

    // Filters that same snapshot by wrapper name, keeping the order of the calls.
    std::vector<WrapperCall> CallsOf (const std::string& function)
    {
        std::vector<WrapperCall> found;

        for (auto& call : Calls())
            if (call.function == function)
                found.push_back (call);

        return found;
    }

    // Order: the hook runs, then the call is recorded, then a result is popped. For example, after
    // Script ("set_identify", { 5 }), the first set_identify returns 5 and every later one returns
    // 0.
    int Enter (WrapperCall call)
    {
        if (duringCall != nullptr)
            duringCall (call);

        const std::lock_guard<std::mutex> guard (lock);
        calls.push_back (call);
        // operator[] creates an empty queue for an unscripted name, which then answers 0.
        auto& queue = results[call.function];

        if (queue.empty())
            return 0;

        const auto result = queue.front();
        queue.pop_front();
        return result;
    }

    // Overloads are picked by the family tag, so GetGlobalSettings, calling SettingsOf (Family()),
    // reads each family's own settings record.
    corvane::shared::Cadrin::Settings& SettingsOf (Corvane::HW::CadrinFamily)   { return cadrinSettings; }
    corvane::shared::Gavet::Settings& SettingsOf (Corvane::HW::GavetFamily)     { return gavetSettings; }
    corvane::shared::Dolvek::Settings& SettingsOf (Corvane::HW::DolvekFamily)   { return dolvekSettings; }

    // One instantiation per family; every recorded call carries Family::name, so tests can tell
    // which copy of a wrapper ran.
    template <typename Family>
    struct Wrappers
    {
        static WrapperCall Call (const char* function, int device, const std::string& serial, int id)
        {
            WrapperCall call;
            call.family = Family::name;
            call.function = function;
            call.device = device;
            call.serial = serial;
            call.messageId = id;
            return call;
        }

        static int GetAudioMuteDim (int d, std::string s, typename Family::AudioMuteDim* m)
        {
            auto& f = *instance;
            const auto result = f.Enter (Call ("get_audio_mute_dim", d, s, m->message_id));
            // Readings are written only on result 0, so a scripted error leaves the message as the
            // proxy filled it.
            if (result == 0) { m->mute = f.mute; m->dim = f.dim; }
            return result;
        }

        static int GetCalibrationState (int d, std::string s, typename Family::CalibrationState* m)
        {
            auto& f = *instance;
            const auto result = f.Enter (Call ("get_calibration_state", d, s, m->message_id));
            if (result == 0) { m->point = f.calibrationPoint; m->state = f.calibrationState; }
            return result;
        }

        static int GetDspAssets (int d, std::string s, typename Family::DspAsset* m)
        {
            auto& f = *instance;
            auto call = Call ("get_dsp_assets", d, s, m->message_id);
            // The asset index is recorded as first. On success, index 3 gives value32 33,
            // values[0] 3.0 and values[8192] 30.0.
            call.first = m->asset.index;
            const auto result = f.Enter (call);

            if (result == 0)
            {
                const auto found = f.assetValue32.find (m->asset.index);
                m->asset.value32 = found != f.assetValue32.end() ? found->second : 0;
                m->asset.values[0] = (float) m->asset.index;
                m->asset.values[8192] = (float) m->asset.index * 10.0f;
            }

            return result;
        }

        static int GetGlobalSettings (int d, std::string s, typename Family::GlobalSettings* m)
        {
            auto& f = *instance;
            const auto result = f.Enter (Call ("get_global_settings", d, s, m->message_id));
            // Copies the whole settings record of this family into the reply.
            if (result == 0) m->settings = f.SettingsOf (Family());
            return result;
        }

        static int SetIdentify (int d, std::string s, const typename Family::Identify* m)
        {
            return instance->Enter (Call ("set_identify", d, s, m->message_id));
        }

        static int SetAudioMuteDim (int d, std::string s, const typename Family::AudioMuteDim* m)
        {
            auto call = Call ("set_audio_mute_dim", d, s, m->message_id);
            // The bools are stored as ints, so a mute-on, dim-off set records first 1 and second
            // 0.
            call.first = m->mute;
            call.second = m->dim;
            return instance->Enter (call);
        }

        static int SetCalibration (int d, std::string s, const typename Family::CalibrationCommand* m)
        {
            auto call = Call ("set_calibration", d, s, m->message_id);
            call.first = (int) m->command;
            call.second = m->second;
            return instance->Enter (call);
        }

        static int SetGlobalSettings (int d, std::string s, const typename Family::GlobalSettings* m)
        {
            auto call = Call ("set_global_settings", d, s, m->message_id);
            // Only the input delay of the written record is kept for the tests to check.
            call.firstFloat = m->settings.input_delay_ms;
            return instance->Enter (call);
        }

        static Corvane::HW::SpeakerMiddlewareLink<Family> Link()
        {
            // The braced list fills the link in the order it declares its entries, so this order
            // has to follow that declaration.
            return { GetAudioMuteDim, GetCalibrationState, GetDspAssets, GetGlobalSettings,
                     SetIdentify, SetAudioMuteDim, SetCalibration, SetGlobalSettings };
        }
    };
};

// An inline static definition, so every test file that includes this header shares the one
// pointer.
inline FakeSpeakers* FakeSpeakers::instance = nullptr;

//==============================================================================
/** The middleware the tests talk to: results are set by the test, calls are counted. */
struct FakeMiddleware
{
    // Counters and results are atomics so the test can read or change them while the fake
    // functions run on the proxy's threads.
    std::atomic<bool> running { false };
    std::atomic<int> initResult { 0 };
    std::atomic<int> testCommunicationResult { 0 };
    std::atomic<int> initCalls { 0 };
    std::atomic<int> exitCalls { 0 };
    std::atomic<int> testCommunicationCalls { 0 };
    // Set only by a successful Init and cleared by Exit; TestCommunication sends its notification
    // only while it is set.
    std::atomic<lib_notification_callback> notificationCallback { nullptr };
    std::atomic<lib_log_callback> logCallback { nullptr };

    std::mutex lock;
    // The codes handed to the latest Init, stored whether or not that Init succeeded.
    std::vector<int> deviceCodes;
    std::string testText;

    // Board identity.
    std::atomic<int> boardIdentityResult { 0 };
    std::atomic<int> boardMajor { 1 }, boardMinor { 4 }, boardPatch { 1 };
    std::atomic<int> boardIdentityCalls { 0 };
    std::function<void()> duringBoardIdentity;   ///< runs inside every board-identity read

    // Firmware.
    std::atomic<int> firmwareResult { 0 };
    std::atomic<int> firmwareCalls { 0 };
    int firmwareDevice = -1;
    std::string firmwareSerial;
    std::string firmwareFolder;
    // True only when all seven flag fields passed to FirmwareUpgrade are zero.
    bool firmwareFlagsAllZero = false;
    std::function<void()> duringFirmwareUpgrade;   ///< runs inside the firmware call

    std::atomic<int> dfuResult { 0 };
    std::atomic<int> dfuCount { 0 };

    static FakeMiddleware* instance;

    // The codes are recorded before initResult is checked, so a failing init still shows what was
    // requested. For example, with initResult 3 the call returns 3 and running stays false. Any
    // later TestCommunication then answers RESULTLIST_ERROR_INIT.
    static int Init (lib_notification_callback notification, lib_log_callback log, std::vector<int>& codes)
    {
        auto& fake = *instance;
        ++fake.initCalls;

        {
            const std::lock_guard<std::mutex> guard (fake.lock);
            fake.deviceCodes = codes;
        }

        if (fake.initResult.load() == 0)
        {
            fake.notificationCallback = notification;
            fake.logCallback = log;
            fake.running = true;
        }

        return fake.initResult.load();
    }

    // Always answers 0 and clears the running state and callbacks, even when Init never succeeded;
    // every call is counted.
    static int Exit()
    {
        auto& fake = *instance;
        ++fake.exitCalls;
        fake.running = false;
        fake.notificationCallback = nullptr;
        fake.logCallback = nullptr;
        return 0;
    }

    // The text is stored before the running check, so tests can see the message even when the fake
    // is stopped. While running, it sends one test notification through the stored callback before
    // answering.
    static int TestCommunication (std::string text)
    {
        auto& fake = *instance;
        ++fake.testCommunicationCalls;

        {
            const std::lock_guard<std::mutex> guard (fake.lock);
            fake.testText = text;
        }

        if (! fake.running.load())
            return RESULTLIST_ERROR_INIT;

        if (auto callback = fake.notificationCallback.load())
            callback (lib_notification (129, "123456789", NOTIFICATION_TEST));

        return fake.testCommunicationResult.load();
    }

    // The hook runs before the result check, so it runs for failing reads too. A nonzero result
    // returns without touching identity.
    static int GetBoardIdentity (int, std::string, corvane::shared::msg::BoardIdentity* identity)
    {
        auto& fake = *instance;
        ++fake.boardIdentityCalls;

        if (fake.duringBoardIdentity != nullptr)
            fake.duringBoardIdentity();

        if (fake.boardIdentityResult.load() != 0)
            return fake.boardIdentityResult.load();

        // The narrowing casts wrap large values: major keeps 16 bits, and minor and patch keep 8,
        // so a boardMinor of 300 reads back as 44.
        identity->firmware_version.major = (std::uint16_t) fake.boardMajor.load();
        identity->firmware_version.minor = (std::uint8_t) fake.boardMinor.load();
        identity->firmware_version.patch = (std::uint8_t) fake.boardPatch.load();
        return 0;
    }

    static int FirmwareUpgrade (int device, std::string serial, const char* folder, UpgradeFlags* flags)
    {
        auto& fake = *instance;
        ++fake.firmwareCalls;

        {
            // Device, serial and folder are stored before the hook runs, so duringFirmwareUpgrade
            // can already inspect them.
            const std::lock_guard<std::mutex> guard (fake.lock);
            fake.firmwareDevice = device;
            fake.firmwareSerial = serial;
            fake.firmwareFolder = folder;
            fake.firmwareFlagsAllZero = flags->full_image == 0 && flags->reset_only == 0 && flags->resource_pack == 0
                                     && flags->front_panel == 0 && flags->in_flashloader == 0
                                     && flags->in_rom_boot == 0 && flags->gpio_reset == 0;
        }

        if (fake.duringFirmwareUpgrade != nullptr)
            fake.duringFirmwareUpgrade();

        return fake.firmwareResult.load();
    }

    // The count is written even when dfuResult is nonzero.
    static int GetDfuConnected (int* count)
    {
        *count = instance->dfuCount.load();
        return instance->dfuResult.load();
    }

    // Combines the fake's six middleware functions with one speaker link per family, in the order
    // the link lists them.
    static Corvane::HW::MiddlewareLink Link()
    {
        return { Init, Exit, TestCommunication, GetBoardIdentity, FirmwareUpgrade, GetDfuConnected,
                 FakeSpeakers::Wrappers<Corvane::HW::CadrinFamily>::Link(),
                 FakeSpeakers::Wrappers<Corvane::HW::GavetFamily>::Link(),
                 FakeSpeakers::Wrappers<Corvane::HW::DolvekFamily>::Link() };
    }

    /** Delivers a notification as the middleware does: through the callback it was given. */
    void Notify (int device, const std::string& serial, int message, const void* data = nullptr)
    {
        // Goes straight to the proxy base's static callback rather than the stored
        // notificationCallback, so it delivers even if Init never ran or failed.
        DeviceCommandProxyBase::LibNotificationCallback (lib_notification (device, serial, message, data));
    }
};

// Shared single definition, as for FakeSpeakers::instance.
inline FakeMiddleware* FakeMiddleware::instance = nullptr;

//==============================================================================
/** Records every listener call as a text, in order, together with the test jobs' own texts. */
class RecordingListener : public DeviceCommandProxyBase::ProxyBaseListener
{
public:
    // Public, so test jobs can insert their own texts between the listener's events in one ordered
    // record.
    void Add (const std::string& event)
    {
        const std::lock_guard<std::mutex> guard (lock);
        events.push_back (event);
    }

    void Clear()
    {
        const std::lock_guard<std::mutex> guard (lock);
        events.clear();
    }

    // Returns a copy taken under the lock; Has and Count search that snapshot for whole-text
    // matches.
    std::vector<std::string> Events() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return events;
    }

    bool Has (const std::string& event) const
    {
        const auto all = Events();
        return std::find (all.begin(), all.end(), event) != all.end();
    }

    int Count (const std::string& event) const
    {
        const auto all = Events();
        return (int) std::count (all.begin(), all.end(), event);
    }

    // Adds one text per device, so a callback naming two devices adds two entries.
    void DevicesConnected (std::vector<DeviceInfo> devices) override
    {
        for (const auto& d : devices)
            Add ("Connected " + d.ToString().toStdString());
    }

    void DevicesDisconnected (std::vector<DeviceInfo> devices) override
    {
        for (const auto& d : devices)
            Add ("Disconnected " + d.ToString().toStdString());
    }

    void BlockingCommandsStarted (int total) override           { Add ("BlockingStarted " + std::to_string (total)); }
    void BlockingCommandProgress (int done, int total) override { Add ("Progress " + std::to_string (done) + "/" + std::to_string (total)); }
    void BlockingCommandsEnded() override                       { Add ("BlockingEnded"); }
    void BlockingCommandsFailed() override                      { Add ("BlockingFailed"); }
    void DispatchCommandsStarted() override                     { Add ("DispatchStarted"); }
    void DispatchCommandsEnded() override                       { Add ("DispatchEnded"); }
    void FatalError() override                                  { Add ("FatalError"); }

    void FirmwareUpgradeProgress (float progress) override
    {
        // Rounded to two decimals, so a progress of 0.42 is recorded as "FirmwareProgress 0.42".
        Add ("FirmwareProgress " + juce::String (progress, 2).toStdString());

        if (onFirmwareProgress != nullptr)
            onFirmwareProgress();
    }

    void SetDataProgress (float progress) override   { Add ("SetDataProgress " + juce::String (progress, 2).toStdString()); }

    // Runs after each progress text has been recorded, so the hook already sees it in Events().
    std::function<void()> onFirmwareProgress;

private:
    // Mutable so the const readers can lock it.
    mutable std::mutex lock;
    std::vector<std::string> events;
};

//==============================================================================
/** Starts and stops the fake middleware as the product proxy starts and stops the real one. */
class TestProxy : public DeviceCommandProxyBase
{
public:
    explicit TestProxy (ProxyBaseListener* listenerToUse) : DeviceCommandProxyBase (listenerToUse) {}

    // Deinitialise runs here, while TestProxy is still complete, so any virtual call it makes
    // reaches the overrides below rather than the base versions.
    ~TestProxy() override
    {
        Deinitialise();
        DetachFromMiddlewareCallbacks();
    }

    // The initialise result is ignored; success is judged by testCommunication, which the fake
    // answers with RESULTLIST_ERROR_INIT when init failed.
    bool CustomInitialise (lib_notification_callback notificationCallback, lib_log_callback logCallback) override
    {
        // These codes are passed to the fake, which keeps them in deviceCodes for tests to check.
        std::vector<int> codes { 137, 138, 139, 182, 191 };
        GetMiddleware().initialise (notificationCallback, logCallback, codes);
        return GetMiddleware().testCommunication ("test message") == 0;
    }

    void CustomDeinitialise() override   { GetMiddleware().exit(); }

    void CustomLibNotification (lib_notification notification) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Encodes both values in one int: device 129 with message 5 gives 129005; this stays
        // unambiguous while message codes are below 1000.
        routed.push_back (notification.device * 1000 + notification.message);
    }

    // Counts every idle call of the dispatch thread, for tests that wait on it.
    void OnDispatchThreadIdle() override   { ++idleCalls; }

    std::vector<int> Routed() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return routed;
    }

    std::atomic<int> idleCalls { 0 };

private:
    mutable std::mutex lock;
    std::vector<int> routed;   // device * 1000 + notification code
};

//==============================================================================
/** The message texts of the support log, one entry per text line (the time stamp removed). */
inline std::vector<std::string> ReadLogMessages (const juce::File& logFile)
{
    // Splits on "\n" and trims a trailing "\r" from each line. A line starting with '[' loses
    // everything up to its first "] ", so "[t] Started" becomes "Started". Empty lines inside the
    // log are kept; only a final empty entry is dropped.
    std::vector<std::string> result;
    juce::StringArray lines;
    lines.addTokens (logFile.loadFileAsString(), "\n", "");

    for (auto line : lines)
    {
        line = line.trimCharactersAtEnd ("\r");

        if (line.startsWithChar ('[') && line.contains ("] "))
            line = line.fromFirstOccurrenceOf ("] ", false, false);

        result.push_back (line.toStdString());
    }

    // The text after the last line end.
    if (! result.empty() && result.back().empty())
        result.pop_back();

    return result;
}

/** True when the expected texts appear in the messages in this order (others may lie between). */
inline ::testing::AssertionResult ContainsInOrder (const std::vector<std::string>& messages,
                                                   const std::vector<std::string>& expected)
{
    // Each search resumes after the previous match, so a repeated expected text needs separate
    // occurrences. With messages {a, b, a}, {a, a} succeeds and {b, b} fails.
    auto position = messages.begin();

    for (const auto& text : expected)
    {
        position = std::find (position, messages.end(), text);

        if (position == messages.end())
            return ::testing::AssertionFailure() << "missing (in order): \"" << text << "\"";

        ++position;
    }

    return ::testing::AssertionSuccess();
}

inline int CountOf (const std::vector<std::string>& messages, const std::string& text)
{
    // Counts exact whole-line matches only.
    return (int) std::count (messages.begin(), messages.end(), text);
}

/** Polls without running the message loop. */
inline bool WaitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    // Suits conditions that other threads make true; anything that waits on posted messages needs
    // the pumping wait instead.
    return calyra::testing::WaitWithoutMessageLoop (condition, timeoutMs);
}

//==============================================================================
/** Support log in a scratch folder, the fake middleware installed, and fast waits. */
class ProxyTest : public ::testing::Test
{
protected:
    // The log starts first so the whole test is logged; the instance pointers are set before the
    // link is installed, so no fake function can run against a null pointer.
    void SetUp() override
    {
        ASSERT_TRUE (Corvane::DDBGLogger::Logger::getInstance()->StartDebugLogFile (scratch.Get(), "Proxy Test "));
        logFile = Corvane::DDBGLogger::CurrentLogFile;

        FakeMiddleware::instance = &fake;
        FakeSpeakers::instance = &speakers;
        // The link is kept in the fixture because SetMiddlewareLink is given its address; it must
        // outlive the proxy.
        link = FakeMiddleware::Link();
        Corvane::HW::SetMiddlewareLink (&link);

        // These values reach a proxy only through MakeProxy, so changing timing afterwards needs
        // another SetTiming call.
        timing.idleWaitMs = 2;
        timing.blockingStartPauseMs = 1;
        timing.stopWaitSliceMs = 20;
        timing.recoveryRestartWaitMs = 1;
    }

    void TearDown() override
    {
        // The proxy goes first, so its shutdown still reaches the fakes through the link and the
        // instance pointers before they are cleared.
        proxy = nullptr;
        Corvane::HW::SetMiddlewareLink (nullptr);
        FakeMiddleware::instance = nullptr;
        FakeSpeakers::instance = nullptr;
        Corvane::DDBGLogger::Logger::deleteInstance();
    }

    TestProxy& MakeProxy()
    {
        // The new proxy is constructed before the assignment destroys any earlier one, so the two
        // briefly exist together.
        proxy = std::make_unique<TestProxy> (&listener);
        proxy->SetTiming (timing);
        return *proxy;
    }

    std::vector<std::string> Log() const   { return ReadLogMessages (logFile); }

    /** A job that records its name and answers with the result. */
    DeviceCommandProxyBase::Command Job (const std::string& name, bool result = true, int tries = 3)
    {
        DeviceCommandProxyBase::Command command;
        command.triesLeft = tries;
        // Captures the name and result by value, so the job stays valid after Job returns; each
        // run appends "run <name>" to the listener's record.
        command.command = [this, name, result]
        {
            listener.Add ("run " + name);
            return result;
        };
        return command;
    }

    /** Waits until the dispatch thread has ended a burst n times in all. */
    bool WaitForBursts (int n)   { return WaitFor ([&] { return listener.Count ("DispatchEnded") >= n; }); }

    ScratchFolder scratch;
    juce::File logFile;
    FakeMiddleware fake;
    FakeSpeakers speakers;
    Corvane::HW::MiddlewareLink link;
    DeviceCommandProxyBase::Timing timing;
    RecordingListener listener;
    // Declared last, so even without TearDown it is destroyed before the listener, fakes and link
    // it uses.
    std::unique_ptr<TestProxy> proxy;
};

} // namespace calyra::testing::proxy
