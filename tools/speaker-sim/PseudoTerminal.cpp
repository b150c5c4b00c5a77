/*
 * Owns a pseudo-terminal pair: the simulator reads and writes the non-blocking master, while the
 * host opens the slave by slaveName. If any setup step fails, the constructor leaves master at -1.
 * Every method checks that first, so on a broken terminal writes and waits return false and reads
 * return -1.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace calyra::sim
{

PseudoTerminal::PseudoTerminal()
{
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    master = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);

    if (master < 0)
        return;

    char name[128] = {};

    // The slave can be opened only after grantpt and unlockpt; any failure closes the master.
    if (::grantpt (master) != 0 || ::unlockpt (master) != 0 || ::ptsname_r (master, name, sizeof (name)) != 0)
    {
        closeMaster();
        return;
    }

    // The master is made non-blocking so readAvailable can drain it until EAGAIN and writeAll can
    // wait with poll.
    slaveName = name;
    ::fcntl (master, F_SETFL, ::fcntl (master, F_GETFL) | O_NONBLOCK);

    // This descriptor keeps the slave side open even while no host process has it open; a failure
    // here is not treated as fatal.
    slaveKeeper = ::open (name, O_RDWR | O_NOCTTY | O_CLOEXEC);

    if (slaveKeeper >= 0)
    {
        termios settings {};

        // cfmakeraw turns off echo, line editing and CR/LF translation, so bytes pass through
        // unchanged.
        if (::tcgetattr (slaveKeeper, &settings) == 0)
        {
            ::cfmakeraw (&settings);
            ::tcsetattr (slaveKeeper, TCSANOW, &settings);
        }
    }
}

PseudoTerminal::~PseudoTerminal()
{
    closeMaster();

    if (slaveKeeper >= 0)
        ::close (slaveKeeper);
}

bool PseudoTerminal::writeAll (const std::uint8_t* data, std::size_t length, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole write, so timeoutMs bounds the total wait, not each retry.
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    std::size_t written = 0;

    while (written < length)
    {
        if (master < 0)
            return false;

        const auto count = ::write (master, data + written, length - written);

        if (count > 0)
        {
            written += static_cast<std::size_t> (count);
            continue;
        }

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        pollfd waiting { master, POLLOUT, 0 };

        // When the buffer is full, this waits for room until the deadline; a timeout returns false
        // after part of the data may already have gone out.
        if (left <= 0 || ::poll (&waiting, 1, static_cast<int> (left)) == 0)
            return false;
    }

    return true;
}

int PseudoTerminal::readAvailable (std::vector<std::uint8_t>& into)
{
    if (master < 0)
        return -1;

    std::uint8_t chunk[4096];
    int total = 0;

    for (;;)
    {
        const auto count = ::read (master, chunk, sizeof (chunk));

        if (count > 0)
        {
            into.insert (into.end(), chunk, chunk + count);
            total += static_cast<int> (count);
            continue;
        }

        if (count < 0 && errno == EINTR)
            continue;

        // No more data for now: returns the count read, 0 when nothing was waiting.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return total;

        // End of file or an error: bytes read earlier in this call are still reported, and the
        // failure shows on the next call.
        return total > 0 ? total : -1;
    }
}

bool PseudoTerminal::waitReadable (int timeoutMs) const
{
    if (master < 0)
        return false;

    pollfd waiting { master, POLLIN, 0 };
    // Only POLLIN counts, so a hang-up or error alone gives false.
    return ::poll (&waiting, 1, timeoutMs) > 0 && (waiting.revents & POLLIN) != 0;
}

void PseudoTerminal::closeMaster()
{
    if (master >= 0)
        ::close (master);

    // Setting -1 makes a second call, such as from the destructor after a failed constructor, do
    // nothing.
    master = -1;
}

} // namespace calyra::sim
