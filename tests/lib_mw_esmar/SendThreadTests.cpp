// A device's send thread on a pseudo-terminal: what leaves per tick, in which order, with which
// command word, and what becomes of rows that cannot or must not be sent.

#include "WireTestSupport.h"

namespace
{
using namespace calyra::testing;
namespace cs = corvane::shared;

using SendThread = WireTest;

// All four rows are queued before the thread's first tick, so the expected order comes from the
// thread's own rules. The first tick sends the GET_SYSTEM_STATE request, then the asset request
// with value 1 (the smaller rowid of its table), then the SET. The asset row with value 3 shares a
// table with the one already served, so it waits for the second tick.
TEST_F (SendThread, GetsBeforeSetsOneRequestPerTableAndTickSmallerRowidFirst)
{
    PtyDevice speaker (137, "SN-L");

    // Queued before the thread's first tick.
    ASSERT_TRUE (InsertRow ("GET_DSP_ASSETS", 137, "SN-L", ROW_GET_REQUEST, Encoded (std::uint8_t { 1 })));
    ASSERT_TRUE (InsertRow ("GET_DSP_ASSETS", 137, "SN-L", ROW_GET_REQUEST, Encoded (std::uint8_t { 3 })));
    ASSERT_TRUE (InsertRow ("SET_IDENTIFY", 137, "SN-L", ROW_SET_REQUEST, Encoded (cs::Cadrin::msg::device::Identify {})));
    ASSERT_TRUE (InsertRow ("GET_SYSTEM_STATE", 137, "SN-L", ROW_GET_REQUEST));

    // StartDeviceThread wraps send_thread with the code and serial and passes "pty" as its third
    // argument. The test's TearDown later deletes every device and waits until no device thread is
    // left.
    StartDeviceThread (&send_thread, 137, "SN-L");

    const auto frames = speaker.ReadFrames (4);
    ASSERT_EQ (frames.size(), 4u);
    EXPECT_EQ (frames[0].payload, EncodedMessage (0, 3, 0x0B, cs::msg::Request (0x0100, 0x0B))) << "keys in ascending order";
    EXPECT_EQ (frames[1].payload, EncodedMessage (0x010D, 5, 0x0B, cs::Cadrin::msg::audio::DspAssetRequest (0x0B, 1)));
    EXPECT_EQ (frames[2].payload, (Bytes { 0xB9, 0x03, 0x81, 0x0E, 0x01, 0x00, 0x03 })) << "the SET after the GETs of its tick";
    EXPECT_EQ (frames[3].payload, EncodedMessage (0x010D, 5, 0x0B, cs::Cadrin::msg::audio::DspAssetRequest (0x0B, 3)))
        << "the second asset request waits for the next tick";

    // A SET row stays in its table and moves to ROW_SET_DONE, while a GET row is deleted. Both
    // changes can land after the frame reaches the master, so the checks poll instead of reading
    // the count once.
    EXPECT_TRUE (WaitUntil ([] { return CountRows ("SET_IDENTIFY", "SN-L", ROW_SET_DONE) == 1; }));
    // A request's row goes once its frame is written: the last frame read may still be ahead of it.
    EXPECT_TRUE (WaitUntil ([] { return CountRows ("GET_DSP_ASSETS", "SN-L", ROW_GET_REQUEST) == 0; }));
    // The start line carries a name, not the device code 137, together with the serial.
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("send_thread", "send_thread(Rulvan,SN-L) started").has_value());
}

// Each device gets its own thread and its own pseudo-terminal, so the frames are read per device.
// The 182 device's GET goes out with channel 9 and host 0x0F. The 137 device's
// GET_MASTER_BOARD_IDENTITY goes out with id, channel, host and request all zero.
TEST_F (SendThread, ModelWordsAndKeysTheModelLacks)
{
    PtyDevice dolvek (182, "SN-D");
    PtyDevice cadrin (137, "SN-C");

    ASSERT_TRUE (InsertRow ("GET_GLOBAL_SETTINGS", 182, "SN-D", ROW_GET_REQUEST));
    ASSERT_TRUE (InsertRow ("GET_MASTER_BOARD_IDENTITY", 137, "SN-C", ROW_GET_REQUEST));
    ASSERT_TRUE (InsertRow ("SET_FACTORY_RESET", 137, "SN-C", ROW_SET_REQUEST, Bytes { 0xB9, 0x00 }));

    StartDeviceThread (&send_thread, 182, "SN-D");
    StartDeviceThread (&send_thread, 137, "SN-C");

    auto frames = dolvek.ReadFrames (1);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (frames[0].payload, EncodedMessage (0, 9, 0x0F, cs::msg::Request (0x0101, 0x0F)));

    frames = cadrin.ReadFrames (1);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (frames[0].payload, EncodedMessage (0, 0, 0, cs::msg::Request (0, 0))) << "all-zero word";

    // A SET the model's list does not name is neither sent nor removed.
    EXPECT_TRUE (cadrin.NothingMoreWithin (std::chrono::milliseconds (100)));
    // Waiting 100 ms without a frame, and then finding the row still at ROW_SET_REQUEST, shows the
    // SET was skipped but kept for later.
    EXPECT_EQ (CountRows ("SET_FACTORY_RESET", "SN-C", ROW_SET_REQUEST), 1);
}

