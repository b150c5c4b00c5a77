// The database: the schema of queue tables, the helpers every thread uses on the shared
// connection, and the log and notification rows.

#include "common.h"

#include "payload_tables.h"

#include <ctime>
#include <initializer_list>
#include <utility>

namespace
{
//==============================================================================
std::unordered_map<int, std::string> build_map (std::initializer_list<std::pair<int, const char*>> pairs)
{
    // Builds one name table; its size is the number of distinct keys, so the SET list's 28 pairs
    // give 26 entries.
    std::unordered_map<int, std::string> map;

    // The first pair of a key wins; a repeated key is ignored.
    for (const auto& [key, name] : pairs)
        map.insert ({ key, name });

    return map;
}

/** Every GET name in key order, then every SET name in key order. */
std::vector<std::string> all_command_names()
{
    // The order here fixes the order of tables and triggers in the schema: 33 GET names at
    // positions 0-32, then 26 SET names at 33-58, so position 33 is SET_RESTART.
    std::vector<std::string> names;

    // at() relies on the keys running from 0 without a gap; a missing key below size() would throw
    // std::out_of_range instead of yielding a name.
    for (int key = 0; key < static_cast<int> (get_command_names.size()); ++key)
        names.push_back (get_command_names.at (key));

    for (int key = 0; key < static_cast<int> (set_command_names.size()); ++key)
        names.push_back (set_command_names.at (key));

    return names;
}
} // namespace

bool bind_device (sqlite3_stmt* statement, int firstParameter, int device, const std::string& serialNumber)
{
    // The && stops at the first failure, so the serial number is bound only once the device code
    // is, at firstParameter + 1.
    return bind_int_parameter (statement, firstParameter, device) == SQLITE_OK
           && bind_text_parameter (statement, firstParameter + 1, serialNumber.c_str()) == SQLITE_OK;
}

//==============================================================================
const std::unordered_map<int, std::string> get_command_names = build_map ({
    { 0, "GET_BOARD_IDENTITY" },      { 1, "GET_MASTER_BOARD_IDENTITY" }, { 2, "GET_SLAVE_BOARD_IDENTITY" },
    { 3, "GET_BOOT_MODE" },           { 4, "GET_GLOBAL_SETTINGS" },       { 5, "GET_SYSTEM_STATE" },
    { 6, "GET_CALIBRATION_STATE" },   { 7, "GET_TRIM_SETTINGS" },         { 8, "GET_DSP_ASSETS" },
    { 9, "GET_DSP_PARAMETER" },       { 10, "GET_UI_STATE" },             { 11, "GET_ASSET_DATA" },
    { 12, "GET_ACK" },                { 13, "GET_ACK_EX" },               { 14, "GET_METERS" },
    { 15, "GET_VOLTAGE_MONITORS" },   { 16, "GET_AUDIO_MUTE_DIM" },       { 17, "GET_AUDIO_BYPASS_STATE" },
    { 18, "GET_ACTIVE_PRESET" },      { 19, "GET_PRESET_INCLUSIVE" },     { 20, "GET_PRESET_BASE" },
    { 21, "GET_RAW_ADC" },            { 22, "GET_RAW_GPIO" },             { 23, "GET_EXT_CONTROL_RAW" },
    { 24, "GET_AUDIO_VOLUMES" },      { 25, "GET_AUDIO_BYPASS_KIND" },    { 26, "GET_AUDIO_DRY_WET" },
    { 27, "GET_AUDIO_GND_LIFT" },     { 28, "GET_AUDIO_ROUTING" },        { 29, "GET_CURRENT_MODE" },
    { 30, "GET_DIAGNOSTIC" },         { 31, "GET_AUTH_CHIP_STATUS" },     { 32, "GET_INPUT_LEVEL" },
});

