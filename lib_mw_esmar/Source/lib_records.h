#pragma once

// The two records the middleware hands to the application's callbacks, and the callback types.
// Both travel by value: every callback call receives its own copy.

#include <string>

/** An event for the notification callback. */
struct lib_notification
{
    lib_notification() = default;
    lib_notification (int deviceCode, std::string serialNumber, int messageCode, const void* payload = nullptr);

    /** Copies the device code, the notification code and the data pointer, and makes the record's
        own copy of the serial number. What data points at is not copied: its owner keeps it.
    */
    lib_notification (const lib_notification& other);
    lib_notification& operator= (const lib_notification& other);
    lib_notification (lib_notification&& other) noexcept = default;
    lib_notification& operator= (lib_notification&& other) noexcept = default;
    ~lib_notification() = default;

    int device = 0;                ///< device code, 0 when no device is concerned
    std::string serial_number;     ///< empty when no device is concerned
    int message = 0;               ///< notification code
    const void* data = nullptr;    ///< decoded payload of the sender, valid only during the callback
};

/** A log record for the log callback. */
struct lib_callback
{
    std::string clock;      ///< decimal processor clock count at the log call
    std::string line;       ///< decimal source line of the log call
    std::string file;       ///< source file of the log call
    std::string function;   ///< the middleware function that logs
    std::string info;       ///< the message
    int progress = 0;       ///< 0-100, the progress of the current operation at this step
    bool is_debug = false;  ///< always false in records the middleware produces
};

using lib_notification_callback = void (*) (lib_notification);
using lib_log_callback = void (*) (lib_callback);
