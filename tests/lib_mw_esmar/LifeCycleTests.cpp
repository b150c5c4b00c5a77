/*
 * Tests the middleware's life cycle: init_mw and exit_mw, the thread count, the database handle,
 * the log and notification callbacks captured by CallbackRecorder, and the thread-safe serial-port
 * registry. StoppedMiddleware begins each test with the middleware stopped and the recorder
 * cleared, and always stops it again in TearDown, so a test can start, fail and still leave no
 * threads behind. LifeCycle tests use RunningMiddleware from the support library, which provides a
 * middleware already started. Later tests pin down stop ordering: exit_mw logs its report first,
 * then waits for middleware threads and commands in progress within a bound, and leaves the
 * database open when a thread overstays that bound.
 */
#include "Messages.h"
#include "change_signals.h"
#include "MiddlewareTestSupport.h"
#include "common.h"
#include "hdlc.h"
#include "threads.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

using namespace calyra::testing;

namespace
{
/** A stopped middleware with fast timing and a clean recorder. */
class StoppedMiddleware : public ::testing::Test
{
protected:
    // CallbackRecorder is used through static calls, so records from earlier tests would otherwise
    // be seen here.
    void SetUp() override { CallbackRecorder::Clear(); }

    void TearDown() override
    {
        // Stops whatever the test left running; stopping an already stopped middleware returns 0
        // and delivers nothing, so this also holds after a test that stopped it itself.
        exit_mw();
        EXPECT_EQ (middleware_thread_count(), 0);
    }

    /** Starts with a stop that waits only 50 ms for the threads, so a thread can overstay it. */
    int StartWithAShortStopBound()
    {
        // Timing is read, changed and written back before init_mw so that this run's stop uses the
        // 50 ms bound.
        mw_timing shortBound = get_mw_timing();
        shortBound.thread_end_bound_ms = 50;
        set_mw_timing (shortBound);
        return init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes);
    }

    FastTiming timing;
    // These codes are handed to init_mw, and get_device_codes must return them unchanged.
    std::vector<int> codes { 137, 138, 139, 182, 191 };
};

// Counts recorded notifications of one message type across all devices.
int CountNotifications (int message)
{
    int count = 0;

    for (const auto& n : CallbackRecorder::Notifications())
        count += n.message == message ? 1 : 0;

    return count;
}
} // namespace

//==============================================================================
TEST_F (StoppedMiddleware, StartsOnceLogsItsVersionsAndStopsCleanly)
{
    ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);
    EXPECT_TRUE (is_running());
    EXPECT_NE (get_database(), nullptr);
    EXPECT_EQ (get_device_codes(), codes);
    // Starting creates three threads; any extra middleware thread a test starts later counts on
    // top of these.
    EXPECT_EQ (middleware_thread_count(), 3) << "scan, callback and notification threads";

    // A second start changes nothing but says so.
    std::vector<int> others { 199 };
    // A second init_mw returns 0 yet keeps the first run's callbacks and device codes; only a log
    // at progress 70 reports it.
    EXPECT_EQ (init_mw (nullptr, nullptr, others), 0);
    EXPECT_EQ (middleware_thread_count(), 3);
    EXPECT_EQ (get_device_codes(), codes);

    const auto again = CallbackRecorder::WaitForLog ("init_mw", "init_mw() has already been called");
    ASSERT_TRUE (again.has_value());
    EXPECT_EQ (again->progress, 70);
    EXPECT_EQ (again->file, "lib_mw_esmar/Source/common");
    EXPECT_FALSE (again->is_debug);

    const auto version = CallbackRecorder::WaitForLogStartingWith ("init_mw", "sqlite3_libversion(): ");
    ASSERT_TRUE (version.has_value());
    // The version log must show that the SQLite build is thread-safe, since several threads share
    // the database.
    EXPECT_NE (version->info.find (",sqlite3_threadsafe():1"), std::string::npos) << version->info;
    EXPECT_EQ (version->progress, 10);
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("init_mw", "comnect() version: 1.2.7").has_value());

    EXPECT_EQ (exit_mw(), 0);
    EXPECT_FALSE (is_running());
    EXPECT_EQ (get_database(), nullptr);
    EXPECT_EQ (middleware_thread_count(), 0);

    // The stop report comes straight to the callback; the callback thread's end notification too.
    const auto report = CallbackRecorder::FindLogStartingWith ("exit_mw", "global_thread_terminated ok, max_counter ");
    ASSERT_TRUE (report.has_value());
    EXPECT_EQ (report->progress, 100);
    // The number after the report prefix is parsed and must lie between 0 and 19.
    const int left = std::stoi (report->info.substr (std::string ("global_thread_terminated ok, max_counter ").size()));
    EXPECT_GE (left, 0);
    EXPECT_LE (left, 19);
    EXPECT_EQ (CountNotifications (NOTIFICATION_EXIT_CALLBACK_THREAD), 1);

    // Stopped: no callback stays registered.
    CallbackRecorder::Clear();
    // After the stop, entry points refuse with RESULTLIST_ERROR_INIT and reach no callback.
    EXPECT_EQ (test_communication ("after"), RESULTLIST_ERROR_INIT);
    EXPECT_TRUE (CallbackRecorder::Notifications().empty());
}

