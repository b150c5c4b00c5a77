// The proxy base's life cycle, the middleware callbacks and their routing, the watchdog, and the
// firmware operations, against a fake middleware.

#include "ProxyTestSupport.h"

#include <thread>

using namespace calyra::testing::proxy;
using calyra::testing::PumpMessagesUntil;
using corvane::shared::connected_device;
using Strings = std::vector<std::string>;

namespace
{

// Fixture on the shared proxy test base; its helpers build the expected log lines and the speaker
// descriptions used by the tests below.
class DeviceCommandProxyBaseTest : public ProxyTest
{
protected:
    /** The lines a multi-line notification text leaves in the log. */
    static Strings NotificationLines (const std::string& product, const std::string& serial, const std::string& message)
    {
        // A notification is logged as a blank line, then a header, then one line per field, in
        // this order.
        return { "", "LibNotification:", "device: " + product, "serial_number:" + serial, "message:" + message };
    }

    static Strings Concat (Strings first, const Strings& second)
    {
        first.insert (first.end(), second.begin(), second.end());
        return first;
    }

    // Builds a speaker from its device code and serial; the firmware version is set only when one
    // is given.
    static DeviceInfo Speaker (int code, const std::string& serial, const std::string& version = {})
    {
        DeviceInfo device (code, serial);
        if (! version.empty())
            device.fwVersion = FWVersion (version);
        return device;
    }
};

//==============================================================================
TEST_F (DeviceCommandProxyBaseTest, InitialiseStartsTheDispatchThreadOnlyWhenTheTestMessageAnswers)
{
    // Initialise starts only when both init and the test message return 0; a non-zero result from
    // either leaves the proxy uninitialised and without a dispatch thread.
    struct Case { int initResult; int testResult; bool started; };
    const Case cases[] = { { 0, 0, true }, { 0, 37, false }, { 32, 0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "init " << c.initResult << ", test_communication " << c.testResult);
        fake.initCalls = 0;
        fake.initResult = c.initResult;
        fake.testCommunicationResult = c.testResult;

        auto& p = MakeProxy();
        p.Initialise();

        EXPECT_EQ (p.IsInitialised(), c.started);
        EXPECT_EQ (p.IsDispatchThreadRunning(), c.started);
        EXPECT_EQ (fake.initCalls.load(), 1);
        {
            const std::lock_guard<std::mutex> guard (fake.lock);
            // Initialise registers these five device codes and sends the text test message; both
            // are read under the fake's lock.
            EXPECT_EQ (fake.deviceCodes, (std::vector<int> { 137, 138, 139, 182, 191 }));
            EXPECT_EQ (fake.testText, "test message");
        }

        // A second Initialise only logs while initialised, and tries again otherwise.
        p.Initialise();
        // A started proxy does not call init again; an unstarted one does, so its count reaches 2.
        EXPECT_EQ (fake.initCalls.load(), c.started ? 1 : 2);

        p.Deinitialise();
        EXPECT_FALSE (p.IsInitialised());
        EXPECT_FALSE (p.IsDispatchThreadRunning());
        // Destroys the proxy before the next case, so each case starts from a fresh one.
        proxy = nullptr;
    }

    // Checked as an ordered subsequence of the log gathered over all three cases.
    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxyBase: Initialisation", "Starting CommandProxy dispatch thread",
                                           "DeviceCommandProxyBase: Initialisation", "DeviceCommandProxyBase: Deinitialise" }));
}

// The answer to the start-up test message arrives as a notification from a device the proxy does
// not manage, so it is logged and discarded during Initialise and never routed.
TEST_F (DeviceCommandProxyBaseTest, TheStartUpTestNotificationIsDiscardedOnTheCallingThread)
{
    auto& p = MakeProxy();
    p.Initialise();

    EXPECT_TRUE (ContainsInOrder (Log(), Concat ({ "DeviceCommandProxyBase: Initialisation",
                                                   "DeviceCommandProxyBase: Discarding notification from not managed device:" },
                                                 NotificationLines ("Drovik", "123456789", "Notification Test"))));
    EXPECT_TRUE (p.Routed().empty());
}

