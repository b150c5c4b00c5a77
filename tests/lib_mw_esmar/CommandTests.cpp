/*
 * Exercises the middleware's GET and SET command paths against a running instance. A DevicePlayer
 * plays the device side, answering a command's queued request either with reply rows or with a
 * completion. Tests register a device by code and serial number, then call a model wrapper or
 * execute_get_command / execute_set_command. They then check the request value the player saw, the
 * rows left in the command's table, the caller's destination bytes and the log records caught by
 * CallbackRecorder. Error cases call ShortTimeouts before expecting a time-out, and the last test
 * runs without the fixture so the middleware is stopped.
 */
#include "CodecTestSupport.h"
#include "DeviceMessages.h"
#include "MiddlewareTestSupport.h"
#include "cadrin.h"
#include "common.h"
#include "dolvek.h"
#include "esmar.h"
#include "gavet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>

using namespace calyra::testing;
namespace cs = corvane::shared;

namespace
{
using Commands = RunningMiddleware;

// Source path that log records raised inside execute_get_command are expected to carry in their
// file field.
constexpr const char* commonFile = "lib_mw_esmar/Source/common";

// Returns size bytes counting up from first, wrapping through the cast; Filled (12, 0x40) gives
// 0x40 up to 0x4B.
Bytes Filled (std::size_t size, std::uint8_t first)
{
    Bytes bytes (size);

    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t> (first + i);

    return bytes;
}
// Encoded Dolvek GlobalSettings with both filter frequencies set, used as an expected SET payload
// so the case compares against the model's own encoder rather than a hand-written byte list.
Bytes DolvekSettingsBytes()
{
    auto settings = cs::MakeMessage<cs::Dolvek::msg::device::GlobalSettings>();
    settings->settings.mid_filter.frequency = 500.0f;
    settings->settings.high_filter.frequency = 5000.0f;
    return cs::testing::Encode (*settings);
}
} // namespace

//==============================================================================
// GET requests

TEST_F (Commands, AGetStoresTheRequestParametersOfItsModelAndCommand)
{
    // One GET case: model code, command table, the argument count passed to execute_get_command,
    // the two integer parameters that may follow the destination, and the request value the device
    // should receive.
    struct Case
    {
        int device;
        const char* command;
        int count;
        int second;
        int third;
        std::optional<Bytes> value;   // nullopt: the value column is NULL
    };

    // The rows show which model/command pairs carry parameters: 199 with GET_PRESET_BASE sends
    // both 2 and 1000, while GET_ACTIVE_PRESET on 199, GET_DSP_ASSETS on 187, and the same command
    // on 182 with count 3, send an empty value. Both count-0 and count-1 cases expect NULL. In the
    // shown bytes 200 appears as 0x80 then 0xC8, and 1000 as 0x81 then 0xE8 0x03, low byte first.
    const Case cases[] = {
        { 137, "GET_DSP_ASSETS", 2, 5, 0, Bytes { 0x05 } },
        { 191, "GET_DSP_ASSETS", 2, 200, 0, Bytes { 0x80, 0xC8 } },
        { 182, "GET_DSP_ASSETS", 2, 0x1FF, 0, Bytes { 0x80, 0xFF } },          // 8 bits of the slot
        { 183, "GET_DSP_ASSETS", 2, 300, 0, Bytes { 0x81, 0x2C, 0x01 } },      // 32 bits, smallest form
        { 199, "GET_PRESET_BASE", 3, 2, 1000, Bytes { 0x02, 0x81, 0xE8, 0x03 } },
        { 129, "GET_PRESET_INCLUSIVE", 3, 4, 17, Bytes { 0x04, 0x11 } },
        { 199, "GET_ACTIVE_PRESET", 3, 2, 1000, Bytes {} },
        { 182, "GET_DSP_ASSETS", 3, 2, 1000, Bytes {} },
        { 187, "GET_DSP_ASSETS", 2, 5, 0, Bytes {} },
        { 137, "GET_GLOBAL_SETTINGS", 1, 0, 0, std::nullopt },
        { 137, "GET_SYSTEM_STATE", 0, 0, 0, std::nullopt },
    };

    int caseNumber = 0;

    for (const auto& c : cases)
    {
        // Each case gets its own serial number, REQ0, REQ1 and so on, so rows left by one case
        // cannot be counted for another.
        const auto serial = "REQ" + std::to_string (caseNumber++);
        SCOPED_TRACE (serial + " " + c.command);
        ASSERT_TRUE (RegisterDevice (c.device, serial));

        // The player answers with a one-byte reply; only the request value matters in this test.
        DevicePlayer device (c.command, c.device, serial, DevicePlayer::Answer::replies, { Bytes { 0x01 } });
        // Sixteen zeroed bytes leave room for any reply that a listed command copies back.
        std::array<std::uint8_t, 16> destination {};

        // With count 0 nothing follows the command name; otherwise the destination and both
        // integers are passed, and the model and command decide which of them end up in the
        // request.
        const int result = c.count == 0 ? execute_get_command (c.device, serial, c.command, 0)
                                        : execute_get_command (c.device, serial, c.command, c.count,
                                                               static_cast<void*> (destination.data()), c.second, c.third);
        EXPECT_EQ (result, RESULTLIST_OK);
        // RequestValue is read only after WaitForRequest confirms the player took the request.
        ASSERT_TRUE (device.WaitForRequest());
        EXPECT_EQ (device.RequestValue(), c.value);
        // A successful GET consumes its reply row, so the table holds none for this serial
        // afterward.
        EXPECT_EQ (CountRows (c.command, serial, ROW_GET_REPLY), 0) << "the reply was consumed";
    }
}

