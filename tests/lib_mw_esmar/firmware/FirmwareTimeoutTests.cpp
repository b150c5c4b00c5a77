// The time-out every sequence gives each of its boot commands, model by model, and the erase rows
// of the support log that state them: a row must name the time-out its command was given.

#include "FirmwareSequenceFixture.h"

#include "firmware_upgrade_sequence.h"

#include <regex>

namespace
{
using namespace calyra::testing;
namespace sim = calyra::sim;

/** Commands in a row that get one time-out. */
struct Step
{
    // Names the step in failure messages only.
    const char* what;
    // How many consecutive commands the step covers; the test moves its index into CommandTimeouts
    // by this count, so steps must be listed in command order.
    int commands;
    // The time-out each of these commands must be given, compared with the values CommandTimeouts
    // returns.
    int timeoutMs;
};

// One model's run: the board it simulates, the flags it runs with and the steps its commands must
// follow.
struct TimeoutCase
{
    // Also becomes the instantiated test's name through the lambda below, so it must be a valid
    // gtest name of letters, digits and underscores.
    const char* label;
    // Passed both to bench.Add and to firmware_upgrade; Gavet and Hestor reuse one number for
    // their two cases.
    int device;
    // Chooses the images AddImages writes, and the rows read are those of the function
    // "firmware_upgrade_" followed by this word.
    const char* word;
    bool rt1060;
    // Copied into UpgradeFlags as full_image, resource_pack and gpio_reset; the cases use only 0
    // and 1.
    std::uint8_t fullImage, resourcePack, gpioReset;
    std::vector<Step> steps;   ///< after the flashloader's set-up, to the end of the run
};

// Found by argument-dependent lookup in this namespace, so a failing case prints its label instead
// of gtest's byte dump of the struct.
void PrintTo (const TimeoutCase& c, std::ostream* os)
{
    *os << c.label;
}

// Adds a TimeoutCase parameter to the Sequences fixture, whose folder, bench of boards and log
// recorder the tests use.
class SequenceTimeouts : public Sequences, public ::testing::WithParamInterface<TimeoutCase>
{
protected:
    /** Every image any of the cases reads. */
    void AddAllImages (const TimeoutCase& c)
    {
        // The model's own images first; the files below are written for every case, whichever
        // model runs.
        AddImages (c.word, c.rt1060);
        // With the default seed, each file's bytes depend only on its size, so every run writes
        // the same contents.
        folder.Add ("esmar-fw-application_encrypted_body.bin", 7000);
        folder.Add ("bovin-fw-master-application_encrypted.bin", 9000);
        folder.Add ("vir_bovin.pakhw", 3000);
        folder.Add ("vir_hestor.pakhw", 3000);
        // The four-byte GPIO3 register images are written by the last Hestor case's two closing
        // steps, which set gpio_reset.
        folder.Write ("hestor_gpio3_dr.bin", { 1, 0, 0, 0 });
        folder.Write ("hestor_gpio3_gdir.bin", { 1, 0, 0, 0 });
    }
};

/** The time-out printed in an erase row: "blhost_hid_flash_erase_region(…, 45000) of …". */
int PrintedTimeout (const std::string& row)
{
    // Finds the first ", digits) of " and returns the digits, or -1 when absent, so a row in
    // another form shows as -1 in the compared list; for example "(1612709888 ,65536, 8000) of"
    // gives 8000.
    std::smatch match;
    return std::regex_search (row, match, std::regex (", ([0-9]+)\\) of ")) ? std::stoi (match[1]) : -1;
}

// The five commands that read the flashloader's version, write the two FlexSPI words, configure
// the memory and read the packet size; the flashloader's reset.
const Step setUp { "flashloader set-up", 5, 5000 };
// Every case except the last Hestor one ends with this reset.
const Step reset { "reset", 1, 1000 };

// 24 commands (5 + 15 + 1 + 1 + 1 + 1), shared by the Cadrin, Gavet and Dolvek update cases.
const Step cadrinUpdate[] = { setUp, { "15 sector erases", 15, 60000 }, { "update image", 1, 60000 }, { "tag sector erase", 1, 45000 },
                              { "tag", 1, 45000 }, reset };
// 42 commands (5 + 32 + 1 + 1 + 1 + 1 + 1), shared by the three full-image cases and by Folrin,
// which runs it with full_image 0.
const Step cadrinFull[] = { setUp, { "32 sector erases", 32, 60000 }, { "image from its byte 4096", 1, 60000 },
                            { "boot header", 1, 20000 }, { "tag sector erase", 1, 45000 }, { "tag", 1, 45000 }, reset };
} // namespace

