// The middleware against simulated speakers on pseudo-terminals behind a fake device tree: found
// by the scan, commands to the speaker and back, unsolicited messages to the notification
// callback, failures of the link, and stopping and starting again.

#include "MiddlewareTestSupport.h"

#include "cadrin.h"
#include "DeviceMessages.h"
#include "gavet.h"
#include "platform/SerialPort.h"
#include "SpeakerSim.h"
#include "threads.h"

#include <algorithm>
#include <memory>

namespace
{
using namespace calyra::testing;
namespace cs = corvane::shared;
namespace sim = calyra::sim;

/** Notifications with copies of the payloads the tests look at. */
class Notifications
{
public:
    // Each field is copied out of the notification inside the callback, so the tests can read it
    // after the callback has returned without touching n.data.
    struct Record
    {
        // Holds the notification's device code as sent. The removal notice checked in
        // UnplugAndHangUp carries 0 here while still naming the serial number.
        int device = 0;
        std::string serial;
        int code = 0;
        bool hasData = false;
        // Filled only for NOTIFICATION_GET_CONNECTED with a payload; WaitForConnected compares
        // against the list of the latest such record.
        cs::connected_device_list devices;
        bool mute = false, dim = false;
        // These stay -1 unless a calibration state from a device other than 191 arrives, so -1
        // means nothing was decoded.
        int point = -1, state = -1;
    };

    // Passed to init_mw in Start. It decodes the payload by message code and device code, then
    // appends under the mutex because the test thread reads the records while this runs.
    static void OnNotification (lib_notification n)
    {
        // Positional initialisation follows the field order. hasData records whether a payload
        // pointer came at all; mute, dim, point and state keep their defaults until a branch below
        // overwrites them.
        Record record { n.device, n.serial_number, n.message, n.data != nullptr, {}, false, false, -1, -1 };

        if (n.data != nullptr && n.message == NOTIFICATION_GET_CONNECTED)
            record.devices = *static_cast<const cs::connected_device_list*> (n.data);

        if (n.data != nullptr && n.message == NOTIFICATION_AUDIO_MUTE_DIM)
        {
            // The device code picks the payload layout: 191 is read as the Gavet AudioMuteDim,
            // every other code as the Cadrin one.
            if (n.device == 191)
            {
                const auto* m = static_cast<const cs::Gavet::msg::audio::AudioMuteDim*> (n.data);
                record.mute = m->mute;
                record.dim = m->dim;
            }
            else
            {
                const auto* m = static_cast<const cs::Cadrin::msg::audio::AudioMuteDim*> (n.data);
                record.mute = m->mute;
                record.dim = m->dim;
            }
        }

        // Calibration states from 191 are not decoded, so such records keep point and state at -1.
        if (n.data != nullptr && n.message == NOTIFICATION_CALIBRATION_STATE && n.device != 191)
        {
            const auto* s = static_cast<const cs::Cadrin::msg::audio::CalibrationState*> (n.data);
            record.point = s->point;
            record.state = s->state;
        }

        // The lock covers only the append; the payload reads above happen before it, while n.data
        // is still valid during the call.
        std::lock_guard<std::mutex> lock (mutex());
        records().push_back (std::move (record));
    }

    // Returns a copy taken under the lock, so callers can iterate while the callback keeps
    // appending.
    static std::vector<Record> All()
    {
        std::lock_guard<std::mutex> lock (mutex());
        return records();
    }

    // Keeps arrival order. The tests rely on that through front(), back() and index order, for
    // example the five calibration states compared one by one.
    static std::vector<Record> WithCode (int code)
    {
        std::vector<Record> found;

        for (auto& r : All())
            if (r.code == code)
                found.push_back (r);

        return found;
    }

    // Called from SetUp and once per round in the restart test. The records live in function
    // statics shared by every test in the process.
    static void Clear()
    {
        std::lock_guard<std::mutex> lock (mutex());
        records().clear();
    }

private:
    // The function-local static is built on first use, which is thread-safe since C++11. It
    // outlives each test, hence the explicit Clear calls.
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }

    static std::vector<Record>& records()
    {
        static std::vector<Record> r;
        return r;
    }
};

