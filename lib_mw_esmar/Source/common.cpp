// The middleware's life cycle and shared state: start and stop, the callbacks, timing and
// services, the device-code predicates.

#include "common.h"

#include "change_signals.h"
#include "DeviceMessages.h"
#include "log_record.h"
#include "threads.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using corvane::shared::connected_device;

namespace
{
constexpr const char* versionText = "1.2.7";

// The one connection every thread and entry point uses. It is atomic so that init_mw can publish a
// new connection with exchange while a thread that outlived the last stop still holds the old
// pointer.
std::atomic<sqlite3*> sharedDatabase { nullptr };

// Connections a stop had to leave open under a thread that overstayed it, when the next start
// made its own: closed by the first stop that finds no middleware thread left.
std::mutex retiredDatabasesMutex;
std::vector<sqlite3*> retiredDatabases;

// Statements kept for reuse on this connection are released first. sqlite3_close_v2 then returns
// even if other prepared statements remain, and the handle is freed once those are finalized.
void close_database (sqlite3* connection)
{
    release_reused_statements (connection);
    sqlite3_close_v2 (connection);
}
// Each delivery loads the pointer once. After exit_mw stores null, later deliveries do nothing,
// but a delivery that already loaded the old pointer still calls it.
std::atomic<lib_notification_callback> notificationCallback { nullptr };
std::atomic<lib_log_callback> logCallback { nullptr };

// init_mw copies the caller's codes in under this mutex, and get_device_codes hands out a copy, so
// readers never see the vector change under them.
std::mutex deviceCodesMutex;
std::vector<int> deviceCodes;

// Each value is read on its own by the polling loops; tests change them only while stopped.
struct timing_values
{
    // All periods are in milliseconds. The GET and SET timeouts are floats, the rest whole
    // numbers.
    std::atomic<int> pollPeriodMs { 10 };
    std::atomic<float> getTimeoutMs { 5000.0f };
    std::atomic<float> setTimeoutMs { 3000.0f };
    std::atomic<int> restartWaitMs { 1000 };
    std::atomic<int> exitTryIntervalMs { 100 };
    std::atomic<int> threadEndBoundMs { 6000 };
    std::atomic<int> scanPeriodMs { 1000 };
    std::atomic<int> deviceEndTryIntervalMs { 100 };
};

// mw_services is copied in and out as a whole under the mutex, so a reader never sees half of an
// update.
std::mutex servicesMutex;
mw_services currentServices;

// A function-local static is built on first use, and the language makes that first construction
// thread-safe.
timing_values& timing()
{
    static timing_values values;
    return values;
}
} // namespace

//==============================================================================
void set_mw_timing (const mw_timing& values)
{
    // Each field is stored on its own, so a loop reading during this call may see some old and
    // some new values.
    auto& t = timing();
    t.pollPeriodMs.store (values.poll_period_ms);
    t.getTimeoutMs.store (values.get_timeout_ms);
    t.setTimeoutMs.store (values.set_timeout_ms);
    t.restartWaitMs.store (values.restart_wait_ms);
    t.exitTryIntervalMs.store (values.exit_try_interval_ms);
    t.threadEndBoundMs.store (values.thread_end_bound_ms);
    t.scanPeriodMs.store (values.scan_period_ms);
    t.deviceEndTryIntervalMs.store (values.device_end_try_interval_ms);
}

mw_timing get_mw_timing()
{
    const auto& t = timing();
    mw_timing values;
    values.poll_period_ms = t.pollPeriodMs.load();
    values.get_timeout_ms = t.getTimeoutMs.load();
    values.set_timeout_ms = t.setTimeoutMs.load();
    values.restart_wait_ms = t.restartWaitMs.load();
    values.exit_try_interval_ms = t.exitTryIntervalMs.load();
    values.thread_end_bound_ms = t.threadEndBoundMs.load();
    values.scan_period_ms = t.scanPeriodMs.load();
    values.device_end_try_interval_ms = t.deviceEndTryIntervalMs.load();
    return values;
}

void set_mw_services (const mw_services& values)
{
    std::lock_guard<std::mutex> lock (servicesMutex);
    currentServices = values;
}

mw_services get_mw_services()
{
    std::lock_guard<std::mutex> lock (servicesMutex);
    return currentServices;
}

platform_roots get_mw_platform_roots()
{
    const auto current = get_mw_services();
    // When use_process_roots is set, the configured roots are ignored in favour of
    // default_platform_roots().
    return current.use_process_roots ? default_platform_roots() : current.roots;
}

int get_poll_period()
{
    return timing().pollPeriodMs.load();
}

void sleep_one_poll_period()
{
    // The period is read at each call, so a change made by set_mw_timing applies from the next
    // sleep.
    std::this_thread::sleep_for (std::chrono::milliseconds (get_poll_period()));
}

