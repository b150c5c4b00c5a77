// Session files on their own: the checks in their order, the value rules, partial settings
// elements, the written format of each family and its exact read-back, and files too large or
// hostile to parse.

#include "Calyra_DeviceManager.h"
#include "Calyra_SessionFile.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

namespace cs = corvane::shared;
using namespace Corvane::Products::Calyra;
using SessionFile::Refusal;

// Every test that reads text rather than a file goes through this helper, so every expected log
// line in those tests names test.corses.
SessionFile::Verdict ReadText (const std::string& text)
{
    // The bytes go in with an explicit length. An empty string therefore reads as zero bytes, and
    // raw bytes such as \xff reach the reader unchanged.
    return SessionFile::Read (text.data(), text.size(), "test.corses");
}

// A session document around the METADATA attributes and the SETTINGS children given.
std::string Session (const std::string& metadata, const std::string& settings)
{
    // The metadata text is spliced into the METADATA tag as it stands, so an empty string gives an
    // attribute-less element. An empty settings string gives a SETTINGS element with no device
    // children. The prolog and CR LF are the same ones the writing test expects the writer to put
    // first.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CALYRA_SESSION FileVersion=\"1\">"
           "<METADATA " + metadata + "/><SETTINGS>" + settings + "</SETTINGS></CALYRA_SESSION>";
}

// The family code leads both device strings. The second field differs by side and the last is
// always 1.4.1. For example, Pair (137) gives CurrentDeviceL="137|100|1.4.1"
// CurrentDeviceR="137|200|1.4.1". In these tests 137 reads as Cadrin, 191 as Gavet and 182 as
// Dolvek.
std::string Pair (int code)
{
    const auto c = std::to_string (code);
    return "CurrentDeviceL=\"" + c + "|100|1.4.1\" CurrentDeviceR=\"" + c + "|200|1.4.1\"";
}

// Equality comes from comparing encoded bytes rather than from operator==. A float that differs
// from its expected value by a single bit therefore fails.
template <typename Record>
testing::AssertionResult SameFields (const Record& a, const Record& b)
{
    // The wire encoding walks every field, floats by their bits.
    if (cs::testing::Encode (a) == cs::testing::Encode (b))
        return testing::AssertionSuccess();

    // The message does not say which field differs; decode the two encodings by hand to find it.
    return testing::AssertionFailure() << "the records differ";
}

//==============================================================================
struct CheckCase
{
    // The label shown through SCOPED_TRACE when a case fails.
    const char* what;
    // The raw bytes handed to the reader; they need not be XML or UTF-8.
    std::string document;
    Refusal refusal;
    // Only a prefix of the actual log line, since some lines go on with the parser's own detail.
    const char* logLine;
};

