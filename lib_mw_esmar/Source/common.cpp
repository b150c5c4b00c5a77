#include "common.h"

#include "DeviceMessages.h"
#include "log_record.h"
#include "threads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <new>
#include <thread>
#include <utility>

using corvane::shared::connected_device;
using corvane::shared::connected_device_list;
using corvane::shared::Serializer;

namespace
{
constexpr const char* commonSourceFile = "lib_mw_esmar/Source/common";
constexpr const char* versionText = "1.2.7";

std::atomic<sqlite3*> database { nullptr };
std::atomic<lib_notification_callback> notificationCallback { nullptr };
std::atomic<lib_log_callback> logCallback { nullptr };

std::mutex deviceCodesMutex;
std::vector<int> deviceCodes;

// Each value is read on its own by the polling loops; tests change them only while stopped.
struct timing_values
{
    std::atomic<int> pollPeriodMs { 10 };
    std::atomic<float> getTimeoutMs { 5000.0f };
    std::atomic<float> setTimeoutMs { 3000.0f };
    std::atomic<int> restartWaitMs { 1000 };
    std::atomic<int> exitTryIntervalMs { 100 };
    std::atomic<int> threadEndBoundMs { 6000 };
    std::atomic<int> scanPeriodMs { 1000 };
    std::atomic<int> deviceEndTryIntervalMs { 100 };
};

std::atomic<unsigned> requestGeneration { 0 };

std::mutex servicesMutex;
mw_services services;

timing_values& timing()
{
    static timing_values values;
    return values;
}

//==============================================================================
std::unordered_map<int, std::string> build_map (std::initializer_list<std::pair<int, const char*>> pairs)
{
    std::unordered_map<int, std::string> map;

    // The first pair of a key wins; a repeated key is ignored.
    for (const auto& [key, name] : pairs)
        map.insert ({ key, name });

    return map;
}

/** Every GET name in key order, then every SET name in key order. */
std::vector<std::string> all_command_names()
{
    std::vector<std::string> names;

    for (int key = 0; key < static_cast<int> (get_command_names.size()); ++key)
        names.push_back (get_command_names.at (key));

    for (int key = 0; key < static_cast<int> (set_command_names.size()); ++key)
        names.push_back (set_command_names.at (key));

    return names;
}

/** A command name as an SQL identifier: a table name cannot be bound, and the name comes from the
    caller, so it is quoted (an unknown name then simply names no table).
*/
std::string quote_identifier (const std::string& name)
{
    std::string quoted = "\"";

    for (const char c : name)
    {
        quoted += c;

        if (c == '"')
            quoted += '"';
    }

    return quoted + "\"";
}

bool bind_device (sqlite3_stmt* statement, int firstParameter, int device, const std::string& serialNumber)
{
    return bind_int_parameter (statement, firstParameter, device) == SQLITE_OK
           && bind_text_parameter (statement, firstParameter + 1, serialNumber.c_str()) == SQLITE_OK;
}

//==============================================================================
/** The zero-filled, 32-byte aligned 0x40000-byte buffer of one encoding; empty when memory is short. */
class payload_buffer
{
public:
    static constexpr std::size_t size = 0x40000;

    payload_buffer()
        : bytes (static_cast<std::uint8_t*> (::operator new (size, std::align_val_t (32), std::nothrow)))
    {
        if (bytes != nullptr)
            std::memset (bytes, 0, size);
    }

    ~payload_buffer()
    {
        if (bytes != nullptr)
            ::operator delete (bytes, std::align_val_t (32));
    }

    payload_buffer (const payload_buffer&) = delete;
    payload_buffer& operator= (const payload_buffer&) = delete;

