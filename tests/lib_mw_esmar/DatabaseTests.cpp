/*
 * Checks the middleware's SQLite layer: the maps from command keys to table names, the schema
 * statements and the triggers they create, how notification payloads become row blobs, the
 * device-existence check and the pool of reused prepared statements. The first two tests run
 * without the middleware, one of them building the schema in a private in-memory connection. The
 * rest use the RunningMiddleware fixture and its shared database through helpers such as
 * InsertRow, CountRows, QueryInt and Exec. Several tests count rows right after an insert or
 * delete, because triggers on those statements purge the related rows.
 */
#include "CodecTestSupport.h"
#include "DeviceMessages.h"
#include "MiddlewareTestSupport.h"
#include "common.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace calyra::testing;
namespace cs = corvane::shared;

//==============================================================================
TEST (CommandNames, BothMapsHoldEveryKeyOnceWithItsTableName)
{
    // 33 GET keys and 26 SET keys; the loops below assume keys run without gaps from 0, since at()
    // throws on a missing key.
    ASSERT_EQ (get_command_names.size(), 33u);
    ASSERT_EQ (set_command_names.size(), 26u);

    const std::pair<int, const char*> samples[] = { { 0, "GET_BOARD_IDENTITY" }, { 8, "GET_DSP_ASSETS" },
                                                    { 12, "GET_ACK" },          { 16, "GET_AUDIO_MUTE_DIM" },
                                                    { 32, "GET_INPUT_LEVEL" } };

    for (const auto& [key, name] : samples)
        EXPECT_EQ (get_command_names.at (key), name);

    // The keys written twice in the source list keep their one name.
    EXPECT_EQ (set_command_names.at (5), "SET_LED");
    EXPECT_EQ (set_command_names.at (6), "SET_AUDIO_CONTROL");
    EXPECT_EQ (set_command_names.at (0), "SET_RESTART");
    EXPECT_EQ (set_command_names.at (12), "SET_FACTORY_RESET");
    EXPECT_EQ (set_command_names.at (25), "SET_CONFIG");

    // One set of every name shows that no GET and SET name collide: 33 + 26 gives 59 distinct
    // tables.
    std::set<std::string> names;

    for (int key = 0; key < 33; ++key)
        names.insert (get_command_names.at (key));

    for (int key = 0; key < 26; ++key)
        names.insert (set_command_names.at (key));

    EXPECT_EQ (names.size(), 59u) << "every command has a table of its own";
}

TEST (Schema, RunsOnAFreshConnectionAsOneTransactionOf129Statements)
{
    // 129 statements wrap the table and trigger definitions between a begin and an end.
    const auto statements = build_schema_statements();
    ASSERT_EQ (statements.size(), 129u);
    EXPECT_EQ (statements.front(), "BEGIN TRANSACTION;");
    EXPECT_EQ (statements.back(), "END TRANSACTION;");
    // Command tables start at index 8; each stores a date defaulting to local time, the device
    // code, serial number, a row type, a header channel and the value blob.
    EXPECT_EQ (statements[8],
               "CREATE TABLE IF NOT EXISTS GET_BOARD_IDENTITY(date text NOT NULL DEFAULT(datetime('now', 'localtime')), "
               "device integer, serial_number text, type integer, header_channel integer, value blob);");
    // The GET_BOARD_IDENTITY trigger sits 61 positions after its table, 59 plus 2. A type-1
    // request insert deletes that device's type-2 rows, and SET tables do the same with types 3
    // and 4.
    EXPECT_EQ (statements[69],
               "CREATE TRIGGER trigger_GET_BOARD_IDENTITY AFTER INSERT ON GET_BOARD_IDENTITY WHEN NEW.type=1 BEGIN DELETE FROM "
               "GET_BOARD_IDENTITY WHERE device = NEW.device AND serial_number = NEW.serial_number AND type =2; END;");
    EXPECT_EQ (statements[127],
               "CREATE TRIGGER trigger_SET_CONFIG AFTER INSERT ON SET_CONFIG WHEN NEW.type=3 BEGIN DELETE FROM SET_CONFIG "
               "WHERE device = NEW.device AND serial_number = NEW.serial_number AND type =4; END;");

    // A private in-memory connection shows the statements run on their own, apart from the
    // middleware's database.
    sqlite3* connection = nullptr;
    ASSERT_EQ (sqlite3_open (":memory:", &connection), SQLITE_OK);

    // Each statement must succeed separately; the statement text is printed on failure.
    for (const auto& statement : statements)
        EXPECT_EQ (sqlite3_exec (connection, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;

    sqlite3_stmt* query = nullptr;
    // Grouping sqlite_master by type and ordering gives the table row first, then the trigger row.
    ASSERT_EQ (sqlite3_prepare_v2 (connection, "SELECT type, COUNT(*) FROM sqlite_master WHERE type IN ('table','trigger') GROUP BY type ORDER BY type;", -1, &query, nullptr),
               SQLITE_OK);
    ASSERT_EQ (sqlite3_step (query), SQLITE_ROW);
    EXPECT_STREQ (reinterpret_cast<const char*> (sqlite3_column_text (query, 0)), "table");
    // 6 plain tables and 59 command tables, plus sqlite_sequence, which SQLite keeps for an
    // AUTOINCREMENT column.
    EXPECT_EQ (sqlite3_column_int (query, 1), 6 + 59 + 1) << "and SQLite's sequence of the notification ids";
    ASSERT_EQ (sqlite3_step (query), SQLITE_ROW);
    EXPECT_STREQ (reinterpret_cast<const char*> (sqlite3_column_text (query, 0)), "trigger");
    // Two triggers besides the 59 per-command ones.
    EXPECT_EQ (sqlite3_column_int (query, 1), 2 + 59);
    sqlite3_finalize (query);
    sqlite3_close (connection);
}

//==============================================================================
using Database = RunningMiddleware;

TEST_F (Database, StartsWithOneThreadRowAndEmptyQueues)
{
    // The thread table starts with one row whose three flags sum to zero.
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM global_threads_terminated;"), 1);
    EXPECT_EQ (QueryInt ("SELECT scan_thread + notification_thread + callback_thread FROM global_threads_terminated;"), 0);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM devices;"), 0);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM GET_GLOBAL_SETTINGS;"), 0);
    // sqlite3_threadsafe returns 1 when the library is built for serialized use.
    EXPECT_EQ (sqlite3_threadsafe(), 1) << "one connection serves every thread";
}