// Several documents break more than one rule, so each case also shows which check wins. The order
// is parse, root type, version, metadata, settings and then values. For example, <Session
// FileVersion="2"/> is reported by type, not by version. A bad active_voice listed first in the
// element loses to hpf_frequency=0, because the family's key order decides, not the attribute
// order.
TEST (SessionFileChecks, RefuseInOrderWithTheirLogLines)
{
    const CheckCase cases[] = {
        { "not XML", "CALYRA_SESSION FileVersion=1", Refusal::unreadable, "ERROR: Session file test.corses is not XML: " },
        { "empty", "", Refusal::unreadable, "ERROR: Session file test.corses is not XML: " },
        { "not UTF-8", "<CALYRA_SESSION FileVersion=\"\xff\"/>", Refusal::unreadable, "ERROR: Session file test.corses is not UTF-8 text" },
        // Expanded without limit by the framework's parser, this crashed it with a stack overflow.
        { "entity loop", "<!DOCTYPE r [<!ENTITY a \"x&a;\">]><r v=\"&a;\"/>", Refusal::unreadable,
          "ERROR: Session file test.corses holds a document type declaration" },
        { "another root", "<METADATA FileVersion=\"1\"><METADATA/><SETTINGS/></METADATA>", Refusal::type,
          "Unsupported session file type: METADATA" },
        { "another root before another version", "<Session FileVersion=\"2\"/>", Refusal::type, "Unsupported session file type: Session" },
        { "no version", "<CALYRA_SESSION><METADATA/><SETTINGS/></CALYRA_SESSION>", Refusal::version, "Unsupported session file version: " },
        { "version 2", "<CALYRA_SESSION FileVersion=\"2\"><METADATA/><SETTINGS/></CALYRA_SESSION>", Refusal::version,
          "Unsupported session file version: 2" },
        { "version text", "<CALYRA_SESSION FileVersion=\"one\"><METADATA/><SETTINGS/></CALYRA_SESSION>", Refusal::version,
          "Unsupported session file version: one" },
        { "saved without a managed speaker", "<CALYRA_SESSION FileVersion=\"1\"/>", Refusal::metadata,
          "Could not find metadata in session file" },
        { "no metadata, no settings", "<CALYRA_SESSION FileVersion=\"1\"><SETTINGS/></CALYRA_SESSION>", Refusal::metadata,
          "Could not find metadata in session file" },
        { "no settings", "<CALYRA_SESSION FileVersion=\"1\"><METADATA/></CALYRA_SESSION>", Refusal::settings,
          "Could not find settings in session file" },
        { "a bad toggle before a bad setting", Session (Pair (137) + " LinkToggleState=\"2\"", "<DeviceSettingsL active_voice=\"30\"/>"),
          Refusal::value, "ERROR: Unsupported session value: LinkToggleState=2" },
        { "the left side before the right", Session (Pair (137), "<DeviceSettingsR active_voice=\"31\"/><DeviceSettingsL active_voice=\"30\"/>"),
          Refusal::value, "ERROR: Unsupported session value: active_voice=30" },
        { "keys in the family's order", Session (Pair (137), "<DeviceSettingsL active_voice=\"99\" hpf_frequency=\"0\"/>"),
          Refusal::value, "ERROR: Unsupported session value: hpf_frequency=0" },
    };

    // Each case is read independently; a failing case does not stop the later ones.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto verdict = ReadText (c.document);
        EXPECT_EQ (verdict.refusal, c.refusal);
        // startsWith lets the "not XML" cases pass whatever parser message follows the colon. It
        // also lets the "no version" case pass with its empty value.
        EXPECT_TRUE (verdict.logLine.startsWith (c.logLine)) << verdict.logLine;
        // A refusal of any kind must leave the verdict not accepted.
        EXPECT_FALSE (verdict.IsAccepted());
    }
}

// The right element's input_delay_ms of -1 is refused. Both device strings are still filled in, so
// a caller can compare models before reporting the value.
TEST (SessionFileChecks, AValueRefusalStillNamesTheSpeakersForTheModelCheck)
{
    const auto verdict = ReadText (Session (Pair (191), "<DeviceSettingsR input_delay_ms=\"-1\"/>"));

    ASSERT_EQ (verdict.refusal, Refusal::value);
    EXPECT_EQ (verdict.logLine, "ERROR: Unsupported session value: input_delay_ms=-1");
    EXPECT_EQ (verdict.content.deviceL, "191|100|1.4.1");
    EXPECT_EQ (verdict.content.deviceR, "191|200|1.4.1");
}

TEST (SessionFileChecks, AbsentSpeakersAndTogglesReadAsTheEmptyDeviceAndNothing)
{
    // Session with empty metadata gives a bare METADATA element, so neither speaker nor any toggle
    // is present.
    const auto verdict = ReadText (Session ("", "<DeviceSettingsL active_voice=\"1\"/>"));

    ASSERT_TRUE (verdict.IsAccepted()) << verdict.logLine;
    // An absent device reads as "0||", the same text the left-only fixture writes for a missing
    // speaker.
    EXPECT_EQ (verdict.content.deviceL, "0||");
    EXPECT_EQ (verdict.content.deviceR, "0||");
    // An absent toggle stays a void var, which keeps it apart from a toggle read as false.
    EXPECT_TRUE (verdict.content.linkToggle.isVoid());
    EXPECT_TRUE (verdict.content.lockDelayL.isVoid());
    EXPECT_TRUE (verdict.content.lockDelayR.isVoid());
    // No speaker on the left: its element is neither checked nor read.
    EXPECT_TRUE (std::holds_alternative<std::monostate> (verdict.content.settingsL));
}

//==============================================================================
struct ValueCase
{
    // Chooses the family through Pair, and with it the key list and ranges that apply.
    int deviceCode;
    const char* key;
    // Must be accepted and must read back as the same float.
    const char* good;
    // Each entry is read in a fresh document of its own and must be refused, with its text
    // repeated verbatim in the log line.
    std::vector<const char*> bad;
};

