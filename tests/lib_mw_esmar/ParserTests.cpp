// The frame parser: every routing rule of the models against the rows and notifications it
// leaves, the frames it refuses, and the per-device parser worker.

#include "WireTestSupport.h"

#include "command_tables.h"

namespace
{
using namespace calyra::testing;
namespace cs = corvane::shared;

using Parser = WireTest;

// What one parse leaves behind for a single device. Both counts start at zero, so a case that
// expects nothing at all writes { 0, 0 }.
struct Outcome
{
    long long replies = 0;         // type-2 rows of the device in the table
    long long notifications = 0;   // notification rows of the device
};

// Reply rows come from CountRows with ROW_GET_REPLY on the given table. Notifications come from a
// direct COUNT(*) filtered by serial, so a case sees only its own device's rows. The serial is
// pasted into the SQL as a quoted literal, which is why the serials here are plain letters.
Outcome Observe (const std::string& table, const std::string& serial)
{
    return { CountRows (table, serial, ROW_GET_REPLY),
             QueryInt ("SELECT COUNT(*) FROM notifications WHERE notification_serial_number='" + serial + "';") };
}

// Empties every table listed in get_command_names, then the notifications table. The routing loop
// calls this before each case because all cases share the same seven devices, and counts would
// otherwise pile up from one case to the next.
void ClearQueues()
{
    for (const auto& [key, name] : get_command_names)
        Exec ("DELETE FROM " + name + ";");

    Exec ("DELETE FROM notifications;");
}

TEST_F (Parser, RoutingRulesByModelAndChannel)
{
    // Seven model codes, each registered under a one-letter serial. The cases below address them
    // by the same code and serial pairs. Registration must succeed first, since a later test shows
    // that frames for unregistered serials store nothing.
    ASSERT_TRUE (RegisterDevice (137, "C"));
    ASSERT_TRUE (RegisterDevice (191, "G"));
    ASSERT_TRUE (RegisterDevice (182, "D"));
    ASSERT_TRUE (RegisterDevice (183, "E"));
    ASSERT_TRUE (RegisterDevice (199, "H"));
    ASSERT_TRUE (RegisterDevice (129, "B"));
    ASSERT_TRUE (RegisterDevice (187, "F"));

    // A negative encoder value, built once and reused by both Folrin cases.
    cs::Folrin::msg::ui::Encoder encoder;
    encoder.value = -3;
    // MakeMessage hands back an owner rather than the message itself, so the preset is
    // dereferenced at each DeviceFrame call.
    auto bovinPreset = cs::MakeMessage<cs::Bovin::msg::PresetBase>();

    // One routing expectation. The frame is parsed for device and serial, then the rows of table
    // for that serial are counted. For Bovin and the Folrin encoder, DeviceFrame takes an extra
    // third argument of 0x10 or 0x0D.
    struct Case
    {
        const char* what;
        int device;
        const char* serial;
        Bytes frame;
        const char* table;
        Outcome expected;
        // Zero means the case does not check which code was queued. A nonzero value is compared
        // with the single notifications row.
        int notification = 0;
    };

    // The same message type flips between a reply row and a notification depending on its channel,
    // and the rule differs by model. A Cadrin GlobalSettings on 0x0B gives one row, while on 0x03
    // it gives only notification 26, the code the notification table names Set Global Settings. A
    // Dolvek answers on 0x0F, so the same settings on 0x0B become a notification. State messages
    // (system state, mute/dim, calibration) leave both a row and a notification. Among the shown
    // cases, Ack lands only for Hestor and AckEx only for Esmar.
    const Case cases[] = {
        { "Cadrin settings answer: a reply row", 137, "C", DeviceFrame (cs::Cadrin::msg::device::GlobalSettings {}, 0x0B),
          "GET_GLOBAL_SETTINGS", { 1, 0 } },
        { "Cadrin settings on another channel: notification 26 only", 137, "C",
          DeviceFrame (cs::Cadrin::msg::device::GlobalSettings {}, 0x03), "GET_GLOBAL_SETTINGS", { 0, 1 }, 26 },
        { "Dolvek settings on its host code", 182, "D", DeviceFrame (cs::Dolvek::msg::device::GlobalSettings {}, 0x0F),
          "GET_GLOBAL_SETTINGS", { 1, 0 } },
        { "Dolvek settings on 0x0B: a notification", 182, "D", DeviceFrame (cs::Dolvek::msg::device::GlobalSettings {}, 0x0B),
          "GET_GLOBAL_SETTINGS", { 0, 1 }, 26 },
        { "Cadrin system state: row and notification", 137, "C", DeviceFrame (cs::Cadrin::msg::device::SystemState {}, 0x05),
          "GET_SYSTEM_STATE", { 1, 1 }, 20 },
        { "Gavet system state", 191, "G", DeviceFrame (cs::Gavet::msg::device::SystemState {}, 0x0B), "GET_SYSTEM_STATE", { 1, 1 }, 20 },
        { "Dolvek system state", 182, "D", DeviceFrame (cs::Dolvek::msg::device::SystemState {}, 0x0F), "GET_SYSTEM_STATE", { 1, 1 }, 20 },
        { "Gavet mute/dim under its own id", 191, "G", DeviceFrame (cs::Gavet::msg::audio::AudioMuteDim {}, 0x03),
          "GET_AUDIO_MUTE_DIM", { 1, 1 }, 17 },
        { "Cadrin calibration state", 137, "C", DeviceFrame (cs::Cadrin::msg::audio::CalibrationState {}, 0x03),
          "GET_CALIBRATION_STATE", { 1, 1 }, 19 },
        { "Esmar meters not answering: nothing", 183, "E", DeviceFrame (cs::Esmar::msg::audio::Meters {}, 0x05), "GET_METERS", { 0, 0 } },
        { "Esmar meters answering", 183, "E", DeviceFrame (cs::Esmar::msg::audio::Meters {}, 0x0B), "GET_METERS", { 1, 0 } },
        { "Esmar push button answering: nothing", 183, "E", DeviceFrame (cs::Esmar::msg::ui::PushButton {}, 0x0B), "GET_ACK", { 0, 0 } },
        { "Esmar push button unsolicited", 183, "E", DeviceFrame (cs::Esmar::msg::ui::PushButton {}, 0x03), "GET_ACK", { 0, 1 }, 15 },
        { "Esmar AckEx on any channel", 183, "E", DeviceFrame (cs::msg::AckEx {}, 0x07), "GET_ACK_EX", { 1, 0 } },
        { "Cadrin AckEx: dropped", 137, "C", DeviceFrame (cs::msg::AckEx {}, 0x0B), "GET_ACK_EX", { 0, 0 } },
        { "Cadrin Ack: dropped", 137, "C", DeviceFrame (cs::msg::Ack {}, 0x0B), "GET_ACK", { 0, 0 } },
        { "Dolvek trim settings: dropped", 182, "D", DeviceFrame (cs::Cadrin::msg::device::TrimSettings {}, 0x0F),
          "GET_TRIM_SETTINGS", { 0, 0 } },
        { "Gavet trim settings: stored", 191, "G", DeviceFrame (cs::Gavet::msg::device::TrimSettings {}, 0x0B),
          "GET_TRIM_SETTINGS", { 1, 0 } },
        { "Hestor settings answer", 199, "H", DeviceFrame (cs::Hestor::msg::GlobalSettings {}, 0x0B), "GET_GLOBAL_SETTINGS", { 1, 0 } },
        { "Hestor settings unsolicited", 199, "H", DeviceFrame (cs::Hestor::msg::GlobalSettings {}, 0x02), "GET_GLOBAL_SETTINGS",
          { 0, 1 }, 26 },
        { "Hestor Ack", 199, "H", DeviceFrame (cs::msg::Ack {}, 0x0B), "GET_ACK", { 1, 0 } },
        { "Bovin preset base answer", 129, "B", DeviceFrame (*bovinPreset, 0x10, 0x10), "GET_PRESET_BASE", { 1, 0 } },
        { "Bovin preset base on 0x0B", 129, "B", DeviceFrame (*bovinPreset, 0x0B, 0x10), "GET_PRESET_BASE", { 0, 1 }, 18 },
        { "Bovin bypass kind", 129, "B", DeviceFrame (cs::Bovin::msg::audio::BypassKind {}, 0x10, 0x10), "GET_AUDIO_BYPASS_KIND", { 1, 0 } },
        { "Bovin bypass never lands with bypass kind", 129, "B", DeviceFrame (cs::Bovin::msg::audio::Bypass {}, 0x10, 0x10),
          "GET_AUDIO_BYPASS_KIND", { 0, 0 } },
        { "Folrin encoder answering: dropped", 187, "F", DeviceFrame (encoder, 0x0D, 0x0D), "GET_ACK", { 0, 0 } },
        { "Folrin encoder unsolicited", 187, "F", DeviceFrame (encoder, 0x03, 0x0D), "GET_ACK", { 0, 1 }, 16 },
        { "Folrin auth chip answer", 187, "F", sim::frame_message (EncodedMessage (0x010F, 0x0D, 0x0D, cs::EmptyRecord {})),
          "GET_AUTH_CHIP_STATUS", { 1, 0 } },
        { "Folrin auth chip on another channel", 187, "F", sim::frame_message (EncodedMessage (0x010F, 0x03, 0x0D, cs::EmptyRecord {})),
          "GET_AUTH_CHIP_STATUS", { 0, 0 } },
        { "AckEx of Hestor: dropped", 199, "H", DeviceFrame (cs::msg::AckEx {}, 0x0B), "GET_ACK_EX", { 0, 0 } },
        { "Nak: decoded and dropped", 137, "C", DeviceFrame (cs::msg::Nak {}, 0x0B), "GET_ACK", { 0, 0 } },
        { "a payload without a structure header routes nothing", 137, "C", sim::frame_message (Bytes { 0x01, 0x02, 0x03 }),
          "GET_BOARD_IDENTITY", { 0, 0 } },
    };

    // Every case runs against empty tables. SCOPED_TRACE labels each failure with c.what, since
    // one loop holds all the cases.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClearQueues();
        // The counts are read right after this call with no WaitUntil. These cases therefore
        // expect parse_frame to finish its inserts before it returns.
        parse_frame (c.device, c.serial, c.frame);

        const auto outcome = Observe (c.table, c.serial);
        EXPECT_EQ (outcome.replies, c.expected.replies);
        EXPECT_EQ (outcome.notifications, c.expected.notifications);

        // This query reads only one row. That is enough because each case with a code expects
        // exactly one notification after ClearQueues.
        if (c.notification != 0)
        {
            EXPECT_EQ (QueryInt ("SELECT notification_message FROM notifications;"), c.notification);
        }
    }
}