// True when an entry matches both device code and serial number. Serial alone would not do,
// because two speakers may report the same empty serial number.
bool Lists (const cs::connected_device_list& devices, int device, const std::string& serial)
{
    return std::any_of (devices.begin(), devices.end(),
                        [&] (const cs::connected_device& d) { return d.device == device && d.serial_number == serial; });
}

/** The middleware running on a fake device tree, with every service on. */
class EndToEnd : public ::testing::Test
{
protected:
    // Points the middleware at the fake tree's roots instead of the process roots before any test
    // body calls Start. The tree is asserted valid first, so a broken tree stops the test before
    // anything runs.
    void SetUp() override
    {
        ASSERT_TRUE (tree.isValid());
        Notifications::Clear();
        CallbackRecorder::Clear();

        mw_services services;
        services.use_process_roots = false;
        services.roots = tree.roots();
        set_mw_services (services);
    }

    // Calls exit_mw only if the test left the middleware running. Either way, no middleware or
    // device thread may remain afterwards.
    void TearDown() override
    {
        if (started)
            Stop();

        EXPECT_EQ (middleware_thread_count(), 0) << "exit_mw waited for every thread";
        EXPECT_EQ (device_thread_count(), 0);
    }

    // ASSERT_EQ inside a void helper returns only from Start. started is set after a successful
    // init_mw, so TearDown never calls exit_mw for a failed start.
    void Start()
    {
        std::vector<int> codes { 137, 138, 139, 182, 191 };
        ASSERT_EQ (init_mw (&Notifications::OnNotification, &CallbackRecorder::OnLog, codes), 0);
        started = true;
    }

    void Stop()
    {
        EXPECT_EQ (exit_mw(), 0);
        started = false;
    }

    // EXPECT rather than ASSERT: the speaker is still returned when its simulator is not running,
    // with its error text attached to the failure.
    std::unique_ptr<sim::SpeakerSim> Plug (int device, const std::string& serial)
    {
        auto speaker = std::make_unique<sim::SpeakerSim> (device, serial, tree);
        EXPECT_TRUE (speaker->isRunning()) << speaker->error();
        return speaker;
    }

    /** Waits until the connected list of the latest notification 2 holds exactly these devices. */
    static bool WaitForConnected (const std::vector<std::pair<int, std::string>>& expected)
    {
        // Only the latest list counts. Equal sizes plus every expected pair present mean an exact
        // match: latest {137 SN-L, 191 SN-R} against the same pair gives true, while {137 SN-L,
        // 137 SN-L} against it fails on the missing 191.
        return WaitUntil ([&expected] {
            const auto all = Notifications::WithCode (NOTIFICATION_GET_CONNECTED);

            if (all.empty())
                return false;

            const auto& latest = all.back().devices;
            return latest.size() == expected.size()
                   && std::all_of (expected.begin(), expected.end(), [&latest] (const auto& e) { return Lists (latest, e.first, e.second); });
        });
    }

    // Declared before tree, so it is constructed first and destroyed last.
    FastTiming timing { true, true };
    sim::FakeDeviceTree tree;
    // True only between a successful Start and the matching Stop.
    bool started = false;
};

