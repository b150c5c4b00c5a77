// The notification thread: one queued row per tick, oldest first, decoded into a fresh structure
// from its own bytes, and handed to the callback.

#include "MiddlewareTestSupport.h"

#include "DeviceMessages.h"

#include <functional>
#include <utility>

namespace
{
using namespace calyra::testing;
namespace cs = corvane::shared;

// One delivery as the tests check it, copied while the callback runs. mute and dim stay false and
// listSize stays zero unless the message code and a non-null payload select them.
struct Delivered
{
    int device = 0;
    std::string serial;
    int code = 0;
    bool hasData = false;
    bool mute = false, dim = false;
    std::size_t listSize = 0;
};

// The thread that calls OnNotification appends here, and the test thread reads only copies through
// Snapshot, so every access takes this mutex.
std::mutex deliveredMutex;
std::vector<Delivered> delivered;
std::function<void()> whileDelivering;   // runs once, inside the next delivery

void OnNotification (lib_notification n)
{
    // std::exchange empties the hook before running it, so it runs at most once, and a Queue call
    // inside it cannot trigger it again at the next delivery.
    if (auto work = std::exchange (whileDelivering, nullptr))
        work();

    // hasData records only whether the middleware passed a payload pointer. The tests expect none
    // for the port-failure codes and for the settings row, even though Queue stores a blob for
    // each of them.
    Delivered d { n.device, n.serial_number, n.message, n.data != nullptr, false, false, 0 };

    // The payload is cast according to the message code. Only these two codes are read, so
    // deliveries with any other code keep the defaults.
    if (n.data != nullptr && n.message == NOTIFICATION_AUDIO_MUTE_DIM)
    {
        const auto* m = static_cast<const cs::Cadrin::msg::audio::AudioMuteDim*> (n.data);
        d.mute = m->mute;
        d.dim = m->dim;
    }

    // listSize lets a test tell an empty connected list (hasData true, size 0) from a row with no
    // payload (hasData false).
    if (n.data != nullptr && n.message == NOTIFICATION_GET_CONNECTED)
        d.listSize = static_cast<const cs::connected_device_list*> (n.data)->size();

    std::lock_guard<std::mutex> lock (deliveredMutex);
    delivered.push_back (d);
}

// Returns a copy under the lock, so a test can index it while deliveries continue.
std::vector<Delivered> Snapshot()
{
    std::lock_guard<std::mutex> lock (deliveredMutex);
    return delivered;
}

// Each test starts with an empty delivery list and no pending hook. It then runs the middleware
// with OnNotification as the notification callback and the shared recorder for logs, and TearDown
// stops it.
class NotificationThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock (deliveredMutex);
            delivered.clear();
        }

        // A hook left behind by a failed test would otherwise fire during the first delivery of
        // the next test.
        whileDelivering = nullptr;

        CallbackRecorder::Clear();
        std::vector<int> codes { 137, 191 };
        ASSERT_EQ (init_mw (&OnNotification, &CallbackRecorder::OnLog, codes), 0);
    }

    void TearDown() override { EXPECT_EQ (exit_mw(), 0); }

    /** Queues a row as the producers do, or with a raw payload. */
    static bool Queue (int device, const std::string& serial, int code, const Bytes& payload, const char* date = nullptr)
    {
        // With a date, the value is spliced into the SQL text instead of being bound. Without one,
        // the INSERT leaves the date column out.
        sqlite3_stmt* insert = nullptr;
        const std::string sql = date != nullptr
                                    ? "INSERT INTO notifications (date,notification_device,notification_serial_number,notification_message,notification_data) VALUES ('"
                                          + std::string (date) + "',?,?,?,?);"
                                    : "INSERT INTO notifications (notification_device,notification_serial_number,notification_message,notification_data) VALUES (?,?,?,?);";
        // An empty payload is bound as a zero-length blob from a non-null pointer, so the stored
        // value is an empty blob rather than NULL.
        bool ok = sqlite3_prepare_v2 (get_database(), sql.c_str(), -1, &insert, nullptr) == SQLITE_OK
                  && sqlite3_bind_int (insert, 1, device) == SQLITE_OK
                  && sqlite3_bind_text (insert, 2, serial.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK
                  && sqlite3_bind_int (insert, 3, code) == SQLITE_OK
                  && sqlite3_bind_blob (insert, 4, payload.empty() ? "" : static_cast<const void*> (payload.data()),
                                        static_cast<int> (payload.size()), SQLITE_TRANSIENT)
                         == SQLITE_OK;
        ok = ok && sqlite3_step (insert) == SQLITE_DONE;
        sqlite3_finalize (insert);
        return ok;
    }

    template <typename T>
    static Bytes Encode (const T& value)
    {
        // Sizes the buffer with Encoding<T>::Size and serializes into it from offset 0. A failed
        // Write marks the test as failed but still returns the buffer.
        Bytes bytes (cs::Encoding<T>::Size (value));
        cs::Serializer writer { bytes.data(), bytes.size(), 0 };
        EXPECT_TRUE (writer.Write (value).ok());
        return bytes;
    }

    // Unlike the default FastTiming, this one asks for notification delivery, so queued rows reach
    // OnNotification while device scanning stays off.
    FastTiming timing { false, true };
};