TEST_F (Commands, AGetCopiesTheReplyOnlyForTheModelsListedCommands)
{
    ASSERT_TRUE (RegisterDevice (137, "C1"));

    // Listed: the whole decoded image lands in the caller's structure.
    // Zero-filled like the parser's structures, so the padding in the image is defined too.
    auto sent = cs::MakeMessage<cs::Cadrin::msg::device::GlobalSettings>();
    sent->settings.input_delay_ms = 2.5f;
    sent->settings.active_preset = 2;
    sent->settings.remote_voice_button = { 1, 2, 3, 4 };
    // The raw memory image, padding included, is both what the player replies with and what the
    // destination must equal byte for byte.
    const auto image = MemoryImage (*sent);

    {
        DevicePlayer device ("GET_GLOBAL_SETTINGS", 137, "C1", DevicePlayer::Answer::replies, { image });
        auto received = cs::MakeMessage<cs::Cadrin::msg::device::GlobalSettings>();
        // GET_GLOBAL_SETTINGS is in model 137's copy list, so the wrapper receives the whole
        // image.
        EXPECT_EQ (cadrin::get_global_settings (137, "C1", received.get()), RESULTLIST_OK);
        EXPECT_EQ (MemoryImage (*received), image);
    }

    // The identity every model shares.
    {
        auto identity = cs::MakeMessage<cs::msg::BoardIdentity>();
        identity->firmware_version.major = 3;
        identity->firmware_version.patch = 7;
        const auto identityImage = MemoryImage (*identity);

        // GET_BOARD_IDENTITY goes through the model-independent get_board_identity rather than a
        // model wrapper, and still copies the full image.
        DevicePlayer device ("GET_BOARD_IDENTITY", 137, "C1", DevicePlayer::Answer::replies, { identityImage });
        auto received = cs::MakeMessage<cs::msg::BoardIdentity>();
        EXPECT_EQ (get_board_identity (137, "C1", received.get()), RESULTLIST_OK);
        EXPECT_EQ (MemoryImage (*received), identityImage);
    }

    // Not listed: consumed and deleted, destination untouched, still 0.
    {
        // GET_METERS is not listed for 137: its 12-byte reply is taken out of the table but never
        // copied.
        DevicePlayer device ("GET_METERS", 137, "C1", DevicePlayer::Answer::replies, { Filled (12, 0x40) });
        std::array<std::uint8_t, 12> destination {};
        EXPECT_EQ (execute_get_command (137, "C1", "GET_METERS", 1, static_cast<void*> (destination.data())), RESULTLIST_OK);
        EXPECT_EQ (destination, (std::array<std::uint8_t, 12> {}));
        EXPECT_EQ (CountRows ("GET_METERS", "C1", ROW_GET_REPLY), 0);
    }
}