// Among the refused numbers, "1e39" is finite as a double but beyond the largest 32-bit float,
// about 3.4e38. "3.0" and "1e2" are refused for bytes because only plain digits count. For
// frequencies, "1e-50" is above 0 as a double but becomes 0 as a float, and it is refused.
TEST (SessionFileValues, EachRuleRefusesTheBadValueAndTakesTheGoodOne)
{
    const ValueCase cases[] = {
        // Numbers: complete decimal text, finite (also once made a 32-bit float).
        { 137, "low_filter.gain_db", "-10.5", { "nan", "inf", "-inf", "1e400", "1e39", "abc", "", "3dB", "1.2.3", "0x10", " 1", "e5", "+" } },
        { 137, "dim_attenuation_db", "-2.5e1", { "NaN", "--3" } },
        // Frequencies and Q above 0.
        { 137, "hpf_frequency", "35", { "0", "-5", "0.0", "1e-50" } },
        { 137, "desk_filter.q", ".6", { "0", "-0.6" } },
        { 191, "desk_filter2.frequency", "1800", { "0", "-1800" } },
        { 182, "lf_ext_frequency", "80", { "-80", "0" } },
        { 182, "mid_filter.q", "0.7071", { "-1e-3" } },
        // Input delay not negative.
        { 137, "input_delay_ms", "0", { "-0.5", "-1e-50" } },
        // Bytes: whole numbers 0 to 255 in plain digits.
        { 137, "auto_standby_timeout_min", "255", { "256", "-1", "3.7", "3.0", "1e2", "+5", "999999999999999999999",
                                                     "4294967296" } },   // 2^32: once wrapped round to 0
        { 137, "active_preset", "2", { "3", "255" } },
        { 137, "remote_function_button3", "3", { "4" } },
        { 137, "auto_standby_enable", "1", { "2" } },
        // Voices within the family's list: 30 Cadrin, 22 Gavet and 17 Dolvek voices.
        { 137, "active_voice", "29", { "30", "300", "-1" } },
        { 137, "remote_voice_button0", "29", { "30" } },
        { 191, "active_voice", "21", { "22" } },
        { 191, "remote_voice_button2", "21", { "22" } },
        { 182, "active_voice", "16", { "17" } },
        { 182, "remote_voice_button3", "16", { "17" } },
    };

    for (const auto& c : cases)
    {
        // The value goes into the attribute without escaping, which holds for every value listed
        // here.
        const auto element = [&c] (const char* value)
        {
            return "<DeviceSettingsR " + std::string (c.key) + "=\"" + value + "\"/>";
        };

        SCOPED_TRACE (std::string (c.key) + " of " + std::to_string (c.deviceCode));
        // Each good value sits alone on the right side; every other field takes the family's
        // defaults.
        const auto good = ReadText (Session (Pair (c.deviceCode), element (c.good)));
        ASSERT_TRUE (good.IsAccepted()) << good.logLine;
        // Writing the record back and reading the property compares what was stored, not what was
        // parsed. Both sides are rounded through float, so "-2.5e1" must come back as -25.0f and
        // ".6" as 0.6f.
        const auto written = SessionFile::SettingsToValueTree ("R", good.content.settingsR);
        EXPECT_EQ (static_cast<float> (static_cast<double> (written.getProperty (c.key))),
                   static_cast<float> (juce::String (c.good).getDoubleValue()));

        for (const auto* bad : c.bad)
        {
            const auto verdict = ReadText (Session (Pair (c.deviceCode), element (bad)));
            EXPECT_EQ (verdict.refusal, Refusal::value) << bad;
            // The log line repeats the key and the bad text exactly, so an empty value ends in
            // "key=".
            EXPECT_EQ (verdict.logLine, "ERROR: Unsupported session value: " + juce::String (c.key) + "=" + bad);
        }
    }
}

TEST (SessionFileValues, TogglesAreZeroOrOne)
{
    // The same 0-or-1 rule applies to all three METADATA toggles.
    for (const auto* key : { "LinkToggleState", "LockDelayL", "LockDelayR" })
    {
        SCOPED_TRACE (key);
        const auto attribute = [key] (const char* value) { return Pair (137) + " " + key + "=\"" + value + "\""; };

        for (const auto* good : { "0", "1" })
        {
            // An empty SETTINGS element with both speakers named is still accepted; only the
            // toggle is under test.
            const auto verdict = ReadText (Session (attribute (good), ""));
            ASSERT_TRUE (verdict.IsAccepted()) << verdict.logLine;
        }

        // "4294967297" is 2^32 + 1, which would equal the good value 1 if cut to 32 bits, and it
        // must still be refused.
        for (const auto* bad : { "2", "-1", "true", "0.5", "", "4294967297" })
            EXPECT_EQ (ReadText (Session (attribute (bad), "")).logLine,
                       "ERROR: Unsupported session value: " + juce::String (key) + "=" + bad);
    }

    // 0 reads as false and 1 as true, while LockDelayR, which is absent, stays void.
    const auto verdict = ReadText (Session (Pair (137) + " LinkToggleState=\"0\" LockDelayL=\"1\"", ""));
    EXPECT_EQ (verdict.content.linkToggle, juce::var (false));
    EXPECT_EQ (verdict.content.lockDelayL, juce::var (true));
    EXPECT_TRUE (verdict.content.lockDelayR.isVoid());
}

