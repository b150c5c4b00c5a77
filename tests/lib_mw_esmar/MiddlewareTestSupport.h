#pragma once

// Helpers for the middleware's tests: a recorder behind the two callbacks, fast timing, direct
// SQL on the middleware's connection, and a device side played by a test thread that answers
// queued requests with reply and completion rows.

#include "common.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace calyra::testing
{

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

/** Polls condition until it holds or the (generous) deadline passes. */
inline bool WaitUntil (const std::function<bool()>& condition, std::chrono::milliseconds deadline = 10s)
{
    const auto end = std::chrono::steady_clock::now() + deadline;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (1ms);
    }

    return true;
}

//==============================================================================
/** What reached the two callbacks. The callbacks are plain functions, so the store is static. */
class CallbackRecorder
{
public:
    struct Notification
    {
        int device = 0;
        std::string serial_number;
        int message = 0;
        bool hasData = false;
    };

    static void OnNotification (lib_notification notification)
    {
        std::lock_guard<std::mutex> lock (mutex());
        notifications().push_back ({ notification.device, notification.serial_number, notification.message, notification.data != nullptr });
    }

    static void OnLog (lib_callback record)
    {
        std::lock_guard<std::mutex> lock (mutex());
        logs().push_back (std::move (record));
    }

    static void Clear()
    {
        std::lock_guard<std::mutex> lock (mutex());
        notifications().clear();
        logs().clear();
    }

    static std::vector<Notification> Notifications()
    {
        std::lock_guard<std::mutex> lock (mutex());
        return notifications();
    }

    static std::vector<lib_callback> Logs()
    {
        std::lock_guard<std::mutex> lock (mutex());
        return logs();
    }

    static std::optional<lib_callback> FindLog (const std::string& function, const std::string& info)
    {
        for (const auto& record : Logs())
            if (record.function == function && record.info == info)
                return record;

        return std::nullopt;
    }

    static std::optional<lib_callback> FindLogStartingWith (const std::string& function, const std::string& prefix)
    {
        for (const auto& record : Logs())
            if (record.function == function && record.info.rfind (prefix, 0) == 0)
                return record;

        return std::nullopt;
    }

    /** Waits until the callback thread has delivered the record. */
    static std::optional<lib_callback> WaitForLog (const std::string& function, const std::string& info)
    {
        std::optional<lib_callback> found;
        WaitUntil ([&] { return (found = FindLog (function, info)).has_value(); });
        return found;
    }

    static std::optional<lib_callback> WaitForLogStartingWith (const std::string& function, const std::string& prefix)
    {
        std::optional<lib_callback> found;
        WaitUntil ([&] { return (found = FindLogStartingWith (function, prefix)).has_value(); });
        return found;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }

    static std::vector<Notification>& notifications()
    {
        static std::vector<Notification> n;
        return n;
    }

    static std::vector<lib_callback>& logs()
    {
        static std::vector<lib_callback> l;
        return l;
    }
};

//==============================================================================
/** A fast tick for the test's lifetime; the product's values come back afterwards. Commands keep
    long time-outs, so an answer that a loaded machine delays still arrives in time; a test that
    waits for a time-out asks for ShortTimeouts. The test plays the devices in the database itself:
    no scan registers or removes devices and queued notifications stay in their table, unless a
    test asks for the services again.
*/
class FastTiming
{
public:
    explicit FastTiming (bool scanDevices = false, bool deliverNotifications = false)
    {
        mw_services services;
        services.scan_devices = scanDevices;
        services.deliver_notifications = deliverNotifications;
        set_mw_services (services);

        mw_timing fast;
        fast.poll_period_ms = 1;
        fast.get_timeout_ms = 20000.0f;
        fast.set_timeout_ms = 20000.0f;
        fast.restart_wait_ms = 1000;
        fast.exit_try_interval_ms = 25;
        fast.thread_end_bound_ms = 10000;
        fast.scan_period_ms = 50;
        fast.device_end_try_interval_ms = 5;
        set_mw_timing (fast);
    }

    ~FastTiming()
    {
        set_mw_timing (mw_timing {});
        set_mw_services (mw_services {});
    }
};