TEST_F (StoppedMiddleware, StoppingWithoutStartingDeliversNothing)
{
    // Two stops without a start both succeed silently.
    EXPECT_EQ (exit_mw(), 0);
    EXPECT_EQ (exit_mw(), 0);
    EXPECT_TRUE (CallbackRecorder::Logs().empty());
    EXPECT_TRUE (CallbackRecorder::Notifications().empty());
}

TEST_F (StoppedMiddleware, ARestartBeginsWithAnEmptyDatabase)
{
    ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);
    ASSERT_TRUE (RegisterDevice (137, "A"));
    EXPECT_EQ (exit_mw(), 0);

    ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);
    // The new run sees no devices and no thread-termination flags from the previous run.
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM devices;"), 0);
    EXPECT_EQ (QueryInt ("SELECT scan_thread + notification_thread + callback_thread FROM global_threads_terminated;"), 0);
    EXPECT_EQ (exit_mw(), 0);
}

TEST_F (StoppedMiddleware, AFailedStartReportsTheStatementAndLeavesNothingRunning)
{
    // Starve SQLite so that the schema cannot be built.
    const auto previousLimit = sqlite3_hard_heap_limit64 (sqlite3_memory_used() + 64 * 1024);
    const int result = init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes);
    sqlite3_hard_heap_limit64 (previousLimit);

    // A schema failure makes init_mw return RESULTLIST_ERROR_DB with no threads running and no
    // database.
    EXPECT_EQ (result, RESULTLIST_ERROR_DB);
    EXPECT_FALSE (is_running());
    EXPECT_EQ (get_database(), nullptr);
    EXPECT_EQ (middleware_thread_count(), 0);

    const auto failure = CallbackRecorder::FindLogStartingWith ("init_mw", "sqlite3_exec() error ");
    ASSERT_TRUE (failure.has_value()) << "delivered directly, there is no queue";
    EXPECT_EQ (failure->progress, 0);

    // The callbacks stayed: the stop reports that no global thread ended.
    EXPECT_EQ (exit_mw(), 0);
    // The failed start kept its callbacks, so the stop still reports, with a counter of 0 because
    // no global thread had started.
    EXPECT_TRUE (CallbackRecorder::FindLog ("exit_mw", "global_thread_terminated  not ok, max_counter 0").has_value());

    // And the middleware starts normally afterwards.
    ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);
    EXPECT_EQ (test_communication ("again"), RESULTLIST_OK);
    EXPECT_EQ (exit_mw(), 0);
}