// Keys 5 and 6 stand twice in the list the map was first written from; the repeats change nothing.
const std::unordered_map<int, std::string> set_command_names = build_map ({
    { 0, "SET_RESTART" },            { 6, "SET_AUDIO_CONTROL" },      { 1, "SET_GLOBAL_SETTINGS" },
    { 2, "SET_DSP_ASSETS" },         { 3, "SET_TRIM_SETTINGS" },      { 4, "SET_IDENTIFY" },
    { 5, "SET_LED" },                { 6, "SET_AUDIO_CONTROL" },      { 7, "SET_AUDIO_LEVEL" },
    { 8, "SET_DSP_PARAMETER" },      { 9, "SET_CALIBRATION" },        { 10, "SET_AUDIO_MUTE_DIM" },
    { 11, "SET_ASSET_DATA" },        { 5, "SET_LED" },                { 12, "SET_FACTORY_RESET" },
    { 13, "SET_AUDIO_BYPASS" },      { 14, "SET_PRESET" },            { 15, "SET_ACTIVE_PRESET" },
    { 16, "SET_RAW_GPIO" },          { 17, "SET_USB_RECORD_SOURCE" }, { 18, "SET_DISPLAY_TEXT" },
    { 19, "SET_AUDIO_VOLUME" },      { 20, "SET_AUDIO_BYPASS_KIND" }, { 21, "SET_AUDIO_DRY_WET" },
    { 22, "SET_AUDIO_GND_LIFT" },    { 23, "SET_AUDIO_ROUTING" },     { 24, "SET_SWAP_PRESETS" },
    { 25, "SET_CONFIG" },
});

