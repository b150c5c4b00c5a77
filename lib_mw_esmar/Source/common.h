#pragma once

// The middleware: its result and notification codes, its public entry points, and the shared
// state, database helpers and registries that its threads use.
//
// C-style on purpose: free functions returning ResultList codes, nothing throws, and every
// failure becomes a log row with the failing call's name and the function's own name.

#include "lib_records.h"
#include "platform/platform_roots.h"

#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvane::shared
{
struct connected_device;
}

/** Result of every middleware entry point; 0 is success. */
enum ResultList : int
{
    RESULTLIST_OK = 0,
    RESULTLIST_ERROR = 1,
    RESULTLIST_ERROR_SP_LIST_PORTS = 2,
    RESULTLIST_ERROR_SP_GET_PORT_USB_VID_PID = 3,
    RESULTLIST_ERROR_SP_GET_PORT_USB_SERIAL = 4,
    RESULTLIST_ERROR_SP_GET_PORT_NAME = 5,
    RESULTLIST_ERROR_SP_OPEN = 6,
    RESULTLIST_ERROR_SP_SET_BAUDRATE = 7,
    RESULTLIST_ERROR_SP_SET_BITS = 8,
    RESULTLIST_ERROR_SP_SET_PARITY = 9,
    RESULTLIST_ERROR_SP_SET_STOPBITS = 10,
    RESULTLIST_ERROR_SP_SET_FLOWCONTROL = 11,
    RESULTLIST_ERROR_MALLOC = 12,
    RESULTLIST_ERROR_SP_BLOCKING_WRITE = 13,
    RESULTLIST_ERROR_SP_BLOCKING_READ = 14,
    RESULTLIST_ERROR_SP_CLOSE = 15,
    RESULTLIST_ERROR_SP_COPY = 16,
    RESULTLIST_ERROR_PATH = 17,
    RESULTLIST_ERROR_SP_GET_PORT_HANDLE = 18,
    RESULTLIST_ERROR_SETUPCOMM = 19,
    RESULTLIST_ERROR_SP_FLUSH = 20,
    RESULTLIST_ERROR_SP_SET_DTR = 21,
    RESULTLIST_ERROR_COMMAND = 22,
    RESULTLIST_ERROR_MAX_DEVICES = 23,
    RESULTLIST_ERROR_ARRAY = 24,
    RESULTLIST_ERROR_FREE = 25,
    RESULTLIST_ERROR_WRITE_READ = 26,
    RESULTLIST_ERROR_ADD_DEVICE = 27,
    RESULTLIST_ERROR_DFU = 28,
    RESULTLIST_ERROR_DFU_CONNECTED = 29,
    RESULTLIST_ERROR_FIRMWARE_UPGRADE = 30,
    RESULTLIST_ERROR_CRC = 31,
    RESULTLIST_ERROR_DB = 32,
    RESULTLIST_ERROR_DEVICE_ALREADY_OPEN = 33,
    RESULTLIST_ERROR_INDEX = 34,
    RESULTLIST_ERROR_HDLC = 35,
    RESULTLIST_ERROR_LIBNOP = 36,
    RESULTLIST_ERROR_INIT = 37,
    RESULTLIST_ERROR_NO_DATA_AVAILABLE = 38,
    RESULTLIST_ERROR_NAK = 39,
    RESULTLIST_ERROR_WRITING = 40,
    RESULTLIST_ERROR_HIDAPI = 41,
    RESULTLIST_ERROR_BLHOST_DATA_NAK = 42,
    RESULTLIST_ERROR_BLHOST_DATA_ABORT = 43,
    RESULTLIST_FILE_DOESNT_EXIST = 44,
    RESULTLIST_ERROR_CHECK_VID_PID = 45,
    RESULTLIST_ERROR_CHECK_VID_PID_FLASHLOADER = 46,
    RESULTLIST_ERROR_EEPROM_DATA = 47,
    RESULTLIST_ERROR_UNKNOWN = 48
};

