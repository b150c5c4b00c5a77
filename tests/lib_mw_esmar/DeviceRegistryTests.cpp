// add_device on its own: what each registration type does, a device registered twice, and a
// port that does not open.

#include "WireTestSupport.h"

namespace
{
using namespace calyra::testing;

using DeviceRegistry = WireTest;

TEST_F (DeviceRegistry, RegistrationTypesAndADeviceSeenAgain)
{
    sim::PseudoTerminal pty;

    EXPECT_EQ (add_device (137, "SN-0", pty.slavePath(), 0), RESULTLIST_ERROR);
    EXPECT_EQ (add_device (129, "SN-4", pty.slavePath(), 4), RESULTLIST_OK);
    EXPECT_EQ (add_device (137, "SN-9", pty.slavePath(), 9), RESULTLIST_OK);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM devices;"), 0) << "none of these registers";

    ASSERT_EQ (add_device (137, "SN-L", pty.slavePath(), 1), RESULTLIST_OK);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM devices WHERE serial_number='SN-L' AND checked=1 AND has_error=0;"), 1);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM device_threads_terminated WHERE serial_number='SN-L';"), 1);
    EXPECT_NE (find_serial_port ("SN-L"), nullptr);
    EXPECT_NE (find_port_mutex ("SN-L"), nullptr);
    EXPECT_TRUE (WaitUntil ([] { return device_thread_count() == 2; })) << "its receive and send threads";

    ASSERT_TRUE (Exec ("UPDATE devices SET checked=0;"));
    EXPECT_EQ (add_device (137, "SN-L", pty.slavePath(), 1), RESULTLIST_ERROR_DEVICE_ALREADY_OPEN);
    EXPECT_EQ (QueryInt ("SELECT checked FROM devices WHERE serial_number='SN-L';"), 1);
    EXPECT_EQ (device_thread_count(), 2) << "no second pair of threads";

    // A request queued now travels through the new device's send thread to the port.
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE (InsertRow ("GET_SYSTEM_STATE", 137, "SN-L", ROW_GET_REQUEST));
    EXPECT_TRUE (WaitUntil ([&] { pty.readAvailable (bytes); return ! bytes.empty() && bytes.back() == 0x7E && bytes.size() > 4; }));

    ASSERT_TRUE (Exec ("DELETE FROM devices;"));
    erase_serial_port ("SN-L");
    EXPECT_TRUE (WaitUntil ([] { return device_thread_count() == 0; }));
}

TEST_F (DeviceRegistry, APortThatDoesNotOpenLeavesNothingBehind)
{
    EXPECT_EQ (add_device (137, "SN-X", "/nonexistent/ttyACM9", 1), RESULTLIST_ERROR_SP_OPEN);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM devices;"), 0);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM device_threads_terminated;"), 0);
    EXPECT_EQ (find_serial_port ("SN-X"), nullptr);
    EXPECT_EQ (device_thread_count(), 0);
    // The system's own text for the failed open (ENOENT).
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("add_device", "serialPort->open() error No such file or directory").has_value());

    // Quiet when the caller has seen the same failure before; tried again all the same.
    ASSERT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM callbacks;") == 0; }));
    CallbackRecorder::Clear();
    EXPECT_EQ (add_device (137, "SN-X", "/nonexistent/ttyACM9", 1, false), RESULTLIST_ERROR_SP_OPEN);
    EXPECT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM callbacks;") == 0; }));
    EXPECT_FALSE (CallbackRecorder::FindLogStartingWith ("add_device", "").has_value());
}

} // namespace