std::vector<std::string> build_schema_statements()
{
    const auto names = all_command_names();
    // Positions below getCount (33) are GET tables and the rest SET tables; the per-command
    // triggers below use this to pick types 1/2 or 3/4.
    const auto getCount = get_command_names.size();

    // Kept parallel to names, index for index, so triggerNames[i] belongs to names[i].
    std::vector<std::string> triggerNames;

    for (const auto& name : names)
        triggerNames.push_back ("trigger_" + name);

    // Eight fixed statements open the list. With 59 queue tables, 2 device triggers, 59
    // per-command triggers and the closing statement, that makes 8 + 59 + 2 + 59 + 1 = 129.
    std::vector<std::string> statements {
        "BEGIN TRANSACTION;",
        "CREATE TABLE IF NOT EXISTS devices (date text not null default (datetime('now','localtime')),device integer, "
        "serial_number text NOT NULL UNIQUE, path text, path_slave text,checked integer,has_error integer default 0);",
        "CREATE TABLE IF NOT EXISTS clear_database (date text not null default (datetime('now','localtime')),device integer, "
        "serial_number text NOT NULL UNIQUE);",
        "CREATE TABLE IF NOT EXISTS callbacks (date text NOT NULL DEFAULT (datetime('now','localtime')),callback_clock text, "
        "callback_line text, callback_file text, callback_function text, callback_info text, callback_progress integer,"
        "is_debug integer);",
        // A removed device takes its queued notifications with it, possibly the one being delivered;
        // a row id handed out again would let that delivery's removal take a newer row, never
        // delivered (a speaker's removal list was lost so): the ids only grow.
        "CREATE TABLE IF NOT EXISTS notifications (date text NOT NULL DEFAULT (datetime('now','localtime')),"
        "notification_device integer, notification_serial_number text, notification_message integer, "
        "notification_data blob, notification_id integer PRIMARY KEY AUTOINCREMENT);",
        "CREATE TABLE IF NOT EXISTS global_threads_terminated (date text NOT NULL DEFAULT (datetime('now','localtime')),"
        "scan_thread integer default 0, notification_thread integer default 0,callback_thread integer default 0);",
        "INSERT INTO global_threads_terminated (scan_thread, notification_thread,callback_thread) VALUES (0,0,0);",
        "CREATE TABLE IF NOT EXISTS device_threads_terminated (date text NOT NULL DEFAULT (datetime('now','localtime')),"
        "device integer, serial_number text NOT NULL UNIQUE, recv_thread integer default 0, send_thread integer default 0, "
        "parser_thread integer default 0);",
    };

    // Every command gets the same layout; type holds an mw_row_type and value the encoded payload
    // blob.
    for (const auto& name : names)
        statements.push_back ("CREATE TABLE IF NOT EXISTS " + name
                              + "(date text NOT NULL DEFAULT(datetime('now', 'localtime')), device integer, serial_number text, "
                                "type integer, header_channel integer, value blob);");

    // Removing a device row cascades to its rows in every queue table, its notifications, its
    // clear_database row and its device_threads_terminated row.
    std::string deleteAll = "CREATE TRIGGER delete_all_reference AFTER DELETE ON devices FOR EACH ROW BEGIN ";

    for (const auto& name : names)
        deleteAll += " DELETE FROM " + name + " WHERE device = OLD.device AND serial_number = OLD.serial_number; ";

    deleteAll += " DELETE FROM notifications WHERE notification_device = OLD.device AND notification_serial_number = OLD.serial_number;";
    deleteAll += " DELETE FROM clear_database WHERE device = OLD.device AND serial_number = OLD.serial_number;";
    deleteAll += " DELETE FROM device_threads_terminated WHERE device = OLD.device AND serial_number = OLD.serial_number;";
    deleteAll += " END;";
    statements.push_back (deleteAll);

    // Inserting a clear_database row empties the device's queues and notifications while the
    // devices row and its threads stay.
    std::string deleteClear = "CREATE TRIGGER delete_clear AFTER INSERT ON clear_database FOR EACH ROW BEGIN ";

    for (const auto& name : names)
        deleteClear += " DELETE FROM " + name + " WHERE device = NEW.device AND serial_number = NEW.serial_number; ";

    deleteClear += " DELETE FROM notifications WHERE notification_device=NEW.device AND notification_serial_number=NEW.serial_number;";
    // The trigger also deletes the clear row it fired on, so clear_database stays empty and the
    // UNIQUE serial_number never refuses the next clear of the same device.
    deleteClear += " DELETE FROM clear_database WHERE device=NEW.device AND serial_number=NEW.serial_number;";
    deleteClear += " END;";
    statements.push_back (deleteClear);

    // A new request purges the device's answers of the same command: a reply is only ever read
    // for the latest request.
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const bool isGet = i < getCount;
        const auto& name = names[i];
        // For example, for GET_BOARD_IDENTITY (position 0) an inserted type 1 row deletes that
        // device's type 2 rows, and for SET_RESTART (position 33) an inserted type 3 row deletes
        // its type 4 rows.
        statements.push_back ("CREATE TRIGGER " + triggerNames[i] + " AFTER INSERT ON " + name + " WHEN NEW.type="
                              + (isGet ? "1" : "3") + " BEGIN DELETE FROM " + name
                              + " WHERE device = NEW.device AND serial_number = NEW.serial_number AND type ="
                              + (isGet ? "2" : "4") + "; END;");
    }

    // Every table and trigger is created inside the one transaction opened by the first statement.
    statements.push_back ("END TRANSACTION;");
    return statements;
}

//==============================================================================
namespace
{
// One slot per thread, so a message kept by one thread is never overwritten by another thread's
// call.
thread_local std::string lastDatabaseError;

/** Runs one call on the connection and keeps the message it left, before another thread can
    overwrite it.
*/
template <typename Call>
int with_error_message (sqlite3* connection, Call&& call)
{
    // This SQLite is built without API armour: a null connection or statement must never reach it.
    if (connection == nullptr)
    {
        // The null-connection path still leaves a message, so callers can log
        // database_error_message() the same way as for any other failure.
        lastDatabaseError = sqlite3_errstr (SQLITE_MISUSE);
        return SQLITE_MISUSE;
    }

    auto* mutex = sqlite3_db_mutex (connection);
    sqlite3_mutex_enter (mutex);
    const int result = call();
    // The message is read before the mutex is released; otherwise a call from another thread could
    // replace it in between.
    lastDatabaseError = sqlite3_errmsg (connection);
    sqlite3_mutex_leave (mutex);
    return result;
}
} // namespace