//==============================================================================
sqlite3* get_database()
{
    return sharedDatabase.load();
}

std::vector<int> get_device_codes()
{
    std::lock_guard<std::mutex> lock (deviceCodesMutex);
    return deviceCodes;
}

int init_mw (lib_notification_callback notifications, lib_log_callback logs, std::vector<int>& codes)
{
    static constexpr const char* function = "init_mw";

    // A second call while running returns OK and changes neither the callbacks, the device codes
    // nor the database. Only a log record is written.
    if (is_running())
    {
        MW_INSERT_CALLBACK (commonSourceFile, function, "init_mw() has already been called", 70);
        return RESULTLIST_OK;
    }

    notificationCallback.store (notifications);
    logCallback.store (logs);

    {
        std::lock_guard<std::mutex> lock (deviceCodesMutex);
        deviceCodes = codes;
    }

    const auto statements = build_schema_statements();

    // The connection is serialized: every thread and entry point shares it.
    sqlite3* connection = nullptr;

    // ":memory:" gives each start a fresh, empty database, so no rows survive a stop. A failed
    // open may still have allocated a handle, and sqlite3_close releases it.
    if (sqlite3_open_v2 (":memory:", &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK)
    {
        sqlite3_close (connection);
        return RESULTLIST_ERROR_DB;
    }

    for (const auto& statement : statements)
    {
        // The schema statements run in order. The first failure logs the sqlite message together
        // with the statement text, and the connection is closed before it is ever published.
        if (sqlite3_exec (connection, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        {
            MW_DELIVER_CALLBACK (commonSourceFile, function, "sqlite3_exec() error " + std::string (sqlite3_errmsg (connection)) + statement, 0);
            sqlite3_close (connection);
            return RESULTLIST_ERROR_DB;
        }
    }

    // The connection is in place before the flag is set, so an entry point that sees the flag
    // always finds a database.
    watch_database_changes (connection);

    // A non-null previous value is a connection a stop left open because threads overstayed it. It
    // is kept for a later close, since a surviving thread may still be using it.
    if (auto* leftOpen = sharedDatabase.exchange (connection))
    {
        std::lock_guard<std::mutex> lock (retiredDatabasesMutex);
        retiredDatabases.push_back (leftOpen);
    }

    set_running (true);
    set_log_record_sink (&insert_callback);

    MW_INSERT_CALLBACK (commonSourceFile, function,
                        "sqlite3_libversion(): " + std::string (sqlite3_libversion()) + ",sqlite3_threadsafe():"
                            + std::to_string (sqlite3_threadsafe()),
                        10);
    MW_INSERT_CALLBACK (commonSourceFile, function, "comnect() version: " + std::string (versionText), 20);

    // Each global thread is started by name. A failed start is only logged, and init_mw still
    // returns OK.
    const std::tuple<const char*, const char*, void (*)()> globalThreads[] = {
        { "scan_thread", "mw_scan", &scan_thread },
        { "callback_thread", "mw_callbacks", &callback_thread },
        { "notification_thread", "mw_notifications", &notification_thread },
    };

    for (const auto& [name, threadName, body] : globalThreads)
        if (! start_middleware_thread (body, threadName))
            MW_INSERT_CALLBACK (commonSourceFile, function, "std::thread(" + std::string (name) + ") error", 0);

    return RESULTLIST_OK;
}

int exit_mw()
{
    static constexpr const char* function = "exit_mw";

    // Clearing the flag first lets the global threads leave their loops. The wait below then polls
    // global_threads_terminated until all three columns read 1.
    set_running (false);

    auto* connection = get_database();
    sqlite3_stmt* query = nullptr;

    if (prepare_statement (connection, "SELECT scan_thread,notification_thread,callback_thread FROM global_threads_terminated;",
                           &query)
        != SQLITE_OK)
        MW_INSERT_CALLBACK (commonSourceFile, function, database_error_message(), 0);

    const auto interval = std::chrono::milliseconds (timing().exitTryIntervalMs.load());
    // The wait is at most 20 tries of exitTryIntervalMs each; at the default 100 ms that is about
    // 2 s. remaining, reported as max_counter, is 0 after a timeout, or the number of tries left
    // when all three threads ended.
    int remaining = 20;
    bool allEnded = false;

    while (remaining > 0 && ! allEnded)
    {
        std::this_thread::sleep_until (std::chrono::steady_clock::now() + interval);

        // If the prepare failed, query is null, allEnded stays false and the loop waits out all 20
        // tries.
        if (query != nullptr && step_statement (query) == SQLITE_ROW)
            allEnded = sqlite3_column_int (query, 0) == 1 && sqlite3_column_int (query, 1) == 1
                       && sqlite3_column_int (query, 2) == 1;

        --remaining;
        sqlite3_reset (query);
    }

    sqlite3_finalize (query);
    MW_DELIVER_CALLBACK (commonSourceFile, function,
                         "global_thread_terminated " + std::string (allEnded ? "ok" : " not ok") + ", max_counter "
                             + std::to_string (remaining),
                         100);

    // The device threads end on their own once their devices are gone, parser threads after one
    // frame, callers after their command: the connection closes only when none of them is left.
    if (wait_for_middleware_idle (std::chrono::milliseconds (timing().threadEndBoundMs.load())))
    {
        // The pointer is cleared before the close, so get_database returns null from here on. The
        // retired connections are closed too, since no middleware thread is left that could still
        // use them.
        sharedDatabase.store (nullptr);
        close_database (connection);

        std::lock_guard<std::mutex> lock (retiredDatabasesMutex);

        for (auto* retired : std::exchange (retiredDatabases, {}))
            close_database (retired);
    }
    else
    {
        // Here the connection stays published and open. The next init_mw's exchange moves it into
        // retiredDatabases, and a later idle stop closes it.
        MW_DELIVER_CALLBACK (commonSourceFile, function,
                             "middleware threads still running " + std::to_string (middleware_thread_count())
                                 + ", database left open",
                             100);
    }

    // A thread still using a port holds its own reference: the port closes when it lets go.
    clear_serial_ports();

    // The sink and callbacks are cleared last, so the stop's own records above still reach the
    // host.
    set_log_record_sink (nullptr);
    notificationCallback.store (nullptr);
    logCallback.store (nullptr);
    return RESULTLIST_OK;
}

int test_communication (std::string text)
{
    // Without an acquired database_user this returns RESULTLIST_ERROR_INIT. Otherwise it sends a
    // fixed test notification and logs the caller's text.
    database_user user;

    if (! user.acquired())
        return RESULTLIST_ERROR_INIT;

    deliver_notification (lib_notification (129, "123456789", NOTIFICATION_TEST, nullptr));
    MW_INSERT_CALLBACK (commonSourceFile, "test_communication", std::move (text), 0);
    return RESULTLIST_OK;
}

int get_connected_devices (std::vector<connected_device>& devices)
{
    database_user user;

    if (! user.acquired())
        return RESULTLIST_ERROR_INIT;

    // The vector is cleared only after the guard is acquired, so on RESULTLIST_ERROR_INIT the
    // caller's contents stay untouched. On a prepare failure it is returned empty.
    devices.clear();

    sqlite3_stmt* select = nullptr;
    // The finalizer finalizes select on every return path, including the early error return.
    finalize_on_exit finalizer ({ &select });

    if (prepare_statement (get_database(), "SELECT device,serial_number FROM devices;", &select) != SQLITE_OK)
    {
        MW_INSERT_CALLBACK (commonSourceFile, "get_connected_devices", "sqlite3_prepare_v2() error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    // The loop stops at the first step result that is not a row, whether done or an error.
    while (step_statement (select) == SQLITE_ROW)
    {
        connected_device device;
        device.device = sqlite3_column_int (select, 0);
        device.serial_number = column_text (select, 1);
        devices.push_back (std::move (device));
    }

    return RESULTLIST_OK;
}

void deliver_notification (lib_notification notification)
{
    // A null callback drops the notification without error.
    if (auto callback = notificationCallback.load())
        callback (notification);
}

void deliver_callback (std::string clock, std::string line, std::string file, std::string function, std::string info,
                       int progress, bool is_debug)
{
    // With no log callback the record is never built, so a dropped log line costs no string moves.
    auto callback = logCallback.load();

    if (callback == nullptr)
        return;

    lib_callback record;
    record.clock = std::move (clock);
    record.line = std::move (line);
    record.file = std::move (file);
    record.function = std::move (function);
    record.info = std::move (info);
    record.progress = progress;
    record.is_debug = is_debug;
    callback (std::move (record));
}

std::string join_strings (const std::vector<std::string>& texts)
{
    std::string joined;

    // Each text after the first is preceded by ", ". For example, {"a","b","c"} gives "a, b, c",
    // one element gives itself, and an empty vector gives "".
    for (std::size_t i = 0; i < texts.size(); ++i)
        joined += (i == 0 ? "" : ", ") + texts[i];

    return joined;
}

//==============================================================================
bool is_device_none (int device)    { return device == 0; }
// This predicate accepts three device codes. Each of the others below accepts exactly one.
bool is_device_cadrin (int device)  { return device == 137 || device == 138 || device == 139; }
bool is_device_dolvek (int device)  { return device == 182; }
bool is_device_esmar (int device)   { return device == 183; }
bool is_device_folrin (int device)  { return device == 187; }
bool is_device_gavet (int device)   { return device == 191; }
bool is_device_hestor (int device)  { return device == 199; }
bool is_device_bovin (int device)   { return device == 129; }
