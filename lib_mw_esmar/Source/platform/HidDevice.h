#pragma once

// The USB HID transport of a speaker in boot mode (hidraw): counting and opening the interfaces
// with a vendor and product id, 1025-byte output reports, input reports with a time-out. The
// firmware upgrade speaks its boot protocols over it.

#include "platform_roots.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

/** An open device: a file descriptor; -1 when none. */
using HANDLE = int;
inline constexpr HANDLE INVALID_HANDLE_VALUE = -1;

class HidDevice
{
public:
    /** Takes ownership of an open handle (normally from hid_open). */
    explicit HidDevice (HANDLE deviceHandle = INVALID_HANDLE_VALUE);

    /** Closes a valid handle. */
    ~HidDevice();

    HidDevice (const HidDevice&) = delete;
    HidDevice& operator= (const HidDevice&) = delete;

    /** The process-wide context through which the firmware upgrade counts and opens devices. */
    static HidDevice& instance();

    /** How many present interfaces with exactly these ids can be opened; opens nothing that
        outlives the call.
    */
    static int getNumDfuConnected (int vendorId, int productId);
    static int getNumDfuConnected (const platform_roots& roots, int vendorId, int productId);

    /** One opened handle per present matching interface, in hidraw number order; the caller closes them. */
    static std::vector<HANDLE> hid_enumerate (int vendorId, int productId);
    static std::vector<HANDLE> hid_enumerate (const platform_roots& roots, int vendorId, int productId);

    /** The first present matching interface, opened for reading and writing, or INVALID_HANDLE_VALUE.
        Calls are serialised.
    */
    static HANDLE hid_open (int vendorId, int productId);
    static HANDLE hid_open (const platform_roots& roots, int vendorId, int productId);

    /** Reads one input report of at most length bytes within timeoutMs (a negative time-out counts
        as 0): the count, or -1 (a time-out leaves lastError as it was).
    */
    static int hid_read_timeout (HidDevice* device, std::uint8_t* buffer, int length, int timeoutMs);

    /** Sends one 1025-byte output report: the first min(length, 1025) bytes of data, zero-filled
        after them, within timeoutMs. The count written (1025), or -1.
    */
    static int hid_write (HidDevice* device, const std::uint8_t* data, std::size_t length, int timeoutMs);

    /** Closes the handle and leaves INVALID_HANDLE_VALUE; nonzero on success. Takes no lock: the
        caller must not close a device another thread reads or writes.
    */
    static int hid_close (HidDevice* device);

    /** The text of the latest read or write failure (a copy: a read and a write may fail at once). */
    std::string lastError() const;

    HANDLE getHandle() const noexcept { return handle; }

    static constexpr std::size_t outputReportSize = 1025;

private:
    void setLastError (std::string text);

    std::mutex readLock;
    std::mutex writeLock;
    std::array<std::uint8_t, outputReportSize> report {};   ///< the output report being written, under writeLock
    mutable std::mutex lastErrorLock;
    std::string lastErrorText;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

/** UTF-16 to UTF-8, as discovery converts. */
std::string hid_utf16_to_utf8 (const std::u16string& text);