/** Codes of the unsolicited events the middleware reports. */
enum NotificationList : int
{
    NOTIFICATION_NONE = 0,
    NOTIFICATION_TEST = 1,
    NOTIFICATION_GET_CONNECTED = 2,
    NOTIFICATION_EXIT_SCAN_THREAD = 3,
    NOTIFICATION_EXIT_RECV_THREAD = 4,
    NOTIFICATION_EXIT_SEND_THREAD = 5,
    NOTIFICATION_EXIT_CALLBACK_THREAD = 6,
    NOTIFICATION_FIRMWARE_UPGRADE_START = 7,
    NOTIFICATION_FIRMWARE_UPGRADE_MASTER = 8,
    NOTIFICATION_FIRMWARE_UPGRADE_SLAVE = 9,
    NOTIFICATION_FIRMWARE_UPGRADE_END = 10,
    NOTIFICATION_FIRMWARE_UPGRADE_ERROR = 11,
    NOTIFICATION_FIRMWARE_UPGRADE_RESTART = 12,
    NOTIFICATION_FIRMWARE_UPGRADE_FLASHLOADER = 13,
    NOTIFICATION_POTENTIOMETER = 14,
    NOTIFICATION_PUSHBUTTON = 15,
    NOTIFICATION_ENCODER = 16,
    NOTIFICATION_AUDIO_MUTE_DIM = 17,
    NOTIFICATION_PRESET = 18,
    NOTIFICATION_CALIBRATION_STATE = 19,
    NOTIFICATION_SYSTEM_STATE = 20,
    NOTIFICATION_JACK_DETECT = 21,
    NOTIFICATION_MIDI_IN = 22,
    NOTIFICATION_MIDI_OUT = 23,
    NOTIFICATION_SP_BLOCKING_READ_ERROR = 24,
    NOTIFICATION_SP_BLOCKING_WRITE_ERROR = 25,
    NOTIFICATION_SET_GLOBAL_SETTINGS = 26,
    NOTIFICATION_CURRENT_MODE = 27,
    NOTIFICATION_UNKNOWN = 28
};

/** The text of a result code; "ResultList Unmanageable" outside 0-48. Pure, any thread. */
std::string result_name (int code);

/** The text of a notification code; "Notification Unmanageable" outside 0-28. Pure, any thread. */
std::string notification_name (int code);

//==============================================================================
// Public interface.

/** Starts the middleware: in-memory database, global threads, callbacks, the device codes to look
    for. 0 when it runs afterwards (also when it already ran), 32 when the database could not be
    set up.
*/
int init_mw (lib_notification_callback notificationCallback, lib_log_callback logCallback, std::vector<int>& deviceCodes);

/** Stops the middleware; always 0, also when it was not running. Waits (bounded) for every
    middleware thread before it closes the database; past the bound it leaves the database open
    rather than close it under a thread that still uses it.
*/
int exit_mw();

/** Proves the callback path: notification 1 at once, the text as a log row about a tick later. */
int test_communication (std::string text);

/** Queues a GET request and waits for its reply. Variable arguments: the destination (void*),
    then the request parameters of the commands that take any (ints). Copies the reply image into
    the destination for the model's listed commands without knowing the destination's size: the
    wrappers use execute_get_command_into, which checks it.
*/
int execute_get_command (int device, std::string serial_number, std::string command, int count, ...);

/** Queues a SET request and waits until its frame was written. Variable arguments: a pointer to
    the payload structure, or for SET_SWAP_PRESETS of 199 and 129 the two preset numbers (ints).
*/
int execute_set_command (int device, std::string serial_number, std::string command, int count, ...);

/** execute_get_command for a destination of a known size: the reply is copied only when its stored
    length equals destinationSize; otherwise 24 ("ResultList Error Array"), destination untouched.
*/
int execute_get_command_into (int device, std::string serial_number, std::string command, std::size_t destinationSize,
                              int count, ...);

/** execute_set_command for a payload of a known size: refused with 24 when the model's payload
    layout for the command has another size, so a payload is never read past its end.
*/
int execute_set_command_from (int device, std::string serial_number, std::string command, std::size_t payloadSize,
                              int count, ...);

//==============================================================================
// Device-code predicates.

bool is_device_none (int device);
bool is_device_cadrin (int device);
bool is_device_dolvek (int device);
bool is_device_esmar (int device);
bool is_device_folrin (int device);
bool is_device_gavet (int device);
bool is_device_hestor (int device);
bool is_device_bovin (int device);

