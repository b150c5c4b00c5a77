// Firmware updates end to end: the middleware running on a fake device tree with a simulated
// speaker that restarts into its boot loader when asked, is updated over HID and comes back with
// its new version; faults at each stage, and the way back after them.

#include "FirmwareTestSupport.h"

#include "esmar.h"
#include "SpeakerSim.h"

#include <fstream>
#include <sstream>

namespace
{
using namespace calyra::testing;
namespace sim = calyra::sim;
namespace cs = corvane::shared;
using Rows = std::vector<std::pair<std::string, int>>;
using sim::BootCommand;
using sim::ReplyFault;

// Reads a fixture of lines holding a number, a tab and the row text into (text, number) pairs in
// file order, so "40\topen_vid_pid" becomes ("open_vid_pid", 40). If the file is missing, getline
// fails at once and the list comes back empty, so the comparison fails instead of crashing.
Rows GoldenRows (const std::string& name)
{
    Rows rows;
    std::ifstream file (std::string (CALYRA_FIXTURES_DIR) + "/firmware/" + name);

    for (std::string line; std::getline (file, line);)
    {
        const auto tab = line.find ('\t');

        // Blank lines, lines starting with '#' and lines without a tab are skipped. A first field
        // that is not a number makes std::stoi throw, which fails the test.
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;

        rows.emplace_back (line.substr (tab + 1), std::stoi (line.substr (0, tab)));
    }

    return rows;
}

class FirmwareEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp stops at the first failed ASSERT. A bad tree, a failed init_mw or a speaker that
        // never runs leaves the rest of the fixture unset.
        ASSERT_TRUE (bench.tree.isValid());
        CallbackRecorder::Clear();
        // The list of device codes given to init_mw includes 137, the code the simulated speaker
        // below is created with.
        std::vector<int> codes { 137, 138, 139, 182, 191 };
        ASSERT_EQ (init_mw (&CallbackRecorder::OnNotification, &CallbackRecorder::OnLog, codes), 0);
        // The recorder is created only after init_mw succeeds, and TearDown drops it before
        // exit_mw, so it covers only the middleware's lifetime.
        recorder.emplace();

        folder.Add ("imxrt106x-flashloader.bin", 3000);
        folder.Add ("imxrt1011-flashloader.bin", 2500);
        // folder.Add returns the bytes it wrote. Only the image and tag bytes are kept, to compare
        // later with the board's flash.
        update = folder.Add ("cadrin-fw-application_encrypted_update.bin", 20000);
        tag = folder.Add ("normal_tag.bin", 64);

