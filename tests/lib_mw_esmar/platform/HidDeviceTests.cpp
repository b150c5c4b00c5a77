/*
 * Tests HidDevice's reports and enumeration on Linux. Most tests put a HidDevice on one end of a
 * SOCK_SEQPACKET socket pair and play the device on the other. They check that each write sends
 * one 1025-byte report, that each read returns one message, and how time-outs behave. They also
 * check the texts left in lastError. The enumeration tests build a fake device tree of hidraw
 * entries and check counting, number order and that no descriptor is left open. The last test
 * checks that a socket node is connected as a device.
 */
#include "FakeDeviceTree.h"
#include "PlatformTestSupport.h"
#include "platform/HidDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

using calyra::sim::FakeDeviceTree;
using calyra::testing::MillisecondsSince;
using Bytes = std::vector<std::uint8_t>;

namespace
{
/** A HidDevice on one end of a packet socket pair; the test plays the device on the other. */
class HidOnSocketPair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int ends[2] = { -1, -1 };
        // SEQPACKET keeps message boundaries, so one send is one report and one recv gets exactly
        // one.
        ASSERT_EQ (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        device = std::make_unique<HidDevice> (ends[0]);
        // The test owns this end and closes it in TearDown.
        peer = ends[1];
    }

    void TearDown() override
    {
        // A test that closed the peer itself sets it to -1 so it is not closed twice.
        if (peer >= 0)
            ::close (peer);
    }

    /** One report as the device received it. */
    Bytes ReceiveReport()
    {
        // 4096 bytes is more than any report these tests send (at most 1025), so a report is never
        // cut; an error or an empty message gives an empty result.
        Bytes report (4096);
        const auto count = ::recv (peer, report.data(), report.size(), 0);
        report.resize (count > 0 ? static_cast<std::size_t> (count) : 0);
        return report;
    }

    std::unique_ptr<HidDevice> device;
    int peer = -1;
};

// Also counts ".", ".." and the directory's own descriptor, but these are the same on every call,
// so a before-and-after comparison still shows leaks.
int OpenDescriptorCount()
{
    int count = 0;

    if (DIR* directory = ::opendir ("/proc/self/fd"))
    {
        while (::readdir (directory) != nullptr)
            ++count;

        ::closedir (directory);
    }

    return count;
}

// Comparing inodes shows which node a handle was opened on; 0 means the stat failed.
ino_t InodeOf (int handle)
{
    struct stat status {};
    return ::fstat (handle, &status) == 0 ? status.st_ino : 0;
}

ino_t InodeOf (const std::string& path)
{
    struct stat status {};
    return ::stat (path.c_str(), &status) == 0 ? status.st_ino : 0;
}
} // namespace

// Bytes 0xA0 to 0xB3 are all nonzero, so the count of zeros from index 20 checks only the padding:
// 1025 - 20 = 1005.
TEST_F (HidOnSocketPair, AShortWriteGoesOutAsAZeroFilledReportOf1025Bytes)
{
    Bytes data (20);

    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t> (0xA0 + i);

    EXPECT_EQ (HidDevice::hid_write (device.get(), data.data(), data.size(), 1000), 1025);

    const auto report = ReceiveReport();
    ASSERT_EQ (report.size(), 1025u);
    EXPECT_TRUE (std::equal (data.begin(), data.end(), report.begin()));
    EXPECT_EQ (std::count (report.begin() + 20, report.end(), 0), 1005);
    EXPECT_EQ (device->lastError(), "");
}

TEST_F (HidOnSocketPair, AnOversizedWriteSendsOnlyTheFirst1025Bytes)
{
    Bytes data (3000);

    // Values 1 to 251, never 0, so leftovers of this report would show in the zero-filled one that
    // follows.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t> (i % 251 + 1);

    EXPECT_EQ (HidDevice::hid_write (device.get(), data.data(), data.size(), 1000), 1025);
    EXPECT_EQ (ReceiveReport(), Bytes (data.begin(), data.begin() + 1025));

    // A short report after a full one is zero-filled again: nothing of the full one shows.
    const Bytes shortData { 7, 8, 9 };
    Bytes expected (1025, 0);
    std::copy (shortData.begin(), shortData.end(), expected.begin());
    EXPECT_EQ (HidDevice::hid_write (device.get(), shortData.data(), shortData.size(), 1000), 1025);
    EXPECT_EQ (ReceiveReport(), expected);
}

