#include "SerialPort.h"

#include "platform_roots.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

struct SerialPort::SavedSettings
{
    termios settings {};
};

SerialPort::SerialPort (const std::string& portName)
    : SerialPort (portName, default_platform_roots().dev_root)
{
}

SerialPort::SerialPort (const std::string& portName, const std::string& deviceRoot)
{
    open (platform_path (deviceRoot, portName));

    if (opened)
        configure();

    if (opened && ::tcflush (handle, TCIOFLUSH) != 0)
        setLastError ("Failed to flush the serial port");

    if (opened)
        wakeHandle = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
}

SerialPort::~SerialPort()
{
    if (wakeHandle >= 0)
        ::close (wakeHandle);

    if (handle < 0)
        return;

    if (savedSettings != nullptr)
        ::tcsetattr (handle, TCSANOW, &savedSettings->settings);

    // The exclusive flag stays on the tty while any other descriptor holds it open (a simulator
    // keeps its pseudo-terminal's slave open): clear it, or the next open would be refused.
    ::ioctl (handle, TIOCNXCL);
    ::close (handle); // also releases the lock
}

void SerialPort::open (const std::string& path)
{
    handle = ::open (path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);

    if (handle < 0)
    {
        openErrno = errno;
        setLastError (errno == ENOENT ? "Serial port " + path + " not found" : "Unknown error opening serial port");
        return;
    }

    // No sharing. The lock refuses a second open even where the exclusive flag does not (as root).
    if (::flock (handle, LOCK_EX | LOCK_NB) != 0)
    {
        openErrno = errno;
        ::close (handle);
        handle = -1;
        setLastError ("Unknown error opening serial port");
        return;
    }

    ::ioctl (handle, TIOCEXCL);
    opened = true;
}

void SerialPort::configure()
{
    termios settings {};

    if (::tcgetattr (handle, &settings) != 0)
    {
        setLastError ("Failed to get current serial parameters");
        opened = false;
        return;
    }

    savedSettings = std::make_unique<SavedSettings>();
    savedSettings->settings = settings;

    ::cfmakeraw (&settings);
    ::cfsetispeed (&settings, B115200);
    ::cfsetospeed (&settings, B115200);
    settings.c_cflag &= ~static_cast<tcflag_t> (CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    settings.c_iflag &= ~static_cast<tcflag_t> (IXON | IXOFF | IXANY);

    // VMIN 1: an idle non-blocking read fails with EAGAIN, while a hang-up reads as end of file.
    // With VMIN 0 both would read 0 and an unplugged speaker would look like silence forever.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;

    if (::tcsetattr (handle, TCSANOW, &settings) != 0)
    {
        setLastError ("Failed to set serial parameters");
        opened = false;
        return;
    }

    // DTR on, RTS off: best effort, a pseudo-terminal refuses modem-line requests.
    int lines = TIOCM_DTR;
    ::ioctl (handle, TIOCMBIS, &lines);
    lines = TIOCM_RTS;
    ::ioctl (handle, TIOCMBIC, &lines);
}

bool SerialPort::refusesTransfer (const void* buffer, long long size, int& result)
{
    if (! opened)
    {
        setLastError ("Port is not open");
        result = -1;
        return true;
    }

    if (size == 0)
    {
        setLastError ("bufferSize size 0");
        result = 0;
        return true;
    }

    if (buffer == nullptr)
    {
        setLastError ("Null buffer");
        result = -1;
        return true;
    }

    return false;
}

int SerialPort::read (std::uint8_t* buffer, int size)
{
    if (int refused = 0; refusesTransfer (buffer, size, refused))
        return refused;

    if (size < 0)
    {
        setLastError ("ReadFile() error");
        return -1;
    }

    for (;;)
    {
        const auto count = ::read (handle, buffer, static_cast<std::size_t> (size));

        if (count > 0)
            return static_cast<int> (count);

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;

        // End of file (the other side hung up) or an error such as EIO (the device is gone).
        setLastError ("ReadFile() error");
        return -1;
    }
}

std::string SerialPort::openErrorText() const
{
    return openErrno != 0 ? std::system_category().message (openErrno) : std::string();
}

bool SerialPort::waitReadable (int timeoutMs)
{
    if (! opened)
        return false;

    pollfd waiting[2] = { { handle, POLLIN, 0 }, { wakeHandle, POLLIN, 0 } };
    const int ready = ::poll (waiting, wakeHandle >= 0 ? 2 : 1, std::max (0, timeoutMs));

    if (wakeHandle >= 0 && (waiting[1].revents & POLLIN) != 0)
    {
        std::uint64_t count = 0;
        (void) ::read (wakeHandle, &count, sizeof (count));
    }

    // A hang-up or error wakes it too: the read that follows reports it.
    return ready > 0;
}

void SerialPort::interruptWait()
{
    if (wakeHandle < 0)
        return;

    const std::uint64_t one = 1;
    (void) ::write (wakeHandle, &one, sizeof (one));
}

int SerialPort::write (const std::uint8_t* buffer, std::uint32_t size)
{
    if (int refused = 0; refusesTransfer (buffer, size, refused))
        return refused;

    using Clock = std::chrono::steady_clock;
    const auto chunk = static_cast<std::size_t> (std::min (size, maxWriteChunk));
    const auto deadline = Clock::now() + std::chrono::milliseconds (writeTimeoutMs.load());
    std::size_t written = 0;

    while (written < chunk)
    {
        const auto count = ::write (handle, buffer + written, chunk - written);

        if (count > 0)
        {
            written += static_cast<std::size_t> (count);
            continue;
        }

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        {
            setLastError ("WriteFile() failed");
            return -1;
        }

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();

        if (left <= 0)
        {
            setLastError ("Write timed out");
            return 0;
        }

        pollfd waiting { handle, POLLOUT, 0 };

        if (::poll (&waiting, 1, static_cast<int> (left)) < 0 && errno != EINTR)
        {
            setLastError ("GetOverlappedResult() failed");
            return -1;
        }
        // A hang-up also wakes the poll; the next write then fails with EIO.
    }

    return static_cast<int> (written);
}

bool SerialPort::flush()
{
    if (! opened)
        return false;

    if (::tcflush (handle, TCIOFLUSH) != 0)
    {
        setLastError ("Failed to flush the serial port");
        return false;
    }

    return true;
}

std::string SerialPort::lastError() const
{
    std::lock_guard<std::mutex> lock (lastErrorLock);
    return lastErrorText;
}

void SerialPort::setLastError (std::string text)
{
    std::lock_guard<std::mutex> lock (lastErrorLock);
    lastErrorText = std::move (text);
}