TEST_F (Database, ARequestPurgesOnlyItsOwnDevicesAnswersInItsOwnTable)
{
    struct Case
    {
        const char* table;
        int requestType;
        int answerType;
    };

    // The same check for a GET table, request 1 and answer 2, and for a SET table, request 3 and
    // answer 4.
    for (const auto& c : { Case { "GET_SYSTEM_STATE", 1, 2 }, Case { "SET_LED", 3, 4 } })
    {
        SCOPED_TRACE (c.table);
        // The other table is of the same kind, so its answer rows use the same type.
        const std::string other = std::string (c.table).rfind ("GET_", 0) == 0 ? "GET_UI_STATE" : "SET_IDENTIFY";

        // Two answers for A and one for B in the same table, plus one answer for A in the other
        // table.
        ASSERT_TRUE (InsertRow (c.table, 137, "A", c.answerType));
        ASSERT_TRUE (InsertRow (c.table, 137, "A", c.answerType));
        ASSERT_TRUE (InsertRow (c.table, 138, "B", c.answerType));
        ASSERT_TRUE (InsertRow (other, 137, "A", c.answerType == 2 ? 2 : 4));

        // An answer row deletes nothing.
        EXPECT_EQ (CountRows (c.table, "A", c.answerType), 2);

        // The request insert fires the table's trigger, which deletes only A's answers in this
        // table.
        ASSERT_TRUE (InsertRow (c.table, 137, "A", c.requestType));
        EXPECT_EQ (CountRows (c.table, "A", c.answerType), 0);
        EXPECT_EQ (CountRows (c.table, "A", c.requestType), 1);
        EXPECT_EQ (CountRows (c.table, "B", c.answerType), 1) << "another device's answers stay";
        EXPECT_EQ (CountRows (other, "A", c.answerType == 2 ? 2 : 4), 1) << "another command's answers stay";
    }
}

