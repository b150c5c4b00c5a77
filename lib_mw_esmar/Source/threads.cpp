/*
 * Runs the middleware's worker threads and keeps count of their lifetime. start_middleware_thread
 * counts each detached thread under one mutex and tags it with the run that was current when its
 * starter began, so is_running turns false on a stop and also for threads left over from an
 * earlier run. database_user counts callers only while the middleware runs, and
 * wait_for_middleware_idle waits until both counts reach zero. The callback and notification
 * threads drain their queue tables one row at a time, and the send and receive threads each serve
 * one device. The scan thread registers and removes devices; at stop it reports failed devices,
 * deletes every device row and waits for the device threads to end.
 */
#include "threads.h"

#include "common.h"

#include "change_signals.h"
#include "command_tables.h"
#include "ProductNames.h"
#include "DeviceMessages.h"
#include "hdlc.h"
#include "platform/SerialPort.h"
#include "platform/thread_name.h"
#include "platform/usb_discovery.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <array>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

namespace
{
// Source name for MW_INSERT_CALLBACK; threadsBaseName below goes with MW_DELIVER_CALLBACK and with
// one insert in notification_thread.
constexpr const char* threadsSourceFile = "lib_mw_esmar/Source/threads";
constexpr const char* threadsBaseName = "threads";

// One mutex orders the running flag against the two counts, so that exit_mw, once it has
// cleared the flag, knows that no new database user can slip in behind its wait.
struct lifetime_state
{
    // Guards both counts and the writes to the running flag and the current run.
    std::mutex mutex;
    // Notified whenever a count drops or the running flag changes, so waiters in
    // wait_for_middleware_idle and sleep_while_running check their predicates again.
    std::condition_variable changed;
    // Detached middleware threads started and not yet finished: raised before the std::thread
    // exists, lowered by thread_finished.
    int threads = 0;
    // Live database_user objects that found the middleware running when they were made.
    int users = 0;
};

lifetime_state& lifetime()
{
    // A function-local static, so the state exists on first use, whichever thread asks first.
    static lifetime_state state;
    return state;
}

// Written only by set_running, under the lifetime mutex; read without the mutex by is_running.
std::atomic<bool> runningFlag { false };

// Every start of the middleware begins a run of its own, and a middleware thread belongs to the
// run it was started in: a thread that outlasted its stop must not take the next start for its
// own and carry on beside that run's threads.
std::atomic<std::uint64_t> currentRun { 0 };
// Set once at the top of each middleware thread's lambda; application threads keep 0 and follow
// the flag alone.
thread_local std::uint64_t threadRun = 0;   // 0: not a middleware thread

void thread_finished()
{
    auto& state = lifetime();
    // Lowering the count and notifying under the mutex lets a waiter in wait_for_middleware_idle
    // see the last thread end without a lost wakeup.
    std::lock_guard<std::mutex> lock (state.mutex);
    --state.threads;
    state.changed.notify_all();
}

} // namespace

//==============================================================================
bool start_middleware_thread (std::function<void()> body, const char* name)
{
    // A thread started by a middleware thread joins its starter's run, even once a new one began.
    std::uint64_t run = threadRun;

    {
        auto& state = lifetime();
        std::lock_guard<std::mutex> lock (state.mutex);
        // The count rises before the thread exists, so a waiter cannot see zero between this call
        // and the thread's first step.
        ++state.threads;

        // A caller that is not a middleware thread takes the current run; reading it under the
        // mutex orders it against the increment in set_running.
        if (run == 0)
            run = currentRun.load();
    }

    // std::thread's constructor throws std::system_error when no thread can be made; the catch
    // undoes the count.
    try
    {
        std::thread ([work = std::move (body), name, run]() mutable {
            // Stored in the new thread's thread_local, so is_running in that thread compares
            // against its own run.
            threadRun = run;
            set_current_thread_name (name);
            work();
            work = nullptr;   // whatever the body holds goes before the thread counts as ended
            thread_finished();
        }).detach();
    }
    catch (...)
    {
        thread_finished();
        // False tells the caller the body never ran; it was destroyed with the lambda that held
        // it.
        return false;
    }

    return true;
}

int middleware_thread_count()
{
    auto& state = lifetime();
    std::lock_guard<std::mutex> lock (state.mutex);
    // A snapshot only: the count can change as soon as the lock is released.
    return state.threads;
}

bool wait_for_middleware_idle (std::chrono::milliseconds bound)
{
    auto& state = lifetime();
    std::unique_lock<std::mutex> lock (state.mutex);
    // The predicate is checked before any wait, so this returns true at once when already idle,
    // and false only if bound passes with a thread or a user still counted.
    return state.changed.wait_for (lock, bound, [&state] { return state.threads == 0 && state.users == 0; });
}

void set_running (bool shouldRun)
{
    auto& state = lifetime();
    std::lock_guard<std::mutex> lock (state.mutex);

    // Each start increments the run before raising the flag. Example: threads of run 1 outlive a
    // stop; the next start makes the run 2, and their threadRun of 1 no longer matches, so
    // is_running stays false for them though the flag is true again.
    if (shouldRun)
        ++currentRun;

    runningFlag.store (shouldRun);
    // Wakes sleep_while_running, so a stop ends its wait at once, and wakes
    // wait_for_middleware_idle to look again.
    state.changed.notify_all();
    wake_all_waiters();
}