    std::uint8_t* data() const { return bytes; }
    Serializer serializer() const { return { bytes, bytes != nullptr ? size : 0, 0 }; }

private:
    std::uint8_t* bytes = nullptr;
};
} // namespace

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
    const auto getCount = get_command_names.size();

    std::vector<std::string> triggerNames;

    for (const auto& name : names)
        triggerNames.push_back ("trigger_" + name);

    std::vector<std::string> statements {
        "BEGIN TRANSACTION;",
        "CREATE TABLE IF NOT EXISTS devices (date text not null default (datetime('now','localtime')),device integer, "
        "serial_number text NOT NULL UNIQUE, path text, path_slave text,checked integer,has_error integer default 0);",
        "CREATE TABLE IF NOT EXISTS clear_database (date text not null default (datetime('now','localtime')),device integer, "
        "serial_number text NOT NULL UNIQUE);",
        "CREATE TABLE IF NOT EXISTS callbacks (date text NOT NULL DEFAULT (datetime('now','localtime')),callback_clock text, "
        "callback_line text, callback_file text, callback_function text, callback_info text, callback_progress integer,"
        "is_debug integer);",
        "CREATE TABLE IF NOT EXISTS notifications (date text NOT NULL DEFAULT (datetime('now','localtime')),"
        "notification_device integer, notification_serial_number text, notification_message integer, "
        "notification_data blob);",
        "CREATE TABLE IF NOT EXISTS global_threads_terminated (date text NOT NULL DEFAULT (datetime('now','localtime')),"
        "scan_thread integer default 0, notification_thread integer default 0,callback_thread integer default 0);",
        "INSERT INTO global_threads_terminated (scan_thread, notification_thread,callback_thread) VALUES (0,0,0);",
        "CREATE TABLE IF NOT EXISTS device_threads_terminated (date text NOT NULL DEFAULT (datetime('now','localtime')),"
        "device integer, serial_number text NOT NULL UNIQUE, recv_thread integer default 0, send_thread integer default 0, "
        "parser_thread integer default 0);",
    };

    for (const auto& name : names)
        statements.push_back ("CREATE TABLE IF NOT EXISTS " + name
                              + "(date text NOT NULL DEFAULT(datetime('now', 'localtime')), device integer, serial_number text, "
                                "type integer, header_channel integer, value blob);");

    std::string deleteAll = "CREATE TRIGGER delete_all_reference AFTER DELETE ON devices FOR EACH ROW BEGIN ";

    for (const auto& name : names)
        deleteAll += " DELETE FROM " + name + " WHERE device = OLD.device AND serial_number = OLD.serial_number; ";

    deleteAll += " DELETE FROM notifications WHERE notification_device = OLD.device AND notification_serial_number = OLD.serial_number;";
    deleteAll += " DELETE FROM clear_database WHERE device = OLD.device AND serial_number = OLD.serial_number;";
    deleteAll += " DELETE FROM device_threads_terminated WHERE device = OLD.device AND serial_number = OLD.serial_number;";
    deleteAll += " END;";
    statements.push_back (deleteAll);

    std::string deleteClear = "CREATE TRIGGER delete_clear AFTER INSERT ON clear_database FOR EACH ROW BEGIN ";

    for (const auto& name : names)
        deleteClear += " DELETE FROM " + name + " WHERE device = NEW.device AND serial_number = NEW.serial_number; ";

    deleteClear += " DELETE FROM notifications WHERE notification_device=NEW.device AND notification_serial_number=NEW.serial_number;";
    deleteClear += " DELETE FROM clear_database WHERE device=NEW.device AND serial_number=NEW.serial_number;";
    deleteClear += " END;";
    statements.push_back (deleteClear);

    // A new request purges the device's answers of the same command: a reply is only ever read
    // for the latest request.
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const bool isGet = i < getCount;
        const auto& name = names[i];
        statements.push_back ("CREATE TRIGGER " + triggerNames[i] + " AFTER INSERT ON " + name + " WHEN NEW.type="
                              + (isGet ? "1" : "3") + " BEGIN DELETE FROM " + name
                              + " WHERE device = NEW.device AND serial_number = NEW.serial_number AND type ="
                              + (isGet ? "2" : "4") + "; END;");
    }

    statements.push_back ("END TRANSACTION;");
    return statements;
}

//==============================================================================
void set_mw_timing (const mw_timing& values)
{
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
    services = values;
}

mw_services get_mw_services()
{
    std::lock_guard<std::mutex> lock (servicesMutex);
    return services;
}

platform_roots get_mw_platform_roots()
{
    const auto current = get_mw_services();
    return current.use_process_roots ? default_platform_roots() : current.roots;
}

int get_poll_period()
{
    return timing().pollPeriodMs.load();
}

//==============================================================================
sqlite3* get_database()
{
    return database.load();
}

std::vector<int> get_device_codes()
{
    std::lock_guard<std::mutex> lock (deviceCodesMutex);
    return deviceCodes;
}

