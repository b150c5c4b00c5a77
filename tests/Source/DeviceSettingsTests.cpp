// The families' settings helpers: the support-log text, the voice lists, the stored value trees
// and the equality of two records.

#include "Calyra_DeviceManager.h"

#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>
#include <limits>

namespace
{

namespace cs = corvane::shared;
using namespace Corvane::Products::Calyra;

// Splits the text at each line feed and keeps empty pieces, so text that ends "VOICE25\n\n" gives
// "VOICE25", "", "". The tests count on this to see the blank line and the final line feed at the
// end of the support-log text.
juce::StringArray Lines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");
    return lines;
}

//==============================================================================
TEST (SettingsText, CadrinDefaultsPrintEveryLineInOrder)
{
    // The LPF line shows hpf_frequency. Active voice prints one higher than the stored index, so
    // the default 0 reads "1". A remote button whose function code is 0 prints "VOICE" and then
    // that button's voice index, so the defaults { 0, 29, 13, 25 } print VOICE0, VOICE29, VOICE13
    // and VOICE25. Filter values print without trailing zeros, so 100 reads "100" and 0.6 reads
    // "0.6".
    const auto text = Cadrin::DeviceManager::SettingsToString (Cadrin::DeviceManager::DefaultSettings());
    const juce::StringArray expected {
        "[GlobalSettings]", "    LPF: 5 Hz",
        "    LF filter", "       Frequency: 100 Hz", "       Gain: 0 dB", "       Q: 0.7071",
        "    Mid filter", "       Frequency: 2000 Hz", "       Gain: 0 dB", "       Q: 0.7071",
        "    HF filter", "       Frequency: 8000 Hz", "       Gain: 0 dB", "       Q: 0.7071",
        "    DESK filter", "       Frequency: 180 Hz", "       Gain: -6 dB", "       Q: 0.6",
        "    Active preset: FLAT", "    Active voice: 1", "    Delay: 0 Ms", "    Auto standby: ON (60 min)",
        "    Remote button 1: VOICE0", "    Remote button 2: VOICE29", "    Remote button 3: VOICE13",
        "    Remote button 4: VOICE25", "", ""
    };

    // Comparing whole arrays checks the count, the order and the indentation of every line at
    // once: two spaces for sections and seven for filter values.
    EXPECT_EQ (Lines (text), expected);
    // Checks the raw tail as well, since the two trailing empty tokens alone would also match
    // other endings that split the same way.
    EXPECT_TRUE (text.endsWith ("VOICE25\n\n"));
}

TEST (SettingsText, TwoDeskFamiliesPrintTheSecondDeskFilterWithoutHeadingAndNoStandby)
{
    auto gavet = Gavet::DeviceManager::DefaultSettings();
    // Preset 3 has no name in Gavet's list and prints "<unknown>" rather than failing.
    gavet.active_preset = 3;
    // Function codes 1 to 3 print DIM, MUTE and TOVRA_TOGGLE. Code 4 has no name and prints
    // "<unknown>" instead of a voice.
    gavet.remote_function_button = { 1, 2, 3, 4 };
    gavet.input_delay_ms = 12.345678f;
    const auto lines = Lines (Gavet::DeviceManager::SettingsToString (gavet));

    ASSERT_EQ (lines.size(), 30) << "28 lines, the empty last line, and the text after the final line feed";
    EXPECT_EQ (lines[1], "    LPF: 50 Hz");
    EXPECT_EQ (lines[14], "    DESK filter");
    EXPECT_EQ (lines[15], "       Frequency: 160 Hz");
    EXPECT_EQ (lines[18], "       Frequency: 1800 Hz");
    EXPECT_EQ (lines[20], "       Q: 0.6");
    EXPECT_EQ (lines[21], "    Active preset: <unknown>");
    EXPECT_EQ (lines[23], "    Delay: 12.3457 Ms");
    EXPECT_EQ (lines[24], "    Remote button 1: DIM");
    EXPECT_EQ (lines[25], "    Remote button 2: MUTE");
    EXPECT_EQ (lines[26], "    Remote button 3: TOVRA_TOGGLE");
    EXPECT_EQ (lines[27], "    Remote button 4: <unknown>");

    // Dolvek's LPF line shows its lf_ext_frequency default of 50. Its second desk filter's Q of
    // 3.0 prints as "3". Its fourth remote button shows voice 8 from the defaults { 0, 11, 3, 8 }.
    const auto dolvek = Lines (Dolvek::DeviceManager::SettingsToString (Dolvek::DeviceManager::DefaultSettings()));
    ASSERT_EQ (dolvek.size(), 30);
    EXPECT_EQ (dolvek[1], "    LPF: 50 Hz");
    EXPECT_EQ (dolvek[20], "       Q: 3");
    EXPECT_EQ (dolvek[27], "    Remote button 4: VOICE8");
}