// Every listed key falls outside Cadrin's list. desk_filter1.q and lf_ext_frequency belong to
// other families. Button index 4 is past 0 to 3, "03" is not a listed name, and colour is unknown.
// None is checked, so "abc", -1 and 900 pass.
TEST (SessionFileValues, OnlyTheSideFamilysKeysAreCheckedAndRead)
{
    // A Cadrin element carrying other families' keys and unknown ones: the Cadrin reader ignores them.
    const auto verdict = ReadText (Session (Pair (137), "<DeviceSettingsL desk_filter1.q=\"abc\" lf_ext_frequency=\"-1\" "
                                                        "remote_voice_button4=\"900\" remote_voice_button03=\"x\" colour=\"red\"/>"));
    ASSERT_TRUE (verdict.IsAccepted()) << verdict.logLine;
    // Matching DefaultSettings bit for bit shows that no ignored key leaked into any field.
    EXPECT_TRUE (SameFields (std::get<cs::Cadrin::Settings> (verdict.content.settingsL), Cadrin::DeviceManager::DefaultSettings()));

    // A side without a speaker keeps whatever its element holds unread.
    const auto oneSide = ReadText (Session ("CurrentDeviceL=\"137|1|1.4.1\" CurrentDeviceR=\"0||\"",
                                            "<DeviceSettingsL/><DeviceSettingsR active_voice=\"nan\"/>"));
    // The left speaker exists but its element is empty, so it takes the defaults. The right side
    // is the empty device, so "nan" there is never seen.
    ASSERT_TRUE (oneSide.IsAccepted()) << oneSide.logLine;
    EXPECT_TRUE (std::holds_alternative<std::monostate> (oneSide.content.settingsR));
}

TEST (SessionFileValues, BinaryAttributesAreRefused)
{
    // The framework turns an attribute named "base64:..." into binary data, which the readers would take as 0.
    const auto binary = juce::MemoryBlock ("\x01\x02\x03\x04", 4).toBase64Encoding().toStdString();
    // The attribute's name carries the base64: prefix while the data is valid base64 of four
    // bytes.
    const auto verdict = ReadText (Session (Pair (137), "<DeviceSettingsL base64:hpf_frequency=\"" + binary + "\"/>"));
    EXPECT_EQ (verdict.refusal, Refusal::value);
    // The log line names the key without the prefix. Only the prefix of the line is checked, since
    // the text after the equals sign is the reader's own rendering.
    EXPECT_TRUE (verdict.logLine.startsWith ("ERROR: Unsupported session value: hpf_frequency=")) << verdict.logLine;
}

TEST (SessionFileValues, MissingAttributesTakeTheFamilysDefaults)
{
    // These are four Gavet values, one each from a filter, a delay, a button and a voice;
    // everything else is left to the defaults.
    const auto verdict = ReadText (Session (Pair (191), "<DeviceSettingsL active_voice=\"5\" input_delay_ms=\"2.5\" "
                                                        "desk_filter2.q=\"1.25\" remote_function_button1=\"2\"/>"));
    ASSERT_TRUE (verdict.IsAccepted()) << verdict.logLine;

    // Gavet's defaults, with the four values of the file.
    cs::Gavet::Settings expected {};
    expected.hpf_frequency = 50.0f;
    expected.low_filter = { 100.0f, 0.0f, 0.7071f };
    expected.mid_filter = { 2000.0f, 0.0f, 0.7071f };
    expected.high_filter = { 8000.0f, 0.0f, 0.7071f };
    expected.desk_filter1 = { 160.0f, -4.0f, 0.6f };
    // Only the q of desk_filter2 comes from the file. Its frequency and gain stay at the defaults
    // of 1800 and 1.
    expected.desk_filter2 = { 1800.0f, 1.0f, 1.25f };
    expected.active_preset = 0;
    expected.active_voice = 5;
    expected.input_delay_ms = 2.5f;
    expected.dim_attenuation_db = -20.0f;
    // Index 1 is the file's remote_function_button1; the other three are the default 0.
    expected.remote_function_button = { 0, 2, 0, 0 };
    // The defaults lie within Gavet's 22 voices, 0 to 21.
    expected.remote_voice_button = { 0, 15, 3, 12 };

    // Every field is compared through the encoding, so a default written wrongly above would fail
    // here as well.
    EXPECT_TRUE (SameFields (std::get<cs::Gavet::Settings> (verdict.content.settingsL), expected));
    // The right element is absent: nothing to read for that side.
    EXPECT_TRUE (std::holds_alternative<std::monostate> (verdict.content.settingsR));
}

