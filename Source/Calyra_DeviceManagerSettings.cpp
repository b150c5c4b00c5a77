// The families' settings helpers: the support-log text, the voice lists, the stored value trees
// (a file format: keys, value types and defaults must not change), the contour option lists and
// the equality of two records.

#include "Calyra_DeviceManager.h"

#include <WholeNumbers.h>

#include <array>
#include <cstdio>

namespace Corvane::Products::Calyra::FamilySettings
{

namespace
{

using corvane::shared::Filter;

//==============================================================================
// Text.

/** General notation, at most six significant digits, no trailing zeros. */
juce::String Number (float value)
{
    // Formats with %g into a zeroed 32-byte buffer. For example, 0.7071f gives "0.7071", 2000.0f
    // gives "2000" and 1e7 gives "1e+07".
    char text[32] = {};
    std::snprintf (text, sizeof (text), "%g", (double) value);
    return juce::String (text);
}

// Any byte outside the three listed presets prints as <unknown>.
const char* PresetName (std::uint8_t preset) noexcept
{
    switch (preset)
    {
        case 0: return "FLAT";
        case 1: return "CAL";
        case 2: return "DESK";
        default: return "<unknown>";
    }
}

// Function 0 is the one AddRemoteButtons follows with a voice number.
const char* FunctionName (std::uint8_t function) noexcept
{
    switch (function)
    {
        case 0: return "VOICE";
        case 1: return "DIM";
        case 2: return "MUTE";
        case 3: return "TOVRA_TOGGLE";
        default: return "<unknown>";
    }
}

// The seven-space indent nests the values under a heading written with four spaces.
void AddFilterValues (juce::String& text, const Filter& filter)
{
    text << "       Frequency: " << Number (filter.frequency) << " Hz\n"
         << "       Gain: " << Number (filter.gain_db) << " dB\n"
         << "       Q: " << Number (filter.q) << "\n";
}

void AddFilter (juce::String& text, const char* heading, const Filter& filter)
{
    text << heading << "\n";
    AddFilterValues (text, filter);
}

// active_voice is printed one higher than stored, so a stored 0 prints as 1.
template <typename Settings>
void AddPresetVoiceDelay (juce::String& text, const Settings& settings)
{
    text << "    Active preset: " << PresetName (settings.active_preset) << "\n"
         << "    Active voice: " << juce::String ((int) settings.active_voice + 1) << "\n"
         << "    Delay: " << Number (settings.input_delay_ms) << " Ms\n";
}

// Always four buttons. For function 0, the button's stored voice index follows the name with no
// separator, so function 0 with voice 13 prints "VOICE13".
template <typename Settings>
void AddRemoteButtons (juce::String& text, const Settings& settings)
{
    for (int button = 0; button < 4; ++button)
    {
        const auto function = settings.remote_function_button[(size_t) button];
        text << "    Remote button " << juce::String (button + 1) << ": " << FunctionName (function);

        if (function == 0)
            text << juce::String ((int) settings.remote_voice_button[(size_t) button]);

        text << "\n";
    }
}

/** Dolvek and Gavet: two desk filters, no auto standby. */
template <typename Settings>
juce::String TwoDeskText (const Settings& settings, float lowFrequency)
{
    // Same layout as the Cadrin text, except that the second desk filter's values follow the first
    // under no heading of their own and there is no auto-standby line. The low frequency prints
    // under LPF for both families.
    juce::String text;
    text << "[GlobalSettings]\n"
         << "    LPF: " << Number (lowFrequency) << " Hz\n";
    AddFilter (text, "    LF filter", settings.low_filter);
    AddFilter (text, "    Mid filter", settings.mid_filter);
    AddFilter (text, "    HF filter", settings.high_filter);
    AddFilter (text, "    DESK filter", settings.desk_filter1);
    AddFilterValues (text, settings.desk_filter2);
    AddPresetVoiceDelay (text, settings);
    AddRemoteButtons (text, settings);
    text << "\n";
    return text;
}

//==============================================================================
// Voices.

struct Voice
{
    // The long name, used in full lists and wherever shortName is null.
    const char* name;
    const char* shortName;   // null: the long name
};

// Order matters: ListVoices pairs each entry with its position, and the same name sits at
// different positions in different families' tables.
constexpr std::array<Voice, 30> cadrinVoices { {
    { "Vexa", nullptr }, { "Comfort", nullptr }, { "HF Presence", nullptr }, { "Wide Dispersion", "Wide Disp" },
    { "Hi-Fi BW Bookshelf 6", "BW6" }, { "Hi-Fi Coaxial", "Coaxial" }, { "Hi-Fi Floorstanding", "Floorstnd" },
    { "49 inch TV", "TV" }, { "Portable BT Speaker", "BT SPK" }, { "Smartphone", nullptr }, { "Small Alu-29", "Alu-29" },
    { "Classic-31", nullptr }, { "Coaxial 3-Way", "Coax 3way" }, { "Classic AMT 7", "AMT 7" }, { "Main 7", nullptr },
    { "Dn 6", nullptr }, { "Tn 8", nullptr }, { "Qst 8", nullptr }, { "Modern White 5", "White 5" }, { "Quennet", nullptr },
    { "Yalbret", nullptr }, { "Small Alu-120", "Alu-120" }, { "Black Entry Level 5", "Entry 5" }, { "Dn 5", nullptr },
    { "White '80s", nullptr }, { "White '90s", nullptr }, { "P Mastering", "P MSTR" }, { "Pro STD", nullptr },
    { "Yellow 5", nullptr }, { "Hi-End 3-Way", "HE 3-Way" },
} };

constexpr std::array<Voice, 17> dolvekVoices { {
    { "Krendal", "Krendal" }, { "Small Alu-29", "Alu-29" }, { "Dn 6", nullptr }, { "Modern White 5", "White 5" },
    { "Small Alu-120", "Alu-120" }, { "Black Entry Level 5", "Entry 5" }, { "Dn 5", nullptr }, { "White '80s", nullptr },
    { "White '90s", nullptr }, { "Pro STD", nullptr }, { "Yellow 5", nullptr }, { "Hi-End 3-Way", "HE 3-Way" },
    { "Hi-Fi BW Bookshelf 6", "BW6" }, { "Hi-Fi Coaxial", "Coaxial" }, { "49 inch TV", "TV" },
    { "Portable BT Speaker", "BT SPK" }, { "Smartphone", nullptr },
} };

constexpr std::array<Voice, 22> gavetVoices { {
    { "Irvast", nullptr }, { "Small Alu-29", "Alu-29" }, { "Classic-31", nullptr }, { "Classic AMT 7", "AMT 7" },
    { "Dn 6", nullptr }, { "Tn 8", nullptr }, { "Qst 8", nullptr }, { "Modern White 5", "White 5" },
    { "Small Alu-120", "Alu-120" }, { "Black Entry Level 5", "Entry 5" }, { "Dn 5", nullptr }, { "White '80s", nullptr },
    { "White '90s", nullptr }, { "Pro STD", nullptr }, { "Yellow 5", nullptr }, { "Hi-End 3-Way", "HE 3-Way" },
    { "Hi-Fi BW Bookshelf 6", "BW6" }, { "Hi-Fi Coaxial", "Coaxial" }, { "Hi-Fi Floorstanding", "Floorstnd" },
    { "49 inch TV", "TV" }, { "Portable BT Speaker", "BT SPK" }, { "Smartphone", nullptr },
} };

// Yields (index, name) pairs in table order. With short names, cadrinVoices[3] gives (3, "Wide
// Disp") and cadrinVoices[0] gives (0, "Vexa").
template <std::size_t count>
std::vector<std::pair<int, juce::String>> ListVoices (const std::array<Voice, count>& voices, bool shortNames)
{
    std::vector<std::pair<int, juce::String>> result;
    result.reserve (count);

    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& voice = voices[i];
        result.emplace_back ((int) i, juce::String ((shortNames && voice.shortName != nullptr) ? voice.shortName : voice.name));
    }