TEST_F (HidOnSocketPair, WriteRefusesBadArgumentsAndAClosedHandle)
{
    const std::uint8_t byte = 1;

    // A null buffer and a zero length both leave the same text.
    EXPECT_EQ (HidDevice::hid_write (device.get(), nullptr, 10, 100), -1);
    EXPECT_EQ (device->lastError(), "Buffer di dati non valido o lunghezza zero.");
    EXPECT_EQ (HidDevice::hid_write (device.get(), &byte, 0, 100), -1);
    EXPECT_EQ (device->lastError(), "Buffer di dati non valido o lunghezza zero.");

    // The first close returns nonzero and leaves INVALID_HANDLE_VALUE, which the later calls then
    // meet.
    EXPECT_NE (HidDevice::hid_close (device.get()), 0);
    EXPECT_EQ (device->getHandle(), INVALID_HANDLE_VALUE);

    EXPECT_EQ (HidDevice::hid_write (device.get(), &byte, 1, 100), -1);
    EXPECT_EQ (device->lastError(), "Handle del dispositivo non valido.");

    std::uint8_t buffer[16];
    // The read on the closed handle reports strerror(EBADF) after its prefix.
    EXPECT_EQ (HidDevice::hid_read_timeout (device.get(), buffer, sizeof (buffer), 100), -1);
    EXPECT_EQ (device->lastError(), "Errore di scrittura: Bad file descriptor");

    EXPECT_EQ (HidDevice::hid_close (device.get()), 0) << "a second close has nothing to close";
}

TEST_F (HidOnSocketPair, AReadReturnsOneReportUpToTheLengthAskedFor)
{
    Bytes sent (64);

    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t> (i);

    ASSERT_EQ (::send (peer, sent.data(), sent.size(), 0), 64);
    // Two messages queued before any read.
    ASSERT_EQ (::send (peer, sent.data(), 8, 0), 8);

    std::array<std::uint8_t, 1016> buffer {};
    // The buffer has room for both messages, but only the first one's 64 bytes come back.
    EXPECT_EQ (HidDevice::hid_read_timeout (device.get(), buffer.data(), static_cast<int> (buffer.size()), 1000), 64);
    EXPECT_TRUE (std::equal (sent.begin(), sent.end(), buffer.begin()));
    EXPECT_EQ (HidDevice::hid_read_timeout (device.get(), buffer.data(), static_cast<int> (buffer.size()), 1000), 8);
}

TEST_F (HidOnSocketPair, ASilentDeviceTimesOutWithoutChangingTheText)
{
    const std::uint8_t byte = 1;
    // The zero-length write sets a known error text, which the timed-out read must leave as it is.
    HidDevice::hid_write (device.get(), &byte, 0, 100);
    const auto before = device->lastError();

    std::array<std::uint8_t, 1016> buffer {};
    const auto start = std::chrono::steady_clock::now();

    EXPECT_EQ (HidDevice::hid_read_timeout (device.get(), buffer.data(), static_cast<int> (buffer.size()), 150), -1);
    // Ten milliseconds below the 150 asked for, to allow for clock granularity.
    EXPECT_GE (MillisecondsSince (start), 140);
    EXPECT_EQ (device->lastError(), before);

    // Nothing of the timed-out read is left behind: the next report is read whole.
    ASSERT_EQ (::send (peer, "abc", 3, 0), 3);
    EXPECT_EQ (HidDevice::hid_read_timeout (device.get(), buffer.data(), static_cast<int> (buffer.size()), 1000), 3);
}

TEST_F (HidOnSocketPair, ADeviceThatNeverTakesReportsTimesTheWriteOut)
{
    const std::uint8_t byte = 7;
    int result = 0;

    // The socket's buffer fills after some reports; then the write must give up in time.
    for (int i = 0; i < 100000 && result != -1; ++i)
        result = HidDevice::hid_write (device.get(), &byte, 1, 30);

    EXPECT_EQ (result, -1);
    EXPECT_EQ (device->lastError(), "Timeout o errore nell'operazione di scrittura.");
}

