/*
 * Turns numeric result and notification codes into fixed log texts. Each code indexes straight
 * into a table, so a table's order must stay in step with the code values. Any code outside a
 * table gets that table's Unmanageable text instead.
 */
#include "common.h"

#include <array>

namespace
{
template <std::size_t N>
std::string lookup (const std::array<const char*, N>& texts, int code, const char* outside)
{
    // The range test runs on int before the cast, so a negative code never wraps into a huge
    // index. With N = 49, codes -1 and 49 both return outside, and 48 returns the last text.
    if (code < 0 || code >= static_cast<int> (N))
        return outside;

    return texts[static_cast<std::size_t> (code)];
}
} // namespace

std::string result_name (int code)
{
    // The code is the index: entry 0 is the success text, and counting down, index 6 is the
    // sp_open() text, so result_name(6) gives "ResultList Error sp_open()". The declared size must
    // equal the number of texts: more texts fail to compile, and a larger size leaves trailing
    // null entries.
    static constexpr std::array<const char*, 49> texts {
        "ResultList Ok",
        "ResultList Error",
        "ResultList Error sp_list_ports()",
        "ResultList Error sp_get_port_usb_vid_pid()",
        "ResultList Error sp_get_port_usb_serial()",
        "ResultList Error sp_get_port_name()",
        "ResultList Error sp_open()",
        "ResultList Error sp_set_baudrate()",
        "ResultList Error sp_set_bits()",
        "ResultList Error sp_set_parity()",
        "ResultList Error sp_set_stopbits()",
        "ResultList Error sp_set_flowcontrol()",
        "ResultList Error Malloc",
        "ResultList Error sp_blocking_write()",
        "ResultList Error sp_blocking_read()",
        "ResultList Error sp_close()",
        "ResultList Error sp_copy()",
        "ResultList Error Path",
        "ResultList Error sp_get_port_handle()",
        "ResultList Error SetupComm()",
        "ResultList Erro sp_flush()",
        "ResultList Erro sp_set_dtr()",
        "ResultList Error Command",
        "ResultList Erro Max Devices",
        "ResultList Error Array",
        "ResultList Error Free",
        "ResultList Error Write Read",
        "ResultList Error add_device()",
        "ResultList Error DFU",
        "ResultList Error DFU Connected",
        "ResultList Error firmware_upgrade()",
        "ResultList Error CRC",
        "ResultList Error DB",
        "ResultList Error device already open",
        "ResultList Error index",
        "ResultList Error HDLC",
        "ResultList Error libnop",
        "ResultList Error init",
        "ResultList Error no data available",
        "ResultList Error Nak",
        "ResultList Error writing",
        "ResultList Error Hidapi",
        "ResultList Error Blhost Data Nak",
        "ResultList Error Blhost Data Abort",
        "ResultList File doesn't exist",
        "ResultList Error Check VID PID",
        "ResultList Error Check VID PID Flashloader",
        "ResultList Error eeprom data",
        "ResultList Error Unknown",
    };

    // Codes 0 to 48 get their own texts; every other code, negatives included, gets "ResultList
    // Unmanageable".
    return lookup (texts, code, "ResultList Unmanageable");
}

std::string notification_name (int code)
{
    // The same scheme with 29 entries: notification_name(24) gives "Notification sp_blocking_read
    // error", 28 gives "Notification Unknown", and 29 falls through to the Unmanageable text.
    static constexpr std::array<const char*, 29> texts {
        "Notification None",
        "Notification Test",
        "Notification Get Connected",
        "Notification Exit scan_thread()",
        "Notification Exit recv_thread()",
        "Notification Exit send_thread()",
        "Notification Exit callback_thread()",
        "Notification Firmware Upgrade Start",
        "Notification Firmware Upgrade Master",
        "Notification Firmware Upgrade Slave",
        "Notification Firmware Upgrade End",
        "Notification Firmware Upgrade Error",
        "Notification Firmware Upgrade Restart",
        "Notification Firmware Upgrade Flashloader",
        "Notification Potentiometer",
        "Notification PushButton",
        "Notification Encoder",
        "Notification Audio Mute Dim",
        "Notification Preset",
        "Notification Calibration State",
        "Notification System State",
        "Notification Jack Detect",
        "Notification Midi In",
        "Notification Midi Out",
        "Notification sp_blocking_read error",
        "Notification sp_blocking_write error",
        "Notification Set Global Settings",
        "Notification Current Mode",
        "Notification Unknown",
    };

    return lookup (texts, code, "Notification Unmanageable");
}
