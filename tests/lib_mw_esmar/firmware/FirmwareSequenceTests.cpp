// The upgrade sequences and the dispatcher against simulated boot-mode boards: what lands in
// flash, the rows and notifications of a run, the checks made before the speaker is touched,
// tries, and the choice of path by the boot-mode devices present.

#include "FirmwareSequenceFixture.h"

#include "firmware_upgrade_internal.h"

namespace
{
using namespace calyra::testing;
namespace sim = calyra::sim;
using Rows = std::vector<std::pair<std::string, int>>;
using sim::BootCommand;
using sim::ReplyFault;
} // namespace

//==============================================================================
TEST_F (Sequences, ACadrinUpdateFromRomBootModeWritesTheUpdateAndTheTagLast)
{
    // A cadrin update run on a board found in ROM boot mode with default flags: only the update
    // image and the tag are written, and the board must end in its application.
    AddImages ("cadrin");
    auto& board = bench.Add (137);
    // These 4096 bytes of 0x11 act as an earlier boot header at the start of flash, so the check
    // further down can prove that an update writes nothing over it.
    const Bytes oldHeader (4096, 0x11);
    board.setFlash (kFlash, oldHeader);
    UpgradeFlags flags;

    // The dispatcher reports through the flags where it found the board; here that is the ROM and
    // not the flashloader.
    EXPECT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), 0);

    EXPECT_EQ (flags.in_rom_boot, 1);
    EXPECT_EQ (flags.in_flashloader, 0);
    // The update image lands one 64 KiB sector above kFlash, at 0x60010000, and the 64-byte tag
    // lands at 0x600F0000.
    EXPECT_EQ (board.flash (0x60010000, images["update"].size()), images["update"]);
    EXPECT_EQ (board.flash (0x600F0000, 64), images["tag"]);
    EXPECT_EQ (board.flash (kFlash, 4096), oldHeader) << "an update leaves the boot header alone";
    EXPECT_TRUE (board.violations().empty()) << board.violations().front();
    EXPECT_EQ (WriteAddresses (board), (std::vector<std::uint32_t> { 0x60010000, 0x600F0000 })) << "the tag last";
    EXPECT_EQ (board.mode(), sim::BootModeDevice::Mode::application);
    EXPECT_EQ (NotificationCodes(), (std::vector<int> { 7, 8, 10 }));

    const auto rows = RowsOf (*recorder, "firmware_upgrade_cadrin");
    ASSERT_FALSE (rows.empty());
    EXPECT_EQ (rows.front(), (std::pair<std::string, int> { "device yet in dfu no set_restart is required", 0 }));
    EXPECT_EQ (rows.back(), (std::pair<std::string, int> { "exit_peacefullyRulvan,SN-L", 100 }));
    // Erase rows give their address in decimal: 1610678272 is 0x60010000, the first sector, logged
    // at 46; 1611595776 is 0x600F0000, the fifteenth, logged at 46 + 2 × 14 = 74.
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_cadrin", "blhost_hid_flash_erase_region(1610678272,65536, 60000) of Rulvan, SN-L", 46));
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_cadrin", "blhost_hid_flash_erase_region(1611595776,65536, 60000) of Rulvan, SN-L", 74));
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_cadrin", "packet_size of Rulvan,SN-L: 1021", 42));
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_cadrin", "successfully completed of Rulvan,SN-L", 100));
    // Sectors 0x60010000 to 0x600F0000 make 15 erases; the tag's sector is erased a second time
    // before the tag goes in, which gives 16 commands of tag 0x02.
    EXPECT_EQ (Count (CommandTags (board), 0x02), 16) << "15 sectors, then the tag sector again";

    // Every row's progress in order: the ROM and flashloader steps, the 15 sector erases at
    // 46 + 2i, the update image, the tag, the reset at 94, success and exit at 100.
    std::vector<int> progress { 0, 14, 16, 18, 20, 25, 30, 32, 34, 36, 38, 40, 42, 42 };

    // Adds one progress value per sector erase: 46, 48 and so on up to 74.
    for (int i = 0; i < 15; ++i)
        progress.push_back (46 + 2 * i);

    // After the erases come 76 for the update write, 90 and 91 for the tag, and then the three
    // closing rows.
    progress.insert (progress.end(), { 76, 90, 91, 94, 100, 100 });
    std::vector<int> rowProgress;

    // This compares only the progress of each row; the texts of the last three rows are checked
    // next.
    for (const auto& row : rows)
        rowProgress.push_back (row.second);

    EXPECT_EQ (rowProgress, progress);
    EXPECT_EQ (Rows (rows.end() - 3, rows.end()), (Rows { { "blhost_hid_reset() of Rulvan,SN-L", 94 },
                                                          { "successfully completed of Rulvan,SN-L", 100 },
                                                          { "exit_peacefullyRulvan,SN-L", 100 } }));

    // Pauses: five 2 s waits are two presence checks and two opens, then 200 ms before every try
    // and command, and 1 s before the success row.
    const auto pauses = take_firmware_pauses();
    // take_firmware_pauses hands back the waits recorded since the SetUp call emptied the list, so
    // only this run's pauses are counted.
    EXPECT_EQ (std::count (pauses.begin(), pauses.end(), 2000), 4);
    // Exactly one 1 s pause: the one before the success row.
    EXPECT_EQ (std::count (pauses.begin(), pauses.end(), 1000), 1);
}

