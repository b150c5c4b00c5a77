/*
 * Finds, opens and drives hidraw interfaces by vendor and product id. hidrawNodes lists the sysfs
 * class entries, readHidIds matches each node's uevent ids, and openNode opens the matching device
 * node, or connects the socket that stands for a simulated device. walkInterfaces chains these for
 * hid_enumerate, hid_open and getNumDfuConnected. Every handle is non-blocking, so
 * hid_read_timeout and hid_write loop over read or send, sleep in poll until a deadline built from
 * the caller's time-out, and then retry. Reads and writes take separate per-device locks, so one
 * thread can read while another writes.
 */
#include "HidDevice.h"

#include "usb_discovery.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// Serialises hid_open only; hid_enumerate and getNumDfuConnected walk the nodes without it.
std::mutex hidOpenLock;

struct hidraw_node
{
    int number;
    std::string name;
};

/** The hidraw nodes in number order (hidraw2 before hidraw10). */
std::vector<hidraw_node> hidrawNodes (const platform_roots& roots)
{
    std::vector<hidraw_node> nodes;
    const auto classPath = platform_path (roots.sysfs_root, "class/hidraw");
    DIR* directory = ::opendir (classPath.c_str());

    if (directory == nullptr)
        return nodes;

    while (const dirent* entry = ::readdir (directory))
    {
        int number = -1;
        char rest = 0;

        // Requiring exactly one conversion keeps only names of the form hidrawN: "hidraw3"
        // converts one item, "hidraw3x" converts two because of the %c, and "." or ".." convert
        // none.
        if (std::sscanf (entry->d_name, "hidraw%d%c", &number, &rest) == 1 && number >= 0)
            nodes.push_back ({ number, entry->d_name });
    }

    ::closedir (directory);
    // readdir returns entries in no set order; the numeric sort makes hid_open's first interface
    // the lowest-numbered one.
    std::sort (nodes.begin(), nodes.end(), [] (const auto& a, const auto& b) { return a.number < b.number; });
    return nodes;
}

/** The ids from the node's uevent line "HID_ID=0003:00001FC9:00000135". */
bool readHidIds (const std::string& ueventPath, int& vendorId, int& productId)
{
    std::ifstream file (ueventPath);
    std::string line;

    // At most 64 lines are read, and a missing file ends getline at once and yields false. The bus
    // field is parsed but not used: only vendor and product decide the match.
    for (int lines = 0; lines < 64 && std::getline (file, line); ++lines)
    {
        unsigned int bus = 0, vid = 0, pid = 0;

        if (line.compare (0, 7, "HID_ID=") == 0 && std::sscanf (line.c_str() + 7, "%x:%x:%x", &bus, &vid, &pid) == 3)
        {
            vendorId = static_cast<int> (vid);
            productId = static_cast<int> (pid);
            return true;
        }
    }

    return false;
}

/** Opens a device node for reading and writing. A node that is a Unix socket stands for a
    simulated device: it is connected as a packet socket, one message per report, end of file
    when the device goes away.
*/
HANDLE openNode (const std::string& path)
{
    struct stat status {};

    // A node that cannot be stat'ed is not treated as a socket; open then fails on it and returns
    // -1, which walkInterfaces skips.
    if (::stat (path.c_str(), &status) != 0 || ! S_ISSOCK (status.st_mode))
        return ::open (path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);

    sockaddr_un address {};
    address.sun_family = AF_UNIX;

    // sun_path must also hold the terminating NUL, which the memcpy below copies, so a path that
    // exactly fills it is refused.
    if (path.size() >= sizeof (address.sun_path))
        return INVALID_HANDLE_VALUE;

    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    const HANDLE handle = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    // If socket itself fails, handle is -1 and is returned unchanged, which equals
    // INVALID_HANDLE_VALUE.
    if (handle >= 0 && ::connect (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (handle);
        return INVALID_HANDLE_VALUE;
    }

    return handle;
}

/** Walks the matching present interfaces in order, opening each; visit returns false to stop
    (keeping the handle), true to go on.
*/
template <typename Visit>
void walkInterfaces (const platform_roots& roots, int vendorId, int productId, Visit&& visit)
{
    for (const auto& node : hidrawNodes (roots))
    {
        int vid = -1, pid = -1;

        if (! readHidIds (platform_path (roots.sysfs_root, "class/hidraw/" + node.name + "/device/uevent"), vid, pid)
            || vid != vendorId || pid != productId)
            continue;

        const auto handle = openNode (platform_path (roots.dev_root, node.name));

        if (handle < 0)
            continue;

        // Returning on false leaves the later nodes unopened. Any handle the callback keeps
        // belongs to the caller, who must close it.
        if (! visit (handle))
            return;
    }
}

std::string errorText (int code)
{
    char text[256] = {};
    // GNU strerror_r returns the text to use, which may be a static string and not the buffer, so
    // its return value is what gets copied.
    return std::string (::strerror_r (code, text, sizeof (text)));
}

/** A simulated device's socket must not raise SIGPIPE when the device has gone away. */
ssize_t writeReport (HANDLE handle, const std::uint8_t* data, std::size_t length)
{
    const auto count = ::send (handle, data, length, MSG_NOSIGNAL);
    // On a hidraw character device, send fails with ENOTSOCK and the same report goes out through
    // write; on a socket, send's own result stands.
    return count < 0 && errno == ENOTSOCK ? ::write (handle, data, length) : count;
}

int millisecondsLeft (std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
    // A past deadline gives 0, so poll is never handed a negative time-out, which would mean
    // waiting forever.
    return left > 0 ? static_cast<int> (left) : 0;
}
} // namespace