TEST_F (Parser, AReplyRowHoldsTheDecodedImageAndTheChannel)
{
    ASSERT_TRUE (RegisterDevice (137, "C"));

    cs::Cadrin::msg::audio::AudioMuteDim muteDim;
    muteDim.mute = true;
    parse_frame (137, "C", DeviceFrame (muteDim, 0x0B));

    // The stored value is compared with MemoryImage(muteDim), not with the encoded frame bytes.
    EXPECT_EQ (RowValue ("GET_AUDIO_MUTE_DIM", "C", ROW_GET_REPLY), MemoryImage (muteDim));
    // The header channel is stored as sent: 0x0B reads back as 11.
    EXPECT_EQ (QueryInt ("SELECT header_channel FROM GET_AUDIO_MUTE_DIM WHERE type=2;"), 11);
    // Notification 17 is the one the table names Audio Mute Dim. The reply row and this
    // notification come from the same single frame.
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM notifications WHERE notification_message=17;"), 1);

    // The auth-chip answer of 187 is a row without a value.
    ASSERT_TRUE (RegisterDevice (187, "F"));
    // The auth-chip answer is built by hand: id 0x010F, channel 0x0D and an EmptyRecord body. The
    // result is a reply row whose value is null.
    parse_frame (187, "F", sim::frame_message (EncodedMessage (0x010F, 0x0D, 0x0D, cs::EmptyRecord {})));
    EXPECT_EQ (CountRows ("GET_AUTH_CHIP_STATUS", "F", ROW_GET_REPLY), 1);
    EXPECT_FALSE (RowValue ("GET_AUTH_CHIP_STATUS", "F", ROW_GET_REPLY).has_value());
}