// The expected texts match the C %g conversion with six digits: trailing zeros and the point are
// dropped (100.0 gives "100"), 12.345678 rounds to "12.3457", and a decimal exponent of 6 or more,
// or below -4, switches to exponent form (1e6 gives "1e+06", 0.00001 gives "1e-05").
TEST (SettingsText, NumbersUseSixSignificantDigits)
{
    auto settings = Cadrin::DeviceManager::DefaultSettings();
    const std::pair<float, const char*> cases[] = { { 100.0f, "100" }, { 0.7071f, "0.7071" }, { -6.0f, "-6" },
                                                    { 12.345678f, "12.3457" }, { 1.0e6f, "1e+06" }, { 0.00001f, "1e-05" } };

    for (const auto& [value, expected] : cases)
    {
        settings.hpf_frequency = value;
        // Token 1 is the LPF line. Streaming the expected text names the failing case in the
        // report.
        EXPECT_EQ (Lines (Cadrin::DeviceManager::SettingsToString (settings))[1], juce::String ("    LPF: ") + expected + " Hz") << expected;
    }
}

//==============================================================================
// Every default of every family, field by field, remote buttons included: both the record the
// managers start from and what the reader makes of a tree without keys.

void ExpectFilter (const cs::Filter& filter, float frequency, float gain, float q, const char* name)
{
    // The trace names the filter, so a failed comparison says which of the three or four filters
    // differs.
    SCOPED_TRACE (name);
    // Exact float equality: the defaults must be the very float literals given here, not merely
    // close to them.
    EXPECT_EQ (filter.frequency, frequency);
    EXPECT_EQ (filter.gain_db, gain);
    EXPECT_EQ (filter.q, q);
}

// Fields that all three families share. Only the low and high Q differ between families, so they
// are passed in, and mid Q is 0.7071 for all. Every default function code is 0, which makes each
// remote button a voice button, as the text test shows.
template <typename Settings>
void ExpectCommonDefaults (const Settings& s, float lowQ, float highQ, std::array<std::uint8_t, 4> remoteVoices)
{
    ExpectFilter (s.low_filter, 100.0f, 0.0f, lowQ, "low");
    ExpectFilter (s.mid_filter, 2000.0f, 0.0f, 0.7071f, "mid");
    ExpectFilter (s.high_filter, 8000.0f, 0.0f, highQ, "high");
    EXPECT_EQ (s.active_preset, 0);
    EXPECT_EQ (s.active_voice, 0);
    EXPECT_EQ (s.input_delay_ms, 0.0f);
    EXPECT_EQ (s.dim_attenuation_db, -20.0f);
    EXPECT_EQ (s.remote_function_button, (std::array<std::uint8_t, 4> { 0, 0, 0, 0 }));
    EXPECT_EQ (s.remote_voice_button, remoteVoices);
}

// Cadrin alone has the 5 Hz hpf_frequency, a single desk filter and the auto-standby pair (on, 60
// minutes).
void ExpectCadrinDefaults (const cs::Cadrin::Settings& s)
{
    EXPECT_EQ (s.hpf_frequency, 5.0f);
    ExpectCommonDefaults (s, 0.7071f, 0.7071f, { 0, 29, 13, 25 });
    ExpectFilter (s.desk_filter, 180.0f, -6.0f, 0.6f, "desk");
    EXPECT_EQ (s.auto_standby_enable, 1);
    EXPECT_EQ (s.auto_standby_timeout_min, 60);
}

// Dolvek has lf_ext_frequency in the first field's place, low and high Q of 0.6, and two desk
// filters.
void ExpectDolvekDefaults (const cs::Dolvek::Settings& s)
{
    EXPECT_EQ (s.lf_ext_frequency, 50.0f);
    ExpectCommonDefaults (s, 0.6f, 0.6f, { 0, 11, 3, 8 });
    ExpectFilter (s.desk_filter1, 250.0f, -3.0f, 0.4f, "desk 1");
    ExpectFilter (s.desk_filter2, 1200.0f, 4.0f, 3.0f, "desk 2");
}