TEST_F (StoppedMiddleware, RunsWithoutCallbacks)
{
    // Null callbacks are accepted; messages are then simply not delivered.
    ASSERT_EQ (init_mw (nullptr, nullptr, codes), 0);
    EXPECT_EQ (test_communication ("nobody listens"), RESULTLIST_OK);
    EXPECT_EQ (exit_mw(), 0);
    EXPECT_TRUE (CallbackRecorder::Logs().empty());
    EXPECT_TRUE (CallbackRecorder::Notifications().empty());
}

//==============================================================================
using LifeCycle = RunningMiddleware;

TEST_F (LifeCycle, TestCommunicationNotifiesAtOnceAndLogsThroughTheCallbackThread)
{
    // The notification is delivered synchronously on the calling thread, while the log line goes
    // through the callback thread and must be waited for.
    EXPECT_EQ (test_communication ("test message"), RESULTLIST_OK);

    // Delivered on this thread, before test_communication returned.
    const auto notifications = CallbackRecorder::Notifications();
    ASSERT_EQ (notifications.size(), 1u);
    EXPECT_EQ (notifications[0].device, 129);
    EXPECT_EQ (notifications[0].serial_number, "123456789");
    EXPECT_EQ (notifications[0].message, NOTIFICATION_TEST);
    EXPECT_FALSE (notifications[0].hasData);

    const auto record = CallbackRecorder::WaitForLog ("test_communication", "test message");
    ASSERT_TRUE (record.has_value());
    EXPECT_EQ (record->progress, 0);
    EXPECT_FALSE (record->clock.empty());
    EXPECT_FALSE (record->line.empty());
}

TEST_F (LifeCycle, LogRowsOfOneSecondArriveInTheOrderTheyWereQueued)
{
    // Twenty rows queued back to back; the callback thread must deliver them in insertion order.
    for (int i = 0; i < 20; ++i)
        insert_callback ("0", "1", "file", "ordered", std::to_string (i), i);

    ASSERT_TRUE (WaitUntil ([] {
        int count = 0;

        for (const auto& record : CallbackRecorder::Logs())
            count += record.function == "ordered" ? 1 : 0;

        return count == 20;
    }));

    std::vector<std::string> order;

    for (const auto& record : CallbackRecorder::Logs())
        if (record.function == "ordered")
            order.push_back (record.info);

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (order[static_cast<std::size_t> (i)], std::to_string (i));

    // Each row is deleted once delivered, so the table drains back to zero.
    EXPECT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM callbacks WHERE callback_function='ordered';") == 0; }))
        << "a delivered row leaves the table";
}

TEST_F (LifeCycle, FramingRecordsJoinTheLogQueue)
{
    // The two trailing zero bytes are not the check sequence of 01 02, so check_crc fails and
    // logs; while running, that record reaches the callback through the queue.
    const std::uint8_t frame[] = { 0x01, 0x02, 0x00, 0x00 };
    EXPECT_EQ (check_crc (frame, sizeof (frame)), RESULTLIST_ERROR_CRC);

    const auto record = CallbackRecorder::WaitForLogStartingWith ("check_crc", "crc: ");
    ASSERT_TRUE (record.has_value());
    EXPECT_EQ (record->file, "lib_mw_esmar/Source/hdlc");
}

TEST_F (LifeCycle, ListsTheRegisteredDevices)
{
    // A stale entry must be cleared even when no device is registered.
    std::vector<corvane::shared::connected_device> devices { { 1, "stale" } };
    EXPECT_EQ (get_connected_devices (devices), RESULTLIST_OK);
    EXPECT_TRUE (devices.empty());

    ASSERT_TRUE (RegisterDevice (137, "A"));
    // The third argument does not keep B out of the list.
    ASSERT_TRUE (RegisterDevice (191, "B", 2));
    EXPECT_EQ (get_connected_devices (devices), RESULTLIST_OK);

    const std::vector<corvane::shared::connected_device> expected { { 137, "A" }, { 191, "B" } };
    EXPECT_EQ (devices, expected) << "every registered device, failed or not";
}