// For this model the board field alone picks the table. The master message arrives on channel
// 0x03, yet it still counts as a reply row in the master table.
TEST_F (Parser, BoardIdentityOf129GoesToMasterOrSlaveByItsBoard)
{
    ASSERT_TRUE (RegisterDevice (129, "B"));

    auto master = cs::MakeMessage<cs::msg::BoardIdentity>();
    master->board = 0;
    auto slave = cs::MakeMessage<cs::msg::BoardIdentity>();
    slave->board = 1;
    // value32 is set so the slave's stored image differs from a default BoardIdentity.
    slave->value32 = 77;

    parse_frame (129, "B", DeviceFrame (*master, 0x03, 0x10));
    parse_frame (129, "B", DeviceFrame (*slave, 0x10, 0x10));

    EXPECT_EQ (CountRows ("GET_MASTER_BOARD_IDENTITY", "B", ROW_GET_REPLY), 1);
    EXPECT_EQ (CountRows ("GET_SLAVE_BOARD_IDENTITY", "B", ROW_GET_REPLY), 1);
    // The generic board-identity table stays empty for this model.
    EXPECT_EQ (CountRows ("GET_BOARD_IDENTITY", "B", ROW_GET_REPLY), 0);
    EXPECT_EQ (RowValue ("GET_SLAVE_BOARD_IDENTITY", "B", ROW_GET_REPLY), MemoryImage (*slave));
}