        speaker = std::make_unique<sim::SpeakerSim> (137, "SN-L", bench.tree);
        ASSERT_TRUE (speaker->isRunning()) << speaker->error();
        // The speaker must answer with minor 4 now and is set to report 1.5.0 after an update. A
        // later SpeakerIsBack(5) therefore shows that a restart took place.
        speaker->setVersionAfterUpdate ({ 1, 5, 0 });
        ASSERT_TRUE (SpeakerIsBack (4)) << "the speaker answers before its update";
    }

    void TearDown() override
    {
        // Teardown runs in reverse order of setup: recorder, then middleware, then speaker.
        recorder.reset();
        exit_mw();
        speaker.reset();
    }

    /** Every row so far, for a failure's message. */
    std::string Transcript() const
    {
        std::ostringstream text;
        const auto board = speaker->bootDevice();
        // The board's state reads "none" before any restart, "running" while it runs, or else its
        // error text.
        text << "restarts " << speaker->restartCount() << ", board " << (board == nullptr ? "none" : board->isRunning() ? "running" : board->error())
             << "\n";

        for (const auto& r : recorder->Records())
            text << r.function << " | " << r.info << " | " << r.progress << "\n";

        for (const auto& r : CallbackRecorder::Logs())
            text << r.function << " | " << r.info << " | " << r.progress << "\n";

        return text.str();
    }

    static std::vector<int> FirmwareNotifications()
    {
        std::vector<int> codes;

        // Keeps, in arrival order, only the notifications whose codes lie between the START and
        // FLASHLOADER constants, both included.
        for (const auto& n : CallbackRecorder::Notifications())
            if (n.message >= NOTIFICATION_FIRMWARE_UPGRADE_START && n.message <= NOTIFICATION_FIRMWARE_UPGRADE_FLASHLOADER)
                codes.push_back (n.message);

        return codes;
    }

    static bool WaitForLastNotification (int code)
    {
        // Waits until the latest firmware notification equals the code. An earlier match followed
        // by other codes does not count.
        return WaitUntil ([code] {
            const auto codes = FirmwareNotifications();
            return ! codes.empty() && codes.back() == code;
        });
    }

    /** The speaker answers on its serial port again, with the version it has after the update. */
    static bool SpeakerIsBack (std::uint8_t minor)
    {
        return WaitUntil (
            [minor] {
                // A speaker that is not listed yet counts as not back, and its identity is not
                // requested.
                if (! check_if_device_exist (137, "SN-L"))
                    return false;

                auto identity = cs::MakeMessage<cs::msg::BoardIdentity>();
                // The speaker counts as back only if its identity can be read and its version is
                // 1.minor. The check is polled for up to 30 seconds to cover a restart.
                return get_board_identity (137, "SN-L", identity.get()) == 0 && identity->firmware_version.major == 1
                       && identity->firmware_version.minor == minor;
            },
            std::chrono::seconds (30));
    }

    FastTiming middlewareTiming { true, true };
    // A quarter of the real pauses: a speaker on a loaded machine (under the sanitizers) takes its
    // time to restart, and the presence checks must wait long enough for it.
    FastFirmwareTiming timing { 1500, 0.25 };
    BootTree bench;
    FirmwareFolder folder;
    std::optional<LogRecorder> recorder;
    std::unique_ptr<sim::SpeakerSim> speaker;
    // The image and tag file contents, expected in the board's flash at 0x60010000 and 0x600F0000.
    Bytes update, tag;
};
} // namespace

TEST_F (FirmwareEndToEnd, ACadrinUpdateThroughItsRestart)
{
    UpgradeFlags flags;

    // One call carries the whole update: the restart, the flashing and the speaker's return. Zero
    // means success.
    EXPECT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), 0);

    // Both flags count boot-mode devices found before the update; the speaker was running, so both
    // stay zero.
    EXPECT_EQ (flags.in_rom_boot + flags.in_flashloader, 0) << "the speaker was running: no boot-mode device before";
    EXPECT_EQ (speaker->restartCount(), 1);
    const auto board = speaker->bootDevice();
    ASSERT_NE (board, nullptr);
    // flash(address, size) reads back the board's memory; the image and the tag must match byte
    // for byte.
    EXPECT_EQ (board->flash (0x60010000, update.size()), update);
    EXPECT_EQ (board->flash (0x600F0000, tag.size()), tag);
    // gtest streams the message only when the check fails, so front() is called only on a
    // non-empty list.
    EXPECT_TRUE (board->violations().empty()) << board->violations().front();

    std::vector<std::uint32_t> writes;

    // Takes the host reports whose byte 4 is 0x04 and reads a 32-bit address at byte 8. Exactly
    // two must appear, the image's and then the tag's.
    for (const auto& report : HostReports (*board, 1))
        if (report[4] == 0x04)
            writes.push_back (Le32 (report, 8));

    EXPECT_EQ (writes, (std::vector<std::uint32_t> { 0x60010000, 0x600F0000 })) << "the tag last";
    EXPECT_EQ (RowsOf (*recorder, "firmware_upgrade_cadrin"), GoldenRows ("cadrin-update-rows.txt"));
    EXPECT_TRUE (WaitForLastNotification (NOTIFICATION_FIRMWARE_UPGRADE_END));
    // The whole firmware notification sequence must equal these codes, ending with the END code
    // awaited above.
    EXPECT_EQ (FirmwareNotifications(), (std::vector<int> { 7, 8, 10 }));
    EXPECT_TRUE (SpeakerIsBack (5)) << "the speaker is back with its new version";
}

