#pragma once

// A temporary folder laid out as the kernel lays out sysfs and /dev for USB serial ports and
// hidraw nodes, for pointing discovery (CALYRA_SYSFS_ROOT, CALYRA_DEV_ROOT) at simulated devices.
//
//   sys/devices/pci0000:00/0000:00:14.0/usb1/1-<port>/            idVendor idProduct bcdDevice serial
//   sys/devices/.../1-<port>/1-<port>:1.0/tty/ttyACM<n>/          (cdc_acm)
//   sys/devices/.../1-<port>/1-<port>:1.0/ttyUSB<n>/              (usb-serial)
//   sys/bus/usb/devices/1-<port>, 1-<port>:1.0                    symlinks into devices/
//   sys/class/hidraw/hidraw<n>/device/uevent                      HID_ID=0003:0000VVVV:0000PPPP
//   dev/ttyACM<n>, dev/hidraw<n>                                  symlinks to the real nodes

#include "platform/platform_roots.h"

#include <optional>
#include <string>

namespace calyra::sim
{

struct FakeUsbDevice
{
    int vid = 0x2A7C;
    int pid = 0x70;
    int revision = 0x0100;
    std::optional<std::string> serial;  // no serial attribute when empty
    std::string ttyName = "ttyACM0";    // no tty when empty
    bool usbSerialLayout = false;        // ttyUSB directly under the interface instead of tty/
    std::string ttyTarget;               // what dev/<ttyName> points at; no node when empty
};

class FakeDeviceTree
{
public:
    /** Creates the folder (under $TMPDIR or /tmp) with empty sys and dev trees. */
    FakeDeviceTree();

    /** Uses (and completes) an existing folder, for speakers of several processes in one tree; it
        is left in place at the end.
    */
    explicit FakeDeviceTree (const std::string& existingRoot);

    /** Removes the whole folder if this object made it. */
    ~FakeDeviceTree();

    FakeDeviceTree (const FakeDeviceTree&) = delete;
    FakeDeviceTree& operator= (const FakeDeviceTree&) = delete;

    bool isValid() const noexcept { return ! rootPath.empty(); }
    const std::string& root() const noexcept { return rootPath; }
    platform_roots roots() const { return { rootPath + "/sys", rootPath + "/dev" }; }

    /** Plugs a USB device in at the hub port given (1-<port>); false when the files cannot be made. */
    bool addUsbDevice (int hubPort, const FakeUsbDevice& device);

    /** Unplugs it: its sysfs entries and its device node go. */
    void removeUsbDevice (int hubPort, const FakeUsbDevice& device);

    /** A hidraw node; the node in dev is a symlink to nodeTarget, or an empty file when that is empty. */
    bool addHidraw (int number, int vid, int pid, const std::string& nodeTarget = {});
    void removeHidraw (int number);

private:
    bool makeLayout();

    std::string rootPath;
    bool ownsRoot = true;
};

/** Removes a folder and everything under it (symlinks are removed, not followed). */
void remove_tree (const std::string& path);

} // namespace calyra::sim
