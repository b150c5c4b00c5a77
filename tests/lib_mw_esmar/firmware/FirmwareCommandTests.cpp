// The boot-mode commands: the exact reports they send, how they judge replies (tries, pauses,
// records, results), the ROM's file transfer and the flashloader's write with its progress rows.

#include "FirmwareTestSupport.h"

#include "firmware_upgrade_eeprom.h"
#include "firmware_upgrade_images.h"

#include <array>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace
{
using namespace calyra::testing;
namespace sim = calyra::sim;
using sim::BootCommand;
using sim::ReplyFault;

/** A HidDevice on a packet socket pair whose peer answers each report with scripted replies. */
class ScriptedPeer
{
public:
    // Each outer entry of repliesPerReport stands for one report from the host. The peer thread
    // waits for that report, records it, and then sends every reply in the entry, so an empty
    // entry leaves the report unanswered. The thread stops early when recv returns 0 or an error,
    // which Join causes by shutting the socket down.
    explicit ScriptedPeer (std::vector<std::vector<Bytes>> repliesPerReport)
    {
        int ends[2] = { -1, -1 };
        // SOCK_SEQPACKET keeps message boundaries, so each recv returns exactly one report as the
        // host wrote it. That lets received hold one element per report.
        EXPECT_EQ (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        device = std::make_unique<HidDevice> (ends[0]);
        peer = ends[1];
        // The script is moved into the lambda, so the thread owns its own copy for as long as it
        // runs.
        thread = std::thread ([this, script = std::move (repliesPerReport)] {
            Bytes buffer (4096);

            for (const auto& replies : script)
            {
                // Any part of a record longer than the 4096-byte buffer is lost, which is far more
                // than the 1025-byte reports need.
                const auto count = ::recv (peer, buffer.data(), buffer.size(), 0);

                if (count <= 0)
                    return;

                // received is written only by this thread. A test may read it only after Join,
                // because until then the thread can still append.
                received.emplace_back (buffer.begin(), buffer.begin() + count);

                for (const auto& reply : replies)
                    ::send (peer, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        });
    }

    ~ScriptedPeer()
    {
        // Joining before close keeps the thread from using a descriptor that has already been
        // closed and possibly reused.
        Join();
        ::close (peer);
    }

    std::unique_ptr<HidDevice> device;
    std::vector<Bytes> received;   // read after the command returned and the peer was joined

    // shutdown wakes a recv that is blocked waiting for a report that will never come, so the join
    // cannot hang. Tests call Join before reading received, and the destructor calls it again; the
    // second call is harmless because the thread is no longer joinable.
    void Join() { ::shutdown (peer, SHUT_RDWR); if (thread.joinable()) thread.join(); }

private:
    int peer = -1;
    std::thread thread;
};

// The reply is a fixed 16-byte pattern. Only byte 8, the low byte of status, and byte 12, the tag,
// vary between calls.
Bytes Generic (std::uint8_t tag, std::uint32_t status = 0)
{
    return { 3, 0, 12, 0, 0xA0, 0, 0, 2, static_cast<std::uint8_t> (status), 0, 0, 0, tag, 0, 0, 0 };
}

// value's low two bytes go little-endian into bytes 12 and 13. Property (1021) puts 0xFD, 0x03
// there, and the GetProperty case expects value to read back as 1021.
Bytes Property (std::uint32_t value)
{
    return { 3, 0, 12, 0, 0xA7, 0, 0, 2, 0, 0, 0, 0, static_cast<std::uint8_t> (value), static_cast<std::uint8_t> (value >> 8), 0, 0 };
}

// These three replies are the ones the ROM command scripts use. ERROR_STATUS gets romSecurity then
// romIdle, JUMP_ADDRESS only romSecurity, and the last report of a file transfer gets romSecurity
// then romLoaded.
const Bytes romSecurity { 3, 0x12, 0x34, 0x34, 0x12 };
const Bytes romIdle { 4, 0xF0, 0xF0, 0xF0, 0xF0 };
const Bytes romLoaded { 4, 0x88, 0x88, 0x88, 0x88 };

/** Every report is 1025 bytes: the command's bytes, then zeros. */
void ExpectReport (const Bytes& report, const Bytes& command)
{
    // Because this is ASSERT inside a void helper, a wrong length returns from ExpectReport only,
    // and the calling test goes on.
    ASSERT_EQ (report.size(), 1025u);
    EXPECT_EQ (Bytes (report.begin(), report.begin() + static_cast<std::ptrdiff_t> (command.size())), command);
    EXPECT_TRUE (std::all_of (report.begin() + static_cast<std::ptrdiff_t> (command.size()), report.end(), [] (std::uint8_t b) { return b == 0; }));
}

// out and in are 1025 bytes, the size of one report, and every command a test runs shares them. A
// command's reply therefore stays in in until the next call, which is how the ReadMemory test can
// read the data afterwards.
class Commands : public ::testing::Test
{
protected:
    FastFirmwareTiming timing;
    LogRecorder recorder;
    std::array<std::uint8_t, 1025> out {};
    std::array<std::uint8_t, 1025> in {};

    /** The flashloader of a board in the bench, opened, with the FlexSPI flash configured. */
    std::unique_ptr<HidDevice> ConfiguredFlashloader()
    {
        // This opens the flashloader's vid and pid, writes two fill-memory words, then runs
        // configure-memory 9. ReplyFaults runs the same sequence before its flash commands.
        auto dev = OpenBoard (0x15A2, 0x0073);
        EXPECT_EQ (blhost_hid_fill_memory (dev.get(), out.data(), in.data(), 0x20202000, 0xC1000207), 0);
        EXPECT_EQ (blhost_hid_fill_memory (dev.get(), out.data(), in.data(), 0x20202004, 0x00010000), 0);
        EXPECT_EQ (blhost_hid_configure_memory (dev.get(), out.data(), in.data(), 9), 0);
        return dev;
    }
};
} // namespace

//==============================================================================
// Each command's report, and the time-out it is configured with for its writes and reads.
TEST_F (Commands, EachCommandSendsItsBytesInA1025ByteReport)
{
    // Each case gives the replies the peer sends to the one report, the call under test, the bytes
    // the report must start with, and the single time-out that every write and read of the command
    // must use.
    struct Case
    {
        const char* name;
        std::vector<Bytes> replies;
        std::function<int (HidDevice*, std::uint8_t*, std::uint8_t*)> run;
        Bytes command;
        int timeoutMs;
    };

    std::uint32_t value = 0;
    const std::vector<Case> cases {
        { "ERROR_STATUS", { romSecurity, romIdle }, [] (HidDevice* d, auto* o, auto* i) { return sdphost_hid_error_status (d, o, i); },
          { 1, 0x05, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 5000 },
        { "JUMP_ADDRESS", { romSecurity }, [] (HidDevice* d, auto* o, auto* i) { return sdphost_hid_jump_address (d, o, i, 0x20000400); },
          { 1, 0x0B, 0x0B, 0x20, 0x00, 0x04, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 5000 },
        { "GetProperty", { Property (1021) },
          [&value] (HidDevice* d, auto* o, auto* i) { return blhost_hid_get_property (d, o, i, 0x0B, &value); },
          { 1, 0, 12, 0, 0x07, 0, 0, 2, 0x0B, 0, 0, 0, 0, 0, 0, 0 }, 5000 },
        { "FillMemory", { Generic (5) },
          [] (HidDevice* d, auto* o, auto* i) { return blhost_hid_fill_memory (d, o, i, 0x20202000, 0xC1000207); },
          { 1, 0, 16, 0, 0x05, 0, 0, 3, 0x00, 0x20, 0x20, 0x20, 4, 0, 0, 0, 0x07, 0x02, 0x00, 0xC1 }, 5000 },
        { "ConfigureMemory", { Generic (0x11) }, [] (HidDevice* d, auto* o, auto* i) { return blhost_hid_configure_memory (d, o, i, 9); },
          { 1, 0, 12, 0, 0x11, 0, 0, 2, 9, 0, 0, 0, 0x00, 0x20, 0x20, 0x20 }, 5000 },
        { "FlashEraseRegion", { Generic (2) },
          [] (HidDevice* d, auto* o, auto* i) { return blhost_hid_flash_erase_region (d, o, i, 0x60010000, 0x10000, 60000); },
          { 1, 0, 16, 0, 0x02, 0, 0, 3, 0x00, 0x00, 0x01, 0x60, 0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0 }, 60000 },
        { "FlashEraseRegion, the caller's time-out", { Generic (2) },
          [] (HidDevice* d, auto* o, auto* i) { return blhost_hid_flash_erase_region (d, o, i, 0x600F0000, 0x10000, 45000); },
          { 1, 0, 16, 0, 0x02, 0, 0, 3, 0x00, 0x00, 0x0F, 0x60, 0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0 }, 45000 },
        { "ReadMemory", { { 3, 0, 12, 0, 0xA3, 0, 0, 2, 0, 0, 0, 0, 25, 0, 0, 0 }, Bytes (29, 4), Generic (3) },
          [] (HidDevice* d, auto* o, auto* i) { return blhost_hid_read_memory (d, o, i, 25); },
          { 1, 0, 16, 0, 0x03, 1, 0, 3, 0, 0, 0, 0, 25, 0, 0, 0, 0x11, 0x01, 0, 0 }, 5000 },
        { "Reset", { Generic (0x0B) }, [] (HidDevice* d, auto* o, auto* i) { return blhost_hid_reset (d, o, i); },
          { 1, 0, 4, 0, 0x0B, 0, 0, 0 }, 1000 },
    };

    // Calling take_firmware_timeouts first throws away the time-outs earlier cases recorded. The
    // check after the call then sees only this command's time-outs.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        take_firmware_timeouts();
        // The braces wrap c.replies into a single script entry. The peer takes one report and
        // answers it with all of those replies, as with romSecurity and romIdle for ERROR_STATUS.
        ScriptedPeer peer ({ c.replies });
        EXPECT_EQ (c.run (peer.device.get(), out.data(), in.data()), 0);
        peer.Join();
        ASSERT_EQ (peer.received.size(), 1u);
        ExpectReport (peer.received[0], c.command);
        EXPECT_EQ (Runs (take_firmware_timeouts()), std::vector<int> { c.timeoutMs }) << "the time-out of every write and read";
    }

    // Only the GetProperty case writes value, and it writes the 1021 that Property (1021) carried.
    EXPECT_EQ (value, 1021u);
}

// For each size the peer expects a header report followed by (size + 1023) / 1024 data reports,
// and only the last report is answered. Size 0 gives the header alone, 1025 gives two data
// reports, and 2049 gives three.
TEST_F (Commands, WriteFileSendsTheHeaderAndTheFileIn1024ByteReports)
{
    FirmwareFolder folder;

    for (const std::size_t size : { 0u, 1u, 1024u, 1025u, 2049u })
    {
        SCOPED_TRACE (size);
        take_firmware_timeouts();
        const auto image = folder.Add ("loader.bin", size);
        const std::size_t reports = (size + 1023) / 1024;
        std::vector<std::vector<Bytes>> script (1 + reports);
        // With size 0 the last script entry is the header's own, so the header receives the two
        // ROM replies.
        script.back() = { romSecurity, romLoaded };
        ScriptedPeer peer (script);

        EXPECT_EQ (sdphost_hid_write_flashloader (peer.device.get(), out.data(), in.data(), "loader.bin", 0x20205800, folder.path().c_str()), 0);
        peer.Join();

        ASSERT_EQ (peer.received.size(), 1 + reports);
        // The address 0x20205800 and the size follow the command bytes, both big-endian. Size 1025
        // is written as 0, 0, 4, 1.
        ExpectReport (peer.received[0], { 1, 0x04, 0x04, 0x20, 0x20, 0x58, 0x00, 0, static_cast<std::uint8_t> (size >> 24),
                                          static_cast<std::uint8_t> (size >> 16), static_cast<std::uint8_t> (size >> 8),
                                          static_cast<std::uint8_t> (size), 0, 0, 0, 0, 0 });
        Bytes sent;

        for (std::size_t r = 1; r < peer.received.size(); ++r)
        {
            ASSERT_EQ (peer.received[r].size(), 1025u);
            // Each data report starts with 2 and carries up to 1024 file bytes. The chunk taken is
            // the smaller of 1024 and what remains, so for 2049 the third report gives one byte
            // and its zeros are ignored.
            EXPECT_EQ (peer.received[r][0], 2);
            const auto chunk = std::min<std::size_t> (1024, size - sent.size());
            sent.insert (sent.end(), peer.received[r].begin() + 1, peer.received[r].begin() + 1 + static_cast<std::ptrdiff_t> (chunk));
        }

        EXPECT_EQ (sent, image);
        EXPECT_EQ (Runs (take_firmware_timeouts()), std::vector<int> { 45000 }) << "the long time-out for the whole transfer";
    }

    // A missing file: 1, nothing sent.
    ScriptedPeer peer ({});
    // The empty script lets the peer thread end at once. The call must return 1 before writing
    // anything and must log the missing path.
    EXPECT_EQ (sdphost_hid_write_flashloader (peer.device.get(), out.data(), in.data(), "none.bin", 0x20000000, folder.path().c_str()), 1);
    EXPECT_TRUE (HasRow (recorder, "sdphost_hid_write_flashloader", "flashloader_master.is_open error path none.bin", 0));
}

//==============================================================================
/** One command against a simulated board whose replies to that command kind are spoiled. */
struct FaultCase
{
    BootCommand command;
    ReplyFault fault;
    int result;
    // A try counts as one command report the board received. Data reports are not included, since
    // HostReports is asked for kind 1 only.
    int tries;   // command reports sent
};

class ReplyFaults : public Commands, public ::testing::WithParamInterface<FaultCase>
{
};

int RunCommand (BootCommand command, HidDevice* dev, std::uint8_t* out, std::uint8_t* in, const std::string& folder)
{
    // 77 is a sentinel: after a failed GetProperty it shows that value was left untouched.
    std::uint32_t value = 77;

    switch (command)
    {
        case BootCommand::errorStatus: return sdphost_hid_error_status (dev, out, in);
        case BootCommand::writeFile: return sdphost_hid_write_flashloader (dev, out, in, "imxrt106x-flashloader.bin", 0x20000000, folder.c_str());
        case BootCommand::jumpAddress: return sdphost_hid_jump_address (dev, out, in, 0x20000400);
        case BootCommand::getProperty:
        {
            const int result = blhost_hid_get_property (dev, out, in, 0x0B, &value);
            EXPECT_EQ (value, result == 0 ? 1021u : 77u) << "the value is written only on success";
            return result;
        }
        case BootCommand::fillMemory: return blhost_hid_fill_memory (dev, out, in, 0x20202000, 0xC1000207);
        case BootCommand::configureMemory: return blhost_hid_configure_memory (dev, out, in, 9);
        case BootCommand::flashEraseRegion: return blhost_hid_flash_erase_region (dev, out, in, 0x60000000, 0x10000, 60000);
        case BootCommand::readMemory: return blhost_hid_read_memory (dev, out, in, 25);
        case BootCommand::writeMemory:
            // RunCommand writes the whole 100-byte normal_tag.bin (range 0, 0) to 0x600F0000 in
            // 1021-byte packets, with a 45000 ms time-out and progress from 91 to 94.
            return blhost_hid_write_memory (dev, out, in, 0x600F0000, "normal_tag.bin", 1021, 45000, 91, 94, 0, 0, folder.c_str());
        case BootCommand::reset: return blhost_hid_reset (dev, out, in);
    }

    // This is reached only for a command value outside the listed enumerators.
    return -1;
}

TEST_P (ReplyFaults, TriesPausesAndResult)
{
    const auto c = GetParam();
    // The three ROM commands run against the ROM's vid and pid, and the rest against the
    // flashloader's. The board's third argument is true only for the flashloader commands.
    const bool rom = c.command == BootCommand::errorStatus || c.command == BootCommand::writeFile || c.command == BootCommand::jumpAddress;
    FirmwareFolder folder;
    folder.Add ("imxrt106x-flashloader.bin", 3000);
    folder.Add ("normal_tag.bin", 100);

    BootTree bench;
    auto& board = bench.Add (137, 1234567, ! rom);
    auto dev = rom ? OpenBoard (0x1FC9, 0x0135) : OpenBoard (0x15A2, 0x0073);
    ASSERT_NE (dev->getHandle(), INVALID_HANDLE_VALUE);

    // What the command needs first: the FlexSPI or the EEPROM configured.
    if (c.command == BootCommand::flashEraseRegion || c.command == BootCommand::writeMemory || c.command == BootCommand::readMemory)
    {
        const bool eeprom = c.command == BootCommand::readMemory;
        ASSERT_EQ (blhost_hid_fill_memory (dev.get(), out.data(), in.data(), 0x20202000, eeprom ? 0xC1210001 : 0xC1000207), 0);
        ASSERT_EQ (blhost_hid_fill_memory (dev.get(), out.data(), in.data(), 0x20202004, eeprom ? 0x00000153 : 0x00010000), 0);
        ASSERT_EQ (blhost_hid_configure_memory (dev.get(), out.data(), in.data(), eeprom ? 0x111 : 9), 0);

        if (c.command == BootCommand::writeMemory)
        {
            // writeMemory targets 0x600F0000, so that region is erased first, like any flash write
            // in these tests.
            ASSERT_EQ (blhost_hid_flash_erase_region (dev.get(), out.data(), in.data(), 0x600F0000, 0x10000, 45000), 0);
        }
    }

    if (c.command == BootCommand::jumpAddress)
    {
        // JUMP_ADDRESS is tried only after the flashloader file has been transferred, so the jump
        // has a loaded image to go to.
        ASSERT_EQ (sdphost_hid_write_flashloader (dev.get(), out.data(), in.data(), "imxrt106x-flashloader.bin", 0x20000000,
                                                  folder.path().c_str()),
                   0);
    }

    if (c.command == BootCommand::configureMemory)
    {
        // configureMemory is sent after the two fill-memory words it follows in
        // ConfiguredFlashloader.
        ASSERT_EQ (blhost_hid_fill_memory (dev.get(), out.data(), in.data(), 0x20202000, 0xC1000207), 0);
        ASSERT_EQ (blhost_hid_fill_memory (dev.get(), out.data(), in.data(), 0x20202004, 0x00010000), 0);
    }

    // The transcript and the recorded pauses are cleared after setup, and the fault is armed last.
    // Only the command under test is counted, and the setup commands still get good replies.
    board.clearTranscript();
    take_firmware_pauses();
    sim::BootModeFaults faults;
    faults.replies[c.command] = { c.fault, -1 };
    board.setFaults (faults);

    EXPECT_EQ (RunCommand (c.command, dev.get(), out.data(), in.data(), folder.path()), c.result);

    EXPECT_EQ (static_cast<int> (HostReports (board, 1).size()), c.tries) << "command reports sent";
    // Every try is preceded by one 200 ms pause, so tries and pauses match in count: five tries
    // give five entries of 200.
    EXPECT_EQ (take_firmware_pauses(), std::vector<int> (static_cast<std::size_t> (c.tries), 200)) << "a 200 ms pause before each try";
    EXPECT_TRUE (board.violations().empty());
}

// Every failure in this table returns 41 and every success returns 0. configureMemory has no
// fault-free case here; its success is covered by the setup of the other flashloader cases.
INSTANTIATE_TEST_SUITE_P (
    Commands, ReplyFaults,
    ::testing::Values (
        // ROM: five tries; JUMP_ADDRESS takes any reply.
        FaultCase { BootCommand::errorStatus, ReplyFault::none, 0, 1 }, FaultCase { BootCommand::errorStatus, ReplyFault::wrongId, 41, 5 },
        FaultCase { BootCommand::errorStatus, ReplyFault::wrongStatus, 41, 5 }, FaultCase { BootCommand::errorStatus, ReplyFault::shortReport, 41, 5 },
        FaultCase { BootCommand::errorStatus, ReplyFault::silent, 41, 5 }, FaultCase { BootCommand::writeFile, ReplyFault::none, 0, 1 },
        FaultCase { BootCommand::writeFile, ReplyFault::wrongId, 41, 5 }, FaultCase { BootCommand::writeFile, ReplyFault::wrongStatus, 41, 5 },
        FaultCase { BootCommand::writeFile, ReplyFault::shortReport, 41, 5 }, FaultCase { BootCommand::writeFile, ReplyFault::silent, 41, 5 },
        FaultCase { BootCommand::jumpAddress, ReplyFault::none, 0, 1 }, FaultCase { BootCommand::jumpAddress, ReplyFault::wrongId, 0, 1 },
        FaultCase { BootCommand::jumpAddress, ReplyFault::silent, 41, 5 },
        // Flashloader commands with tries: any spoiled reply is a failed try.
        FaultCase { BootCommand::getProperty, ReplyFault::none, 0, 1 }, FaultCase { BootCommand::getProperty, ReplyFault::wrongId, 41, 5 },
        FaultCase { BootCommand::getProperty, ReplyFault::wrongTag, 41, 5 }, FaultCase { BootCommand::getProperty, ReplyFault::wrongStatus, 41, 5 },
        FaultCase { BootCommand::getProperty, ReplyFault::shortReport, 41, 5 }, FaultCase { BootCommand::getProperty, ReplyFault::silent, 41, 5 },
        FaultCase { BootCommand::fillMemory, ReplyFault::none, 0, 1 }, FaultCase { BootCommand::fillMemory, ReplyFault::wrongTag, 41, 5 },
        FaultCase { BootCommand::fillMemory, ReplyFault::wrongStatus, 41, 5 }, FaultCase { BootCommand::fillMemory, ReplyFault::shortReport, 41, 5 },
        FaultCase { BootCommand::configureMemory, ReplyFault::wrongId, 41, 5 }, FaultCase { BootCommand::configureMemory, ReplyFault::silent, 41, 5 },
        // One try only.
        FaultCase { BootCommand::flashEraseRegion, ReplyFault::none, 0, 1 }, FaultCase { BootCommand::flashEraseRegion, ReplyFault::wrongStatus, 41, 1 },
        FaultCase { BootCommand::flashEraseRegion, ReplyFault::shortReport, 41, 1 }, FaultCase { BootCommand::flashEraseRegion, ReplyFault::silent, 41, 1 },
        // ReadMemory does not look at statuses.
        FaultCase { BootCommand::readMemory, ReplyFault::none, 0, 1 }, FaultCase { BootCommand::readMemory, ReplyFault::wrongStatus, 0, 1 },
        FaultCase { BootCommand::readMemory, ReplyFault::wrongId, 41, 1 }, FaultCase { BootCommand::readMemory, ReplyFault::wrongTag, 41, 1 },
        FaultCase { BootCommand::readMemory, ReplyFault::silent, 41, 1 },
        // WriteMemory judges its final response.
        FaultCase { BootCommand::writeMemory, ReplyFault::none, 0, 1 }, FaultCase { BootCommand::writeMemory, ReplyFault::wrongStatus, 41, 1 },
        FaultCase { BootCommand::writeMemory, ReplyFault::wrongTag, 41, 1 }, FaultCase { BootCommand::writeMemory, ReplyFault::shortReport, 41, 1 },
        FaultCase { BootCommand::writeMemory, ReplyFault::silent, 41, 1 },
        // Reset takes whatever comes back, nothing included.
        FaultCase { BootCommand::reset, ReplyFault::none, 0, 1 }, FaultCase { BootCommand::reset, ReplyFault::wrongStatus, 0, 1 },
        FaultCase { BootCommand::reset, ReplyFault::silent, 0, 1 }));

// errorStatus gets a wrong status on every reply. All five tries fail, and each leaves the same
// row with value 0.
TEST_F (Commands, FailedTriesLeaveTheirRecords)
{
    BootTree bench;
    auto& board = bench.Add (137);
    auto dev = OpenBoard (0x1FC9, 0x0135);
    sim::BootModeFaults faults;
    faults.replies[BootCommand::errorStatus] = { ReplyFault::wrongStatus, -1 };
    board.setFaults (faults);

    EXPECT_EQ (sdphost_hid_error_status (dev.get(), out.data(), in.data()), 41);
    EXPECT_EQ (RowsOf (recorder, "sdphost_hid_error_status"),
               (std::vector<std::pair<std::string, int>> (5, { "error-status report 4 Error 18,52,86,120", 0 })));

    // A closed handle fails every write at once.
    HidDevice closed;
    EXPECT_EQ (blhost_hid_reset (&closed, out.data(), in.data()), 41);
    EXPECT_TRUE (HasRow (recorder, "blhost_hid_reset", "hid_write() -1hid error Handle del dispositivo non valido.", 0));
}

// readMemory against the EEPROM-configured board returns 25 data bytes. They sit in in from offset
// 4, after the data report's four prefix bytes, and match the board's identity record.
TEST_F (Commands, ReadMemoryReportsHowManyDataBytesCame)
{
    BootTree bench;
    auto& board = bench.Add (137, 1234567, true);
    auto dev = OpenBoard (0x15A2, 0x0073);
    ASSERT_EQ (blhost_hid_fill_memory (dev.get(), out.data(), in.data(), 0x20202000, 0xC1210001), 0);
    ASSERT_EQ (blhost_hid_fill_memory (dev.get(), out.data(), in.data(), 0x20202004, 0x00000153), 0);
    ASSERT_EQ (blhost_hid_configure_memory (dev.get(), out.data(), in.data(), 0x111), 0);

    int length = -1;
    EXPECT_EQ (blhost_hid_read_memory (dev.get(), out.data(), in.data(), 25, &length), 0);
    EXPECT_EQ (length, 25);
    EXPECT_EQ (Bytes (in.begin() + 4, in.begin() + 29), sim::BootModeDevice::identityRecord (137, 1234567));

    sim::BootModeFaults faults;
    // With one spoiled reply the call still returns 0, because readMemory does not judge statuses.
    // It reports only the 12 data bytes that came.
    faults.replies[BootCommand::readMemory] = { ReplyFault::shortReport, 1 };
    board.setFaults (faults);
    EXPECT_EQ (blhost_hid_read_memory (dev.get(), out.data(), in.data(), 25, &length), 0);
    EXPECT_EQ (length, 12);
}

//==============================================================================
TEST_F (Commands, WriteMemorySendsTheRangeWithProgressRows)
{
    FirmwareFolder folder;
    const auto image = folder.Add ("image.bin", 5000);
    BootTree bench;
    auto& board = bench.Add (137, 1234567, true);
    auto dev = ConfiguredFlashloader();
    // The region is erased before the write, and the transcript is cleared so that HostReports
    // sees only the write's reports.
    ASSERT_EQ (blhost_hid_flash_erase_region (dev.get(), out.data(), in.data(), 0x60000000, 0x10000, 60000), 0);
    board.clearTranscript();

    // Five reports; step = 12 / (5000 / 1021): rounded progress 0, 2, 5, 7, 10.
    EXPECT_EQ (blhost_hid_write_memory (dev.get(), out.data(), in.data(), 0x60000000, "image.bin", 1021, 60000, 76, 88, 0, 0,
                                        folder.path().c_str()),
               0);
    // Each row names the address of the first byte it covers: the first reports 0 and 1, the
    // others one report each (0x60000000 + 2042, + 3063, + 4084).
    EXPECT_EQ (RowsOf (recorder, "firmware_upgrade"), (std::vector<std::pair<std::string, int>> {
                                                           { "blhost_hid_write_memory(1610612736,image.bin) ResultList Ok", 78 },
                                                           { "blhost_hid_write_memory(1610614778,image.bin) ResultList Ok", 81 },
                                                           { "blhost_hid_write_memory(1610615799,image.bin) ResultList Ok", 83 },
                                                           { "blhost_hid_write_memory(1610616820,image.bin) ResultList Ok", 86 } }));
    EXPECT_TRUE (HasRow (recorder, "blhost_hid_write_memory", "file_length() 5000", 0));
    EXPECT_EQ (board.flash (0x60000000, 5000), image);

    const auto commands = HostReports (board, 1);
    ASSERT_EQ (commands.size(), 1u);
    // The command carries the address 0x60000000 and the length 5000 little-endian: 5000 is
    // 0x1388, written 0x88, 0x13.
    ExpectReport (commands[0], { 1, 0, 16, 0, 0x04, 0, 0, 3, 0x00, 0x00, 0x00, 0x60, 0x88, 0x13, 0, 0, 0, 0, 0, 0 });
    const auto data = HostReports (board, 2);
    ASSERT_EQ (data.size(), 5u);
    // Four full reports carry 4 × 1021 = 4084 bytes, leaving 5000 − 4084 = 916 = 0x0394. The
    // report's bytes 2 and 3 therefore read 0x94, 0x03.
    EXPECT_EQ (Bytes (data[4].begin(), data[4].begin() + 4), (Bytes { 2, 0, 0x94, 0x03 })) << "the last report holds 916 bytes";

    // Ranges: the tail from 4096, the head up to 4096; no progress rows when from equals to.
    LogRecorder::Clear();
    ASSERT_EQ (blhost_hid_flash_erase_region (dev.get(), out.data(), in.data(), 0x60010000, 0x10000, 60000), 0);
    board.clearTranscript();
    // Starting at 4096 with an end of 0 means up to the file end: 5000 − 4096 = 904 bytes. That
    // fits one 1021-byte report, and with progress from 90 to 90 no firmware_upgrade row is
    // written.
    EXPECT_EQ (blhost_hid_write_memory (dev.get(), out.data(), in.data(), 0x60011000, "image.bin", 1021, 60000, 90, 90, 4096, 0,
                                        folder.path().c_str()),
               0);
    EXPECT_EQ (board.flash (0x60011000, 904), Bytes (image.begin() + 4096, image.end()));
    EXPECT_EQ (HostReports (board, 2).size(), 1u);
    EXPECT_TRUE (RowsOf (recorder, "firmware_upgrade").empty());

    // Empty and out-of-file ranges are refused before anything is sent.
    board.clearTranscript();

    // {4096,4096} and {5000,0} are empty, {0,6000} ends past the 5000-byte file, and {6000,0}
    // starts past it. Each returns 1, and the transcript check below proves nothing reached the
    // board.
    for (const auto& range : { std::pair<std::uint32_t, std::uint32_t> { 4096, 4096 }, { 0, 6000 }, { 5000, 0 }, { 6000, 0 } })
        EXPECT_EQ (blhost_hid_write_memory (dev.get(), out.data(), in.data(), 0x60020000, "image.bin", 1021, 60000, 0, 0, range.first,
                                            range.second, folder.path().c_str()),
                   1);

    EXPECT_TRUE (board.transcript().empty());
    // A missing file also returns 1 and logs its path, again before any report.
    EXPECT_EQ (blhost_hid_write_memory (dev.get(), out.data(), in.data(), 0x60020000, "missing.bin", 1021, 60000, 0, 0, 0, 0,
                                        folder.path().c_str()),
               1);
    EXPECT_TRUE (HasRow (recorder, "blhost_hid_write_memory", "file_to_send.is_open error path missing.bin", 0));
    EXPECT_TRUE (board.violations().empty());
}

// The first reply of a write says whether the flashloader takes the data: one that refuses the
// command ends the write before any data go, checked or not (a refused register write resets
// nothing). A first reply that never came still lets the unchecked write send its data.
TEST_F (Commands, AWriteTheFlashloaderRefusesFailsBeforeItsData)
{
    // reportsSent counts every report the peer took, the command and any data report. timeoutMs is
    // the one time-out every write and read must use.
    struct Case
    {
        const char* name;
        bool checked;
        std::vector<std::vector<Bytes>> script;   // replies per report: the command, then the data report
        int result;
        std::size_t reportsSent;
        int timeoutMs;
    };

    // refused differs from good only in its status low byte. otherTag copies good but puts 0xA7 at
    // byte 4, the byte Property replies carry there.
    const Bytes refused = Generic (4, 10200);
    const Bytes good = Generic (4);
    Bytes otherTag = good;
    otherTag[4] = 0xA7;

    // A data report that should not have gone is still taken in by the script's last entry.
    const std::vector<Case> cases {
        { "checked, taken", true, { { good }, { good } }, 0, 2, 20000 },
        { "checked, refused", true, { { refused }, {} }, 41, 1, 20000 },
        { "checked, answered with another tag", true, { { otherTag }, {} }, 41, 1, 20000 },
        { "unchecked, taken", false, { { good }, {} }, 0, 2, 45000 },
        { "unchecked, refused", false, { { refused }, {} }, 41, 1, 45000 },
        { "unchecked, no first reply", false, { {}, {} }, 41, 2, 45000 },
    };

    FirmwareFolder folder;
    // The four-byte file fits one data report, so a write sends at most two reports.
    folder.Write ("register.bin", { 1, 0, 0, 0x80 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LogRecorder::Clear();
        take_firmware_timeouts();
        ScriptedPeer peer (c.script);
        // The checked write uses the caller's 20000 ms. The cases expect the unchecked write to
        // use 45000 even though 20000 is passed.
        const int result = c.checked ? blhost_hid_write_memory (peer.device.get(), out.data(), in.data(), 0x401C0004, "register.bin", 1021,
                                                                20000, 0, 0, 0, 0, folder.path().c_str())
                                     : blhost_hid_write_memory_without_check (peer.device.get(), out.data(), in.data(), 0x401C0004,
                                                                              "register.bin", 1021, 20000, 0, 0, 0, 0, folder.path().c_str());
        peer.Join();

        EXPECT_EQ (result, c.result);
        EXPECT_EQ (peer.received.size(), c.reportsSent) << "the command, then the data report only when it may go";
        EXPECT_EQ (Runs (take_firmware_timeouts()), std::vector<int> { c.timeoutMs });

        // Only the cases that stopped after the command report must leave a row starting with
        // "write memory refused". The unanswered unchecked case sent its data and failed later.
        if (c.result != 0 && c.reportsSent == 1)
        {
            const auto rows = RowsOf (recorder, c.checked ? "blhost_hid_write_memory" : "blhost_hid_write_memory_without_check");
            EXPECT_TRUE (std::any_of (rows.begin(), rows.end(), [] (const auto& r) { return r.first.rfind ("write memory refused", 0) == 0; }))
                << "the refusal is logged";
        }
    }
}

// An end of 0 means up to the file end. The report counts are ceil(69999 / 1021) = 69, ceil(4997 /
// 16) = 313 with 5 bytes in the last report, 70 of 1000 bytes, and one report of 1000 bytes.
TEST_F (Commands, WriteMemorySendsEveryByteOfALongRangeInOrder)
{
    // Ranges of many reports, with ends that fall inside a report: each report carries the next
    // packet of the range and the last one the rest.
    struct Case
    {
        int packetSize;
        std::uint32_t first, end;
    };

    FirmwareFolder folder;
    const auto image = folder.Add ("image.bin", 70000);
    BootTree bench;
    auto& board = bench.Add (137, 1234567, true);
    auto dev = ConfiguredFlashloader();
    std::uint32_t address = 0x60000000;

    for (const auto& c : { Case { 1021, 1, 0 }, Case { 16, 3, 5000 }, Case { 1000, 0, 70000 }, Case { 1021, 69000, 0 } })
    {
        SCOPED_TRACE (std::to_string (c.packetSize) + " [" + std::to_string (c.first) + "," + std::to_string (c.end) + ")");
        const auto end = c.end == 0 ? static_cast<std::uint32_t> (image.size()) : c.end;
        const Bytes range (image.begin() + c.first, image.begin() + end);
        // Each case erases 0x20000 bytes at a new address, and the address then moves on by
        // 0x20000, so no case writes over flash that another case wrote.
        ASSERT_EQ (blhost_hid_flash_erase_region (dev.get(), out.data(), in.data(), address, 0x20000, 60000), 0);
        board.clearTranscript();

        EXPECT_EQ (blhost_hid_write_memory (dev.get(), out.data(), in.data(), address, "image.bin", c.packetSize, 60000, 0, 0, c.first,
                                            c.end, folder.path().c_str()),
                   0);

        Bytes sent;
        const auto data = HostReports (board, 2);
        EXPECT_EQ (data.size(), (range.size() + static_cast<std::size_t> (c.packetSize) - 1) / static_cast<std::size_t> (c.packetSize));

        for (std::size_t i = 0; i < data.size(); ++i)
        {
            // A data report holds its length little-endian in bytes 2 and 3, and its data from
            // byte 4.
            const std::size_t length = data[i][2] | data[i][3] << 8;
            EXPECT_EQ (length, std::min<std::size_t> (static_cast<std::size_t> (c.packetSize), range.size() - sent.size()));
            sent.insert (sent.end(), data[i].begin() + 4, data[i].begin() + 4 + static_cast<std::ptrdiff_t> (length));
        }

        EXPECT_EQ (sent, range);
        EXPECT_EQ (board.flash (address, range.size()), range);
        address += 0x20000;
    }

    EXPECT_TRUE (board.violations().empty());
}

// With no board on the bench, the check tries five times with 2000 ms pauses and returns 45. The
// rows show the vid and pid in decimal: 0x1FC9 is 8137 and 0x0135 is 309.
TEST_F (Commands, PresenceWaitsFiveTimesTwoSeconds)
{
    BootTree bench;
    EXPECT_EQ (check_vid_pid_connected (0x1FC9, 0x0135), 45);
    EXPECT_EQ (take_firmware_pauses(), std::vector<int> (5, 2000));
    EXPECT_EQ (RowsOf (recorder, "check_vid_pid_connected"),
               (std::vector<std::pair<std::string, int>> (5, { "connected 0 devices with vid 8137 and pid 309", 0 })));

    HANDLE handle = 5;
    // open_vid_pid returns 0 even when nothing is found. It overwrites the 5 with
    // INVALID_HANDLE_VALUE, so callers must check the handle, not the result.
    EXPECT_EQ (open_vid_pid (&handle, 0x1FC9, 0x0135), 0);
    EXPECT_EQ (handle, INVALID_HANDLE_VALUE);

    bench.Add (182);
    // Once device 182 is on the bench, pid 0x0145 is found at the first check and opens to a valid
    // handle.
    EXPECT_EQ (check_vid_pid_connected (0x1FC9, 0x0145), 0);
    EXPECT_EQ (open_vid_pid (&handle, 0x1FC9, 0x0145), 0);
    EXPECT_NE (handle, INVALID_HANDLE_VALUE);
    HidDevice owner (handle);
}

//==============================================================================
TEST (IdentityRecord, Crc32Mpeg2AndRecords)
{
    const std::string check = "123456789";
    // This checks crc32Mpeg2 on the nine ASCII digits before any records are built.
    EXPECT_EQ (crc32Mpeg2 (reinterpret_cast<const std::uint8_t*> (check.data()), check.size()), 0x0376E6E7u);

    struct Record
    {
        std::size_t length;
        int code;
        std::uint64_t serial;
        std::uint32_t crc;
    };

    const std::vector<Record> records { { 25, 137, 42, 0xA73599FE }, { 29, 187, 9876543210ull, 0x1EF026D0 }, { 33, 183, 1, 0xB9E50D16 } };

    for (const auto& r : records)
    {
        // Each record puts the code in byte 0 and the serial little-endian in bytes 8 to 15. The
        // expected CRC is taken while the record's last four bytes are still zero.
        Bytes record (r.length, 0);
        record.at (0) = static_cast<std::uint8_t> (r.code);

        for (int i = 0; i < 8; ++i)
            record[static_cast<std::size_t> (8 + i)] = static_cast<std::uint8_t> (r.serial >> (8 * i));

        EXPECT_EQ (crc32Mpeg2 (record.data(), record.size()), r.crc);
        // eeprom_record_length gives 25 for code 137, 29 for 187 and 33 for 183, matching each
        // record's length.
        EXPECT_EQ (eeprom_record_length (r.code), r.length);

        for (int i = 0; i < 4; ++i)
            record[r.length - 4 + static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (r.crc >> (8 * i));

        // The CRC is stored little-endian in the last four bytes. The record must be accepted as
        // it is, and rejected once one bit of byte 3 is flipped.
        EXPECT_TRUE (eeprom_record_valid (record.data(), record.size()));
        record[3] ^= 1;
        EXPECT_FALSE (eeprom_record_valid (record.data(), record.size()));
    }

    // Serial text is padded with zeros to seven digits. The nine-digit serial shows that longer
    // numbers are written in full, not cut.
    EXPECT_EQ (eeprom_serial_text (0), "0000000");
    EXPECT_EQ (eeprom_serial_text (42), "0000042");
    EXPECT_EQ (eeprom_serial_text (123456789), "123456789");
}