    return result;
}

//==============================================================================
// Value trees. Every field is written and read by one table of keys, so the two cannot drift.

/** Writes (tree valid, reading false) or reads (reading true) one field under its key. */
class FieldMapper
{
public:
    // Keeps a reference to the tree, so the tree must outlive the mapper; writes set properties
    // with no undo manager.
    FieldMapper (juce::ValueTree& treeToUse, bool readingTree) : tree (treeToUse), reading (readingTree) {}

    void Map (const char* key, float& value)
    {
        const juce::Identifier id (key);

        // When reading, an absent key keeps the value already in the field. Floats are stored as
        // doubles and narrowed back on reading.
        if (reading)
            value = (float) (double) tree.getProperty (id, (double) value);
        else
            tree.setProperty (id, (double) value, nullptr);
    }

    void Map (const char* key, std::uint8_t& value)
    {
        const juce::Identifier id (key);

        // Whatever Plexa::ReadInt returns is masked to its low byte, so a stored 300 reads back as
        // 44.
        if (reading)
            value = (std::uint8_t) (Plexa::ReadInt (tree.getProperty (id, (int) value)) & 0xFF);
        else
            tree.setProperty (id, (int) value, nullptr);
    }

    // A filter becomes three keys under its prefix: low_filter gives low_filter.frequency,
    // low_filter.gain_db and low_filter.q.
    void Map (const char* prefix, Filter& filter)
    {
        const juce::String base (prefix);
        Map ((base + ".frequency").toRawUTF8(), filter.frequency);
        Map ((base + ".gain_db").toRawUTF8(), filter.gain_db);
        Map ((base + ".q").toRawUTF8(), filter.q);
    }