bool sleep_while_running (std::chrono::milliseconds duration)
{
    auto& state = lifetime();
    std::unique_lock<std::mutex> lock (state.mutex);
    // Returns false as soon as a stop arrives, or true when the whole duration passed while still
    // running; the caller's own run counts through is_running.
    state.changed.wait_for (lock, duration, [] { return ! is_running(); });
    return is_running();
}

bool is_running()
{
    // A middleware thread runs only while its own run is current; any other thread follows the
    // flag alone.
    return runningFlag.load() && (threadRun == 0 || threadRun == currentRun.load());
}

database_user::database_user()
{
    auto& state = lifetime();
    std::lock_guard<std::mutex> lock (state.mutex);

    // Checked under the same mutex that set_running takes, so a user is counted either before the
    // flag is cleared or not at all.
    if (is_running())
    {
        ++state.users;
        // isActive records that this object was counted, so only counted objects lower the count
        // in the destructor.
        isActive = true;
    }
}

database_user::~database_user()
{
    // An object made while stopped was never counted and leaves the count alone.
    if (! isActive)
        return;

    auto& state = lifetime();
    std::lock_guard<std::mutex> lock (state.mutex);
    // Notifying lets wait_for_middleware_idle return as soon as the last user goes.
    --state.users;
    state.changed.notify_all();
}

//==============================================================================
namespace
{
/** The statements of a thread that drains one queue table: its oldest row (rows of one second
    share a date, so the rowid keeps them in the order they were queued), that row's removal, and
    the thread's end flag. False when any of them could not be prepared.
*/
bool prepare_queue_drain (const char* function, const std::string& table, const std::string& endFlag, sqlite3_stmt*& select,
                          sqlite3_stmt*& remove, sqlite3_stmt*& mark)
{
    auto* database = get_database();
    // Example: table "callbacks" and flag "callback_thread" give "SELECT rowid,* FROM callbacks
    // ORDER BY date ASC, rowid ASC;" and "UPDATE global_threads_terminated SET
    // callback_thread=1;".
    const bool selectReady = prepare_statement (database, "SELECT rowid,* FROM " + table + " ORDER BY date ASC, rowid ASC;", &select)
                             == SQLITE_OK;
    const bool removeReady = prepare_statement (database, "DELETE FROM " + table + " WHERE rowid=?;", &remove) == SQLITE_OK;
    const bool markReady = prepare_statement (database, "UPDATE global_threads_terminated SET " + endFlag + "=1;", &mark) == SQLITE_OK;

    if (! markReady)
        MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_prepare_v2() error " + database_error_message(), 20);

    // All three preparations are attempted whatever the earlier ones returned, and the caller's
    // finalizer takes whichever were made.
    return selectReady && removeReady && markReady;
}
} // namespace

//==============================================================================
void callback_thread()
{
    static constexpr const char* function = "callback_thread";

    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* mark = nullptr;
    const statement_list statements { &select, &remove, &mark };
    // The finalizer covers every way out; the explicit finalize below runs before the exit
    // notification.
    finalize_on_exit finalizer (statements);

    if (prepare_queue_drain (function, "callbacks", "callback_thread", select, remove, mark))
    {
        while (is_running())
        {
            // Reset at the top of each pass, so no step from the last pass stays open.
            reset_statements (statements);
            // One poll period passes before each look, so rows are delivered at most one per loop
            // pass.
            sleep_one_poll_period();

            // The count is read before the select, so a row queued after an empty select has
            // already raised the count past seen, and the wait returns.
            const auto seen = change_count (mw_change::callbacks);

            if (step_statement (select) != SQLITE_ROW)
            {
                // Nothing queued: sleep until a log row arrives rather than look every tick.
                reset_statements (statements);
                wait_for_change ({ { mw_change::callbacks, seen } }, idle_look_bound);
                continue;
            }

            // Column 0 is the rowid the select prepends; columns 2 to 8 are passed on, and column
            // 1 is not.
            const auto rowid = sqlite3_column_int64 (select, 0);
            deliver_callback (column_text (select, 2), column_text (select, 3), column_text (select, 4),
                              column_text (select, 5), column_text (select, 6), sqlite3_column_int (select, 7),
                              sqlite3_column_int (select, 8) != 0);

            // This thread is the table's only reader: its own failures bypass the table.
            if (bind_int64_parameter (remove, 1, rowid) != SQLITE_OK)
                MW_DELIVER_CALLBACK (threadsBaseName, function, "sqlite3_bind_int() error " + database_error_message(), 100);
            else if (step_statement (remove) != SQLITE_DONE)
                MW_DELIVER_CALLBACK (threadsBaseName, function, "sqlite3_step() error " + database_error_message(), 100);
        }
    }

    // Runs after the loop ends and also when preparation failed, as long as mark was prepared.
    if (mark != nullptr && step_statement (mark) != SQLITE_DONE)
        MW_DELIVER_CALLBACK (threadsBaseName, function, "sqlite3_step() error " + database_error_message(), 50);

    finalize_statements (statements);
    // The exit notification goes out last, after every statement is finalized.
    deliver_notification (lib_notification (0, {}, NOTIFICATION_EXIT_CALLBACK_THREAD, nullptr));
}