// The first good row is sent and marked done, and then deleted so that later counts see only the
// rows queued after it. An empty payload and one cut short by a byte must both fail decoding.
TEST_F (SendThread, APayloadThatDoesNotDecodeIsDroppedNotSentFromStaleBytes)
{
    PtyDevice speaker (137, "SN-L");

    cs::Cadrin::msg::audio::AudioMuteDim both;
    both.mute = true;
    both.dim = true;

    // A full payload, then an empty one and a cut one of the same command, then a good one.
    ASSERT_TRUE (InsertRow ("SET_AUDIO_MUTE_DIM", 137, "SN-L", ROW_SET_REQUEST, Encoded (both)));
    StartDeviceThread (&send_thread, 137, "SN-L");

    auto frames = speaker.ReadFrames (1);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (frames[0].payload, EncodedMessage (0x010F, 3, 0x0B, both));
    ASSERT_TRUE (WaitUntil ([] { return CountRows ("SET_AUDIO_MUTE_DIM", "SN-L", ROW_SET_DONE) == 1; }));
    // Without this delete, the later check for exactly one ROW_SET_DONE row could be met by this
    // first row instead of dimOnly's.
    ASSERT_TRUE (DeleteRows ("SET_AUDIO_MUTE_DIM", "SN-L", ROW_SET_DONE));

    auto cut = Encoded (both);
    // Removing the last byte leaves a payload one byte shorter than AudioMuteDim's encoding, which
    // decoding must reject.
    cut.resize (cut.size() - 1);
    ASSERT_TRUE (InsertRow ("SET_AUDIO_MUTE_DIM", 137, "SN-L", ROW_SET_REQUEST, Bytes {}));
    ASSERT_TRUE (InsertRow ("SET_AUDIO_MUTE_DIM", 137, "SN-L", ROW_SET_REQUEST, cut));

    cs::Cadrin::msg::audio::AudioMuteDim dimOnly;
    dimOnly.dim = true;
    ASSERT_TRUE (InsertRow ("SET_AUDIO_MUTE_DIM", 137, "SN-L", ROW_SET_REQUEST, Encoded (dimOnly)));

    frames = speaker.ReadFrames (1);
    ASSERT_EQ (frames.size(), 1u);
    // The next frame after the two bad rows is dimOnly's own. So neither bad row produced a frame,
    // not even one carrying the earlier both bytes.
    EXPECT_EQ (frames[0].payload, EncodedMessage (0x010F, 3, 0x0B, dimOnly)) << "the undecodable rows sent nothing";
    // The REQUEST count reaching zero while only one row becomes done means the bad rows were
    // removed, not completed.
    EXPECT_TRUE (WaitUntil ([] { return CountRows ("SET_AUDIO_MUTE_DIM", "SN-L", ROW_SET_REQUEST) == 0; }));
    EXPECT_TRUE (WaitUntil ([] { return CountRows ("SET_AUDIO_MUTE_DIM", "SN-L", ROW_SET_DONE) == 1; }))
        << "only the good row completes";
    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("send_thread", "deserializer.Read() error ").has_value());
}