TEST_F (Database, RemovingADeviceRemovesEverythingQueuedForItAndNothingElse)
{
    ASSERT_TRUE (RegisterDevice (137, "GONE"));
    ASSERT_TRUE (RegisterDevice (191, "STAYS"));

    // Each device gets a row in every command table, a thread row and a notification, so one
    // deletion can be checked everywhere.
    for (const auto* serial : { "GONE", "STAYS" })
    {
        const int device = std::string (serial) == "GONE" ? 137 : 191;

        for (int key = 0; key < 33; ++key)
            ASSERT_TRUE (InsertRow (get_command_names.at (key), device, serial, 2));

        for (int key = 0; key < 26; ++key)
            ASSERT_TRUE (InsertRow (set_command_names.at (key), device, serial, 3));

        ASSERT_TRUE (Exec ("INSERT INTO device_threads_terminated (device,serial_number) VALUES (" + std::to_string (device) + ",'" + serial + "');"));
        // A null payload still produces a notification row.
        insert_notification (lib_notification (device, serial, NOTIFICATION_SYSTEM_STATE, nullptr));
    }

    // Deleting the devices row is the only step; everything else counted below must follow from
    // it.
    ASSERT_TRUE (Exec ("DELETE FROM devices WHERE serial_number='GONE';"));

    long long goneRows = 0;
    long long stayingRows = 0;

    for (int key = 0; key < 33; ++key)
    {
        goneRows += CountRows (get_command_names.at (key), "GONE", 2);
        stayingRows += CountRows (get_command_names.at (key), "STAYS", 2);
    }

    for (int key = 0; key < 26; ++key)
    {
        goneRows += CountRows (set_command_names.at (key), "GONE", 3);
        stayingRows += CountRows (set_command_names.at (key), "STAYS", 3);
    }

    EXPECT_EQ (goneRows, 0);
    // 59 rows remain for STAYS, one per command table.
    EXPECT_EQ (stayingRows, 59);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM notifications WHERE notification_serial_number='GONE';"), 0);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM notifications WHERE notification_serial_number='STAYS';"), 1);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM device_threads_terminated WHERE serial_number='GONE';"), 0);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM device_threads_terminated WHERE serial_number='STAYS';"), 1);
}

TEST_F (Database, ClearingADevicePurgesItsQueuesAndTheClearRowItself)
{
    ASSERT_TRUE (RegisterDevice (182, "C"));
    // A GET request of C, and SET completion rows for C and for D, which is not registered.
    ASSERT_TRUE (InsertRow ("GET_BOOT_MODE", 182, "C", 1));
    ASSERT_TRUE (InsertRow ("SET_RESTART", 182, "C", 4));
    ASSERT_TRUE (InsertRow ("SET_RESTART", 182, "D", 4));
    insert_notification (lib_notification (182, "C", NOTIFICATION_AUDIO_MUTE_DIM, nullptr));

    // Inserting into clear_database purges C's queues and notifications and removes the clear row
    // itself, while D's row and C's registration stay.
    ASSERT_TRUE (Exec ("INSERT INTO clear_database (device,serial_number) VALUES (182,'C');"));

    EXPECT_EQ (CountRows ("GET_BOOT_MODE", "C", 1), 0);
    EXPECT_EQ (CountRows ("SET_RESTART", "C", 4), 0);
    EXPECT_EQ (CountRows ("SET_RESTART", "D", 4), 1);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM notifications;"), 0);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM clear_database;"), 0);
    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM devices;"), 1) << "the registration stays";
}

//==============================================================================
TEST_F (Database, NotificationPayloadsAreTheEncodedStructureOfTheirModel)
{
    // Payloads are held as shared_ptr<const void> so each case can point at a differently typed
    // message.
    auto emptyList = std::make_shared<cs::connected_device_list>();
    auto oneDevice = std::make_shared<cs::connected_device_list> (cs::connected_device_list { { 137, "ABC" } });

    auto muteDim = std::make_shared<cs::Cadrin::msg::audio::AudioMuteDim>();
    muteDim->mute = true;

    auto calibration = std::make_shared<cs::Gavet::msg::audio::CalibrationState>();
    calibration->point = 2;
    calibration->state = 6;

    auto encoder = std::make_shared<cs::Folrin::msg::ui::Encoder>();
    encoder->value = -100;

    auto mode = std::make_shared<cs::Hestor::msg::CurrentMode>();
    mode->value = 3;

    struct Case
    {
        const char* what;
        int device;
        int code;
        std::shared_ptr<const void> payload;
        Bytes expected;
    };

    // Supported models give their encoded structure; empty and one-device lists encode as shown.
    // Firmware and error codes, code 125, 183 with mute and dim, and a null payload all give an
    // empty blob.
    const Case cases[] = {
        { "empty connected list", 0, NOTIFICATION_GET_CONNECTED, emptyList, { 0xBA, 0x00 } },
        { "one connected device", 137, NOTIFICATION_GET_CONNECTED, oneDevice,
          { 0xBA, 0x01, 0xB9, 0x02, 0x80, 0x89, 0xBD, 0x03, 0x41, 0x42, 0x43 } },
        { "mute and dim of 138", 138, NOTIFICATION_AUDIO_MUTE_DIM, muteDim, { 0xB9, 0x02, 0x01, 0x00 } },
        { "calibration state of 191", 191, NOTIFICATION_CALIBRATION_STATE, calibration, { 0xB9, 0x02, 0x02, 0x06 } },
        { "encoder of 187", 187, NOTIFICATION_ENCODER, encoder, { 0xB9, 0x01, 0x84, 0x9C } },
        { "current mode of 199", 199, NOTIFICATION_CURRENT_MODE, mode, { 0xB9, 0x01, 0x03 } },
        { "firmware upgrade start", 137, NOTIFICATION_FIRMWARE_UPGRADE_START, muteDim, {} },
        { "read error", 137, NOTIFICATION_SP_BLOCKING_READ_ERROR, muteDim, {} },
        { "write error", 191, NOTIFICATION_SP_BLOCKING_WRITE_ERROR, muteDim, {} },
        { "front panel 125", 125, NOTIFICATION_AUDIO_MUTE_DIM, muteDim, {} },
        { "mute and dim of 183", 183, NOTIFICATION_AUDIO_MUTE_DIM, muteDim, {} },
        { "no payload", 0, NOTIFICATION_GET_CONNECTED, nullptr, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The table is emptied per case so the single-row queries read only this case's row.
        ASSERT_TRUE (Exec ("DELETE FROM notifications;"));

        // The serial SN'1 is stored as given; the query below doubles the quote, as SQL literals
        // require.
        insert_notification (lib_notification (c.device, "SN'1", c.code, c.payload.get()));

        EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM notifications WHERE notification_device=" + std::to_string (c.device)
                             + " AND notification_serial_number='SN''1' AND notification_message=" + std::to_string (c.code) + ";"),
                   1);
        EXPECT_EQ (QueryInt ("SELECT typeof(notification_data)='blob' FROM notifications;"), 1) << "never NULL";
        // value_or turns a missing blob into an empty one for the comparison.
        EXPECT_EQ (QueryBlob ("SELECT notification_data FROM notifications;").value_or (Bytes {}), c.expected);
    }
}

