/*
 * Finds speakers' serial ports by walking sysfs bus/usb/devices. For each USB device it builds a
 * hardware id "USB\VID_xxxx&PID_xxxx&REV_xxxx" from idVendor, idProduct and bcdDevice, and matches
 * it against a watch list that build_watch_list derives from device codes. For each match it
 * gathers the tty names under the device's interfaces, together with the device's serial
 * attribute. A second table maps product ids back to a kind. The file also converts UTF-16 text to
 * UTF-8 and gives errno's text.
 */
#include "usb_discovery.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
struct watch_table_row
{
    int device_code;
    int product_ids[3];
    // How many entries of product_ids are used; the rest of the array is zero.
    int count;
};

// Product ids per device code; the family 137 to 139 answers to all three of its ids.
constexpr watch_table_row watchTable[] = {
    { 129, { 0x68, 0x9E }, 2 },
    { 137, { 0x70, 0x72, 0x74 }, 3 },
    { 138, { 0x70, 0x72, 0x74 }, 3 },
    { 139, { 0x70, 0x72, 0x74 }, 3 },
    { 182, { 0xBE }, 1 },
    { 183, { 0xBF }, 1 },
    { 187, { 0xC3 }, 1 },
    { 191, { 0xC8 }, 1 },
    { 199, { 0xD1 }, 1 },
};

struct product_table_row
{
    int pid;
    usb_device_kind kind;
};

// The reverse of watchTable: each product id gives one kind. 0x68 and 0x9E both give code 129, and
// 0x9E is the one row whose second value is 4 rather than 1.
constexpr product_table_row productTable[] = {
    { 0x70, { 137, 1 } }, { 0x72, { 138, 1 } }, { 0x74, { 139, 1 } }, { 0xBE, { 182, 1 } }, { 0xBF, { 183, 1 } },
    { 0xC3, { 187, 1 } }, { 0xC8, { 191, 1 } }, { 0xD1, { 199, 1 } }, { 0x68, { 129, 1 } }, { 0x9E, { 129, 4 } },
};

// Serialises list_serial_ports and is held across its whole walk of the device tree.
std::mutex discoveryLock;

/** The entries of a directory in name order, without "." and ".."; empty when it cannot be read. */
std::vector<std::string> directoryEntries (const std::string& path, bool* opened = nullptr)
{
    std::vector<std::string> names;
    DIR* directory = ::opendir (path.c_str());

    // opened lets a caller tell a directory that could not be read from an empty one, since both
    // return no names.
    if (opened != nullptr)
        *opened = directory != nullptr;

    if (directory == nullptr)
        return names;

    while (const dirent* entry = ::readdir (directory))
    {
        const std::string name (entry->d_name);

        if (name != "." && name != "..")
            names.push_back (name);
    }

    ::closedir (directory);
    // readdir gives no set order; sorting makes the order of ports and hardware ids repeatable.
    std::sort (names.begin(), names.end());
    return names;
}

bool isDirectory (const std::string& path)
{
    struct stat status {};
    return ::stat (path.c_str(), &status) == 0 && S_ISDIR (status.st_mode);
}

/** A sysfs attribute's text without the trailing newline; false when it cannot be read. */
bool readAttribute (const std::string& path, std::string& text)
{
    std::ifstream file (path, std::ios::binary);

    if (! file)
        return false;

    // Attributes are small; a bound keeps a strange file from filling memory.
    constexpr std::size_t limit = 4096;
    text.clear();
    char c = 0;

    // At most 4096 characters are kept, and the rest of the file is ignored.
    while (text.size() < limit && file.get (c))
        text.push_back (c);

    // Trailing newlines, carriage returns and spaces are stripped, so an attribute holding only
    // these reads as empty while the function still returns true.
    while (! text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();

    return true;
}

/** A 16-bit hexadecimal attribute such as idVendor ("2a7c"). */
bool readHexAttribute (const std::string& path, int& value)
{
    std::string text;

    // Only one to four hex digits are accepted: "0x12", a fifth digit or an empty attribute is
    // refused, and value is left as it was.
    if (! readAttribute (path, text) || text.empty() || text.size() > 4)
        return false;

    int result = 0;

    for (const char c : text)
    {
        if (! std::isxdigit (static_cast<unsigned char> (c)))
            return false;

        // Example: "c3" gives 12 * 16 + 3 = 195 (0xC3); lower-case and upper-case digits read the
        // same.
        result = result * 16 + (std::isdigit (static_cast<unsigned char> (c)) ? c - '0' : std::toupper (static_cast<unsigned char> (c)) - 'A' + 10);
    }

    value = result;
    return true;
}

std::string upperCase (std::string text)
{
    for (auto& c : text)
        c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));

    return text;
}