// With full_image set on a gavet board, the whole image is written, body first and boot header
// second.
TEST_F (Sequences, TheFullImageGoesBodyFirstThenItsBootHeader)
{
    AddImages ("gavet");
    auto& board = bench.Add (191);
    UpgradeFlags flags;
    flags.full_image = 1;

    EXPECT_EQ (firmware_upgrade (191, "SN-G", folder.path().c_str(), &flags), 0);

    // Read back from kFlash, the whole image matches byte for byte even though the first write
    // goes to 0x60001000: the part above the first 4 KiB is written first and the header at kFlash
    // after it.
    EXPECT_EQ (board.flash (kFlash, images["full"].size()), images["full"]);
    EXPECT_EQ (WriteAddresses (board), (std::vector<std::uint32_t> { 0x60001000, kFlash, 0x600F0000 }));
    EXPECT_EQ (Count (CommandTags (board), 0x02), 33);
    // 1612644352 is 0x601F0000 in decimal; the erase of that sector is logged at 77.
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_gavet", "blhost_hid_flash_erase_region(1612644352,65536, 60000) of Irvast, SN-G", 77));
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_gavet", "blhost_hid_fill_memory(0x20202004, 0x40010000, 5000) of Irvast,SN-G", 38));
    // Gavet's rows put a space after exit_peacefully, unlike cadrin's, so the expected text must
    // match each model's own spelling.
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_gavet", "exit_peacefully Irvast,SN-G", 100));
    EXPECT_TRUE (board.violations().empty());

    // The time-outs each command is given, stage by stage: the ROM's status, the flashloader's
    // transfer, the jump and the flashloader's set-up, the erase and the body, the boot header,
    // the tag's erase and write, the reset.
    EXPECT_EQ (Runs (take_firmware_timeouts()), (std::vector<int> { 5000, 45000, 5000, 60000, 20000, 45000, 1000 }));
}

//==============================================================================
struct BadImage
{
    // Name of the generated case, used by the name generator of the instantiation.
    const char* label;
    // Device code; it picks the sequence and, through the map in the test, the word in the image
    // names.
    int device;
    // Copied into flags.full_image, which decides whether the full image or the update image is
    // the one checked.
    std::uint8_t fullImage;
    // File given the bad size; it is added last, over any file of the same name.
    const char* file;
    std::size_t size;
    // Text that the refusal row must contain next to the file name: the size as the run logs it.
    const char* rowPart;
};

// Each case runs the whole fixture again with exactly one file of an unworkable size.
class ImageChecks : public Sequences, public ::testing::WithParamInterface<BadImage>
{
};

TEST_P (ImageChecks, ABadSizeIsRefusedBeforeTheSpeakerIsTouched)
{
    const auto c = GetParam();
    // at throws for a code that is not listed, so every case must use one of these five codes.
    const std::map<int, std::string> words { { 137, "cadrin" }, { 183, "esmar" }, { 187, "folrin" }, { 199, "hestor" }, { 129, "bovin" } };
    const auto word = words.at (c.device);
    // Only 187 (folrin) reads the RT1010 flashloader; every other code reads the RT1060 one.
    AddImages (word, c.device != 187);
    // Files of the esmar, hestor and bovin runs, each given a workable size, so that in every case
    // only the case's own file is wrong.
    folder.Add ("esmar-fw-application_encrypted_body.bin", 100);
    folder.Add ("hestor_gpio3_dr.bin", 4);
    folder.Add ("hestor_gpio3_gdir.bin", 4);
    folder.Add ("bovin-fw-master-application_encrypted.bin", 9000);
    folder.Add (c.file, c.size);

    auto& board = bench.Add (c.device);
    // Drops whatever passed while the board was added, so the empty transcript below covers the
    // upgrade alone.
    board.clearTranscript();
    UpgradeFlags flags;
    flags.full_image = c.fullImage;
    // Hestor runs with its GPIO reset so that its register files are checked too; the
    // GpioRegisterTooLong case depends on this, writing 8 bytes where the workable files hold 4.
    flags.gpio_reset = c.device == 199 ? 1 : 0;

    // 1 is what a refused size returns; a missing file returns 44 in the next test.
    EXPECT_EQ (firmware_upgrade (c.device, "SN", folder.path().c_str(), &flags), 1);

    EXPECT_TRUE (board.transcript().empty()) << "nothing was sent";
    const auto function = "firmware_upgrade_" + word;
    const auto rows = RowsOf (*recorder, function);
    EXPECT_TRUE (std::any_of (rows.begin(), rows.end(), [&c] (const auto& r) {
        // One single row must name both the file and the size in decimal; for example 0xF0001
        // shows up as "983041 bytes".
        return r.first.find (c.file) != std::string::npos && r.first.find (c.rowPart) != std::string::npos;
    })) << "a row names the file and its size";
    // Only the error notification 11 arrives: the 7 of the ROM step never comes because nothing
    // was sent.
    EXPECT_EQ (NotificationCodes(), (std::vector<int> { 11 }));
}