TEST_F (NotificationThread, OldestDateFirstThenQueueOrder)
{
    // Queued while the rows of one second share their date; one row carries an older date.
    const auto database = get_database();
    // Holding the connection's mutex across the four inserts keeps other threads on this
    // connection out until all four rows are queued.
    sqlite3_mutex_enter (sqlite3_db_mutex (database));
    ASSERT_TRUE (Queue (137, "A", NOTIFICATION_SP_BLOCKING_READ_ERROR, {}, "2030-01-01 10:00:00"));
    ASSERT_TRUE (Queue (137, "B", NOTIFICATION_SP_BLOCKING_READ_ERROR, {}, "2030-01-01 10:00:00"));
    ASSERT_TRUE (Queue (137, "C", NOTIFICATION_SP_BLOCKING_READ_ERROR, {}, "2030-01-01 10:00:00"));
    // Queued last but dated earliest, OLD must be delivered first. A, B and C share a date, so
    // they follow in insertion order.
    ASSERT_TRUE (Queue (137, "OLD", NOTIFICATION_SP_BLOCKING_READ_ERROR, {}, "2020-01-01 10:00:00"));
    sqlite3_mutex_leave (sqlite3_db_mutex (database));

    ASSERT_TRUE (WaitUntil ([] { return Snapshot().size() == 4; }));
    const auto rows = Snapshot();
    EXPECT_EQ (rows[0].serial, "OLD");
    EXPECT_EQ (rows[1].serial, "A");
    EXPECT_EQ (rows[2].serial, "B");
    EXPECT_EQ (rows[3].serial, "C");
    EXPECT_FALSE (rows[1].hasData) << "a read failure carries no payload";
    EXPECT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM notifications;") == 0; }));
}

TEST_F (NotificationThread, ARowQueuedWhileTheRemovalOfItsDeviceTookTheDeliveredOneIsDeliveredToo)
{
    // A speaker's port failure is being delivered when the scan removes the speaker: the removal
    // deletes the speaker's queued rows, the one in delivery included, and queues the list without it.
    ASSERT_TRUE (RegisterDevice (137, "GONE"));
    // Runs inside the delivery of the GONE read error. It deletes the device and queues an empty
    // connected list for device 0 while that row is still being delivered.
    whileDelivering = [] {
        EXPECT_TRUE (Exec ("DELETE FROM devices WHERE serial_number='GONE';"));
        EXPECT_TRUE (Queue (0, "GONE", NOTIFICATION_GET_CONNECTED, Encode (cs::connected_device_list {})));
    };

    ASSERT_TRUE (Queue (137, "GONE", NOTIFICATION_SP_BLOCKING_READ_ERROR, {}));

    // Exactly two deliveries show that the list queued during the delivery outlived the cleanup of
    // the removed device's rows.
    EXPECT_TRUE (WaitUntil ([] { return Snapshot().size() == 2; })) << "the removal list was lost";
    const auto rows = Snapshot();
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].code, NOTIFICATION_SP_BLOCKING_READ_ERROR);
    EXPECT_EQ (rows[1].code, NOTIFICATION_GET_CONNECTED);
    EXPECT_EQ (rows[1].device, 0);
}