TEST_F (DeviceCommandProxyBaseTest, DeinitialiseWithoutInitialiseStillStopsEverything)
{
    auto& p = MakeProxy();
    // A serial read error arms the watchdog even though Initialise was never called.
    fake.Notify (137, "812", NOTIFICATION_SP_BLOCKING_READ_ERROR);
    ASSERT_TRUE (p.isTimerRunning (DeviceCommandProxyBase::fatalErrorWatchdogTimerId));

    p.Deinitialise();

    EXPECT_FALSE (p.isTimerRunning (DeviceCommandProxyBase::fatalErrorWatchdogTimerId));
    // exit is called once although init never ran.
    EXPECT_EQ (fake.exitCalls.load(), 1);
    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxyBase: Deinitialise",
                                           "DeviceCommandProxyBase: Shutting down dispath thread",
                                           "DeviceCommandProxyBase: Stopping CommandProxy dispatch thread",
                                           "DeviceCommandProxyBase: Canceling all queued blocking and background commands",
                                           "No pending Commands trashed" }));
}

//==============================================================================
TEST_F (DeviceCommandProxyBaseTest, NotificationsAreFilteredByDeviceAndSerialErrorsArmTheWatchdog)
{
    // routed says whether the notification reaches the proxy's handler, watchdog whether it arms
    // the fatal-error timer, and product and messageText are how the log names the device and the
    // notification.
    struct Case
    {
        int device;
        int message;
        bool routed;
        bool watchdog;
        const char* product;
        const char* messageText;
    };

    // The first three device codes are discarded as not managed; device 0 and the other codes are
    // routed, and only the two serial errors arm the watchdog.
    const Case cases[] = {
        { 183, NOTIFICATION_AUDIO_MUTE_DIM,         false, false, "Zandel",  "Notification Audio Mute Dim" },
        { 129, NOTIFICATION_TEST,                   false, false, "Drovik",  "Notification Test" },
        { 100, NOTIFICATION_SET_GLOBAL_SETTINGS,    false, false, "Unknown", "Notification Set Global Settings" },
        { 0,   NOTIFICATION_SYSTEM_STATE,           true,  false, "Unknown", "Notification System State" },
        { 138, NOTIFICATION_AUDIO_MUTE_DIM,         true,  false, "Salvek",  "Notification Audio Mute Dim" },
        { 182, NOTIFICATION_CALIBRATION_STATE,      true,  false, "Krendal", "Notification Calibration State" },
        { 137, NOTIFICATION_SP_BLOCKING_READ_ERROR, true,  true,  "Rulvan",  "Notification sp_blocking_read error" },
        { 191, NOTIFICATION_SP_BLOCKING_WRITE_ERROR, true, true,  "Irvast",  "Notification sp_blocking_write error" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "device " << c.device << ", notification " << c.message);
        auto& p = MakeProxy();
        const auto logStart = Log().size();

        // From a thread of the middleware's own.
        std::thread middlewareThread ([&] { fake.Notify (c.device, "812", c.message); });
        // Joined before any check, so the callback has fully run; routing is then checked without
        // pumping messages, which shows it happens on the notifying thread.
        middlewareThread.join();

        const auto all = Log();
        // Only the lines written for this case are checked, from the log size recorded before the
        // notification.
        const auto log = Strings (all.begin() + (long) logStart, all.end());
        const auto text = NotificationLines (c.product, "812", c.messageText);

        // Routed records device * 1000 + message, so a notification from device 138 shows as
        // 138000 plus the message code.
        EXPECT_EQ (p.Routed(), c.routed ? std::vector<int> { c.device * 1000 + c.message } : std::vector<int>());
        EXPECT_TRUE (ContainsInOrder (log, c.routed ? text
                                                    : Concat ({ "DeviceCommandProxyBase: Discarding notification from not managed device:" }, text)));
        EXPECT_EQ (CountOf (log, "DeviceCommandProxyBase: Discarding notification from not managed device:"), c.routed ? 0 : 1);

        EXPECT_EQ (p.isTimerRunning (DeviceCommandProxyBase::fatalErrorWatchdogTimerId), c.watchdog);

        if (c.watchdog)
        {
            // The fixture's timing is not changed in this test, and with it the watchdog's period
            // is 1500 ms.
            EXPECT_EQ (p.getTimerInterval (DeviceCommandProxyBase::fatalErrorWatchdogTimerId), 1500);
            EXPECT_TRUE (ContainsInOrder (log, { "DeviceCommandProxyBase: NOTIFICATION_SP_BLOCKING_READ_ERROR",
                                                 "DeviceCommandProxyBase: Waiting 1500ms before triggering fatal error..." }));

            // Any connected list disarms it, and is passed on as well.
            const std::vector<connected_device> none;
            // An empty list is enough to stop the watchdog.
            fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, &none);
            EXPECT_FALSE (p.isTimerRunning (DeviceCommandProxyBase::fatalErrorWatchdogTimerId));
            EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxyBase: NOTIFICATION_GET_CONNECTED",
                                                   "DeviceCommandProxyBase: Stopping FatalErrorWatchdog timer",
                                                   "DEBUG: Current connected list" }));
            // Device 0 makes the routed value the bare message code, since 0 * 1000 adds nothing.
            EXPECT_EQ (p.Routed().back(), NOTIFICATION_GET_CONNECTED);
        }

        proxy = nullptr;
    }
}

