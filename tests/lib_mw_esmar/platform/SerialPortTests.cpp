/*
 * Exercises SerialPort against a pseudo-terminal: the port opens the slave side while the test
 * reads and writes the master side, and a fake device tree supplies the paths for the opening
 * failures. The fixture owns one PseudoTerminal per test. Its helpers poll the port or the master
 * with WaitUntil until a byte count has arrived, and probe how many bytes wait on the slave. The
 * tests check the termios settings after opening, each lastError text, exclusive opening, idle
 * reads that return at once, the write timeout, hang-up, flushing, and use from two threads at
 * once.
 */
#include "FakeDeviceTree.h"
#include "PlatformTestSupport.h"
#include "PseudoTerminal.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using calyra::sim::FakeDeviceTree;
using calyra::sim::PseudoTerminal;
using calyra::testing::MillisecondsSince;
using calyra::testing::WaitUntil;
using Bytes = std::vector<std::uint8_t>;

namespace
{
// Each test gets a fresh pseudo-terminal pair, so bytes and exclusive flags never carry over
// between tests.
class SerialPortOnPty : public ::testing::Test
{
protected:
    // An assertion in SetUp stops the test body, so no test runs on a pair that failed to open.
    void SetUp() override { ASSERT_TRUE (pty.isOpen()); }

    /** Reads from the port until count bytes came or the deadline passed. */
    Bytes ReadFromPort (SerialPort& port, std::size_t count)
    {
        Bytes received;
        // received collects data across polls. Stopping on n < 0 ends the wait at once when the
        // port fails, instead of after the ten-second deadline. If the deadline passes, the
        // shorter vector is returned, so the comparison shows what did arrive.
        WaitUntil ([&] {
            std::uint8_t buffer[256];
            const int n = port.read (buffer, sizeof (buffer));

            if (n > 0)
                received.insert (received.end(), buffer, buffer + n);

            return n < 0 || received.size() >= count;
        });
        return received;
    }

    Bytes ReadFromMaster (std::size_t count)
    {
        Bytes received;
        // The loop ends once at least count bytes have been gathered into received or the master
        // read reports failure.
        WaitUntil ([&] { return pty.readAvailable (received) < 0 || received.size() >= count; });
        return received;
    }

    // FIONREAD reports the bytes waiting in the slave's input queue. An ioctl failure is ignored,
    // and the result then stays 0.
    int SlaveInputQueued()
    {
        int queued = 0;
        ::ioctl (pty.slaveHandle(), FIONREAD, &queued);
        return queued;
    }

    PseudoTerminal pty;
};
} // namespace