// The lambda names each generated case by its label instead of by an index.
INSTANTIATE_TEST_SUITE_P (
    Sequences, ImageChecks,
    ::testing::Values (BadImage { "FullTooSmall", 137, 1, "cadrin-fw-application_encrypted.bin", 4096, "4096 bytes" },
                       BadImage { "FullTooLarge", 137, 1, "cadrin-fw-application_encrypted.bin", 0xF0001, "983041 bytes" },
                       BadImage { "UpdateTooLarge", 137, 0, "cadrin-fw-application_encrypted_update.bin", 0xE0001, "917505 bytes" },
                       BadImage { "UpdateEmpty", 137, 0, "cadrin-fw-application_encrypted_update.bin", 0, "0 bytes" },
                       BadImage { "TagTooLarge", 137, 0, "normal_tag.bin", 0x10001, "65537 bytes" },
                       BadImage { "FlashloaderEmpty", 137, 0, "imxrt106x-flashloader.bin", 0, "0 bytes" },
                       BadImage { "EsmarImageTooLarge", 183, 0, "esmar-fw-application_encrypted.bin", 0x60001, "393217 bytes" },
                       BadImage { "EsmarBodyTooLarge", 183, 1, "esmar-fw-application_encrypted_body.bin", 0x6F001, "454657 bytes" },
                       BadImage { "EsmarTagTooLarge", 183, 0, "normal_tag.bin", 0x1001, "4097 bytes" },
                       BadImage { "FolrinTooSmall", 187, 0, "folrin-fw-application_encrypted.bin", 100, "100 bytes" },
                       BadImage { "HestorTooLarge", 199, 0, "hestor-fw-application_encrypted.bin", 0x140001, "1310721 bytes" },
                       BadImage { "GpioRegisterTooLong", 199, 0, "hestor_gpio3_gdir.bin", 8, "8 bytes" },
                       BadImage { "BovinTooLarge", 129, 0, "bovin-fw-master-application_encrypted.bin", 0x1F0001, "2031617 bytes" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST_F (Sequences, MissingFilesAndAnUnusableFolderEndBeforeTheSpeaker)
{
    AddImages ("cadrin");
    auto& board = bench.Add (137);
    board.clearTranscript();
    UpgradeFlags flags;
    flags.full_image = 1;
    // With full_image set, removing the full image must stop the run with 44 before any command is
    // sent.
    folder.Remove ("cadrin-fw-application_encrypted.bin");

    EXPECT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), 44);
    EXPECT_TRUE (HasRowNaming (*recorder, "firmware_upgrade_cadrin", "cadrin-fw-application_encrypted.bin"));
    // The exit row at progress 0 shows that the run ended before its first step.
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_cadrin", "exit_peacefullyRulvan,SN-L", 0));

    // Passing the tag file's path as the folder makes the sequence's own chdir fail: that call
    // returns 1 and logs the error at 6.
    EXPECT_EQ (firmware_upgrade_cadrin (137, "SN-L", (folder.path() + "/normal_tag.bin").c_str(), &flags), 1);
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_cadrin", "chdir() error Rulvan,SN-L", 6));

    // Esmar's body image is looked for up front when it will be written.
    AddImages ("esmar");
    // full_image is still set and AddImages adds no esmar body file, so that missing body alone
    // gives 44.
    EXPECT_EQ (firmware_upgrade_esmar (183, "SN-E", folder.path().c_str(), &flags), 44);

    // Code 0 is refused after the file test.
    flags.full_image = 0;
    // Called directly with code 0 and an empty serial, the sequence returns 1 and logs the refusal
    // at 0.
    EXPECT_EQ (firmware_upgrade_cadrin (0, "", folder.path().c_str(), &flags), 1);
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_cadrin", "Not allowed NONE device in custom firmware update implementation", 0));
    // Checked once at the end, this empty transcript covers every call made against the single
    // cadrin board.
    EXPECT_TRUE (board.transcript().empty());
}

//==============================================================================
TEST_F (Sequences, AWriteThatFailsInEveryTryEndsWithItsCodeAndNoReset)
{
    AddImages ("cadrin");
    auto& board = bench.Add (137);
    sim::BootModeFaults faults;
    // With -1 the wrong status hits each WriteMemory reply, as the five failed writes counted
    // below show.
    faults.replies[BootCommand::writeMemory] = { ReplyFault::wrongStatus, -1 };
    board.setFaults (faults);
    UpgradeFlags flags;

    // 41 is returned once every try of the failing command has been used up.
    EXPECT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), 41);

    const auto tags = CommandTags (board);
    // Five tries, each erasing all 15 sectors again before its write: 5 × 15 = 75 erases.
    EXPECT_EQ (Count (tags, 0x02), 5 * 15) << "every try erases again";
    EXPECT_EQ (Count (tags, 0x04), 5);
    // No reset command (0x0B) is sent after a failed write.
    EXPECT_EQ (Count (tags, 0x0B), 0);
    // The exit row carries 76, the progress of the update write in the successful run above, where
    // this run stopped.
    EXPECT_EQ (RowsOf (*recorder, "firmware_upgrade_cadrin").back(), (std::pair<std::string, int> { "exit_peacefullyRulvan,SN-L", 76 }));
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_cadrin",
                         "blhost_hid_write_memory(0x60010000,cadrin-fw-application_encrypted_update.bin) of Rulvan,SN-L error ResultList Error Hidapi", 76));
    // The ROM step's 7 arrives and then the error 11; the 8 of a successful run never comes.
    EXPECT_EQ (NotificationCodes(), (std::vector<int> { 7, 11 }));
}

TEST_F (Sequences, ResetOnlyNeitherErasesNorWrites)
{
    // Dolvek reads the RT1010 flashloader.
    AddImages ("dolvek", false);
    auto& board = bench.Add (182);
    UpgradeFlags flags;
    flags.reset_only = 1;

    EXPECT_EQ (firmware_upgrade (182, "SN-D", folder.path().c_str(), &flags), 0);

    const auto tags = CommandTags (board);
    // reset_only skips every erase and every write.
    EXPECT_EQ (Count (tags, 0x02) + Count (tags, 0x04), 0);
    EXPECT_EQ (Count (tags, 0x0B), 1);
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_dolvek", "blhost_hid_reset() of Krendal,SN-D", 97));
    // The fill_memory row at 36 still appears, so the steps before the flash work still run with
    // reset_only.
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_dolvek", "blhost_hid_fill_memory(0x20202000, 0xC0000207, 5000) of Krendal,SN-D", 36));
    EXPECT_EQ (NotificationCodes(), (std::vector<int> { 7, 10 }));
}

