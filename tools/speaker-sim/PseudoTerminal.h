#pragma once

// A pseudo-terminal standing in for a speaker's USB serial port: the simulator owns the master
// side, the host opens the slave path like any tty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace calyra::sim
{

/** Used from one thread at a time. */
class PseudoTerminal
{
public:
    /** Opens a master and keeps one descriptor of the slave in raw mode, so the line discipline
        never echoes or translates and the master sees no hang-up before the host opens the port.
    */
    PseudoTerminal();
    ~PseudoTerminal();

    PseudoTerminal (const PseudoTerminal&) = delete;
    PseudoTerminal& operator= (const PseudoTerminal&) = delete;

    bool isOpen() const noexcept { return master >= 0; }
    const std::string& slavePath() const noexcept { return slaveName; }
    int masterHandle() const noexcept { return master; }

    /** The simulator's own descriptor of the slave (for looking at the port's settings and queue). */
    int slaveHandle() const noexcept { return slaveKeeper; }

    /** Writes every byte, in pieces as the terminal makes room (it holds only some kilobytes).
        False on a hang-up, an error or when timeoutMs runs out first.
    */
    bool writeAll (const std::uint8_t* data, std::size_t length, int timeoutMs);
    bool writeAll (const std::vector<std::uint8_t>& bytes, int timeoutMs) { return writeAll (bytes.data(), bytes.size(), timeoutMs); }

    /** Appends what the host has written and returns its count: 0 when nothing waits, -1 on error. */
    int readAvailable (std::vector<std::uint8_t>& into);

    /** Waits until bytes from the host arrive or timeoutMs passes; true when some wait. */
    bool waitReadable (int timeoutMs) const;

    /** Closes the master: the host's next read fails as on an unplugged device. */
    void closeMaster();

private:
    int master = -1;
    int slaveKeeper = -1;
    std::string slaveName;
};

} // namespace calyra::sim