// Gavet starts like Cadrin but uses 50 Hz, has two desk filters and has extra_byte, which starts
// at 0.
void ExpectGavetDefaults (const cs::Gavet::Settings& s)
{
    EXPECT_EQ (s.hpf_frequency, 50.0f);
    ExpectCommonDefaults (s, 0.7071f, 0.7071f, { 0, 15, 3, 12 });
    ExpectFilter (s.desk_filter1, 160.0f, -4.0f, 0.6f, "desk 1");
    ExpectFilter (s.desk_filter2, 1800.0f, 1.0f, 0.6f, "desk 2");
    EXPECT_EQ (s.extra_byte, 0);
}

// Each family is checked three ways: the default record, an invalid tree ({}), and a tree with the
// right type but no properties. All three must match field by field, so the reader starts from the
// defaults and overwrites only the keys it finds.
TEST (SettingsDefaults, EveryFieldOfEveryFamily)
{
    {
        SCOPED_TRACE ("Cadrin");
        ExpectCadrinDefaults (Cadrin::DeviceManager::DefaultSettings());
        ExpectCadrinDefaults (Cadrin::DeviceManager::SettingsFromValueTree ({}));
        ExpectCadrinDefaults (Cadrin::DeviceManager::SettingsFromValueTree (juce::ValueTree ("DeviceSettingsL")));
    }
    {
        SCOPED_TRACE ("Dolvek");
        ExpectDolvekDefaults (Dolvek::DeviceManager::DefaultSettings());
        ExpectDolvekDefaults (Dolvek::DeviceManager::SettingsFromValueTree ({}));
        ExpectDolvekDefaults (Dolvek::DeviceManager::SettingsFromValueTree (juce::ValueTree ("DeviceSettingsR")));
    }
    {
        SCOPED_TRACE ("Gavet");
        ExpectGavetDefaults (Gavet::DeviceManager::DefaultSettings());
        ExpectGavetDefaults (Gavet::DeviceManager::SettingsFromValueTree ({}));
        ExpectGavetDefaults (Gavet::DeviceManager::SettingsFromValueTree (juce::ValueTree ("DeviceSettingsR")));
    }
}

//==============================================================================
// Each family's voice list in full: index, long name, short name.
struct Voice
{
    // Long name, as GetVoiceNames (false) gives it.
    const char* name;
    const char* shortName;   // null where the short name is the long one
};

// Cadrin's 30 voices. The position in the vector is the voice index, so the default remote voices
// 29, 13 and 25 are Hi-End 3-Way, Classic AMT 7 and White '90s.
const std::vector<Voice> cadrinVoices {
    { "Vexa", nullptr }, { "Comfort", nullptr }, { "HF Presence", nullptr }, { "Wide Dispersion", "Wide Disp" },
    { "Hi-Fi BW Bookshelf 6", "BW6" }, { "Hi-Fi Coaxial", "Coaxial" }, { "Hi-Fi Floorstanding", "Floorstnd" },
    { "49 inch TV", "TV" }, { "Portable BT Speaker", "BT SPK" }, { "Smartphone", nullptr }, { "Small Alu-29", "Alu-29" },
    { "Classic-31", nullptr }, { "Coaxial 3-Way", "Coax 3way" }, { "Classic AMT 7", "AMT 7" }, { "Main 7", nullptr },
    { "Dn 6", nullptr }, { "Tn 8", nullptr }, { "Qst 8", nullptr }, { "Modern White 5", "White 5" }, { "Quennet", nullptr },
    { "Yalbret", nullptr }, { "Small Alu-120", "Alu-120" }, { "Black Entry Level 5", "Entry 5" }, { "Dn 5", nullptr },
    { "White '80s", nullptr }, { "White '90s", nullptr }, { "P Mastering", "P MSTR" }, { "Pro STD", nullptr },
    { "Yellow 5", nullptr }, { "Hi-End 3-Way", "HE 3-Way" },
};