TEST_F (Sequences, EsmarWritesBodyHeaderAndTagAndEndsOnATagFailure)
{
    AddImages ("esmar");
    // The esmar body is its own 7000-byte file, written only when full_image is set.
    const auto body = folder.Add ("esmar-fw-application_encrypted_body.bin", 7000);
    auto& board = bench.Add (183);
    UpgradeFlags flags;
    flags.full_image = 1;

    EXPECT_EQ (firmware_upgrade (183, "SN-E", folder.path().c_str(), &flags), 0);
    EXPECT_EQ (board.flash (0x60001000, body.size()), body);
    // Only the first 4096 bytes of the full image are written at kFlash: the boot header that
    // comes after the body.
    EXPECT_EQ (board.flash (kFlash, 4096), Bytes (images["full"].begin(), images["full"].begin() + 4096));
    // Esmar's tag goes to 0x60070000, not to cadrin's 0x600F0000.
    EXPECT_EQ (board.flash (0x60070000, 64), images["tag"]);
    EXPECT_EQ (WriteAddresses (board), (std::vector<std::uint32_t> { 0x60001000, kFlash, 0x60070000 }));
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_esmar", "blhost_hid_reset() of Zandel,SN-E", 97));
    EXPECT_TRUE (board.violations().empty());

    // The 384 KiB form: a failing tag write ends the run with its code, no reset follows.
    board.enterBootMode();
    board.clearTranscript();
    sim::BootModeFaults faults;
    // Going by the inline comment in the Hestor test, the third value lets that many writes
    // through; here two writes pass and the tag's write is refused, logged at 95.
    faults.replies[BootCommand::writeMemory] = { ReplyFault::wrongStatus, -1, 2 };
    board.setFaults (faults);
    flags = {};
    // firmware_upgrade_esmar is called directly, bypassing the dispatcher that fills the flags, so
    // in_rom_boot is set here by hand.
    flags.in_rom_boot = 1;
    EXPECT_EQ (firmware_upgrade_esmar (183, "SN-E", folder.path().c_str(), &flags), 41);
    // As in cadrin, a failed write is followed by no reset.
    EXPECT_EQ (Count (CommandTags (board), 0x0B), 0);
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_esmar",
                         "blhost_hid_write_memory(0x60070000,normal_tag.bin) of Zandel,SN-E error ResultList Error Hidapi", 95));

    // A failing tag-area erase ends each try before the image write.
    board.enterBootMode();
    board.clearTranscript();
    faults.replies.clear();
    // Six erases pass; the one that fails is the tag area's 4 KiB erase at 0x60070000, logged at
    // 71 with its 45000 ms time-out, and no write command is ever sent.
    faults.replies[BootCommand::flashEraseRegion] = { ReplyFault::wrongStatus, -1, 6 };
    board.setFaults (faults);
    EXPECT_EQ (firmware_upgrade_esmar (183, "SN-E", folder.path().c_str(), &flags), 41);
    EXPECT_EQ (Count (CommandTags (board), 0x04), 0);
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_esmar",
                         "blhost_hid_flash_erase_region( 0x60070000, 0x1000, 45000) of Zandel,SN-E error ResultList Error Hidapi", 71));
}

TEST_F (Sequences, FolrinTriesOnce)
{
    AddImages ("folrin", false);
    auto& board = bench.Add (187);
    UpgradeFlags flags;

    EXPECT_EQ (firmware_upgrade (187, "SN-F", folder.path().c_str(), &flags), 0);
    EXPECT_EQ (board.flash (kFlash, images["full"].size()), images["full"]);
    EXPECT_EQ (board.mode(), sim::BootModeDevice::Mode::application);

    // Readies the board for a second run, its header wiped to 0xFF between two replugs.
    board.replug();
    board.setFlash (kFlash, Bytes (16, 0xFF));
    board.replug();
    sim::BootModeFaults faults;
    // Only one write reply fails, so a second try would have gone through; the single write
    // command and the 41 show that folrin tries exactly once.
    faults.replies[BootCommand::writeMemory] = { ReplyFault::wrongStatus, 1 };
    board.setFaults (faults);
    board.clearTranscript();
    flags = {};
    EXPECT_EQ (firmware_upgrade (187, "SN-F", folder.path().c_str(), &flags), 41);
    EXPECT_EQ (Count (CommandTags (board), 0x04), 1) << "no second try";
}

TEST_F (Sequences, BovinWithPackAndFrontPanel)
{
    // The RT1010 flashloader and the front-panel file are added next to the RT1060 loader for this
    // run with front_panel and resource_pack set.
    folder.Add ("imxrt106x-flashloader.bin", 3000);
    folder.Add ("imxrt1011-flashloader.bin", 100);
    folder.Add ("abrel-fw-front_panel-application.bin", 100);
    const auto image = folder.Add ("bovin-fw-master-application_encrypted.bin", 9000);
    folder.Add ("normal_tag.bin", 64);
    const auto bridge = folder.Add ("bridge_tag.bin", 48);
    const auto pack = folder.Add ("vir_bovin.pakhw", 3000);
    auto& board = bench.Add (129);
    UpgradeFlags flags;
    flags.resource_pack = 1;
    flags.front_panel = 1;

    EXPECT_EQ (firmware_upgrade (129, "SN-B", folder.path().c_str(), &flags), 0);

    EXPECT_EQ (board.flash (kFlash, image.size()), image);
    // The resource pack lands at 0x61400000; the erase row's 1631584256 is that address in
    // decimal, logged at 41.
    EXPECT_EQ (board.flash (0x61400000, pack.size()), pack);
    // With front_panel set, the bridge tag is what lands at 0x601F0000, and only four writes
    // happen, so the normal tag is not written.
    EXPECT_EQ (board.flash (0x601F0000, bridge.size()), bridge);
    // Order of the writes: body, pack, boot header, tag.
    EXPECT_EQ (WriteAddresses (board), (std::vector<std::uint32_t> { 0x60001000, 0x61400000, kFlash, 0x601F0000 }));
    EXPECT_TRUE (board.violations().empty());
    EXPECT_EQ (NotificationCodes(), (std::vector<int> { 7, 10 })) << "no notification 8 for the front-panel variant";
    const auto rows = RowsOf (*recorder, "firmware_upgrade_bovin");
    // Bovin logs its exit row before its success row, the opposite of cadrin.
    EXPECT_EQ (Rows (rows.end() - 2, rows.end()),
               (Rows { { "exit_peacefully Drovik,SN-B", 100 }, { "Firmware upgrade successfully completed of Drovik,SN-B", 100 } }));
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_bovin", "blhost_hid_flash_erase_region(1631584256 ,65536, 60000) of Drovik, SN-B", 41));
}