TEST_F (DeviceCommandProxyBaseTest, AConnectedListWithoutItsListIsRefused)
{
    auto& p = MakeProxy();
    // A connected notification with a null list is logged as an error and dropped, so no list is
    // processed and the connected devices stay empty.
    fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, nullptr);

    EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxyBase: NOTIFICATION_GET_CONNECTED",
                                           "DeviceCommandProxyBase: ERROR: connected device notification without its "
                                           "device list, ignored" }));
    EXPECT_EQ (CountOf (Log(), "DEBUG: Current connected list"), 0);
    EXPECT_TRUE (p.GetConnectedDevices().empty());
}

TEST_F (DeviceCommandProxyBaseTest, ConnectedListsDuringTheDebounceAreHeldAndTheLatestIsProcessed)
{
    // Shortens the debounce period to 100 ms so the held list is processed within the test's wait.
    timing.connectionDebounceMs = 100;
    auto& p = MakeProxy();

    const std::vector<connected_device> both { { 137, "812" }, { 191, "900" } };
    const std::vector<connected_device> oneLeft { { 191, "900" } };
    const std::vector<connected_device> replugged { { 137, "812" }, { 191, "900" } };

    // Without a dispatch thread the versions are read at once on the notifying thread.
    fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, &both);
    // Both speakers are reported connected with 1.4.1, the version the fake's board identity
    // returns.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Count ("Connected device[ Irvast, 900, 1.4.1 ]") == 1; }));
    ASSERT_TRUE (listener.Has ("Connected device[ Rulvan, 812, 1.4.1 ]"));

    // A speaker leaving is reported straight away and starts the debounce timer.
    fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, &oneLeft);
    EXPECT_TRUE (p.isTimerRunning (DeviceCommandProxyBase::connectionDebounceTimerId));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Disconnected device[ Rulvan, 812, 1.4.1 ]"); }));

    // Two lists within the period: the second replaces the first.
    fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, &oneLeft);
    // Both lists arrive within the period and each is logged as held; only the latest one, with
    // the 812 speaker back, is processed when the timer ends.
    fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, &replugged);
    EXPECT_EQ (CountOf (Log(), "DeviceCommandProxyBase: Connected device event arrived during debounce time, waiting "
                               "before triggering UpdateConnectedDevices"), 2);
    // The 812 speaker has not been reported connected again before the debounce ends.
    EXPECT_EQ (listener.Count ("Connected device[ Rulvan, 812, 1.4.1 ]"), 1);

    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Count ("Connected device[ Rulvan, 812, 1.4.1 ]") == 2; }));
    EXPECT_TRUE (ContainsInOrder (Log(), { "Ending debounce ignore connection time",
                                           "Triggering pending connected device list arrived during debounce time",
                                           "DEBUG: Current connected list" }));
    EXPECT_EQ (p.GetConnectedDevices().size(), 2u);
    // The 900 speaker was in every list, so it is not reported connected a second time.
    EXPECT_EQ (listener.Count ("Connected device[ Irvast, 900, 1.4.1 ]"), 1);
}

