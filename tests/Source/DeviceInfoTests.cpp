/*
 * Checks the firmware-version and device value types and the free helpers around them, mostly
 * through tables of inputs with the results each must give. FWVersion cases cover parsing dotted
 * numbers, what a rejected parse leaves behind, and numeric comparison. DeviceInfo cases cover
 * validity, equality and hashing that ignore the version, ordering by code and then by the
 * serial's leading number, the log text, and the pipe-separated stored form read back through
 * FromVar and FromString. The last tests map product codes and calibration states to display
 * names.
 */
#include "Calyra_DeviceInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_map>

using Corvane::HW::DeviceInfo;
using Corvane::HW::FWVersion;
namespace HW = Corvane::HW;

namespace
{

struct Numbers
{
    int major, minor, patch;
};

// Checks the three numbers one by one so a failure names the field, and streams context into each
// message so the failing row shows its input.
void ExpectNumbers (const FWVersion& version, Numbers expected, const char* context)
{
    EXPECT_EQ (version.major, expected.major) << context;
    EXPECT_EQ (version.minor, expected.minor) << context;
    EXPECT_EQ (version.patch, expected.patch) << context;
}

//==============================================================================
TEST (FWVersion, ParseTellsVersionsFromOtherTexts)
{
    // Rejected rows expect zeros only because every version here is freshly built.
    struct Case { const char* text; bool valid; Numbers numbers; };

    const Case cases[] = {
        { "1.4.1",            true,  { 1, 4, 1 } },
        { "01.04.001",        true,  { 1, 4, 1 } },
        { "10.0.0",           true,  { 10, 0, 0 } },
        { "1.2.3.4",          true,  { 1, 2, 4 } },
        { "1.4.0.9",          true,  { 1, 4, 9 } },
        { "99999999999.1.1",  true,  { 2147483647, 1, 1 } },
        { "1.4",              false, { 0, 0, 0 } },
        { "1",                false, { 0, 0, 0 } },
        { "",                 false, { 0, 0, 0 } },
        { "1.4.",             false, { 0, 0, 0 } },
        { "1..4",             false, { 0, 0, 0 } },
        { "1.4..1",           false, { 0, 0, 0 } },
        { ".1.4.1",           false, { 0, 0, 0 } },
        { "v1.4.1",           false, { 0, 0, 0 } },
        { " 1.4.1",           false, { 0, 0, 0 } },
        { "1.4.1 ",           false, { 0, 0, 0 } },
        { "1.4.-1",           false, { 0, 0, 0 } },
        { "1.4.1a",           false, { 0, 0, 0 } },
        { "2.0",              false, { 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const FWVersion version (c.text);
        EXPECT_EQ (version.text, juce::String (c.text));
        EXPECT_EQ (version.valid, c.valid) << c.text;
        ExpectNumbers (version, c.numbers, c.text);
    }
}

TEST (FWVersion, ParsingAnInvalidTextKeepsTheNumbersButNotTheTextOrValidity)
{
    // Parse on an existing version always overwrites text and validity but changes the numbers
    // only on success, so 1.4.1 survives the rejected "2.0".
    FWVersion version ("1.4.1");
    version.Parse ("2.0");

    EXPECT_FALSE (version.valid);
    EXPECT_EQ (version.text, "2.0");
    ExpectNumbers (version, { 1, 4, 1 }, "2.0 over 1.4.1");

    version.Parse ("3.2.1");
    EXPECT_TRUE (version.valid);
    ExpectNumbers (version, { 3, 2, 1 }, "3.2.1");

    // A default version matches the rejected state: empty text and all-zero numbers.
    const FWVersion fresh;
    EXPECT_FALSE (fresh.valid);
    EXPECT_TRUE (fresh.text.isEmpty());
    ExpectNumbers (fresh, { 0, 0, 0 }, "default");
}

TEST (FWVersion, ComparesNumbersNotText)
{
    struct Case { const char* older; const char* newer; };

    // Listed older first. Several of these pairs would order the other way as plain strings, such
    // as "1.10.0" against "1.4.1".
    const Case cases[] = {
        { "1.4.1", "1.10.0" },
        { "1.4.1", "1.4.2" },
        { "1.4.9", "2.0.0" },
        { "1.3.9", "1.4.0" },
        { "9.9.9", "10.0.0" },
    };

    for (const auto& c : cases)
    {
        const FWVersion older (c.older), newer (c.newer);
        // Only the sign of Compare is checked, in both directions, along with the < and >
        // operators.
        EXPECT_LT (older.Compare (newer), 0) << c.older << " vs " << c.newer;
        EXPECT_GT (newer.Compare (older), 0) << c.newer << " vs " << c.older;
        EXPECT_TRUE (older < newer);
        EXPECT_TRUE (newer > older);
        EXPECT_FALSE (newer < older);
    }

    // Only the numbers count.
    EXPECT_EQ (FWVersion ("01.04.001").Compare (FWVersion ("1.4.1")), 0);
    EXPECT_TRUE (FWVersion ("1.4.1") == FWVersion ("1.4.1.1"));
}

//==============================================================================
TEST (DeviceInfo, ValidityAndEqualityIgnoreTheVersion)
{
    // Valid needs a nonzero code and a nonempty serial; a negative code counts as set.
    EXPECT_FALSE (DeviceInfo().IsValid());
    EXPECT_FALSE (DeviceInfo (0, "812").IsValid());
    EXPECT_FALSE (DeviceInfo (137, "").IsValid());
    EXPECT_TRUE (DeviceInfo (137, "812").IsValid());
    EXPECT_TRUE (DeviceInfo (-5, "812").IsValid());

    // Equality uses code and serial only, so different firmware still compares equal, while
    // serials compare as text: "0812" differs from "812".
    DeviceInfo a (137, "812"), b (137, "812");
    a.fwVersion.Parse ("1.4.1");
    b.fwVersion.Parse ("2.0.0");
    EXPECT_EQ (a, b);
    EXPECT_NE (a, DeviceInfo (138, "812"));
    EXPECT_NE (a, DeviceInfo (137, "0812"));

    const auto copy = a;
    EXPECT_EQ (copy.fwVersion.text, "1.4.1");
    EXPECT_EQ (copy.serialNumber, "812");
}

TEST (DeviceInfo, OrderIsCodeThenLeadingNumberOfTheSerial)
{
    struct Case { DeviceInfo first, second; bool firstBefore, secondBefore; };

    // Codes compare unsigned, so -1 sorts after 137. Serials compare by LeadingNumber: "0099" is
    // 99 and precedes "100", " 12x" is 12 and precedes "+13", and digit-free serials all read as
    // 0.
    const Case cases[] = {
        { { 137, "0099" }, { 137, "100" }, true,  false },   // numbers, not text
        { { 137, "ABC" },  { 137, "XYZ" }, false, false },   // no digits: equivalent
        { { 137, "900" },  { 138, "1" },   true,  false },   // code first
        { { 137, "5" },    { -1, "1" },    true,  false },   // codes compare unsigned
        { { 137, " 12x" }, { 137, "+13" }, true,  false },   // leading blanks and sign
        { { 137, "-4" },   { 137, "3" },   true,  false },
        { { 137, "812" },  { 137, "812" }, false, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.first < c.second, c.firstBefore) << c.first.serialNumber << " / " << c.second.serialNumber;
        EXPECT_EQ (c.second < c.first, c.secondBefore) << c.second.serialNumber << " / " << c.first.serialNumber;
    }

    // Order and equality disagree here, so sorting cannot be used to find duplicates.
    EXPECT_NE (DeviceInfo (137, "ABC"), DeviceInfo (137, "XYZ")) << "equivalent in order, not equal";

    // Every key is distinct under the order, so std::sort has exactly one correct result.
    std::vector<DeviceInfo> list { { 191, "2" }, { 137, "100" }, { 137, "0099" }, { 182, "7" }, { 137, "5" } };
    std::sort (list.begin(), list.end());
    const std::vector<DeviceInfo> sorted { { 137, "5" }, { 137, "0099" }, { 137, "100" }, { 182, "7" }, { 191, "2" } };
    EXPECT_EQ (list, sorted);
}

TEST (DeviceInfo, LeadingNumberRule)
{
    // LeadingNumber skips leading blanks and tabs, takes one optional sign and digits up to the
    // first non-digit, gives 0 when no digit follows, and clamps to the int32 range: "2147483648"
    // gives 2147483647.
    const std::pair<const char*, std::int32_t> cases[] = {
        { "812", 812 },           { "0099", 99 },          { "  42abc", 42 },       { "\t7", 7 },
        { "-12", -12 },           { "+3", 3 },             { "ABC", 0 },            { "", 0 },
        { "-", 0 },               { "12 34", 12 },         { "99999999999", 2147483647 },
        { "-99999999999", -2147483647 - 1 },              { "2147483647", 2147483647 },
        { "2147483648", 2147483647 },                     { "-2147483648", -2147483647 - 1 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (HW::LeadingNumber (text), expected) << '"' << text << '"';
}

TEST (DeviceInfo, HashIsFnv1aOfCodeXorSerialAndAgreesWithEquality)
{
    // Reference values computed independently: FNV-1a-64 of the code's little-endian bytes
    // XOR FNV-1a-64 of the serial's bytes.
    struct Case { DeviceInfo device; std::uint64_t expected; };

    const Case cases[] = {
        { { 137, "812" },     0x3ef70cfd5173b97cull },
        { {},                 0x86d7ea9b19ec30d0ull },
        { { 191, "SN-0042" }, 0x99951be84564655full },
        { { -1, "x" },        0x362c8329b8282e56ull },
    };

    const std::hash<DeviceInfo> hash;

    for (const auto& c : cases)
        EXPECT_EQ (hash (c.device), c.expected) << c.device.deviceCode << " " << c.device.serialNumber;

    // The hash ignores the version, as equality does, so these two must collide.
    DeviceInfo a (137, "812"), b (137, "812");
    a.fwVersion.Parse ("1.4.1");
    b.fwVersion.Parse ("9.9.9");
    EXPECT_EQ (hash (a), hash (b));

    // a and b are one key, so the second store overwrites the first and only the 138 device adds
    // an entry.
    std::unordered_map<DeviceInfo, int> cache;
    cache[a] = 1;
    cache[b] = 2;
    cache[DeviceInfo (138, "812")] = 3;
    EXPECT_EQ (cache.size(), 2u);
    EXPECT_EQ (cache[a], 2);
}

//==============================================================================
TEST (DeviceInfo, LogTextNamesProductSerialAndVersion)
{
    DeviceInfo speaker (137, "812");
    // An empty version still gets its slot, leaving two spaces before the bracket.
    EXPECT_EQ (speaker.ToString(), "device[ Rulvan, 812,  ]");

    speaker.fwVersion.Parse ("1.4.1");
    EXPECT_EQ (speaker.ToString(), "device[ Rulvan, 812, 1.4.1 ]");

    // Codes without a table entry print "Unknown", and a rejected version still prints its raw
    // text.
    DeviceInfo unknown (100, "A1");
    unknown.fwVersion.Parse ("not a version");
    EXPECT_EQ (unknown.ToString(), "device[ Unknown, A1, not a version ]");

    EXPECT_EQ (DeviceInfo().ToString(), "Null device");
    EXPECT_EQ (DeviceInfo (0, "812").ToString(), "Null device");
    EXPECT_EQ (DeviceInfo (137, "").ToString(), "Null device");

    // Each device's line ends in a newline, so an empty list gives an empty string.
    EXPECT_EQ (HW::DeviceListToString ({}), "");
    EXPECT_EQ (HW::DeviceListToString ({ speaker, DeviceInfo(), DeviceInfo (191, "9") }),
               "device[ Rulvan, 812, 1.4.1 ]\nNull device\ndevice[ Irvast, 9,  ]\n");
}

TEST (DeviceInfo, StoredTextForm)
{
    DeviceInfo speaker (137, "812");
    // The stored form is a string var "code|serial|versionText"; an empty version leaves a
    // trailing pipe.
    EXPECT_EQ (speaker.ToVar(), juce::var ("137|812|"));
    EXPECT_TRUE (speaker.ToVar().isString());

    speaker.fwVersion.Parse ("1.4.1");
    EXPECT_EQ (speaker.ToVar().toString(), "137|812|1.4.1");
    EXPECT_EQ (DeviceInfo().ToVar().toString(), "0||");
}

TEST (DeviceInfo, ReadingTheStoredTextForm)
{
    struct Case
    {
        juce::var stored;
        std::int32_t code;
        const char* serial;
        const char* versionText;
        bool versionValid;
    };

    // FromVar splits on pipes, with double quotes grouping a token and kept in it. Only two or
    // three tokens are read; any other count gives a default device. The code is the LeadingNumber
    // of the first token ("  191x" gives 191), the serial is the second as is, and a missing or
    // empty third leaves the version empty and invalid. A number var is read as its text.
    const Case cases[] = {
        { juce::var(),                      0,   "",           "",       false },
        { "137",                            0,   "",           "",       false },
        { "",                               0,   "",           "",       false },
        { "1|2|3|4",                        0,   "",           "",       false },
        { "137|812|1.4.1",                  137, "812",        "1.4.1",  true },
        { "137|812",                        137, "812",        "",       false },
        { "137|812|",                       137, "812",        "",       false },
        { "137||1.4.1",                     137, "",           "1.4.1",  true },
        { "  191x|A-7|1.1.1",               191, "A-7",        "1.1.1",  true },
        { "182|\"a|b\"|1.0.5",              182, "\"a|b\"",    "1.0.5",  true },
        { "182|\"a|b|1.0.5",                182, "\"a|b|1.0.5", "",       false },   // unclosed quote: two tokens
        { juce::var (137),                  0,   "",           "",       false },   // "137": one token
        { "abc|812|1.4.1",                  0,   "812",        "1.4.1",  true },
    };

    for (const auto& c : cases)
    {
        const auto device = DeviceInfo::FromVar (c.stored);
        const auto context = c.stored.toString();
        EXPECT_EQ (device.deviceCode, c.code) << context;
        EXPECT_EQ (device.serialNumber, c.serial) << context;
        EXPECT_EQ (device.fwVersion.text, juce::String (c.versionText)) << context;
        EXPECT_EQ (device.fwVersion.valid, c.versionValid) << context;
    }
}

TEST (DeviceInfo, FromStringKeepsWhatTheTextDoesNotCarry)
{
    // FromString updates the device in place, so fields the text does not supply keep their
    // values.
    DeviceInfo device (137, "812");
    device.fwVersion.Parse ("1.4.1");

    device.FromString ("138|900");
    EXPECT_EQ (device, DeviceInfo (138, "900"));
    EXPECT_EQ (device.fwVersion.text, "1.4.1") << "two tokens leave the version";

    // The third token goes through Parse, so a rejected version takes the new text but keeps the
    // earlier numbers.
    device.FromString ("139|901|2.0");
    EXPECT_EQ (device, DeviceInfo (139, "901"));
    EXPECT_FALSE (device.fwVersion.valid);
    EXPECT_EQ (device.fwVersion.text, "2.0");
    ExpectNumbers (device.fwVersion, { 1, 4, 1 }, "invalid third token keeps the numbers");

    device.FromString ("1|2|3|4");
    EXPECT_EQ (device, DeviceInfo (139, "901")) << "four tokens change nothing";
    device.FromString ("");
    EXPECT_EQ (device, DeviceInfo (139, "901")) << "no token changes nothing";
}

TEST (DeviceInfo, StoredFormRoundTrips)
{
    // The default device, negative and maximum codes, a serial with blanks and non-ASCII letters,
    // and unparsable versions must all survive ToVar then FromVar.
    const std::pair<std::int32_t, const char*> devices[] = {
        { 137, "812" }, { 191, "SN 0042 x" }, { 182, "ÄÖÜ-ü" }, { 0, "" }, { -7, "neg" }, { 2147483647, "max" },
    };
    const char* const versions[] = { "", "1.4.1", "2.0", "v1" };

    for (const auto& [code, serial] : devices)
        for (auto* versionText : versions)
        {
            DeviceInfo original (code, serial);
            original.fwVersion.Parse (versionText);

            const auto back = DeviceInfo::FromVar (original.ToVar());
            // Equality ignores the version, so text and validity are compared separately.
            EXPECT_EQ (back, original) << code << " " << serial << " " << versionText;
            EXPECT_EQ (back.fwVersion.text, original.fwVersion.text);
            EXPECT_EQ (back.fwVersion.valid, original.fwVersion.valid);
        }
}

//==============================================================================
TEST (NameTables, ProductNames)
{
    // -137 and 137 + 256 show that the whole code is matched, not its low byte.
    const std::pair<std::int32_t, const char*> cases[] = {
        { 120, "Lindor" },  { 125, "Morvat" }, { 126, "Nubrel" },  { 127, "Ostrel" }, { 128, "Pardin" },
        { 129, "Drovik" },  { 137, "Rulvan" }, { 138, "Salvek" },  { 139, "Vendrel" }, { 145, "Ulbret" },
        { 169, "Varnel" },  { 180, "Wendor" }, { 182, "Krendal" }, { 183, "Zandel" }, { 187, "Abbrik" },
        { 191, "Irvast" },  { 193, "Farnok" }, { 199, "Esperel" },
        { 100, "Unknown" }, { 0, "Unknown" },  { -137, "Unknown" }, { 137 + 256, "Unknown" }, { 121, "Unknown" },
    };

    for (const auto& [code, name] : cases)
        EXPECT_STREQ (HW::GetProductName (code), name) << code;
}

TEST (NameTables, CalibrationStateNamesUseTheLowByte)
{
    // Only the low byte selects the name: 0x105 reads as 5, 0x100 and -256 as 0, -1 as 255, and
    // every low byte from 7 up gives "INVALID".
    const std::pair<int, const char*> cases[] = {
        { 0, "OFF" },      { 1, "STEADY" },   { 2, "READY" },   { 3, "MEASURE" },
        { 4, "COMPUTE" },  { 5, "ERROR" },    { 6, "SUCCESS" }, { 7, "INVALID" },
        { 255, "INVALID" }, { 0x105, "ERROR" }, { 0x100, "OFF" }, { -1, "INVALID" }, { -256, "OFF" },
    };

    for (const auto& [state, name] : cases)
        EXPECT_STREQ (HW::GetCalibrationStateName (state), name) << state;
}

} // namespace