//==============================================================================
TEST_P (SequenceTimeouts, EachCommandGetsTheTimeoutOfItsStep)
{
    const auto& c = GetParam();
    AddAllImages (c);
    // The third argument starts the board already in its flashloader.
    auto& board = bench.Add (c.device, 1234567, true);
    board.setFlash (kFlash, Bytes (16, 0x11));   // an old boot header: an update image alone boots too
    UpgradeFlags flags;
    flags.full_image = c.fullImage;
    flags.resource_pack = c.resourcePack;
    flags.gpio_reset = c.gpioReset;
    // Discards the waits recorded before the run, so CommandTimeouts sees only this upgrade's
    // commands.
    take_firmware_waits();

    ASSERT_EQ (firmware_upgrade (c.device, "SN", folder.path().c_str(), &flags), 0);
    // Waiting for the boot means the final reset has been sent and its time-out recorded before
    // the waits are taken.
    WaitUntilBooted (board);

    const auto timeouts = CommandTimeouts();
    // Advanced across all steps, so each step starts where the previous one ended.
    std::size_t next = 0;

    for (const auto& step : c.steps)
    {
        for (int i = 0; i < step.commands; ++i, ++next)
        {
            // Asserting here stops the test before it reads past the end of the time-outs.
            ASSERT_LT (next, timeouts.size()) << "no command for " << step.what;
            EXPECT_EQ (timeouts[next], step.timeoutMs) << step.what << ", command " << i + 1 << " of " << step.commands;
        }
    }

    // An extra command fails here; for CadrinUpdate exactly 24 must have been recorded.
    EXPECT_EQ (timeouts.size(), next) << "commands beyond the steps";

    // The erase rows, in order, state the time-outs the erase commands got.
    const auto reports = HostReports (board, 1);
    // Command report i is paired with time-out i below, which needs both lists to be equally long
    // and in the same order.
    ASSERT_EQ (reports.size(), timeouts.size()) << "one time-out per command";
    std::vector<int> eraseTimeouts, printed;

    // Byte 4 holds the command tag, as in CommandTags; reports tagged 0x02 are taken as the erase
    // commands, keeping the time-out at the same index.
    for (std::size_t i = 0; i < reports.size(); ++i)
        if (reports[i][4] == 0x02)
            eraseTimeouts.push_back (timeouts[i]);

    // rfind at position 0 is a prefix test, so only rows starting with the erase call count.
    for (const auto& row : RowsOf (*recorder, std::string ("firmware_upgrade_") + c.word))
        if (row.first.rfind ("blhost_hid_flash_erase_region", 0) == 0)
            printed.push_back (PrintedTimeout (row.first));

    // Compared in order, so a missing, extra or reordered erase row fails as well as a wrong
    // number.
    EXPECT_EQ (printed, eraseTimeouts) << "the time-outs the erase rows state, and those their commands got";
}