TEST_F (DeviceCommandProxyBaseTest, NewSpeakersAreReadOnTheDispatchThreadAndReportedOnce)
{
    // With the dispatch thread running, version reads go through asynchronous jobs on that thread.
    auto& p = MakeProxy();
    p.Initialise();

    const std::vector<connected_device> one { { 137, "812" } };
    fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, &one);
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Connected device[ Rulvan, 812, 1.4.1 ]"); }));
    // The device is logged without a version first, then with the version the async job found.
    EXPECT_TRUE (ContainsInOrder (Log(), { "DEBUG: Current connected list", "DEBUG: device[ Rulvan, 812,  ]",
                                           "DeviceCommandProxyBase: DispatchThread is running, Requesting async FW Version using it.",
                                           "DeviceCommandProxyBase: Dispatching async get FW version for device[ Rulvan, 812,  ]",
                                           "All cache entry are valid, executing success task",
                                           "DeviceCommandProxyBase: Found Fw version for device[ Rulvan, 812, 1.4.1 ]" }));

    // The same list again changes nothing; a new speaker whose read fails is not reported, leaves
    // the last list and is tried again by the next list.
    fake.boardIdentityResult = RESULTLIST_ERROR_NO_DATA_AVAILABLE;
    const std::vector<connected_device> two { { 191, "900" }, { 137, "812" } };
    // Repeating the current list starts no new read; the next list adds the 900 speaker, whose
    // read fails.
    fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, &one);
    fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, &two);
    ASSERT_TRUE (WaitFor ([&] { return listener.Has ("BlockingFailed"); }));
    // After the failed read the connected list keeps only the 812 speaker.
    ASSERT_TRUE (WaitFor ([&] { return p.GetConnectedDevices().size() == 1u; }));
    // The same two-speaker list again retries the 900 speaker, which fails a second time.
    fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, &two);
    ASSERT_TRUE (WaitFor ([&] { return listener.Count ("BlockingFailed") == 2; }));
    ASSERT_TRUE (calyra::testing::DrainMessages());

    // Three board identity reads: one for the 812 speaker, then two failed tries for the 900
    // speaker.
    EXPECT_EQ (fake.boardIdentityCalls.load(), 3);
    EXPECT_EQ (CountOf (Log(), "GetAsyncFirmwareVersion Failed, skipping SuccessTask"), 2);
    EXPECT_EQ (listener.Count ("Connected device[ Rulvan, 812, 1.4.1 ]"), 1);
    ASSERT_TRUE (WaitFor ([&] { return p.GetConnectedDevices().size() == 1u; }));

    // Unplugged: reported at once, with its version, and the debounce period starts.
    const std::vector<connected_device> none;
    // An empty list disconnects the 812 speaker, logged with the version read earlier, and starts
    // the debounce period.
    fake.Notify (0, "", NOTIFICATION_GET_CONNECTED, &none);
    EXPECT_TRUE (p.isTimerRunning (DeviceCommandProxyBase::connectionDebounceTimerId));
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Disconnected device[ Rulvan, 812, 1.4.1 ]"); }));
    EXPECT_TRUE (ContainsInOrder (Log(), { "Device disconnection received: starting 4000ms debounce time to ignore flapping connection events",
                                           "DeviceCommandProxyBase: Disconnecting devices: device[ Rulvan, 812, 1.4.1 ]",
                                           "DeviceCommandProxyBase: DispatchThread is running, Requesting async disconnection using it." }));

    // A speaker that was never connected is still reported gone.
    p.DisconnectDevices ({ Speaker (182, "77") });
    ASSERT_TRUE (PumpMessagesUntil ([&] { return listener.Has ("Disconnected device[ Krendal, 77,  ]"); }));
}