// Both speakers are plugged before Start, so the first scan can find them.
TEST_F (EndToEnd, TwoSpeakersAreFoundAndAnswerGetsAndSets)
{
    auto left = Plug (137, "SN-L");
    auto right = Plug (191, "SN-R");
    Start();

    ASSERT_TRUE (WaitForConnected ({ { 137, "SN-L" }, { 191, "SN-R" } }));
    const auto connected = Notifications::WithCode (NOTIFICATION_GET_CONNECTED);
    // Each newly found speaker brings its own notification listing the devices known so far. The
    // first therefore lists one device, and which of the two it is depends on scan order.
    ASSERT_EQ (connected.size(), 2u) << "one notification per newly found speaker";
    EXPECT_TRUE ((connected[0].device == 137 && connected[0].serial == "SN-L") || (connected[0].device == 191 && connected[0].serial == "SN-R"));
    EXPECT_EQ (connected[0].devices.size(), 1u);
    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("scan_thread", "dump_port: ").has_value());

    // The test notification does not wait for a tick.
    ASSERT_EQ (test_communication ("hello"), 0);
    // Counted at once, with no WaitUntil, because this notification does not wait for a tick.
    EXPECT_EQ (Notifications::WithCode (NOTIFICATION_TEST).size(), 1u);

    // A GET travels to the speaker and its answer back; an answer is no notification.
    cs::Cadrin::msg::device::GlobalSettings settings;
    ASSERT_EQ (cadrin::get_global_settings (137, "SN-L", &settings), 0);
    // The simulator's own copy of the settings is the reference for the bytes that came back.
    const auto expected = left->state<cs::Cadrin::msg::device::GlobalSettings>();
    ASSERT_NE (expected, nullptr);
    EXPECT_EQ (std::memcmp (&settings.settings, &expected->settings, sizeof (settings.settings)), 0);
    // The GET answer must not also surface as a notification for that message.
    EXPECT_TRUE (Notifications::WithCode (NOTIFICATION_SET_GLOBAL_SETTINGS).empty());

    // SETs reach the speaker as their exact frames.
    left->clearReceived();
    cs::Cadrin::msg::audio::AudioMuteDim muteDim;
    muteDim.mute = true;
    ASSERT_EQ (cadrin::set_audio_mute_dim (137, "SN-L", &muteDim), 0);
    cs::Cadrin::msg::device::Identify identify;
    ASSERT_EQ (cadrin::set_identify (137, "SN-L", &identify), 0);
    cs::Cadrin::msg::audio::CalibrationCommand calibrate;
    calibrate.command = cs::Cadrin::msg::audio::CalibrationCommand::Command::MEASURE;
    calibrate.second = 2;
    ASSERT_EQ (cadrin::set_calibration (137, "SN-L", &calibrate), 0);

    // The three SETs were issued in order, and indices 0 to 2 of received() are checked against
    // them in that order.
    ASSERT_TRUE (WaitUntil ([&left] { return left->receivedCount() >= 3; }));
    const auto received = left->received();
    EXPECT_EQ (received[0].messageId, 0x010F);
    EXPECT_EQ (received[0].channel, 3);
    EXPECT_EQ (received[0].body, (Bytes { 0xB9, 0x02, 0x01, 0x00 }));
    // Identify carries no body, so the whole payload is compared instead of the body.
    EXPECT_EQ (received[1].payload, (Bytes { 0xB9, 0x03, 0x81, 0x0E, 0x01, 0x00, 0x03 })) << "identify: the header alone";
    EXPECT_EQ (left->identifyCount(), 1);
    EXPECT_EQ (received[2].messageId, 0x0105);
    EXPECT_EQ (received[2].body, (Bytes { 0xB9, 0x02, 0x01, 0x02 }));

    // The Gavet API addresses device 191 in the same way; the simulator counts the identify it
    // receives.
    cs::Gavet::msg::device::Identify gavetIdentify;
    ASSERT_EQ (gavet::set_identify (191, "SN-R", &gavetIdentify), 0);
    ASSERT_TRUE (WaitUntil ([&right] { return right->identifyCount() == 1; }));
}

TEST_F (EndToEnd, UnsolicitedMessagesReachTheNotificationCallbackInOrder)
{
    auto left = Plug (137, "SN-L");
    auto right = Plug (191, "SN-R");
    Start();
    ASSERT_TRUE (WaitForConnected ({ { 137, "SN-L" }, { 191, "SN-R" } }));

    // An unsolicited message from the Gavet speaker, which OnNotification decodes with the Gavet
    // layout because the device code is 191.
    right->sendMuteDim (true, false);
    ASSERT_TRUE (WaitUntil ([] { return ! Notifications::WithCode (NOTIFICATION_AUDIO_MUTE_DIM).empty(); }));
    const auto muteDim = Notifications::WithCode (NOTIFICATION_AUDIO_MUTE_DIM).front();
    EXPECT_EQ (muteDim.device, 191);
    EXPECT_EQ (muteDim.serial, "SN-R");
    EXPECT_TRUE (muteDim.mute);
    EXPECT_FALSE (muteDim.dim);

    // A scripted calibration: the states arrive in the order the speaker sent them.
    left->setCalibrationScript ({ { 0, 1 }, { 0, 2 }, { 1, 3 }, { 1, 4 }, { 2, 6 } }, 5);
    cs::Cadrin::msg::audio::CalibrationCommand begin;
    // A default CalibrationCommand is enough to start the script set just above.
    ASSERT_EQ (cadrin::set_calibration (137, "SN-L", &begin), 0);

    // The wait ends at five or more states; the loop then checks the first five against the script
    // in order.
    ASSERT_TRUE (WaitUntil ([] { return Notifications::WithCode (NOTIFICATION_CALIBRATION_STATE).size() >= 5; }));
    const auto states = Notifications::WithCode (NOTIFICATION_CALIBRATION_STATE);
    const std::vector<std::pair<int, int>> expected { { 0, 1 }, { 0, 2 }, { 1, 3 }, { 1, 4 }, { 2, 6 } };

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // The index is streamed so a failure names the state that came out of order.
        EXPECT_EQ (states[i].point, expected[i].first) << i;
        EXPECT_EQ (states[i].state, expected[i].second) << i;
    }
}

