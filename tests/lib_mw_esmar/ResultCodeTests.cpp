/*
 * Pins the exact text that result_name and notification_name return for every code, word for word
 * and spelling included, so any edit to either table shows up here. Each test walks its full valid
 * range as an index into an expected array, then checks that values past either end map to an
 * Unmanageable text. The named constants checked at the end tie enum values to the numbers other
 * tests use, such as the notification codes the parser tests expect.
 */
#include "common.h"

#include <gtest/gtest.h>

TEST (ResultCodes, EveryTextExactlyAsTheMiddlewareReportsIt)
{
    const char* const expected[] = {
        "ResultList Ok", "ResultList Error", "ResultList Error sp_list_ports()",
        "ResultList Error sp_get_port_usb_vid_pid()", "ResultList Error sp_get_port_usb_serial()",
        "ResultList Error sp_get_port_name()", "ResultList Error sp_open()", "ResultList Error sp_set_baudrate()",
        "ResultList Error sp_set_bits()", "ResultList Error sp_set_parity()", "ResultList Error sp_set_stopbits()",
        "ResultList Error sp_set_flowcontrol()", "ResultList Error Malloc", "ResultList Error sp_blocking_write()",
        "ResultList Error sp_blocking_read()", "ResultList Error sp_close()", "ResultList Error sp_copy()",
        "ResultList Error Path", "ResultList Error sp_get_port_handle()", "ResultList Error SetupComm()",
        "ResultList Erro sp_flush()", "ResultList Erro sp_set_dtr()", "ResultList Error Command",
        "ResultList Erro Max Devices", "ResultList Error Array", "ResultList Error Free",
        "ResultList Error Write Read", "ResultList Error add_device()", "ResultList Error DFU",
        "ResultList Error DFU Connected", "ResultList Error firmware_upgrade()", "ResultList Error CRC",
        "ResultList Error DB", "ResultList Error device already open", "ResultList Error index",
        "ResultList Error HDLC", "ResultList Error libnop", "ResultList Error init",
        "ResultList Error no data available", "ResultList Error Nak", "ResultList Error writing",
        "ResultList Error Hidapi", "ResultList Error Blhost Data Nak", "ResultList Error Blhost Data Abort",
        "ResultList File doesn't exist", "ResultList Error Check VID PID",
        "ResultList Error Check VID PID Flashloader", "ResultList Error eeprom data", "ResultList Error Unknown",
    };

    // The array holds 49 texts, indexed 0..48. Code 48 is Error Unknown, which is distinct from
    // the Unmanageable text used outside the range.
    for (int code = 0; code <= 48; ++code)
        EXPECT_EQ (result_name (code), expected[code]) << "code " << code;

    // Negative codes also map to Unmanageable, including -48, whose magnitude is a valid code.
    for (const int outside : { 49, 50, 1000, -1, -48 })
        EXPECT_EQ (result_name (outside), "ResultList Unmanageable") << "code " << outside;

    EXPECT_EQ (result_name (RESULTLIST_ERROR_HDLC), "ResultList Error HDLC");
    EXPECT_EQ (result_name (RESULTLIST_ERROR_CRC), "ResultList Error CRC");
}

TEST (NotificationCodes, EveryTextExactlyAsTheMiddlewareReportsIt)
{
    const char* const expected[] = {
        "Notification None", "Notification Test", "Notification Get Connected", "Notification Exit scan_thread()",
        "Notification Exit recv_thread()", "Notification Exit send_thread()", "Notification Exit callback_thread()",
        "Notification Firmware Upgrade Start", "Notification Firmware Upgrade Master",
        "Notification Firmware Upgrade Slave", "Notification Firmware Upgrade End",
        "Notification Firmware Upgrade Error", "Notification Firmware Upgrade Restart",
        "Notification Firmware Upgrade Flashloader", "Notification Potentiometer", "Notification PushButton",
        "Notification Encoder", "Notification Audio Mute Dim", "Notification Preset",
        "Notification Calibration State", "Notification System State", "Notification Jack Detect",
        "Notification Midi In", "Notification Midi Out", "Notification sp_blocking_read error",
        "Notification sp_blocking_write error", "Notification Set Global Settings", "Notification Current Mode",
        "Notification Unknown",
    };

    // The array holds 29 texts, 0..28. Code 28 is Notification Unknown, while 29 and beyond are
    // Unmanageable.
    for (int code = 0; code <= 28; ++code)
        EXPECT_EQ (notification_name (code), expected[code]) << "code " << code;

    for (const int outside : { 29, 30, 1000, -1 })
        EXPECT_EQ (notification_name (outside), "Notification Unmanageable") << "code " << outside;

    // 19 and 26 are the codes the parser tests expect for a calibration state and for settings
    // arriving on a non-reply channel.
    EXPECT_EQ (NOTIFICATION_CALIBRATION_STATE, 19);
    EXPECT_EQ (NOTIFICATION_SET_GLOBAL_SETTINGS, 26);
}