TEST_F (Commands, AReplyOfAnotherSizeIsRefusedAndTheDestinationLeftAlone)
{
    ASSERT_TRUE (RegisterDevice (191, "G1"));
    // The sizes must differ, otherwise the Gavet image would fit the Cadrin record and no size
    // mismatch would arise.
    static_assert (sizeof (cs::Gavet::msg::device::GlobalSettings) != sizeof (cs::Cadrin::msg::device::GlobalSettings));

    // A Cadrin wrapper asked about a Gavet speaker: the Gavet image does not fit the Cadrin record.
    auto gavetReply = cs::MakeMessage<cs::Gavet::msg::device::GlobalSettings>();
    gavetReply->settings.dim_attenuation_db = -20.0f;

    // The player sends the Gavet-sized image for code 191.
    DevicePlayer device ("GET_GLOBAL_SETTINGS", 191, "G1", DevicePlayer::Answer::replies, { MemoryImage (*gavetReply) });

    auto destination = cs::MakeMessage<cs::Cadrin::msg::device::GlobalSettings>();
    destination->settings.input_delay_ms = 7.0f;
    // A nonzero delay makes any overwrite of the destination visible in the before/after
    // comparison.
    const auto before = MemoryImage (*destination);

    // A reply whose size differs from the destination yields RESULTLIST_ERROR_ARRAY, and the reply
    // row is still removed.
    EXPECT_EQ (cadrin::get_global_settings (191, "G1", destination.get()), RESULTLIST_ERROR_ARRAY);
    EXPECT_EQ (MemoryImage (*destination), before);
    EXPECT_EQ (CountRows ("GET_GLOBAL_SETTINGS", "G1", ROW_GET_REPLY), 0);

    // One refusal leaves two records: execute_get_command logs the memcpy refusal under the common
    // source, and the Cadrin wrapper logs the failed call under its own file.
    const auto refused = CallbackRecorder::WaitForLogStartingWith ("execute_get_command", "memcpy() error ResultList Error Array");
    ASSERT_TRUE (refused.has_value());
    EXPECT_EQ (refused->file, commonFile);

    const auto wrapper = CallbackRecorder::WaitForLog ("get_global_settings", "execute_get_command() error ResultList Error Array");
    ASSERT_TRUE (wrapper.has_value());
    EXPECT_EQ (wrapper->file, "lib_mw_esmar/Source/cadrin");
}

TEST_F (Commands, GetDspAssetsAsksForTheRecordsIndexAndOverwritesTheWholeRecord)
{
    ASSERT_TRUE (RegisterDevice (182, "D1"));

    auto reply = cs::MakeMessage<cs::Dolvek::msg::audio::DspAsset>();
    reply->asset.index = 3;
    reply->asset.value32 = 0xDEADBEEF;
    // An element deep inside values makes the comparison cover the far end of the large record,
    // not just its header.
    reply->asset.values[8192] = 1.5f;

    DevicePlayer device ("GET_DSP_ASSETS", 182, "D1", DevicePlayer::Answer::replies, { MemoryImage (*reply) });

    auto asset = cs::MakeMessage<cs::Dolvek::msg::audio::DspAsset>();
    // Only the index goes out, as the single request byte 0x03; values[0] = 9 must be overwritten
    // by the reply.
    asset->asset.index = 3;
    asset->asset.values[0] = 9.0f;

    EXPECT_EQ (dolvek::get_dsp_assets (182, "D1", asset.get()), RESULTLIST_OK);
    EXPECT_EQ (device.RequestValue(), (Bytes { 0x03 }));
    // Afterward the whole record equals the reply, including the fields the caller had set.
    EXPECT_EQ (MemoryImage (*asset), MemoryImage (*reply));
}

TEST_F (Commands, TheReplyHandedBackIsTheOldestAndIsTheOneDeleted)
{
    ASSERT_TRUE (RegisterDevice (137, "ORDER"));

    // Two replies inside the same second: rowid, not the date, tells which came first.
    DevicePlayer device ("GET_BOOT_MODE", 137, "ORDER", DevicePlayer::Answer::replies, { Bytes { 0xAA }, Bytes { 0xBB } });
    // One byte holds the boot-mode reply; it must be the first one queued, 0xAA.
    std::array<std::uint8_t, 1> destination {};

    EXPECT_EQ (execute_get_command (137, "ORDER", "GET_BOOT_MODE", 1, static_cast<void*> (destination.data())), RESULTLIST_OK);
    ASSERT_TRUE (device.WaitForRequest());
    EXPECT_EQ (destination[0], 0xAA);
    // Only the oldest row is consumed, so the 0xBB reply is left for the next GET.
    EXPECT_EQ (CountRows ("GET_BOOT_MODE", "ORDER", ROW_GET_REPLY), 1);
    EXPECT_EQ (RowValue ("GET_BOOT_MODE", "ORDER", ROW_GET_REPLY), (Bytes { 0xBB }));
}