TEST_F (EndToEnd, DspAssetsOfAbout41KbArriveWhole)
{
    auto left = Plug (137, "SN-L");
    Start();
    ASSERT_TRUE (WaitForConnected ({ { 137, "SN-L" } }));

    // Two asset indices, each fetched separately through the same GET path.
    for (const std::uint8_t index : { std::uint8_t { 1 }, std::uint8_t { 3 } })
    {
        auto asset = cs::MakeMessage<cs::Cadrin::msg::audio::DspAsset>();
        asset->asset.index = index;
        ASSERT_EQ (cadrin::get_dsp_assets (137, "SN-L", asset.get()), 0) << int (index);

        const auto body = left->dspAssetBody (index);
        // Above 40000 bytes, the answer cannot pass in a single small read, so this exercises
        // reassembly.
        EXPECT_GT (body.size(), 40000u);
        auto expected = cs::MakeMessage<cs::Cadrin::msg::audio::DspAsset>();
        // The simulator's raw body is deserialised into a second message, which serves as the
        // reference for index and values.
        cs::Deserializer reader { body.data(), body.size(), 0 };
        ASSERT_TRUE (reader.Read (*expected).ok());
        EXPECT_EQ (asset->asset.index, expected->asset.index);
        EXPECT_EQ (asset->asset.values, expected->asset.values);
    }
}

TEST_F (EndToEnd, ASilentSpeakerTimesOutAndAWrongChannelIsANotification)
{
    auto left = Plug (137, "SN-L");
    Start();
    ASSERT_TRUE (WaitForConnected ({ { 137, "SN-L" } }));
    // ShortTimeouts keeps the timeout path below fast enough for the test.
    ShortTimeouts();

    sim::SpeakerFaults silent;
    silent.noReply = true;
    left->setFaults (silent);

    cs::Cadrin::msg::device::GlobalSettings settings;
    // With no reply, execute_get_command logs a select timeout, and get_global_settings reports it
    // as RESULTLIST_ERROR_DB.
    EXPECT_EQ (cadrin::get_global_settings (137, "SN-L", &settings), RESULTLIST_ERROR_DB);
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("execute_get_command", "select timeout").has_value());
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("get_global_settings", "execute_get_command() error ResultList Error DB").has_value());

    // The answer on a channel other than the host code is the speaker's own message.
    sim::SpeakerFaults wrongChannel;
    // The answer comes back on another channel, so it is not taken as the reply: the GET still
    // fails and the frame reaches the application as a notification.
    wrongChannel.wrongChannel = true;
    left->setFaults (wrongChannel);
    EXPECT_EQ (cadrin::get_global_settings (137, "SN-L", &settings), RESULTLIST_ERROR_DB);
    EXPECT_TRUE (WaitUntil ([] { return ! Notifications::WithCode (NOTIFICATION_SET_GLOBAL_SETTINGS).empty(); }));
}