    template <typename Settings>
    void MapRemoteButtons (Settings& settings)
    {
        // Keys are numbered from 0, so the four buttons use remote_function_button0 to 3 and
        // remote_voice_button0 to 3.
        for (int n = 0; n < 4; ++n)
        {
            Map (("remote_function_button" + juce::String (n)).toRawUTF8(), settings.remote_function_button[(size_t) n]);
            Map (("remote_voice_button" + juce::String (n)).toRawUTF8(), settings.remote_voice_button[(size_t) n]);
        }
    }

private:
    juce::ValueTree& tree;
    const bool reading;
};

// One list serves both directions for the Cadrin record, so a key added here is written and read
// alike; renaming a key leaves values in existing files unread.
void MapFields (FieldMapper& m, corvane::shared::Cadrin::Settings& s)
{
    m.Map ("hpf_frequency", s.hpf_frequency);
    m.Map ("low_filter", s.low_filter);
    m.Map ("mid_filter", s.mid_filter);
    m.Map ("high_filter", s.high_filter);
    m.Map ("desk_filter", s.desk_filter);
    m.Map ("active_preset", s.active_preset);
    m.Map ("active_voice", s.active_voice);
    m.Map ("input_delay_ms", s.input_delay_ms);
    m.Map ("dim_attenuation_db", s.dim_attenuation_db);
    m.Map ("auto_standby_enable", s.auto_standby_enable);
    m.Map ("auto_standby_timeout_min", s.auto_standby_timeout_min);
    m.MapRemoteButtons (s);
}

// Gavet and Dolvek share this list and differ only in the key and field used for the low
// frequency.
template <typename Settings>
void MapTwoDeskFields (FieldMapper& m, Settings& s, const char* lowKey, float& lowFrequency)
{
    m.Map (lowKey, lowFrequency);
    m.Map ("low_filter", s.low_filter);
    m.Map ("mid_filter", s.mid_filter);
    m.Map ("high_filter", s.high_filter);
    m.Map ("desk_filter1", s.desk_filter1);
    m.Map ("desk_filter2", s.desk_filter2);
    m.Map ("active_preset", s.active_preset);
    m.Map ("active_voice", s.active_voice);
    m.Map ("input_delay_ms", s.input_delay_ms);
    m.Map ("dim_attenuation_db", s.dim_attenuation_db);
    m.MapRemoteButtons (s);
}

void MapFields (FieldMapper& m, corvane::shared::Gavet::Settings& s)    { MapTwoDeskFields (m, s, "hpf_frequency", s.hpf_frequency); }
void MapFields (FieldMapper& m, corvane::shared::Dolvek::Settings& s)   { MapTwoDeskFields (m, s, "lf_ext_frequency", s.lf_ext_frequency); }

// settings is taken by value because the mapper needs a non-const reference even when only
// writing.
template <typename Settings>
juce::ValueTree Write (juce::Identifier type, Settings settings)
{
    juce::ValueTree tree (type);
    FieldMapper mapper (tree, false);
    MapFields (mapper, settings);
    return tree;
}

// Because absent keys keep the current field values, settings should hold defaults, for example
// from SetDefaults, before reading.
template <typename Settings>
void Read (const juce::ValueTree& source, Settings& settings)
{
    // An invalid tree reads as absent keys throughout.
    auto tree = source;
    // The local copy exists because the mapper takes a non-const tree reference; in reading mode
    // it is only read.
    FieldMapper mapper (tree, true);
    MapFields (mapper, settings);
}

Filter MakeFilter (float frequency, float gain, float q)
{
    Filter filter;
    filter.frequency = frequency;
    filter.gain_db = gain;
    filter.q = q;
    return filter;
}

// Fields shared by every family: preset 0, voice 0, no delay, -20 dB dim, and all four remote
// buttons on function 0, with per-family voice indices.
template <typename Settings>
void SetCommonDefaults (Settings& s, std::array<std::uint8_t, 4> remoteVoices)
{
    s.active_preset = 0;
    s.active_voice = 0;
    s.input_delay_ms = 0.0f;
    s.dim_attenuation_db = -20.0f;
    s.remote_function_button = { 0, 0, 0, 0 };
    s.remote_voice_button = remoteVoices;
}

} // namespace