//==============================================================================
TEST_F (DeviceCommandProxyBaseTest, LogRecordsAreLoggedAndProgressIsScaled)
{
    struct Case
    {
        const char* function;
        int progress;
        bool enabled;
        const char* expectedEvent;   // null: no progress call
    };

    // Progress percents are divided by 100, so 50 gives 0.50, and 250 is clamped to 1.00. Only the
    // cadrin, gavet and dolvek firmware_upgrade functions and set_data report progress; other
    // functions report none, and so does any record while the library log is off.
    const Case cases[] = {
        { "firmware_upgrade_dolvek", 50,  true,  "FirmwareProgress 0.50" },
        { "firmware_upgrade_cadrin", 0,   true,  "FirmwareProgress 0.00" },
        { "firmware_upgrade_gavet",  100, true,  "FirmwareProgress 1.00" },
        { "set_data",                100, true,  "SetDataProgress 1.00" },
        { "firmware_upgrade_cadrin", 250, true,  "FirmwareProgress 1.00" },   // a bad record stays within 0..1
        { "firmware_upgrade_esmar",  40,  true,  nullptr },
        { "get_dfu_connected",       40,  true,  nullptr },
        { "firmware_upgrade_gavet",  30,  false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.function << " " << c.progress << (c.enabled ? "" : " (log off)"));
        listener.Clear();
        auto& p = MakeProxy();

        // The library log starts off, so without this records are neither logged nor reported as
        // progress.
        if (c.enabled)
            p.EnableLibLog();

        const auto logStart = Log().size();
        // Fields are clock, line, file, function, info, progress and a final flag; only function
        // and progress vary between cases.
        lib_callback record { "1234", "56", "cadrin.cpp", c.function, "step done", c.progress, false };
        std::thread middlewareThread ([&] { DeviceCommandProxyBase::LibLogCallback (record); });
        middlewareThread.join();

        const auto all = Log();
        const auto log = Strings (all.begin() + (long) logStart, all.end());

        if (c.enabled)
        {
            // Each field is logged on its own line after a blank line and the LibCallback header.
            EXPECT_TRUE (ContainsInOrder (log, { "", "LibCallback:", "clock: 1234", "line:56", "file:cadrin.cpp",
                                                 std::string ("function:") + c.function, "info:step done",
                                                 "progress:" + std::to_string (c.progress) }));
        }
        else
        {
            EXPECT_EQ (CountOf (log, "LibCallback:"), 0);
        }

        EXPECT_EQ (listener.Events(), c.expectedEvent != nullptr ? Strings { c.expectedEvent } : Strings());
        proxy = nullptr;
    }
}

// Middleware threads may outlive exit_mw: a callback that arrives after the proxy went must find
// nothing, and one still inside the proxy must be waited for.
TEST_F (DeviceCommandProxyBaseTest, DestructionWaitsForCallbacksInsideAndLaterCallbacksFindNoProxy)
{
    auto& p = MakeProxy();
    p.EnableLibLog();
    p.Initialise();

    // order numbers the events as they happen, so comparing callbackLeft with destroyed shows
    // which of the two finished first.
    std::atomic<int> order { 0 }, callbackLeft { 0 }, destroyed { 0 };
    // The progress callback blocks until the current proxy has been cleared, so destruction starts
    // while a callback is still inside the proxy.
    listener.onFirmwareProgress = [&]
    {
        // Stays inside until the destruction has cleared the pointer and waits for it.
        WaitFor ([] { return DeviceCommandProxyBase::GetCurrentProxy() == nullptr; });
        callbackLeft = ++order;
    };

    std::atomic<bool> stop { false };
    // A record of 5 percent from firmware_upgrade_cadrin reports FirmwareProgress 0.05 and enters
    // the blocking callback.
    std::thread inside ([] { DeviceCommandProxyBase::LibLogCallback ({ "1", "2", "f", "firmware_upgrade_cadrin", "i", 5, false }); });
    ASSERT_TRUE (WaitFor ([&] { return listener.Has ("FirmwareProgress 0.05"); }));

    // Other middleware threads keep delivering throughout.
    std::vector<std::thread> late;
    // Three threads call both static callbacks in a loop before, during and after the destruction;
    // each call after it must find no proxy.
    for (int i = 0; i < 3; ++i)
        late.emplace_back ([&stop]
        {
            const std::vector<connected_device> none;
            while (! stop.load())
            {
                DeviceCommandProxyBase::LibNotificationCallback (lib_notification (137, "812", NOTIFICATION_AUDIO_MUTE_DIM));
                DeviceCommandProxyBase::LibLogCallback ({ "1", "2", "f", "set_data", "i", 1, false });
            }
        });

    // Returns only after the callback that was inside has left.
    proxy = nullptr;
    destroyed = ++order;

    EXPECT_EQ (DeviceCommandProxyBase::GetCurrentProxy(), nullptr);
    // callbackLeft below destroyed shows the callback left before destruction returned, and above
    // zero shows it left at all.
    EXPECT_LT (callbackLeft.load(), destroyed.load());
    EXPECT_GT (callbackLeft.load(), 0);

    // The looping threads are stopped only after the checks, so they ran across the whole
    // destruction.
    stop = true;
    inside.join();
    for (auto& t : late)
        t.join();
}