// Dolvek's 17 voices. Its first entry spells its short name out, which has the same effect as
// null.
const std::vector<Voice> dolvekVoices {
    { "Krendal", "Krendal" }, { "Small Alu-29", "Alu-29" }, { "Dn 6", nullptr }, { "Modern White 5", "White 5" },
    { "Small Alu-120", "Alu-120" }, { "Black Entry Level 5", "Entry 5" }, { "Dn 5", nullptr }, { "White '80s", nullptr },
    { "White '90s", nullptr }, { "Pro STD", nullptr }, { "Yellow 5", nullptr }, { "Hi-End 3-Way", "HE 3-Way" },
    { "Hi-Fi BW Bookshelf 6", "BW6" }, { "Hi-Fi Coaxial", "Coaxial" }, { "49 inch TV", "TV" },
    { "Portable BT Speaker", "BT SPK" }, { "Smartphone", nullptr },
};

// Gavet's 22 voices. Several share their names with Cadrin's but sit at other indices.
const std::vector<Voice> gavetVoices {
    { "Irvast", nullptr }, { "Small Alu-29", "Alu-29" }, { "Classic-31", nullptr }, { "Classic AMT 7", "AMT 7" },
    { "Dn 6", nullptr }, { "Tn 8", nullptr }, { "Qst 8", nullptr }, { "Modern White 5", "White 5" },
    { "Small Alu-120", "Alu-120" }, { "Black Entry Level 5", "Entry 5" }, { "Dn 5", nullptr }, { "White '80s", nullptr },
    { "White '90s", nullptr }, { "Pro STD", nullptr }, { "Yellow 5", nullptr }, { "Hi-End 3-Way", "HE 3-Way" },
    { "Hi-Fi BW Bookshelf 6", "BW6" }, { "Hi-Fi Coaxial", "Coaxial" }, { "Hi-Fi Floorstanding", "Floorstnd" },
    { "49 inch TV", "TV" }, { "Portable BT Speaker", "BT SPK" }, { "Smartphone", nullptr },
};

// Both lists are asserted to be the table's length first, so the indexing in the loop stays in
// range. Each pair's first member must equal its position, and a null short name in the table
// means the short list repeats the long name.
template <typename Names>
void ExpectVoices (const Names& longNames, const Names& shortNames, const std::vector<Voice>& expected)
{
    ASSERT_EQ (longNames.size(), expected.size());
    ASSERT_EQ (shortNames.size(), expected.size());

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (longNames[i].first, (int) i);
        EXPECT_EQ (shortNames[i].first, (int) i);
        EXPECT_EQ (longNames[i].second, juce::String (expected[i].name));
        EXPECT_EQ (shortNames[i].second, juce::String (expected[i].shortName != nullptr ? expected[i].shortName : expected[i].name));
    }
}

// false asks for the long names and true for the short ones.
TEST (VoiceNames, EachFamilysTableInFull)
{
    ExpectVoices (Cadrin::DeviceManager::GetVoiceNames (false), Cadrin::DeviceManager::GetVoiceNames (true), cadrinVoices);
    ExpectVoices (Dolvek::DeviceManager::GetVoiceNames (false), Dolvek::DeviceManager::GetVoiceNames (true), dolvekVoices);
    ExpectVoices (Gavet::DeviceManager::GetVoiceNames (false), Gavet::DeviceManager::GetVoiceNames (true), gavetVoices);
}

//==============================================================================
TEST (VoiceNames, ListsOfEachFamily)
{
    const auto cadrinShort = Cadrin::DeviceManager::GetVoiceNames (true);
    // 30 matches the 30 entries of cadrinVoices and the highest default remote voice, 29.
    ASSERT_EQ (cadrinShort.size(), 30u);
    EXPECT_EQ (cadrinShort[9].second, "Smartphone");
    EXPECT_EQ (cadrinShort[19].second, "Quennet");
    // Index 26 is one of the voices whose short and long names differ: "P MSTR" against "P
    // Mastering".
    EXPECT_EQ (cadrinShort[26].second, "P MSTR");
    EXPECT_EQ (Cadrin::DeviceManager::GetVoiceNames (false)[26].second, "P Mastering");

    // Every entry's first member is its own index, with no gaps.
    for (std::size_t i = 0; i < cadrinShort.size(); ++i)
        EXPECT_EQ (cadrinShort[i].first, (int) i);

    const auto dolvek = Dolvek::DeviceManager::GetVoiceNames (false);
    ASSERT_EQ (dolvek.size(), 17u);
    EXPECT_EQ (dolvek[0].second, "Krendal");
    EXPECT_EQ (dolvek[11].second, "Hi-End 3-Way");
    EXPECT_EQ (Dolvek::DeviceManager::GetVoiceNames (true)[11].second, "HE 3-Way");

    const auto gavet = Gavet::DeviceManager::GetVoiceNames (true);
    ASSERT_EQ (gavet.size(), 22u);
    EXPECT_EQ (gavet[0].second, "Irvast");
    EXPECT_EQ (gavet[18].second, "Floorstnd");
    EXPECT_EQ (gavet[21].second, "Smartphone");

    // The default remote voices name the same voices in every family.
    EXPECT_EQ (Gavet::DeviceManager::GetVoiceNames (false)[15].second, "Hi-End 3-Way");
    // Dolvek's default fourth remote voice, 8, is White '90s, as Cadrin's 25 is.
    EXPECT_EQ (Dolvek::DeviceManager::GetVoiceNames (false)[8].second, "White '90s");
}