HidDevice::HidDevice (HANDLE deviceHandle) : handle (deviceHandle)
{
    // Transfers wait in poll with the caller's time-out, never in read or write themselves.
    if (handle >= 0)
    {
        const int flags = ::fcntl (handle, F_GETFL);

        // Handles from openNode are already non-blocking; this covers a handle opened elsewhere,
        // whose read or write would otherwise block past the time-out.
        if (flags >= 0 && (flags & O_NONBLOCK) == 0)
            ::fcntl (handle, F_SETFL, flags | O_NONBLOCK);
    }
}

HidDevice::~HidDevice()
{
    if (handle >= 0)
        ::close (handle);
}

HidDevice& HidDevice::instance()
{
    // Built on the first call as a thread-safe local static, with no handle.
    static HidDevice context;
    return context;
}

int HidDevice::getNumDfuConnected (int vendorId, int productId)
{
    return getNumDfuConnected (default_platform_roots(), vendorId, productId);
}

int HidDevice::getNumDfuConnected (const platform_roots& roots, int vendorId, int productId)
{
    // Counting opens each match and closes it at once, so an interface that exists but cannot be
    // opened, for example for lack of permission, is not counted.
    const auto handles = hid_enumerate (roots, vendorId, productId);

    for (const auto h : handles)
        ::close (h);

    return static_cast<int> (handles.size());
}

std::vector<HANDLE> HidDevice::hid_enumerate (int vendorId, int productId)
{
    return hid_enumerate (default_platform_roots(), vendorId, productId);
}

std::vector<HANDLE> HidDevice::hid_enumerate (const platform_roots& roots, int vendorId, int productId)
{
    std::vector<HANDLE> handles;
    // Returning true keeps the walk going, so every match is opened; each handle in the vector
    // must be closed by the caller.
    walkInterfaces (roots, vendorId, productId, [&] (HANDLE h) { handles.push_back (h); return true; });
    return handles;
}

HANDLE HidDevice::hid_open (int vendorId, int productId)
{
    return hid_open (default_platform_roots(), vendorId, productId);
}

HANDLE HidDevice::hid_open (const platform_roots& roots, int vendorId, int productId)
{
    std::lock_guard<std::mutex> lock (hidOpenLock);
    HANDLE first = INVALID_HANDLE_VALUE;
    // The walk stops at the first match that opens, so later interfaces are never opened and need
    // no closing.
    walkInterfaces (roots, vendorId, productId, [&] (HANDLE h) { first = h; return false; });
    return first;
}