int init_mw (lib_notification_callback notifications, lib_log_callback logs, std::vector<int>& codes)
{
    static constexpr const char* function = "init_mw";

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

    if (sqlite3_open_v2 (":memory:", &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK)
    {
        sqlite3_close (connection);
        return RESULTLIST_ERROR_DB;
    }

    for (const auto& statement : statements)
    {
        if (sqlite3_exec (connection, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        {
            MW_DELIVER_CALLBACK (commonSourceFile, function, "sqlite3_exec() error " + std::string (sqlite3_errmsg (connection)) + statement, 0);
            sqlite3_close (connection);
            return RESULTLIST_ERROR_DB;
        }
    }

    // The connection is in place before the flag is set, so an entry point that sees the flag
    // always finds a database.
    database.store (connection);
    set_running (true);
    set_log_record_sink (&insert_callback);

    MW_INSERT_CALLBACK (commonSourceFile, function,
                        "sqlite3_libversion(): " + std::string (sqlite3_libversion()) + ",sqlite3_threadsafe():"
                            + std::to_string (sqlite3_threadsafe()),
                        10);
    MW_INSERT_CALLBACK (commonSourceFile, function, "comnect() version: " + std::string (versionText), 20);

    const std::pair<const char*, void (*)()> globalThreads[] = {
        { "scan_thread", &scan_thread },
        { "callback_thread", &callback_thread },
        { "notification_thread", &notification_thread },
    };

    for (const auto& [name, body] : globalThreads)
        if (! start_middleware_thread (body))
            MW_INSERT_CALLBACK (commonSourceFile, function, "std::thread(" + std::string (name) + ") error", 0);

    return RESULTLIST_OK;
}

int exit_mw()
{
    static constexpr const char* function = "exit_mw";

    set_running (false);

    auto* connection = get_database();
    sqlite3_stmt* query = nullptr;

    if (prepare_statement (connection, "SELECT scan_thread,notification_thread,callback_thread FROM global_threads_terminated;",
                           &query)
        != SQLITE_OK)
        MW_INSERT_CALLBACK (commonSourceFile, function, database_error_message(), 0);

    const auto interval = std::chrono::milliseconds (timing().exitTryIntervalMs.load());
    int remaining = 20;
    bool allEnded = false;

    while (remaining > 0 && ! allEnded)
    {
        std::this_thread::sleep_until (std::chrono::steady_clock::now() + interval);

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
        database.store (nullptr);
        sqlite3_close_v2 (connection);
    }
    else
    {
        MW_DELIVER_CALLBACK (commonSourceFile, function,
                             "middleware threads still running " + std::to_string (middleware_thread_count())
                                 + ", database left open",
                             100);
    }

    // A thread still using a port holds its own reference: the port closes when it lets go.
    clear_serial_ports();

    set_log_record_sink (nullptr);
    notificationCallback.store (nullptr);
    logCallback.store (nullptr);
    return RESULTLIST_OK;
}

int test_communication (std::string text)
{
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

    devices.clear();

    sqlite3_stmt* select = nullptr;
    finalize_on_exit finalizer ({ &select });

    if (prepare_statement (get_database(), "SELECT device,serial_number FROM devices;", &select) != SQLITE_OK)
    {
        MW_INSERT_CALLBACK (commonSourceFile, "get_connected_devices", "sqlite3_prepare_v2() error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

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
    if (auto callback = notificationCallback.load())
        callback (notification);
}

void deliver_callback (std::string clock, std::string line, std::string file, std::string function, std::string info,
                       int progress, bool is_debug)
{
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

    for (std::size_t i = 0; i < texts.size(); ++i)
        joined += (i == 0 ? "" : ", ") + texts[i];

    return joined;
}

//==============================================================================
bool is_device_none (int device)    { return device == 0; }
bool is_device_cadrin (int device)  { return device == 137 || device == 138 || device == 139; }
bool is_device_dolvek (int device)  { return device == 182; }
bool is_device_esmar (int device)   { return device == 183; }
bool is_device_folrin (int device)  { return device == 187; }
bool is_device_gavet (int device)   { return device == 191; }
bool is_device_hestor (int device)  { return device == 199; }
bool is_device_bovin (int device)   { return device == 129; }

//==============================================================================
namespace
{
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
        lastDatabaseError = sqlite3_errstr (SQLITE_MISUSE);
        return SQLITE_MISUSE;
    }

    auto* mutex = sqlite3_db_mutex (connection);
    sqlite3_mutex_enter (mutex);
    const int result = call();
    lastDatabaseError = sqlite3_errmsg (connection);
    sqlite3_mutex_leave (mutex);
    return result;
}
} // namespace

int prepare_statement (sqlite3* connection, const std::string& sql, sqlite3_stmt** slot)
{
    *slot = nullptr;
    return with_error_message (connection, [&] { return sqlite3_prepare_v2 (connection, sql.c_str(), -1, slot, nullptr); });
}

int step_statement (sqlite3_stmt* statement)
{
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
    return with_error_message (sqlite3_db_handle (statement),
                               [=] { return sqlite3_bind_text (statement, index, text, -1, SQLITE_TRANSIENT); });
}

int bind_blob_parameter (sqlite3_stmt* statement, int index, const void* bytes, int length)
{
    return with_error_message (sqlite3_db_handle (statement),
                               [=] { return sqlite3_bind_blob (statement, index, bytes, length, SQLITE_TRANSIENT); });
}

std::string column_text (sqlite3_stmt* statement, int column)
{
    const auto* text = sqlite3_column_text (statement, column);
    return text != nullptr ? std::string (reinterpret_cast<const char*> (text), static_cast<std::size_t> (sqlite3_column_bytes (statement, column)))
                           : std::string();
}

std::string clock_text()
{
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
            sqlite3_finalize (*slot);
            *slot = nullptr;
        }
    }
}

void reset_statements (statement_list statements)
{
    for (auto* slot : statements)
        if (slot != nullptr && *slot != nullptr)
            sqlite3_reset (*slot);
}

void insert_callback (std::string clock, std::string line, std::string file, std::string function, std::string info,
                      int progress)
{
    sqlite3_stmt* insert = nullptr;

    if (prepare_statement (get_database(),
                           "INSERT INTO callbacks (callback_clock,callback_line,callback_file,callback_function,callback_info,"
                           "callback_progress,is_debug) VALUES (?,?,?,?,?,?,?);",
                           &insert)
        != SQLITE_OK)
    {
        sqlite3_finalize (insert);
        return;
    }

    const std::string* texts[] = { &clock, &line, &file, &function, &info };
    bool bound = true;

    for (int i = 0; i < 5 && bound; ++i)
        bound = bind_text_parameter (insert, i + 1, texts[i]->c_str()) == SQLITE_OK;

    bound = bound && bind_int_parameter (insert, 6, progress) == SQLITE_OK;
    bound = bound && bind_int_parameter (insert, 7, 0) == SQLITE_OK;

    if (bound)
        step_statement (insert);

    sqlite3_finalize (insert);
}

bool check_if_device_exist (int device, std::string serial_number)
{
    static constexpr const char* function = "check_if_device_exist";

    sqlite3_stmt* select = nullptr;
    finalize_on_exit finalizer ({ &select });

    if (prepare_statement (get_database(), "SELECT device FROM devices WHERE device=? AND serial_number = ? AND has_error=0;", &select)
        != SQLITE_OK)
    {
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_prepare_v2() error " + database_error_message(), 0);
        return false;
    }

    if (! bind_device (select, 1, device, serial_number) || step_statement (select) != SQLITE_ROW)
    {
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_step() " + database_error_message(), 0);
        return false;
    }

    return true;
}

//==============================================================================
namespace
{
struct port_registry
{
    std::mutex mutex;
    std::unordered_map<std::string, serial_port_entry> serial_ports;
    std::unordered_map<std::string, std::shared_ptr<std::mutex>> port_mutexes;
};

port_registry& registry()
{
    static port_registry instance;
    return instance;
}
} // namespace

void insert_serial_port (const std::string& serial_number, serial_port_entry entry, std::shared_ptr<std::mutex> lock)
{
    auto& r = registry();
    std::shared_ptr<SerialPort> replaced;   // let go of a replaced port outside the registry's lock

    {
        std::lock_guard<std::mutex> guard (r.mutex);

        if (auto found = r.serial_ports.find (serial_number); found != r.serial_ports.end())
            replaced = std::move (found->second.port);

        r.serial_ports.insert_or_assign (serial_number, std::move (entry));
        r.port_mutexes.insert_or_assign (serial_number, std::move (lock));
    }
}

std::shared_ptr<SerialPort> find_serial_port (const std::string& serial_number)
{
    auto& r = registry();
    std::lock_guard<std::mutex> guard (r.mutex);
    const auto found = r.serial_ports.find (serial_number);
    return found != r.serial_ports.end() ? found->second.port : nullptr;
}

std::shared_ptr<std::mutex> find_port_mutex (const std::string& serial_number)
{
    auto& r = registry();
    std::lock_guard<std::mutex> guard (r.mutex);
    const auto found = r.port_mutexes.find (serial_number);
    return found != r.port_mutexes.end() ? found->second : nullptr;
}

void erase_serial_port (const std::string& serial_number)
{
    auto& r = registry();
    std::shared_ptr<SerialPort> released;

    {
        std::lock_guard<std::mutex> guard (r.mutex);

        if (auto found = r.serial_ports.find (serial_number); found != r.serial_ports.end())
        {
            released = std::move (found->second.port);
            r.serial_ports.erase (found);
        }

        r.port_mutexes.erase (serial_number);
    }
}

void clear_serial_ports()
{
    auto& r = registry();
    std::unordered_map<std::string, serial_port_entry> released;

    {
        std::lock_guard<std::mutex> guard (r.mutex);
        released.swap (r.serial_ports);
        r.port_mutexes.clear();
    }
}

std::size_t serial_port_count()
{
    auto& r = registry();
    std::lock_guard<std::mutex> guard (r.mutex);
    return r.serial_ports.size();
}

//==============================================================================
// Payload tables. Each is data, walked by one routine: which structure's writer encodes a
// notification payload or a SET payload, which request parameters a GET stores, and which GET
// replies are copied to the caller, per device model.

namespace
{
namespace cs = corvane::shared;

using device_predicate = bool (*) (int);

bool is_managed_speaker (int device)  { return is_device_cadrin (device) || is_device_dolvek (device) || is_device_gavet (device); }
bool is_preset_model (int device)     { return is_device_hestor (device) || is_device_bovin (device); }

/** The nine device codes whose commands the middleware serves. */
bool is_served_device (int device)
{
    return is_managed_speaker (device) || is_device_esmar (device) || is_device_folrin (device) || is_preset_model (device);
}

/** How one structure travels: its writer over the caller's pointer, and its size in memory. */
struct structure_writer
{
    void (*write) (Serializer&, const void*) = nullptr;
    std::size_t size = 0;
};

template <typename T>
structure_writer writer_of()
{
    // A value that does not fit is not written at all: the payload stays empty.
    return { [] (Serializer& serializer, const void* payload) { (void) serializer.Write (*static_cast<const T*> (payload)); },
             sizeof (T) };
}

struct notification_payload
{
    device_predicate matches;
    int code;
    structure_writer writer;
};

const std::vector<notification_payload>& notification_payloads()
{
    static const std::vector<notification_payload> table {
        { is_device_esmar, NOTIFICATION_PUSHBUTTON, writer_of<cs::Esmar::msg::ui::PushButton>() },
        { is_device_esmar, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Esmar::msg::device::GlobalSettings>() },

        { is_device_cadrin, NOTIFICATION_AUDIO_MUTE_DIM, writer_of<cs::Cadrin::msg::audio::AudioMuteDim>() },
        { is_device_cadrin, NOTIFICATION_CALIBRATION_STATE, writer_of<cs::Cadrin::msg::audio::CalibrationState>() },
        { is_device_cadrin, NOTIFICATION_SYSTEM_STATE, writer_of<cs::Cadrin::msg::device::SystemState>() },
        { is_device_cadrin, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Cadrin::msg::device::GlobalSettings>() },

        { is_device_dolvek, NOTIFICATION_AUDIO_MUTE_DIM, writer_of<cs::Dolvek::msg::audio::AudioMuteDim>() },
        { is_device_dolvek, NOTIFICATION_CALIBRATION_STATE, writer_of<cs::Dolvek::msg::audio::CalibrationState>() },
        { is_device_dolvek, NOTIFICATION_SYSTEM_STATE, writer_of<cs::Dolvek::msg::device::SystemState>() },
        { is_device_dolvek, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Dolvek::msg::device::GlobalSettings>() },

        { is_device_gavet, NOTIFICATION_AUDIO_MUTE_DIM, writer_of<cs::Gavet::msg::audio::AudioMuteDim>() },
        { is_device_gavet, NOTIFICATION_CALIBRATION_STATE, writer_of<cs::Gavet::msg::audio::CalibrationState>() },
        { is_device_gavet, NOTIFICATION_SYSTEM_STATE, writer_of<cs::Gavet::msg::device::SystemState>() },
        { is_device_gavet, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Gavet::msg::device::GlobalSettings>() },

        { is_device_hestor, NOTIFICATION_PRESET, writer_of<cs::Hestor::msg::PresetBase>() },
        { is_device_hestor, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Hestor::msg::GlobalSettings>() },
        { is_device_hestor, NOTIFICATION_CURRENT_MODE, writer_of<cs::Hestor::msg::CurrentMode>() },

        { is_device_bovin, NOTIFICATION_PRESET, writer_of<cs::Bovin::msg::PresetBase>() },
        { is_device_bovin, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Bovin::msg::GlobalSettings>() },

        { is_device_folrin, NOTIFICATION_PUSHBUTTON, writer_of<cs::Folrin::msg::ui::Pushbutton>() },
        { is_device_folrin, NOTIFICATION_ENCODER, writer_of<cs::Folrin::msg::ui::Encoder>() },
    };

    return table;
}

/** A SET payload: a structure, or (SET_SWAP_PRESETS of 199 and 129) two bare 32-bit numbers. */
struct set_payload
{
    const char* command;
    structure_writer writer;
    bool twoNumbers = false;
};

struct set_payload_list
{
    device_predicate matches;
    std::vector<set_payload> payloads;
};

namespace CadrinDevice = cs::Cadrin::msg::device;
namespace CadrinAudio = cs::Cadrin::msg::audio;

const std::vector<set_payload_list>& set_payload_lists()
{
    static const std::vector<set_payload_list> table {
        { is_device_cadrin,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<CadrinDevice::GlobalSettings>() },
              { "SET_DSP_ASSETS", writer_of<CadrinAudio::DspAsset>() },
              { "SET_TRIM_SETTINGS", writer_of<CadrinDevice::TrimSettings>() },
              { "SET_IDENTIFY", writer_of<CadrinDevice::Identify>() },
              { "SET_LED", writer_of<cs::Cadrin::msg::ui::Led>() },
              { "SET_AUDIO_CONTROL", writer_of<CadrinAudio::AudioControl>() },
              { "SET_AUDIO_LEVEL", writer_of<CadrinAudio::AudioLevel>() },
              { "SET_DSP_PARAMETER", writer_of<cs::Gavet::msg::audio::DspTweak>() },
              { "SET_CALIBRATION", writer_of<CadrinAudio::CalibrationCommand>() },
              { "SET_AUDIO_MUTE_DIM", writer_of<CadrinAudio::AudioMuteDim>() },
          } },
        { is_device_gavet,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<cs::Gavet::msg::device::GlobalSettings>() },
              { "SET_DSP_ASSETS", writer_of<cs::Gavet::msg::audio::DspAsset>() },
              { "SET_TRIM_SETTINGS", writer_of<CadrinDevice::TrimSettings>() },
              { "SET_IDENTIFY", writer_of<CadrinDevice::Identify>() },
              { "SET_LED", writer_of<cs::Cadrin::msg::ui::Led>() },
              { "SET_AUDIO_CONTROL", writer_of<CadrinAudio::AudioControl>() },
              { "SET_AUDIO_LEVEL", writer_of<CadrinAudio::AudioLevel>() },
              { "SET_DSP_PARAMETER", writer_of<cs::Gavet::msg::audio::DspTweak>() },
              { "SET_CALIBRATION", writer_of<cs::Gavet::msg::audio::CalibrationCommand>() },
              { "SET_AUDIO_MUTE_DIM", writer_of<cs::Gavet::msg::audio::AudioMuteDim>() },
          } },
        { is_device_dolvek,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<cs::Dolvek::msg::device::GlobalSettings>() },
              { "SET_DSP_ASSETS", writer_of<CadrinAudio::DspAsset>() },
              { "SET_IDENTIFY", writer_of<CadrinDevice::Identify>() },
              { "SET_LED", writer_of<cs::Cadrin::msg::ui::Led>() },
              { "SET_AUDIO_CONTROL", writer_of<CadrinAudio::AudioControl>() },
              { "SET_AUDIO_LEVEL", writer_of<CadrinAudio::AudioLevel>() },
              { "SET_CALIBRATION", writer_of<cs::Dolvek::msg::audio::CalibrationCommand>() },
              { "SET_AUDIO_MUTE_DIM", writer_of<CadrinAudio::AudioMuteDim>() },
          } },
        { is_device_esmar,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<cs::Esmar::msg::device::GlobalSettings>() },
              { "SET_DSP_ASSETS", writer_of<cs::Esmar::msg::DspAsset>() },
              { "SET_ASSET_DATA", writer_of<cs::Esmar::msg::AssetData>() },
              { "SET_LED", writer_of<cs::Esmar::msg::device::Led>() },
              { "SET_FACTORY_RESET", writer_of<cs::Esmar::msg::device::FactoryReset>() },
          } },
        { is_device_hestor,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<cs::Hestor::msg::GlobalSettings>() },
              { "SET_AUDIO_BYPASS", writer_of<cs::Hestor::msg::audio::Bypass>() },
              { "SET_PRESET", writer_of<cs::Hestor::msg::Preset>() },
              { "SET_ACTIVE_PRESET", writer_of<cs::Hestor::msg::ActivePreset>() },
              { "SET_RAW_GPIO", writer_of<cs::Hestor::msg::test::GpioOutRaw>() },
              { "SET_USB_RECORD_SOURCE", writer_of<cs::Hestor::msg::UsbRecordSource>() },
              { "SET_SWAP_PRESETS", {}, true },
          } },
        { is_device_bovin,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<cs::Bovin::msg::GlobalSettings>() },
              { "SET_DISPLAY_TEXT", writer_of<cs::Bovin::msg::DisplayText>() },
              { "SET_LED", writer_of<cs::Bovin::msg::ui::Led>() },
              { "SET_AUDIO_VOLUME", writer_of<cs::Bovin::msg::audio::AudioVolume>() },
              { "SET_AUDIO_BYPASS_KIND", writer_of<cs::Bovin::msg::audio::BypassKind>() },
              { "SET_AUDIO_BYPASS", writer_of<cs::Bovin::msg::audio::Bypass>() },
              { "SET_AUDIO_DRY_WET", writer_of<cs::Bovin::msg::audio::DryWet>() },
              { "SET_AUDIO_GND_LIFT", writer_of<cs::Bovin::msg::audio::GroundLift>() },
              { "SET_AUDIO_ROUTING", writer_of<cs::Bovin::msg::audio::Routing>() },
              { "SET_PRESET", writer_of<cs::Bovin::msg::Preset>() },
              { "SET_ACTIVE_PRESET", writer_of<cs::Bovin::msg::ActivePreset>() },
              { "SET_SWAP_PRESETS", {}, true },
          } },
        { is_device_folrin,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_LED", writer_of<cs::Cadrin::msg::ui::Led>() },
              { "SET_CONFIG", writer_of<cs::Folrin::msg::Config>() },
          } },
    };

    return table;
}