TEST_F (Sequences, BovinWithoutItsFlashloaderGives46)
{
    folder.Add ("imxrt106x-flashloader.bin", 3000);
    folder.Add ("bovin-fw-master-application_encrypted.bin", 9000);
    folder.Add ("normal_tag.bin", 64);
    auto& board = bench.Add (129);
    sim::BootModeFaults faults;
    // The board's flashloader takes 600000 ms to appear, longer than the run waits, so the check
    // after the ROM step fails with 46.
    faults.appearDelayMs = 600000;
    board.setFaults (faults);
    UpgradeFlags flags;

    EXPECT_EQ (firmware_upgrade (129, "SN-B", folder.path().c_str(), &flags), 46);
    // After 7, notification 13 comes before the error 11.
    EXPECT_EQ (NotificationCodes(), (std::vector<int> { 7, 13, 11 }));
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_bovin",
                         "check_vid_pid_connected(5538,115) of Drovik,SN-B) error ResultList Error Check VID PID Flashloader", 9));
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_bovin", "Firmware upgrade error of Drovik,SN-B", 100));
}

TEST_F (Sequences, HestorEndsWithItsGpioReset)
{
    folder.Add ("imxrt106x-flashloader.bin", 3000);
    const auto image = folder.Add ("hestor-fw-application_encrypted.bin", 9000);
    folder.Add ("normal_tag.bin", 64);
    // The register files hold the values for the two GPIO3 writes that end the run.
    folder.Write ("hestor_gpio3_dr.bin", { 0x01, 0x00, 0x00, 0x00 });
    folder.Write ("hestor_gpio3_gdir.bin", { 0x01, 0x00, 0x00, 0x80 });
    auto& board = bench.Add (199);
    UpgradeFlags flags;
    flags.gpio_reset = 1;

    EXPECT_EQ (firmware_upgrade (199, "SN-H", folder.path().c_str(), &flags), 0);

    // The final GPIO write gets no reply, so the board is given time to boot before its state is
    // read.
    WaitUntilBooted (board);

    EXPECT_EQ (board.flash (kFlash, image.size()), image);
    EXPECT_EQ (board.gpio3Data(), 0x00000001u);
    // The bytes 01 00 00 80 of the direction file are read little-endian: 0x80000001.
    EXPECT_EQ (board.gpio3Direction(), 0x80000001u);
    // After the tag at 0x60150000 come the data register (0x401C0000) and then the direction
    // register (0x401C0004).
    EXPECT_EQ (WriteAddresses (board), (std::vector<std::uint32_t> { 0x60001000, kFlash, 0x60150000, 0x401C0000, 0x401C0004 }));
    EXPECT_EQ (Count (CommandTags (board), 0x0B), 0) << "no flashloader reset";
    EXPECT_EQ (board.mode(), sim::BootModeDevice::Mode::application);
    // The hardware-reset row closes the run at 100.
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_hestor", "reset from dfu hardware of Esperel,SN-H", 100));
    EXPECT_EQ (NotificationCodes(), (std::vector<int> { 7, 8, 10 }));
}