TEST_F (Commands, AnAckIsNotRequestedButTakenWhenItIsThere)
{
    ASSERT_TRUE (RegisterDevice (137, "ACK"));

    auto stored = cs::MakeMessage<cs::msg::AckEx>();
    stored->second = 42;
    const auto image = MemoryImage (*stored);
    // The reply row is inserted directly and no player runs; the call succeeds because an Ack
    // command reads what is already stored.
    ASSERT_TRUE (InsertRow ("GET_ACK_EX", 137, "ACK", ROW_GET_REPLY, image));

    auto received = cs::MakeMessage<cs::msg::AckEx>();
    received->first = 0;
    EXPECT_EQ (execute_get_command (137, "ACK", "GET_ACK_EX", 1, static_cast<void*> (received.get())), RESULTLIST_OK);
    EXPECT_EQ (MemoryImage (*received), image);
    // No request row means an Ack never asks the device, which is why no player is needed.
    EXPECT_EQ (CountRows ("GET_ACK_EX", "ACK", ROW_GET_REQUEST), 0) << "no request row for an Ack";
    EXPECT_EQ (CountRows ("GET_ACK_EX", "ACK", ROW_GET_REPLY), 0);
}

TEST_F (Commands, AGetFailsWith14Or32AndSaysWhy)
{
    ASSERT_TRUE (RegisterDevice (137, "SILENT"));
    // FAILED is registered with error flag 1; PANEL uses code 125.
    ASSERT_TRUE (RegisterDevice (137, "FAILED", 1));
    ASSERT_TRUE (RegisterDevice (125, "PANEL"));

    auto identityMessage = cs::MakeMessage<cs::msg::BoardIdentity>();
    auto& identity = *identityMessage;
    identity.board = 9;
    // Snapshot so the end of the test can show that none of the failing calls wrote to identity.
    const auto before = MemoryImage (identity);

    // Not registered, or marked failed.
    EXPECT_EQ (get_board_identity (137, "NOBODY", &identity), RESULTLIST_ERROR_SP_BLOCKING_READ);
    // An unknown serial and a flagged device both fail with RESULTLIST_ERROR_SP_BLOCKING_READ.
    EXPECT_EQ (get_board_identity (137, "FAILED", &identity), RESULTLIST_ERROR_SP_BLOCKING_READ);
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("execute_get_command", "check_if_device_exist() error ResultList Ok").has_value());
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("get_board_identity", "execute_get_command() error ResultList Error sp_blocking_read()")
                     .has_value());

    // No reply: the request stays queued for the send thread.
    ShortTimeouts();
    // With shortened waits the unanswered GET times out, and the result is RESULTLIST_ERROR_DB
    // rather than a read error.
    EXPECT_EQ (get_board_identity (137, "SILENT", &identity), RESULTLIST_ERROR_DB);
    EXPECT_EQ (CountRows ("GET_BOARD_IDENTITY", "SILENT", ROW_GET_REQUEST), 1);

    // A device code no model serves: queued, then given up at once.
    EXPECT_EQ (execute_get_command (125, "PANEL", "GET_BOARD_IDENTITY", 1, static_cast<void*> (&identity)), RESULTLIST_ERROR_DB);
    // The request row for code 125 is written even though the call returns at once.
    EXPECT_EQ (CountRows ("GET_BOARD_IDENTITY", "PANEL", ROW_GET_REQUEST), 1);

    // A name that is no command table.
    EXPECT_EQ (execute_get_command (137, "SILENT", "GET_NOTHING\" ; DROP TABLE devices; --", 1, static_cast<void*> (&identity)),
               RESULTLIST_ERROR_DB);
    // The command name containing a quote and SQL text fails at prepare with no such table, and
    // the devices table still holds all three registrations.
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM devices;"), 3);

    EXPECT_EQ (MemoryImage (identity), before);
    // Log records are awaited because they reach the recorder through the callback path rather
    // than synchronously.
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("execute_get_command", "select timeout").has_value());
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("get_board_identity", "execute_get_command() error ResultList Error DB").has_value());
    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("execute_get_command", "sqlite3_prepare_v2() error no such table").has_value());
}

