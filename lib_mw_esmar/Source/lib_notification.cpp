#include "lib_records.h"

#include <utility>

// Kept apart from the middleware proper: the application's proxy shares this record with the
// middleware without pulling the middleware's database and threads in, and vice versa.

lib_notification::lib_notification (int deviceCode, std::string serialNumber, int messageCode, const void* payload)
    : device (deviceCode), serial_number (std::move (serialNumber)), message (messageCode), data (payload)
{
}

lib_notification::lib_notification (const lib_notification& other)
    : device (other.device), serial_number (other.serial_number), message (other.message), data (other.data)
{
}

lib_notification& lib_notification::operator= (const lib_notification& other)
{
    if (this != &other)
    {
        device = other.device;
        serial_number = other.serial_number;
        message = other.message;
        data = other.data;
    }

    return *this;
}
