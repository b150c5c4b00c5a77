/*
 * Simulates a board's USB boot path for tests: a processor ROM that takes a flashloader image into
 * RAM and jumps to it, and a flashloader that configures memory, erases and programs a 32 MiB NOR
 * flash image, reads the EEPROM and resets. The device shows itself as a hidraw entry in a
 * FakeDeviceTree that points at a Unix seqpacket socket; a background thread in run() accepts
 * clients, reads each packet as one report and hands it through handleReport to handleRom or
 * handleFlashloader according to currentMode. One mutex guards all state: the public setters and
 * queries take it, and the private helpers expect it held. Protocol breaches are collected as
 * violation strings instead of stopping the device, and BootModeFaults injects reply faults,
 * delayed enumeration and unplugs after a set number of data reports. After a reset or replug the
 * device counts as running its application only when both the flash header and the model's tag
 * area hold non-erased bytes.
 */
#include "BootModeDevice.h"

#include "firmware_upgrade_eeprom.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace calyra::sim
{

namespace
{
// Addresses in flashBase up to flashBase + 32 MiB map onto flashBytes; data writes elsewhere go to
// the GPIO registers, RAM words or a violation.
constexpr std::uint32_t flashBase = 0x60000000;
constexpr std::uint32_t flashSize = 32u * 1024u * 1024u;
constexpr std::uint32_t gpio3DataRegister = 0x401C0000;
constexpr std::uint32_t gpio3DirectionRegister = 0x401C0004;
constexpr std::uint32_t refusedWriteStatus = 10200;   // the flashloader's "memory range invalid"
// The two words at this address and the next, written by FillMemory or a RAM data write, are what
// ConfigureMemory compares against the expected option words.
constexpr std::uint32_t configurationBlock = 0x20202000;

// firstCode to lastCode is an inclusive range of device codes; the first row covering a code wins.
struct BoardModel
{
    int firstCode, lastCode;
    bool rt1060;
    std::uint32_t flexSpiWords[2];
    std::uint32_t tag;
};

// Per model: processor, the FlexSPI NOR option words its flash needs, where its tag lives.
constexpr BoardModel boardModels[] = {
    { 137, 139, true, { 0xC1000207, 0x00010000 }, 0x600F0000 },
    { 191, 191, true, { 0xC1000207, 0x40010000 }, 0x600F0000 },
    { 182, 182, false, { 0xC0000207, 0x00000000 }, 0x600F0000 },
    { 183, 183, true, { 0xC1000207, 0x00010000 }, 0x60070000 },
    { 187, 187, false, { 0xC0000207, 0x00000000 }, 0x600F0000 },
    { 129, 129, true, { 0xC1000207, 0x40010000 }, 0x601F0000 },
    { 199, 199, true, { 0xC1000207, 0x40010000 }, 0x60150000 },
};

// Returns null for a code no row covers, which the constructor turns into a failure.
const BoardModel* boardModel (int code)
{
    for (const auto& model : boardModels)
        if (code >= model.firstCode && code <= model.lastCode)
            return &model;

    return nullptr;
}

// The EEPROM configurations each processor's board answers to (first word, second word).
constexpr std::uint32_t rt1060EepromWords[][2] = { { 0xC1210001, 0x00000153 }, { 0xC1210001, 0x00001153 } };
// ConfigureMemory of memory 0x111 accepts either pair listed for the board's processor.
constexpr std::uint32_t rt1010EepromWords[][2] = { { 0xC1110001, 0x00000153 }, { 0xC1210001, 0x00000153 } };

// Little-endian read used for flashloader parameters; reading past the end yields 0, so in a
// 10-byte report parameter(1) is 0.
std::uint32_t le32 (const BootBytes& bytes, std::size_t at)
{
    if (at + 4 > bytes.size())
        return 0;

    return static_cast<std::uint32_t> (bytes[at]) | static_cast<std::uint32_t> (bytes[at + 1]) << 8
           | static_cast<std::uint32_t> (bytes[at + 2]) << 16 | static_cast<std::uint32_t> (bytes[at + 3]) << 24;
}

// Big-endian counterpart used for the ROM's command fields, with the same zero result when fewer
// than four bytes remain.
std::uint32_t be32 (const BootBytes& bytes, std::size_t at)
{
    if (at + 4 > bytes.size())
        return 0;

    return static_cast<std::uint32_t> (bytes[at]) << 24 | static_cast<std::uint32_t> (bytes[at + 1]) << 16
           | static_cast<std::uint32_t> (bytes[at + 2]) << 8 | static_cast<std::uint32_t> (bytes[at + 3]);
}

// Appends instead of overwriting, which response() relies on to add parameters after its fixed
// header.
void putLe32 (BootBytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back (static_cast<std::uint8_t> (value >> (8 * i)));
}

// lstat, so a dangling symlink still counts as a taken name.
bool exists (const std::string& path)
{
    struct stat status {};
    return ::lstat (path.c_str(), &status) == 0;
}
} // namespace

//==============================================================================
BootModeDevice::BootModeDevice (FakeDeviceTree& deviceTree, int deviceCode, std::uint64_t serialNumber, bool startInFlashloader)
    : code (deviceCode), tree (deviceTree), flashBytes (flashSize, 0xFF)
{
    // With an unknown code the constructor stops here with failure set: no socket, no tree entry
    // and no thread is started.
    if (boardModel (code) == nullptr)
    {
        failure = "device code " + std::to_string (code) + " has no boot-mode board";
        return;
    }

    // The identity record is padded to 256 bytes of erased 0xFF, which ReadMemory serves from.
    eepromBytes = identityRecord (code, serialNumber);
    eepromBytes.resize (256, 0xFF);

    const auto sockets = tree.root() + "/sockets";
    ::mkdir (sockets.c_str(), 0700);

    // Picks the first hidraw number not yet present in the fake tree, so several simulated devices
    // get distinct nodes; the search stops at 256.
    for (hidraw = 0; hidraw < 256 && exists (tree.root() + "/sys/class/hidraw/hidraw" + std::to_string (hidraw)); ++hidraw) {}

    // The process id in the name keeps concurrent test processes from sharing a socket path.
    socketPath = sockets + "/boot" + std::to_string (hidraw) + "-" + std::to_string (::getpid());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;

    // sun_path needs room for the terminating zero as well, hence the >= comparison.
    if (socketPath.size() >= sizeof (address.sun_path))
    {
        failure = "socket path too long: " + socketPath;
        return;
    }

    std::memcpy (address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ::unlink (socketPath.c_str());
    // SEQPACKET keeps each send as one packet, so one recv yields exactly one report; non-blocking
    // lets run() drain a socket without stalling.
    listener = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    if (listener < 0 || ::bind (listener, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listener, 32) != 0)
    {
        failure = std::string ("no listening socket: ") + std::strerror (errno);
        return;
    }

    int ends[2] = { -1, -1 };

    // The pipe lets other threads interrupt run()'s poll right after they change state.
    if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        failure = std::string ("no wake-up pipe: ") + std::strerror (errno);
        return;
    }

    wakeRead = ends[0];
    wakeWrite = ends[1];

    {
        std::lock_guard<std::mutex> guard (lock);
        // plugAs expects the lock held; with appearDelayMs set, the tree entry appears later from
        // run().
        plugAs (startInFlashloader ? Mode::flashloader : Mode::rom);
    }

    running = true;
    // The thread starts last, once every handle it polls exists.
    thread = std::thread ([this] { run(); });
}

BootModeDevice::~BootModeDevice()
{
    // Only a fully constructed device has a thread; setting stopping and then waking makes run()
    // leave its loop without waiting out the 100 ms poll timeout.
    if (thread.joinable())
    {
        stopping.store (true);
        wake();
        thread.join();
    }

    {
        std::lock_guard<std::mutex> guard (lock);
        // After the join no other thread touches the state; the lock is still taken because these
        // helpers expect it.
        leaveTree();
        closeClients();
    }

    for (int handle : { listener, wakeRead, wakeWrite })
        if (handle >= 0)
            ::close (handle);

    if (! socketPath.empty())
        ::unlink (socketPath.c_str());
}

// False for a code no model covers.
bool BootModeDevice::isRt1060() const noexcept
{
    const auto* model = boardModel (code);
    return model != nullptr && model->rt1060;
}

// Builds a fake identity record: the device code, bytes 0x11 to 0x17, the serial little-endian in
// bytes 8 to 15, filler, and a CRC-32/MPEG-2 stored little-endian in the last four bytes; the
// length is at least 20 so those fields always fit.
BootBytes BootModeDevice::identityRecord (int deviceCode, std::uint64_t serialNumber)
{
    const auto length = eeprom_record_length (deviceCode);
    BootBytes record (std::max<std::size_t> (length, 20), 0);
    record[0] = static_cast<std::uint8_t> (deviceCode);

    for (int i = 1; i < 8; ++i)
        record[static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (0x10 + i);

    for (int i = 0; i < 8; ++i)
        record[static_cast<std::size_t> (8 + i)] = static_cast<std::uint8_t> (serialNumber >> (8 * i));

    // Filler stops four bytes before the end, leaving the CRC slot zero; a 24-byte record gets
    // filler 0xB0 to 0xB3 in bytes 16 to 19, a 20-byte record gets none.
    for (std::size_t i = 16; i + 4 < record.size(); ++i)
        record[i] = static_cast<std::uint8_t> (0xA0 + i);

    // The CRC is taken over the whole record, including the still-zero last four bytes.
    const auto crc = crc32Mpeg2 (record.data(), record.size());

    for (int i = 0; i < 4; ++i)
        record[record.size() - 4 + static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (crc >> (8 * i));

    return record;
}

// Zero for an unknown code.
std::uint32_t BootModeDevice::tagAddress (int deviceCode)
{
    const auto* model = boardModel (deviceCode);
    return model != nullptr ? model->tag : 0;
}

//==============================================================================
void BootModeDevice::setFaults (const BootModeFaults& newFaults)
{
    std::lock_guard<std::mutex> guard (lock);
    faults = newFaults;
}

void BootModeDevice::setMaxPacketSize (std::uint32_t size)
{
    std::lock_guard<std::mutex> guard (lock);
    maxPacketSize = size;
}

void BootModeDevice::setKeepTranscript (bool keep)
{
    std::lock_guard<std::mutex> guard (lock);
    keepTranscript = keep;
}

std::unique_ptr<BootModeDevice> BootModeDevice::bareBoard (FakeDeviceTree& tree, bool rt1060, int eepromCode, std::uint64_t serialNumber)
{
    // The flash's FlexSPI words and the tag's place are the device's own: a board named 199 takes
    // the Hestor configuration and boots from its tag at 0x60150000, not from Cadrin's.
    const auto* model = boardModel (eepromCode);
    // The flash layout follows eepromCode only when it is a known model of the requested
    // processor, otherwise a default code of that processor: eepromCode 191 with rt1060 true keeps
    // 191, with rt1060 false it falls back to 182.
    const int boardCode = model != nullptr && model->rt1060 == rt1060 ? eepromCode : rt1060 ? 137 : 182;
    auto board = std::make_unique<BootModeDevice> (tree, boardCode, serialNumber);
    // Replaces the record the constructor built for boardCode, so reads of the EEPROM return
    // eepromCode's identity.
    board->setEeprom (identityRecord (eepromCode, serialNumber));
    return board;
}

void BootModeDevice::setEeprom (BootBytes bytes)
{
    std::lock_guard<std::mutex> guard (lock);
    eepromBytes = std::move (bytes);
}

BootBytes BootModeDevice::eeprom() const
{
    std::lock_guard<std::mutex> guard (lock);
    return eepromBytes;
}

BootBytes BootModeDevice::flash (std::uint32_t address, std::size_t length) const
{
    std::lock_guard<std::mutex> guard (lock);
    BootBytes bytes;

    // Bounds are checked by subtraction so address plus length cannot wrap; a request reaching
    // outside the flash returns an empty vector, not a partial one.
    if (address < flashBase || address - flashBase > flashSize || length > flashSize - (address - flashBase))
        return bytes;

    const auto offset = address - flashBase;
    bytes.assign (flashBytes.begin() + offset, flashBytes.begin() + offset + static_cast<std::ptrdiff_t> (length));
    return bytes;
}

void BootModeDevice::setFlash (std::uint32_t address, const BootBytes& bytes)
{
    std::lock_guard<std::mutex> guard (lock);

    // Same bounds rule as flash(); a write reaching outside the flash is dropped entirely.
    if (address >= flashBase && address - flashBase <= flashSize && bytes.size() <= flashSize - (address - flashBase))
        std::copy (bytes.begin(), bytes.end(), flashBytes.begin() + (address - flashBase));
}

// Each flash() call takes the lock itself, so bootable() must be called without the lock held.
bool BootModeDevice::bootable() const
{
    const auto header = flash (flashBase, 16);
    const auto tag = flash (tagAddress (code), 16);
    const auto written = [] (const BootBytes& bytes) {
        // An empty read, from an out-of-range address, counts as unwritten.
        return ! bytes.empty() && std::any_of (bytes.begin(), bytes.end(), [] (std::uint8_t b) { return b != 0xFF; });
    };
    return written (header) && written (tag);
}

std::uint32_t BootModeDevice::gpio3Data() const
{
    std::lock_guard<std::mutex> guard (lock);
    return gpioData;
}

std::uint32_t BootModeDevice::gpio3Direction() const
{
    std::lock_guard<std::mutex> guard (lock);
    return gpioDirection;
}

BootModeDevice::Mode BootModeDevice::mode() const
{
    std::lock_guard<std::mutex> guard (lock);
    return currentMode;
}

int BootModeDevice::resetCount() const
{
    std::lock_guard<std::mutex> guard (lock);
    return resets;
}

std::vector<std::string> BootModeDevice::violations() const
{
    std::lock_guard<std::mutex> guard (lock);
    return breaches;
}

std::vector<BootReport> BootModeDevice::transcript() const
{
    std::lock_guard<std::mutex> guard (lock);
    return reports;
}

void BootModeDevice::clearTranscript()
{
    std::lock_guard<std::mutex> guard (lock);
    reports.clear();
}

// The listening socket stays open; run() closes any connection accepted while the device is out of
// the tree.
void BootModeDevice::unplug()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        leaveTree();
        closeClients();
        // Drops a pending delayed appearance so the device does not re-enter the tree later on its
        // own.
        pending = false;
        currentMode = Mode::unplugged;
        receiving = false;
    }

    wake();
}

void BootModeDevice::replug()
{
    bool application = false;

    {
        std::lock_guard<std::mutex> guard (lock);
        leaveTree();
        closeClients();
        ramWords.clear();
        ramImage.clear();
        flexSpiConfigured = eepromConfigured = false;
        receiving = false;
    }

    // bootable() locks by itself, so state is reset in one locked block and the mode is chosen in
    // a second one.
    application = bootable();
    std::function<void()> callback;

    {
        std::lock_guard<std::mutex> guard (lock);

        if (application)
        {
            currentMode = Mode::application;
            // The callback is copied out and run after the lock is released, so it may call back
            // into the device.
            callback = onApplication;
        }
        else
        {
            plugAs (Mode::rom);
        }
    }

    if (callback)
        callback();

    wake();
}

// Unlike replug(), always comes back as the ROM, whatever the flash holds.
void BootModeDevice::enterBootMode()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        leaveTree();
        closeClients();
        ramWords.clear();
        ramImage.clear();
        flexSpiConfigured = eepromConfigured = false;
        receiving = false;
        plugAs (Mode::rom);
    }

    wake();
}