//==============================================================================
// Command keys and names; each name is also the name of the command's queue table.

extern const std::unordered_map<int, std::string> get_command_names;   // 33 GET keys, 0-32
extern const std::unordered_map<int, std::string> set_command_names;   // 26 SET keys, 0-25

/** Queue row types. */
enum mw_row_type : int
{
    ROW_GET_REQUEST = 1,
    ROW_GET_REPLY = 2,
    ROW_SET_REQUEST = 3,
    ROW_SET_DONE = 4
};

/** The statements init_mw runs to create the schema, in order (129 of them). */
std::vector<std::string> build_schema_statements();

//==============================================================================
// Timing. The product's values are the defaults; tests shorten them before init_mw.

struct mw_timing
{
    int poll_period_ms = 10;            ///< the tick of every polling loop
    float get_timeout_ms = 5000.0f;     ///< a GET polls timeout / period times (500)
    float set_timeout_ms = 3000.0f;     ///< a SET polls timeout / period times (300)
    int restart_wait_ms = 1000;         ///< SET_RESTART's fixed wait
    int exit_try_interval_ms = 100;     ///< exit_mw's wait between its 20 looks at the global threads
    int thread_end_bound_ms = 6000;     ///< how long exit_mw then waits for every middleware thread
    int scan_period_ms = 1000;          ///< the scan thread's wait between two scans
    int device_end_try_interval_ms = 100; ///< the scan thread's wait between its 20 looks at the device threads at stop
};

void set_mw_timing (const mw_timing& timing);
mw_timing get_mw_timing();

/** What the global threads do besides keeping their place in the life cycle, and where devices
    are looked for. The product runs everything on the process's roots; tests that play the device
    side in the database switch scanning or delivery off, and end-to-end tests point discovery
    and the ports at a fake device tree and pseudo-terminals. Read when init_mw starts the threads.
*/
struct mw_services
{
    bool scan_devices = true;           ///< the scan thread finds, registers and removes devices
    bool deliver_notifications = true;  ///< the notification thread delivers queued rows
    bool use_process_roots = true;      ///< CALYRA_SYSFS_ROOT / CALYRA_DEV_ROOT or /sys and /dev
    platform_roots roots;               ///< used when use_process_roots is false
};

void set_mw_services (const mw_services& services);
mw_services get_mw_services();

/** Where discovery and the serial ports look, by the services in force. */
platform_roots get_mw_platform_roots();

/** The poll period in milliseconds (10). */
int get_poll_period();

/** Sleeps the calling thread for one poll period. */
void sleep_one_poll_period();

//==============================================================================
// Shared state.

/** The running flag; false on a middleware thread of a run that has been stopped, also once the
    middleware has been started again. */
bool is_running();

/** The connection to the in-memory database, or null while stopped. */
sqlite3* get_database();

/** A copy of the device codes given to init_mw. */
std::vector<int> get_device_codes();

/** Hands a copy of the record to the notification callback when one is set. */
void deliver_notification (lib_notification notification);

/** Builds a log record and hands it to the log callback when one is set: the direct path, for
    records that cannot go through the callbacks table.
*/
void deliver_callback (std::string clock, std::string line, std::string file, std::string function, std::string info,
                       int progress, bool is_debug);

/** Fills the list with every registered device; 37 while stopped, 32 when the query fails. */
int get_connected_devices (std::vector<corvane::shared::connected_device>& devices);

/** The texts joined by ", ". */
std::string join_strings (const std::vector<std::string>& texts);

//==============================================================================
// Database helpers.

/** The source name the life cycle, database and command execution log under. */
inline constexpr const char* commonSourceFile = "lib_mw_esmar/Source/common";

/** Binds the device code and serial number to two parameters from firstParameter on. */
bool bind_device (sqlite3_stmt* statement, int firstParameter, int device, const std::string& serialNumber);

/** Queues one log row; a row that cannot be written is lost. */
void insert_callback (std::string clock, std::string line, std::string file, std::string function, std::string info,
                      int progress);