TEST_F (Commands, ASerialNumberIsDataInEveryStatement)
{
    // A serial number holding a single quote must work for GET and SET alike.
    const std::string quoted = "SN'1";
    ASSERT_TRUE (RegisterDevice (137, quoted));
    ASSERT_TRUE (RegisterDevice (137, "A"));

    {
        // The default-constructed CalibrationState gives the player a defined reply image.
        DevicePlayer device ("GET_CALIBRATION_STATE", 137, quoted, DevicePlayer::Answer::replies,
                             { MemoryImage (cs::Cadrin::msg::audio::CalibrationState {}) });
        cs::Cadrin::msg::audio::CalibrationState state;
        EXPECT_EQ (cadrin::get_calibration_state (137, quoted, &state), RESULTLIST_OK);
    }

    {
        // Answer::completion marks the frame as written instead of sending reply data, which is
        // what a SET waits for.
        DevicePlayer device ("SET_IDENTIFY", 137, quoted, DevicePlayer::Answer::completion);
        const cs::Cadrin::msg::device::Identify identify;
        EXPECT_EQ (cadrin::set_identify (137, quoted, &identify), RESULTLIST_OK);
    }

    // A crafted serial number names no device, however it is spelt.
    cs::Cadrin::msg::audio::CalibrationState state;
    // The quote-bearing string matches no registered serial, so the call fails and device A gets
    // no request row.
    EXPECT_EQ (cadrin::get_calibration_state (137, "A' OR '1'='1", &state), RESULTLIST_ERROR_SP_BLOCKING_READ);
    EXPECT_EQ (CountRows ("GET_CALIBRATION_STATE", "A", ROW_GET_REQUEST), 0);
}

//==============================================================================
// SET requests

TEST_F (Commands, ASetStoresItsModelsPayloadAndSucceedsOnceTheFrameWasWritten)
{
    // One SET case: a label, the model code, a call taking the serial number, the command table
    // and the request value the device should see, with nullopt meaning NULL.
    struct Case
    {
        const char* what;
        int device;
        std::function<int (const std::string&)> call;
        const char* table;
        std::optional<Bytes> value;
    };

    // Listed model/command pairs store the encoded structure, while SET_LED on 199 and
    // SET_AUDIO_CONTROL on 183 store an empty value. For SET_SWAP_PRESETS, 129 stores just 3 and
    // 7, whereas on 199 0x10003 is written as 0x82 followed by 0x03 0x00 0x01 0x00, low byte
    // first, then 7.
    const Case cases[] = {
        { "mute and dim of 137", 137,
          [] (const std::string& serial) {
              cs::Cadrin::msg::audio::AudioMuteDim muteDim;
              muteDim.mute = true;
              return cadrin::set_audio_mute_dim (137, serial, &muteDim);
          },
          "SET_AUDIO_MUTE_DIM", Bytes { 0xB9, 0x02, 0x01, 0x00 } },
        { "calibration command of 191", 191,
          [] (const std::string& serial) {
              cs::Gavet::msg::audio::CalibrationCommand command;
              command.command = cs::Gavet::msg::audio::CalibrationCommand::Command::END;
              return gavet::set_calibration (191, serial, &command);
          },
          "SET_CALIBRATION", Bytes { 0xB9, 0x02, 0x02, 0x00 } },
        { "identify of 182", 182,
          [] (const std::string& serial) {
              const cs::Dolvek::msg::device::Identify identify;
              return dolvek::set_identify (182, serial, &identify);
          },
          "SET_IDENTIFY", Bytes { 0xB9, 0x00 } },
        { "swap presets of 129", 129,
          [] (const std::string& serial) { return execute_set_command (129, serial, "SET_SWAP_PRESETS", 2, 3, 7); },
          "SET_SWAP_PRESETS", Bytes { 0x03, 0x07 } },
        { "swap presets of 199", 199,
          [] (const std::string& serial) { return execute_set_command (199, serial, "SET_SWAP_PRESETS", 2, 0x10003, 7); },
          "SET_SWAP_PRESETS", Bytes { 0x82, 0x03, 0x00, 0x01, 0x00, 0x07 } },
        { "LED of 199, not in its list", 199,
          [] (const std::string& serial) {
              const cs::Cadrin::msg::ui::Led led;
              return execute_set_command (199, serial, "SET_LED", 1, static_cast<const void*> (&led));
          },
          "SET_LED", Bytes {} },
        { "audio control of 183, not in its list", 183,
          [] (const std::string& serial) {
              const cs::Cadrin::msg::audio::AudioControl control;
              return execute_set_command (183, serial, "SET_AUDIO_CONTROL", 1, static_cast<const void*> (&control));
          },
          "SET_AUDIO_CONTROL", Bytes {} },
        { "global settings of 182, in its own wire order", 182,
          [] (const std::string& serial) {
              auto settings = cs::MakeMessage<cs::Dolvek::msg::device::GlobalSettings>();
              settings->settings.mid_filter.frequency = 500.0f;
              settings->settings.high_filter.frequency = 5000.0f;
              return dolvek::set_global_settings (182, serial, settings.get());
          },
          "SET_GLOBAL_SETTINGS", DolvekSettingsBytes() },
        { "no payload", 137, [] (const std::string& serial) { return execute_set_command (137, serial, "SET_LED", 0); },
          "SET_LED", std::nullopt },
    };

    int caseNumber = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Serials SET0, SET1 and so on keep each case's rows apart.
        const auto serial = "SET" + std::to_string (caseNumber++);
        ASSERT_TRUE (RegisterDevice (c.device, serial));

        DevicePlayer device (c.table, c.device, serial, DevicePlayer::Answer::completion);
        EXPECT_EQ (c.call (serial), RESULTLIST_OK);
        ASSERT_TRUE (device.WaitForRequest());
        EXPECT_EQ (device.RequestValue(), c.value);
        // A successful SET consumes the completion row that the player wrote.
        EXPECT_EQ (CountRows (c.table, serial, ROW_SET_DONE), 0) << "the completion was consumed";
    }
}