int prepare_statement (sqlite3* connection, const std::string& sql, sqlite3_stmt** slot)
{
    *slot = nullptr;
    // The slot is emptied before the call, so it is null on the null-connection path too, and
    // finalize_statements then skips it.
    return with_error_message (connection, [&] { return sqlite3_prepare_v2 (connection, sql.c_str(), -1, slot, nullptr); });
}

int step_statement (sqlite3_stmt* statement)
{
    // The connection is taken from the statement, so stepping holds the same connection mutex as
    // preparing and binding.
    return with_error_message (sqlite3_db_handle (statement), [statement] { return sqlite3_step (statement); });
}

int bind_int_parameter (sqlite3_stmt* statement, int index, int value)
{
    return with_error_message (sqlite3_db_handle (statement), [=] { return sqlite3_bind_int (statement, index, value); });
}

int bind_int64_parameter (sqlite3_stmt* statement, int index, sqlite3_int64 value)
{
    return with_error_message (sqlite3_db_handle (statement), [=] { return sqlite3_bind_int64 (statement, index, value); });
}

int bind_text_parameter (sqlite3_stmt* statement, int index, const char* text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may end right after the
    // call; length -1 reads up to the terminator.
    return with_error_message (sqlite3_db_handle (statement),
                               [=] { return sqlite3_bind_text (statement, index, text, -1, SQLITE_TRANSIENT); });
}

int bind_blob_parameter (sqlite3_stmt* statement, int index, const void* bytes, int length)
{
    // The bytes are copied as well, so the buffer need only live through this call.
    return with_error_message (sqlite3_db_handle (statement),
                               [=] { return sqlite3_bind_blob (statement, index, bytes, length, SQLITE_TRANSIENT); });
}

std::string column_text (sqlite3_stmt* statement, int column)
{
    const auto* text = sqlite3_column_text (statement, column);
    // The length comes from sqlite3_column_bytes after the text was fetched, so bytes past an
    // embedded zero are kept.
    return text != nullptr ? std::string (reinterpret_cast<const char*> (text), static_cast<std::size_t> (sqlite3_column_bytes (statement, column)))
                           : std::string();
}

std::string clock_text()
{
    // std::clock counts processor time in clock ticks, not wall time, so this figure only orders
    // rows within one process.
    return std::to_string (static_cast<long long> (std::clock()));
}

std::string database_error_message()
{
    return lastDatabaseError;
}

void finalize_statements (statement_list statements)
{
    for (auto* slot : statements)
    {
        if (slot != nullptr && *slot != nullptr)
        {
            // Emptying the slot makes a second call harmless, for example finalize_on_exit running
            // after an explicit finalize of the same slot.
            sqlite3_finalize (*slot);
            *slot = nullptr;
        }
    }
}

void reset_statements (statement_list statements)
{
    // sqlite3_reset keeps the bound values, so a reused statement still carries the previous
    // parameters until they are bound again.
    for (auto* slot : statements)
        if (slot != nullptr && *slot != nullptr)
            sqlite3_reset (*slot);
}