/** Encodes the notification's payload and queues one notification row. */
void insert_notification (lib_notification notification);

/** Whether devices has a row for the pair with has_error 0, without a log row. */
enum class device_row { present, absent, unprepared };
device_row find_device_row (int device, const std::string& serial_number);

/** True when devices has a row for the pair with has_error 0; logs why not. */
bool check_if_device_exist (int device, std::string serial_number);

/** The slots of the statements a function owns. */
using statement_list = std::vector<sqlite3_stmt**>;

/** Finalizes every non-empty slot and empties it. */
void finalize_statements (statement_list statements);

/** Resets every non-empty slot. */
void reset_statements (statement_list statements);

/** Finalizes a function's statements on every way out. */
class finalize_on_exit
{
public:
    explicit finalize_on_exit (statement_list statementsToFinalize) : statements (std::move (statementsToFinalize)) {}
    ~finalize_on_exit() { finalize_statements (statements); }

    finalize_on_exit (const finalize_on_exit&) = delete;
    finalize_on_exit& operator= (const finalize_on_exit&) = delete;

private:
    statement_list statements;
};

/** A statement lent from a pool kept per connection, for paths that run per received frame or
    per log row: compiling the same SQL each time cost more than running it. Each loan has the
    statement to itself; it goes back reset and unbound. A statement that does not prepare leaves
    get() null, with the error in database_error_message. */
class reused_statement
{
public:
    reused_statement (sqlite3* database, const std::string& sql);
    ~reused_statement();

    reused_statement (reused_statement&& other) noexcept;
    reused_statement (const reused_statement&) = delete;
    reused_statement& operator= (const reused_statement&) = delete;
    reused_statement& operator= (reused_statement&&) = delete;

    sqlite3_stmt* get() const noexcept   { return statement; }

private:
    sqlite3* connection = nullptr;
    std::string text;
    sqlite3_stmt* statement = nullptr;
};

/** Finalizes the statements pooled for the connection; called once it is no longer
    get_database() and before it closes. */
void release_reused_statements (sqlite3* database);

// Every thread shares the one connection, whose error message the next call of any thread
// overwrites. These calls hold the connection's mutex across the call and the reading of its
// message, which database_error_message then gives back on the calling thread.

/** Prepares sql on the connection into slot (length -1); SQLITE_MISUSE without a connection. */
int prepare_statement (sqlite3* database, const std::string& sql, sqlite3_stmt** slot);

int step_statement (sqlite3_stmt* statement);
int bind_int_parameter (sqlite3_stmt* statement, int index, int value);
int bind_int64_parameter (sqlite3_stmt* statement, int index, sqlite3_int64 value);
/** Binds a copy of the zero-terminated text. */
int bind_text_parameter (sqlite3_stmt* statement, int index, const char* text);
/** Binds a copy of the bytes. */
int bind_blob_parameter (sqlite3_stmt* statement, int index, const void* bytes, int length);

/** A text column as a string; empty for NULL. */
std::string column_text (sqlite3_stmt* statement, int column);

/** The decimal processor clock, as log rows carry it. */
std::string clock_text();

/** The connection's error message as the calling thread's latest database call left it. */
std::string database_error_message();

/** Queues a log row with this source line. */
#define MW_INSERT_CALLBACK(file, function, info, progress) \
    insert_callback (clock_text(), std::to_string (__LINE__), (file), (function), (info), (progress))

/** Hands a log record to the log callback at once, with this source line. */
#define MW_DELIVER_CALLBACK(file, function, info, progress) \
    deliver_callback (clock_text(), std::to_string (__LINE__), (file), (function), (info), (progress), false)

//==============================================================================
// Port registries, keyed by serial number. One mutex guards both maps; look-ups never insert.
// Ports and port locks are shared: a device's threads take their own references, so erasing
// an entry never closes a port under a thread that is still inside read or write.

class SerialPort;

struct serial_port_entry
{
    std::string serial_number;
    std::string port_name;
    std::shared_ptr<SerialPort> port;
    int first = 0;
    int second = 0;
};

/** Adds (or replaces) a device's port entry and its port lock. */
void insert_serial_port (const std::string& serial_number, serial_port_entry entry, std::shared_ptr<std::mutex> lock);