//==============================================================================
namespace
{
// Device threads whose body has not returned: raised before the start, lowered when the body
// returns or the start fails.
std::atomic<int> deviceThreads { 0 };
// Scan passes finished by scan_thread, read through completed_scans.
std::atomic<int> scansDone { 0 };
// Held by the scan around a device row's removal and by the receive thread around its failure
// report, so the two never interleave.
std::mutex deviceRemovals;

// Sizes of send_thread's GET and SET queue arrays; keys run from 0 to count minus one and index
// get_command_names and set_command_names through at().
constexpr int getKeyCount = 33;
constexpr int setKeyCount = 26;

std::string device_label (int device, const std::string& serialNumber)
{
    // Example: a device whose product name is X with serial 123 gives "(X,123)".
    return "(" + std::string (Corvane::HW::GetProductName (device)) + "," + serialNumber + ")";
}

/** Prepares a statement on a device's row: parameter 1 the device code, 2 the serial number. */
bool prepare_device_statement (const char* function, const std::string& sql, sqlite3_stmt** slot, int device,
                               const std::string& serialNumber)
{
    bool ok = true;

    if (prepare_statement (get_database(), sql, slot) != SQLITE_OK)
    {
        MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_prepare_v2() error " + database_error_message(), 0);
        ok = false;
    }

    // The binds are tried even after a failed prepare; when the slot is null they are skipped and
    // the bind message is logged as well.
    if (*slot == nullptr || bind_int_parameter (*slot, 1, device) != SQLITE_OK
        || bind_text_parameter (*slot, 2, serialNumber.c_str()) != SQLITE_OK)
    {
        MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_bind() error " + database_error_message(), 0);
        ok = false;
    }

    return ok;
}

/** check_if_device_exist for a thread that asks every tick: the query is prepared once. */
class device_check
{
public:
    device_check (int device, const std::string& serialNumber)
    {
        // A failed prepare or bind finalizes the statement at once, rather than keep a half-bound
        // query.
        if (prepare_statement (get_database(), "SELECT device FROM devices WHERE device=? AND serial_number = ? AND has_error=0;", &select)
                != SQLITE_OK
            || bind_int_parameter (select, 1, device) != SQLITE_OK || bind_text_parameter (select, 2, serialNumber.c_str()) != SQLITE_OK)
        {
            finalize_statements ({ &select });
        }
    }

    ~device_check() { finalize_statements ({ &select }); }

    device_check (const device_check&) = delete;
    device_check& operator= (const device_check&) = delete;

    /** True while the device has its row and no error; logs as check_if_device_exist does. */
    bool exists()
    {
        // A query that could not be made reads as no device, so the threads that ask leave their
        // loops.
        if (select == nullptr)
            return false;

        const bool found = step_statement (select) == SQLITE_ROW;
        // Reset after every step, so the same bound statement runs again on the next call.
        sqlite3_reset (select);

        // A missing row is logged under check_if_device_exist's own source and function names.
        if (! found)
            MW_INSERT_CALLBACK ("lib_mw_esmar/Source/common", "check_if_device_exist", "sqlite3_step() " + database_error_message(), 0);

        return found;
    }

private:
    sqlite3_stmt* select = nullptr;
};

/** A stored value copied out of its row, so the row's statement can be reset before the send. */
std::vector<std::uint8_t> column_bytes (sqlite3_stmt* statement, int column)
{
    const auto* bytes = static_cast<const std::uint8_t*> (sqlite3_column_blob (statement, column));
    const int length = sqlite3_column_bytes (statement, column);
    // A null or empty value gives an empty vector and never copies from a null pointer.
    return bytes != nullptr && length > 0 ? std::vector<std::uint8_t> (bytes, bytes + length) : std::vector<std::uint8_t> {};
}

/** The GET request parameters stored in a row's value; a parameter that does not read is 0. */
int read_request_parameters (request_parameters kind, const std::vector<std::uint8_t>& value, int* parameters)
{
    corvane::shared::Deserializer reader { value.data(), value.size(), 0 };

    // Returns how many parameters the request carries, whether or not they read; parameters must
    // hold at least two ints. Example: byte_then_short with a one-byte value sets the byte, sets
    // the short to 0 and returns 2.
    switch (kind)
    {
        case request_parameters::none:
            return 0;

        case request_parameters::one_byte:
        {
            std::uint8_t index = 0;
            parameters[0] = reader.Read (index).ok() ? index : 0;
            return 1;
        }

        case request_parameters::one_word:
        {
            std::uint32_t index = 0;
            parameters[0] = reader.Read (index).ok() ? static_cast<int> (index) : 0;
            return 1;
        }

        case request_parameters::byte_then_short:
        {
            std::uint8_t first = 0;
            std::uint16_t second = 0;
            const bool firstRead = reader.Read (first).ok();
            parameters[0] = firstRead ? first : 0;
            // The short is read only after the byte has read, so a failed first read leaves both
            // at 0.
            parameters[1] = firstRead && reader.Read (second).ok() ? second : 0;
            return 2;
        }
    }

    // Reached only for a value outside the listed enumerators.
    return 0;
}

/** Marks a device whose send thread cannot serve it as failed, and tells the application. */
void mark_send_failure (int device, const std::string& serialNumber)
{
    static constexpr const char* function = "send_thread";
    sqlite3_stmt* mark = nullptr;
    finalize_on_exit finalizer ({ &mark });

    // has_error=2 marks a send failure; at stop, scan_thread reports rows with 2 as write errors
    // and other nonzero values as read errors.
    if (prepare_device_statement (function, "UPDATE devices set has_error=2 WHERE device=? AND serial_number=?;", &mark, device,
                                  serialNumber)
        && step_statement (mark) != SQLITE_DONE)
        MW_INSERT_CALLBACK (threadsSourceFile, function,
                            "sqlite3_step(update_has_error_devices_stmt) error " + database_error_message(), 0);

    // The application is notified even when the update could not be prepared or run.
    insert_notification (lib_notification (device, serialNumber, NOTIFICATION_SP_BLOCKING_WRITE_ERROR, nullptr));
}
} // namespace