// Callbacks go to the most recently constructed proxy; when that one is destroyed the target
// becomes null rather than falling back to the older proxy.
TEST_F (DeviceCommandProxyBaseTest, TheLastProxyConstructedReceivesTheCallbacks)
{
    EXPECT_EQ (DeviceCommandProxyBase::GetCurrentProxy(), nullptr);

    auto& first = MakeProxy();
    EXPECT_EQ (DeviceCommandProxyBase::GetCurrentProxy(), &first);

    RecordingListener otherListener;
    {
        // Constructing a second proxy takes the callback target over from the first.
        TestProxy second (&otherListener);
        EXPECT_EQ (DeviceCommandProxyBase::GetCurrentProxy(), &second);
        fake.Notify (137, "812", NOTIFICATION_AUDIO_MUTE_DIM);
        EXPECT_EQ (second.Routed().size(), 1u);
        EXPECT_TRUE (first.Routed().empty());
    }

    // The second one went; the first is no longer the target, and nothing reaches a dead proxy.
    EXPECT_EQ (DeviceCommandProxyBase::GetCurrentProxy(), nullptr);
    // With no current proxy the notification reaches neither proxy.
    fake.Notify (137, "812", NOTIFICATION_AUDIO_MUTE_DIM);
    EXPECT_TRUE (first.Routed().empty());
}

//==============================================================================
TEST_F (DeviceCommandProxyBaseTest, TheWatchdogRestartsTheMiddlewareAfterASerialErrorWithoutDisconnection)
{
    // A 20 ms watchdog lets it expire within the test's wait.
    timing.fatalErrorWatchdogMs = 20;
    auto& p = MakeProxy();
    p.Initialise();

    fake.Notify (137, "812", NOTIFICATION_SP_BLOCKING_READ_ERROR);
    // No connected list arrives to disarm the watchdog, so it expires, reports a fatal error,
    // exits the middleware and initialises it again; the second init call marks the restart.
    ASSERT_TRUE (PumpMessagesUntil ([&] { return fake.initCalls.load() == 2; }));

    EXPECT_EQ (fake.exitCalls.load(), 1);
    EXPECT_TRUE (listener.Has ("FatalError"));
    EXPECT_TRUE (p.IsInitialised());
    EXPECT_TRUE (p.IsDispatchThreadRunning());
    EXPECT_TRUE (ContainsInOrder (Log(), { "No disconnection after sp blocking error: TRIGGERING FATAL ERROR",
                                           "Middleware SP_BLOCKING fatal error received, disconnect pedal and alert user",
                                           "DeviceCommandProxyBase: Deinitialise",
                                           "Waiting debounce time before middleware Initialise",
                                           "DeviceCommandProxyBase: Initialisation" }));
}

// The watchdog used to stop and restart the middleware under a running firmware_upgrade.
TEST_F (DeviceCommandProxyBaseTest, TheWatchdogDoesNotRestartTheMiddlewareDuringAFirmwareUpgrade)
{
    timing.fatalErrorWatchdogMs = 20;
    auto& p = MakeProxy();
    p.Initialise();

    std::atomic<bool> inside { false }, release { false };
    // The fake's firmware upgrade blocks here until released, keeping an upgrade in progress while
    // the watchdog expires.
    fake.duringFirmwareUpgrade = [&]
    {
        inside = true;
        WaitFor ([&] { return release.load(); });
    };

    std::atomic<int> upgradeResult { -1 };
    // The upgrade runs on its own thread because it blocks until release.
    std::thread job ([&] { upgradeResult = p.FirmwareUpgrade (Speaker (137, "812"), "/firmware"); });
    ASSERT_TRUE (WaitFor ([&] { return inside.load(); }));

    // The speaker restarting into boot mode breaks its serial port.
    fake.Notify (137, "812", NOTIFICATION_SP_BLOCKING_READ_ERROR);
    ASSERT_TRUE (PumpMessagesUntil ([&]
    {
        return CountOf (Log(), "DeviceCommandProxyBase: FatalErrorWatchdog expired during a firmware upgrade, "
                               "middleware restart skipped") == 1;
    }));

    // No exit and no second init happened, no fatal error was reported, and the timer is no longer
    // running.
    EXPECT_EQ (fake.exitCalls.load(), 0);
    EXPECT_EQ (fake.initCalls.load(), 1);
    EXPECT_FALSE (listener.Has ("FatalError"));
    EXPECT_FALSE (p.isTimerRunning (DeviceCommandProxyBase::fatalErrorWatchdogTimerId));

    release = true;
    job.join();
    // The upgrade still returns 0 after the skipped restart.
    EXPECT_EQ (upgradeResult.load(), 0);

    // Called straight while an upgrade holds the middleware, the recovery is skipped as well.
    release = false;
    inside = false;
    std::thread secondJob ([&] { p.FirmwareUpgrade (Speaker (137, "812"), "/firmware"); });
    ASSERT_TRUE (WaitFor ([&] { return inside.load(); }));
    // Calling the fatal-error handler directly during the upgrade is skipped as well, which writes
    // the second skip line.
    p.HandleSpBlockingFatalError();
    release = true;
    secondJob.join();

    EXPECT_EQ (fake.exitCalls.load(), 0);
    EXPECT_EQ (CountOf (Log(), "DeviceCommandProxyBase: FatalErrorWatchdog expired during a firmware upgrade, "
                               "middleware restart skipped"), 2);
}

