// Reading a boot-mode speaker's identity from its EEPROM: the four read configurations, the
// record checks and the rows of each step.

#include "FirmwareTestSupport.h"

#include "firmware_upgrade_eeprom.h"

namespace
{
using namespace calyra::testing;
namespace sim = calyra::sim;
using Rows = std::vector<std::pair<std::string, int>>;

// Each test adds boards to bench and calls Read. device and serial start at -1 and "untouched", so
// a test can tell whether readEepromData wrote them.
class Identity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both flashloader images exist. FailuresOfTheRomStepsReturn47 removes the 106x one to
        // make the write step fail.
        folder.Add ("imxrt106x-flashloader.bin", 2000);
        folder.Add ("imxrt1011-flashloader.bin", 1500);
    }

    int Read (bool rt1060)
    {
        // rt1060 selects which read configurations are tried; the tests tell them apart by the
        // fill values in the rows.
        return readEepromData (&device, &serial, rt1060, folder.path().c_str());
    }

    /** The rows of the configuration part (from the first FillMemory on). */
    Rows ConfigurationRows() const
    {
        // Keeps the rows from the first one at progress 80 onward, dropping the ROM and
        // flashloader start-up rows. If no such row exists, find_if returns end and the result is
        // empty.
        auto rows = RowsOf (recorder, "readEepromData");
        const auto first = std::find_if (rows.begin(), rows.end(), [] (const auto& r) { return r.second == 80; });
        return Rows (first, rows.end());
    }

    FastFirmwareTiming timing;
    LogRecorder recorder;
    FirmwareFolder folder;
    BootTree bench;
    int device = -1;
    std::string serial = "untouched";
};

// Builds the five rows of one read attempt: two fills, a configure, a property query and a read of
// the given byte count. From base 80 the steps are 80, 82, 84, 86, 88; from any other base they
// step by one, so 94 gives 94 to 98.
Rows ReadRows (const std::string& first, const std::string& second, int bytes, int base)
{
    return { { "blhost_hid_fill_memory(0x20202000, " + first + ", 5000)", base },
             { "blhost_hid_fill_memory(0x20202004, " + second + ", 5000)", base + (base == 80 ? 2 : 1) },
             { "blhost_hid_configure_memory( 0x20202000, 273, 5000)", base + (base == 80 ? 4 : 2) },
             { "blhost_hid_get_property(0x0B)", base + (base == 80 ? 6 : 3) },
             { "blhost_hid_read_memory(0," + std::to_string (bytes) + ",273)", base + (base == 80 ? 8 : 4) } };
}