// Hestor with its resource pack and its data-area erase: the pack's 192 sectors at 46 + i/8 and
// the pack behind them, then the data area's 32 sectors at 88 + i/16, before the boot header.
TEST_F (Sequences, HestorWritesItsPackAndErasesItsDataArea)
{
    folder.Add ("imxrt106x-flashloader.bin", 3000);
    const auto image = folder.Add ("hestor-fw-application_encrypted.bin", 9000);
    const auto tag = folder.Add ("normal_tag.bin", 64);
    const auto pack = folder.Add ("vir_hestor.pakhw", 5000);
    auto& board = bench.Add (199);
    const Bytes oldData (64, 0x33);
    // Marks the first and the last 64 KiB sector of the data area, 0x60200000 and 0x603F0000, so
    // the checks below can see that both were erased.
    board.setFlash (0x60200000, oldData);
    board.setFlash (0x603F0000, oldData);
    UpgradeFlags flags;
    flags.resource_pack = 1;
    flags.full_image = 1;

    EXPECT_EQ (firmware_upgrade (199, "SN-H", folder.path().c_str(), &flags), 0);

    EXPECT_TRUE (board.violations().empty()) << board.violations().front();
    EXPECT_EQ (board.flash (kFlash, image.size()), image);
    EXPECT_EQ (board.flash (0x60400000, pack.size()), pack);
    EXPECT_EQ (board.flash (0x60150000, tag.size()), tag);
    EXPECT_EQ (board.flash (0x60200000, 64), Bytes (64, 0xFF)) << "the data area's first sector erased";
    EXPECT_EQ (board.flash (0x603F0000, 64), Bytes (64, 0xFF)) << "and its last";
    EXPECT_EQ (WriteAddresses (board), (std::vector<std::uint32_t> { 0x60001000, 0x60400000, kFlash, 0x60150000 }));
    // Expected erase commands: 20 + 192 + 32 + 1 + 1 = 246.
    EXPECT_EQ (Count (CommandTags (board), 0x02), 20 + 192 + 32 + 1 + 1);

    // The erase rows of the pack and of the data area, in order, with their progress.
    Rows packRows, dataRows;

    for (const auto& row : RowsOf (*recorder, "firmware_upgrade_hestor"))
    {
        // Keeps only erase rows in the form with a space before the first comma, which is the form
        // of the pack and data-area rows; every other row is skipped.
        if (row.first.rfind ("blhost_hid_flash_erase_region(", 0) != 0 || row.first.find (" ,65536, 60000) of Esperel, SN-H") == std::string::npos)
            continue;

        // The prefix is 30 characters long; stoul reads the decimal digits up to the space, so
        // "1614807040 ,65536…" gives 0x60400000.
        const auto address = std::stoul (row.first.substr (30));
        (address >= 0x60400000 ? packRows : dataRows).push_back (row);
    }

    Rows expectedPack, expectedData;

    // Integer division puts the first 8 sectors at 46 and the last 8 at 46 + 191 / 8 = 69, just
    // before the pack write at 70.
    for (std::uint32_t i = 0; i < 192; ++i)
        expectedPack.push_back ({ "blhost_hid_flash_erase_region(" + std::to_string (0x60400000 + i * 0x10000) + " ,65536, 60000) of Esperel, SN-H",
                                  46 + static_cast<int> (i) / 8 });

    // The first 16 data-area sectors are logged at 88 and the other 16 at 89.
    for (std::uint32_t i = 0; i < 32; ++i)
        expectedData.push_back ({ "blhost_hid_flash_erase_region(" + std::to_string (0x60200000 + i * 0x10000) + " ,65536, 60000) of Esperel, SN-H",
                                  88 + static_cast<int> (i) / 16 });

    EXPECT_EQ (packRows, expectedPack);
    EXPECT_EQ (dataRows, expectedData);
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_hestor", "blhost_hid_write_memory(0x60400000,vir_hestor.pakhw) of Esperel,SN-H", 70));
    // With gpio_reset unset, Hestor ends with a flashloader reset at 100.
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_hestor", "blhost_hid_reset() of Esperel,SN-H", 100));
    EXPECT_EQ (NotificationCodes(), (std::vector<int> { 7, 8, 10 }));
}

// The hardware reset's two register writes fail apart: a failed data-register write leaves the
// direction register untouched, and a direction-register write the flashloader refuses is no
// reset, so the run fails instead of reporting success.
TEST_F (Sequences, HestorsGpioResetFailsWhenAWriteFails)
{
    folder.Add ("imxrt106x-flashloader.bin", 3000);
    folder.Add ("hestor-fw-application_encrypted.bin", 9000);
    folder.Add ("normal_tag.bin", 64);
    folder.Write ("hestor_gpio3_dr.bin", { 0x01, 0x00, 0x00, 0x00 });
    folder.Write ("hestor_gpio3_gdir.bin", { 0x01, 0x00, 0x00, 0x80 });

    struct Case
    {
        const char* name;
        sim::BootModeFaults faults;
        std::vector<std::uint32_t> writes;
        std::string errorRow;
    };

    sim::BootModeFaults dataFails;
    // The fault lets three writes through and refuses the fourth, the data register, once.
    dataFails.replies[BootCommand::writeMemory] = { ReplyFault::wrongStatus, 1, 3 };   // body, header and tag go well
    sim::BootModeFaults directionRefused;
    // The flashloader refuses any write to 0x401C0004, the direction register.
    directionRefused.refusedWriteAddresses = { 0x401C0004 };

    const Case cases[] = {
        { "data register", dataFails, { 0x60001000, kFlash, 0x60150000, 0x401C0000 },
          "blhost_hid_write_memory(0x401C0000,hestor_gpio3_dr.bin) of Esperel,SN-H error ResultList Error Hidapi" },
        { "direction register refused", directionRefused, { 0x60001000, kFlash, 0x60150000, 0x401C0000, 0x401C0004 },
          "blhost_hid_write_memory_without_check(0x401C0004,hestor_gpio3_gdir.bin) of Esperel,SN-H error ResultList Error Hidapi" },
    };

    // Each case starts clean: both recorders are cleared and the bench is emptied before a fresh
    // board is added.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CallbackRecorder::Clear();
        LogRecorder::Clear();
        bench.boards.clear();
        auto& board = bench.Add (199);
        board.setFaults (c.faults);
        UpgradeFlags flags;
        flags.gpio_reset = 1;

        EXPECT_EQ (firmware_upgrade (199, "SN-H", folder.path().c_str(), &flags), 41);

        EXPECT_EQ (WriteAddresses (board), c.writes);
        // The direction register stays at 0 in both cases, even where its write was sent.
        EXPECT_EQ (board.gpio3Direction(), 0u) << "the direction register is untouched";
        EXPECT_EQ (board.resetCount(), 0);
        // Without a reset the board stays in its flashloader.
        EXPECT_EQ (board.mode(), sim::BootModeDevice::Mode::flashloader);
        EXPECT_TRUE (board.violations().empty()) << "no data after a refusal: " << board.violations().front();
        EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade_hestor", c.errorRow, 100));
        EXPECT_FALSE (HasRow (*recorder, "firmware_upgrade_hestor", "successfully completed of Esperel,SN-H", 100));
        // Even after the error the exit row is still the last row, at 100.
        EXPECT_EQ (RowsOf (*recorder, "firmware_upgrade_hestor").back(), (std::pair<std::string, int> { "exit_peacefully Esperel,SN-H", 100 }));
        EXPECT_EQ (NotificationCodes(), (std::vector<int> { 7, 11 }));
    }
}