TEST_F (Commands, ASetFailsWith14_24Or32AndSaysWhy)
{
    ASSERT_TRUE (RegisterDevice (137, "SLOW"));
    ASSERT_TRUE (RegisterDevice (191, "G"));
    // SLOW never gets a player, G is a Gavet speaker for the size mismatch, and PANEL uses code
    // 125.
    ASSERT_TRUE (RegisterDevice (125, "PANEL"));

    cs::Cadrin::msg::audio::AudioMuteDim muteDim;

    // An unknown serial fails before any wait and logs that the device doesn't exist.
    EXPECT_EQ (cadrin::set_audio_mute_dim (137, "NOBODY", &muteDim), RESULTLIST_ERROR_SP_BLOCKING_READ);
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("execute_set_command", "device doesn't exist").has_value());

    // The frame is never written: time-out, the request stays queued.
    ShortTimeouts();
    EXPECT_EQ (cadrin::set_audio_mute_dim (137, "SLOW", &muteDim), RESULTLIST_ERROR_DB);
    EXPECT_EQ (CountRows ("SET_AUDIO_MUTE_DIM", "SLOW", ROW_SET_REQUEST), 1);
    const auto timeout = CallbackRecorder::WaitForLog ("execute_set_command", "select timeout");
    ASSERT_TRUE (timeout.has_value());
    // The time-out record carries progress 15, and the wrapper adds its own record under the
    // cadrin source file.
    EXPECT_EQ (timeout->progress, 15);
    const auto wrapper = CallbackRecorder::WaitForLog ("set_audio_mute_dim", "execute_set_command() error ResultList Error DB");
    ASSERT_TRUE (wrapper.has_value());
    EXPECT_EQ (wrapper->file, "lib_mw_esmar/Source/cadrin");

    // A Cadrin record for a Gavet speaker: the Gavet layout would be read past the record's end.
    cs::Cadrin::msg::device::GlobalSettings cadrinSettings;
    // The size check happens before any insert, so RESULTLIST_ERROR_ARRAY leaves the request queue
    // empty.
    EXPECT_EQ (cadrin::set_global_settings (191, "G", &cadrinSettings), RESULTLIST_ERROR_ARRAY);
    EXPECT_EQ (CountRows ("SET_GLOBAL_SETTINGS", "G", ROW_SET_REQUEST), 0) << "nothing queued";

    // A device code no model serves: nothing to queue, reported as the failed insert.
    EXPECT_EQ (execute_set_command (125, "PANEL", "SET_LED", 1, static_cast<const void*> (&muteDim)), RESULTLIST_ERROR_DB);
    const auto step = CallbackRecorder::WaitForLogStartingWith ("execute_set_command", "sqlite3_step() error ");
    ASSERT_TRUE (step.has_value());
    // For code 125 the insert step fails, logged at progress 5, and no request row exists
    // afterward.
    EXPECT_EQ (step->progress, 5);
    EXPECT_EQ (CountRows ("SET_LED", "PANEL", ROW_SET_REQUEST), 0);
}