//==============================================================================
// The attribute order of each family's settings element.
std::vector<juce::String> ExpectedKeys (const char* lowKey, std::vector<const char*> deskFilters, bool standby)
{
    // This gives 27 keys for Cadrin and 28 for Gavet and Dolvek. The low key leads, then the three
    // band filters, then the desk filters, the four scalars, the optional standby pair and the
    // buttons.
    std::vector<juce::String> keys { lowKey };

    for (const auto* filter : { "low_filter", "mid_filter", "high_filter" })
        for (const auto* part : { ".frequency", ".gain_db", ".q" })
            keys.push_back (juce::String (filter) + part);

    for (const auto* filter : deskFilters)
        for (const auto* part : { ".frequency", ".gain_db", ".q" })
            keys.push_back (juce::String (filter) + part);

    for (const auto* key : { "active_preset", "active_voice", "input_delay_ms", "dim_attenuation_db" })
        keys.push_back (key);

    if (standby)
        for (const auto* key : { "auto_standby_enable", "auto_standby_timeout_min" })
            keys.push_back (key);

    // Function and voice buttons alternate by index: function0, voice0, function1 and so on up to
    // voice3.
    for (int n = 0; n < 4; ++n)
    {
        keys.push_back ("remote_function_button" + juce::String (n));
        keys.push_back ("remote_voice_button" + juce::String (n));
    }

    return keys;
}

// Names come out in document order, so comparing with ExpectedKeys checks both the set and the
// order.
std::vector<juce::String> AttributeNames (const juce::XmlElement& element)
{
    std::vector<juce::String> names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back (element.getAttributeName (i));

    return names;
}

// Values that no short decimal text holds exactly, so a rounded writer would be caught.
void Scramble (cs::Filter& filter, float seed)
{
    // One seed scales all three fields, so distinct seeds give each filter distinct values. For
    // example, seed 0.1 gives about 123.4567, -0.314159 and 0.070710678.
    filter = { 1234.567f * seed, -3.14159f * seed, 0.70710678f * seed };
}

template <typename Record>
void ExpectWrittenAndReadBack (const char* what, const Record& left, const Record& right, int code,
                               const std::vector<juce::String>& keys)
{
    // The family name labels any failure inside this helper.
    SCOPED_TRACE (what);
    SessionFile::Content content;
    // The second field is text, not digits, and differs by side, so the device strings must also
    // survive the write unchanged.
    content.deviceL = juce::String (code) + "|A-1|1.4.1";
    content.deviceR = juce::String (code) + "|B-2|1.4.1";
    // The three toggles are not all equal, so the read-back comparison would catch a swapped or
    // dropped toggle.
    content.linkToggle = false;
    content.lockDelayL = false;
    content.lockDelayR = true;
    content.settingsL = left;
    content.settingsR = right;

    const auto file = juce::File::createTempFile (".corses");
    // WriteFile returns whether the file was written; the rest of the test relies on it.
    ASSERT_TRUE (SessionFile::WriteFile (SessionFile::ToValueTree (content), file));
    const auto text = file.loadFileAsString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // Removing every CR LF pair must leave no lone LF or CR behind.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\r'));

    // Attribute lists are wrapped onto further lines near 60 characters.
    juce::StringArray lines;
    // Splitting on either character gives an empty token inside each CR LF; removeEmptyStrings
    // drops those before counting.
    lines.addTokens (text, "\r\n", "");
    lines.removeEmptyStrings();
    // For Cadrin's 27 keys the bound is 18 lines, and for 28 keys it is also 18 after integer
    // division. Two settings elements are written, so they must wrap well before that many lines
    // are reached.
    EXPECT_GT (lines.size(), 2 * static_cast<int> (keys.size()) / 3);

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "CALYRA_SESSION");
    // The version is the root's only attribute; device and toggle data go in METADATA.
    EXPECT_EQ (AttributeNames (*xml), (std::vector<juce::String> { "FileVersion" }));
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "METADATA");
    EXPECT_EQ (AttributeNames (*xml->getChildElement (0)),
               (std::vector<juce::String> { "CurrentDeviceL", "CurrentDeviceR", "LinkToggleState", "LockDelayL", "LockDelayR" }));
    // A true toggle is written as the text "1".
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("LockDelayR"), "1");

    const auto* settings = xml->getChildElement (1);
    EXPECT_EQ (settings->getTagName(), "SETTINGS");
    ASSERT_EQ (settings->getNumChildElements(), 2);
    EXPECT_EQ (settings->getChildElement (0)->getTagName(), "DeviceSettingsL");
    EXPECT_EQ (settings->getChildElement (1)->getTagName(), "DeviceSettingsR");
    // Both sides carry the full key list, including fields still at their defaults.
    EXPECT_EQ (AttributeNames (*settings->getChildElement (0)), keys);
    EXPECT_EQ (AttributeNames (*settings->getChildElement (1)), keys);

    // The file is read back through ReadFile, so the size and reading checks run as well as the
    // parse.
    const auto verdict = SessionFile::ReadFile (file);
    file.deleteFile();
    ASSERT_TRUE (verdict.IsAccepted()) << verdict.logLine;
    // std::get throws if the side reads back as another family, which gtest then reports as a
    // failure.
    EXPECT_TRUE (SameFields (std::get<Record> (verdict.content.settingsL), left));
    EXPECT_TRUE (SameFields (std::get<Record> (verdict.content.settingsR), right));
    // SameContent covers the device strings and toggles as well as the settings.
    EXPECT_TRUE (SessionFile::SameContent (verdict.content, content));
}