//==============================================================================
TEST_F (DeviceCommandProxyBaseTest, TheFirmwareVersionComesFromTheBoardIdentity)
{
    struct Case { int result; int major, minor, patch; const char* text; bool valid; const char* resultText; };
    // Version fields are used only when the result is 0, printed as plain decimals joined by dots,
    // as in 300.255.7; a non-zero result gives an invalid version with empty text whatever numbers
    // the board holds.
    const Case cases[] = {
        { 0,  1, 4,  1, "1.4.1",  true,  "ResultList Ok" },
        { 0,  2, 10, 0, "2.10.0", true,  "ResultList Ok" },
        { 0,  300, 255, 7, "300.255.7", true, "ResultList Ok" },
        { 38, 1, 4,  1, "",       false, "ResultList Error no data available" },
        { 37, 1, 4,  1, "",       false, "ResultList Error init" },
    };

    auto& p = MakeProxy();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        fake.boardIdentityResult = c.result;
        fake.boardMajor = c.major;
        fake.boardMinor = c.minor;
        fake.boardPatch = c.patch;

        const auto version = p.GetFirmwareVersion (Speaker (137, "812"));

        EXPECT_EQ (version.text, juce::String (c.text));
        EXPECT_EQ (version.valid, c.valid);

        if (c.valid)
        {
            EXPECT_EQ (std::vector<int> ({ version.major, version.minor, version.patch }),
                       std::vector<int> ({ c.major, c.minor, c.patch }));
        }

        // Each read ends the log with the text for the middleware's result code.
        EXPECT_EQ (Log().back(), std::string ("get_board_identity() Result: ") + c.resultText);
    }

    const auto log = Log();
    // The device is logged before the read, with no version since Speaker was given none.
    EXPECT_TRUE (ContainsInOrder (log, { "DeviceCommandProxyBase: Asking FW version for device[ Rulvan, 812,  ]" }));
    EXPECT_TRUE (std::any_of (log.begin(), log.end(), [] (const std::string& line)
    {
        // rfind at position 0 checks that the line starts with the stopwatch prefix, as the
        // elapsed time differs from run to run.
        return line.rfind ("get_board_identity for device[ Rulvan, 812,  ]\tTime elapsed: ", 0) == 0;
    }));
}

