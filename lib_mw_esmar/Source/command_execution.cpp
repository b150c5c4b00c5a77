// Command execution: a caller's GET or SET becomes a request row in the command's queue table,
// which the device's send thread sends; the caller then polls for the reply or completion row.

#include "common.h"

#include "payload_tables.h"
#include "threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <thread>

namespace
{
// The largest size_t: no real structure has this size, so it marks a call whose sizes are not
// checked.
constexpr std::size_t uncheckedSize = static_cast<std::size_t> (-1);

/** A command name as an SQL identifier: a table name cannot be bound, and the name comes from the
    caller, so it is quoted (an unknown name then simply names no table).
*/
std::string quote_identifier (const std::string& name)
{
    std::string quoted = "\"";

    for (const char c : name)
    {
        quoted += c;

        // An embedded quote is doubled, so ab"c becomes "ab""c" and the name can never end the
        // identifier early.
        if (c == '"')
            quoted += '"';
    }

    return quoted + "\"";
}

/** Tries = timeout / period in 32-bit floating point, truncated: 500 for a GET, 300 for a SET. */
int poll_tries (float timeoutMs)
{
    // Truncates: a 1005 ms timeout over a 10 ms period gives 100 tries, not 101.
    return static_cast<int> (timeoutMs / static_cast<float> (get_poll_period()));
}

// Needs a local named function in scope; each run_ function defines one, so its log rows carry the
// public entry name.
#define COMMAND_LOG(info, progress) MW_INSERT_CALLBACK (commonSourceFile, function, (info), (progress))

// Inserts a request row of type ROW_GET_REQUEST into the command's table, polls for the oldest
// reply row of type 2 for the same device and serial number, copies its value to the caller's
// destination when that applies, and deletes that reply by rowid. Acknowledgement commands insert
// nothing and only wait for a reply row.
int run_get_command (int device, const std::string& serialNumber, const std::string& command, std::size_t destinationSize,
                     int count, va_list arguments)
{
    static constexpr const char* function = "execute_get_command";

    database_user user;

    // Fails before any variadic argument is read.
    if (! user.acquired())
    {
        COMMAND_LOG ("Library not started", 0);
        return RESULTLIST_ERROR_INIT;
    }

    // The destination stands in the first slot, the request parameters in the 2nd and 3rd.
    void* destination = count >= 1 ? va_arg (arguments, void*) : nullptr;
    int parameters[2] = {};

    // Parameter i needs count >= i + 2: count 2 reads one parameter, count 3 reads two, and the
    // unread ones stay zero.
    for (int i = 0; i < 2 && i + 2 <= count; ++i)
        parameters[i] = va_arg (arguments, int);

    if (! check_if_device_exist (device, serialNumber))
    {
        COMMAND_LOG ("check_if_device_exist() error " + result_name (RESULTLIST_OK), 0);
        return RESULTLIST_ERROR_SP_BLOCKING_READ;
    }

    auto* connection = get_database();
    const auto table = quote_identifier (command);
    // Rows of these two tables arrive without a request, so for them the call only waits and takes
    // one.
    const bool isAck = command == "GET_ACK" || command == "GET_ACK_EX";

    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    finalize_on_exit finalizer ({ &remove, &insert, &select });

    // The row handed back is the row deleted: both go by its rowid.
    if (prepare_statement (connection, "DELETE FROM " + table + " WHERE rowid = ? AND device = ? AND serial_number = ? AND type = 2;",
                           &remove)
        != SQLITE_OK)
    {
        COMMAND_LOG ("sqlite3_prepare_v2() error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    // A failed prepare or bind in the payload branch is only recorded here and becomes
    // RESULTLIST_ERROR_DB when the insert would be stepped, after the select is prepared.
    bool insertReady = true;

    // With two or three arguments the request carries serialized parameters; with zero or one it
    // is a row without a value.
    if (! isAck && (count == 3 || count == 2))
    {
        payload_buffer buffer;

        if (buffer.data() == nullptr)
        {
            COMMAND_LOG ("malloc error", 0);
            return RESULTLIST_ERROR_MALLOC;
        }

        auto& serializer = buffer.writer();
        write_request_values (serializer, device, command, count, parameters);

        static constexpr std::uint8_t noValue = 0;
        // A non-null pointer is always bound: with nothing serialized its length is zero, so the
        // value is an empty blob.
        const void* value = serializer.index > 0 ? static_cast<const void*> (buffer.data()) : &noValue;

        if (prepare_statement (connection, "INSERT INTO " + table + " (device, serial_number, type, value) VALUES(? , ? , ? , ? ); ",
                               &insert)
            != SQLITE_OK)
        {
            COMMAND_LOG ("sqlite3_prepare_v2() error " + database_error_message(), 0);
            insertReady = false;
        }
        else if (! bind_device (insert, 1, device, serialNumber) || bind_int_parameter (insert, 3, ROW_GET_REQUEST) != SQLITE_OK
                 || bind_blob_parameter (insert, 4, value, static_cast<int> (serializer.index)) != SQLITE_OK)
        {
            COMMAND_LOG ("sqlite3_bind() error " + database_error_message(), 0);
            insertReady = false;
        }
    }
    else if (! isAck)
    {
        if (prepare_statement (connection, "INSERT INTO " + table + " (device, serial_number, type) VALUES(? , ? , ? ); ", &insert)
                != SQLITE_OK
            || ! bind_device (insert, 1, device, serialNumber) || bind_int_parameter (insert, 3, ROW_GET_REQUEST) != SQLITE_OK)
        {
            COMMAND_LOG ("sqlite3_prepare_v2() error " + database_error_message(), 0);
            return RESULTLIST_ERROR_DB;
        }
    }

    // Ordered by rowid, so the oldest waiting reply is taken first.
    if (prepare_statement (connection, "SELECT rowid, value FROM " + table + " WHERE device = ? AND serial_number = ? AND type = 2 ORDER BY rowid ASC;",
                           &select)
            != SQLITE_OK
        || ! bind_device (select, 1, device, serialNumber))
    {
        COMMAND_LOG ("sqlite3_prepare_v2() error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    // The request row now waits for the device's send thread; its insert trigger has purged the
    // device's older replies in this table.
    if (! isAck && (! insertReady || step_statement (insert) != SQLITE_DONE))
    {
        COMMAND_LOG ("sqlite3_step() error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    // A device the middleware does not serve gets no tries and reaches the timeout error at once.
    int tries = is_served_device (device) ? poll_tries (get_mw_timing().get_timeout_ms) : 0;

    while (tries > 0)
    {
        // A found row leaves the loop before the decrement, so tries stays at least 1 and only a
        // full run without a row ends at zero.
        if (step_statement (select) == SQLITE_ROW)
            break;

        sleep_one_poll_period();
        // The reset lets the next step run the query again and see rows added meanwhile.
        sqlite3_reset (select);
        --tries;
    }

    if (tries == 0)
    {
        COMMAND_LOG ("select timeout", 0);
        return RESULTLIST_ERROR_DB;
    }

    int result = RESULTLIST_OK;
    // Read before the select is reset, since a reset makes its column values unavailable.
    const auto rowid = sqlite3_column_int64 (select, 0);

    // When reply_is_copied is false, or there is no destination, the reply is deleted without
    // being copied.
    if (destination != nullptr && reply_is_copied (device, command))
    {
        const void* reply = sqlite3_column_blob (select, 1);
        // Taken after sqlite3_column_blob, so it is the byte length of that blob.
        const auto length = static_cast<std::size_t> (sqlite3_column_bytes (select, 1));

        // Another model's reply in this caller's structure would overrun it.
        if (destinationSize != uncheckedSize && length != destinationSize)
        {
            COMMAND_LOG ("memcpy() error " + result_name (RESULTLIST_ERROR_ARRAY) + " reply " + std::to_string (length)
                             + " bytes, destination " + std::to_string (destinationSize) + " bytes",
                         0);
            // The reply row is still deleted below; only the returned result changes.
            result = RESULTLIST_ERROR_ARRAY;
        }
        else if (reply != nullptr && length > 0)
        {
            std::memcpy (destination, reply, length);
        }
    }

    // The select is reset before the delete so that no read of the table is still open while the
    // row is removed.
    sqlite3_reset (select);

    // The delete also matches device, serial number and type 2, so the rowid can remove only this
    // device's reply.
    if (bind_int64_parameter (remove, 1, rowid) != SQLITE_OK || ! bind_device (remove, 2, device, serialNumber)
        || step_statement (remove) != SQLITE_DONE)
    {
        COMMAND_LOG ("sqlite3_step() error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    return result;
}

// Inserts a request row of type ROW_SET_REQUEST, waits for a completion row of type 4 for the same
// device and serial number, and deletes it by rowid. SET_RESTART waits out the device's restart
// time instead of a number of tries.
int run_set_command (int device, const std::string& serialNumber, const std::string& command, std::size_t payloadSize,
                     int count, va_list arguments)
{
    static constexpr const char* function = "execute_set_command";

    database_user user;

    if (! user.acquired())
    {
        COMMAND_LOG ("Library not started", 0);
        return RESULTLIST_ERROR_INIT;
    }

    if (! check_if_device_exist (device, serialNumber))
    {
        COMMAND_LOG ("device doesn't exist", 0);
        return RESULTLIST_ERROR_SP_BLOCKING_READ;
    }

    auto* connection = get_database();
    const auto table = quote_identifier (command);

    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    finalize_on_exit finalizer ({ &remove, &insert, &select });

    if (prepare_statement (connection, "DELETE FROM " + table + " WHERE rowid = ? AND device = ? AND serial_number = ? AND type = 4;",
                           &remove)
        != SQLITE_OK)
    {
        COMMAND_LOG ("sqlite3_prepare_v2() error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    // Only served devices get an insert statement; for any other device insert stays null and the
    // step further down fails.
    if (is_served_device (device))
    {
        bool ready = true;

        if (count >= 1)
        {
            payload_buffer buffer;

            if (buffer.data() == nullptr)
            {
                COMMAND_LOG ("malloc error", 0);
                return RESULTLIST_ERROR_MALLOC;
            }

            auto& serializer = buffer.writer();

            // A command without a payload layout for this device writes nothing and sends an empty
            // value.
            if (const auto* payload = find_set_payload (device, command))
            {
                if (payload->twoNumbers)
                {
                    // Each number is written as 32 bits: arguments 3 and 7 write 3 then 7, and
                    // with count 1 the second is 0.
                    const auto first = static_cast<std::uint32_t> (va_arg (arguments, int));
                    const auto second = count >= 2 ? static_cast<std::uint32_t> (va_arg (arguments, int)) : 0u;
                    (void) serializer.Write (first);
                    (void) serializer.Write (second);
                }
                else
                {
                    // The model's layout is read from the caller's structure: never past its end.
                    if (payloadSize != uncheckedSize && payloadSize != payload->writer.size)
                    {
                        COMMAND_LOG ("Serializer::Write() error " + result_name (RESULTLIST_ERROR_ARRAY) + " payload "
                                         + std::to_string (payloadSize) + " bytes, layout "
                                         + std::to_string (payload->writer.size) + " bytes",
                                     0);
                        return RESULTLIST_ERROR_ARRAY;
                    }

                    // A null structure pointer writes nothing, so the request carries an empty
                    // value.
                    if (const void* structure = va_arg (arguments, const void*))
                        payload->writer.write (serializer, structure);
                }
            }

            static constexpr std::uint8_t noValue = 0;
            const void* value = serializer.index > 0 ? static_cast<const void*> (buffer.data()) : &noValue;

            if (prepare_statement (connection, "INSERT INTO " + table + " (device, serial_number, type, value) VALUES(? , ? , ? , ? ); ",
                                   &insert)
                != SQLITE_OK)
            {
                COMMAND_LOG ("sqlite3_prepare_v2() error " + database_error_message(), 0);
                ready = false;
            }

            if (! bind_device (insert, 1, device, serialNumber) || bind_int_parameter (insert, 3, ROW_SET_REQUEST) != SQLITE_OK
                || bind_blob_parameter (insert, 4, value, static_cast<int> (serializer.index)) != SQLITE_OK)
            {
                COMMAND_LOG ("sqlite3_bind() error " + database_error_message(), 0);
                ready = false;
            }
        }
        else
        {
            if (prepare_statement (connection, "INSERT INTO " + table + " (device, serial_number, type ) VALUES(? , ? , ? ); ", &insert)
                != SQLITE_OK)
            {
                COMMAND_LOG ("sqlite3_prepare_v2() error " + database_error_message(), 0);
                ready = false;
            }

            if (! bind_device (insert, 1, device, serialNumber) || bind_int_parameter (insert, 3, ROW_SET_REQUEST) != SQLITE_OK)
            {
                COMMAND_LOG ("sqlite3_bind() error " + database_error_message(), 0);
                ready = false;
            }
        }

        if (! ready)
            return RESULTLIST_ERROR_DB;
    }

    // Completion rows are type 4; the oldest one for the device is taken first.
    if (prepare_statement (connection, "SELECT rowid FROM " + table + " WHERE device = ? AND serial_number = ? AND type = 4 ORDER BY rowid ASC;",
                           &select)
            != SQLITE_OK
        || ! bind_device (select, 1, device, serialNumber))
    {
        COMMAND_LOG ("sqlite3_prepare_v2() error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    // Taken before the insert, so a restart written for this request shows as a different count
    // afterwards.
    const auto restartsBefore = written_restarts (serialNumber);

    // Without an insert (a device code the middleware does not serve) this fails as a step would.
    if (insert == nullptr || step_statement (insert) != SQLITE_DONE)
    {
        COMMAND_LOG ("sqlite3_step() error " + database_error_message(), 5);
        return RESULTLIST_ERROR_DB;
    }

    bool seen = false;
    sqlite3_int64 rowid = 0;

    // Keeps the rowid of the first completion row it finds and never replaces it; every look
    // resets the select so the next one queries again.
    const auto look = [&] {
        if (! seen && step_statement (select) == SQLITE_ROW)
        {
            seen = true;
            rowid = sqlite3_column_int64 (select, 0);
        }

        sqlite3_reset (select);
    };

    // The restart path always waits the full restart_wait_ms, even when the completion row is
    // already seen.
    if (command == "SET_RESTART")
    {
        // The device needs its second to restart; the completion row is watched meanwhile so the
        // result says whether the frame left the host.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (get_mw_timing().restart_wait_ms);
        const auto period = std::chrono::milliseconds (get_poll_period());

        for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now())
        {
            look();
            // The sleep is cut to the time left: with a 10 ms period and 4 ms to the deadline it
            // sleeps 4 ms.
            std::this_thread::sleep_for (std::min<std::chrono::steady_clock::duration> (period, deadline - now));
        }

        // One last look after the deadline catches a row written during the final sleep.
        look();

        // The restarting device leaves the bus, and its rows the database, as soon as the frame
        // has left: its completion row may be gone before it was seen.
        if (! seen && written_restarts (serialNumber) != restartsBefore)
            return RESULTLIST_OK;
    }
    else
    {
        // Up to poll_tries(set_timeout_ms) looks, with no sleep after the look that finds the row.
        for (int tries = poll_tries (get_mw_timing().set_timeout_ms); tries > 0 && ! seen; --tries)
        {
            look();

            if (! seen)
                sleep_one_poll_period();
        }
    }

    // The restart path also reaches this when no completion row was seen and the count of written
    // restarts did not change.
    if (! seen)
    {
        COMMAND_LOG ("select timeout", 15);
        return RESULTLIST_ERROR_DB;
    }

    // Deleted by rowid together with device and serial number, as in the GET path.
    if (bind_int64_parameter (remove, 1, rowid) != SQLITE_OK || ! bind_device (remove, 2, device, serialNumber)
        || step_statement (remove) != SQLITE_DONE)
    {
        COMMAND_LOG ("sqlite3_step() error " + database_error_message(), 20);
        return RESULTLIST_ERROR_DB;
    }

    return RESULTLIST_OK;
}

#undef COMMAND_LOG
} // namespace

// The unsized entry point: passes uncheckedSize, so a reply of any length is copied to the
// destination.
int execute_get_command (int device, std::string serial_number, std::string command, int count, ...)
{
    va_list arguments;
    va_start (arguments, count);
    const int result = run_get_command (device, serial_number, command, uncheckedSize, count, arguments);
    va_end (arguments);
    return result;
}

// Copies a reply only when its length equals destinationSize; any other length gives
// RESULTLIST_ERROR_ARRAY.
int execute_get_command_into (int device, std::string serial_number, std::string command, std::size_t destinationSize,
                              int count, ...)
{
    va_list arguments;
    va_start (arguments, count);
    const int result = run_get_command (device, serial_number, command, destinationSize, count, arguments);
    va_end (arguments);
    return result;
}

// The unsized entry point: the structure is read with the model's layout without comparing sizes.
int execute_set_command (int device, std::string serial_number, std::string command, int count, ...)
{
    va_list arguments;
    va_start (arguments, count);
    const int result = run_set_command (device, serial_number, command, uncheckedSize, count, arguments);
    va_end (arguments);
    return result;
}

// Reads the structure only when payloadSize equals the size of the model's layout; any other size
// gives RESULTLIST_ERROR_ARRAY.
int execute_set_command_from (int device, std::string serial_number, std::string command, std::size_t payloadSize,
                              int count, ...)
{
    va_list arguments;
    va_start (arguments, count);
    const int result = run_set_command (device, serial_number, command, payloadSize, count, arguments);
    va_end (arguments);
    return result;
}