// A plain test with no fixture: it relies on earlier tests having stopped the middleware, hence
// the assertion first.
TEST (Stopped, EntryPointsRefuseWith37AndTouchNothing)
{
    ASSERT_FALSE (is_running());

    // A refused call must leave the caller's vector untouched.
    std::vector<corvane::shared::connected_device> devices { { 1, "kept" } };
    EXPECT_EQ (get_connected_devices (devices), RESULTLIST_ERROR_INIT);
    EXPECT_EQ (devices.size(), 1u);
    EXPECT_EQ (test_communication ("x"), RESULTLIST_ERROR_INIT);

    corvane::shared::msg::BoardIdentity identity;
    EXPECT_EQ (execute_get_command (137, "A", "GET_BOARD_IDENTITY", 1, static_cast<void*> (&identity)), RESULTLIST_ERROR_INIT);

    const corvane::shared::msg::Restart restart;
    EXPECT_EQ (execute_set_command (137, "A", "SET_RESTART", 1, static_cast<const void*> (&restart)), RESULTLIST_ERROR_INIT);
}

TEST (Predicates, NameEachModelsDeviceCodes)
{
    // From -1 to 255 each predicate holds for exactly the listed codes and none else.
    for (int code = -1; code < 256; ++code)
    {
        EXPECT_EQ (is_device_none (code), code == 0);
        EXPECT_EQ (is_device_cadrin (code), code == 137 || code == 138 || code == 139);
        EXPECT_EQ (is_device_dolvek (code), code == 182);
        EXPECT_EQ (is_device_esmar (code), code == 183);
        EXPECT_EQ (is_device_folrin (code), code == 187);
        EXPECT_EQ (is_device_gavet (code), code == 191);
        EXPECT_EQ (is_device_hestor (code), code == 199);
        EXPECT_EQ (is_device_bovin (code), code == 129);
    }
}

TEST (JoinStrings, SeparatesWithCommaAndBlank)
{
    EXPECT_EQ (join_strings ({}), "");
    EXPECT_EQ (join_strings ({ "a" }), "a");
    // An empty last element still gets its separator, and backslashes pass through.
    EXPECT_EQ (join_strings ({ "USB\\VID_2A7C", "x", "" }), "USB\\VID_2A7C, x, ");
}

TEST (LibNotification, ACopyOwnsItsSerialNumberAndSharesThePayload)
{
    const int payload = 7;
    auto original = std::make_unique<lib_notification> (191, "SN-1", NOTIFICATION_SYSTEM_STATE, &payload);

    // The copy is taken before the original's serial number is overwritten and the original
    // destroyed, so its serial must be its own string; the data pointer is copied as an address
    // and still points to payload.
    const lib_notification copy (*original);
    original->serial_number.assign (100, 'z');
    original.reset();

    EXPECT_EQ (copy.device, 191);
    EXPECT_EQ (copy.serial_number, "SN-1");
    EXPECT_EQ (copy.message, NOTIFICATION_SYSTEM_STATE);
    EXPECT_EQ (copy.data, &payload);
}

//==============================================================================
// Thread and port lifetime.

TEST_F (StoppedMiddleware, StopWaitsForEveryMiddlewareThreadBeforeItClosesTheDatabase)
{
    // The stop must wait for a middleware thread that keeps using the database after is_running
    // turned false.
    ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);

    // A device-side thread that still works on the database for a while after the stop began.
    std::atomic<bool> queriedAfterStop { false };

    ASSERT_TRUE (start_middleware_thread ([&queriedAfterStop] {
        while (is_running())
            std::this_thread::sleep_for (1ms);

        std::this_thread::sleep_for (100ms);
        // Records whether the database was still open and queryable 100 ms into the stop; it was
        // set by the time exit_mw returned, so exit_mw waited for it.
        queriedAfterStop = check_if_device_exist (137, "late") == false && get_database() != nullptr;
    }));

    EXPECT_EQ (exit_mw(), 0);
    EXPECT_TRUE (queriedAfterStop);
    EXPECT_EQ (get_database(), nullptr);
    EXPECT_FALSE (CallbackRecorder::FindLogStartingWith ("exit_mw", "middleware threads still running").has_value());
}