//==============================================================================
TEST_F (Sequences, DispatchByTheBootModeDevicesPresent)
{
    AddImages ("cadrin");
    AddImages ("dolvek", false);
    folder.Add ("imxrt106x-flashloader.bin", 3000);
    UpgradeFlags flags;
    flags.reset_only = 1;

    // Nothing in boot mode: the sequence asks the (absent) speaker to restart.
    EXPECT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), 1);
    // When no boot-mode board is found the flags stay at 0.
    EXPECT_EQ (flags.in_rom_boot + flags.in_flashloader, 0);
    const auto restartRows = RowsOf (*recorder, "firmware_upgrade_cadrin");
    EXPECT_TRUE (std::any_of (restartRows.begin(), restartRows.end(),
                              [] (const auto& r) { return r.first.rfind ("restart() error ", 0) == 0 && r.second == 3; }));

    // One RT1060 ROM: byte 5; one RT1010 ROM: byte 5.
    auto& rt1060 = bench.Add (137);
    flags = {};
    flags.reset_only = 1;
    EXPECT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), 0);
    EXPECT_EQ (flags.in_rom_boot, 1);

    // A flashloader: byte 4 in an update, refused in a recovery.
    rt1060.replug();
    bench.boards.clear();
    // The extra arguments add a board already in its flashloader, as the in_flashloader flag below
    // shows.
    auto& loader = bench.Add (182, 1, true);
    flags = {};
    flags.reset_only = 1;
    EXPECT_EQ (firmware_upgrade (182, "SN-D", folder.path().c_str(), &flags), 0);
    EXPECT_EQ (flags.in_flashloader, 1);
    EXPECT_EQ (flags.in_rom_boot, 0);
    loader.enterBootMode();
    bench.boards.clear();
    bench.Add (182, 1, true);
    flags = {};
    // A recovery (code 0) with a flashloader present is refused with 29.
    EXPECT_EQ (firmware_upgrade (0, "", folder.path().c_str(), &flags), 29);
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade", "Recovery doesn't accept device with flashloader: 1", 0));

    // Two boot-mode devices: 29 in both modes.
    bench.boards.clear();
    bench.Add (137);
    bench.Add (182);
    flags = {};
    // With two boot-mode boards both an update and a recovery return 29, and the row gives the
    // count per kind.
    EXPECT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), 29);
    EXPECT_EQ (firmware_upgrade (0, "", folder.path().c_str(), &flags), 29);
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade", "getNumDfuConnected too many dfu connected devices 1061: 1, 1011: 1, flashloader: 0", 0));
    int count = -1;
    // get_dfu_connected returns 0 and counts both boards.
    EXPECT_EQ (get_dfu_connected (&count), 0);
    EXPECT_EQ (count, 2);

    // One boot-mode device while the speaker to update is still connected: another speaker.
    bench.boards.clear();
    bench.Add (137);
    // While the speaker is registered as connected, a boot-mode board must be some other speaker,
    // so the run returns 29 without using it.
    ASSERT_TRUE (RegisterDevice (137, "SN-L"));
    flags = {};
    EXPECT_EQ (firmware_upgrade (137, "SN-L", folder.path().c_str(), &flags), 29);
    EXPECT_EQ (flags.in_rom_boot, 0);
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade", "boot-mode device present while Rulvan,SN-L is connected", 0));
}

TEST_F (Sequences, RecoveryWithoutADeviceWaitsTenTimesTwoSeconds)
{
    folder.Add ("imxrt106x-flashloader.bin", 3000);
    folder.Add ("imxrt1011-flashloader.bin", 3000);
    UpgradeFlags flags;

    // With no board a recovery returns 47 after ten 2 s waits.
    EXPECT_EQ (firmware_upgrade (0, "", folder.path().c_str(), &flags), 47);
    EXPECT_EQ (take_firmware_pauses(), std::vector<int> (10, 2000));
    // The same failed-check row recurs with rising progress, here at 3 and then at 4.
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade", "check_vid_pid_connected(Unknown,) error ResultList Error Check VID PID", 3));
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade", "check_vid_pid_connected(Unknown,) error ResultList Error Check VID PID", 4));

    // Without the other processor's flashloader nothing is tried at all; the log says which is missing.
    folder.Remove ("imxrt1011-flashloader.bin");
    // The flashloader files are checked before any wait: 44 and no pauses recorded.
    EXPECT_EQ (firmware_upgrade (0, "", folder.path().c_str(), &flags), 44);
    EXPECT_TRUE (take_firmware_pauses().empty());
    EXPECT_TRUE (HasRowNaming (*recorder, "firmware_upgrade", "imxrt1011-flashloader.bin"));
    // A folder that does not exist gives 44 from the dispatcher, logged at 0, while a file passed
    // to the sequence gave 1.
    EXPECT_EQ (firmware_upgrade (0, "", (folder.path() + "/none").c_str(), &flags), 44);
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade", "chdir() error Unknown,", 0));
}