//==============================================================================
juce::String ToText (const corvane::shared::Cadrin::Settings& settings)
{
    juce::String text;
    text << "[GlobalSettings]\n"
         << "    LPF: " << Number (settings.hpf_frequency) << " Hz\n";
    AddFilter (text, "    LF filter", settings.low_filter);
    AddFilter (text, "    Mid filter", settings.mid_filter);
    AddFilter (text, "    HF filter", settings.high_filter);
    AddFilter (text, "    DESK filter", settings.desk_filter);
    AddPresetVoiceDelay (text, settings);
    text << "    Auto standby: " << (settings.auto_standby_enable != 0 ? "ON" : "OFF") << " ("
         << juce::String ((int) settings.auto_standby_timeout_min) << " min)\n";
    AddRemoteButtons (text, settings);
    text << "\n";
    return text;
}

juce::String ToText (const corvane::shared::Gavet::Settings& settings)    { return TwoDeskText (settings, settings.hpf_frequency); }
juce::String ToText (const corvane::shared::Dolvek::Settings& settings)   { return TwoDeskText (settings, settings.lf_ext_frequency); }

juce::ValueTree ToValueTree (juce::Identifier type, const corvane::shared::Cadrin::Settings& s)   { return Write (type, s); }
juce::ValueTree ToValueTree (juce::Identifier type, const corvane::shared::Gavet::Settings& s)    { return Write (type, s); }
juce::ValueTree ToValueTree (juce::Identifier type, const corvane::shared::Dolvek::Settings& s)   { return Write (type, s); }

void FromValueTree (const juce::ValueTree& tree, corvane::shared::Cadrin::Settings& s)   { Read (tree, s); }
void FromValueTree (const juce::ValueTree& tree, corvane::shared::Gavet::Settings& s)    { Read (tree, s); }
void FromValueTree (const juce::ValueTree& tree, corvane::shared::Dolvek::Settings& s)   { Read (tree, s); }

// Full Cadrin default, with auto standby on at 60 minutes; the four remote voice values index
// cadrinVoices.
void SetDefaults (corvane::shared::Cadrin::Settings& s)
{
    s.hpf_frequency = 5.0f;
    s.low_filter = MakeFilter (100.0f, 0.0f, 0.7071f);
    s.mid_filter = MakeFilter (2000.0f, 0.0f, 0.7071f);
    s.high_filter = MakeFilter (8000.0f, 0.0f, 0.7071f);
    s.desk_filter = MakeFilter (180.0f, -6.0f, 0.6f);
    s.auto_standby_enable = 1;
    s.auto_standby_timeout_min = 60;
    SetCommonDefaults (s, { 0, 29, 13, 25 });
}

void SetDefaults (corvane::shared::Gavet::Settings& s)
{
    s.hpf_frequency = 50.0f;
    s.low_filter = MakeFilter (100.0f, 0.0f, 0.7071f);
    s.mid_filter = MakeFilter (2000.0f, 0.0f, 0.7071f);
    s.high_filter = MakeFilter (8000.0f, 0.0f, 0.7071f);
    s.desk_filter1 = MakeFilter (160.0f, -4.0f, 0.6f);
    s.desk_filter2 = MakeFilter (1800.0f, 1.0f, 0.6f);
    s.extra_byte = 0;
    SetCommonDefaults (s, { 0, 15, 3, 12 });
}

void SetDefaults (corvane::shared::Dolvek::Settings& s)
{
    // This family's record carries no bytes after the active voice, so there is nothing more to set.
    s.lf_ext_frequency = 50.0f;
    s.low_filter = MakeFilter (100.0f, 0.0f, 0.6f);
    s.mid_filter = MakeFilter (2000.0f, 0.0f, 0.7071f);
    s.high_filter = MakeFilter (8000.0f, 0.0f, 0.6f);
    s.desk_filter1 = MakeFilter (250.0f, -3.0f, 0.4f);
    s.desk_filter2 = MakeFilter (1200.0f, 4.0f, 3.0f);
    SetCommonDefaults (s, { 0, 11, 3, 8 });
}