TEST_F (StoppedMiddleware, StopLeavesTheDatabaseOpenRatherThanCloseItUnderAThreadThatOverstays)
{
    // With a 50 ms bound, the thread held back by release overstays the stop.
    ASSERT_EQ (StartWithAShortStopBound(), 0);

    std::atomic<bool> release { false };
    std::atomic<bool> usedAfterStop { false };

    ASSERT_TRUE (start_middleware_thread ([&] {
        while (! release)
            std::this_thread::sleep_for (1ms);

        // Still a valid connection: the stop did not close it.
        usedAfterStop = sqlite3_exec (get_database(), "SELECT COUNT(*) FROM devices;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }));

    // The stop gives up waiting, logs the straggler count, and leaves the database open for it.
    EXPECT_EQ (exit_mw(), 0);
    EXPECT_NE (get_database(), nullptr);
    EXPECT_TRUE (CallbackRecorder::FindLog ("exit_mw", "middleware threads still running 1, database left open").has_value());

    release = true;
    ASSERT_TRUE (WaitUntil ([] { return middleware_thread_count() == 0; }));
    EXPECT_TRUE (usedAfterStop);

    // Once the straggler is gone, the next stop closes what was left.
    EXPECT_EQ (exit_mw(), 0);
    // The straggler has ended, so the second stop closes the database that the first stop left
    // open.
    EXPECT_EQ (get_database(), nullptr);
}

TEST_F (StoppedMiddleware, AThreadThatOverstaysItsStopDoesNotCarryOnInTheNextRun)
{
    ASSERT_EQ (StartWithAShortStopBound(), 0);

    // A loop like the scan thread's, busy elsewhere while the middleware stops and starts again.
    std::atomic<bool> release { false };
    // ended, startedRunning and childRunning record what is_running returns inside threads of the
    // old and the new run.
    std::atomic<bool> ended { false };
    std::atomic<bool> startedRunning { false };
    std::atomic<bool> childRunning { true };

    ASSERT_TRUE (start_middleware_thread ([&] {
        while (! release)
            std::this_thread::sleep_for (1ms);

        // What such a thread starts belongs to its run, not to the new one.
        start_middleware_thread ([&childRunning] { childRunning = is_running(); });

        while (is_running())
            std::this_thread::sleep_for (1ms);

        ended = true;
    }));

    EXPECT_EQ (exit_mw(), 0);
    // The first run's thread overstayed, so the database was left open when the new run starts.
    ASSERT_TRUE (CallbackRecorder::FindLog ("exit_mw", "middleware threads still running 1, database left open").has_value());

    ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);
    // A thread started in the new run sees it running, while the old run's straggler and its child
    // see false even though the middleware is running again.
    ASSERT_TRUE (start_middleware_thread ([&startedRunning] { startedRunning = is_running(); }));
    EXPECT_TRUE (is_running()) << "the new run is running for everyone else";

    release = true;
    EXPECT_TRUE (WaitUntil ([&ended] { return ended.load(); })) << "the straggler took the new run for its own";
    EXPECT_TRUE (WaitUntil ([] { return middleware_thread_count() == 3; })) << "the new run's own three threads";
    EXPECT_TRUE (startedRunning) << "a thread of the new run sees it running";
    EXPECT_FALSE (childRunning);

    // Whatever happened above, nothing outlives the locals it uses.
    EXPECT_EQ (exit_mw(), 0);
    // Waits until every thread, the straggler included, has ended before the locals they capture
    // go away.
    EXPECT_TRUE (WaitUntil ([] { return middleware_thread_count() == 0; }));
}

TEST_F (StoppedMiddleware, StoppingCutsTheLongWaitsOfTheThreadsShort)
{
    ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);

    std::atomic<int> wokenRunning { -1 };
    // sleep_while_running returns false when the stop interrupts it, so an hour-long sleep ends
    // with 0 as soon as exit_mw begins.
    ASSERT_TRUE (start_middleware_thread ([&wokenRunning] { wokenRunning = sleep_while_running (std::chrono::hours (1)) ? 1 : 0; }));

    EXPECT_EQ (exit_mw(), 0);
    EXPECT_EQ (wokenRunning.load(), 0);
    // A null database shows that the thread ended within the stop's bound.
    EXPECT_EQ (get_database(), nullptr) << "nothing overstayed the stop";
}

TEST_F (StoppedMiddleware, AnIdleThreadWakesForARowOfItsKindAndForTheStop)
{
    ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);

    // Rows written any way at all, here by direct SQL, count as changes of their table's kind.
    const struct
    {
        mw_change kind;
        std::string sql;
    } rows[] = {
        { mw_change::callbacks, "INSERT INTO callbacks (callback_info) VALUES ('x');" },
        { mw_change::notifications, "INSERT INTO notifications (notification_device) VALUES (137);" },
        { mw_change::devices, "INSERT INTO devices (device,serial_number) VALUES (137,'SN');" },
        { mw_change::requests, "INSERT INTO GET_UI_STATE (device,serial_number,type) VALUES (137,'SN',1);" },
        { mw_change::requests, "INSERT INTO SET_LED (device,serial_number,type) VALUES (137,'SN',3);" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sql);
        const auto seen = change_count (row.kind);
        std::atomic<int> woken { -1 };
        // seen is read before the thread starts, so a row inserted before wait_for_change begins
        // still counts as a change and wakes it.
        ASSERT_TRUE (start_middleware_thread ([&] { woken = wait_for_change ({ { row.kind, seen } }, std::chrono::hours (1)) ? 1 : 0; }));
        // GET_UI_STATE and SET_LED rows both count as requests.
        ASSERT_TRUE (Exec (row.sql));
        EXPECT_TRUE (WaitUntil ([&] { return woken.load() == 1; }));
    }

    // A change of another kind does not wake it; the stop does. It waits for requests, which only
    // commands write: the running middleware's own threads may log into the callbacks at any time.
    const auto seenRequests = change_count (mw_change::requests);
    std::atomic<int> woken { -1 };
    ASSERT_TRUE (start_middleware_thread ([&] { woken = wait_for_change ({ { mw_change::requests, seenRequests } }, std::chrono::hours (1)) ? 1 : 0; }));
    ASSERT_TRUE (Exec ("INSERT INTO notifications (notification_device) VALUES (137);"));
    // Right after the notifications row the requests waiter has not woken.
    EXPECT_EQ (woken.load(), -1);

    // The stop ends the wait.
    EXPECT_EQ (exit_mw(), 0);
    // exit_mw waits for the thread, so by the time it returns the wait has ended and woken is set.
    EXPECT_NE (woken.load(), -1);
}

TEST_F (StoppedMiddleware, StopWaitsForACommandInProgress)
{
    mw_timing patient = get_mw_timing();
    // A 20-second reply timeout keeps the command waiting while the stop runs.
    patient.get_timeout_ms = 20000.0f;
    set_mw_timing (patient);

    ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);
    ASSERT_TRUE (RegisterDevice (137, "BUSY"));

    std::atomic<int> result { -1 };
    std::thread caller ([&result] {
        std::array<std::uint8_t, 4> destination {};
        result = execute_get_command (137, "BUSY", "GET_BOOT_MODE", 1, static_cast<void*> (destination.data()));
    });

    // The request row shows that the command is waiting for its reply before the stop begins.
    ASSERT_TRUE (WaitUntil ([] { return CountRows ("GET_BOOT_MODE", "BUSY", ROW_GET_REQUEST) == 1; }));

    std::atomic<bool> stopped { false };
    // The stop runs on its own thread because exit_mw blocks until the command finishes.
    std::thread stopper ([&stopped] {
        EXPECT_EQ (exit_mw(), 0);
        stopped = true;
    });

    // The stop report comes before the wait for the threads and callers.
    ASSERT_TRUE (WaitUntil ([] { return CallbackRecorder::FindLogStartingWith ("exit_mw", "global_thread_terminated ").has_value(); }));
    // The report is logged, yet exit_mw has not returned and the database stays open for the
    // waiting command.
    EXPECT_FALSE (stopped) << "the command is still waiting for its reply";
    EXPECT_NE (get_database(), nullptr);

    // The device answers late; the command completes on the open database, then the stop ends.
    ASSERT_TRUE (InsertRow ("GET_BOOT_MODE", 137, "BUSY", ROW_GET_REPLY, Bytes { 0x01 }));
    caller.join();
    stopper.join();

    EXPECT_EQ (result.load(), RESULTLIST_OK);
    EXPECT_TRUE (stopped);
    EXPECT_EQ (get_database(), nullptr);
}

