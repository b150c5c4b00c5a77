// Registering a device the scan found: its row, its port and port lock, its two threads.

#include "common.h"

#include "command_tables.h"
#include "platform/SerialPort.h"
#include "threads.h"

#include <utility>

// Registers one device found by a scan: its database row, its open serial port kept with a new
// mutex under its serial number, and a receive and a send thread. Type 0 is refused, and a type
// outside 1 to 3 returns OK without doing anything. All five statements are prepared and bound
// before any of them runs. A device whose row already exists is only marked checked. Otherwise the
// row is inserted before the port is opened, so that a failed open can delete it again. The
// thread-termination row is inserted last, after both threads were started.
int add_device (int device, std::string serial_number, std::string port_name, int type, bool reportFailures)
{
    static constexpr const char* function = "add_device";

    if (type == 0)
        return RESULTLIST_ERROR;

    if (type < 1 || type > 3)
        return RESULTLIST_OK;

    // Logging only depends on reportFailures; the result codes are the same either way.
    const auto log = [reportFailures] (const std::string& info, int progress) {
        if (reportFailures)
            MW_INSERT_CALLBACK (commonSourceFile, function, info, progress);
    };

    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* check = nullptr;
    sqlite3_stmt* insertDevice = nullptr;
    sqlite3_stmt* insertThreads = nullptr;
    sqlite3_stmt* removeDevice = nullptr;
    // The finalizer gets the addresses of the five slots, not their values, so it sees statements
    // that are prepared after it was built.
    finalize_on_exit finalizer ({ &select, &check, &insertDevice, &insertThreads, &removeDevice });

    int result = RESULTLIST_OK;
    auto* database = get_database();

    // Binds the device to parameter 1 and the serial number to parameter 2, and the port name to
    // parameter 3 only when withPath is set. The progress argument only reaches the
    // prepare-failure row; a bind failure always logs 30.
    const auto prepare = [&] (const char* sql, sqlite3_stmt** slot, int progress, bool withPath) {
        if (prepare_statement (database, sql, slot) != SQLITE_OK)
        {
            log ("sqlite3_prepare_v2() error " + database_error_message(), progress);
            result = RESULTLIST_ERROR_DB;
            return;
        }

        if (bind_int_parameter (*slot, 1, device) != SQLITE_OK || bind_text_parameter (*slot, 2, serial_number.c_str()) != SQLITE_OK
            || (withPath && bind_text_parameter (*slot, 3, port_name.c_str()) != SQLITE_OK))
        {
            log ("sqlite3_bind() error " + database_error_message(), 30);
            result = RESULTLIST_ERROR_DB;
        }
    };

    prepare ("SELECT * FROM devices WHERE device=? AND serial_number=?;", &select, 20, false);
    prepare ("UPDATE devices SET checked=1 WHERE device=? AND serial_number=?;", &check, 40, false);
    prepare ("INSERT INTO devices (device,serial_number,path,path_slave,checked) VALUES (?,?,?,NULL,1);", &insertDevice, 40, true);
    prepare ("INSERT INTO device_threads_terminated (device,serial_number,recv_thread,send_thread,parser_thread) VALUES (?,?,0,0,0);",
             &insertThreads, 40, false);
    prepare ("DELETE FROM devices WHERE device=? AND serial_number=?;", &removeDevice, 40, false);

    if (select == nullptr || check == nullptr || insertDevice == nullptr || insertThreads == nullptr || removeDevice == nullptr)
        return RESULTLIST_ERROR_DB;

    // An existing row means the device is registered already: no port or thread is touched, and
    // the call returns DEVICE_ALREADY_OPEN, or the database error when the checked update fails.
    if (step_statement (select) == SQLITE_ROW)
    {
        result = RESULTLIST_ERROR_DEVICE_ALREADY_OPEN;

        if (step_statement (check) != SQLITE_DONE)
        {
            log ("sqlite3_step() error " + database_error_message(), 30);
            result = RESULTLIST_ERROR_DB;
        }

        return result;
    }

    if (step_statement (insertDevice) != SQLITE_DONE)
    {
        log ("sqlite3_step() error " + database_error_message(), 50);
        return RESULTLIST_ERROR_DB;
    }

    auto port = std::make_shared<SerialPort> (port_name, get_mw_platform_roots().dev_root);

    // A port another program holds, or one the user may not open, is not kept: the device would
    // fail at its first read and take the application's watchdog with it. The next scan tries again.
    if (! port->isOpen())
    {
        log ("serialPort->open() error " + port->openErrorText(), 10);

        // A failed delete is only logged; the call still returns the port-open error.
        if (step_statement (removeDevice) != SQLITE_DONE)
            log ("sqlite3_step() error " + database_error_message(), 50);

        return RESULTLIST_ERROR_SP_OPEN;
    }

    insert_serial_port (serial_number, serial_port_entry { serial_number, port_name, port, 0, 0 }, std::make_shared<std::mutex>());

    // A flush failure is kept in result, but the threads are still started.
    if (! port->flush())
    {
        log (port->lastError(), 50);
        result = RESULTLIST_ERROR_SP_FLUSH;
    }

    const std::pair<void (*) (int, std::string, std::string), const char*> deviceThreads[] = {
        { &recv_thread, "mw_recv" },
        { &send_thread, "mw_send" },
    };

    // A structured binding cannot be captured by a lambda before C++20, so body is copied through
    // an init-capture. Each thread gets its own copies of the device, serial number and port name.
    // A thread that fails to start is only logged and does not change result.
    for (const auto& [body, threadName] : deviceThreads)
        if (! start_device_thread ([body = body, device, serial_number, port_name] { body (device, serial_number, port_name); },
                                   threadName))
            log ("std::thread() error", 50);

    if (step_statement (insertThreads) != SQLITE_DONE)
    {
        log ("sqlite3_step() error " + database_error_message(), 50);
        result = RESULTLIST_ERROR_DB;
    }

    // A database error from the thread row replaces an earlier flush error, so the caller sees
    // only the last failure.
    return result;
}