TEST_F (EndToEnd, FaultyFramesAreDroppedAndLaterFramesStillArrive)
{
    auto left = Plug (137, "SN-L");
    Start();
    ASSERT_TRUE (WaitForConnected ({ { 137, "SN-L" } }));

    sim::SpeakerFaults faults;
    // The next frame is sent with a bad check sequence; the parser thread logs a CRC error and
    // drops it.
    faults.wrongCrc = true;
    left->setFaults (faults);
    left->sendMuteDim (true, true);
    EXPECT_TRUE (CallbackRecorder::WaitForLogStartingWith ("parser_thread", "check_crc() error ResultList Error CRC").has_value());

    // Resetting to {} clears wrongCrc before the other faults are set.
    faults = {};
    faults.garbageBetweenFrames = true;
    faults.splitFrames = true;
    left->setFaults (faults);
    left->sendRaw ({ 0x12, 0x7E, 0x34, 0x56 });   // a frame started mid-way
    left->sendMuteDim (false, true);
    left->sendMuteDim (true, false);

    // The wait accepts two or more, and the ASSERT then demands exactly two, so a late third
    // record would show that the CRC frame was routed.
    ASSERT_TRUE (WaitUntil ([] { return Notifications::WithCode (NOTIFICATION_AUDIO_MUTE_DIM).size() >= 2; }));
    const auto muteDim = Notifications::WithCode (NOTIFICATION_AUDIO_MUTE_DIM);
    ASSERT_EQ (muteDim.size(), 2u) << "the frame with the wrong check sequence was not routed";
    // Records follow send order, so [0] is sendMuteDim(false, true).
    EXPECT_TRUE (muteDim[0].dim);
    EXPECT_FALSE (muteDim[0].mute);
    EXPECT_TRUE (muteDim[1].mute);

    cs::Cadrin::msg::device::GlobalSettings settings;
    // A GET still succeeds after all the faults, so the link survived them.
    EXPECT_EQ (cadrin::get_global_settings (137, "SN-L", &settings), 0);
}

TEST_F (EndToEnd, UnplugAndHangUp)
{
    auto left = Plug (137, "SN-L");
    auto right = Plug (191, "SN-R");
    Start();
    ASSERT_TRUE (WaitForConnected ({ { 137, "SN-L" }, { 191, "SN-R" } }));

    // Unplugged: the entry and the node go, and the next scan reports the list without it.
    left->unplug();
    // The scan reports the shrunken list once the unplugged speaker's entry is gone.
    ASSERT_TRUE (WaitForConnected ({ { 191, "SN-R" } }));
    const auto removal = Notifications::WithCode (NOTIFICATION_GET_CONNECTED).back();
    EXPECT_EQ (removal.device, 0);
    EXPECT_EQ (removal.serial, "SN-L");

    cs::Cadrin::msg::device::GlobalSettings settings;
    // After removal, both GET and SET for that speaker end in RESULTLIST_ERROR_SP_BLOCKING_READ.
    EXPECT_EQ (cadrin::get_global_settings (137, "SN-L", &settings), RESULTLIST_ERROR_SP_BLOCKING_READ);
    cs::Cadrin::msg::audio::AudioMuteDim muteDim;
    EXPECT_EQ (cadrin::set_audio_mute_dim (137, "SN-L", &muteDim), RESULTLIST_ERROR_SP_BLOCKING_READ);

    // Hung up with its entry kept: the device fails and the application hears of it. (The unplugged
    // speaker's own read failed as well before the scan saw it gone.)
    right->hangUp();
    // Counts blocking-read failures for 191/SN-R only; the unplugged speaker's own failure is
    // excluded by the device and serial match.
    const auto failedRight = [] {
        const auto failures = Notifications::WithCode (NOTIFICATION_SP_BLOCKING_READ_ERROR);
        return std::count_if (failures.begin(), failures.end(), [] (const auto& f) { return f.device == 191 && f.serial == "SN-R"; });
    };
    ASSERT_TRUE (WaitUntil ([&failedRight] { return failedRight() > 0; }));
    // Exactly one, even though the wait above may have polled several times: the failure is
    // reported once per device.
    EXPECT_EQ (failedRight(), 1);
    EXPECT_EQ (cadrin::get_global_settings (191, "SN-R", &settings), RESULTLIST_ERROR_SP_BLOCKING_READ);
}

