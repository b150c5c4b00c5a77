// A device's receive thread on a pseudo-terminal: frames in pieces, garbage, a stream entered
// mid-frame, a full buffer without a frame end, and a hang-up.

#include "WireTestSupport.h"

namespace
{
using namespace calyra::testing;
namespace cs = corvane::shared;

using ReceiveThread = WireTest;

TEST_F (ReceiveThread, AFrameInTwoPiecesArrivesOnceAndGarbageIsSkipped)
{
    // A pseudo-terminal plays the speaker. The start log names code 137 as Rulvan.
    PtyDevice speaker (137, "SN-L");
    StartDeviceThread (&recv_thread, 137, "SN-L");
    ASSERT_TRUE (CallbackRecorder::WaitForLog ("recv_thread", "recv_thread(Rulvan,SN-L) start").has_value());

    cs::Cadrin::msg::audio::AudioMuteDim muteDim;
    muteDim.mute = true;
    const auto frame = DeviceFrame (muteDim, 0x0B);

    // The first five bytes go out alone. The receiver must hold them until the rest arrives, so
    // that one row appears, not zero or two.
    ASSERT_TRUE (speaker.Send (Bytes (frame.begin(), frame.begin() + 5)));
    ASSERT_TRUE (WaitUntil ([&speaker] { return speaker.port != nullptr; }));
    ASSERT_TRUE (speaker.Send (Bytes (frame.begin() + 5, frame.end())));
    EXPECT_TRUE (WaitUntil ([] { return CountRows ("GET_AUDIO_MUTE_DIM", "SN-L", ROW_GET_REPLY) == 1; }));

    // Garbage, a frame with a wrong check sequence, then a good frame: only the good one counts.
    Bytes noise { 0x01, 0x02, 0x03 };
    const auto bad = sim::frame_message_with_wrong_fcs (EncodedMessage (0x0101, 0x0B, 0x0B, cs::Cadrin::msg::device::GlobalSettings {}));
    noise.insert (noise.end(), bad.begin(), bad.end());
    const auto good = DeviceFrame (cs::Cadrin::msg::device::GlobalSettings {}, 0x0B);
    noise.insert (noise.end(), good.begin(), good.end());
    ASSERT_TRUE (speaker.Send (noise));

    EXPECT_TRUE (WaitUntil ([] { return CountRows ("GET_GLOBAL_SETTINGS", "SN-L", ROW_GET_REPLY) == 1; }));
    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("parser_thread", "check_crc() error ResultList Error CRC").has_value());
}

TEST_F (ReceiveThread, AStreamEnteredMidFrameFindsItsPhase)
{
    PtyDevice speaker (191, "SN-R");
    StartDeviceThread (&recv_thread, 191, "SN-R");

    // The tail of a frame whose start was missed, then frames as the speaker sends them.
    Bytes stream { 0x44, 0x55, 0x66, 0x7E };

    // Gavet calibration states on 0x03 each leave both a row and a notification, so both counts
    // should reach 3.
    for (std::uint8_t point = 0; point < 3; ++point)
    {
        cs::Gavet::msg::audio::CalibrationState state;
        state.point = point;
        const auto frame = DeviceFrame (state, 0x03);
        stream.insert (stream.end(), frame.begin(), frame.end());
    }

    ASSERT_TRUE (speaker.Send (stream));
    EXPECT_TRUE (WaitUntil ([] { return CountRows ("GET_CALIBRATION_STATE", "SN-R", ROW_GET_REPLY) == 3; }));
    EXPECT_TRUE (WaitUntil ([this] { return NotificationCount (NOTIFICATION_CALIBRATION_STATE, "SN-R") == 3; }));
}

TEST_F (ReceiveThread, AFullBufferWithoutAFrameEndIsDroppedAndTheDeviceHeardAgain)
{
    PtyDevice speaker (137, "SN-L");
    StartDeviceThread (&recv_thread, 137, "SN-L");

    // A flag followed by more than 0x40000 bytes of filler opens a frame that never closes. The
    // receiver must log and discard the full buffer rather than stall.
    Bytes flood (0x40000 + 4096, 0x55);
    flood[0] = 0x7E;
    ASSERT_TRUE (speaker.pty.writeAll (flood, 20000));
    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("recv_thread", "receive buffer full without a frame end, ").has_value());

    // A normal frame afterwards still arrives, showing the receiver recovers after the drop.
    ASSERT_TRUE (speaker.Send (DeviceFrame (cs::Cadrin::msg::device::GlobalSettings {}, 0x0B)));
    EXPECT_TRUE (WaitUntil ([] { return CountRows ("GET_GLOBAL_SETTINGS", "SN-L", ROW_GET_REPLY) == 1; }));
}