const set_payload* find_set_payload (int device, const std::string& command)
{
    for (const auto& list : set_payload_lists())
        if (list.matches (device))
        {
            for (const auto& payload : list.payloads)
                if (command == payload.command)
                    return &payload;

            return nullptr;
        }

    return nullptr;
}

/** The request parameters a GET stores: the 2nd and following arguments as bare values of these widths. */
struct request_values
{
    device_predicate matches;
    int count;
    std::vector<const char*> commands;
    std::vector<int> widths;
};

const std::vector<request_values>& request_value_table()
{
    static const std::vector<request_values> table {
        { is_preset_model, 3, { "GET_PRESET_BASE", "GET_PRESET_INCLUSIVE" }, { 8, 16 } },
        { is_device_esmar, 2, { "GET_DSP_ASSETS" }, { 32 } },
        { is_managed_speaker, 2, { "GET_DSP_ASSETS" }, { 8 } },
    };

    return table;
}

bool names_command (const std::vector<const char*>& commands, const std::string& command)
{
    for (const auto* name : commands)
        if (command == name)
            return true;

    return false;
}

/** Writes the request parameters; an unlisted combination writes nothing (an empty value). */
void write_request_values (Serializer& serializer, int device, const std::string& command, int count, const int* parameters)
{
    for (const auto& entry : request_value_table())
    {
        if (entry.count != count || ! entry.matches (device) || ! names_command (entry.commands, command))
            continue;

        for (std::size_t i = 0; i < entry.widths.size(); ++i)
        {
            const auto value = static_cast<std::uint32_t> (parameters[i]);

            switch (entry.widths[i])
            {
                case 8:  (void) serializer.Write (static_cast<std::uint8_t> (value)); break;
                case 16: (void) serializer.Write (static_cast<std::uint16_t> (value)); break;
                default: (void) serializer.Write (value); break;
            }
        }

        return;
    }
}