std::string hexField (const char* label, int value)
{
    char text[32];
    // Four or more upper-case digits: hexField ("PID_", 0xC3) gives "PID_00C3", and a value above
    // 0xFFFF prints more.
    std::snprintf (text, sizeof (text), "%s%04X", label, static_cast<unsigned int> (value));
    return text;
}
} // namespace

std::vector<usb_id> build_watch_list (const std::vector<int>& device_codes)
{
    std::vector<usb_id> watch;

    // Entries follow the order of device_codes. A code listed twice, or two codes of the 137 to
    // 139 family, add the same ids more than once, and an unknown code adds none. Example: {129}
    // gives two entries, products 0x68 and 0x9E under speaker_vendor_id.
    for (const int code : device_codes)
        for (const auto& row : watchTable)
            if (row.device_code == code)
                for (int i = 0; i < row.count; ++i)
                    watch.push_back ({ speaker_vendor_id, row.product_ids[i] });

    return watch;
}

usb_device_kind device_of_product_id (int pid)
{
    for (const auto& row : productTable)
        if (row.pid == pid)
            return row.kind;

    // An unknown product id gives a value-initialised kind.
    return {};
}

bool hardware_id_matches (const std::string& hardware_id, const usb_id& entry)
{
    // Upper-casing makes the match case-insensitive, because hexField writes upper-case digits;
    // each field is found by substring search, not by parsing.
    const auto id = upperCase (hardware_id);
    return id.find (hexField ("VID_", entry.vid)) != std::string::npos
        && id.find (hexField ("PID_", entry.pid)) != std::string::npos;
}

void port_name_of_device (const std::string& device_path, std::vector<std::string>& port_names)
{
    // Interfaces are the children whose names hold a colon ("1-2:1.0"); child devices have none.
    for (const auto& child : directoryEntries (device_path))
    {
        if (child.find (':') == std::string::npos)
            continue;

        const auto interfacePath = device_path + "/" + child;

        // A port may sit in the interface's tty subdirectory or appear as a tty entry directly in
        // the interface, and both places are taken. The size check below skips that subdirectory
        // itself, named just "tty". port_names is appended to, never cleared.
        for (const auto& name : directoryEntries (interfacePath + "/tty"))
            port_names.push_back (name);

        for (const auto& name : directoryEntries (interfacePath))
            if (name.size() > 3 && name.compare (0, 3, "tty") == 0)
                port_names.push_back (name);
    }
}

std::string usb_serial_number (const std::string& device_path)
{
    std::string serial;
    // An unreadable serial attribute gives an empty string, not a failure.
    return readAttribute (device_path + "/serial", serial) ? serial : std::string();
}

bool list_serial_ports (const std::vector<usb_id>& watch, std::vector<serial_port_info>* found,
                        std::vector<std::string>* hardware_ids)
{
    return list_serial_ports (default_platform_roots(), watch, found, hardware_ids);
}

