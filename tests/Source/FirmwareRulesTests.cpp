/*
 * Checks the two update rules against a table of device code, serial and version text. Each family
 * code has one supported version: a lower version needs a firmware update, a higher one needs a
 * software update, and a null descriptor needs neither. A second test parses an unreadable text
 * over a readable one and expects the rules to judge by the text.
 */
#include "Calyra_FirmwareRules.h"

#include <gtest/gtest.h>

using Corvane::HW::DeviceInfo;
using Corvane::Products::Calyra::IsFirmwareUpdateRequired;
using Corvane::Products::Calyra::IsSoftwareUpdateRequired;

namespace
{

// The expected outcome of one case; at most one of the two rules may report true, and neither does
// for nothing.
enum class Needs
{
    nothing,
    firmwareUpdate,
    softwareUpdate
};

TEST (FirmwareRules, OneSupportedVersionPerFamily)
{
    struct Case { std::int32_t code; const char* serial; const char* version; Needs needs; };

    // Code 0 or an empty serial makes the descriptor null, so the rows below reuse "812" to keep
    // every other case non-null.
    const Case cases[] = {
        // Null descriptors need nothing, whatever their version.
        { 0,   "812", "",         Needs::nothing },
        { 137, "",    "",         Needs::nothing },
        { 0,   "",    "0.0.1",    Needs::nothing },
        { 137, "",    "9.9.9",    Needs::nothing },

        // A version not read yet, or not readable, means an update.
        { 137, "812", "",         Needs::firmwareUpdate },
        { 138, "812", "2.0",      Needs::firmwareUpdate },
        { 138, "812", "v1.4.1",   Needs::firmwareUpdate },
        { 138, "812", "1.4.1 ",   Needs::firmwareUpdate },

        // Cadrin: 1.4.1.
        { 137, "812", "1.4.1",    Needs::nothing },
        { 138, "812", "1.4.1",    Needs::nothing },
        { 139, "812", "01.04.01", Needs::nothing },
        { 138, "812", "1.4.0",    Needs::firmwareUpdate },
        { 138, "812", "1.3.9",    Needs::firmwareUpdate },
        { 139, "812", "0.9.99",   Needs::firmwareUpdate },
        { 138, "812", "1.4.2",    Needs::softwareUpdate },
        { 138, "812", "2.0.0",    Needs::softwareUpdate },
        { 137, "812", "1.10.0",   Needs::softwareUpdate },   // 10 > 4: numbers, not text
        { 137, "812", "1.4.0.9",  Needs::softwareUpdate },   // parses as 1.4.9

        // Gavet: 1.1.1; Dolvek: 1.0.5.
        { 191, "812", "1.1.1",    Needs::nothing },
        { 191, "812", "1.1.0",    Needs::firmwareUpdate },
        { 191, "812", "1.2.0",    Needs::softwareUpdate },
        { 182, "812", "1.0.5",    Needs::nothing },
        { 182, "812", "1.1.1",    Needs::softwareUpdate },
        { 182, "812", "1.0.4",    Needs::firmwareUpdate },

        // A code of no family is held against the empty version 0.0.0.
        { 120, "812", "",         Needs::firmwareUpdate },
        { 120, "812", "0.0.0",    Needs::nothing },
        { 120, "812", "1.0.0",    Needs::softwareUpdate },
    };

    // Both rules are checked on every row, so a row expecting one update also proves the other
    // rule stays false.
    for (const auto& c : cases)
    {
        DeviceInfo device (c.code, c.serial);
        device.fwVersion.Parse (c.version);

        // The streamed code, serial and quoted version name the failing row, quotes showing
        // trailing spaces.
        EXPECT_EQ (IsFirmwareUpdateRequired (device), c.needs == Needs::firmwareUpdate)
            << c.code << " '" << c.serial << "' '" << c.version << "'";
        EXPECT_EQ (IsSoftwareUpdateRequired (device), c.needs == Needs::softwareUpdate)
            << c.code << " '" << c.serial << "' '" << c.version << "'";
    }
}

TEST (FirmwareRules, TheVersionTextDecidesNotTheStoredNumbers)
{
    // An invalid text parsed over a good version keeps the old numbers; the rule re-reads the text.
    DeviceInfo device (138, "812");
    device.fwVersion.Parse ("1.4.1");
    device.fwVersion.Parse ("2.0");

    // Had the rule compared the stored 1.4.1 it would report nothing; the firmware update follows
    // from "2.0", matching the table row for code 138.
    EXPECT_TRUE (IsFirmwareUpdateRequired (device));
    EXPECT_FALSE (IsSoftwareUpdateRequired (device));
}

} // namespace