/** The GET commands whose reply image is copied to the caller, per model. */
struct reply_copy_list
{
    device_predicate matches;
    std::vector<const char*> commands;
};

const std::vector<reply_copy_list>& reply_copy_lists()
{
    static const std::vector<reply_copy_list> table {
        { is_device_cadrin,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_SYSTEM_STATE", "GET_CALIBRATION_STATE",
            "GET_TRIM_SETTINGS", "GET_DSP_ASSETS", "GET_UI_STATE", "GET_ACK", "GET_ACK_EX", "GET_AUDIO_MUTE_DIM" } },
        { is_device_gavet,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_SYSTEM_STATE", "GET_CALIBRATION_STATE",
            "GET_TRIM_SETTINGS", "GET_DSP_ASSETS", "GET_UI_STATE", "GET_ACK", "GET_ACK_EX", "GET_AUDIO_MUTE_DIM",
            "GET_DSP_PARAMETER" } },
        { is_device_dolvek,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_SYSTEM_STATE", "GET_CALIBRATION_STATE",
            "GET_DSP_ASSETS", "GET_UI_STATE", "GET_ACK", "GET_ACK_EX", "GET_AUDIO_MUTE_DIM" } },
        { is_device_esmar,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_DSP_ASSETS", "GET_ASSET_DATA", "GET_ACK",
            "GET_ACK_EX", "GET_METERS", "GET_VOLTAGE_MONITORS" } },
        { is_device_folrin,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_VOLTAGE_MONITORS", "GET_DIAGNOSTIC", "GET_AUTH_CHIP_STATUS" } },
        { is_device_hestor,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_UI_STATE", "GET_AUDIO_BYPASS_STATE",
            "GET_ACTIVE_PRESET", "GET_PRESET_INCLUSIVE", "GET_PRESET_BASE", "GET_RAW_ADC", "GET_RAW_GPIO",
            "GET_CURRENT_MODE", "GET_INPUT_LEVEL" } },
        { is_device_bovin,
          { "GET_MASTER_BOARD_IDENTITY", "GET_SLAVE_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_UI_STATE",
            "GET_AUDIO_BYPASS_STATE", "GET_ACTIVE_PRESET", "GET_PRESET_INCLUSIVE", "GET_PRESET_BASE", "GET_EXT_CONTROL_RAW",
            "GET_AUDIO_VOLUMES", "GET_AUDIO_BYPASS_KIND", "GET_AUDIO_DRY_WET", "GET_AUDIO_GND_LIFT", "GET_AUDIO_ROUTING" } },
    };

    return table;
}