bool list_serial_ports (const platform_roots& roots, const std::vector<usb_id>& watch,
                        std::vector<serial_port_info>* found, std::vector<std::string>* hardware_ids)
{
    std::lock_guard<std::mutex> lock (discoveryLock);

    // The entries are symlinks into devices/...; stat and opendir follow them.
    const auto devicesPath = platform_path (roots.sysfs_root, "bus/usb/devices");
    bool opened = false;
    const auto entries = directoryEntries (devicesPath, &opened);

    // Returns false when the tree cannot be read, and also, through matched, when it can but
    // nothing matches. found and hardware_ids are only appended to, never cleared.
    if (! opened)
        return false;

    bool matched = false;

    for (const auto& entry : entries)
    {
        const auto devicePath = devicesPath + "/" + entry;
        int vid = 0, pid = 0, revision = 0;

        // Interfaces have no ids of their own: only USB devices are enumerated.
        if (! isDirectory (devicePath) || ! readHexAttribute (devicePath + "/idVendor", vid)
            || ! readHexAttribute (devicePath + "/idProduct", pid))
            continue;

        // A missing bcdDevice leaves revision at 0, so the id ends in REV_0000; the revision takes
        // no part in matching.
        readHexAttribute (devicePath + "/bcdDevice", revision);

        const auto hardwareId = "USB\\" + hexField ("VID_", vid) + "&" + hexField ("PID_", pid) + "&" + hexField ("REV_", revision);

        // Every enumerated device's id is recorded, whether it matches or not.
        if (hardware_ids != nullptr)
            hardware_ids->push_back (hardwareId);

        for (const auto& entryOfWatch : watch)
        {
            if (! hardware_id_matches (hardwareId, entryOfWatch))
                continue;

            // matched is set even when found is null or the device has no ports, so a caller can
            // ask only whether a watched device is present.
            matched = true;

            if (found == nullptr)
                continue;

            std::vector<std::string> portNames;
            port_name_of_device (devicePath, portNames);

            // The serial attribute is read only when there is a port to attach it to.
            const auto serial = portNames.empty() ? std::string() : usb_serial_number (devicePath);

            // Ports carry the watch entry's ids. A device matched by two watch entries, such as
            // duplicates from build_watch_list, has its ports listed once for each entry.
            for (const auto& portName : portNames)
                found->push_back ({ serial, portName, entryOfWatch.vid, entryOfWatch.pid });
        }
    }

    return matched;
}

std::string utf16_to_utf8 (const std::u16string& text)
{
    std::string out;
    // The input length is a lower bound on the output, which gets one byte per ASCII unit.
    out.reserve (text.size());

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        std::uint32_t code = text[i];

        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both units
            // are consumed.
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t> (text[i + 1]) - 0xDC00);
            ++i;
        }
        else if (code >= 0xD800 && code <= 0xDFFF)
        {
            // A lone high or low surrogate becomes U+FFFD, written as three bytes, and only that
            // one unit is consumed.
            code = 0xFFFD;
        }

        if (code < 0x80)
        {
            out.push_back (static_cast<char> (code));
        }
        else if (code < 0x800)
        {
            // Example: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            out.push_back (static_cast<char> (0xC0 | (code >> 6)));
            out.push_back (static_cast<char> (0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000)
        {
            out.push_back (static_cast<char> (0xE0 | (code >> 12)));
            out.push_back (static_cast<char> (0x80 | ((code >> 6) & 0x3F)));
            out.push_back (static_cast<char> (0x80 | (code & 0x3F)));
        }
        else
        {
            out.push_back (static_cast<char> (0xF0 | (code >> 18)));
            out.push_back (static_cast<char> (0x80 | ((code >> 12) & 0x3F)));
            out.push_back (static_cast<char> (0x80 | ((code >> 6) & 0x3F)));
            out.push_back (static_cast<char> (0x80 | (code & 0x3F)));
        }
    }

    return out;
}

std::string win32_error_text()
{
    // errno is read first, before anything here can change it; a value of 0 gives an empty text.
    const int code = errno;

    if (code == 0)
        return {};

    char text[256] = {};
    // The GNU strerror_r returns the text, which may or may not be the buffer.
    return std::string (::strerror_r (code, text, sizeof (text)));
}
