#pragma once

// Finds the speakers' USB serial ports by vendor and product id, with each port's name and the
// USB serial number of its device. The kernel's device tree (sysfs) is the source: the USB
// devices under bus/usb/devices, the tty children of their interfaces and their serial attribute.

#include "platform_roots.h"

#include <string>
#include <vector>

/** One watch-list entry. */
struct usb_id
{
    int vid = 0;
    int pid = 0;

    bool operator== (const usb_id& other) const noexcept { return vid == other.vid && pid == other.pid; }
};

/** One found port; vid and pid are those of the watch entry that matched. */
struct serial_port_info
{
    std::string serial_number; // empty when the device does not give one
    std::string port_name;     // the tty's name, for example "ttyACM0"
    int vid = 0;
    int pid = 0;

    bool operator== (const serial_port_info& other) const
    {
        return serial_number == other.serial_number && port_name == other.port_name && vid == other.vid && pid == other.pid;
    }
};

/** The vendor id of every speaker. */
inline constexpr int speaker_vendor_id = 0x2A7C;

/** The watch list for the device codes given to the middleware, in their order: each code appends
    its product ids (a code of 137 to 139 all three of that family; unknown codes nothing).
*/
std::vector<usb_id> build_watch_list (const std::vector<int>& device_codes);

/** What a found product id registers as: {device code, registration type}; {0, 0} for a product id
    outside the table.
*/
struct usb_device_kind
{
    int device_code = 0;
    int registration_type = 0;
};

usb_device_kind device_of_product_id (int pid);

/** Lists the present USB devices and appends one record per tty of every device matching a watch
    entry (once per matching entry) to found, and every device's hardware id ("USB\VID_2A7C&PID_
    0070&REV_0100") to hardware_ids; either list may be null. True when at least one device
    matched. Calls are serialised.
*/
bool list_serial_ports (const std::vector<usb_id>& watch, std::vector<serial_port_info>* found,
                        std::vector<std::string>* hardware_ids);

/** The same over an explicit tree instead of the process's. */
bool list_serial_ports (const platform_roots& roots, const std::vector<usb_id>& watch,
                        std::vector<serial_port_info>* found, std::vector<std::string>* hardware_ids);

/** True when "VID_xxxx" and "PID_xxxx" of the entry (upper-case hexadecimal, at least four digits)
    both occur in the hardware id, letter case ignored.
*/
bool hardware_id_matches (const std::string& hardware_id, const usb_id& entry);

/** The tty names of a USB device directory: those under its interfaces' tty folders (cdc_acm) and
    the interfaces' own tty children (usb-serial), in name order; none for a device without a tty.
*/
void port_name_of_device (const std::string& device_path, std::vector<std::string>& port_names);

/** The device's USB serial number, empty when it has none. */
std::string usb_serial_number (const std::string& device_path);

/** UTF-16 to UTF-8; unpaired surrogates become U+FFFD. */
std::string utf16_to_utf8 (const std::u16string& text);

/** The system's text for the calling thread's errno; empty when errno is 0. */
std::string win32_error_text();