TEST (OptionLists, ValuesPerFamily)
{
    // Each family's list holds its own default low-extension value: 5 for Cadrin and 50 for Dolvek
    // and Gavet.
    EXPECT_EQ (Cadrin::DeviceManager::GetLowExtensionFrequencies(), (std::vector<float> { 5, 35, 50, 65, 80 }));
    EXPECT_EQ (Dolvek::DeviceManager::GetLowExtensionFrequencies(), (std::vector<float> { 50, 80 }));
    EXPECT_EQ (Gavet::DeviceManager::GetLowExtensionFrequencies(), (std::vector<float> { 40, 50, 60, 80 }));
    EXPECT_EQ (Cadrin::DeviceManager::GetHighFilterGainSteps().size(), 9u);
    EXPECT_EQ (Gavet::DeviceManager::GetHighFilterGainSteps()[2], -2.0f);
    EXPECT_EQ (Dolvek::DeviceManager::GetLowFilterGainSteps()[4], -3.0f);
    // The desk amounts run from 1 down to 0.
    EXPECT_EQ (Cadrin::DeviceManager::GetDeskFilterAmounts(), (std::vector<float> { 1.0f, 0.5f, 0.0f }));
}

//==============================================================================
TEST (SettingsEquality, ComparedFieldsOnly)
{
    const auto base = Cadrin::DeviceManager::DefaultSettings();

    // The function and voice buttons are left out of ==, so changing all eight still compares
    // equal.
    auto buttons = base;
    buttons.remote_function_button = { 3, 3, 3, 3 };
    buttons.remote_voice_button = { 1, 2, 3, 4 };
    EXPECT_TRUE (buttons == base);

    auto timeout = base;
    timeout.auto_standby_timeout_min = 30;
    EXPECT_FALSE (timeout == base);

    auto dim = base;
    dim.dim_attenuation_db = -19.0f;
    EXPECT_TRUE (dim != base);

    // Floats are compared with ==, so a NaN Q makes a record unequal even to itself.
    auto nan = base;
    nan.low_filter.q = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (nan == nan);

    // For the same reason, 0.0 and -0.0 delays compare equal.
    auto zero = base, negativeZero = base;
    zero.input_delay_ms = 0.0f;
    negativeZero.input_delay_ms = -0.0f;
    EXPECT_TRUE (zero == negativeZero);

    // Gavet's == ignores extra_byte but does compare the second desk filter.
    auto gavet = Gavet::DeviceManager::DefaultSettings(), otherByte = gavet;
    otherByte.extra_byte = 9;
    EXPECT_TRUE (gavet == otherByte);
    otherByte.desk_filter2.q = 0.7f;
    EXPECT_FALSE (gavet == otherByte);

    auto dolvek = Dolvek::DeviceManager::DefaultSettings(), lfe = dolvek;
    lfe.lf_ext_frequency = 80.0f;
    EXPECT_FALSE (dolvek == lfe);
}