// The SET row's value is two encoded uint32 numbers back to back, 0x10003 and then 7, and the
// frame carries SwapPresets (3, 7). The GET row's value is an encoded uint8 4 followed by a uint16
// 17, which become PresetRequest's 4 and 17. The GET is read first because GETs go before SETs in
// a tick.
TEST_F (SendThread, SwapPresetsTakeTheTwoStoredNumbers)
{
    PtyDevice speaker (199, "SN-H");
    Bytes value = Encoded (std::uint32_t { 0x10003 });
    const auto second = Encoded (std::uint32_t { 7 });
    value.insert (value.end(), second.begin(), second.end());
    ASSERT_TRUE (InsertRow ("SET_SWAP_PRESETS", 199, "SN-H", ROW_SET_REQUEST, value));
    ASSERT_TRUE (InsertRow ("GET_PRESET_INCLUSIVE", 199, "SN-H", ROW_GET_REQUEST,
                            [] { auto v = Encoded (std::uint8_t { 4 }); auto w = Encoded (std::uint16_t { 17 }); v.insert (v.end(), w.begin(), w.end()); return v; }()));

    StartDeviceThread (&send_thread, 199, "SN-H");

    const auto frames = speaker.ReadFrames (2);
    ASSERT_EQ (frames.size(), 2u);
    EXPECT_EQ (frames[0].payload, EncodedMessage (0x0300, 3, 0x0B, cs::Bovin::msg::PresetRequest (0x0300, 0x0B, 4, 17, true)));
    EXPECT_EQ (frames[1].payload, EncodedMessage (0x0305, 3, 0x0B, cs::Hestor::msg::SwapPresets (3, 7)));
}

TEST_F (SendThread, AWrittenRestartIsCountedForItsCallerBeforeItsDeviceCanLeave)
{
    PtyDevice speaker (137, "SN-RS");
    // written_restarts is counted per serial and may already be non-zero, so the check compares
    // against the value read before the thread starts.
    const auto before = written_restarts ("SN-RS");

    cs::msg::Restart restart;
    restart.mode = 1;
    ASSERT_TRUE (InsertRow ("SET_RESTART", 137, "SN-RS", ROW_SET_REQUEST, Encoded (restart)));
    StartDeviceThread (&send_thread, 137, "SN-RS");

    ASSERT_EQ (speaker.ReadFrames (1).size(), 1u);
    EXPECT_TRUE (WaitUntil ([&before] { return written_restarts ("SN-RS") == before + 1; }));
    // A restart written for SN-RS must not show up under any other serial.
    EXPECT_EQ (written_restarts ("SN-OTHER"), 0u);
}

// Setting has_error on the device row makes the thread end at its next tick. Its end is recorded
// as send_thread=1 in the device_threads_terminated row that PtyDevice inserted with zeros. A row
// queued afterwards gets no frame within 50 ms.
TEST_F (SendThread, EndsAtTheTickAfterItsDeviceFailedAndRecordsItsEnd)
{
    PtyDevice speaker (191, "SN-R");
    StartDeviceThread (&send_thread, 191, "SN-R");
    ASSERT_TRUE (CallbackRecorder::WaitForLog ("send_thread", "send_thread(Irvast,SN-R) started").has_value());

    ASSERT_TRUE (Exec ("UPDATE devices SET has_error=1 WHERE serial_number='SN-R';"));
    EXPECT_TRUE (WaitUntil ([] { return device_thread_count() == 0; }));
    EXPECT_EQ (QueryInt ("SELECT send_thread FROM device_threads_terminated WHERE serial_number='SN-R';"), 1);
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("send_thread", "send_thread(Irvast,SN-R) end").has_value());

    // Requests queued for the failed device are not served any more.
    ASSERT_TRUE (InsertRow ("GET_GLOBAL_SETTINGS", 191, "SN-R", ROW_GET_REQUEST));
    EXPECT_TRUE (speaker.NothingMoreWithin (std::chrono::milliseconds (50)));
}

// With code 125 the thread sends nothing and leaves its GET row in place. It ends only once the
// device's row is deleted from devices.
TEST_F (SendThread, ADeviceCodeOutsideTheTablesIsServedNothingAndEndsWithItsRow)
{
    PtyDevice panel (125, "SN-P");
    ASSERT_TRUE (InsertRow ("GET_GLOBAL_SETTINGS", 125, "SN-P", ROW_GET_REQUEST));
    StartDeviceThread (&send_thread, 125, "SN-P");

    EXPECT_TRUE (panel.NothingMoreWithin (std::chrono::milliseconds (100)));
    EXPECT_EQ (CountRows ("GET_GLOBAL_SETTINGS", "SN-P", ROW_GET_REQUEST), 1);

    ASSERT_TRUE (Exec ("DELETE FROM devices WHERE serial_number='SN-P';"));
    EXPECT_TRUE (WaitUntil ([] { return device_thread_count() == 0; }));
}

} // namespace
