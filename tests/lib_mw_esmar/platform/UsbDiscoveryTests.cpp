/*
 * Checks USB serial-port discovery against a FakeDeviceTree, a directory tree that the tests build
 * and edit on disk. build_watch_list turns device codes into vendor and product id pairs, and
 * device_of_product_id maps a product id back. list_serial_ports walks the tree's roots, appends
 * one serial_port_info per matching watch entry and collects the hardware id string of each USB
 * device. The Discovery fixture owns one tree and two output vectors, and Scan empties both before
 * every call, so each assertion sees only the latest scan. Devices are placed by port number with
 * addUsbDevice and taken away with removeUsbDevice.
 */
#include "FakeDeviceTree.h"
#include "platform/usb_discovery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

using calyra::sim::FakeDeviceTree;
using calyra::sim::FakeUsbDevice;

namespace
{
// Only the product id, serial attribute and tty name are set; vendor and revision keep the
// FakeUsbDevice defaults, which the expected ids show as VID_2A7C and REV_0100.
FakeUsbDevice Speaker (int pid, std::string serial, std::string tty)
{
    FakeUsbDevice device;
    device.pid = pid;
    device.serial = std::move (serial);
    device.ttyName = std::move (tty);
    return device;
}

class Discovery : public ::testing::Test
{
protected:
    // A tree that failed to build would make every later expectation meaningless, so the fixture
    // stops the test here.
    void SetUp() override { ASSERT_TRUE (tree.isValid()); }

    // Returns the result of list_serial_ports: true when at least one watch entry matched, even if
    // no record was added, as the device without a tty shows.
    bool Scan (const std::vector<int>& codes)
    {
        found.clear();
        ids.clear();
        return list_serial_ports (tree.roots(), build_watch_list (codes), &found, &ids);
    }

    FakeDeviceTree tree;
    std::vector<serial_port_info> found;
    std::vector<std::string> ids;
};
} // namespace

// Each device code stands for a fixed set of product ids under speaker_vendor_id. Codes 137, 138
// and 139 share the same three, so those three codes give nine entries. Unknown codes such as 125,
// 0, 200 and -1 add nothing, and a repeated code is repeated in the list.
TEST (WatchList, ProductIdsPerDeviceCodeInTheOrderGiven)
{
    constexpr int v = speaker_vendor_id;

    const struct
    {
        std::vector<int> codes;
        std::vector<usb_id> watch;
    } cases[] = {
        { { 137, 138, 139 }, { { v, 0x70 }, { v, 0x72 }, { v, 0x74 }, { v, 0x70 }, { v, 0x72 }, { v, 0x74 }, { v, 0x70 }, { v, 0x72 }, { v, 0x74 } } },
        { { 129 }, { { v, 0x68 }, { v, 0x9E } } },
        { { 191, 182, 183, 187, 199 }, { { v, 0xC8 }, { v, 0xBE }, { v, 0xBF }, { v, 0xC3 }, { v, 0xD1 } } },
        { { 125, 0, 200, -1 }, {} },
        { { 182, 182 }, { { v, 0xBE }, { v, 0xBE } } },
    };

    EXPECT_EQ (speaker_vendor_id, 0x2A7C);

    // The first code is streamed so a failure names its case; an empty code list would print 0.
    for (const auto& c : cases)
        EXPECT_EQ (build_watch_list (c.codes), c.watch) << "first code " << (c.codes.empty() ? 0 : c.codes[0]);
}