//==============================================================================
TEST (SettingsTrees, WrittenInOrderWithWidenedFloats)
{
    // Cadrin writes 27 properties. Each filter becomes "name.field" keys, and the remote buttons
    // alternate function and voice for each index from 0 to 3.
    const auto tree = Cadrin::DeviceManager::SettingsToValueTree ("DeviceSettingsL", Cadrin::DeviceManager::DefaultSettings());
    EXPECT_EQ (tree.getType().toString(), "DeviceSettingsL");
    ASSERT_EQ (tree.getNumProperties(), 27);

    const juce::StringArray order { "hpf_frequency", "low_filter.frequency", "low_filter.gain_db", "low_filter.q",
                                    "mid_filter.frequency", "mid_filter.gain_db", "mid_filter.q", "high_filter.frequency",
                                    "high_filter.gain_db", "high_filter.q", "desk_filter.frequency", "desk_filter.gain_db",
                                    "desk_filter.q", "active_preset", "active_voice", "input_delay_ms", "dim_attenuation_db",
                                    "auto_standby_enable", "auto_standby_timeout_min", "remote_function_button0",
                                    "remote_voice_button0", "remote_function_button1", "remote_voice_button1",
                                    "remote_function_button2", "remote_voice_button2", "remote_function_button3",
                                    "remote_voice_button3" };

    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), order[i]) << i;

    // Floats are stored as doubles widened from the float, so 0.7071f becomes 0.707099974..., not
    // the double 0.7071. Only narrowing back gives the exact float.
    EXPECT_TRUE (tree["low_filter.q"].isDouble());
    EXPECT_EQ ((double) tree["low_filter.q"], (double) 0.7071f);
    EXPECT_NE ((double) tree["low_filter.q"], 0.7071);
    EXPECT_TRUE (tree["active_voice"].isInt());
    EXPECT_EQ ((int) tree["remote_voice_button1"], 29);

    // Gavet writes 28 properties: hpf_frequency, three filters of three keys, two desk filters
    // (keys 10 to 15), preset, voice, delay, dim and 8 button keys. There is no standby key and no
    // extra_byte key.
    const auto gavet = Gavet::DeviceManager::SettingsToValueTree ("DeviceSettingsR", Gavet::DeviceManager::DefaultSettings());
    EXPECT_EQ (gavet.getNumProperties(), 28);
    EXPECT_EQ (gavet.getPropertyName (0).toString(), "hpf_frequency");
    EXPECT_EQ (gavet.getPropertyName (10).toString(), "desk_filter1.frequency");
    EXPECT_EQ (gavet.getPropertyName (13).toString(), "desk_filter2.frequency");

    const auto dolvek = Dolvek::DeviceManager::SettingsToValueTree ("DeviceSettingsR", Dolvek::DeviceManager::DefaultSettings());
    EXPECT_EQ (dolvek.getNumProperties(), 28);
    EXPECT_EQ (dolvek.getPropertyName (0).toString(), "lf_ext_frequency");
}

// Writes a tree, reads it back and compares. The buttons are checked on their own because == skips
// them.
template <typename Manager, typename Settings>
void ExpectRoundTrip (Settings settings)
{
    const auto tree = Manager::SettingsToValueTree ("DeviceSettingsL", settings);
    const auto read = Manager::SettingsFromValueTree (tree);

    EXPECT_TRUE (read == settings);
    EXPECT_EQ (read.remote_function_button, settings.remote_function_button);
    EXPECT_EQ (read.remote_voice_button, settings.remote_voice_button);

    // Through XML too, where every property becomes text.
    const auto xml = tree.createXml();
    ASSERT_NE (xml, nullptr);
    const auto parsed = Manager::SettingsFromValueTree (juce::ValueTree::fromXml (*xml));
    EXPECT_TRUE (parsed == settings);
    // After the XML text the Q must come back as the identical float, so the text must carry
    // enough digits.
    EXPECT_EQ (parsed.low_filter.q, settings.low_filter.q);
    EXPECT_EQ (parsed.remote_voice_button, settings.remote_voice_button);
}

// 1.1, 0.123456789 and 3.3333333 have no short exact float form, so any rounding on the way would
// show. Voice 29 is Cadrin's highest index.
TEST (SettingsTrees, RoundTripsKeepEveryFloatExactly)
{
    auto cadrin = Cadrin::DeviceManager::DefaultSettings();
    cadrin.low_filter.gain_db = 1.1f;
    cadrin.mid_filter.q = 0.123456789f;
    cadrin.input_delay_ms = 3.3333333f;
    cadrin.active_voice = 29;
    cadrin.remote_function_button = { 0, 1, 2, 3 };
    cadrin.auto_standby_enable = 0;
    ExpectRoundTrip<Cadrin::DeviceManager> (cadrin);

    auto gavet = Gavet::DeviceManager::DefaultSettings();
    gavet.desk_filter2.frequency = 1777.7f;
    gavet.extra_byte = 5;
    // Gavet is checked by hand: extra_byte does not survive the tree, and == still holds because
    // it ignores that byte.
    const auto gavetRead = Gavet::DeviceManager::SettingsFromValueTree (Gavet::DeviceManager::SettingsToValueTree ("T", gavet));
    EXPECT_TRUE (gavetRead == gavet);
    EXPECT_EQ (gavetRead.extra_byte, 0) << "the unmapped byte reads as 0";
    EXPECT_EQ (gavetRead.desk_filter2.frequency, 1777.7f);

    auto dolvek = Dolvek::DeviceManager::DefaultSettings();
    dolvek.lf_ext_frequency = 80.0f;
    dolvek.high_filter.q = 0.61f;
    ExpectRoundTrip<Dolvek::DeviceManager> (dolvek);
}