std::unique_lock<std::mutex> lock_device_removals()
{
    // The returned lock holds the mutex until it is destroyed; callers keep it for the whole
    // removal or report.
    return std::unique_lock<std::mutex> (deviceRemovals);
}

bool start_device_thread (std::function<void()> body, const char* name)
{
    // Raised before the start, so device_thread_count never misses a thread that has not begun.
    ++deviceThreads;

    const bool started = start_middleware_thread ([work = std::move (body)]() mutable {
        work();
        // Lowered when the body returns, before thread_finished lowers the middleware count.
        --deviceThreads;
    }, name);

    // On a failed start the body never ran, so the count is undone here.
    if (! started)
        --deviceThreads;

    return started;
}

int device_thread_count()
{
    return deviceThreads.load();
}

int completed_scans()
{
    return scansDone.load();
}

//==============================================================================
void send_thread (int device, std::string serial_number, std::string /*port_name*/)
{
    static constexpr const char* function = "send_thread";
    const auto label = device_label (device, serial_number);

    MW_INSERT_CALLBACK (threadsSourceFile, function, "send_thread" + label + " started", 0);

    struct queue_statements
    {
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* remove = nullptr;
        sqlite3_stmt* insert = nullptr;
    };

    // One group of statements per GET and SET key; GET keys use no insert.
    std::array<queue_statements, getKeyCount> gets {};
    std::array<queue_statements, setKeyCount> sets {};
    sqlite3_stmt* ended = nullptr;
    statement_list statements;

    for (auto& g : gets)
        statements.insert (statements.end(), { &g.select, &g.remove });

    for (auto& s : sets)
        statements.insert (statements.end(), { &s.select, &s.remove, &s.insert });

    statements.push_back (&ended);
    // The list holds every statement pointer, 33×2 + 26×3 + 1 = 145, so one reset or finalize
    // covers them all.
    finalize_on_exit finalizer (statements);

    // Every preparation is attempted and every failure logged before canServe decides whether the
    // device is served.
    bool canServe = true;

    for (int key = 0; key < getKeyCount; ++key)
    {
        const auto& name = get_command_names.at (key);

        if (const int result = prepare_get (device, serial_number, name, &gets[key].select, &gets[key].remove); result != RESULTLIST_OK)
        {
            MW_INSERT_CALLBACK (threadsSourceFile, function, "prepare_get(" + name + ") error " + result_name (result), 0);
            canServe = false;
        }
    }

    for (int key = 0; key < setKeyCount; ++key)
    {
        const auto& name = set_command_names.at (key);

        if (const int result = prepare_set (device, serial_number, name, &sets[key].select, &sets[key].remove, &sets[key].insert);
            result != RESULTLIST_OK)
        {
            MW_INSERT_CALLBACK (threadsSourceFile, function, "prepare_set(" + name + ") error " + result_name (result), 0);
            canServe = false;
        }
    }

    // canServe stands on the right of &&, so this preparation runs even after an earlier failure.
    canServe = prepare_device_statement (function, "UPDATE device_threads_terminated SET send_thread=1 WHERE device=? AND serial_number=?;",
                                         &ended, device, serial_number)
               && canServe;

    const auto tables = build_command_tables (device);
    // When served is false the thread keeps checking the registration but never steps its queues.
    const bool served = is_routed_device (device);

    // A device that no thread sends for would let every command time out: it is failed, and said so.
    if (! canServe)
        mark_send_failure (device, serial_number);

    // Set only when the device left the registry, so the reason can be logged after the loop.
    bool leftByDeviceCheck = false;

    // A device with nothing to send sleeps until a queue table or the device registry changes;
    // while it sends it keeps the tick. Its registration is looked up again only when the
    // registry changed, not every tick.
    bool sentLastTick = true;
    // sentLastTick and lookNow start true: the first pass sleeps one poll period, then checks the
    // registration and scans every queue.
    bool lookNow = true;
    std::uint64_t seenRequests = change_count (mw_change::requests);
    std::uint64_t seenDevices = change_count (mw_change::devices);
    device_check registered (device, serial_number);

    while (canServe)
    {
        // While sending, or once stopped, the thread keeps the fixed tick. The loop ends only
        // through the registry check, so after a stop it ends once the device's row is gone.
        if (sentLastTick || ! is_running())
            std::this_thread::sleep_for (std::chrono::milliseconds (get_poll_period()));
        else
            lookNow = ! wait_for_change ({ { mw_change::requests, seenRequests }, { mw_change::devices, seenDevices } },
                                         idle_look_bound);

        if (const auto devices = change_count (mw_change::devices); lookNow || devices != seenDevices)
        {
            // Example: seenDevices is 4 and the count is now 5; the row is looked up once and
            // seenDevices becomes 5.
            seenDevices = devices;

            if (! registered.exists())
            {
                leftByDeviceCheck = true;
                break;
            }
        }

        // An unrouted device goes back to waiting with its queued rows left in place.
        if (! served)
            continue;

        const auto requests = change_count (mw_change::requests);

        // An idle pass with no forced look and no request change has nothing new to send.
        if (! sentLastTick && ! lookNow && requests == seenRequests)
            continue;

        lookNow = false;
        seenRequests = requests;
        sentLastTick = false;
        // Every select starts from its first row, so each key looks at the head of its own queue.
        reset_statements (statements);

        for (int key = 0; key < getKeyCount; ++key)
        {
            auto& queue = gets[key];

            // At most one row per key is sent per pass.
            if (step_statement (queue.select) != SQLITE_ROW)
                continue;

            sentLastTick = true;

            // Column 5 holds the stored request value, copied so that the reset below cannot
            // invalidate it.
            const auto value = column_bytes (queue.select, 5);
            sqlite3_reset (queue.select);

            int parameters[2] = {};
            // The count tells send_request_command how many of the two parameters mean something;
            // unused ones stay 0.
            const int count = read_request_parameters (get_request_parameters (device, key), value, parameters);
            const auto entry = tables.get_command (key);
            const auto& name = get_command_names.at (key);

            // The command's channel, host and request id come from its table word, and
            // queue.remove is handed over with the row.
            if (const int result = send_request_command (device, serial_number, word_channel (entry.word), word_host (entry.word),
                                                         word_request_id (entry.word), entry.reply_id, queue.remove, name,
                                                         count, parameters[0], parameters[1]);
                result != RESULTLIST_OK)
                MW_INSERT_CALLBACK (threadsSourceFile, function, "send_request_command(" + name + ") error " + result_name (result), 0);
        }

        for (int key = 0; key < setKeyCount; ++key)
        {
            auto& queue = sets[key];

            if (step_statement (queue.select) != SQLITE_ROW)
                continue;

            const auto value = column_bytes (queue.select, 5);
            sqlite3_reset (queue.select);

            const auto* decode = find_set_decode (device, key);

            // A null decode means this model has no such SET command.
            if (decode == nullptr)
                continue;   // not this model's command: the row waits, its caller times out

            // Only rows that are decoded count as sending, so a queue holding only unsupported
            // rows still lets the thread go idle.
            sentLastTick = true;

            const auto& name = set_command_names.at (key);
            const auto word = tables.set_command (key);
            corvane::shared::Deserializer reader { value.data(), value.size(), 0 };
            corvane::shared::ErrorStatus status;
            int result = RESULTLIST_OK;

            // Each row decodes into a fresh structure, from its own bytes only.
            if (decode->two_numbers)
            {
                // The second number is read only when the first has read, and the two go out as
                // plain values with a count of 2.
                std::uint32_t first = 0, second = 0;
                status = reader.Read (first);

                if (status.ok())
                    status = reader.Read (second);

                if (status.ok())
                    result = send_set_command (device, serial_number, word_channel (word), word_request_id (word), word_host (word),
                                               queue.remove, queue.insert, name, 2, first, second);
            }
            else
            {
                // make_message builds the structure for this kind, and kind->read fills it from
                // the row's bytes; it goes out as one structure with a count of 1.
                auto structure = make_message (*decode->kind);
                status = decode->kind->read (reader, structure.get());

                if (status.ok())
                    result = send_set_command (device, serial_number, word_channel (word), word_request_id (word), word_host (word),
                                               queue.remove, queue.insert, name, 1, structure.get());
            }

            if (! status.ok())
            {
                // A payload that does not decode is never sent: its row goes, its caller times out.
                MW_INSERT_CALLBACK (threadsSourceFile, function,
                                    "deserializer.Read() error " + std::string (corvane::shared::ErrorStatus::GetText (status))
                                        + " " + name,
                                    0);

                // Only an undecodable row is deleted here; rows that went to send_set_command are
                // left to it with queue.remove.
                if (step_statement (queue.remove) != SQLITE_DONE)
                    MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_step(delete_stmt) error " + database_error_message(), 0);
            }
            else if (result != RESULTLIST_OK)
            {
                MW_INSERT_CALLBACK (threadsSourceFile, function, "send_request_command(" + name + ") error " + result_name (result), 0);
            }
        }
    }

    // Logged after the loop with the database's message, as check_if_device_exist does.
    if (leftByDeviceCheck)
        MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_step() " + database_error_message(), 0);

    // Reset first, so no statement is mid-step when the end flag is written.
    reset_statements (statements);

    // Skipped when ended was never prepared; the device's send_thread flag then stays unset.
    if (ended != nullptr && step_statement (ended) != SQLITE_DONE)
        MW_DELIVER_CALLBACK (threadsBaseName, function, "sqlite3_step() error " + database_error_message(), 50);

    finalize_statements (statements);
    // The closing message is delivered only after every statement is finalized.
    MW_DELIVER_CALLBACK (threadsBaseName, function, "send_thread" + label + " end", 100);
}