TEST (SessionFileWriting, EachFamilyWritesItsAttributesInOrderAndReadsBackExactly)
{
    // Each changed value lies at an edge the value rules still accept. Voice 29 is Cadrin's last,
    // the timeout 255 is the largest byte, the delay is tiny and not exact in a float, and the dim
    // attenuation is -1e-7.
    auto cadrin = Cadrin::DeviceManager::DefaultSettings();
    cadrin.hpf_frequency = 65.0f;
    Scramble (cadrin.low_filter, 0.1f);
    Scramble (cadrin.mid_filter, 1.7f);
    Scramble (cadrin.desk_filter, 0.013f);
    cadrin.input_delay_ms = 0.0123456789f;
    cadrin.dim_attenuation_db = -1.0e-7f;
    cadrin.active_preset = 2;
    cadrin.active_voice = 29;
    cadrin.auto_standby_timeout_min = 255;
    cadrin.remote_function_button = { 3, 2, 1, 0 };
    // The right side differs from the left so a writer that copied one side over the other would
    // fail.
    auto cadrinRight = Cadrin::DeviceManager::DefaultSettings();
    cadrinRight.input_delay_ms = 3.3f;
    // A frequency of 1e7 must be written in full or in exponent form and still read back to the
    // same float.
    cadrinRight.high_filter.frequency = 1.0e7f;

    // 137 makes the pair Cadrin, whose list has one desk filter and the standby pair.
    ExpectWrittenAndReadBack ("Cadrin", cadrin, cadrinRight, 137,
                              ExpectedKeys ("hpf_frequency", { "desk_filter" }, true));

    auto gavet = Gavet::DeviceManager::DefaultSettings();
    Scramble (gavet.desk_filter1, 0.3f);
    Scramble (gavet.desk_filter2, 3.0f);
    // 21 is Gavet's last voice.
    gavet.active_voice = 21;
    ExpectWrittenAndReadBack ("Gavet", gavet, Gavet::DeviceManager::DefaultSettings(), 191,
                              ExpectedKeys ("hpf_frequency", { "desk_filter1", "desk_filter2" }, false));

    auto dolvek = Dolvek::DeviceManager::DefaultSettings();
    // Dolvek's low key is lf_ext_frequency, and 80 is accepted above 0.
    dolvek.lf_ext_frequency = 80.0f;
    Scramble (dolvek.high_filter, 0.77f);
    // 16 is Dolvek's last voice.
    dolvek.remote_voice_button = { 16, 0, 1, 2 };
    ExpectWrittenAndReadBack ("Dolvek", dolvek, Dolvek::DeviceManager::DefaultSettings(), 182,
                              ExpectedKeys ("lf_ext_frequency", { "desk_filter1", "desk_filter2" }, false));
}

TEST (SessionFileWriting, AnEmptySessionHasTheVersionAlone)
{
    // EmptySession carries no METADATA or SETTINGS, so the root is written self-closing.
    const auto text = SessionFile::ToText (SessionFile::EmptySession());
    EXPECT_TRUE (text.endsWith ("<CALYRA_SESSION FileVersion=\"1\"/>\r\n")) << text;
    // The program can write this text but will not read it back as a session; it is refused at the
    // metadata check.
    EXPECT_EQ (ReadText (text.toStdString()).refusal, Refusal::metadata);
}