TEST_F (HidOnSocketPair, ADeviceThatGoesAwayFailsTheRead)
{
    ::close (peer);
    peer = -1;

    std::uint8_t buffer[16];
    // The read's text ends with strerror(ENODEV), and the write's below ends with EPIPE's number.
    EXPECT_EQ (HidDevice::hid_read_timeout (device.get(), buffer, sizeof (buffer), 1000), -1);
    EXPECT_EQ (device->lastError(), "Errore di scrittura: No such device");

    const std::uint8_t byte = 1;
    EXPECT_EQ (HidDevice::hid_write (device.get(), &byte, 1, 1000), -1);
    EXPECT_EQ (device->lastError(), "Errore di scrittura: " + std::to_string (EPIPE));
}

TEST_F (HidOnSocketPair, AReadAndAWriteRunAtTheSameTime)
{
    // The read waits for the device's answer while the write that provokes it goes out: the two
    // directions have separate locks.
    int readResult = 0;
    std::array<std::uint8_t, 1016> answer {};

    // The read starts first with a 10-second time-out, and it must still be waiting when the reply
    // arrives.
    std::thread reader ([&] {
        readResult = HidDevice::hid_read_timeout (device.get(), answer.data(), static_cast<int> (answer.size()), 10000);
    });

    const Bytes command { 0x01, 0x02, 0x03 };
    EXPECT_EQ (HidDevice::hid_write (device.get(), command.data(), command.size(), 1000), 1025);

    const auto report = ReceiveReport();
    ASSERT_EQ (report.size(), 1025u);
    // The reply is sent only after the write's report has arrived, so the read can finish only
    // after the write has.
    const std::uint8_t reply[5] = { 0x03, 0xA0, 0x12, 0x34, 0x56 };
    ASSERT_EQ (::send (peer, reply, sizeof (reply), 0), 5);

    reader.join();
    EXPECT_EQ (readResult, 5);
    EXPECT_TRUE (std::equal (reply, reply + 5, answer.begin()));
}

TEST (HidEnumeration, CountsAndOpensPresentInterfacesInNumberOrder)
{
    FakeDeviceTree tree;
    ASSERT_TRUE (tree.isValid());
    const auto roots = tree.roots();

    // The node numbers are out of order on purpose: by name "hidraw10" sorts before "hidraw2", by
    // number after it.
    ASSERT_TRUE (tree.addHidraw (10, 0x1FC9, 0x0135));
    ASSERT_TRUE (tree.addHidraw (2, 0x1FC9, 0x0135));
    ASSERT_TRUE (tree.addHidraw (0, 0x15A2, 0x0073));
    ASSERT_TRUE (tree.addHidraw (4, 0x1FC9, 0x0145));
    // The node for entry 5 cannot be opened, so 0x1FC9:0x0135 counts 2 and not 3.
    ASSERT_TRUE (tree.addHidraw (5, 0x1FC9, 0x0135, roots.dev_root + "/gone")); // its node cannot be opened

    const int descriptorsBefore = OpenDescriptorCount();

    EXPECT_EQ (HidDevice::getNumDfuConnected (roots, 0x1FC9, 0x0135), 2);
    EXPECT_EQ (HidDevice::getNumDfuConnected (roots, 0x15A2, 0x0073), 1);
    EXPECT_EQ (HidDevice::getNumDfuConnected (roots, 0x1FC9, 0x0146), 0);
    EXPECT_EQ (OpenDescriptorCount(), descriptorsBefore) << "counting leaves nothing open";

    // The handles come back open, and the caller must close them.
    const auto handles = HidDevice::hid_enumerate (roots, 0x1FC9, 0x0135);
    ASSERT_EQ (handles.size(), 2u);
    // Entry 2 comes before entry 10, so the order is numeric.
    EXPECT_EQ (InodeOf (handles[0]), InodeOf (roots.dev_root + "/hidraw2"));
    EXPECT_EQ (InodeOf (handles[1]), InodeOf (roots.dev_root + "/hidraw10"));

    for (const auto h : handles)
        ::close (h);

    {
        HidDevice opened (HidDevice::hid_open (roots, 0x1FC9, 0x0135));
        ASSERT_NE (opened.getHandle(), INVALID_HANDLE_VALUE);
        EXPECT_EQ (InodeOf (opened.getHandle()), InodeOf (roots.dev_root + "/hidraw2")) << "the first in number order";
    }

    // An unknown product id opens nothing and leaves no descriptor behind.
    EXPECT_EQ (HidDevice::hid_open (roots, 0x1FC9, 0x9999), INVALID_HANDLE_VALUE);
    EXPECT_EQ (OpenDescriptorCount(), descriptorsBefore);

    tree.removeHidraw (2);
    // Only entry 10 is left; a first root pointing at a missing folder finds nothing at all.
    EXPECT_EQ (HidDevice::getNumDfuConnected (roots, 0x1FC9, 0x0135), 1);
    EXPECT_EQ (HidDevice::getNumDfuConnected (platform_roots { tree.root() + "/nowhere", roots.dev_root }, 0x1FC9, 0x0135), 0);
}