TEST_F (NotificationThread, EveryRowDecodesFreshFromItsOwnBytes)
{
    cs::Cadrin::msg::audio::AudioMuteDim both;
    both.mute = true;
    both.dim = true;
    auto cut = Encode (both);
    // Dropping the last encoded byte leaves a payload too short to decode.
    cut.resize (cut.size() - 1);

    // This first well-formed row sets both flags. The rows after it check that nothing from it
    // carries over.
    ASSERT_TRUE (Queue (137, "A", NOTIFICATION_AUDIO_MUTE_DIM, Encode (both)));
    ASSERT_TRUE (WaitUntil ([] { return Snapshot().size() == 1; }));

    // A payload that does not decode is logged and not delivered; the next row starts from zero.
    ASSERT_TRUE (Queue (137, "A", NOTIFICATION_AUDIO_MUTE_DIM, cut));
    // Two hand-made three-byte payloads follow the truncated one, and the test expects none of
    // these three to be delivered.
    ASSERT_TRUE (Queue (137, "A", NOTIFICATION_AUDIO_MUTE_DIM, Bytes { 0xB9, 0x01, 0x00 }));
    ASSERT_TRUE (Queue (137, "A", NOTIFICATION_AUDIO_MUTE_DIM, Bytes { 0x00, 0x01, 0x01 }));

    // The test waits for an empty table rather than a delivery count, because rejected rows never
    // reach the callback.
    EXPECT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM notifications;") == 0; }));
    const auto rows = Snapshot();
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_TRUE (rows[0].mute && rows[0].dim);
    // The rejection is visible only through the log callback, as a record from notification_thread
    // whose info starts with this prefix.
    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("notification_thread", "deserializer.Read() error ").has_value());

    // A good one after them carries only its own values.
    cs::Cadrin::msg::audio::AudioMuteDim dimOnly;
    // Only dim is set, so a delivered mute of true would mean state leaking from the earlier
    // decodes.
    dimOnly.dim = true;
    ASSERT_TRUE (Queue (137, "A", NOTIFICATION_AUDIO_MUTE_DIM, Encode (dimOnly)));
    ASSERT_TRUE (WaitUntil ([] { return Snapshot().size() == 2; }));
    EXPECT_FALSE (Snapshot()[1].mute);
    EXPECT_TRUE (Snapshot()[1].dim);
}

TEST_F (NotificationThread, ConnectedListsAndRowsWithoutPayload)
{
    // An empty list still counts as data (hasData true, listSize 0), unlike the last two rows,
    // which carry none.
    ASSERT_TRUE (Queue (0, "GONE", NOTIFICATION_GET_CONNECTED, Encode (cs::connected_device_list {})));
    ASSERT_TRUE (Queue (191, "R", NOTIFICATION_GET_CONNECTED,
                        Encode (cs::connected_device_list { { 191, "R" }, { 137, "L" } })));
    // Device 125 is not among the codes given to init_mw, yet its row is still delivered, without
    // a payload.
    ASSERT_TRUE (Queue (125, "P", NOTIFICATION_SET_GLOBAL_SETTINGS, Bytes { 0xB9, 0x00 }));
    ASSERT_TRUE (Queue (137, "L", NOTIFICATION_SP_BLOCKING_WRITE_ERROR, {}));

    ASSERT_TRUE (WaitUntil ([] { return Snapshot().size() == 4; }));
    const auto rows = Snapshot();
    EXPECT_TRUE (rows[0].hasData);
    EXPECT_EQ (rows[0].listSize, 0u);
    EXPECT_EQ (rows[1].listSize, 2u);
    EXPECT_FALSE (rows[2].hasData);
    EXPECT_EQ (rows[2].device, 125);
    EXPECT_FALSE (rows[3].hasData);
    EXPECT_EQ (rows[3].code, NOTIFICATION_SP_BLOCKING_WRITE_ERROR);
}

TEST_F (NotificationThread, WithoutACallbackRowsAreStillConsumed)
{
    // The fixture's run is stopped and restarted with no callbacks at all, so the deliveries below
    // have nowhere to go.
    ASSERT_EQ (exit_mw(), 0);
    std::vector<int> codes { 137 };
    ASSERT_EQ (init_mw (nullptr, nullptr, codes), 0);

    {
        std::lock_guard<std::mutex> lock (deliveredMutex);
        delivered.clear();   // the exit notifications of the first run
    }

    ASSERT_TRUE (Queue (137, "A", NOTIFICATION_SP_BLOCKING_READ_ERROR, {}));
    ASSERT_TRUE (Queue (137, "B", NOTIFICATION_SP_BLOCKING_READ_ERROR, {}));
    EXPECT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM notifications;") == 0; }));
    // Nothing reaches OnNotification during the second run, yet both rows still leave the table.
    EXPECT_TRUE (Snapshot().empty());
}

} // namespace