// Totals are 16 commands for Esmar384KiB, 380 for BovinWithDataAreaAndPack (5 + 32 + 1 + 144 + 192
// + 1 + 1 + 1 + 1 + 1 + 1) and 40 for Hestor.
INSTANTIATE_TEST_SUITE_P (
    Models, SequenceTimeouts,
    ::testing::Values (
        TimeoutCase { "CadrinUpdate", 137, "cadrin", true, 0, 0, 0, { std::begin (cadrinUpdate), std::end (cadrinUpdate) } },
        TimeoutCase { "CadrinFullImage", 138, "cadrin", true, 1, 0, 0, { std::begin (cadrinFull), std::end (cadrinFull) } },
        TimeoutCase { "GavetUpdate", 191, "gavet", true, 0, 0, 0, { std::begin (cadrinUpdate), std::end (cadrinUpdate) } },
        TimeoutCase { "GavetFullImage", 191, "gavet", true, 1, 0, 0, { std::begin (cadrinFull), std::end (cadrinFull) } },
        TimeoutCase { "DolvekUpdate", 182, "dolvek", false, 0, 0, 0, { std::begin (cadrinUpdate), std::end (cadrinUpdate) } },
        TimeoutCase { "DolvekFullImage", 182, "dolvek", false, 1, 0, 0, { std::begin (cadrinFull), std::end (cadrinFull) } },
        TimeoutCase { "Folrin", 187, "folrin", false, 0, 0, 0, { std::begin (cadrinFull), std::end (cadrinFull) } },
        TimeoutCase { "Esmar384KiB", 183, "esmar", true, 0, 0, 0,
                      { setUp, { "6 sector erases", 6, 60000 }, { "tag-area erase", 1, 45000 }, { "image from its byte 4096", 1, 60000 },
                        { "boot header", 1, 60000 }, { "tag", 1, 45000 }, reset } },
        TimeoutCase { "EsmarBodyImage", 183, "esmar", true, 1, 0, 0,
                      { setUp, { "32 sector erases", 32, 60000 }, { "body image", 1, 60000 }, { "boot header", 1, 60000 },
                        { "tag", 1, 45000 }, reset } },
        TimeoutCase { "BovinWithDataAreaAndPack", 129, "bovin", true, 1, 1, 0,
                      { setUp, { "32 sector erases", 32, 60000 }, { "image from its byte 4096", 1, 60000 },
                        { "144 data-area erases", 144, 60000 }, { "192 resource-pack erases", 192, 60000 }, { "resource pack", 1, 60000 },
                        { "boot-header erase", 1, 60000 }, { "boot header", 1, 60000 }, { "tag sector erase", 1, 45000 },
                        { "tag", 1, 45000 }, reset } },
        TimeoutCase { "Hestor", 199, "hestor", true, 0, 0, 0,
                      { setUp, { "20 sector erases", 20, 60000 }, { "image from its byte 4096", 1, 60000 }, { "boot-header erase", 1, 60000 },
                        { "boot header", 1, 60000 }, { "tag sector erase", 1, 45000 }, { "tag", 1, 45000 }, reset } },
        TimeoutCase { "HestorWithPackDataAreaAndGpioReset", 199, "hestor", true, 1, 1, 1,
                      { setUp, { "20 sector erases", 20, 60000 }, { "image from its byte 4096", 1, 60000 },
                        { "192 resource-pack erases", 192, 60000 }, { "resource pack", 1, 60000 }, { "32 data-area erases", 32, 60000 },
                        { "boot-header erase", 1, 60000 }, { "boot header", 1, 60000 }, { "tag sector erase", 1, 45000 },
                        { "tag", 1, 45000 }, { "GPIO3 data register", 1, 45000 }, { "GPIO3 direction register", 1, 45000 } } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

//==============================================================================
// Each form of erase row with a time-out no model uses: the row and its failure row name it, and
// the command gets it.
TEST_F (Sequences, AnEraseRowNamesTheTimeoutItsEraseIsGiven)
{
    // One form of erase row, its operation and the two rows it must write.
    struct Case
    {
        flash_operation erase;
        // HasRow compares whole texts, so the spacing and the ", SN" or ",SN" in each row are
        // checked exactly as written.
        std::string row, errorRow;
    };

    // Decimal rows print 0x60000000 as 1610612736 and 0x60200000 as 1612709888; 0x10000 is 65536
    // and 0x1000 is 4096.
    const Case cases[] = {
        { sector_sweep (0x60000000, 1, 7000, 46, 1, 1), "blhost_hid_flash_erase_region(1610612736,65536, 7000) of Rulvan, SN",
          "blhost_hid_flash_erase_region(1610612736,65536, 7000) of Rulvan,SN error ResultList Error Hidapi" },
        { area_sweep (0x60200000, 1, 8000, 88, 1, 1), "blhost_hid_flash_erase_region(1612709888 ,65536, 8000) of Rulvan, SN",
          "blhost_hid_flash_erase_region( 1612709888,65536, 8000) of Rulvan, SN error ResultList Error Hidapi" },
        { region_erase (0x600F0000, 0x10000, 9000, 90, erase_text::hex), "blhost_hid_flash_erase_region( 0x600F0000, 0x10000 , 9000) of Rulvan,SN",
          "blhost_hid_flash_erase_region( 0x600F0000, 0x10000, 9000) of Rulvan,SN error ResultList Error Hidapi" },
        { region_erase (0x60000000, 0x1000, 11000, 94, erase_text::decimal), "blhost_hid_flash_erase_region(1610612736,4096, 11000) of Rulvan, SN",
          "blhost_hid_flash_erase_region(1610612736,4096, 11000) of Rulvan,SN error ResultList Error Hidapi" },
    };

    // Rows are looked up under model.function, which is the first argument here.
    const auto model = named_sequence_model ("firmware_upgrade_cadrin", "lib_mw_esmar/Source/cadrin");
    UpgradeFlags flags;
    // The board is added in its flashloader too.
    flags.in_flashloader = 1;

    for (const auto& c : cases)
    {
        // Each failure names the case it belongs to.
        SCOPED_TRACE (c.row);
        sequence_plan plan;
        // A plan of a single stage holding only this case's erase.
        plan.stages.push_back ({ 1, false, { c.erase } });

        // Each case runs twice, first with a good erase and then with one that fails.
        for (const bool fails : { false, true })
        {
            LogRecorder::Clear();
            // Clearing the boards first gives each run a fresh board with no earlier transcript.
            bench.boards.clear();
            auto& board = bench.Add (137, 1234567, true);
            sim::BootModeFaults faults;

            // The erase command's reply gets a wrong status.
            if (fails)
                faults.replies[sim::BootCommand::flashEraseRegion] = { sim::ReplyFault::wrongStatus, -1 };

            board.setFaults (faults);
            take_firmware_waits();

            // 41 is the result when the erase fails; 0 when it succeeds.
            EXPECT_EQ (run_firmware_sequence (model, plan, 137, "SN", folder.path().c_str(), &flags), fails ? 41 : 0);

            // The row is expected whether or not the erase fails; the error row only when it
            // fails; both at the erase's progress.
            EXPECT_TRUE (HasRow (*recorder, model.function, c.row, c.erase.progress));
            EXPECT_EQ (HasRow (*recorder, model.function, c.errorRow, c.erase.progress), fails);
            const auto timeouts = CommandTimeouts();
            // Indexes 0 to 4 are the five set-up commands, so the erase is index 5.
            ASSERT_EQ (timeouts.size(), fails ? 6u : 7u) << "the set-up, the erase and, after a good one, the reset";
            EXPECT_EQ (timeouts[5], c.erase.timeout_ms);
        }
    }
}