// A Hestor's GPIO reset needs its two register files; a recovery of a 199 always ends with that
// reset. A missing one is named in the log and ends the run before anything is erased or written,
// and the board is left in ROM boot mode, as found, so the run can be repeated once it is there.
TEST_F (Sequences, AMissingGpioFileIsNamedAndLeavesTheBoardInRomBootMode)
{
    folder.Add ("imxrt106x-flashloader.bin", 3000);
    folder.Add ("imxrt1011-flashloader.bin", 2000);
    const auto image = folder.Add ("hestor-fw-application_encrypted.bin", 9000);
    folder.Add ("normal_tag.bin", 64);

    struct Case
    {
        const char* name;
        int device;         // 0: a recovery
        const char* missing;
    };

    const Case cases[] = { { "update with its GPIO reset, direction register missing", 199, "hestor_gpio3_gdir.bin" },
                           { "recovery, data register missing", 0, "hestor_gpio3_dr.bin" },
                           { "recovery, direction register missing", 0, "hestor_gpio3_gdir.bin" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CallbackRecorder::Clear();
        LogRecorder::Clear();
        bench.boards.clear();
        // Both register files are written again in every case because the previous case's second
        // run put its missing file back.
        folder.Write ("hestor_gpio3_dr.bin", { 1, 0, 0, 0 });
        folder.Write ("hestor_gpio3_gdir.bin", { 1, 0, 0, 0 });
        folder.Remove (c.missing);
        // A recovery needs a bare board identified by processor and EEPROM; an update uses the
        // usual board.
        auto& board = c.device == 0 ? bench.AddBare (true, 199, 555) : bench.Add (199);
        UpgradeFlags flags;
        // A recovery leaves gpio_reset unset; the dispatcher sets it for a 199, as the Recoveries
        // test checks.
        flags.gpio_reset = c.device == 0 ? 0 : 1;

        EXPECT_EQ (firmware_upgrade (c.device, c.device == 0 ? "" : "SN-H", folder.path().c_str(), &flags), 44);

        EXPECT_TRUE (HasRowNaming (*recorder, "firmware_upgrade_hestor", c.missing)) << "the log names the missing file";
        const auto tags = CommandTags (board);
        EXPECT_EQ (Count (tags, 0x02) + Count (tags, 0x04), 0) << "nothing erased or written";
        // The first bytes at kFlash are still erased, so nothing was written.
        EXPECT_EQ (board.flash (kFlash, 64), Bytes (64, 0xFF));
        EXPECT_TRUE (WaitUntil ([&board] { return board.mode() == sim::BootModeDevice::Mode::rom; }))
            << "the board is in ROM boot mode, where it was";
        EXPECT_EQ (NotificationCodes(), (std::vector<int> { 11 }));

        // With the file in place the same run goes through.
        folder.Write (c.missing, { 1, 0, 0, 0 });
        flags = {};
        flags.gpio_reset = c.device == 0 ? 0 : 1;
        EXPECT_EQ (firmware_upgrade (c.device, c.device == 0 ? "" : "SN-H", folder.path().c_str(), &flags), 0);
        WaitUntilBooted (board);
        EXPECT_EQ (board.flash (kFlash, image.size()), image);
        EXPECT_EQ (board.mode(), sim::BootModeDevice::Mode::application);

        // The run's last notification has come before the next case clears them.
        EXPECT_TRUE (WaitUntil ([] {
            const auto all = CallbackRecorder::Notifications();
            return std::any_of (all.begin(), all.end(), [] (const auto& n) { return n.message == NOTIFICATION_FIRMWARE_UPGRADE_END; });
        }));
    }
}

struct RecoveryCase
{
    // Code written into the bare board's EEPROM; the dispatcher must pick the sequence from it.
    int device;
    const char* word;
    bool rt1060;
    // Exit row expected with an empty serial, so it ends at the comma.
    const char* exitRow;
};

class Recoveries : public Sequences, public ::testing::WithParamInterface<RecoveryCase>
{
};

TEST_P (Recoveries, TheIdentityPicksTheSequence)
{
    const auto c = GetParam();
    AddImages (c.word, c.rt1060);
    // A recovery needs the other processor's flashloader as well, or it returns 44 as shown above.
    folder.Add (c.rt1060 ? "imxrt1011-flashloader.bin" : "imxrt106x-flashloader.bin", 2000);
    folder.Write ("hestor_gpio3_dr.bin", { 1, 0, 0, 0 });
    folder.Write ("hestor_gpio3_gdir.bin", { 1, 0, 0, 0 });
    // Built as the simulator's command line builds a bare board: processor and EEPROM identity.
    auto& board = bench.AddBare (c.rt1060, c.device, 555);
    board.setFlash (kFlash, Bytes (16, 0x11));   // an old boot header: the update image alone boots
    UpgradeFlags flags;

    // Code 0 and an empty serial: the board is identified only through its EEPROM.
    EXPECT_EQ (firmware_upgrade (0, "", folder.path().c_str(), &flags), 0);
    WaitUntilBooted (board);

    EXPECT_EQ (flags.in_flashloader, 1);
    // The dispatcher sets gpio_reset for a 199 only.
    EXPECT_EQ (flags.gpio_reset, c.device == 199 ? 1 : 0);
    EXPECT_EQ (board.mode(), sim::BootModeDevice::Mode::application);
    EXPECT_TRUE (board.violations().empty()) << board.violations().front();
    EXPECT_TRUE (HasRow (*recorder, std::string ("firmware_upgrade_") + c.word, c.exitRow, 100)) << "the serial number is empty";
    // The EEPROM serial 555 is logged zero-padded as 0000555, at progress 5.
    EXPECT_TRUE (HasRow (*recorder, "firmware_upgrade", "eeprom_device: " + firmware_product_name (c.device) + ", eeprom_serial_number 0000555", 5));
    EXPECT_EQ (NotificationCodes(), (std::vector<int> { 8, 10 })) << "no ROM step in the sequence, so no 7";
}

// Six models: dolvek and folrin on the RT1010, the rest on the RT1060.
INSTANTIATE_TEST_SUITE_P (Sequences, Recoveries,
                          ::testing::Values (RecoveryCase { 137, "cadrin", true, "exit_peacefullyRulvan," },
                                             RecoveryCase { 191, "gavet", true, "exit_peacefully Irvast," },
                                             RecoveryCase { 183, "esmar", true, "exit_peacefullyZandel," },
                                             RecoveryCase { 199, "hestor", true, "exit_peacefully Esperel," },
                                             RecoveryCase { 182, "dolvek", false, "exit_peacefully Krendal," },
                                             RecoveryCase { 187, "folrin", false, "exit_peacefully Abbrik," }));