// Voice lists per family, chosen by the tag type's overload.
std::vector<std::pair<int, juce::String>> VoiceNames (HW::CadrinFamily, bool shortNames)   { return ListVoices (cadrinVoices, shortNames); }
std::vector<std::pair<int, juce::String>> VoiceNames (HW::GavetFamily, bool shortNames)    { return ListVoices (gavetVoices, shortNames); }
std::vector<std::pair<int, juce::String>> VoiceNames (HW::DolvekFamily, bool shortNames)   { return ListVoices (dolvekVoices, shortNames); }

// Each family's default low frequency appears in its first list: Cadrin 5, Gavet 50 and Dolvek 50.
OptionLists Options (HW::CadrinFamily)
{
    return { { 5, 35, 50, 65, 80 },
             { -10, -8, -6, -4, -2.5f, -1.5f, 0, 1.5f, 2.5f, 4, 6 },
             { -4, -2.5f, -1.5f, 0, 1.5f, 2.5f, 4 },
             { -6, -4, -2.5f, -1.5f, 0, 1.5f, 2.5f, 4, 6 },
             { 1.0f, 0.5f, 0.0f } };
}

OptionLists Options (HW::GavetFamily)
{
    return { { 40, 50, 60, 80 },
             { -10, -8, -6, -4, -3, -1.5f, 0, 1, 2, 4, 6 },
             { -4, -2.5f, -1.5f, 0, 1.5f, 2.5f, 4 },
             { -6, -4, -2, -1, 0, 1, 2, 4, 6 },
             { 1.0f, 0.5f, 0.0f } };
}

OptionLists Options (HW::DolvekFamily)
{
    return { { 50, 80 },
             { -10, -8, -6, -4, -3, -1.5f, 0, 1, 2, 4, 6 },
             { -4, -2.5f, -1.5f, 0, 1.5f, 2.5f, 4 },
             { -6, -4, -2, -1, 0, 1, 2, 4, 6 },
             { 1.0f, 0.5f, 0.0f } };
}

} // namespace Corvane::Products::Calyra::FamilySettings

//==============================================================================
namespace
{

// Exact float comparison, with no tolerance.
bool SameFilter (const corvane::shared::Filter& a, const corvane::shared::Filter& b) noexcept
{
    return a.frequency == b.frequency && a.gain_db == b.gain_db && a.q == b.q;
}

// Fields shared by every family, delay included, which is why AreLinkableSettingsEqual overrides
// the delay under a lock. No equality in this file compares the remote button arrays.
template <typename Settings>
bool SameCommonFields (const Settings& a, const Settings& b) noexcept
{
    return SameFilter (a.low_filter, b.low_filter) && SameFilter (a.mid_filter, b.mid_filter)
        && SameFilter (a.high_filter, b.high_filter) && a.active_voice == b.active_voice
        && a.active_preset == b.active_preset && a.dim_attenuation_db == b.dim_attenuation_db
        && a.input_delay_ms == b.input_delay_ms;
}

} // namespace

namespace corvane::shared::Cadrin
{
// Adds Cadrin's one desk filter, the high-pass frequency and both standby fields, so a standby
// change on one linked side counts as misalignment until the other side matches.
bool operator== (const Settings& a, const Settings& b) noexcept
{
    return SameCommonFields (a, b) && SameFilter (a.desk_filter, b.desk_filter) && a.hpf_frequency == b.hpf_frequency
        && a.auto_standby_enable == b.auto_standby_enable && a.auto_standby_timeout_min == b.auto_standby_timeout_min;
}
} // namespace corvane::shared::Cadrin

namespace corvane::shared::Gavet
{
// Adds both desk filters and the high-pass frequency.
bool operator== (const Settings& a, const Settings& b) noexcept
{
    return SameCommonFields (a, b) && SameFilter (a.desk_filter1, b.desk_filter1) && SameFilter (a.desk_filter2, b.desk_filter2)
        && a.hpf_frequency == b.hpf_frequency;
}
} // namespace corvane::shared::Gavet

namespace corvane::shared::Dolvek
{
// Adds both desk filters and the low-frequency extension value.
bool operator== (const Settings& a, const Settings& b) noexcept
{
    return SameCommonFields (a, b) && SameFilter (a.desk_filter1, b.desk_filter1) && SameFilter (a.desk_filter2, b.desk_filter2)
        && a.lf_ext_frequency == b.lf_ext_frequency;
}
} // namespace corvane::shared::Dolvek