int HidDevice::hid_read_timeout (HidDevice* device, std::uint8_t* buffer, int length, int timeoutMs)
{
    if (device == nullptr)
        return -1;

    std::lock_guard<std::mutex> lock (device->readLock);

    if (device->handle < 0)
    {
        device->setLastError ("Errore di scrittura: " + errorText (EBADF));
        return -1;
    }

    // A zero length returns 0 before the buffer is checked, so a null buffer with length 0 is
    // accepted.
    if (length == 0)
        return 0;

    if (buffer == nullptr || length < 0)
    {
        device->setLastError ("Errore di scrittura: " + errorText (EINVAL));
        return -1;
    }

    // A negative time-out is clamped to 0: one read is tried and, with nothing waiting, the call
    // returns -1 at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::max (timeoutMs, 0));

    for (;;)
    {
        const auto count = ::read (device->handle, buffer, static_cast<std::size_t> (length));

        if (count > 0)
            return static_cast<int> (count);

        // A 0 from read is end of file, as on a simulated device's socket whose peer closed. It is
        // mapped to ENODEV so the call fails like a lost device instead of looping.
        const int error = count == 0 ? ENODEV : errno; // end of file: the device went away

        if (error == EINTR)
            continue;

        if (error != EAGAIN && error != EWOULDBLOCK)
        {
            device->setLastError ("Errore di scrittura: " + errorText (error));
            return -1;
        }

        // Nothing waiting: wait for a report until the time-out. A time-out leaves no text; no
        // transfer was started, so none outlives the call.
        const int left = millisecondsLeft (deadline);

        if (left <= 0)
            return -1;

        pollfd waiting { device->handle, POLLIN, 0 };

        // Only a 0 from poll, the time-out, ends the call here. A ready descriptor, a hang-up or
        // an interrupted poll (-1) all loop back to read, which then returns data, a failure, or
        // EAGAIN with less time left.
        if (::poll (&waiting, 1, left) == 0)
            return -1;
    }
}

int HidDevice::hid_write (HidDevice* device, const std::uint8_t* data, std::size_t length, int timeoutMs)
{
    if (device == nullptr)
        return -1;

    std::lock_guard<std::mutex> lock (device->writeLock);

    if (device->handle < 0)
    {
        device->setLastError ("Handle del dispositivo non valido.");
        return -1;
    }

    if (data == nullptr || length == 0)
    {
        device->setLastError ("Buffer di dati non valido o lunghezza zero.");
        return -1;
    }

    // Bytes beyond one report are not sent. The device's own report buffer, guarded by the write
    // lock, spares a full image's thousand reports as many allocations.
    const auto copied = std::min (length, outputReportSize);
    // Example: length 64 copies 64 bytes and zeroes the other 961, and 1025 bytes are sent; length
    // 2000 sends only its first 1025.
    std::memcpy (device->report.data(), data, copied);
    std::fill (device->report.begin() + static_cast<std::ptrdiff_t> (copied), device->report.end(), std::uint8_t { 0 });
    const auto* report = &device->report;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::max (timeoutMs, 0));

    for (;;)
    {
        // Each retry resends the whole report from its first byte; the count of a successful send
        // is returned as it is.
        const auto count = writeReport (device->handle, report->data(), outputReportSize);

        if (count >= 0)
            return static_cast<int> (count);

        const int error = errno;

        if (error == EINTR)
            continue;

        if (error != EAGAIN && error != EWOULDBLOCK)
        {
            device->setLastError ("Errore di scrittura: " + std::to_string (error));
            return -1;
        }

        const int left = millisecondsLeft (deadline);
        pollfd waiting { device->handle, POLLOUT, 0 };

        // Unlike a read time-out, a write time-out records a text, and a past deadline fails
        // before poll is ever called.
        if (left <= 0 || ::poll (&waiting, 1, left) == 0)
        {
            device->setLastError ("Timeout o errore nell'operazione di scrittura.");
            return -1;
        }

        // Only an error or an invalid descriptor ends the call here; POLLOUT, a hang-up or an
        // interrupted poll go back to the send, which reports any lasting failure.
        if ((waiting.revents & (POLLERR | POLLNVAL)) != 0)
        {
            device->setLastError ("Errore nel recupero del risultato dell'operazione di scrittura.");
            return -1;
        }
    }
}

int HidDevice::hid_close (HidDevice* device)
{
    if (device == nullptr || device->handle < 0)
        return 0;

    // The handle is marked invalid even when close fails, so neither a second hid_close nor the
    // destructor closes that number again.
    const int result = ::close (device->handle);
    device->handle = INVALID_HANDLE_VALUE;
    // Returns 1 when close succeeded and 0 otherwise, also for a null device or one already
    // closed.
    return result == 0 ? 1 : 0;
}

std::string HidDevice::lastError() const
{
    std::lock_guard<std::mutex> lock (lastErrorLock);
    return lastErrorText;
}

void HidDevice::setLastError (std::string text)
{
    std::lock_guard<std::mutex> lock (lastErrorLock);
    lastErrorText = std::move (text);
}

std::string hid_utf16_to_utf8 (const std::u16string& text)
{
    return utf16_to_utf8 (text);
}