TEST (HidEnumeration, TheProcessContextHoldsNoDevice)
{
    // instance returns the same object every time, one that holds no handle and has no error text.
    auto& context = HidDevice::instance();
    EXPECT_EQ (&context, &HidDevice::instance());
    EXPECT_EQ (context.getHandle(), INVALID_HANDLE_VALUE);
    EXPECT_EQ (context.lastError(), "");
    EXPECT_EQ (hid_utf16_to_utf8 (u"MCU-Flashloader"), "MCU-Flashloader");
}

// A node that is a packet socket stands for a simulated device: it is connected, one message is
// one report, and the device closing its end is an unplug.
TEST (HidEnumeration, ASocketNodeIsConnectedAsAPacketDevice)
{
    FakeDeviceTree tree;
    const auto socketPath = tree.root() + "/boot.sock";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path, with its terminating zero, must fit in sun_path.
    ASSERT_LT (socketPath.size(), sizeof (address.sun_path));
    std::memcpy (address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int listener = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_EQ (::bind (listener, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (listener, 4), 0);
    // The entry's node path is the listening socket.
    ASSERT_TRUE (tree.addHidraw (3, 0x1FC9, 0x0135, socketPath));

    HidDevice device (HidDevice::hid_open (tree.roots(), 0x1FC9, 0x0135));
    ASSERT_NE (device.getHandle(), INVALID_HANDLE_VALUE);
    // Opening the node connected to the listener, so a connection is waiting to be accepted.
    const int peer = ::accept (listener, nullptr, nullptr);
    ASSERT_GE (peer, 0);

    const std::uint8_t command[] = { 1, 5, 5 };
    EXPECT_EQ (HidDevice::hid_write (&device, command, sizeof (command), 1000), 1025);
    Bytes received (2048);
    // Three bytes written arrive as one 1025-byte message.
    EXPECT_EQ (::recv (peer, received.data(), received.size(), 0), 1025);

    const std::uint8_t reply[] = { 3, 0x12, 0x34, 0x34, 0x12 };
    ::send (peer, reply, sizeof (reply), 0);
    Bytes in (65);
    // The buffer has room for 65 bytes, but the read returns the 5 of the single message.
    EXPECT_EQ (HidDevice::hid_read_timeout (&device, in.data(), 65, 1000), 5) << "one message, one report";
    EXPECT_EQ (in[0], 3);

    // Unplugged: the read fails at once, and a write does not kill the process with SIGPIPE.
    ::close (peer);
    EXPECT_EQ (HidDevice::hid_read_timeout (&device, in.data(), 65, 1000), -1);
    EXPECT_FALSE (device.lastError().empty());
    EXPECT_EQ (HidDevice::hid_write (&device, command, sizeof (command), 1000), -1);

    // Counting connects and lets go again.
    EXPECT_EQ (HidDevice::getNumDfuConnected (tree.roots(), 0x1FC9, 0x0135), 1);
    ::close (listener);
}