TEST_F (ReceiveThread, AHangUpFailsTheDeviceAndQueuesNotification24)
{
    PtyDevice speaker (182, "SN-D");
    StartDeviceThread (&recv_thread, 182, "SN-D");
    ASSERT_TRUE (CallbackRecorder::WaitForLog ("recv_thread", "recv_thread(Krendal,SN-D) start").has_value());

    // Closing the master side makes the slave's next read fail.
    speaker.pty.closeMaster();

    EXPECT_TRUE (WaitUntil ([] { return device_thread_count() == 0; }));
    // A read failure sets has_error to 1. The write failures in the send-path tests set it to 2.
    EXPECT_EQ (QueryInt ("SELECT has_error FROM devices WHERE serial_number='SN-D';"), 1);
    // Notification 24 is the code the notification table names sp_blocking_read error.
    EXPECT_EQ (NotificationCount (NOTIFICATION_SP_BLOCKING_READ_ERROR, "SN-D"), 1);
    // The end of the thread is also recorded in device_threads_terminated, with recv_thread set to
    // 1.
    EXPECT_EQ (QueryInt ("SELECT recv_thread FROM device_threads_terminated WHERE serial_number='SN-D';"), 1);
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("recv_thread", "recv_thread(Krendal,SN-D) end").has_value());
    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("recv_thread", "").has_value());
}

TEST_F (ReceiveThread, AHangUpOfADeviceTheScanRemovesMeanwhileIsNotReportedAfterItsRemoval)
{
    PtyDevice speaker (137, "SN-L");
    StartDeviceThread (&recv_thread, 137, "SN-L");
    ASSERT_TRUE (CallbackRecorder::WaitForLog ("recv_thread", "recv_thread(Rulvan,SN-L) start").has_value());

    // Every notification queued, also those the device's removal deletes again.
    ASSERT_TRUE (Exec ("CREATE TEMP TABLE queued (message integer, serial text);"));
    // The temporary trigger copies every notification insert into queued. Rows that the device's
    // removal deletes again still count in queued.
    ASSERT_TRUE (Exec ("CREATE TEMP TRIGGER capture AFTER INSERT ON notifications BEGIN "
                       "INSERT INTO queued VALUES (NEW.notification_message, NEW.notification_serial_number); END;"));
    const auto queuedFailures = [] {
        return QueryInt ("SELECT COUNT(*) FROM queued WHERE message=" + std::to_string (NOTIFICATION_SP_BLOCKING_READ_ERROR)
                         + " AND serial='SN-L';");
    };

    {
        // The unplug as the scan sees it: the port fails while the device is being removed. The
        // failure waits for the removal, whose connected list the application gets first.
        const auto removing = lock_device_removals();
        // The port fails while lock_device_removals is held. The test waits for the read error to
        // be logged, then deletes the device row under the same lock.
        speaker.pty.closeMaster();
        ASSERT_TRUE (CallbackRecorder::WaitForLogStartingWith ("recv_thread", "ReadFile() error byte").has_value());
        ASSERT_TRUE (Exec ("DELETE FROM devices WHERE serial_number='SN-L';"));
        EXPECT_EQ (queuedFailures(), 0) << "the failure was queued while its device was being removed";
    }

    // Then it is not reported at all: a failure after the list that removed the device would
    // make the application restart the middleware.
    EXPECT_TRUE (WaitUntil ([] { return device_thread_count() == 0; }));
    // Checked again once the thread has ended, so a notification queued after the lock was
    // released would show here.
    EXPECT_EQ (queuedFailures(), 0);
    ASSERT_TRUE (Exec ("DROP TRIGGER temp.capture;"));
}

TEST_F (ReceiveThread, ADeviceWithoutAPortFailsAtItsFirstRead)
{
    // Registered without a pseudo-terminal, so the device has no port to read from.
    ASSERT_TRUE (RegisterDevice (137, "NOPORT"));
    StartDeviceThread (&recv_thread, 137, "NOPORT");

    EXPECT_TRUE (WaitUntil ([] { return device_thread_count() == 0; }));
    EXPECT_EQ (QueryInt ("SELECT has_error FROM devices WHERE serial_number='NOPORT';"), 1);
    // The failure is logged with error -1 and counter 0, meaning no byte was ever read.
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("recv_thread", "Port is not open byte, error -1 counter 0").has_value());
}

TEST_F (ReceiveThread, EndsWithinATickOfItsDeviceBeingRemoved)
{
    PtyDevice speaker (137, "SN-L");
    StartDeviceThread (&recv_thread, 137, "SN-L");
    // Both the receive and send threads run. Deleting the device row must end both of them.
    StartDeviceThread (&send_thread, 137, "SN-L");
    ASSERT_TRUE (CallbackRecorder::WaitForLog ("recv_thread", "recv_thread(Rulvan,SN-L) start").has_value());

    ASSERT_TRUE (Exec ("DELETE FROM devices WHERE serial_number='SN-L';"));
    EXPECT_TRUE (WaitUntil ([] { return device_thread_count() == 0; }));
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("recv_thread", "recv_thread(Rulvan,SN-L) end").has_value());
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("send_thread", "send_thread(Rulvan,SN-L) end").has_value());
}

} // namespace