TEST (PortRegistry, AnErasedPortLivesUntilItsLastUserLetsGo)
{
    struct FakePort
    {
        std::atomic<bool>* destroyed;
    };

    std::atomic<bool> destroyed { false };
    // The deleter only casts back to FakePort and sets the flag, so the test can see when the last
    // shared owner lets go.
    auto* fake = new FakePort { &destroyed };
    std::shared_ptr<SerialPort> port (reinterpret_cast<SerialPort*> (fake), [] (SerialPort* p) {
        auto* f = reinterpret_cast<FakePort*> (p);
        *f->destroyed = true;
        delete f;
    });

    insert_serial_port ("SN1", { "SN1", "/dev/ttyACM0", port, 0, 0 }, std::make_shared<std::mutex>());
    // After this reset the registry holds the only reference to the port.
    port.reset();
    ASSERT_EQ (serial_port_count(), 1u);

    // A device thread takes its own reference, then the registry lets the device go.
    auto held = find_serial_port ("SN1");
    // Each find returns a new shared reference, so erasing the entry cannot destroy the port or
    // mutex a thread still holds.
    auto lock = find_port_mutex ("SN1");
    ASSERT_NE (held, nullptr);
    ASSERT_NE (lock, nullptr);

    erase_serial_port ("SN1");
    EXPECT_EQ (find_serial_port ("SN1"), nullptr);
    EXPECT_EQ (find_port_mutex ("SN1"), nullptr);
    EXPECT_FALSE (destroyed) << "still in use by the thread";

    {
        // The mutex stays lockable after its entry is erased.
        std::lock_guard<std::mutex> stillUsable (*lock);
    }

    held.reset();
    EXPECT_TRUE (destroyed);

    // Look-ups of unknown devices never add entries.
    EXPECT_EQ (find_serial_port ("unknown"), nullptr);
    // Failed look-ups insert nothing, so the count stays 0.
    EXPECT_EQ (find_port_mutex ("unknown"), nullptr);
    EXPECT_EQ (serial_port_count(), 0u);

    insert_serial_port ("SN2", { "SN2", "/dev/ttyACM1", nullptr, 0, 0 }, std::make_shared<std::mutex>());
    // Clearing removes every entry together with its mutex.
    clear_serial_ports();
    EXPECT_EQ (serial_port_count(), 0u);
    EXPECT_EQ (find_port_mutex ("SN2"), nullptr);
}