/** The device's port, or null. */
std::shared_ptr<SerialPort> find_serial_port (const std::string& serial_number);

/** The device's port lock, or null. */
std::shared_ptr<std::mutex> find_port_mutex (const std::string& serial_number);

/** Drops the device's entries; the port closes once no thread holds it any more. */
void erase_serial_port (const std::string& serial_number);

/** Drops every entry. */
void clear_serial_ports();

/** The number of registered ports. */
std::size_t serial_port_count();

/** Wakes every receive thread that sleeps in its port, so that it looks at the registry again. */
void interrupt_port_waits();

//==============================================================================
// Sending queued commands: a device's send thread finds a waiting request row, these build its
// frame, write it under the device's port lock and retire the row.

/** Prepares the select and delete statements of a GET table for the device; 0 or 32. */
int prepare_get (int device, std::string serial_number, std::string name, sqlite3_stmt** select, sqlite3_stmt** remove);

/** The same for a SET table, plus the completion insert; 0 or 32. */
int prepare_set (int device, std::string serial_number, std::string name, sqlite3_stmt** select, sqlite3_stmt** remove,
                 sqlite3_stmt** insert);

/** Sends one waiting GET request: count request parameters (ints) follow. 0, 13, 32 or 35. */
int send_request_command (int device, std::string serial_number, std::uint8_t header_channel, std::uint8_t host_code,
                          std::uint16_t request_id, std::uint16_t reply_id, sqlite3_stmt* remove, std::string name,
                          int count, ...);

/** Sends one waiting SET request: count 1 and a pointer to the decoded structure, or count 2 and
    two unsigned 32-bit values (SET_SWAP_PRESETS of 199 and 129). 0, 13, 32 or 35.
*/
int send_set_command (int device, std::string serial_number, std::uint8_t header_channel, std::uint16_t request_id,
                      std::uint8_t host_code, sqlite3_stmt* remove, sqlite3_stmt* insert, std::string name, int count, ...);

/** Counts a restart frame written to the device of the serial number. A restart takes the device,
    and with it its completion row, away as soon as the frame has left, often before the caller
    has seen that row: the count tells the caller that its frame was written all the same.
*/
void count_written_restart (const std::string& serial_number);

/** The restart frames written to the device of the serial number since the process started. */
std::uint64_t written_restarts (const std::string& serial_number);

/** The frame of a GET request, built without a port: empty when the combination has no message
    (nothing is written for it). 0, or 35 when the message would not fit the frame buffer; a
    parameter count that does not match is logged and gives no message.
*/
int build_request_frame (int device, std::uint8_t header_channel, std::uint8_t host_code, std::uint16_t request_id,
                         std::uint16_t reply_id, const std::string& name, int count, const int* parameters,
                         std::vector<std::uint8_t>& frame);

/** The frame of a SET request, built without a port. structure is the decoded payload (count 1);
    first and second are the numbers of SET_SWAP_PRESETS (count 2). 0 or 35.
*/
int build_set_frame (int device, std::uint8_t header_channel, std::uint16_t request_id, std::uint8_t host_code,
                     const std::string& name, int count, const void* structure, std::uint32_t first, std::uint32_t second,
                     std::vector<std::uint8_t>& frame);

/** Writes a frame to the device's port under its port lock. 0 when every byte went out; on any
    other outcome 13: the device is marked has_error 2 and notification 25 is queued.
*/
int write_frame (int device, const std::string& serial_number, const std::vector<std::uint8_t>& frame,
                 sqlite3_stmt* mark_failed, const char* function);

//==============================================================================
// Device registry.

/** Registers a device found by the scan: its devices row, its port in the registries, its receive
    and send threads and its device_threads_terminated row. type 1-3 register, 0 gives 1, any other
    value 0 (nothing done). Returns 0, 33 (registered already, marked seen), 6 (the port did not
    open: nothing kept, tried again at the next scan), 20 (flush failed) or 32. reportFailures
    false keeps a failure that repeats the previous scan's out of the log.
*/
int add_device (int device, std::string serial_number, std::string port_name, int type, bool reportFailures = true);