TEST (SessionFileWriting, AFailedWriteSaysSoAndLeavesTheOldFile)
{
    // A temporary path is made into a folder. Used later as a file target, it then stands in the
    // way of a write.
    const auto folder = juce::File::createTempFile ("-sessions");
    ASSERT_TRUE (folder.createDirectory());
    const auto existing = folder.getChildFile ("kept.corses");
    ASSERT_TRUE (existing.replaceWithText ("old"));

    // A folder in the way of the file, and a folder that does not exist.
    EXPECT_FALSE (SessionFile::WriteFile (SessionFile::EmptySession(), folder));
    // The missing subfolder is not created by WriteFile, so the write fails.
    EXPECT_FALSE (SessionFile::WriteFile (SessionFile::EmptySession(), folder.getChildFile ("missing/x.corses")));
    // The neighbouring file in the same folder still holds its old text after both failed writes.
    EXPECT_EQ (existing.loadFileAsString(), "old");
    folder.deleteRecursively();
}

//==============================================================================
TEST (SessionFileReading, FilesTooLargeMissingOrNotFilesAreRefusedUnread)
{
    const auto folder = juce::File::createTempFile ("-sessions");
    ASSERT_TRUE (folder.createDirectory());

    const auto large = folder.getChildFile ("large.corses");
    // The body alone is maxFileBytes spaces. With the session text in front, the file is over the
    // limit by the session's length.
    const std::string body (static_cast<size_t> (SessionFile::maxFileBytes), ' ');
    ASSERT_TRUE (large.replaceWithText (Session (Pair (137), "") + body));
    auto verdict = SessionFile::ReadFile (large);
    EXPECT_EQ (verdict.refusal, Refusal::unreadable);
    // The log line names the full path and gives the limit as 1048576 bytes.
    EXPECT_EQ (verdict.logLine, "ERROR: Session file " + large.getFullPathName() + " is larger than 1048576 bytes");

    // Trailing white space within the limit: read.
    ASSERT_TRUE (large.replaceWithText (Session (Pair (137), "") + std::string (4096, ' ')));
    EXPECT_TRUE (SessionFile::ReadFile (large).IsAccepted());

    // A file that does not exist is refused as unreadable and named in the log line.
    verdict = SessionFile::ReadFile (folder.getChildFile ("missing.corses"));
    EXPECT_EQ (verdict.refusal, Refusal::unreadable);
    EXPECT_TRUE (verdict.logLine.endsWith ("missing.corses could not be read")) << verdict.logLine;

    // A folder given as the session file is refused as unreadable as well.
    EXPECT_EQ (SessionFile::ReadFile (folder).refusal, Refusal::unreadable);
    folder.deleteRecursively();
}

TEST (SessionFileReading, TextInsideElementsIsIgnored)
{
    // Text appears before METADATA, inside METADATA and inside the device element; 182 makes the
    // pair Dolvek.
    const auto verdict = ReadText ("<CALYRA_SESSION FileVersion=\"1\">hello<METADATA " + Pair (182)
                                   + ">text</METADATA><SETTINGS><DeviceSettingsL active_voice=\"2\">x</DeviceSettingsL></SETTINGS></CALYRA_SESSION>");
    ASSERT_TRUE (verdict.IsAccepted()) << verdict.logLine;
    // The setting is still read from an element that also holds text.
    EXPECT_EQ (std::get<cs::Dolvek::Settings> (verdict.content.settingsL).active_voice, 2);
}

TEST (SessionFileReading, TheContentAsJson)
{
    const auto verdict = ReadText (Session (Pair (137) + " LinkToggleState=\"1\"", "<DeviceSettingsL active_voice=\"3\"/>"));
    ASSERT_TRUE (verdict.IsAccepted());
    // The content goes through JSON text and back, so only what survives the text form is checked.
    const auto json = juce::JSON::parse (juce::JSON::toString (SessionFile::ToJson (verdict.content), true));

    EXPECT_EQ (json["CurrentDeviceL"].toString(), "137|100|1.4.1");
    // A toggle read as 1 becomes a JSON true.
    EXPECT_TRUE (static_cast<bool> (json["LinkToggleState"]));
    EXPECT_TRUE (json["LockDelayL"].isVoid());
    // Each settings object names its family alongside its fields.
    EXPECT_EQ (json["DeviceSettingsL"]["family"].toString(), "Cadrin");
    EXPECT_EQ (static_cast<int> (json["DeviceSettingsL"]["active_voice"]), 3);
    // The 5.0 is Cadrin's default hpf_frequency, since the file sets only active_voice.
    EXPECT_EQ (static_cast<double> (json["DeviceSettingsL"]["hpf_frequency"]), 5.0);
    // The absent right element gives no JSON object, only a void value.
    EXPECT_TRUE (json["DeviceSettingsR"].isVoid());
}