TEST (SettingsTrees, MissingOddAndForeignKeys)
{
    // An invalid tree and a tree of none of the keys read as the defaults.
    EXPECT_TRUE (Cadrin::DeviceManager::SettingsFromValueTree ({}) == Cadrin::DeviceManager::DefaultSettings());
    const auto empty = Dolvek::DeviceManager::SettingsFromValueTree (juce::ValueTree ("Nothing"));
    EXPECT_TRUE (empty == Dolvek::DeviceManager::DefaultSettings());
    EXPECT_EQ (empty.remote_voice_button, (std::array<std::uint8_t, 4> { 0, 11, 3, 8 }));

    // The value is narrowed to a byte: 300 gives 300 − 256 = 44 and −1 gives 255. Text is parsed
    // as a number with the fraction dropped ("3.7" gives 3), and text that is not a number gives
    // 0.
    const std::pair<juce::var, int> voices[] = { { 300, 44 }, { -1, 255 }, { "3.7", 3 }, { "x", 0 } };

    for (const auto& [value, expected] : voices)
    {
        juce::ValueTree tree ("T");
        tree.setProperty ("active_voice", value, nullptr);
        EXPECT_EQ (Cadrin::DeviceManager::SettingsFromValueTree (tree).active_voice, expected) << value.toString();
    }

    // Text that is not a number reads as 0 for a float. A fifth-button key and a key with a
    // leading zero match no button exactly and are ignored, so the buttons keep Cadrin's defaults.
    juce::ValueTree odd ("T");
    odd.setProperty ("low_filter.gain_db", "abc", nullptr);
    odd.setProperty ("remote_voice_button4", 7, nullptr);
    odd.setProperty ("remote_voice_button03", 7, nullptr);
    const auto read = Cadrin::DeviceManager::SettingsFromValueTree (odd);
    EXPECT_EQ (read.low_filter.gain_db, 0.0f);
    EXPECT_EQ (read.remote_voice_button, (std::array<std::uint8_t, 4> { 0, 29, 13, 25 }));

    // A Cadrin tree read as Dolvek: the shared keys taken, the others left at Dolvek's defaults.
    auto cadrin = Cadrin::DeviceManager::DefaultSettings();
    // 35 is one of Cadrin's low-extension values. Dolvek reads no hpf_frequency key, so this value
    // does not reach lf_ext_frequency.
    cadrin.hpf_frequency = 35.0f;
    cadrin.desk_filter.gain_db = -2.0f;
    cadrin.mid_filter.gain_db = 1.5f;
    // Dolvek has no standby field, so this key is simply not read.
    cadrin.auto_standby_enable = 0;
    const auto asDolvek = Dolvek::DeviceManager::SettingsFromValueTree (Cadrin::DeviceManager::SettingsToValueTree ("T", cadrin));
    const auto dolvekDefaults = Dolvek::DeviceManager::DefaultSettings();
    // Cadrin's single "desk_filter.*" keys match neither desk_filter1 nor desk_filter2, so both
    // keep Dolvek's defaults. The shared mid and low filter keys replace Dolvek's values, so low Q
    // becomes 0.7071 instead of 0.6.
    EXPECT_EQ (asDolvek.lf_ext_frequency, 50.0f);
    EXPECT_EQ (asDolvek.desk_filter1.gain_db, dolvekDefaults.desk_filter1.gain_db);
    EXPECT_EQ (asDolvek.desk_filter2.q, dolvekDefaults.desk_filter2.q);
    EXPECT_EQ (asDolvek.mid_filter.gain_db, 1.5f);
    EXPECT_EQ (asDolvek.low_filter.q, 0.7071f) << "taken from the Cadrin tree";
}

} // namespace