bool reply_is_copied (int device, const std::string& command)
{
    for (const auto& list : reply_copy_lists())
        if (list.matches (device))
            return names_command (list.commands, command);

    return false;
}

/** Tries = timeout / period in 32-bit floating point, truncated: 500 for a GET, 300 for a SET. */
int poll_tries (float timeoutMs)
{
    return static_cast<int> (timeoutMs / static_cast<float> (get_poll_period()));
}

void sleep_one_poll_period()
{
    std::this_thread::sleep_for (std::chrono::milliseconds (get_poll_period()));
}
} // namespace

void insert_notification (lib_notification notification)
{
    static constexpr const char* function = "insert_notification";

    payload_buffer buffer;
    auto serializer = buffer.serializer();

    if (buffer.data() == nullptr)
        MW_INSERT_CALLBACK (commonSourceFile, function, "malloc error", 0);
    else if (notification.data != nullptr)
    {
        if (notification.message == NOTIFICATION_GET_CONNECTED)
        {
            (void) serializer.Write (*static_cast<const connected_device_list*> (notification.data));
        }
        else
        {
            for (const auto& entry : notification_payloads())
            {
                if (entry.code == notification.message && entry.matches (notification.device))
                {
                    entry.writer.write (serializer, notification.data);
                    break;
                }
            }
        }
    }

    sqlite3_stmt* insert = nullptr;
    finalize_on_exit finalizer ({ &insert });

    // A statement that cannot be prepared shows as a failed bind and a failed step.
    prepare_statement (get_database(),
                       "INSERT INTO notifications (notification_device,notification_serial_number,notification_message,"
                       "notification_data) VALUES (?,?,?,?);",
                       &insert);

    // A zero-length blob rather than NULL when there is no payload.
    static constexpr std::uint8_t noPayload = 0;
    const void* payload = serializer.index > 0 ? static_cast<const void*> (buffer.data()) : &noPayload;

    const bool bound = bind_int_parameter (insert, 1, notification.device) == SQLITE_OK
                       && bind_text_parameter (insert, 2, notification.serial_number.c_str()) == SQLITE_OK
                       && bind_int_parameter (insert, 3, notification.message) == SQLITE_OK
                       && bind_blob_parameter (insert, 4, payload, static_cast<int> (serializer.index)) == SQLITE_OK;

    if (! bound)
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_bind() error " + database_error_message(), 0);

    if (step_statement (insert) != SQLITE_DONE)
        MW_INSERT_CALLBACK (commonSourceFile, function, "sqlite3_step() error " + database_error_message(), 0);
}