//==============================================================================
// The seed files of the fuzzer and the session-check test, as the program writes them. With
// CALYRA_UPDATE_SESSION_FIXTURES=1 in the environment they are written anew instead.
struct Fixture
{
    // The file name inside the folder named by CALYRA_SESSION_FIXTURES.
    const char* name;
    // The tree from which both the expected text and any rewritten file are made.
    juce::ValueTree session;
};

// The toggles match those in ExpectWrittenAndReadBack, and the settings stay unset for the caller
// to fill in.
SessionFile::Content PairContent (int code, const juce::String& serialL, const juce::String& serialR)
{
    SessionFile::Content content;
    content.deviceL = juce::String (code) + "|" + serialL + "|1.4.1";
    content.deviceR = juce::String (code) + "|" + serialR + "|1.4.1";
    content.linkToggle = false;
    content.lockDelayL = false;
    content.lockDelayR = true;
    return content;
}

std::vector<Fixture> Fixtures()
{
    // The left side differs from the defaults in voice, delay, preset and buttons, while the right
    // side keeps them.
    auto cadrin = PairContent (137, "SN-L", "SN-R");
    auto left = Cadrin::DeviceManager::DefaultSettings();
    left.active_voice = 12;
    left.input_delay_ms = 1.7f;
    left.active_preset = 2;
    left.remote_function_button = { 1, 2, 3, 0 };
    cadrin.settingsL = left;
    cadrin.settingsR = Cadrin::DeviceManager::DefaultSettings();

    auto gavet = PairContent (191, "G1", "G2");
    auto gavetLeft = Gavet::DeviceManager::DefaultSettings();
    // This q of 0.9 and frequency of 2500 lie within the rules checked above.
    gavetLeft.desk_filter2 = { 2500.0f, -1.5f, 0.9f };
    gavet.settingsL = gavetLeft;
    gavet.settingsR = Gavet::DeviceManager::DefaultSettings();

    auto dolvek = PairContent (182, "D1", "D2");
    auto dolvekRight = Dolvek::DeviceManager::DefaultSettings();
    dolvekRight.lf_ext_frequency = 80.0f;
    // 16 is Dolvek's last voice.
    dolvekRight.active_voice = 16;
    dolvek.settingsL = Dolvek::DeviceManager::DefaultSettings();
    dolvek.settingsR = dolvekRight;

    // A left speaker only: the right side is the empty device, with the family's defaults.
    auto leftOnly = PairContent (137, "SN-L", "");
    // PairContent would give "137||1.4.1", so the string is replaced by the empty device.
    leftOnly.deviceR = "0||";
    leftOnly.settingsL = Cadrin::DeviceManager::DefaultSettings();
    leftOnly.settingsR = Cadrin::DeviceManager::DefaultSettings();

    // The five trees give five fixture files, the last holding the version alone.
    return { { "cadrin-pair.corses", SessionFile::ToValueTree (cadrin) },
             { "gavet-pair.corses", SessionFile::ToValueTree (gavet) },
             { "dolvek-pair.corses", SessionFile::ToValueTree (dolvek) },
             { "cadrin-left-only.corses", SessionFile::ToValueTree (leftOnly) },
             { "no-speakers.corses", SessionFile::EmptySession() } };
}

TEST (SessionFileFixtures, SeedFilesAreWhatTheProgramWrites)
{
    const juce::File folder (CALYRA_SESSION_FIXTURES);
    // Only the exact value "1" rewrites the files; an unset variable reads as empty.
    const auto update = juce::SystemStats::getEnvironmentVariable ("CALYRA_UPDATE_SESSION_FIXTURES", {}) == "1";

    for (const auto& fixture : Fixtures())
    {
        SCOPED_TRACE (fixture.name);
        const auto file = folder.getChildFile (fixture.name);

        if (update)
        {
            // ASSERT ends the test at the first write that fails, leaving the later fixtures
            // unchecked.
            ASSERT_TRUE (SessionFile::WriteFile (fixture.session, file));
        }

        // The comparison runs in both modes, so a rewrite also proves that WriteFile stores
        // exactly what ToText returns.
        EXPECT_EQ (file.loadFileAsString(), SessionFile::ToText (fixture.session));
    }

    // The 45 bytes that crashed the framework's parser.
    EXPECT_EQ (folder.getChildFile ("entity-loop.corses").loadFileAsString(),
               "<!DOCTYPE r [<!ENTITY a \"x&a;\">]><r v=\"&a;\"/>");
}

} // namespace