// a is taken by value and extended, so the caller's lists stay unchanged.
Rows Join (Rows a, const Rows& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST_F (Identity, ACadrinBoardIsReadWithConfigurationA)
{
    // Serial 42 is expected back as "0000042", padded to seven digits.
    auto& board = bench.Add (137, 42);

    EXPECT_EQ (Read (true), 0);
    EXPECT_EQ (device, 137);
    EXPECT_EQ (serial, "0000042");

    const Rows start { { "check_vid_pid_connected()", 0 }, { "open_vid_pid()", 10 }, { "sdphost master error-status", 20 },
                       { "sdphost master write flashloader", 30 }, { "sdphost jump address", 40 }, { "check_vid_pid_connected", 50 },
                       { "open_vid_pid", 60 }, { "blhost_hid_get_property(1)", 70 } };
    // The full log: start-up rows 0 to 70, one read attempt at 80 to 88, then the success row at
    // 90.
    EXPECT_EQ (RowsOf (recorder, "readEepromData"),
               Join (Join (start, ReadRows ("0xC1210001", "0x00000153", 29, 80)), { { "eeprom device is Rulvan, serial_number: 0000042", 90 } }));
    EXPECT_EQ (board.mode(), sim::BootModeDevice::Mode::flashloader) << "the speaker runs the flashloader afterwards";
    EXPECT_TRUE (board.violations().empty());
}

TEST_F (Identity, AHestorBoardIsRejectedByAAndAcceptedByB)
{
    bench.Add (199, 7654321);

    EXPECT_EQ (Read (true), 0);
    EXPECT_EQ (device, 199);
    EXPECT_EQ (serial, "7654321");
    // The first attempt reads 29 bytes and rejects the device at 92. The second uses fill
    // 0x00001153, reads 25 bytes at 94 to 98 and accepts at 99.
    EXPECT_EQ (ConfigurationRows(), Join (Join (Join (ReadRows ("0xC1210001", "0x00000153", 29, 80),
                                                      { { "eeprom data error wrong device Esperel, serial_number: untouched", 92 } }),
                                                ReadRows ("0xC1210001", "0x00001153", 25, 94)),
                                          { { "eeprom device is Esperel, serial_number: 7654321", 99 } }));
}

TEST_F (Identity, AnRt1060BoardThatSays182IsRejectedByBoth)
{
    auto& board = bench.Add (137);
    board.setEeprom (sim::BootModeDevice::identityRecord (182, 5));

    // 47 is the failure result. device is still set from the record even though both attempts
    // reject it.
    EXPECT_EQ (Read (true), 47);
    EXPECT_EQ (device, 182);
    EXPECT_EQ (serial, "untouched") << "the serial number is written only on success";
    EXPECT_TRUE (HasRow (recorder, "readEepromData", "eeprom data error wrong device Krendal, serial_number: untouched", 92));
    // One rejection is logged at 92 after the first attempt and one at 100 after the second.
    EXPECT_TRUE (HasRow (recorder, "readEepromData", "eeprom data error wrong device Krendal, serial_number: untouched", 100));
}

TEST_F (Identity, AFolrinBoardIsSilentlySkippedByCAndReadByD)
{
    bench.Add (187, 99);

    EXPECT_EQ (Read (false), 0);
    EXPECT_EQ (device, 187);
    // With rt1060 false, the first attempt (0xC1110001, 25 bytes) leaves no error row. The second
    // attempt also starts at 80, so both blocks carry the same progress numbers.
    EXPECT_EQ (ConfigurationRows(), Join (Join (ReadRows ("0xC1110001", "0x00000153", 25, 80), ReadRows ("0xC1210001", "0x00000153", 29, 80)),
                                          { { "eeprom device is Abbrik, serial_number: 0000099", 90 } }));
}

TEST_F (Identity, TheLongRecordOf183IsReadWhole)
{
    auto& board = bench.Add (183, 31);

    EXPECT_EQ (Read (true), 0);
    EXPECT_EQ (device, 183);
    EXPECT_EQ (serial, "0000031");
    // The record for code 183 is 33 bytes long and is read whole at progress 88.
    EXPECT_TRUE (HasRow (recorder, "readEepromData", "blhost_hid_read_memory(0,33,273)", 88));

    // Its CRC sits in bytes 29 to 32: a record whose last byte is wrong must not pass.
    auto record = sim::BootModeDevice::identityRecord (183, 31);
    record[32] ^= 0x55;
    board.setEeprom (record);
    // The board is replugged and the log cleared, so the second read starts from the ROM steps
    // again with only its own rows.
    board.replug();
    LogRecorder::Clear();
    serial = "untouched";
    EXPECT_EQ (Read (true), 47);
    EXPECT_EQ (serial, "untouched");
}

TEST_F (Identity, AWrongCrcTriesTheSecondConfigurationAndShortDataFailsLikeIt)
{
    auto& board = bench.Add (137);
    auto record = sim::BootModeDevice::identityRecord (137, 1);
    record[10] ^= 1;
    board.setEeprom (record);

    EXPECT_EQ (Read (true), 47);
    EXPECT_EQ (device, 137) << "the code is kept from the record read";
    const auto rows = RowsOf (recorder, "readEepromData");
    // The CRC mismatch is logged as a row starting with "read crc " at progress 90. rfind(..., 0)
    // == 0 is a starts-with test.
    EXPECT_TRUE (std::any_of (rows.begin(), rows.end(), [] (const auto& r) { return r.first.rfind ("read crc ", 0) == 0 && r.second == 90; }));
    EXPECT_TRUE (HasRow (recorder, "readEepromData", "eeprom data error wrong device Rulvan, serial_number: untouched", 100));

    // A data report shorter than the record: rejected, never accepted with stale bytes.
    board.setEeprom (sim::BootModeDevice::identityRecord (137, 1));
    board.replug();
    sim::BootModeFaults faults;
    // Every readMemory reply is made short. The second argument, -1, is passed through as given.
    faults.replies[sim::BootCommand::readMemory] = { sim::ReplyFault::shortReport, -1 };
    board.setFaults (faults);
    LogRecorder::Clear();
    EXPECT_EQ (Read (true), 47);
    EXPECT_EQ (serial, "untouched");
}

TEST_F (Identity, ALargePacketSizeIsLoggedPerConfiguration)
{
    auto& board = bench.Add (199);
    board.setMaxPacketSize (2048);

    EXPECT_EQ (Read (true), 0);
    // The reduced packet size is logged once per attempt: at 86 in the first and at 97 in the
    // second.
    EXPECT_TRUE (HasRow (recorder, "readEepromData", "packet_size reduced to 2048", 86));
    EXPECT_TRUE (HasRow (recorder, "readEepromData", "packet_size reduced to 2048", 97));
}

TEST_F (Identity, FailuresOfTheRomStepsReturn47)
{
    // No board at all.
    EXPECT_EQ (Read (true), 47);
    // With no board, the very first step fails, at progress 0.
    EXPECT_TRUE (HasRow (recorder, "readEepromData", "check_vid_pid_connected() error ResultList Error Check VID PID", 0));

    // A missing flashloader image.
    LogRecorder::Clear();
    bench.Add (137);
    // The board is present but its flashloader image is missing, so the flashloader write at
    // progress 30 fails.
    folder.Remove ("imxrt106x-flashloader.bin");
    EXPECT_EQ (Read (true), 47);
    EXPECT_TRUE (HasRow (recorder, "readEepromData", "sdphost master write flashloader error ResultList Error", 30));
}