//==============================================================================
void recv_thread (int device, std::string serial_number, std::string /*port_path*/)
{
    static constexpr const char* function = "recv_thread";
    const auto label = device_label (device, serial_number);

    // Bytes gather from offset 0 up to fill, and split_frames is given the whole filled span each
    // time.
    std::vector<std::uint8_t> buffer (hdlc_max_frame, 0);
    int fill = 0;

    MW_INSERT_CALLBACK (threadsSourceFile, function, "recv_thread" + label + " start", 0);

    sqlite3_stmt* failed = nullptr;
    sqlite3_stmt* ended = nullptr;
    const statement_list statements { &failed, &ended };
    finalize_on_exit finalizer (statements);

    // has_error=1 marks a read failure; at stop, scan_thread reports it as such.
    bool ready = prepare_device_statement (function, "UPDATE devices set has_error=1 WHERE device=? AND serial_number=?;", &failed,
                                           device, serial_number);
    // The second preparation runs whatever the first returned; ready needs both.
    ready = prepare_device_statement (function, "UPDATE device_threads_terminated SET recv_thread=1 WHERE device=? AND serial_number=?;",
                                      &ended, device, serial_number)
            && ready;

    // May be null. Every use below checks it: a null port reads as -1 and ends the loop with "Port
    // is not open".
    const auto port = find_serial_port (serial_number);

    if (ready)
    {
        // The device's frames are parsed in arrival order by its own worker, which ends with this thread.
        frame_parser_queue parsers (device, serial_number);
        device_check registered (device, serial_number);
        // Each complete frame is moved into the parser queue; the device code and serial arguments
        // are not used here.
        const frame_sink toParser = [&parsers] (int, const std::string&, std::vector<std::uint8_t> frame) {
            parsers.push (std::move (frame));
        };

        // The thread sleeps in the port until bytes or a hang-up arrive or the registry changes
        // (which interrupts the wait); only then is the registration looked up again.
        bool firstTick = true;
        // firstTick forces the first lookup, so this starting value is never compared.
        std::uint64_t seenDevices = 0;

        for (;;)
        {
            // An open port waits up to idle_look_bound for input; without one the thread sleeps
            // one poll period.
            if (port != nullptr && port->isOpen())
                port->waitReadable (static_cast<int> (idle_look_bound.count()));
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (get_poll_period()));

            if (const auto devices = change_count (mw_change::devices); firstTick || devices != seenDevices)
            {
                firstTick = false;
                seenDevices = devices;

                if (! registered.exists())
                {
                    MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_step() " + database_error_message(), 0);
                    break;
                }
            }

            // Reads only into the free tail, so count is at most buffer.size() minus fill.
            const int count = port != nullptr ? port->read (buffer.data() + fill, static_cast<int> (buffer.size()) - fill) : -1;

            // A read of 0 bytes takes neither branch, and the loop waits again.
            if (count > 0)
            {
                fill += count;
                split_frames (device, serial_number, buffer.data(), fill, toParser);

                // A full buffer without a closing flag would take nothing more from the device.
                if (fill >= static_cast<int> (buffer.size()))
                {
                    // drop_unfinished_frame returns how many bytes it discarded, which goes into
                    // the log.
                    const int dropped = drop_unfinished_frame (buffer.data(), fill);
                    MW_INSERT_CALLBACK (threadsSourceFile, function,
                                        "receive buffer full without a frame end, " + std::to_string (dropped) + " bytes dropped", 0);
                }
            }
            else if (count < 0)
            {
                // Without a port there is no error text of its own, and the counter is logged as
                // 0.
                const std::string reason = port != nullptr ? port->lastError() : std::string ("Port is not open");
                MW_INSERT_CALLBACK (threadsSourceFile, function,
                                    reason + " byte, error " + std::to_string (count) + " counter " + std::to_string (port != nullptr ? fill : 0),
                                    0);

                // An unplug closes the port as the scan removes the device: the failure is
                // reported only while the device is still registered, so it never reaches the
                // application after the connected list that already removed the device.
                const auto removals = lock_device_removals();

                // The lock is held through the check, the has_error update and the notification.
                if (registered.exists())
                {
                    if (step_statement (failed) != SQLITE_DONE)
                        MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_step() " + database_error_message(), 0);

                    insert_notification (lib_notification (device, serial_number, NOTIFICATION_SP_BLOCKING_READ_ERROR, nullptr));
                }

                // Any read error ends the thread, whether the device is still registered or not.
                break;
            }
        }
    }

    reset_statements (statements);

    // Skipped when ended was never prepared; the device's recv_thread flag then stays unset.
    if (ended != nullptr && step_statement (ended) != SQLITE_DONE)
        MW_DELIVER_CALLBACK (threadsBaseName, function, "sqlite3_step() error " + database_error_message(), 50);

    finalize_statements (statements);
    MW_DELIVER_CALLBACK (threadsBaseName, function, "recv_thread" + label + " end", 0);
}