TEST_F (EndToEnd, ASpeakerThatStopsReadingFailsALargeSet)
{
    auto left = Plug (137, "SN-L");
    Start();
    ASSERT_TRUE (WaitForConnected ({ { 137, "SN-L" } }));
    ShortTimeouts();

    sim::SpeakerFaults faults;
    faults.stopReading = true;
    left->setFaults (faults);

    // Assets of some 41 KB each: more than the terminal's buffers hold for long.
    auto asset = cs::MakeMessage<cs::Cadrin::msg::audio::DspAsset>();
    asset->asset.values.fill (0.5f);

    // A write gives up well before the caller stops waiting for its completion row, so every set
    // ends in its own outcome: done while the terminal's buffers still take a frame, then one whose
    // write timed out (no completion row: 32 after the wait), then refused because the device is
    // failed (14).
    find_serial_port ("SN-L")->setWriteTimeoutMs (200);
    auto longerWait = get_mw_timing();
    longerWait.set_timeout_ms = 3000.0f;
    set_mw_timing (longerWait);

    std::vector<int> results;

    // At most 20 sets, stopping at the first result that is not RESULTLIST_OK. The results are
    // expected to be all OK followed by one failure.
    while (results.size() < 20 && (results.empty() || results.back() == RESULTLIST_OK))
        results.push_back (execute_set_command_from (137, "SN-L", "SET_DSP_ASSETS", sizeof (*asset), 1, asset.get()));

    EXPECT_EQ (results.back(), RESULTLIST_ERROR_DB);
    // Every entry before the last must be OK, which rules out any other error appearing early.
    EXPECT_EQ (std::count (results.begin(), results.end(), RESULTLIST_OK), (long) results.size() - 1);
    // After the write failure, the device is failed, and any further set is refused at once.
    EXPECT_EQ (execute_set_command_from (137, "SN-L", "SET_DSP_ASSETS", sizeof (*asset), 1, asset.get()), RESULTLIST_ERROR_SP_BLOCKING_READ);

    ASSERT_TRUE (WaitUntil ([] { return ! Notifications::WithCode (NOTIFICATION_SP_BLOCKING_WRITE_ERROR).empty(); }));
    // One write-error notification, despite the set that follows.
    EXPECT_EQ (Notifications::WithCode (NOTIFICATION_SP_BLOCKING_WRITE_ERROR).size(), 1u);
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("send_set_command", "Write timed out").has_value());
    EXPECT_TRUE (CallbackRecorder::WaitForLog ("send_thread", "send_request_command(SET_DSP_ASSETS) error ResultList Error sp_blocking_write()")
                     .has_value());

    cs::Cadrin::msg::audio::AudioMuteDim muteDim;
    EXPECT_EQ (cadrin::set_audio_mute_dim (137, "SN-L", &muteDim), RESULTLIST_ERROR_SP_BLOCKING_READ) << "the device is failed";
}

TEST_F (EndToEnd, StoppingAndStartingAgainRegistersTheSpeakersAnew)
{
    auto left = Plug (137, "SN-L");
    auto right = Plug (191, "SN-R");

    // The scan thread's first look at the device threads comes after they have surely ended.
    auto slowerLooks = get_mw_timing();
    // A 200 ms interval between looks gives the device threads time to end before the scan thread
    // first checks.
    slowerLooks.device_end_try_interval_ms = 200;
    set_mw_timing (slowerLooks);

    for (int round = 0; round < 3; ++round)
    {
        // Cleared every round, so exactly one scan-thread exit notification is expected per Stop.
        Notifications::Clear();
        Start();
        ASSERT_TRUE (WaitForConnected ({ { 137, "SN-L" }, { 191, "SN-R" } })) << round;

        cs::Cadrin::msg::audio::AudioMuteDim muteDim;
        EXPECT_EQ (cadrin::get_audio_mute_dim (137, "SN-L", &muteDim), 0) << round;

        Stop();
        // Stop must leave no middleware threads and no serial ports, or the next Start would find
        // stale entries.
        EXPECT_EQ (middleware_thread_count(), 0) << round;
        EXPECT_EQ (serial_port_count(), 0u) << round;

        const auto exits = Notifications::WithCode (NOTIFICATION_EXIT_SCAN_THREAD);
        EXPECT_EQ (exits.size(), 1u) << round;

        // The device threads had ended at the first of the 20 looks.
        EXPECT_TRUE (CallbackRecorder::FindLog ("scan_thread", "device_thread_terminated ok, max_counter 19").has_value()) << round;
        // The log is cleared so the next round's FindLog cannot match this round's line.
        CallbackRecorder::Clear();
    }
}

//==============================================================================
using Registry = EndToEnd;