//==============================================================================
// Command execution.

namespace
{
constexpr std::size_t uncheckedSize = static_cast<std::size_t> (-1);

#define COMMAND_LOG(info, progress) MW_INSERT_CALLBACK (commonSourceFile, function, (info), (progress))

int run_get_command (int device, const std::string& serialNumber, const std::string& command, std::size_t destinationSize,
                     int count, va_list arguments)
{
    static constexpr const char* function = "execute_get_command";

    database_user user;

    if (! user.acquired())
    {
        COMMAND_LOG ("Library not started", 0);
        return RESULTLIST_ERROR_INIT;
    }

    // The destination stands in the first slot, the request parameters in the 2nd and 3rd.
    void* destination = count >= 1 ? va_arg (arguments, void*) : nullptr;
    int parameters[2] = {};

    for (int i = 0; i < 2 && i + 2 <= count; ++i)
        parameters[i] = va_arg (arguments, int);

    if (! check_if_device_exist (device, serialNumber))
    {
        COMMAND_LOG ("check_if_device_exist() error " + result_name (RESULTLIST_OK), 0);
        return RESULTLIST_ERROR_SP_BLOCKING_READ;
    }

    auto* connection = get_database();
    const auto table = quote_identifier (command);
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

    bool insertReady = true;

    if (! isAck && (count == 3 || count == 2))
    {
        payload_buffer buffer;

        if (buffer.data() == nullptr)
        {
            COMMAND_LOG ("malloc error", 0);
            return RESULTLIST_ERROR_MALLOC;
        }

        auto serializer = buffer.serializer();
        write_request_values (serializer, device, command, count, parameters);

        static constexpr std::uint8_t noValue = 0;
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

    ++requestGeneration;

    int tries = is_served_device (device) ? poll_tries (timing().getTimeoutMs.load()) : 0;

    while (tries > 0)
    {
        if (step_statement (select) == SQLITE_ROW)
            break;

        sleep_one_poll_period();
        sqlite3_reset (select);
        --tries;
    }

    if (tries == 0)
    {
        COMMAND_LOG ("select timeout", 0);
        return RESULTLIST_ERROR_DB;
    }

    int result = RESULTLIST_OK;
    const auto rowid = sqlite3_column_int64 (select, 0);

    if (destination != nullptr && reply_is_copied (device, command))
    {
        const void* reply = sqlite3_column_blob (select, 1);
        const auto length = static_cast<std::size_t> (sqlite3_column_bytes (select, 1));

        // Another model's reply in this caller's structure would overrun it.
        if (destinationSize != uncheckedSize && length != destinationSize)
        {
            COMMAND_LOG ("memcpy() error " + result_name (RESULTLIST_ERROR_ARRAY) + " reply " + std::to_string (length)
                             + " bytes, destination " + std::to_string (destinationSize) + " bytes",
                         0);
            result = RESULTLIST_ERROR_ARRAY;
        }
        else if (reply != nullptr && length > 0)
        {
            std::memcpy (destination, reply, length);
        }
    }

    sqlite3_reset (select);

    if (bind_int64_parameter (remove, 1, rowid) != SQLITE_OK || ! bind_device (remove, 2, device, serialNumber)
        || step_statement (remove) != SQLITE_DONE)
    {
        COMMAND_LOG ("sqlite3_step() error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    return result;
}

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

            auto serializer = buffer.serializer();

            if (const auto* payload = find_set_payload (device, command))
            {
                if (payload->twoNumbers)
                {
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

    if (prepare_statement (connection, "SELECT rowid FROM " + table + " WHERE device = ? AND serial_number = ? AND type = 4 ORDER BY rowid ASC;",
                           &select)
            != SQLITE_OK
        || ! bind_device (select, 1, device, serialNumber))
    {
        COMMAND_LOG ("sqlite3_prepare_v2() error " + database_error_message(), 0);
        return RESULTLIST_ERROR_DB;
    }

    // Without an insert (a device code the middleware does not serve) this fails as a step would.
    if (insert == nullptr || step_statement (insert) != SQLITE_DONE)
    {
        COMMAND_LOG ("sqlite3_step() error " + database_error_message(), 5);
        return RESULTLIST_ERROR_DB;
    }

    ++requestGeneration;

    bool seen = false;
    sqlite3_int64 rowid = 0;

    const auto look = [&] {
        if (! seen && step_statement (select) == SQLITE_ROW)
        {
            seen = true;
            rowid = sqlite3_column_int64 (select, 0);
        }

        sqlite3_reset (select);
    };

    if (command == "SET_RESTART")
    {
        // The device needs its second to restart; the completion row is watched meanwhile so the
        // result says whether the frame left the host.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timing().restartWaitMs.load());
        const auto period = std::chrono::milliseconds (get_poll_period());

        for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now())
        {
            look();
            std::this_thread::sleep_for (std::min<std::chrono::steady_clock::duration> (period, deadline - now));
        }

        look();
    }
    else
    {
        for (int tries = poll_tries (timing().setTimeoutMs.load()); tries > 0 && ! seen; --tries)
        {
            look();

            if (! seen)
                sleep_one_poll_period();
        }
    }

    if (! seen)
    {
        COMMAND_LOG ("select timeout", 15);
        return RESULTLIST_ERROR_DB;
    }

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

unsigned queued_request_generation()
{
    return requestGeneration.load();
}

int execute_get_command (int device, std::string serial_number, std::string command, int count, ...)
{
    va_list arguments;
    va_start (arguments, count);
    const int result = run_get_command (device, serial_number, command, uncheckedSize, count, arguments);
    va_end (arguments);
    return result;
}

int execute_get_command_into (int device, std::string serial_number, std::string command, std::size_t destinationSize,
                              int count, ...)
{
    va_list arguments;
    va_start (arguments, count);
    const int result = run_get_command (device, serial_number, command, destinationSize, count, arguments);
    va_end (arguments);
    return result;
}

int execute_set_command (int device, std::string serial_number, std::string command, int count, ...)
{
    va_list arguments;
    va_start (arguments, count);
    const int result = run_set_command (device, serial_number, command, uncheckedSize, count, arguments);
    va_end (arguments);
    return result;
}

int execute_set_command_from (int device, std::string serial_number, std::string command, std::size_t payloadSize,
                              int count, ...)
{
    va_list arguments;
    va_start (arguments, count);
    const int result = run_set_command (device, serial_number, command, payloadSize, count, arguments);
    va_end (arguments);
    return result;
}