void BootModeDevice::setOnApplicationStart (std::function<void()> callback)
{
    std::lock_guard<std::mutex> guard (lock);
    onApplication = std::move (callback);
}

//==============================================================================
// Callers hold lock.

void BootModeDevice::plugAs (Mode newMode)
{
    // Removes any current entry first, so a change of mode shows up as a new enumeration.
    leaveTree();
    currentMode = newMode;

    // currentMode changes at once, but the entry is created later by run(); until then new
    // connections are refused because inTree is false.
    if (faults.appearDelayMs > 0)
    {
        pending = true;
        pendingMode = newMode;
        pendingAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (faults.appearDelayMs);
        return;
    }

    const bool rom = newMode == Mode::rom;
    const int vid = rom ? 0x1FC9 : 0x15A2;
    // The ROM's product id depends on the processor; every other mode shares one vendor and
    // product id.
    const int pid = rom ? (isRt1060() ? 0x0135 : 0x0145) : 0x0073;
    inTree = tree.addHidraw (hidraw, vid, pid, socketPath);
}

// A second call does nothing, since inTree is cleared after the first removal.
void BootModeDevice::leaveTree()
{
    if (inTree)
        tree.removeHidraw (hidraw);

    inTree = false;
}

void BootModeDevice::closeClients()
{
    for (auto& client : clients)
        if (client.handle >= 0)
            ::close (client.handle);

    clients.clear();
}