TEST_F (Commands, ARestartWaitsItsSecondAndReportsWhetherTheFrameWasWritten)
{
    ASSERT_TRUE (RegisterDevice (137, "R1"));
    ASSERT_TRUE (RegisterDevice (137, "R2"));

    cs::msg::Restart restart;
    // The mode is the restart's only field, and it shows in the request value 0xB9 0x01 0x01.
    restart.mode = 1;

    {
        DevicePlayer device ("SET_RESTART", 137, "R1", DevicePlayer::Answer::completion);
        // steady_clock timing checks that set_restart does not return before restart_wait_ms has
        // elapsed.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ (set_restart (137, "R1", &restart), RESULTLIST_OK);
        EXPECT_GE (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (get_mw_timing().restart_wait_ms))
            << "the device gets its full wait";
        EXPECT_EQ (device.RequestValue(), (Bytes { 0xB9, 0x01, 0x01 }));
        EXPECT_EQ (CountRows ("SET_RESTART", "R1", ROW_SET_DONE), 0);
    }

    // Nobody wrote the frame: no longer reported as success.
    ShortTimeouts();
    // Without a completion the restart reports RESULTLIST_ERROR_DB.
    EXPECT_EQ (set_restart (137, "R2", &restart), RESULTLIST_ERROR_DB);
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("set_restart", "execute_set_command() error ResultList Error DB").has_value());
}

TEST_F (Commands, ARestartWhoseDeviceLeavesWithItsCompletionRowStillReportsTheWrittenFrame)
{
    ASSERT_TRUE (RegisterDevice (137, "R3"));

    // The send thread writes the frame; the speaker restarts and the scan removes it, and with it
    // every row of it, before the caller has looked.
    std::thread device ([] {
        // The thread waits for the request row, removes it, counts the write with
        // count_written_restart and then deletes the device row, taking the device's remaining
        // rows with it.
        ASSERT_TRUE (WaitUntil ([] { return CountRows ("SET_RESTART", "R3", ROW_SET_REQUEST) == 1; }));
        ASSERT_TRUE (DeleteRows ("SET_RESTART", "R3", ROW_SET_REQUEST));
        count_written_restart ("R3");
        ASSERT_TRUE (Exec ("DELETE FROM devices WHERE serial_number='R3';"));
    });

    cs::msg::Restart restart;
    restart.mode = 1;
    // set_restart runs while the thread works; joining afterward makes sure the thread's
    // assertions have finished before the log is checked.
    EXPECT_EQ (set_restart (137, "R3", &restart), RESULTLIST_OK);
    device.join();
    // No time-out record shows that the call took the counted write as its answer and did not wait
    // out its limit.
    EXPECT_FALSE (CallbackRecorder::FindLog ("execute_set_command", "select timeout").has_value());
}

// A plain TEST without the fixture, so the middleware is not running.
TEST (CommandWrappers, ReturnInitWhileStopped)
{
    ASSERT_FALSE (is_running());

    cs::Gavet::msg::audio::AudioMuteDim muteDim;
    // GET and SET wrappers of two models all return RESULTLIST_ERROR_INIT while stopped.
    EXPECT_EQ (gavet::get_audio_mute_dim (191, "A", &muteDim), RESULTLIST_ERROR_INIT);
    EXPECT_EQ (gavet::set_audio_mute_dim (191, "A", &muteDim), RESULTLIST_ERROR_INIT);

    cs::Dolvek::msg::device::GlobalSettings settings;
    EXPECT_EQ (dolvek::get_global_settings (182, "A", &settings), RESULTLIST_ERROR_INIT);
    EXPECT_EQ (dolvek::set_global_settings (182, "A", &settings), RESULTLIST_ERROR_INIT);
}