//==============================================================================
void scan_thread()
{
    static constexpr const char* function = "scan_thread";

    sqlite3_stmt* failedDevices = nullptr;
    sqlite3_stmt* runningThreads = nullptr;
    sqlite3_stmt* unchecked = nullptr;
    sqlite3_stmt* uncheckAll = nullptr;
    sqlite3_stmt* markEnded = nullptr;
    sqlite3_stmt* removeDevice = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    const statement_list statements { &failedDevices, &runningThreads, &unchecked, &uncheckAll, &markEnded, &removeDevice, &removeAll };
    finalize_on_exit finalizer (statements);

    // Each entry is a statement slot, its SQL and the number logged with its preparation error.
    const std::tuple<sqlite3_stmt**, const char*, int> preparations[] = {
        { &failedDevices, "SELECT device,serial_number,path,has_error FROM devices WHERE has_error!=0;", 10 },
        { &runningThreads, "SELECT COUNT(*) FROM device_threads_terminated WHERE send_thread=0 OR recv_thread=0;", 10 },
        { &unchecked, "SELECT device,serial_number,path FROM devices WHERE checked=0;", 10 },
        { &uncheckAll, "UPDATE devices SET checked=0;", 20 },
        { &markEnded, "UPDATE global_threads_terminated SET scan_thread=1;", 20 },
        { &removeDevice, "DELETE FROM devices WHERE device=? AND serial_number=?;", 30 },
        { &removeAll, "DELETE FROM devices;", 40 },
    };

    bool ready = true;

    // All seven are attempted. Any failure keeps the scan loop from running, but the shutdown
    // steps below still run for the statements that were prepared.
    for (const auto& [slot, sql, progress] : preparations)
    {
        if (prepare_statement (get_database(), sql, slot) != SQLITE_OK)
        {
            MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_prepare_v2() error " + database_error_message(), progress);
            ready = false;
        }
    }

    const auto services = get_mw_services();
    const auto roots = get_mw_platform_roots();
    const auto watch = build_watch_list (get_device_codes());
    const auto scanPeriod = std::chrono::milliseconds (get_mw_timing().scan_period_ms);

    // The latest failure of each found port, so a port that keeps failing is logged once per change.
    std::map<std::pair<std::string, std::string>, int> portFailures;

    bool firstScan = true;
    // The ports' hardware ids are logged on every pass until one finds a port, then no more.
    bool dumpPorts = true;
    std::vector<serial_port_info> found;
    std::vector<corvane::shared::connected_device> connected;

    // Refreshes connected before each notification, which carries its address.
    const auto notify_connected = [&connected] (int device, const std::string& serialNumber) {
        get_connected_devices (connected);
        insert_notification (lib_notification (device, serialNumber, NOTIFICATION_GET_CONNECTED, &connected));
    };

    while (ready && is_running())
    {
        // The first pass scans at once; later ones wait a scan period and leave the loop when the
        // middleware stops.
        if (! firstScan && ! sleep_while_running (scanPeriod))
            break;

        firstScan = false;

        // With scanning turned off the thread still waits out each period until stopped.
        if (! services.scan_devices)
            continue;

        reset_statements (statements);

        // Every row starts unchecked; rows still unchecked after the adds are taken as gone and
        // removed below.
        if (step_statement (uncheckAll) != SQLITE_DONE)
        {
            MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_step() error " + database_error_message(), 50);
            // A failed reset of the marks skips the whole pass, with its adds and removals.
            continue;
        }

        found.clear();
        bool anyFound = false;

        if (dumpPorts)
        {
            std::vector<std::string> hardwareIds;
            anyFound = list_serial_ports (roots, watch, &found, &hardwareIds);

            if (anyFound)
            {
                MW_INSERT_CALLBACK (threadsSourceFile, function, "dump_port: " + join_strings (hardwareIds), 0);
                dumpPorts = false;
            }
        }
        else
        {
            anyFound = list_serial_ports (roots, watch, &found, nullptr);
        }

        if (anyFound)
        {
            for (const auto& port : found)
            {
                const auto kind = device_of_product_id (port.pid);
                const auto key = std::make_pair (port.port_name, port.serial_number);
                const auto previous = portFailures.find (key);
                const bool failedBefore = previous != portFailures.end();

                // The last argument is true only for a port with no failure on record.
                const int result = add_device (kind.device_code, port.serial_number, port.port_name, kind.registration_type,
                                               ! failedBefore);

                // Example: a port that fails with result A logs once; failing again with A logs
                // nothing; a change to B logs again; success or "already open" clears the record.
                if (result == RESULTLIST_OK)
                {
                    portFailures.erase (key);
                    notify_connected (kind.device_code, port.serial_number);
                }
                else if (result == RESULTLIST_ERROR_DEVICE_ALREADY_OPEN)
                {
                    portFailures.erase (key);
                }
                else if (! failedBefore || previous->second != result)
                {
                    portFailures[key] = result;
                    MW_INSERT_CALLBACK (threadsSourceFile, function,
                                        "add_device(" + std::string (Corvane::HW::GetProductName (kind.device_code)) + "," + port.serial_number + ") error",
                                        30);
                }
            }
        }

        // Ports that are gone take their failure record with them: when they come back they are new.
        for (auto it = portFailures.begin(); it != portFailures.end();)
        {
            const bool present = std::any_of (found.begin(), found.end(), [&it] (const serial_port_info& port) {
                return port.port_name == it->first.first && port.serial_number == it->first.second;
            });
            // The iterator moves on through std::next or the one erase returns, so an erase never
            // leaves it dangling.
            it = present ? std::next (it) : portFailures.erase (it);
        }

        // Each row still unchecked is a device that no port matched on this pass.
        while (step_statement (unchecked) == SQLITE_ROW)
        {
            const int device = sqlite3_column_int (unchecked, 0);
            const auto serialNumber = column_text (unchecked, 1);
            // The removal lock is held through the delete and the notification, so a receive
            // thread's failure report comes wholly before or wholly after them.
            const auto removals = lock_device_removals();

            if (bind_int_parameter (removeDevice, 1, device) != SQLITE_OK
                || bind_text_parameter (removeDevice, 2, serialNumber.c_str()) != SQLITE_OK)
                MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_bind_int() error " + database_error_message(), 80);
            else if (step_statement (removeDevice) != SQLITE_DONE)
                MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_bind_int() error " + database_error_message(), 90);

            erase_serial_port (serialNumber);
            // Reset so the next row can be bound again.
            sqlite3_reset (removeDevice);
            // Device code 0 with the serial reports the removal, and the list sent is the one read
            // after the delete.
            notify_connected (0, serialNumber);
        }

        ++scansDone;
    }

    // Reset ends any open steps before the shutdown queries run.
    reset_statements (statements);

    // Devices that failed are reported before every device is taken down.
    while (failedDevices != nullptr && step_statement (failedDevices) == SQLITE_ROW)
    {
        // has_error 2 comes from a send failure; any other nonzero value is reported as a read
        // failure.
        const int code = sqlite3_column_int (failedDevices, 3) == 2 ? NOTIFICATION_SP_BLOCKING_WRITE_ERROR
                                                                     : NOTIFICATION_SP_BLOCKING_READ_ERROR;
        insert_notification (lib_notification (sqlite3_column_int (failedDevices, 0), column_text (failedDevices, 1), code, nullptr));
    }

    if (removeAll != nullptr && step_statement (removeAll) != SQLITE_DONE)
        MW_INSERT_CALLBACK (threadsSourceFile, function, "sqlite3_step() error " + database_error_message(), 100);

    // Deleting the rows deleted the threads' rows too: their end is counted in memory.
    const auto interval = std::chrono::milliseconds (get_mw_timing().device_end_try_interval_ms);
    // At most 20 tries of device_end_try_interval_ms each. Example: the device threads end during
    // the third try, so remaining is logged as 17.
    int remaining = 20;
    bool allEnded = false;

    while (remaining > 0 && ! allEnded)
    {
        std::this_thread::sleep_for (interval);

        if (runningThreads != nullptr)
        {
            step_statement (runningThreads);
            sqlite3_reset (runningThreads);
        }

        --remaining;
        // The in-memory count decides, since the threads' rows are gone.
        allEnded = device_thread_count() == 0;
    }

    MW_DELIVER_CALLBACK (threadsBaseName, function,
                         "device_thread_terminated " + std::string (allEnded ? "ok" : " not ok") + ", max_counter "
                             + std::to_string (remaining),
                         100);

    // Skipped when markEnded was never prepared.
    if (markEnded != nullptr && step_statement (markEnded) != SQLITE_DONE)
        MW_DELIVER_CALLBACK (threadsBaseName, function, "sqlite3_step() error " + database_error_message(), 50);

    finalize_statements (statements);
    // Delivered last, after the statements are finalized.
    deliver_notification (lib_notification (0, {}, NOTIFICATION_EXIT_SCAN_THREAD, nullptr));
}