/** Time-outs that pass quickly, for tests that wait for one. */
inline void ShortTimeouts()
{
    auto timing = get_mw_timing();
    timing.get_timeout_ms = 200.0f;
    timing.set_timeout_ms = 200.0f;
    timing.restart_wait_ms = 100;
    set_mw_timing (timing);
}

//==============================================================================
// Direct SQL on the middleware's connection.

inline bool Exec (const std::string& sql)
{
    return sqlite3_exec (get_database(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

inline long long QueryInt (const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    long long value = -1;

    if (sqlite3_prepare_v2 (get_database(), sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step (statement) == SQLITE_ROW)
        value = sqlite3_column_int64 (statement, 0);

    sqlite3_finalize (statement);
    return value;
}

/** The first column of the first row as bytes; nullopt for NULL or no row. */
inline std::optional<Bytes> QueryBlob (const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    std::optional<Bytes> value;

    if (sqlite3_prepare_v2 (get_database(), sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step (statement) == SQLITE_ROW
        && sqlite3_column_type (statement, 0) != SQLITE_NULL)
    {
        const auto* data = static_cast<const std::uint8_t*> (sqlite3_column_blob (statement, 0));
        value = Bytes (data, data + sqlite3_column_bytes (statement, 0));
    }

    sqlite3_finalize (statement);
    return value;
}

inline bool RegisterDevice (int device, const std::string& serialNumber, int hasError = 0)
{
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2 (get_database(),
                                  "INSERT INTO devices (device,serial_number,path,path_slave,checked,has_error) VALUES (?,?,'/dev/null',NULL,1,?);",
                                  -1, &statement, nullptr)
              == SQLITE_OK;
    ok = ok && sqlite3_bind_int (statement, 1, device) == SQLITE_OK
         && sqlite3_bind_text (statement, 2, serialNumber.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK
         && sqlite3_bind_int (statement, 3, hasError) == SQLITE_OK && sqlite3_step (statement) == SQLITE_DONE;
    sqlite3_finalize (statement);
    return ok;
}

/** Inserts one queue row for a device (value may be absent). */
inline bool InsertRow (const std::string& table, int device, const std::string& serialNumber, int type,
                       const std::optional<Bytes>& value = std::nullopt)
{
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2 (get_database(),
                                  ("INSERT INTO " + table + " (device,serial_number,type,value) VALUES (?,?,?,?);").c_str(), -1,
                                  &statement, nullptr)
              == SQLITE_OK;
    ok = ok && sqlite3_bind_int (statement, 1, device) == SQLITE_OK
         && sqlite3_bind_text (statement, 2, serialNumber.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK
         && sqlite3_bind_int (statement, 3, type) == SQLITE_OK;

    if (ok && value.has_value())
        ok = sqlite3_bind_blob (statement, 4, value->data(), static_cast<int> (value->size()), SQLITE_TRANSIENT) == SQLITE_OK;

    ok = ok && sqlite3_step (statement) == SQLITE_DONE;
    sqlite3_finalize (statement);
    return ok;
}

inline bool DeleteRows (const std::string& table, const std::string& serialNumber, int type)
{
    sqlite3_stmt* statement = nullptr;
    const bool ok = sqlite3_prepare_v2 (get_database(), ("DELETE FROM " + table + " WHERE serial_number=? AND type=?;").c_str(), -1,
                                        &statement, nullptr)
                        == SQLITE_OK
                    && sqlite3_bind_text (statement, 1, serialNumber.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK
                    && sqlite3_bind_int (statement, 2, type) == SQLITE_OK && sqlite3_step (statement) == SQLITE_DONE;
    sqlite3_finalize (statement);
    return ok;
}

inline long long CountRows (const std::string& table, const std::string& serialNumber, int type)
{
    sqlite3_stmt* statement = nullptr;
    long long count = -1;

    if (sqlite3_prepare_v2 (get_database(), ("SELECT COUNT(*) FROM " + table + " WHERE serial_number=? AND type=?;").c_str(), -1,
                            &statement, nullptr)
            == SQLITE_OK
        && sqlite3_bind_text (statement, 1, serialNumber.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK
        && sqlite3_bind_int (statement, 2, type) == SQLITE_OK && sqlite3_step (statement) == SQLITE_ROW)
        count = sqlite3_column_int64 (statement, 0);

    sqlite3_finalize (statement);
    return count;
}

/** The value of the device's first row of this type: nullopt when NULL or absent. */
inline std::optional<Bytes> RowValue (const std::string& table, const std::string& serialNumber, int type)
{
    sqlite3_stmt* statement = nullptr;
    std::optional<Bytes> value;

    if (sqlite3_prepare_v2 (get_database(),
                            ("SELECT value FROM " + table + " WHERE serial_number=? AND type=? ORDER BY rowid;").c_str(), -1,
                            &statement, nullptr)
            == SQLITE_OK
        && sqlite3_bind_text (statement, 1, serialNumber.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK
        && sqlite3_bind_int (statement, 2, type) == SQLITE_OK && sqlite3_step (statement) == SQLITE_ROW
        && sqlite3_column_type (statement, 0) != SQLITE_NULL)
    {
        const auto* data = static_cast<const std::uint8_t*> (sqlite3_column_blob (statement, 0));
        value = Bytes (data, data + sqlite3_column_bytes (statement, 0));
    }

    sqlite3_finalize (statement);
    return value;
}

template <typename T>
Bytes MemoryImage (const T& value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*> (&value);
    return Bytes (bytes, bytes + sizeof (T));
}

//==============================================================================
/** Plays one device's side of one queue table: waits for the request row (type 1 or 3), keeps
    its value, and answers it as the device's threads would (GET: reply rows; SET: the request
    row retired and a completion row inserted).
*/
class DevicePlayer
{
public:
    enum class Answer
    {
        replies,      // GET: insert every reply in order as type-2 rows
        completion,   // SET: delete the request, insert a type-4 row
        nothing       // only watch the request
    };

    DevicePlayer (std::string tableName, int deviceCode, std::string serial, Answer answerKind, std::vector<Bytes> replyImages = {})
        : table (std::move (tableName)), device (deviceCode), serialNumber (std::move (serial)), answer (answerKind),
          replies (std::move (replyImages))
    {
        worker = std::thread ([this] { Play(); });
    }

    ~DevicePlayer()
    {
        stop = true;
        worker.join();
    }

    /** Waits for the player to have seen (and answered) the request. */
    bool WaitForRequest() { return WaitUntil ([this] { return answered.load(); }); }

    /** The request row's value: nullopt for NULL. Valid once WaitForRequest returned true. */
    std::optional<Bytes> RequestValue() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return requestValue;
    }

private:
    void Play()
    {
        const int requestType = table.rfind ("SET_", 0) == 0 ? ROW_SET_REQUEST : ROW_GET_REQUEST;

        while (! stop)
        {
            if (CountRows (table, serialNumber, requestType) > 0)
            {
                {
                    std::lock_guard<std::mutex> lock (mutex);
                    requestValue = RowValue (table, serialNumber, requestType);
                }

                if (answer == Answer::replies)
                {
                    for (const auto& reply : replies)
                        EXPECT_TRUE (InsertRow (table, device, serialNumber, ROW_GET_REPLY, reply));
                }
                else if (answer == Answer::completion)
                {
                    EXPECT_TRUE (DeleteRows (table, serialNumber, ROW_SET_REQUEST));
                    EXPECT_TRUE (InsertRow (table, device, serialNumber, ROW_SET_DONE));
                }

                answered = true;
                return;
            }

            std::this_thread::sleep_for (1ms);
        }
    }

    std::string table;
    int device;
    std::string serialNumber;
    Answer answer;
    std::vector<Bytes> replies;

    mutable std::mutex mutex;
    std::optional<Bytes> requestValue;
    std::atomic<bool> answered { false };
    std::atomic<bool> stop { false };
    std::thread worker;
};

//==============================================================================
/** A running middleware with fast timing and the recorder behind its callbacks. */
class RunningMiddleware : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CallbackRecorder::Clear();
        std::vector<int> codes { 137, 138, 139, 182, 191 };
        ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);
    }

    void TearDown() override
    {
        EXPECT_EQ (exit_mw(), 0);
        EXPECT_EQ (get_database(), nullptr);
    }

    FastTiming timing;
};

} // namespace calyra::testing