TEST_F (DeviceCommandProxyBaseTest, FirmwareUpgradeAndRecoveryMapTheirResultsAndRestartTheDispatchThread)
{
    // An upgrade maps 0 to 0, 45 to 2 and other failures to 1; a recovery maps 0 to 1 and every
    // failure to 0.
    struct Case { bool recovery; int middlewareResult; int expected; const char* resultLine; };
    const Case cases[] = {
        { false, 0,  0, "firmware_upgrade() Result: ResultList Ok" },
        { false, 45, 2, "firmware_upgrade() Result: ResultList Error Check VID PID" },
        { false, 44, 1, "firmware_upgrade() Result: ResultList File doesn't exist" },
        { false, 1,  1, "firmware_upgrade() Result: ResultList Error" },
        { true,  0,  1, "recovery firmware_upgrade() Result: ResultList Ok" },
        { true,  45, 0, "recovery firmware_upgrade() Result: ResultList Error Check VID PID" },
        { true,  1,  0, "recovery firmware_upgrade() Result: ResultList Error" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.recovery ? "recovery " : "upgrade ") << c.middlewareResult);
        listener.Clear();
        auto& p = MakeProxy();

        // The thread is stopped and a request waits: it is discarded, and the thread runs afterwards.
        p.EnqueueBackgroundCommand (Job ("pending request"));
        fake.firmwareResult = c.middlewareResult;

        std::atomic<bool> updatingInside { false }, threadRanInside { true };
        // Captures the proxy's state from inside the middleware call: the updating flag is set and
        // the dispatch thread is stopped.
        fake.duringFirmwareUpgrade = [&]
        {
            updatingInside = p.IsUpdating();
            threadRanInside = p.IsDispatchThreadRunning();
        };

        EXPECT_FALSE (p.IsUpdating());
        const auto result = c.recovery ? p.FirmwareRecovery ("/opt/calyra/Firmware")
                                       : p.FirmwareUpgrade (Speaker (138, "4711", "1.0.0"), "/opt/calyra/Firmware");

        EXPECT_EQ (result, c.expected);
        EXPECT_TRUE (updatingInside.load());
        EXPECT_FALSE (threadRanInside.load());
        EXPECT_FALSE (p.IsUpdating());
        // The dispatch thread runs after the call, though it was not running before it.
        EXPECT_TRUE (p.IsDispatchThreadRunning());
        EXPECT_FALSE (listener.Has ("run pending request"));
        {
            const std::lock_guard<std::mutex> guard (fake.lock);
            // A recovery passes device 0 and an empty serial; an upgrade passes the speaker's code
            // and serial.
            EXPECT_EQ (fake.firmwareDevice, c.recovery ? 0 : 138);
            EXPECT_EQ (fake.firmwareSerial, c.recovery ? "" : "4711");
            EXPECT_EQ (fake.firmwareFolder, "/opt/calyra/Firmware");
            EXPECT_TRUE (fake.firmwareFlagsAllZero);
        }

        const auto log = Log();
        EXPECT_TRUE (ContainsInOrder (log, { c.recovery ? "DeviceCommandProxyBase: Starting firmware recovery on DFU device"
                                                        : "DeviceCommandProxyBase: Starting firmware upgrade on device Salvek SN: 4711",
                                             "DeviceCommandProxyBase: Shutting down dispath thread",
                                             "Trashed pending commands: 0 HighPriority, 0 Blocking, 1 Background",
                                             c.resultLine,
                                             "Starting CommandProxy dispatch thread" }));
        const std::string stopwatch = c.recovery ? "firmware_upgrade (recovery)\tTime elapsed: "
                                                 : "firmware_upgrade for device[ Salvek, 4711, 1.0.0 ]\tTime elapsed: ";
        EXPECT_TRUE (std::any_of (log.begin(), log.end(), [&] (const std::string& line) { return line.rfind (stopwatch, 0) == 0; }));
        proxy = nullptr;
    }
}

TEST_F (DeviceCommandProxyBaseTest, CountingBootModeSpeakersLeavesTheDispatchThreadAsItWas)
{
    // GetNumDevicesDFU returns the middleware's count even on an error result, and leaves the
    // dispatch thread running or stopped as it found it.
    struct Case { bool running; int count; int result; const char* line; };
    const Case cases[] = {
        { false, 1,  0, "get_dfu_connected() Result: ResultList Ok, Num DFU Devices found: 1" },
        { true,  2,  0, "get_dfu_connected() Result: ResultList Ok, Num DFU Devices found: 2" },
        { true,  -1, 1, "get_dfu_connected() Result: ResultList Error, Num DFU Devices found: -1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        auto& p = MakeProxy();

        if (c.running)
            p.Initialise();

        fake.dfuCount = c.count;
        fake.dfuResult = c.result;

        EXPECT_EQ (p.GetNumDevicesDFU(), c.count);
        EXPECT_EQ (p.IsDispatchThreadRunning(), c.running);
        EXPECT_TRUE (ContainsInOrder (Log(), { "DeviceCommandProxyBase: Getting number of DFU connected devices", c.line }));
        proxy = nullptr;
    }
}

// The linked table is the middleware's own, its firmware entry points included.
TEST_F (DeviceCommandProxyBaseTest, TheLinkedMiddlewareIsTheMiddlewaresOwn)
{
    // Each entry of the linked table is compared by address with the middleware function it must
    // point to.
    const auto& linked = Corvane::HW::GetLinkedMiddleware();
    EXPECT_EQ (linked.initialise, &init_mw);
    EXPECT_EQ (linked.exit, &exit_mw);
    EXPECT_EQ (linked.testCommunication, &test_communication);
    EXPECT_EQ (linked.firmwareUpgrade, &firmware_upgrade);
    EXPECT_EQ (linked.getDfuConnected, &get_dfu_connected);
}

} // namespace
