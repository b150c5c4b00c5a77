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
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace calyra::testing::proxy
{

using Corvane::HW::DeviceCommandProxyBase;
using Corvane::HW::DeviceInfo;
using Corvane::HW::FWVersion;

//==============================================================================
/** The middleware the tests talk to: results are set by the test, calls are counted. */
struct FakeMiddleware
{
    std::atomic<bool> running { false };
    std::atomic<int> initResult { 0 };
    std::atomic<int> testCommunicationResult { 0 };
    std::atomic<int> initCalls { 0 };
    std::atomic<int> exitCalls { 0 };
    std::atomic<int> testCommunicationCalls { 0 };
    std::atomic<lib_notification_callback> notificationCallback { nullptr };
    std::atomic<lib_log_callback> logCallback { nullptr };

    std::mutex lock;
    std::vector<int> deviceCodes;
    std::string testText;

    // Board identity.
    std::atomic<int> boardIdentityResult { 0 };
    std::atomic<int> boardMajor { 1 }, boardMinor { 4 }, boardPatch { 1 };
    std::atomic<int> boardIdentityCalls { 0 };

    // Firmware.
    std::atomic<int> firmwareResult { 0 };
    std::atomic<int> firmwareCalls { 0 };
    int firmwareDevice = -1;
    std::string firmwareSerial;
    std::string firmwareFolder;
    bool firmwareFlagsAllZero = false;
    std::function<void()> duringFirmwareUpgrade;   ///< runs inside the firmware call

    std::atomic<int> dfuResult { 0 };
    std::atomic<int> dfuCount { 0 };

    static FakeMiddleware* instance;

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

    static int Exit()
    {
        auto& fake = *instance;
        ++fake.exitCalls;
        fake.running = false;
        fake.notificationCallback = nullptr;
        fake.logCallback = nullptr;
        return 0;
    }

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

    static int GetBoardIdentity (int, std::string, corvane::shared::msg::BoardIdentity* identity)
    {
        auto& fake = *instance;
        ++fake.boardIdentityCalls;

        if (fake.boardIdentityResult.load() != 0)
            return fake.boardIdentityResult.load();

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

    static int GetDfuConnected (int* count)
    {
        *count = instance->dfuCount.load();
        return instance->dfuResult.load();
    }

    static Corvane::HW::MiddlewareLink Link()
    {
        return { Init, Exit, TestCommunication, GetBoardIdentity, FirmwareUpgrade, GetDfuConnected };
    }

    /** Delivers a notification as the middleware does: through the callback it was given. */
    void Notify (int device, const std::string& serial, int message, const void* data = nullptr)
    {
        DeviceCommandProxyBase::LibNotificationCallback (lib_notification (device, serial, message, data));
    }
};

inline FakeMiddleware* FakeMiddleware::instance = nullptr;

//==============================================================================
/** Records every listener call as a text, in order, together with the test jobs' own texts. */
class RecordingListener : public DeviceCommandProxyBase::ProxyBaseListener
{
public:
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
        Add ("FirmwareProgress " + juce::String (progress, 2).toStdString());

        if (onFirmwareProgress != nullptr)
            onFirmwareProgress();
    }

    void SetDataProgress (float progress) override   { Add ("SetDataProgress " + juce::String (progress, 2).toStdString()); }

    std::function<void()> onFirmwareProgress;

private:
    mutable std::mutex lock;
    std::vector<std::string> events;
};

//==============================================================================
/** Starts and stops the fake middleware as the product proxy starts and stops the real one. */
class TestProxy : public DeviceCommandProxyBase
{
public:
    explicit TestProxy (ProxyBaseListener* listenerToUse) : DeviceCommandProxyBase (listenerToUse) {}

    ~TestProxy() override
    {
        Deinitialise();
        DetachFromMiddlewareCallbacks();
    }

    bool CustomInitialise (lib_notification_callback notificationCallback, lib_log_callback logCallback) override
    {
        std::vector<int> codes { 137, 138, 139, 182, 191 };
        GetMiddleware().initialise (notificationCallback, logCallback, codes);
        return GetMiddleware().testCommunication ("test message") == 0;
    }

    void CustomDeinitialise() override   { GetMiddleware().exit(); }

    void CustomLibNotification (lib_notification notification) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        routed.push_back (notification.device * 1000 + notification.message);
    }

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
    return (int) std::count (messages.begin(), messages.end(), text);
}

/** Polls without running the message loop. */
inline bool WaitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    return calyra::testing::WaitWithoutMessageLoop (condition, timeoutMs);
}

//==============================================================================
/** Support log in a scratch folder, the fake middleware installed, and fast waits. */
class ProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (Corvane::DDBGLogger::Logger::getInstance()->StartDebugLogFile (scratch.Get(), "Proxy Test "));
        logFile = Corvane::DDBGLogger::CurrentLogFile;

        FakeMiddleware::instance = &fake;
        link = FakeMiddleware::Link();
        Corvane::HW::SetMiddlewareLink (&link);

        timing.idleWaitMs = 2;
        timing.blockingStartPauseMs = 1;
        timing.stopWaitSliceMs = 20;
        timing.recoveryRestartWaitMs = 1;
    }

    void TearDown() override
    {
        proxy = nullptr;
        Corvane::HW::SetMiddlewareLink (nullptr);
        FakeMiddleware::instance = nullptr;
        Corvane::DDBGLogger::Logger::deleteInstance();
    }

    TestProxy& MakeProxy()
    {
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
    Corvane::HW::MiddlewareLink link;
    DeviceCommandProxyBase::Timing timing;
    RecordingListener listener;
    std::unique_ptr<TestProxy> proxy;
};

} // namespace calyra::testing::proxy