TEST_F (Database, EachModelsNotificationIsWrittenWithItsOwnLayout)
{
    using cs::testing::Encode;

    // One distinctive field per message makes each encoding differ from a default one.
    auto dolvekState = std::make_shared<cs::Dolvek::msg::device::SystemState>();
    dolvekState->word_value = 70000;
    auto gavetState = std::make_shared<cs::Gavet::msg::device::SystemState>();
    gavetState->float_values[10] = 1.0f;
    auto cadrinSettings = cs::MakeMessage<cs::Cadrin::msg::device::GlobalSettings>();
    cadrinSettings->settings.active_voice = 1;
    auto dolvekSettings = cs::MakeMessage<cs::Dolvek::msg::device::GlobalSettings>();
    dolvekSettings->settings.mid_filter.frequency = 500.0f;
    dolvekSettings->settings.high_filter.frequency = 5000.0f;
    auto esmarButton = std::make_shared<cs::Esmar::msg::ui::PushButton>();
    esmarButton->value_3 = 5;
    auto folrinButton = std::make_shared<cs::Folrin::msg::ui::Pushbutton>();
    folrinButton->value_2 = 6;
    auto bovinPreset = cs::MakeMessage<cs::Bovin::msg::PresetBase>();
    auto hestorSettings = cs::MakeMessage<cs::Hestor::msg::GlobalSettings>();

    struct Case
    {
        int device;
        int code;
        const void* payload;
        Bytes expected;
    };

    // Each expected blob is the encoding of that model's own type, so a payload written with
    // another model's layout would not match.
    const Case cases[] = {
        { 182, NOTIFICATION_SYSTEM_STATE, dolvekState.get(), Encode (*dolvekState) },
        { 191, NOTIFICATION_SYSTEM_STATE, gavetState.get(), Encode (*gavetState) },
        { 139, NOTIFICATION_SET_GLOBAL_SETTINGS, cadrinSettings.get(), Encode (*cadrinSettings) },
        { 182, NOTIFICATION_SET_GLOBAL_SETTINGS, dolvekSettings.get(), Encode (*dolvekSettings) },
        { 183, NOTIFICATION_PUSHBUTTON, esmarButton.get(), Encode (*esmarButton) },
        { 187, NOTIFICATION_PUSHBUTTON, folrinButton.get(), Encode (*folrinButton) },
        { 129, NOTIFICATION_PRESET, bovinPreset.get(), Encode (*bovinPreset) },
        { 199, NOTIFICATION_SET_GLOBAL_SETTINGS, hestorSettings.get(), Encode (*hestorSettings) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.device) + "/" + std::to_string (c.code));
        // An empty expectation could not be told apart from the empty blob written for unhandled
        // payloads.
        ASSERT_FALSE (c.expected.empty());
        ASSERT_TRUE (Exec ("DELETE FROM notifications;"));

        insert_notification (lib_notification (c.device, "S", c.code, c.payload));
        EXPECT_EQ (QueryBlob ("SELECT notification_data FROM notifications;").value_or (Bytes {}), c.expected);
    }

    // The structure's own member count tells the layouts apart.
    EXPECT_EQ (Encode (*dolvekState)[1], 3);
    EXPECT_EQ (Encode (*gavetState)[1], 4);
}