TEST_F (Registry, APortThatDoesNotOpenIsNotRegisteredAndLoggedOnce)
{
    // A speaker whose tty node is missing (held elsewhere, or not the user's to open).
    sim::FakeUsbDevice broken;
    broken.pid = 0x70;
    broken.serial = "SN-X";
    broken.ttyName = "ttyACM7";
    // With ttyName set but no ttyTarget, the tty node is missing, so opening the port fails.
    ASSERT_TRUE (tree.addUsbDevice (7, broken));

    auto right = Plug (191, "SN-R");
    Start();
    ASSERT_TRUE (WaitForConnected ({ { 191, "SN-R" } }));

    // Several scans later: still not registered, one open failure, one add_device row.
    ASSERT_TRUE (WaitUntil ([] {
        // Both the open failure in add_device and the scan thread's report must have appeared
        // before counting begins.
        return CallbackRecorder::FindLogStartingWith ("add_device", "serialPort->open() error ").has_value()
               && CallbackRecorder::FindLog ("scan_thread", "add_device(Rulvan,SN-X) error").has_value();
    }));
    // Five more completed scans give the repeated attempts a chance to log again.
    const int scansBefore = completed_scans();
    ASSERT_TRUE (WaitUntil ([scansBefore] { return completed_scans() >= scansBefore + 5; }));

    // Waits until the callbacks table is empty, so all queued log rows have arrived before they
    // are counted.
    ASSERT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM callbacks;") == 0; }));
    std::vector<corvane::shared::connected_device> devices;
    ASSERT_EQ (get_connected_devices (devices), 0);
    EXPECT_EQ (devices.size(), 1u);

    const auto logs = CallbackRecorder::Logs();
    // One add_device log and one scan-thread failure line after five or more scans: a repeated
    // failure is not logged again.
    EXPECT_EQ (std::count_if (logs.begin(), logs.end(), [] (const lib_callback& r) { return r.function == "add_device"; }), 1);
    EXPECT_EQ (std::count_if (logs.begin(), logs.end(), [] (const lib_callback& r) { return r.info == "add_device(Rulvan,SN-X) error"; }), 1);

    // Once the node is there the next scan registers it.
    auto left = std::make_unique<sim::PseudoTerminal>();
    // The device is removed and added back with a target, so the next scan sees a node it can
    // open.
    tree.removeUsbDevice (7, broken);
    broken.ttyTarget = left->slavePath();
    ASSERT_TRUE (tree.addUsbDevice (7, broken));
    EXPECT_TRUE (WaitForConnected ({ { 191, "SN-R" }, { 137, "SN-X" } }));
}

TEST_F (Registry, TwoSpeakersWithoutSerialNumbersLogOncePerChange)
{
    sim::PseudoTerminal first, second;
    sim::FakeUsbDevice a;
    a.pid = 0x70;
    a.ttyName = "ttyACM3";
    a.ttyTarget = first.slavePath();
    // b starts as a copy of a, so it keeps the same empty serial number.
    sim::FakeUsbDevice b = a;
    b.pid = 0xC8;   // a Gavet: another device code, the same empty serial number
    b.ttyName = "ttyACM4";
    b.ttyTarget = second.slavePath();
    ASSERT_TRUE (tree.addUsbDevice (3, a));
    ASSERT_TRUE (tree.addUsbDevice (4, b));

    Start();
    // Only one of the two is registered. Which one is not fixed, so it is read from the
    // notification.
    ASSERT_TRUE (WaitUntil ([] { return Notifications::WithCode (NOTIFICATION_GET_CONNECTED).size() == 1; }));
    const auto registered = Notifications::WithCode (NOTIFICATION_GET_CONNECTED).front().device;
    // The expected failure text is chosen from the registered code: if 137 was registered, the
    // other device's failure line is expected, and the reverse.
    const std::string failure = registered == 137 ? "add_device(Irvast,) error" : "add_device(Rulvan,) error";
    ASSERT_TRUE (CallbackRecorder::WaitForLog ("scan_thread", failure).has_value());
    const int scansBefore = completed_scans();
    ASSERT_TRUE (WaitUntil ([scansBefore] { return completed_scans() >= scansBefore + 5; }));
    ASSERT_TRUE (WaitUntil ([] { return QueryInt ("SELECT COUNT(*) FROM callbacks;") == 0; }));

    const auto logs = CallbackRecorder::Logs();
    // Logged once across five or more scans, and no second connected notification appears.
    EXPECT_EQ (std::count_if (logs.begin(), logs.end(), [&failure] (const lib_callback& r) { return r.info == failure; }), 1);
    EXPECT_EQ (Notifications::WithCode (NOTIFICATION_GET_CONNECTED).size(), 1u);
}

} // namespace