//==============================================================================
struct StageFault
{
    const char* label;
    BootCommand command;
    ReplyFault fault;
    // Copied into unplugAfterDataReports. Every case except UnplugMidWrite uses -1.
    int unplugAfterReports;
    // The return value expected from the faulty firmware_upgrade call.
    int result;
};

class FirmwareFaults : public FirmwareEndToEnd, public ::testing::WithParamInterface<StageFault>
{
};

TEST_P (FirmwareFaults, AFailedUpdateReportsAndTheSpeakerComesBack)
{
    const auto c = GetParam();

    // The board exists from the first restart on: restart, let it come back, then arm it.
    UpgradeFlags flags;
    // A restart-only pass creates the boot board. Even this pass leaves the simulated speaker
    // reporting 1.5, which SpeakerIsBack(5) checks.
    flags.reset_only = 1;
    ASSERT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), 0) << Transcript();
    ASSERT_TRUE (SpeakerIsBack (5));
    const auto board = speaker->bootDevice();
    sim::BootModeFaults faults;
    // Only the chosen command gets the faulty reply; the -1 is passed through as given.
    faults.replies[c.command] = { c.fault, -1 };
    faults.unplugAfterDataReports = c.unplugAfterReports;
    board->setFaults (faults);
    // Clears the first pass's notifications, so the wait below sees only those from the faulty
    // run.
    CallbackRecorder::Clear();

    // Resetting the flags turns reset_only off, so this call runs the full update into the armed
    // fault.
    flags = {};
    EXPECT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), c.result);
    EXPECT_TRUE (WaitForLastNotification (NOTIFICATION_FIRMWARE_UPGRADE_ERROR));

    // Repaired, plugged in again: either it boots, or a recovery brings it back.
    board->setFaults ({});
    board->replug();

    // A board that does not come back in application mode is recovered by a call with code 0 and
    // an empty serial, which must succeed.
    if (board->mode() != sim::BootModeDevice::Mode::application)
    {
        flags = {};
        EXPECT_EQ (firmware_upgrade (0, "", folder.path().c_str(), &flags), 0);
    }

    EXPECT_TRUE (SpeakerIsBack (5));
    EXPECT_TRUE (board->violations().empty()) << board->violations().front();
}

// Each case is named by its label and expects 41. UnplugMidWrite has no faulty reply and instead
// unplugs the board after 8 data reports.
INSTANTIATE_TEST_SUITE_P (
    FirmwareEndToEnd, FirmwareFaults,
    ::testing::Values (StageFault { "RomErrorStatus", BootCommand::errorStatus, ReplyFault::wrongStatus, -1, 41 },
                       StageFault { "CorruptFlashloader", BootCommand::writeFile, ReplyFault::wrongStatus, -1, 41 },
                       StageFault { "SilentErase", BootCommand::flashEraseRegion, ReplyFault::silent, -1, 41 },
                       StageFault { "ShortConfigureReply", BootCommand::configureMemory, ReplyFault::shortReport, -1, 41 },
                       StageFault { "EraseFails", BootCommand::flashEraseRegion, ReplyFault::wrongStatus, -1, 41 },
                       StageFault { "CorruptImage", BootCommand::writeMemory, ReplyFault::wrongStatus, -1, 41 },
                       StageFault { "UnplugMidWrite", BootCommand::reset, ReplyFault::none, 8, 41 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST_F (FirmwareEndToEnd, ABoardThatShowsUpLateIsStillFound)
{
    UpgradeFlags flags;
    flags.reset_only = 1;
    ASSERT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), 0);
    ASSERT_TRUE (SpeakerIsBack (5));

    // The presence checks wait five times 2 s (a quarter of it here): a board 300 ms late is found.
    sim::BootModeFaults faults;
    faults.appearDelayMs = 300;
    // The delay is set on the board created by the restart-only pass, so the second update must
    // find it despite the delay and still return 0.
    speaker->bootDevice()->setFaults (faults);

    flags = {};
    EXPECT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), 0);
    EXPECT_TRUE (SpeakerIsBack (5));
}