TEST_F (Parser, ABadCheckSequenceLeavesTwoLogRowsAndNothingElse)
{
    ASSERT_TRUE (RegisterDevice (137, "C"));
    const auto payload = EncodedMessage (0x0101, 0x0B, 0x0B, cs::Cadrin::msg::device::GlobalSettings {});
    const auto frame = sim::frame_message_with_wrong_fcs (payload);

    // Waits until earlier log rows, such as those from registration, have been delivered. Clearing
    // the recorder then leaves only the rows this parse produces.
    ASSERT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM callbacks;") == 0; }));
    CallbackRecorder::Clear();
    parse_frame (137, "C", frame);

    EXPECT_EQ (CountRows ("GET_GLOBAL_SETTINGS", "C", ROW_GET_REPLY), 0);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM notifications;"), 0);

    // The counter in the log text is the payload length plus two. For a 40-byte payload, for
    // example, the text would end in "counter 42".
    const auto counter = std::to_string (payload.size() + 2);
    const auto parserRow = CallbackRecorder::WaitForLog ("parser_thread", "check_crc() error ResultList Error CRC counter " + counter);
    ASSERT_TRUE (parserRow.has_value());
    // The parser's log row carries progress 30 and names lib_mw_esmar/Source/threads as its file.
    EXPECT_EQ (parserRow->progress, 30);
    EXPECT_EQ (parserRow->file, "lib_mw_esmar/Source/threads");
    EXPECT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM callbacks;") == 0; }));
    EXPECT_EQ (CallbackRecorder::Logs().size(), 2u) << "check_crc's own row and the parser's";
}

TEST_F (Parser, ABodyThatDoesNotDecodeIsDroppedWithItsStatus)
{
    ASSERT_TRUE (RegisterDevice (137, "C"));

    // The settings body cut in half: no reply row with zeroed filters and gains.
    auto payload = EncodedMessage (0x0101, 0x0B, 0x0B, cs::Cadrin::msg::device::GlobalSettings {});
    // Keeps half the payload plus five bytes, so 100 bytes would become 55. frame_message then
    // frames the shortened payload with a matching check sequence, so the failure comes from
    // decoding the body and not from the CRC.
    payload.resize (payload.size() / 2 + 5);
    parse_frame (137, "C", sim::frame_message (payload));

    EXPECT_EQ (CountRows ("GET_GLOBAL_SETTINGS", "C", ROW_GET_REPLY), 0);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM notifications;"), 0);
    // The decode failure is reported through a parser_thread log row starting with the
    // deserializer's error text.
    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("parser_thread", "deserializer.Read() error ").has_value());
}

TEST_F (Parser, FramesOfDevicesThatAreGoneOrFailedAreNotDecoded)
{
    ASSERT_TRUE (RegisterDevice (137, "FAILED", 1));
    const auto frame = DeviceFrame (cs::Cadrin::msg::device::GlobalSettings {}, 0x0B);

    // One frame of a device that is not registered: exactly one log row.
    ASSERT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM callbacks;") == 0; }));
    CallbackRecorder::Clear();
    // A serial that was never registered produces exactly one log row, starting "sqlite3_step() ".
    parse_frame (137, "UNKNOWN", frame);
    ASSERT_TRUE (CallbackRecorder::WaitForLogStartingWith ("parser_thread", "sqlite3_step() ").has_value());
    EXPECT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM callbacks;") == 0; }));
    EXPECT_EQ (CallbackRecorder::Logs().size(), 1u);

    // Three more frames follow: the failed device, the unknown serial again, and code 125 with a
    // serial that was never registered. None of them may store a settings row.
    parse_frame (137, "FAILED", frame);
    parse_frame (137, "UNKNOWN", frame);
    parse_frame (125, "PANEL", frame);

    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM GET_GLOBAL_SETTINGS;"), 0);
    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("parser_thread", "sqlite3_step() ").has_value());

    // Frames the unstuffing refuses leave nothing either, and no parser row.
    ASSERT_TRUE (RegisterDevice (137, "C"));
    ASSERT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM callbacks;") == 0; }));
    CallbackRecorder::Clear();
    // These three frames are refused before parsing: two flag bytes alone, an opening flag with no
    // closing one, and an empty buffer.
    parse_frame (137, "C", Bytes { 0x7E, 0x7E });
    parse_frame (137, "C", Bytes { 0x7E, 0x01, 0x02, 0x03, 0x04, 0x05 });
    parse_frame (137, "C", Bytes {});
    EXPECT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM callbacks;") == 0; }));
    // An empty prefix matches any text, so this asserts there is no parser_thread row at all.
    EXPECT_FALSE (CallbackRecorder::FindLogStartingWith ("parser_thread", "").has_value());
}