// 0x9E is the only product id in this table with registration type 4, yet it maps to code 129 like
// 0x68. An id outside the table, such as 0x71 or 0, gives code 0 and type 0.
TEST (WatchList, ProductIdGivesDeviceCodeAndRegistrationType)
{
    const struct
    {
        int pid, code, type;
    } cases[] = {
        { 0x70, 137, 1 }, { 0x72, 138, 1 }, { 0x74, 139, 1 }, { 0xBE, 182, 1 }, { 0xBF, 183, 1 }, { 0xC3, 187, 1 },
        { 0xC8, 191, 1 }, { 0xD1, 199, 1 }, { 0x68, 129, 1 }, { 0x9E, 129, 4 }, { 0x71, 0, 0 }, { 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto kind = device_of_product_id (c.pid);
        EXPECT_EQ (kind.device_code, c.code) << std::hex << c.pid;
        EXPECT_EQ (kind.registration_type, c.type) << std::hex << c.pid;
    }
}

// The hex digits of vendor and product compare in any letter case, and the REV part may be
// missing; another product, another vendor or an empty string does not match.
TEST (WatchList, HardwareIdsMatchInAnyLetterCase)
{
    const usb_id cadrin { 0x2A7C, 0x70 };

    EXPECT_TRUE (hardware_id_matches ("USB\\VID_2a7c&PID_0070&REV_0100", cadrin));
    EXPECT_TRUE (hardware_id_matches ("usb\\vid_2A7C&pid_0070&rev_0100", cadrin));
    EXPECT_TRUE (hardware_id_matches ("USB\\VID_2A7C&PID_0070", cadrin));
    EXPECT_FALSE (hardware_id_matches ("USB\\VID_2A7C&PID_0072&REV_0100", cadrin));
    EXPECT_FALSE (hardware_id_matches ("USB\\VID_1FC9&PID_0070&REV_0100", cadrin));
    EXPECT_FALSE (hardware_id_matches ("", cadrin));
}

TEST_F (Discovery, OneCadrinAnswersEachOfTheNineWatchEntriesThatMatchIt)
{
    ASSERT_TRUE (tree.addUsbDevice (2, Speaker (0x70, "SN-L", "ttyACM0")));

    // These codes give nine watch entries, three of them for product 0x70, so the one device
    // yields three identical records but only one hardware id.
    EXPECT_TRUE (Scan ({ 137, 138, 139 }));

    const serial_port_info expected { "SN-L", "ttyACM0", 0x2A7C, 0x70 };
    EXPECT_EQ (found, (std::vector<serial_port_info> { expected, expected, expected }));
    EXPECT_EQ (ids, (std::vector<std::string> { "USB\\VID_2A7C&PID_0070&REV_0100" })) << "interfaces are not devices";
}

// Records follow the order of the devices in the tree (ports 1, 3, 4), not the watch order 191,
// 138, 182. The device with usbSerialLayout still gets its ttyUSB0 name. The keyboard, with
// another vendor and no tty, appears only among the ids, with its own revision 6400.
TEST_F (Discovery, EachSpeakerIsReportedWithItsOwnPortSerialNumberAndIds)
{
    ASSERT_TRUE (tree.addUsbDevice (1, Speaker (0x72, "SN-R", "ttyACM1")));
    ASSERT_TRUE (tree.addUsbDevice (3, Speaker (0xC8, "G-1", "ttyACM0")));

    auto serialAdapter = Speaker (0xBE, "D-7", "ttyUSB0");
    serialAdapter.usbSerialLayout = true;
    ASSERT_TRUE (tree.addUsbDevice (4, serialAdapter));

    FakeUsbDevice keyboard;
    keyboard.vid = 0x046D;
    keyboard.pid = 0xC31C;
    keyboard.revision = 0x6400;
    keyboard.ttyName.clear();
    ASSERT_TRUE (tree.addUsbDevice (5, keyboard));

    EXPECT_TRUE (Scan ({ 191, 138, 182 }));
    EXPECT_EQ (found, (std::vector<serial_port_info> { { "SN-R", "ttyACM1", 0x2A7C, 0x72 },
                                                       { "G-1", "ttyACM0", 0x2A7C, 0xC8 },
                                                       { "D-7", "ttyUSB0", 0x2A7C, 0xBE } }));
    EXPECT_EQ (ids, (std::vector<std::string> { "USB\\VID_2A7C&PID_0072&REV_0100", "USB\\VID_2A7C&PID_00C8&REV_0100",
                                                "USB\\VID_2A7C&PID_00BE&REV_0100", "USB\\VID_046D&PID_C31C&REV_6400" }));
}

TEST_F (Discovery, AMatchingDeviceWithoutATtyMatchesButGivesNoRecord)
{
    // An empty tty name models a matching device that has no serial port node.
    ASSERT_TRUE (tree.addUsbDevice (2, Speaker (0x70, "SN-L", "")));

    // The match alone makes the scan succeed, so true does not promise a record.
    EXPECT_TRUE (Scan ({ 137 }));
    EXPECT_TRUE (found.empty());
}

TEST_F (Discovery, ADeviceWithoutASerialAttributeIsReportedWithAnEmptySerialNumber)
{
    auto device = Speaker (0xD1, "", "ttyACM3");
    // Resetting the optional serial models a device with no serial attribute at all, rather than
    // an empty one.
    device.serial.reset();
    ASSERT_TRUE (tree.addUsbDevice (2, device));

    EXPECT_TRUE (Scan ({ 199 }));
    EXPECT_EQ (found, (std::vector<serial_port_info> { { "", "ttyACM3", 0x2A7C, 0xD1 } }));
}

TEST_F (Discovery, NoMatchReturnsFalseAndLeavesTheFoundListAsItWas)
{
    ASSERT_TRUE (tree.addUsbDevice (2, Speaker (0x70, "SN-L", "ttyACM0")));

    std::vector<serial_port_info> kept { { "earlier", "ttyACM9", 1, 2 } };
    std::vector<std::string> hardwareIds;

    // A failed scan leaves a caller's list as it was, so records are appended only on a match. The
    // ids are gathered whatever the watch list holds.
    EXPECT_FALSE (list_serial_ports (tree.roots(), build_watch_list ({ 191, 125 }), &kept, &hardwareIds));
    EXPECT_EQ (kept, (std::vector<serial_port_info> { { "earlier", "ttyACM9", 1, 2 } }));
    EXPECT_EQ (hardwareIds, (std::vector<std::string> { "USB\\VID_2A7C&PID_0070&REV_0100" })) << "ids are listed all the same";

    // Both output pointers may be null; then the return value alone reports the match.
    EXPECT_TRUE (list_serial_ports (tree.roots(), build_watch_list ({ 137 }), nullptr, nullptr)) << "null lists are allowed";
}

// One tree serves three scans (empty, plugged at port 7, unplugged), so nothing from a scan may
// carry over into the next.
TEST_F (Discovery, PlugAndUnplugBetweenTwoScans)
{
    const auto speaker = Speaker (0x74, "SN-X", "ttyACM0");

    EXPECT_FALSE (Scan ({ 139 }));

    ASSERT_TRUE (tree.addUsbDevice (7, speaker));
    EXPECT_TRUE (Scan ({ 139 }));
    EXPECT_EQ (found, (std::vector<serial_port_info> { { "SN-X", "ttyACM0", 0x2A7C, 0x74 } }));

    tree.removeUsbDevice (7, speaker);
    EXPECT_FALSE (Scan ({ 139 }));
    EXPECT_TRUE (found.empty());
    EXPECT_TRUE (ids.empty());
}

TEST_F (Discovery, AMissingOrBrokenTreeFindsNothing)
{
    // The sys root points at a directory that does not exist; the scan then reports false and
    // collects no ids.
    EXPECT_FALSE (list_serial_ports (platform_roots { tree.root() + "/nowhere", tree.root() + "/dev" },
                                     build_watch_list ({ 137 }), &found, &ids));
    EXPECT_TRUE (ids.empty());

    // A device whose ids are not hexadecimal is skipped, not misread.
    ASSERT_TRUE (tree.addUsbDevice (2, Speaker (0x70, "SN-L", "ttyACM0")));
    // Port 2 of the fake tree lives at devices/1-2. Its idVendor gets text that starts with valid
    // hex digits but goes on, so only parsing of the whole value rejects it.
    const auto idVendor = tree.root() + "/sys/bus/usb/devices/1-2/idVendor";
    FILE* file = std::fopen (idVendor.c_str(), "w");
    ASSERT_NE (file, nullptr);
    std::fputs ("2a7c-and-more\n", file);
    std::fclose (file);

    // The device drops out of both the records and the id list.
    EXPECT_FALSE (Scan ({ 137 }));
    EXPECT_TRUE (ids.empty());
}

TEST (TextHelpers, Utf16ToUtf8PathsAndTheSystemErrorText)
{
    EXPECT_EQ (utf16_to_utf8 (u""), "");
    EXPECT_EQ (utf16_to_utf8 (u"SN-L"), "SN-L");
    EXPECT_EQ (utf16_to_utf8 (u"Gr\u00fc\u00dfe \u20ac"), "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac");
    EXPECT_EQ (utf16_to_utf8 (u"\U0001F50A"), "\xf0\x9f\x94\x8a");
    // A lone high surrogate cannot be encoded, so it comes out as the replacement character
    // U+FFFD.
    EXPECT_EQ (utf16_to_utf8 (std::u16string (1, char16_t (0xD800))), "\xef\xbf\xbd");

    // platform_path joins with exactly one slash whether or not the base ends in one; a name that
    // is already absolute is returned unchanged.
    EXPECT_EQ (platform_path ("/sys", "bus/usb/devices"), "/sys/bus/usb/devices");
    EXPECT_EQ (platform_path ("/tmp/tree/dev/", "ttyACM0"), "/tmp/tree/dev/ttyACM0");
    EXPECT_EQ (platform_path ("/dev", "/dev/pts/3"), "/dev/pts/3") << "absolute names are kept";

    // win32_error_text is read from errno here: zero gives an empty string and ENOENT the C
    // library's message for it.
    errno = 0;
    EXPECT_EQ (win32_error_text(), "");
    errno = ENOENT;
    EXPECT_EQ (win32_error_text(), "No such file or directory");
}