void BootModeDevice::violation (std::string text)
{
    breaches.push_back (std::move (text));
}

void BootModeDevice::wake()
{
    if (wakeWrite >= 0)
    {
        const char byte = 1;
        // A full pipe already guarantees that poll returns, so a byte that cannot be written loses
        // nothing.
        [[maybe_unused]] const auto written = ::write (wakeWrite, &byte, 1);
    }
}

//==============================================================================
void BootModeDevice::run()
{
    // One receive buffer of 4096 bytes; a longer seqpacket message is cut to this size.
    BootBytes buffer (4096);

    while (! stopping.load())
    {
        // The first two poll entries are always the listener and the wake pipe, which is why the
        // client loop below starts at index 2.
        std::vector<pollfd> waiting { { listener, POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
        int timeout = 100;

        {
            std::lock_guard<std::mutex> guard (lock);

            // A delayed appearance is completed here once due; otherwise the poll timeout shrinks
            // to the time left, capped at 100 ms, so 30 ms left gives a timeout of 30.
            if (pending)
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (pendingAt - std::chrono::steady_clock::now()).count();

                if (left <= 0)
                {
                    pending = false;
                    const auto delay = faults.appearDelayMs;
                    // Zeroed around plugAs so it takes the immediate path, then restored so later
                    // plugAs calls are delayed again.
                    faults.appearDelayMs = 0;
                    plugAs (pendingMode);
                    faults.appearDelayMs = delay;
                }
                else
                {
                    timeout = static_cast<int> (std::min<long long> (left, 100));
                }
            }

            // Client handles are copied under the lock and poll runs unlocked, so the public
            // methods are not blocked while the thread waits.
            for (const auto& client : clients)
                waiting.push_back ({ client.handle, POLLIN, 0 });
        }

        ::poll (waiting.data(), waiting.size(), timeout);

        char drain[64];
        // Empties the wake pipe so the next poll can block again.
        while (::read (wakeRead, drain, sizeof (drain)) > 0) {}

        std::lock_guard<std::mutex> guard (lock);

        // Connections made while the device is out of the tree (or before) are refused.
        for (int accepted; (accepted = ::accept4 (listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
        {
            if (inTree)
                clients.push_back ({ accepted });
            else
                ::close (accepted);
        }

        // A polled handle may have been closed by a report handled earlier in this pass; the
        // lookup below skips it.
        for (std::size_t i = 2; i < waiting.size(); ++i)
        {
            if ((waiting[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;

            const int handle = waiting[i].fd;
            const auto found = std::find_if (clients.begin(), clients.end(), [&] (const Client& c) { return c.handle == handle; });

            if (found == clients.end())
                continue;

            // Reads until the socket would block, so every queued report is handled in one pass.
            for (;;)
            {
                const auto count = ::recv (handle, buffer.data(), buffer.size(), 0);

                if (count > 0)
                {
                    handleReport (handle, BootBytes (buffer.begin(), buffer.begin() + count));

                    // A report may have unplugged or reset the device, which closes every client.
                    if (std::none_of (clients.begin(), clients.end(), [&] (const Client& c) { return c.handle == handle; }))
                        break;

                    continue;
                }

                // Zero means the peer closed; any other error apart from would-block or
                // interruption also drops the client.
                if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                {
                    ::close (handle);
                    clients.erase (std::remove_if (clients.begin(), clients.end(), [&] (const Client& c) { return c.handle == handle; }),
                                   clients.end());
                }

                break;
            }
        }
    }
}

void BootModeDevice::handleReport (int client, const BootBytes& report)
{
    // The transcript records every incoming report, including empty ones and those arriving while
    // unplugged or running the application.
    if (keepTranscript)
        reports.push_back ({ true, report });

    if (report.empty())
        return;

    if (currentMode == Mode::rom)
        handleRom (client, report);
    else if (currentMode == Mode::flashloader)
        handleFlashloader (client, report);
}

// times below zero means unlimited and zero means off; after lets that many matching commands pass
// normally first, so after 2 with times 1 faults only the third command.
ReplyFault BootModeDevice::takeFault (BootCommand command)
{
    const auto found = faults.replies.find (command);

    if (found == faults.replies.end() || found->second.kind == ReplyFault::none || found->second.times == 0)
        return ReplyFault::none;

    if (found->second.after > 0)
    {
        --found->second.after;
        return ReplyFault::none;
    }

    if (found->second.times > 0)
        --found->second.times;

    return found->second.kind;
}

// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the send result is not checked.
void BootModeDevice::send (int client, BootBytes reply, BootCommand, int)
{
    if (keepTranscript)
        reports.push_back ({ false, reply });

    ::send (client, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Bytes 0 to 3 are 3, 0, payload length and 0; bytes 4 to 7 are the tag, two zeros and the
// parameter count; then each parameter little-endian, so two parameters give length 12 and 16
// bytes in all.
BootBytes BootModeDevice::response (std::uint8_t tag, std::initializer_list<std::uint32_t> parameters) const
{
    BootBytes reply { 3, 0, static_cast<std::uint8_t> (4 + 4 * parameters.size()), 0, tag, 0, 0,
                      static_cast<std::uint8_t> (parameters.size()) };

    for (const auto parameter : parameters)
        putLe32 (reply, parameter);

    return reply;
}

void BootModeDevice::genericResponse (int client, BootCommand command, std::uint8_t commandTag, std::uint32_t status)
{
    const auto fault = takeFault (command);

    if (fault == ReplyFault::silent)
        return;

    // wrongStatus only turns a success into 10000, keeping a status that already reports failure;
    // the parameters are the status and the echoed command tag.
    auto reply = response (0xA0, { fault == ReplyFault::wrongStatus && status == 0 ? 10000u : status, commandTag });

    if (fault == ReplyFault::wrongId)
        reply[0] = 9;
    else if (fault == ReplyFault::wrongTag)
        reply[4] = 0xA1;
    else if (fault == ReplyFault::shortReport)
        reply.resize (6);

    send (client, std::move (reply), command);
}

//==============================================================================
void BootModeDevice::romReplies (int client, BootCommand command, BootBytes status)
{
    // The ROM answers with its security mode first, then with a status.
    const auto fault = takeFault (command);

    if (fault == ReplyFault::silent)
        return;

    // With wrongId only the first reply goes out, carrying the wrong report id, and no status
    // follows.
    if (fault == ReplyFault::wrongId)
    {
        send (client, { 9, 0x12, 0x34, 0x34, 0x12 }, command);
        return;
    }

    send (client, { 3, 0x12, 0x34, 0x34, 0x12 }, command);

    // wrongStatus swaps in a different fixed status; shortReport cuts the status to 3 bytes.
    if (fault == ReplyFault::wrongStatus)
        status = { 4, 0x12, 0x34, 0x56, 0x78 };
    else if (fault == ReplyFault::shortReport)
        status.resize (3);

    send (client, status, command);
}

void BootModeDevice::handleRom (int client, const BootBytes& report)
{
    // Report id 2 carries WRITE_FILE data; commands arrive as report id 1 of at least 17 bytes
    // with big-endian fields: type in bytes 1 and 2, address at 3, count at 8.
    if (report[0] == 2)
    {
        handleRomData (client, report);
        return;
    }

    if (report[0] != 1 || report.size() < 17)
    {
        violation ("ROM: unexpected report");
        return;
    }

    const auto type = static_cast<std::uint16_t> (report[1] << 8 | report[2]);
    const auto address = be32 (report, 3);
    const auto count = be32 (report, 8);
    const BootBytes securityMode { 3, 0x12, 0x34, 0x34, 0x12 };

    if (type == 0x0505)
    {
        romReplies (client, BootCommand::errorStatus, { 4, 0xF0, 0xF0, 0xF0, 0xF0 });
    }
    else if (type == 0x0404)
    {
        // A WRITE_FILE to another address is flagged but still received; the load address is kept
        // so JUMP_ADDRESS can refuse to start the image.
        const auto expected = isRt1060() ? 0x20000000u : 0x20205800u;

        if (address != expected)
            violation ("ROM: WRITE_FILE to " + std::to_string (address));

        ramImage.clear();
        ramImageAddress = address;
        receiving = true;
        receiveAddress = address;
        receiveStart = address;
        receiveLeft = count;
        receiveReports = 0;

        // With a zero count no data reports follow, so the completion replies go at once.
        if (count == 0)
        {
            receiving = false;
            romReplies (client, BootCommand::writeFile, { 4, 0x88, 0x88, 0x88, 0x88 });
        }
    }
    else if (type == 0x0B0B)
    {
        const auto fault = takeFault (BootCommand::jumpAddress);
        const auto start = isRt1060() ? 0x20000400u : 0x20205800u;
        // The jump must target the processor's entry address and the image must have been loaded
        // at its load address, for the rt1060 flag 0x20000000 with entry 0x20000400.
        const bool starts = ! ramImage.empty() && address == start && ramImageAddress == (isRt1060() ? 0x20000000u : 0x20205800u);

        // A silent ROM neither answers nor starts the image.
        if (fault == ReplyFault::silent)
            return;

        if (! starts)
            violation ("ROM: JUMP_ADDRESS to " + std::to_string (address) + " without a loaded flashloader");

        // The flashloader's entry is in the tree before the reply goes.
        if (starts)
        {
            // plugAs does not close clients, so the connection that asked for the jump stays open
            // to receive the reply.
            const int answering = client;
            plugAs (Mode::flashloader);

            if (fault != ReplyFault::silent)
                send (answering, securityMode, BootCommand::jumpAddress);

            // The ROM's connections go with the re-enumeration.
            for (auto& c : clients)
                if (c.handle != answering)
                    ::close (c.handle);

            // Afterwards only the connection that sent the jump remains, now served in flashloader
            // mode.
            clients.erase (std::remove_if (clients.begin(), clients.end(), [&] (const Client& c) { return c.handle != answering; }),
                           clients.end());
        }
        else if (fault != ReplyFault::silent)
        {
            send (client, securityMode, BootCommand::jumpAddress);
        }
    }
    else
    {
        violation ("ROM: unknown command " + std::to_string (type));
    }
}

// When the fault threshold is reached the device drops out as if unplugged mid-transfer and the
// threshold is cleared so it fires once; with unplugAfterDataReports 3 the third data report is
// taken and then the device vanishes without replying.
bool BootModeDevice::countDataReport()
{
    ++receiveReports;

    if (faults.unplugAfterDataReports >= 0 && receiveReports >= faults.unplugAfterDataReports)
    {
        faults.unplugAfterDataReports = -1;
        leaveTree();
        closeClients();
        currentMode = Mode::unplugged;
        receiving = false;
        return false;
    }

    return true;
}

void BootModeDevice::handleRomData (int client, const BootBytes& report)
{
    if (! receiving)
    {
        violation ("ROM: data report without WRITE_FILE");
        return;
    }

    // ROM data reports carry at most 1024 payload bytes after the id byte, the last one the
    // remainder, so 2500 bytes arrive as 1024, 1024 and 452.
    const auto chunk = std::min<std::uint32_t> (receiveLeft, 1024);

    if (report.size() < 1 + chunk)
    {
        violation ("ROM: short data report");
        return;
    }

    ramImage.insert (ramImage.end(), report.begin() + 1, report.begin() + 1 + chunk);
    receiveLeft -= chunk;

    // The bytes are already appended when this unplugs, and the caller returns without touching
    // the now closed client.
    if (! countDataReport())
        return;

    if (receiveLeft == 0)
    {
        receiving = false;
        romReplies (client, BootCommand::writeFile, { 4, 0x88, 0x88, 0x88, 0x88 });
    }
}

//==============================================================================
void BootModeDevice::handleFlashloader (int client, const BootBytes& report)
{
    if (report[0] == 2)
    {
        handleFlashloaderData (client, report);
        return;
    }

    // Flashloader commands are report id 1 with the command tag at byte 4 and little-endian
    // parameters from byte 8; missing parameters read as 0.
    if (report[0] != 1 || report.size() < 8)
    {
        violation ("flashloader: unexpected report");
        return;
    }

    const auto tag = report[4];
    const auto parameter = [&] (int i) { return le32 (report, 8 + 4 * static_cast<std::size_t> (i)); };

    switch (tag)
    {
        case 0x07:
        {
            const auto property = parameter (0);
            const auto fault = takeFault (BootCommand::getProperty);

            if (fault == ReplyFault::silent)
                return;

            // Only properties 1 and 0x0B are known; any other gets status 10000 and value 0.
            // Property 0x0B reports maxPacketSize, which also caps data report length.
            const std::uint32_t value = property == 1 ? 0x4B020800u : property == 0x0B ? maxPacketSize : 0;
            auto reply = response (0xA7, { fault == ReplyFault::wrongStatus || (property != 1 && property != 0x0B) ? 10000u : 0u, value });

            if (fault == ReplyFault::wrongId)
                reply[0] = 9;
            else if (fault == ReplyFault::wrongTag)
                reply[4] = 0xA0;
            else if (fault == ReplyFault::shortReport)
                reply.resize (14);

            send (client, std::move (reply), BootCommand::getProperty);
            return;
        }

        case 0x05:
            // Sizes other than 4 are flagged, but the third parameter is still stored as one word.
            if (parameter (1) != 4)
                violation ("flashloader: FillMemory of " + std::to_string (parameter (1)) + " bytes");

            ramWords[parameter (0)] = parameter (2);
            genericResponse (client, BootCommand::fillMemory, tag, 0);
            return;

        case 0x11:
        {
            const auto memory = parameter (0);
            // operator[] inserts zero for a word never written, so unconfigured option words
            // compare as 0.
            const std::uint32_t words[2] = { ramWords[configurationBlock], ramWords[configurationBlock + 4] };
            bool good = parameter (1) == configurationBlock;

            if (memory == 9)
            {
                const auto* model = boardModel (code);
                good = good && words[0] == model->flexSpiWords[0] && words[1] == model->flexSpiWords[1];
                // The configuration flags only latch on; a later bad ConfigureMemory does not
                // clear an earlier good one, only the reset paths do.
                flexSpiConfigured = flexSpiConfigured || good;
            }
            else if (memory == 0x111)
            {
                const auto& accepted = isRt1060() ? rt1060EepromWords : rt1010EepromWords;
                bool known = false;

                for (const auto& pair : accepted)
                    known = known || (words[0] == pair[0] && words[1] == pair[1]);

                good = good && known;
                eepromConfigured = eepromConfigured || good;
            }
            else
            {
                good = false;
            }

            if (! good)
                violation ("flashloader: ConfigureMemory " + std::to_string (memory) + " with words " + std::to_string (words[0]) + ","
                           + std::to_string (words[1]));

            genericResponse (client, BootCommand::configureMemory, tag, good ? 0 : 10200);
            return;
        }

        case 0x02:
        {
            const auto start = parameter (0);
            const auto count = parameter (1);
            // The range check avoids overflow of start plus count, and both must be 4 KiB aligned:
            // start 0x60001000 with count 0x2000 is erased, count 0x1800 is refused with status
            // 10001.
            const bool inFlash = start >= flashBase && start - flashBase < flashSize && count <= flashSize - (start - flashBase);
            const bool good = flexSpiConfigured && inFlash && start % 0x1000 == 0 && count % 0x1000 == 0;

            if (! good)
                violation ("flashloader: erase " + std::to_string (start) + "," + std::to_string (count)
                           + (flexSpiConfigured ? "" : " before the FlexSPI configuration"));
            else
                std::fill (flashBytes.begin() + (start - flashBase), flashBytes.begin() + (start - flashBase + count), 0xFF);

            genericResponse (client, BootCommand::flashEraseRegion, tag, good ? 0 : 10001);
            return;
        }

        case 0x03:
        {
            const auto count = parameter (1);
            const auto fault = takeFault (BootCommand::readMemory);
            // ReadMemory serves only the EEPROM, only after its configuration, and at most 1016
            // bytes.
            const bool good = eepromConfigured && parameter (2) == 0x111 && count <= 1016;

            if (! good)
                violation ("flashloader: ReadMemory of memory " + std::to_string (parameter (2)));

            if (fault == ReplyFault::silent)
                return;

            auto first = response (0xA3, { good ? 0u : 10000u, count });

            if (fault == ReplyFault::wrongId)
                first[0] = 9;
            else if (fault == ReplyFault::wrongTag)
                first[4] = 0xA0;

            send (client, first, BootCommand::readMemory);

            // After a refused or corrupted first response no data phase follows.
            if (! good || fault == ReplyFault::wrongId || fault == ReplyFault::wrongTag)
                return;

            auto dataLength = count;

            // shortReport delivers half the announced bytes, so 256 announced gives 128 while the
            // first response still says 256.
            if (fault == ReplyFault::shortReport)
                dataLength = count / 2;

            // Data report layout: id 4, a zero, then a 16-bit little-endian length; bytes past the
            // EEPROM read as 0xFF.
            BootBytes data { 4, 0, static_cast<std::uint8_t> (dataLength), static_cast<std::uint8_t> (dataLength >> 8) };

            for (std::uint32_t i = 0; i < dataLength; ++i)
                data.push_back (i < eepromBytes.size() ? eepromBytes[i] : 0xFF);

            send (client, std::move (data), BootCommand::readMemory);
            // The read ends with a generic response echoing command tag 3.
            send (client, response (0xA0, { 0, 0x03 }), BootCommand::readMemory);
            return;
        }

        case 0x04:
        {
            // A region the flashloader will not write: it says so in the first response and
            // takes no data.
            if (std::find (faults.refusedWriteAddresses.begin(), faults.refusedWriteAddresses.end(), parameter (0))
                != faults.refusedWriteAddresses.end())
            {
                receiving = false;
                send (client, response (0xA0, { refusedWriteStatus, tag }), BootCommand::writeMemory);
                return;
            }

            // The target is not checked here; each byte is routed and checked as the data arrives.
            receiving = true;
            receiveStart = receiveAddress = parameter (0);
            receiveLeft = parameter (1);
            receiveReports = 0;
            receiveViolated = false;

            // Every nonzero data report would exceed receiveLeft, so no data can be accepted for
            // such a transfer.
            if (receiveLeft == 0)
                violation ("flashloader: WriteMemory of 0 bytes");

            // The first response says the data may come.
            send (client, response (0xA0, { 0, tag }), BootCommand::writeMemory);
            return;
        }

        case 0x0B:
            // The reply goes out before the reset, which closes this client.
            genericResponse (client, BootCommand::reset, tag, 0);
            resetProcessor();
            return;

        default:
            violation ("flashloader: unknown command " + std::to_string (tag));
            genericResponse (client, BootCommand::reset, tag, 10000);
            return;
    }
}

void BootModeDevice::handleFlashloaderData (int client, const BootBytes& report)
{
    if (! receiving || report.size() < 4)
    {
        violation ("flashloader: data report without WriteMemory");
        return;
    }

    // Data reports: id 2, a 16-bit little-endian payload length in bytes 2 and 3, payload from
    // byte 4.
    const std::uint32_t length = report[2] | static_cast<std::uint32_t> (report[3]) << 8;

    // A rejected report consumes nothing, so the address and remaining count stay, while
    // receiveViolated makes the final status 10000.
    if (length == 0 || length > receiveLeft || report.size() < 4 + length || length > maxPacketSize)
    {
        violation ("flashloader: bad data report of " + std::to_string (length) + " bytes");
        receiveViolated = true;
        return;
    }

    for (std::uint32_t i = 0; i < length; ++i)
    {
        const auto address = receiveAddress + i;
        const auto value = report[4 + i];

        if (address >= flashBase && address - flashBase < flashSize)
        {
            // Only the first problem of a transfer is recorded, so one bad write does not log a
            // violation per byte.
            if (! flexSpiConfigured && ! receiveViolated)
            {
                violation ("flashloader: flash write before the FlexSPI configuration");
                receiveViolated = true;
            }

            auto& cell = flashBytes[address - flashBase];

            // NOR programming only clears bits.
            if ((cell & value) != value && ! receiveViolated)
            {
                violation ("flashloader: programming unerased flash at " + std::to_string (address));
                receiveViolated = true;
            }

            // AND models bits that can only be cleared: 0xF0 written over 0x3C leaves 0x30.
            cell = static_cast<std::uint8_t> (cell & value);
        }
        else if (address >= gpio3DataRegister && address < gpio3DirectionRegister + 4)
        {
            // The two registers are adjacent 32-bit words and each byte replaces its own lane, so
            // a byte to 0x401C0005 sets bits 8 to 15 of the direction register.
            auto& reg = address < gpio3DirectionRegister ? gpioData : gpioDirection;
            const auto shift = 8 * ((address - gpio3DataRegister) % 4);
            reg = (reg & ~(0xFFu << shift)) | static_cast<std::uint32_t> (value) << shift;
        }
        else if (address >= 0x20000000 && address < 0x20300000)
        {
            // RAM bytes are assembled little-endian into words keyed by their aligned address,
            // which is where ConfigureMemory reads its option words.
            ramWords[address & ~3u] = (ramWords[address & ~3u] & ~(0xFFu << (8 * (address % 4)))) | static_cast<std::uint32_t> (value) << (8 * (address % 4));
        }
        else if (! receiveViolated)
        {
            violation ("flashloader: write to " + std::to_string (address));
            receiveViolated = true;
        }
    }

    receiveAddress += length;
    receiveLeft -= length;

    // Counted after the bytes are applied, so an unplug fault still keeps this report's data.
    if (! countDataReport())
        return;

    if (receiveLeft == 0)
        finishFlashloaderWrite (client);
}

void BootModeDevice::finishFlashloaderWrite (int client)
{
    receiving = false;

    // Driving GPIO3's direction register pulls the processor's reset line.
    if (receiveStart <= gpio3DirectionRegister && receiveAddress > gpio3DirectionRegister)
    {
        // The reset takes the place of the WriteMemory completion reply; the host sees the device
        // disappear instead. It fires when the written range covered the direction register's
        // first byte.
        resetProcessor();
        return;
    }

    // Status 10000 if any byte of the transfer broke a rule, else 0.
    genericResponse (client, BootCommand::writeMemory, 0x04, receiveViolated ? 10000 : 0);
}

void BootModeDevice::resetProcessor()
{
    // Counts resets from both the reset command and the GPIO write.
    ++resets;
    leaveTree();
    closeClients();
    ramWords.clear();
    ramImage.clear();
    flexSpiConfigured = eepromConfigured = false;
    receiving = false;

    const auto written = [&] (std::uint32_t address) {
        const auto offset = address - flashBase;
        return std::any_of (flashBytes.begin() + offset, flashBytes.begin() + offset + 16, [] (std::uint8_t b) { return b != 0xFF; });
    };

    // Same rule as bootable(), computed here because the lock is already held and flash() would
    // lock again.
    if (written (flashBase) && written (tagAddress (code)))
    {
        currentMode = Mode::application;

        // Unlike in replug(), the callback runs with the lock held.
        if (onApplication)
            onApplication();

        return;
    }

    // Otherwise the device comes back as the ROM, subject to appearDelayMs.
    plugAs (Mode::rom);
}

} // namespace calyra::sim