//==============================================================================
void notification_thread()
{
    static constexpr const char* function = "notification_thread";

    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* mark = nullptr;
    const statement_list statements { &select, &remove, &mark };
    finalize_on_exit finalizer (statements);

    // Drains the notifications table the same way callback_thread drains callbacks.
    const bool ready = prepare_queue_drain (function, "notifications", "notification_thread", select, remove, mark);
    // With delivery off, queued rows stay in place and the thread only waits on changes until
    // stopped.
    const bool delivering = get_mw_services().deliver_notifications;

    while (ready && is_running())
    {
        reset_statements (statements);
        std::this_thread::sleep_for (std::chrono::milliseconds (get_poll_period()));

        // Read before the select, so a row queued after an empty select still ends the wait below.
        const auto seen = change_count (mw_change::notifications);

        if (! delivering || step_statement (select) != SQLITE_ROW)
        {
            // Nothing to deliver: sleep until a notification row arrives rather than look every tick.
            reset_statements (statements);
            wait_for_change ({ { mw_change::notifications, seen } }, idle_look_bound);
            continue;
        }

        const auto rowid = sqlite3_column_int64 (select, 0);
        const int device = sqlite3_column_int (select, 2);
        const auto serialNumber = column_text (select, 3);
        const int code = sqlite3_column_int (select, 4);
        const auto payload = column_bytes (select, 5);
        // Every column is copied out first, so the reset cannot invalidate what is delivered.
        sqlite3_reset (select);

        // Every row decodes into a fresh target, from its own bytes only.
        corvane::shared::Deserializer reader { payload.data(), payload.size(), 0 };
        corvane::shared::ErrorStatus status;
        corvane::shared::connected_device_list devices;
        // The empty target has a deleter that does nothing; make_message replaces it with one that
        // owns its message.
        message_ptr target (nullptr, [] (void*) {});
        // Stays null when neither branch applies.
        const void* data = nullptr;

        // A connected-list code decodes into the device list only for devices whose notifications
        // carry one.
        if (code == NOTIFICATION_GET_CONNECTED && notification_carries_device_list (device))
        {
            status = reader.Read (devices);
            data = &devices;
        }
        else if (const auto* kind = find_notification_kind (device, code))
        {
            target = make_message (*kind);
            status = kind->read (reader, target.get());
            data = target.get();
        }

        // A payload that does not decode is logged and not delivered.
        if (status.ok())
            deliver_notification (lib_notification (device, serialNumber, code, data));
        else
            MW_INSERT_CALLBACK (threadsBaseName, function,
                                "deserializer.Read() error " + std::string (corvane::shared::ErrorStatus::GetText (status)), 0);

        // The row is deleted whether or not delivery happened, so a payload that fails to decode
        // is not tried again.
        if (bind_int64_parameter (remove, 1, rowid) != SQLITE_OK)
            MW_DELIVER_CALLBACK (threadsBaseName, function, "sqlite3_bind_int() error " + database_error_message(), 100);
        else if (step_statement (remove) != SQLITE_DONE)
            MW_DELIVER_CALLBACK (threadsBaseName, function, "sqlite3_step() error " + database_error_message(), 100);
    }

    // Skipped when mark was never prepared; the notification_thread flag then stays unset.
    if (mark != nullptr && step_statement (mark) != SQLITE_DONE)
        MW_DELIVER_CALLBACK (threadsBaseName, function, "sqlite3_step() error " + database_error_message(), 50);

    finalize_statements (statements);
}