TEST_F (SerialPortOnPty, OpensRawAt115200EightNOneWithoutFlowControl)
{
    SerialPort port (pty.slavePath());

    ASSERT_TRUE (port.isOpen()) << port.lastError();
    EXPECT_EQ (port.lastError(), "");

    termios settings {};
    ASSERT_EQ (::tcgetattr (pty.slaveHandle(), &settings), 0);
    EXPECT_EQ (::cfgetispeed (&settings), B115200);
    EXPECT_EQ (::cfgetospeed (&settings), B115200);
    EXPECT_EQ (settings.c_cflag & CSIZE, static_cast<tcflag_t> (CS8));
    // The port must use no parity, one stop bit and no hardware flow control.
    EXPECT_EQ (settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // No software flow control and no carriage-return translation, so bytes such as 0x11, 0x13 and
    // 0x0D reach the reader unchanged.
    EXPECT_EQ (settings.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    // Non-canonical mode with no echo and no signal characters: input is not held back for lines
    // and is never echoed back to the master.
    EXPECT_EQ (settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ (settings.c_oflag & OPOST, 0u);
    EXPECT_EQ (settings.c_cc[VMIN], 1);
    EXPECT_EQ (settings.c_cc[VTIME], 0);
}

// Each case checks the constructor's failure text and then checks that read, write and flush on
// the closed port fail.
TEST (SerialPortOpen, FailuresGiveTheirTextsAndLeaveThePortClosed)
{
    FakeDeviceTree tree;
    ASSERT_TRUE (tree.isValid());
    const auto dev = tree.roots().dev_root;

    // A regular file opens but is no terminal.
    { const int fd = ::open ((dev + "/ttyFILE").c_str(), O_CREAT | O_WRONLY, 0600); ASSERT_GE (fd, 0); ::close (fd); }
    // A directory under the device root cannot be opened as a port, which gives the generic
    // opening text.
    ASSERT_EQ (::mkdir ((dev + "/ttyDIR").c_str(), 0700), 0);

    const struct
    {
        std::string name;
        std::string text;
    } cases[] = {
        { "ttyACM9", "Serial port " + dev + "/ttyACM9 not found" },
        { dev + "/ttyACM7", "Serial port " + dev + "/ttyACM7 not found" },   // absolute names are kept
        { "ttyDIR", "Unknown error opening serial port" },
        { "ttyFILE", "Failed to get current serial parameters" },
    };

    for (const auto& c : cases)
    {
        // The second argument is the directory that relative names are resolved in. The second
        // case shows that an absolute name is used as it stands.
        SerialPort port (c.name, dev);
        EXPECT_FALSE (port.isOpen()) << c.name;
        EXPECT_EQ (port.lastError(), c.text) << c.name;

        std::uint8_t byte = 0;
        EXPECT_EQ (port.read (&byte, 1), -1);
        EXPECT_EQ (port.lastError(), "Port is not open");
        EXPECT_EQ (port.write (&byte, 1), -1);
        EXPECT_FALSE (port.flush());
        EXPECT_EQ (port.lastError(), "Port is not open") << "flush of a closed port leaves the text";
    }
}

// While one port holds the path, a second one on the same path fails to open. After the first is
// destroyed, a third one opens.
TEST_F (SerialPortOnPty, ASecondPortOnTheSamePathIsRefusedUntilTheFirstCloses)
{
    {
        SerialPort first (pty.slavePath());
        ASSERT_TRUE (first.isOpen());

        SerialPort second (pty.slavePath());
        EXPECT_FALSE (second.isOpen());
        EXPECT_EQ (second.lastError(), "Unknown error opening serial port");
    }

    // The exclusive flag must not outlive the port while the simulator keeps the tty open.
    SerialPort again (pty.slavePath());
    EXPECT_TRUE (again.isOpen()) << again.lastError();
}

// The failed write leaves the "Null buffer" text. Then 100 reads with no data must each return 0
// and take under two seconds in total, and a read that returns 0 must not overwrite the text.
TEST_F (SerialPortOnPty, AnIdleReadReturnsZeroAtOnceAndKeepsTheText)
{
    SerialPort port (pty.slavePath());
    ASSERT_TRUE (port.isOpen());

    std::uint8_t buffer[64];
    EXPECT_EQ (port.write (nullptr, 1), -1); // leaves a text to keep
    const auto start = std::chrono::steady_clock::now();

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (port.read (buffer, sizeof (buffer)), 0);

    EXPECT_LT (MillisecondsSince (start), 2000);
    EXPECT_EQ (port.lastError(), "Null buffer");
}

TEST_F (SerialPortOnPty, BytesWrittenOnTheMasterArriveAlsoWhenSplitOverTwoWrites)
{
    SerialPort port (pty.slavePath());
    ASSERT_TRUE (port.isOpen());

    const Bytes whole { 0x7E, 0x11, 0x13, 0x0A, 0x0D, 0x03, 0x7E }; // flow-control and line characters pass untouched
    ASSERT_TRUE (pty.writeAll (whole, 1000));
    // Polls until all seven bytes arrive, then compares them in order.
    EXPECT_EQ (ReadFromPort (port, whole.size()), whole);

    ASSERT_TRUE (pty.writeAll (Bytes { 0x7E, 0x01, 0x02 }, 1000));
    EXPECT_EQ (ReadFromPort (port, 3), (Bytes { 0x7E, 0x01, 0x02 }));
    ASSERT_TRUE (pty.writeAll (Bytes { 0x03, 0x7E }, 1000));
    EXPECT_EQ (ReadFromPort (port, 2), (Bytes { 0x03, 0x7E }));
}

TEST_F (SerialPortOnPty, BytesWrittenOnThePortArriveOnTheMaster)
{
    SerialPort port (pty.slavePath());
    ASSERT_TRUE (port.isOpen());

    // A 3000-byte frame with the pattern i * 7, truncated to a byte, so lost or reordered bytes
    // show. For example, i = 37 gives 259, stored as 3.
    Bytes frame (3000);

    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t> (i * 7);

    EXPECT_EQ (port.write (frame.data(), static_cast<std::uint32_t> (frame.size())), static_cast<int> (frame.size()));
    EXPECT_EQ (ReadFromMaster (frame.size()), frame);
}

TEST_F (SerialPortOnPty, SizeZeroAndNullBufferTexts)
{
    SerialPort port (pty.slavePath());
    ASSERT_TRUE (port.isOpen());
    std::uint8_t buffer[8] = {};

    const struct
    {
        const char* what;
        int result;
        const char* text;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        int (*call) (SerialPort&, std::uint8_t*);
    } cases[] = {
        { "read size 0", 0, "bufferSize size 0", [] (SerialPort& p, std::uint8_t* b) { return p.read (b, 0); } },
        { "write size 0", 0, "bufferSize size 0", [] (SerialPort& p, std::uint8_t* b) { return p.write (b, 0); } },
        { "read null", -1, "Null buffer", [] (SerialPort& p, std::uint8_t*) { return p.read (nullptr, 8); } },
        { "write null", -1, "Null buffer", [] (SerialPort& p, std::uint8_t*) { return p.write (nullptr, 8); } },
    };

    for (const auto& c : cases)
    {
        // Size 0 returns 0 and null returns -1, and each sets its own text.
        EXPECT_EQ (c.call (port, buffer), c.result) << c.what;
        EXPECT_EQ (port.lastError(), c.text) << c.what;
    }

    EXPECT_TRUE (port.isOpen()) << "a failing call leaves the port open";
}

TEST_F (SerialPortOnPty, AWriteTheMasterNeverTakesTimesOutAfterOneSecond)
{
    SerialPort port (pty.slavePath());
    ASSERT_TRUE (port.isOpen());

    // With no one reading the master, one mebibyte fills the pty buffer, so the write cannot
    // finish. It must return 0, not -1, after about one second (at least 950 ms).
    const Bytes large (1 << 20, 0x55);
    const auto start = std::chrono::steady_clock::now();

    EXPECT_EQ (port.write (large.data(), static_cast<std::uint32_t> (large.size())), 0);
    const auto elapsed = MillisecondsSince (start);

    EXPECT_EQ (port.lastError(), "Write timed out");
    EXPECT_GE (elapsed, 950);
    EXPECT_LT (elapsed, 5000);
}

TEST_F (SerialPortOnPty, AHangUpMakesReadAndWriteFail)
{
    SerialPort port (pty.slavePath());
    ASSERT_TRUE (port.isOpen());

    // Closing the master hangs up the slave that the port holds open.
    pty.closeMaster();

    std::uint8_t buffer[16] = {};
    EXPECT_EQ (port.read (buffer, sizeof (buffer)), -1);
    EXPECT_EQ (port.lastError(), "ReadFile() error");
    EXPECT_EQ (port.write (buffer, sizeof (buffer)), -1);
    EXPECT_EQ (port.lastError(), "WriteFile() failed");
}

TEST_F (SerialPortOnPty, FlushDiscardsWhatWaits)
{
    SerialPort port (pty.slavePath());
    ASSERT_TRUE (port.isOpen());

    ASSERT_TRUE (pty.writeAll (Bytes { 1, 2, 3, 4 }, 1000));
    // Waits until all four bytes are queued on the slave. Otherwise the flush could run before
    // they arrive, and the test would pass without discarding anything.
    ASSERT_TRUE (WaitUntil ([&] { return SlaveInputQueued() == 4; }));

    EXPECT_TRUE (port.flush());
    EXPECT_EQ (SlaveInputQueued(), 0);

    std::uint8_t buffer[8];
    EXPECT_EQ (port.read (buffer, sizeof (buffer)), 0);
}

TEST_F (SerialPortOnPty, OpeningDiscardsBytesThatWaitedBefore)
{
    // The bytes are queued before the port exists. After opening, none of them can be read.
    ASSERT_TRUE (pty.writeAll (Bytes { 9, 9, 9 }, 1000));
    ASSERT_TRUE (WaitUntil ([&] { return SlaveInputQueued() == 3; }));

    SerialPort port (pty.slavePath());
    ASSERT_TRUE (port.isOpen());

    std::uint8_t buffer[8];
    EXPECT_EQ (port.read (buffer, sizeof (buffer)), 0);
}

TEST_F (SerialPortOnPty, ReadingWritingAndTheLastErrorTextFromSeveralThreadsAtOnce)
{
    // The receive thread reads (and reads the text after a failure) while the send path writes
    // and records its failures: the text is copied out under a lock.
    SerialPort port (pty.slavePath());
    ASSERT_TRUE (port.isOpen());

    std::atomic<bool> stop { false };
    // Counts texts other than the two the writer loop sets. A torn or mixed-up copy of the text
    // would show up here.
    std::atomic<int> strangeTexts { 0 };

    std::thread receiver ([&] {
        std::uint8_t buffer[64];

        while (! stop.load())
        {
            port.read (buffer, sizeof (buffer));
            const auto text = port.lastError();

            if (! text.empty() && text != "Null buffer" && text != "bufferSize size 0")
                ++strangeTexts;
        }
    });

    const std::uint8_t frame[4] = { 0x7E, 0, 0, 0x7E };

    for (int i = 0; i < 2000; ++i)
    {
        // Each pass sets both failure texts from this thread. Every hundredth pass also makes a
        // real four-byte write, which must still succeed.
        port.write (nullptr, 4);
        port.write (frame, 0);

        if (i % 100 == 0)
        {
            EXPECT_EQ (port.write (frame, 4), 4);
        }
    }

    // Something for the reader, so reading and writing overlap with data as well.
    for (int i = 0; i < 20; ++i)
        pty.writeAll (Bytes (64, 0x41), 1000);

    stop.store (true);
    receiver.join();
    // The reader may also see a text left by its own read, so only unexpected texts are counted.
    EXPECT_EQ (strangeTexts.load(), 0);
}
