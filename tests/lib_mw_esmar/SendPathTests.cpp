// The send path: the bytes of every kind of request, built without a port, and the write under
// the port lock on a pseudo-terminal.

#include "WireTestSupport.h"

#include "command_tables.h"
#include "hdlc.h"

namespace
{
using namespace calyra::testing;
namespace cs = corvane::shared;

TEST (RequestFrames, ExactBytesOfAPlainRequest)
{
    // GET_SYSTEM_STATE of a Cadrin: header {id 0, word 6 | bit 23 | 0x0B << 24, channel 3},
    // body Request {reply id 0x0100, host 0x0B}.
    Bytes frame;
    // The arguments are device 137, channel 3, host 0x0B, request id 0, reply id 0x0100, no
    // parameters and a null parameter pointer. A return of 0 means the builder succeeded.
    ASSERT_EQ (build_request_frame (137, 3, 0x0B, 0, 0x0100, "GET_SYSTEM_STATE", 0, nullptr, frame), 0);

    const Bytes payload { 0xB9, 0x03, 0x00, 0x82, 0x06, 0x00, 0x80, 0x0B, 0x03,   // header
                          0xB9, 0x02, 0x81, 0x00, 0x01, 0x0B };                     // body
    // FramePayload strips the framing, so the payload bytes are compared on their own.
    EXPECT_EQ (FramePayload (frame), payload);
    // The whole frame must also match what the simulator's framer makes of the same payload, so
    // the builder and the simulator agree on framing.
    EXPECT_EQ (frame, calyra::sim::frame_message (payload));
}

TEST (RequestFrames, EveryBodyByModelAndRequestId)
{
    struct Case
    {
        const char* what;
        int device;
        std::uint8_t channel, host;
        std::uint16_t requestId, replyId;
        const char* name;
        int count;
        std::vector<int> parameters;
        Bytes expected;   // the message; empty: nothing is written
    };

    // The asset request id differs by model: 0x010E for Gavet, 0x010D for Cadrin. Esmar's index of
    // 70000 needs more than 16 bits. For Hestor, 0x104 is cut to 4 in the low 8 bits and 0x10011
    // to 0x11 in the low 16 bits. The Bovin preset requests differ only in the final flag, true
    // for inclusive and false for base.
    const Case cases[] = {
        { "Gavet asset request under its own id", 191, 5, 0x0B, 0x010E, 0x010D, "GET_DSP_ASSETS", 1, { 2 },
          EncodedMessage (0x010E, 5, 0x0B, cs::Cadrin::msg::audio::DspAssetRequest (0x0B, 2)) },
        { "Cadrin asset request", 137, 5, 0x0B, 0x010D, 0x010C, "GET_DSP_ASSETS", 1, { 3 },
          EncodedMessage (0x010D, 5, 0x0B, cs::Cadrin::msg::audio::DspAssetRequest (0x0B, 3)) },
        { "Esmar asset request with a 32-bit index", 183, 5, 0x0B, 0x0104, 0x0103, "GET_DSP_ASSETS", 1, { 70000 },
          EncodedMessage (0x0104, 5, 0x0B, cs::Esmar::msg::DspAssetRequest (0x0B, 70000)) },
        { "Esmar meters", 183, 5, 0x0B, 0x0203, 0x0204, "GET_METERS", 0, {},
          EncodedMessage (0x0203, 5, 0x0B, cs::Esmar::msg::audio::MetersRequest (0x0B)) },
        { "Dolvek on channel 9 with host code 0x0F", 182, 9, 0x0F, 0, 0x0101, "GET_GLOBAL_SETTINGS", 0, {},
          EncodedMessage (0, 9, 0x0F, cs::msg::Request (0x0101, 0x0F)) },
        { "Bovin inclusive preset", 129, 3, 0x10, 0x0200, 0x0203, "GET_PRESET_INCLUSIVE", 2, { 4, 17 },
          EncodedMessage (0x0200, 3, 0x10, cs::Bovin::msg::PresetRequest (0x0200, 0x10, 4, 17, true)) },
        { "Bovin preset base", 129, 3, 0x10, 0x0200, 0x0204, "GET_PRESET_BASE", 2, { 4, 17 },
          EncodedMessage (0x0200, 3, 0x10, cs::Bovin::msg::PresetRequest (0x0200, 0x10, 4, 17, false)) },
        { "Hestor preset base, parameters cut to 8 and 16 bits", 199, 3, 0x0B, 0x0300, 0x0304, "GET_PRESET_BASE", 2,
          { 0x104, 0x10011 }, EncodedMessage (0x0300, 3, 0x0B, cs::Bovin::msg::PresetRequest (0x0300, 0x0B, 4, 0x11, false)) },
        { "a key the model lacks still goes out with an all-zero word", 137, 0, 0, 0, 0, "GET_MASTER_BOARD_IDENTITY", 0, {},
          EncodedMessage (0, 0, 0, cs::msg::Request (0, 0)) },
        { "wrong parameter count: no message", 137, 5, 0x0B, 0x010D, 0x010C, "GET_DSP_ASSETS", 0, {}, {} },
        { "Hestor preset request id under another name: no message", 199, 3, 0x0B, 0x0300, 0x0301, "GET_ACTIVE_PRESET", 2, { 1, 2 }, {} },
        { "a device code outside every model: no message", 125, 3, 0x0B, 0, 0x0101, "GET_GLOBAL_SETTINGS", 0, {}, {} },
        { "a request id no model knows: no message", 137, 3, 0x0B, 0x0999, 0x0101, "GET_GLOBAL_SETTINGS", 0, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Bytes frame;
        // Every case returns 0, including those that write nothing. An empty frame is the only
        // sign of a refused request.
        ASSERT_EQ (build_request_frame (c.device, c.channel, c.host, c.requestId, c.replyId, c.name, c.count,
                                        c.parameters.empty() ? nullptr : c.parameters.data(), frame),
                   0);

        if (c.expected.empty())
            EXPECT_TRUE (frame.empty());
        else
            EXPECT_EQ (FramePayload (frame), c.expected);
    }
}

TEST (SetFrames, BodiesHeaderOnlyIdentifyAndSwappedPresets)
{
    // SET_IDENTIFY of the managed speakers is the header alone with word 0: 7 bytes before the CRC.
    Bytes frame;
    cs::Cadrin::msg::device::Identify identify;
    // The Identify body is passed but not encoded: the payload is the seven header bytes alone.
    ASSERT_EQ (build_set_frame (137, 3, 0x010E, 0x0B, "SET_IDENTIFY", 1, &identify, 0, 0, frame), 0);
    EXPECT_EQ (FramePayload (frame), (Bytes { 0xB9, 0x03, 0x81, 0x0E, 0x01, 0x00, 0x03 }));

    cs::Gavet::msg::device::Identify gavetIdentify;
    ASSERT_EQ (build_set_frame (191, 3, 0x010F, 0x0B, "SET_IDENTIFY", 1, &gavetIdentify, 0, 0, frame), 0);
    EXPECT_EQ (FramePayload (frame), (Bytes { 0xB9, 0x03, 0x81, 0x0F, 0x01, 0x00, 0x03 }));

    // Other models' identify-free commands carry their body.
    cs::Cadrin::msg::audio::AudioMuteDim muteDim;
    muteDim.mute = true;
    ASSERT_EQ (build_set_frame (137, 3, 0x010F, 0x0B, "SET_AUDIO_MUTE_DIM", 1, &muteDim, 0, 0, frame), 0);
    EXPECT_EQ (FramePayload (frame), EncodedMessage (0x010F, 3, 0x0B, muteDim));

    // SET_SWAP_PRESETS: two numbers cut to 16 bits, in a new SwapPresets.
    ASSERT_EQ (build_set_frame (199, 3, 0x0305, 0x0B, "SET_SWAP_PRESETS", 2, nullptr, 0x10003, 7, frame), 0);
    EXPECT_EQ (FramePayload (frame), EncodedMessage (0x0305, 3, 0x0B, cs::Hestor::msg::SwapPresets (3, 7)));

    ASSERT_EQ (build_set_frame (129, 3, 0x0205, 0x10, "SET_SWAP_PRESETS", 2, nullptr, 1, 2, frame), 0);
    EXPECT_EQ (FramePayload (frame), EncodedMessage (0x0205, 3, 0x10, cs::Bovin::msg::SwapPresets (1, 2)));

    // A name outside the model's list makes an empty message, framed on its own.
    ASSERT_EQ (build_set_frame (137, 1, 0x0205, 0x0B, "SET_FACTORY_RESET", 1, &muteDim, 0, 0, frame), 0);
    EXPECT_EQ (frame, (Bytes { 0x7E, 0x00, 0x00, 0x7E }));
}

TEST (SetFrames, AMessageTooLongForTheFrameBufferIsRefused)
{
    // Every byte of these floats needs escaping: the frame would pass 0x40000 bytes.
    auto asset = cs::MakeMessage<cs::Esmar::msg::DspAsset>();
    float escaped = 0.0f;
    const std::uint32_t flags = 0x7E7E7E7Eu;
    // memcpy copies the bit pattern into the float without a pointer cast, giving every byte of
    // each value the flag value.
    std::memcpy (&escaped, &flags, sizeof (escaped));

    for (auto& table : asset->asset.value_3)
        table.fill (escaped);

    Bytes frame;
    // The builder returns RESULTLIST_ERROR_HDLC and leaves the frame empty instead of writing a
    // partial one.
    EXPECT_EQ (build_set_frame (183, 3, 0x0103, 0x0B, "SET_DSP_ASSETS", 1, asset.get(), 0, 0, frame), RESULTLIST_ERROR_HDLC);
    EXPECT_TRUE (frame.empty());

    // The same asset with plain values fits.
    for (auto& table : asset->asset.value_3)
        table.fill (1.5f);

    EXPECT_EQ (build_set_frame (183, 3, 0x0103, 0x0B, "SET_DSP_ASSETS", 1, asset.get(), 0, 0, frame), 0);
    // The plain-valued asset must fit within hdlc_max_frame and encode exactly like
    // EncodedMessage.
    EXPECT_LE (frame.size(), hdlc_max_frame);
    EXPECT_EQ (FramePayload (frame), EncodedMessage (0x0103, 3, 0x0B, *asset));
}

//==============================================================================
using SendPath = WireTest;

TEST_F (SendPath, PreparedStatementsFindAndRetireTheOldestRequest)
{
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* insert = nullptr;
    // prepare_get succeeds before the device is registered. Preparing needs only the table, not a
    // device row.
    ASSERT_EQ (prepare_get (137, "SN'1", "GET_DSP_ASSETS", &select, &remove), 0) << "a quote in a serial number is bound data, not statement text";
    ASSERT_TRUE (RegisterDevice (137, "SN'1"));
    ASSERT_TRUE (InsertRow ("GET_DSP_ASSETS", 137, "SN'1", ROW_GET_REQUEST, Encoded (std::uint8_t { 1 })));
    ASSERT_TRUE (InsertRow ("GET_DSP_ASSETS", 137, "SN'1", ROW_GET_REQUEST, Encoded (std::uint8_t { 3 })));

    // The select must be reset before the remove statement is stepped on the same connection.
    ASSERT_EQ (sqlite3_step (select), SQLITE_ROW);
    EXPECT_EQ (sqlite3_column_count (select), 6);
    sqlite3_reset (select);
    // Removes one request row, the one with the smaller rowid, leaving the value 3.
    ASSERT_EQ (sqlite3_step (remove), SQLITE_DONE);
    EXPECT_EQ (CountRows ("GET_DSP_ASSETS", "SN'1", ROW_GET_REQUEST), 1);
    EXPECT_EQ (RowValue ("GET_DSP_ASSETS", "SN'1", ROW_GET_REQUEST), Encoded (std::uint8_t { 3 })) << "the smaller rowid went first";
    finalize_statements ({ &select, &remove });

    ASSERT_EQ (prepare_set (137, "SN'1", "SET_IDENTIFY", &select, &remove, &insert), 0);
    // Stepping the insert statement from prepare_set adds one ROW_SET_DONE row.
    ASSERT_EQ (sqlite3_step (insert), SQLITE_DONE);
    EXPECT_EQ (CountRows ("SET_IDENTIFY", "SN'1", ROW_SET_DONE), 1);
    finalize_statements ({ &select, &remove, &insert });

    // An unknown table makes prepare_get return RESULTLIST_ERROR_DB and log the prepare error. The
    // statement pointers are still finalized afterwards.
    EXPECT_EQ (prepare_get (137, "SN", "NO_SUCH_TABLE", &select, &remove), RESULTLIST_ERROR_DB);
    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("prepare_get", "sqlite3_prepare_v2() error ").has_value());
    finalize_statements ({ &select, &remove });
}

TEST_F (SendPath, AWrittenRequestReachesThePortAndItsRowGoes)
{
    PtyDevice speaker (137, "SN-L");
    ASSERT_TRUE (InsertRow ("GET_GLOBAL_SETTINGS", 137, "SN-L", ROW_GET_REQUEST));

    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* remove = nullptr;
    ASSERT_EQ (prepare_get (137, "SN-L", "GET_GLOBAL_SETTINGS", &select, &remove), 0);

    // The request goes out through the device's port, and the prepared remove statement deletes
    // its request row.
    EXPECT_EQ (send_request_command (137, "SN-L", 3, 0x0B, 0, 0x0101, remove, "GET_GLOBAL_SETTINGS", 0), 0);
    finalize_statements ({ &select, &remove });

    // Reads one whole frame from the speaker side of the pseudo-terminal and exposes its decoded
    // payload.
    const auto frames = speaker.ReadFrames (1);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (frames[0].payload, EncodedMessage (0, 3, 0x0B, cs::msg::Request (0x0101, 0x0B)));
    EXPECT_EQ (CountRows ("GET_GLOBAL_SETTINGS", "SN-L", ROW_GET_REQUEST), 0);
}

TEST_F (SendPath, ASetIsRetiredBeforeItsCompletionRowAppears)
{
    PtyDevice speaker (137, "SN-L");
    ASSERT_TRUE (InsertRow ("SET_AUDIO_MUTE_DIM", 137, "SN-L", ROW_SET_REQUEST));

    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ (prepare_set (137, "SN-L", "SET_AUDIO_MUTE_DIM", &select, &remove, &insert), 0);

    cs::Cadrin::msg::audio::AudioMuteDim muteDim;
    muteDim.dim = true;
    // The set goes out with id 0x010F, and its body is the encoded AudioMuteDim.
    EXPECT_EQ (send_set_command (137, "SN-L", 3, 0x010F, 0x0B, remove, insert, "SET_AUDIO_MUTE_DIM", 1, &muteDim), 0);
    finalize_statements ({ &select, &remove, &insert });

    const auto frames = speaker.ReadFrames (1);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (frames[0].payload, EncodedMessage (0x010F, 3, 0x0B, muteDim));
    // The request row is removed and one done row is added, so the application sees the set as
    // finished.
    EXPECT_EQ (CountRows ("SET_AUDIO_MUTE_DIM", "SN-L", ROW_SET_REQUEST), 0);
    EXPECT_EQ (CountRows ("SET_AUDIO_MUTE_DIM", "SN-L", ROW_SET_DONE), 1);
}

TEST_F (SendPath, AWriteThatTimesOutMarksTheDeviceAndTellsTheApplication)
{
    PtyDevice speaker (183, "SN-E");
    // A 50 ms write timeout ensures the large frame times out quickly.
    speaker.port->setWriteTimeoutMs (50);
    ASSERT_TRUE (InsertRow ("SET_DSP_ASSETS", 183, "SN-E", ROW_SET_REQUEST));

    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ (prepare_set (183, "SN-E", "SET_DSP_ASSETS", &select, &remove, &insert), 0);

    // The speaker reads nothing: a frame of some 160 KB cannot pass the terminal's buffer.
    auto asset = cs::MakeMessage<cs::Esmar::msg::DspAsset>();
    for (auto& table : asset->asset.value_3)
        table.fill (0.25f);

    EXPECT_EQ (send_set_command (183, "SN-E", 3, 0x0103, 0x0B, remove, insert, "SET_DSP_ASSETS", 1, asset.get()),
               RESULTLIST_ERROR_SP_BLOCKING_WRITE);
    finalize_statements ({ &select, &remove, &insert });

    // A write failure sets has_error to 2, while a read failure sets it to 1.
    EXPECT_EQ (QueryInt ("SELECT has_error FROM devices WHERE serial_number='SN-E';"), 2);
    EXPECT_EQ (CountRows ("SET_DSP_ASSETS", "SN-E", ROW_SET_REQUEST), 1) << "the request stays";
    EXPECT_EQ (CountRows ("SET_DSP_ASSETS", "SN-E", ROW_SET_DONE), 0);
    // Notification 25 is the code the notification table names sp_blocking_write error.
    EXPECT_EQ (NotificationCount (NOTIFICATION_SP_BLOCKING_WRITE_ERROR, "SN-E"), 1) << "queued where the failure happened";
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("send_set_command", "Write timed out").has_value());
    // After the failure, check_if_device_exist no longer reports the device.
    EXPECT_FALSE (check_if_device_exist (183, "SN-E"));
}

TEST_F (SendPath, ADeviceWithoutAPortFailsItsWrite)
{
    ASSERT_TRUE (RegisterDevice (137, "NOPORT"));
    ASSERT_TRUE (InsertRow ("GET_GLOBAL_SETTINGS", 137, "NOPORT", ROW_GET_REQUEST));

    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* remove = nullptr;
    ASSERT_EQ (prepare_get (137, "NOPORT", "GET_GLOBAL_SETTINGS", &select, &remove), 0);
    // With no port, the write fails with the same code as a timeout. The request row stays in the
    // table.
    EXPECT_EQ (send_request_command (137, "NOPORT", 3, 0x0B, 0, 0x0101, remove, "GET_GLOBAL_SETTINGS", 0),
               RESULTLIST_ERROR_SP_BLOCKING_WRITE);
    finalize_statements ({ &select, &remove });

    EXPECT_EQ (QueryInt ("SELECT has_error FROM devices WHERE serial_number='NOPORT';"), 2);
    EXPECT_EQ (CountRows ("GET_GLOBAL_SETTINGS", "NOPORT", ROW_GET_REQUEST), 1);
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("send_request_command", "Port is not open").has_value());
}

} // namespace
