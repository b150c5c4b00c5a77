/*
 * Builds and removes a fake sysfs and /dev tree inside a folder. The constructors create the base
 * directories, addUsbDevice and addHidraw write the attribute files and symlinks that discovery
 * reads, and the remove calls delete them again. Each add or remove call first checks rootPath,
 * which stays empty when the folder could not be made, so on an invalid tree the adds return false
 * and the removes do nothing. Attribute files are truncated and symlinks replaced, so adding the
 * same port or number again overwrites the earlier entry.
 */
#include "FakeDeviceTree.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calyra::sim
{

namespace
{
// Relative to the root; every USB device directory sits under this bus, and the bus/usb/devices
// symlinks point back into it.
const char* const usbBusPath = "sys/devices/pci0000:00/0000:00:14.0/usb1";

// Creates each prefix in turn, so "a/b/c" makes a, a/b and a/b/c; an existing directory counts as
// success, and a leading slash yields an empty first prefix that is skipped.
bool makeDirectories (const std::string& path)
{
    std::string partial;

    for (std::size_t i = 0; i <= path.size(); ++i)
    {
        if (i == path.size() || path[i] == '/')
        {
            if (! partial.empty() && ::mkdir (partial.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }

        if (i < path.size())
            partial.push_back (path[i]);
    }

    return true;
}

bool writeText (const std::string& path, const std::string& text)
{
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file << text;
    // The stream state reflects both the open and the write, so this is true only if both
    // succeeded.
    return static_cast<bool> (file);
}

std::string hex4 (int value)
{
    char text[16];
    // Four lowercase hex digits, as sysfs attributes show them: 0x2A7C gives 2a7c.
    std::snprintf (text, sizeof (text), "%04x", static_cast<unsigned int> (value) & 0xFFFFu);
    return text;
}

std::string hex8 (int value)
{
    char text[16];
    // Only the low 16 bits, padded to eight uppercase digits: 0x2A7C gives 00002A7C, the width of
    // the HID_ID fields.
    std::snprintf (text, sizeof (text), "%08X", static_cast<unsigned int> (value) & 0xFFFFu);
    return text;
}

bool replaceSymlink (const std::string& target, const std::string& link)
{
    ::unlink (link.c_str());
    // The unlink result is ignored; when nothing was there, symlink alone decides the result.
    return ::symlink (target.c_str(), link.c_str()) == 0;
}
} // namespace

void remove_tree (const std::string& path)
{
    struct stat status {};

    // lstat rather than stat, so a symlink is unlinked as a file and its target is never entered;
    // a missing path returns quietly.
    if (::lstat (path.c_str(), &status) != 0)
        return;

    if (S_ISDIR (status.st_mode))
    {
        // Names are collected and the directory stream is closed before recursing, so nothing is
        // deleted while readdir walks the same directory.
        std::vector<std::string> children;

        if (DIR* directory = ::opendir (path.c_str()))
        {
            while (const dirent* entry = ::readdir (directory))
            {
                const std::string name (entry->d_name);

                if (name != "." && name != "..")
                    children.push_back (path + "/" + name);
            }

            ::closedir (directory);
        }

        for (const auto& child : children)
            remove_tree (child);

        ::rmdir (path.c_str());
    }
    else
    {
        ::unlink (path.c_str());
    }
}

FakeDeviceTree::FakeDeviceTree()
{
    const char* temporary = std::getenv ("TMPDIR");
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a mutable string.
    std::string pattern = std::string (temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp") + "/calyra-devices-XXXXXX";

    if (::mkdtemp (pattern.data()) == nullptr)
        return;

    rootPath = pattern;

    if (! makeLayout())
    {
        // A half-built layout is deleted, and an empty rootPath then marks the tree invalid.
        remove_tree (rootPath);
        rootPath.clear();
    }
}

FakeDeviceTree::FakeDeviceTree (const std::string& existingRoot) : rootPath (existingRoot), ownsRoot (false)
{
    // Trailing slashes are stripped so joined paths get no doubled slash; a lone "/" is kept.
    while (rootPath.size() > 1 && rootPath.back() == '/')
        rootPath.pop_back();

    // ownsRoot is false here, so the destructor leaves this folder in place.
    if (rootPath.empty() || ! makeLayout())
        rootPath.clear();
}

FakeDeviceTree::~FakeDeviceTree()
{
    if (ownsRoot && ! rootPath.empty())
        remove_tree (rootPath);
}

bool FakeDeviceTree::makeLayout()
{
    return makeDirectories (rootPath + "/" + usbBusPath) && makeDirectories (rootPath + "/sys/bus/usb/devices")
        && makeDirectories (rootPath + "/sys/class/hidraw") && makeDirectories (rootPath + "/dev");
}

bool FakeDeviceTree::addUsbDevice (int hubPort, const FakeUsbDevice& device)
{
    if (rootPath.empty())
        return false;

    // Port 3 gives the device 1-3 and its single interface 1-3:1.0.
    const auto name = "1-" + std::to_string (hubPort);
    const auto interfaceName = name + ":1.0";
    const auto devicePath = rootPath + "/" + usbBusPath + "/" + name;
    const auto interfacePath = devicePath + "/" + interfaceName;

    // Each step runs only while all earlier ones succeeded; class 02 is the USB communications
    // class.
    bool ok = makeDirectories (interfacePath) && writeText (devicePath + "/idVendor", hex4 (device.vid) + "\n")
           && writeText (devicePath + "/idProduct", hex4 (device.pid) + "\n")
           && writeText (devicePath + "/bcdDevice", hex4 (device.revision) + "\n")
           && writeText (interfacePath + "/bInterfaceClass", "02\n");

    if (ok && device.serial.has_value())
        ok = writeText (devicePath + "/serial", *device.serial + "\n");

    // Only the tty directory is made: under tty/ for the cdc_acm layout, directly under the
    // interface for usb-serial.
    if (ok && ! device.ttyName.empty())
        ok = makeDirectories (device.usbSerialLayout ? interfacePath + "/" + device.ttyName
                                                     : interfacePath + "/tty/" + device.ttyName);

    // The kernel's bus view: relative symlinks from bus/usb/devices into devices/.
    const auto relative = std::string ("../../../devices/pci0000:00/0000:00:14.0/usb1/");
    // Three levels up from sys/bus/usb/devices is sys/, so these links resolve into the devices
    // tree.
    ok = ok && replaceSymlink (relative + name, rootPath + "/sys/bus/usb/devices/" + name)
            && replaceSymlink (relative + name + "/" + interfaceName, rootPath + "/sys/bus/usb/devices/" + interfaceName);

    if (ok && ! device.ttyName.empty() && ! device.ttyTarget.empty())
        ok = replaceSymlink (device.ttyTarget, rootPath + "/dev/" + device.ttyName);

    return ok;
}

void FakeDeviceTree::removeUsbDevice (int hubPort, const FakeUsbDevice& device)
{
    if (rootPath.empty())
        return;

    // Links go first, then the device directory, then the tty node; missing entries are ignored,
    // so a second removal is a no-op.
    const auto name = "1-" + std::to_string (hubPort);
    ::unlink ((rootPath + "/sys/bus/usb/devices/" + name).c_str());
    ::unlink ((rootPath + "/sys/bus/usb/devices/" + name + ":1.0").c_str());
    remove_tree (rootPath + "/" + usbBusPath + "/" + name);

    if (! device.ttyName.empty())
        ::unlink ((rootPath + "/dev/" + device.ttyName).c_str());
}

bool FakeDeviceTree::addHidraw (int number, int vid, int pid, const std::string& nodeTarget)
{
    if (rootPath.empty())
        return false;

    const auto name = "hidraw" + std::to_string (number);
    const auto devicePath = rootPath + "/sys/class/hidraw/" + name + "/device";

    // Vendor 0x2A7C and product 0x70 give HID_ID=0003:00002A7C:00000070, where 0003 is the USB bus
    // type.
    bool ok = makeDirectories (devicePath)
           && writeText (devicePath + "/uevent", "DRIVER=hid-generic\nHID_ID=0003:" + hex8 (vid) + ":" + hex8 (pid)
                                                      + "\nHID_NAME=Simulated boot device\n");

    if (ok)
        ok = nodeTarget.empty() ? writeText (rootPath + "/dev/" + name, "") : replaceSymlink (nodeTarget, rootPath + "/dev/" + name);

    return ok;
}

void FakeDeviceTree::removeHidraw (int number)
{
    if (rootPath.empty())
        return;

    const auto name = "hidraw" + std::to_string (number);
    remove_tree (rootPath + "/sys/class/hidraw/" + name);
    ::unlink ((rootPath + "/dev/" + name).c_str());
}

} // namespace calyra::sim