void insert_callback (std::string clock, std::string line, std::string file, std::string function, std::string info,
                      int progress)
{
    // The statement is borrowed from the connection's pool and goes back reset and unbound when
    // row leaves scope at the end of the function.
    const reused_statement row (get_database(),
                                "INSERT INTO callbacks (callback_clock,callback_line,callback_file,callback_function,callback_info,"
                                "callback_progress,is_debug) VALUES (?,?,?,?,?,?,?);");
    auto* insert = row.get();

    // No database or a failed prepare drops the row without logging, since a log row would come
    // back through this same function.
    if (insert == nullptr)
        return;

    const std::string* texts[] = { &clock, &line, &file, &function, &info };
    bool bound = true;

    // Parameters 1-5 take clock, line, file, function and info in that order; the loop stops at
    // the first bind that fails.
    for (int i = 0; i < 5 && bound; ++i)
        bound = bind_text_parameter (insert, i + 1, texts[i]->c_str()) == SQLITE_OK;

    bound = bound && bind_int_parameter (insert, 6, progress) == SQLITE_OK;
    // Rows queued here always carry is_debug 0.
    bound = bound && bind_int_parameter (insert, 7, 0) == SQLITE_OK;

    if (bound)
        step_statement (insert);
}

device_row find_device_row (int device, const std::string& serial_number)
{
    // A device marked with a nonzero has_error, such as the 2 that write_frame sets, is treated as
    // not present.
    const reused_statement query (get_database(), "SELECT device FROM devices WHERE device=? AND serial_number = ? AND has_error=0;");
    auto* select = query.get();

    if (select == nullptr)
        return device_row::unprepared;

    // Any step result other than SQLITE_ROW, whether no row at all (SQLITE_DONE) or an error,
    // counts as absent.
    const auto found = bind_device (select, 1, device, serial_number) && step_statement (select) == SQLITE_ROW;
    return found ? device_row::present : device_row::absent;
}

bool check_if_device_exist (int device, std::string serial_number)
{
    static constexpr const char* function = "check_if_device_exist";

    switch (find_device_row (device, serial_number))
    {
        case device_row::present:
            return true;

        case device_row::unprepared:
            MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_prepare_v2() error " + database_error_message(), 0);
            return false;

        case device_row::absent:
            break;
    }

    // The absent case covers both no matching row and a failed step, so the log carries whatever
    // message that step left.
    MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_step() " + database_error_message(), 0);
    return false;
}

void insert_notification (lib_notification notification)
{
    static constexpr const char* function = "insert_notification";

    payload_buffer buffer;
    auto& serializer = buffer.writer();

    // A buffer without storage gets no payload, so the notification is still queued, with an empty
    // blob.
    if (buffer.data() == nullptr)
        MW_INSERT_CALLBACK (commonSourceFile, function, "malloc error", 0);
    else
        write_notification_payload (serializer, notification);

    // A statement that cannot be prepared shows as a failed bind and a failed step.
    const reused_statement row (get_database(),
                                "INSERT INTO notifications (notification_device,notification_serial_number,notification_message,"
                                "notification_data) VALUES (?,?,?,?);");
    auto* insert = row.get();

    // A zero-length blob rather than NULL when there is no payload.
    static constexpr std::uint8_t noPayload = 0;
    // buffer.data() is bound only once something was written; with index 0 a non-null pointer of
    // length 0 makes SQLite store an empty blob instead of NULL.
    const void* payload = serializer.index > 0 ? static_cast<const void*> (buffer.data()) : &noPayload;

    // Binding stops at the first failure; the parameters left unbound stay NULL when the step
    // below runs anyway.
    const bool bound = bind_int_parameter (insert, 1, notification.device) == SQLITE_OK
                       && bind_text_parameter (insert, 2, notification.serial_number.c_str()) == SQLITE_OK
                       && bind_int_parameter (insert, 3, notification.message) == SQLITE_OK
                       && bind_blob_parameter (insert, 4, payload, static_cast<int> (serializer.index)) == SQLITE_OK;

    if (! bound)
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_bind() error " + database_error_message(), 0);

    // A completed insert returns SQLITE_DONE; anything else, including a step on a statement that
    // never prepared, is logged, and the notification is lost.
    if (step_statement (insert) != SQLITE_DONE)
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_step() error " + database_error_message(), 0);
}