TEST_F (Database, APayloadThatDoesNotFitIsStoredEmptyButTheRowIsKept)
{
    // A serial of 0x40000 characters makes the payload too big to store.
    const cs::connected_device_list huge { { 137, std::string (0x40000, 'x') } };

    insert_notification (lib_notification (0, "", NOTIFICATION_GET_CONNECTED, &huge));

    EXPECT_EQ (QueryInt ("SELECT COUNT(*) FROM notifications;"), 1);
    // The row is kept with a zero-length blob rather than dropped.
    EXPECT_EQ (QueryInt ("SELECT length(notification_data) FROM notifications;"), 0);
}

//==============================================================================
TEST_F (Database, ADeviceExistsOnlyWhenRegisteredWithoutError)
{
    // Two devices carry nonzero error flags, and one serial contains a quote.
    ASSERT_TRUE (RegisterDevice (137, "OK"));
    ASSERT_TRUE (RegisterDevice (137, "READ_FAILED", 1));
    ASSERT_TRUE (RegisterDevice (137, "WRITE_FAILED", 2));
    ASSERT_TRUE (RegisterDevice (191, "O'Brien"));

    struct Case
    {
        int device;
        const char* serial;
        bool exists;
    };

    // Only registered pairs without an error flag count; the same serial under another code does
    // not, and quote-bearing serials are compared as plain text.
    const Case cases[] = {
        { 137, "OK", true },
        { 137, "READ_FAILED", false },
        { 137, "WRITE_FAILED", false },
        { 137, "NEVER_SEEN", false },
        { 191, "OK", false },              // another model's code
        { 191, "O'Brien", true },          // a quote is data, not SQL
        { 137, "X' OR '1'='1", false },    // and cannot widen the statement
        { 137, "X' OR has_error=0 OR 'a'='", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.serial);
        EXPECT_EQ (check_if_device_exist (c.device, c.serial), c.exists);
    }

    // Each false answer leaves a log row.
    EXPECT_TRUE (WaitUntil ([] {
        int count = 0;

        for (const auto& record : CallbackRecorder::Logs())
            if (record.function == "check_if_device_exist" && record.info.rfind ("sqlite3_step() ", 0) == 0)
                ++count;

        return count == 6;
    }));
}

TEST_F (Database, AReusedStatementIsLentToOneUserAtATimeAndComesBackReset)
{
    // The SQL text identifies the pooled statement, and two borrowers use the same text at once.
    const std::string sql = "SELECT device FROM devices WHERE device=? AND serial_number = ?;";
    ASSERT_TRUE (RegisterDevice (137, "LENT"));
    sqlite3_stmt* first = nullptr;

    {
        // a and b are alive together, so they must hold different statements.
        const reused_statement a (get_database(), sql);
        const reused_statement b (get_database(), sql);
        ASSERT_NE (a.get(), nullptr);
        ASSERT_NE (b.get(), nullptr);
        EXPECT_NE (a.get(), b.get()) << "two users at once never share a statement";

        // Left mid-result and bound: the next user must see neither.
        ASSERT_TRUE (bind_device (a.get(), 1, 137, "LENT"));
        ASSERT_EQ (step_statement (a.get()), SQLITE_ROW);
        first = a.get();
    }

    // Borrowing two at once ensures the returned statement goes to one of them.
    const reused_statement again (get_database(), sql);
    const reused_statement other (get_database(), sql);
    EXPECT_TRUE (again.get() == first || other.get() == first) << "a returned statement is lent again";

    for (auto* statement : { again.get(), other.get() })
    {
        // Neither is busy, and with no bindings the parameters are NULL, so the WHERE matches
        // nothing and the step gives SQLITE_DONE.
        EXPECT_EQ (sqlite3_stmt_busy (statement), 0);
        EXPECT_EQ (step_statement (statement), SQLITE_DONE) << "unbound, it matches no row";
    }

    // A statement that fails to prepare gives a null handle, and database_error_message holds
    // SQLite's text naming the table.
    const reused_statement broken (get_database(), "SELECT device FROM no_such_table;");
    EXPECT_EQ (broken.get(), nullptr);
    EXPECT_NE (database_error_message().find ("no_such_table"), std::string::npos) << database_error_message();
}