TEST_F (Parser, TheWorkerParsesADevicesFramesInArrivalOrder)
{
    ASSERT_TRUE (RegisterDevice (137, "C"));

    {
        // The inner scope ends the queue's lifetime before the notifications are read back.
        frame_parser_queue parsers (137, "C");

        // Each Cadrin calibration state on 0x03 leaves a notification, so 20 pushes should yield
        // 20 rows. The state value 0..19 records each frame's position in the push order.
        for (std::uint8_t state = 0; state < 20; ++state)
        {
            cs::Cadrin::msg::audio::CalibrationState calibration;
            calibration.state = state;
            parsers.push (DeviceFrame (calibration, 0x03));
        }

        // The worker parses on its own thread, so the test polls the count instead of reading it
        // once.
        EXPECT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM notifications;") == 20; }));
        EXPECT_EQ (parsers.dropped(), 0u);
    }

    // The notification payloads, in row order, carry the states in the order they arrived.
    sqlite3_stmt* select = nullptr;
    // Ordering by rowid gives insertion order, which is the order the worker parsed the frames in.
    ASSERT_EQ (sqlite3_prepare_v2 (get_database(), "SELECT notification_data FROM notifications ORDER BY rowid;", -1, &select, nullptr),
               SQLITE_OK);
    std::uint8_t expected = 0;

    while (sqlite3_step (select) == SQLITE_ROW)
    {
        const auto* data = static_cast<const std::uint8_t*> (sqlite3_column_blob (select, 0));
        cs::Deserializer reader { data, static_cast<std::size_t> (sqlite3_column_bytes (select, 0)), 0 };
        cs::Cadrin::msg::audio::CalibrationState state;
        ASSERT_TRUE (reader.Read (state).ok());
        // Each decoded state must equal its position: row 0 holds 0, row 1 holds 1, and so on.
        EXPECT_EQ (state.state, expected++);
    }

    sqlite3_finalize (select);
    // Confirms all 20 rows were read, not just that the rows read were in order.
    EXPECT_EQ (expected, 20);
}

TEST_F (Parser, AFullQueueDropsItsOldestFrameWithALogRow)
{
    ASSERT_TRUE (RegisterDevice (137, "C"));

    const auto frameOf = [] (std::uint8_t state) {
        cs::Cadrin::msg::audio::CalibrationState calibration;
        calibration.state = state;
        return DeviceFrame (calibration, 0x03);
    };

    std::size_t dropped = 0;

    {
        // A queue with room for only two frames.
        frame_parser_queue parsers (137, "C", 2);

        // Holding the connection keeps the worker inside its first frame while the queue fills.
        auto* mutex = sqlite3_db_mutex (get_database());
        sqlite3_mutex_enter (mutex);

        // Worked case: if the worker has already taken frame 1 and is blocked inside it, frames 2
        // and 3 fill the queue, and 4 and 5 push out 2 and 3. That is two dropped and three
        // notifications. If the worker has taken nothing yet, frames 1, 2 and 3 are pushed out,
        // which is three dropped and two notifications.
        for (std::uint8_t state = 1; state <= 5; ++state)
            parsers.push (frameOf (state));

        sqlite3_mutex_leave (mutex);

        // Read after the lock is released. All pushes are done by then, so the drop count is
        // final.
        dropped = parsers.dropped();
        EXPECT_GE (dropped, 2u);
        EXPECT_LE (dropped, 3u);
        // Every frame not dropped is parsed, giving 5 - dropped notifications.
        EXPECT_TRUE (WaitUntil ([dropped] { return QueryInt ("SELECT COUNT(*) FROM notifications;") == static_cast<long long> (5 - dropped); }));
    }

    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("parser_thread", "parser queue full, oldest frame dropped").has_value());

    // The newest frame survived and was parsed last.
    const auto last = QueryBlob ("SELECT notification_data FROM notifications ORDER BY rowid DESC LIMIT 1;");
    ASSERT_TRUE (last.has_value());
    cs::Deserializer reader { last->data(), last->size(), 0 };
    cs::Cadrin::msg::audio::CalibrationState state;
    ASSERT_TRUE (reader.Read (state).ok());
    EXPECT_EQ (state.state, 5);
}

} // namespace
