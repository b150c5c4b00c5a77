// The device messages of every model against their wire examples: exact bytes, sizes, the forms
// the readers accept and refuse, the Dolvek filter order, the Gavet id shift and preset clearing.

#include "DeviceMessageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace corvane::shared;
using namespace corvane::shared::testing;

namespace
{
//==============================================================================
// Building expected bytes

Bytes Join (std::initializer_list<Bytes> parts)
{
    // Concatenates the parts in the order given; an empty list yields an empty Bytes. Most
    // expected encodings below are a Join of literal fragments and helper outputs.
    Bytes joined;

    for (const auto& part : parts)
        joined.insert (joined.end(), part.begin(), part.end());

    return joined;
}

// Appends the part `times` times, so Repeat (F32 (0.0f), 10) is 50 bytes and a count of zero gives
// an empty result.
Bytes Repeat (const Bytes& part, std::size_t times)
{
    Bytes repeated;

    for (std::size_t i = 0; i < times; ++i)
        repeated.insert (repeated.end(), part.begin(), part.end());

    return repeated;
}

// Zero bytes stand for untouched fixed blocks and for the bytes of empty texts in the expected
// encodings.
Bytes Zeros (std::size_t count)
{
    return Bytes (count, 0);
}

// One encoded float is Prefix::Float32 followed by the four bytes of the float as they lie in
// memory, five bytes in all.
Bytes F32 (float value)
{
    // All five bytes start as the prefix; the memcpy then overwrites bytes 1 to 4, so only byte 0
    // keeps it.
    Bytes bytes (5, Prefix::Float32);
    std::memcpy (bytes.data() + 1, &value, sizeof (value));
    return bytes;
}

template <typename Scalar>
Bytes LittleEndian (Scalar value)
{
    Bytes bytes (sizeof (value));
    std::memcpy (bytes.data(), &value, sizeof (value));
    return bytes;
}

/** An empty FixedText<N> (N below 128): B9 02, BC N and N zero bytes, length 0. */
Bytes EmptyText (std::uint8_t n)
{
    // EmptyText (33) is 4 + 33 + 1 = 38 bytes and EmptyText (65) is 70; the preset helpers below
    // add these up to the 1,180 and 29,331 byte totals.
    return Join ({ { 0xB9, 0x02, 0xBC, n }, Zeros (n), { 0x00 } });
}

/** The bytes with the first occurrence of a pattern replaced; empty when it does not occur. */
Bytes ReplaceFirst (Bytes bytes, const Bytes& pattern, const Bytes& replacement)
{
    // std::search finds only the first occurrence, so later copies of the pattern stay as they
    // are. An empty pattern is found at the start, which puts the replacement in front of
    // everything.
    const auto at = std::search (bytes.begin(), bytes.end(), pattern.begin(), pattern.end());

    // The empty result lets the refused-input test catch a pattern that no longer occurs, through
    // its check for empty input, instead of testing the unedited bytes.
    if (at == bytes.end())
        return {};

    // The offset is taken before erase because erase invalidates `at`; the insert then goes to the
    // same position in the shortened vector.
    const auto offset = at - bytes.begin();
    bytes.erase (at, at + static_cast<long> (pattern.size()));
    bytes.insert (bytes.begin() + offset, replacement.begin(), replacement.end());
    return bytes;
}

// MakeMessage gives the zero-filled message with its id. The setup then changes members in place,
// so everything it leaves alone stays zero, padding included.
template <typename T, typename Setup>
std::unique_ptr<T> Made (Setup setup)
{
    auto message = MakeMessage<T>();
    setup (*message);
    return message;
}

// A setup that changes nothing, for messages whose all-zero form is the example.
const auto leaveZero = [] (auto&) {};

//==============================================================================
// The tables

/** One wire example: a message made by `setup` encodes to exactly `expected`, and `expected`
    decodes to the same memory image.
*/
struct WireExample
{
    // Passed to SCOPED_TRACE so a failure names the example.
    std::string name;
    // The exact wire bytes; also the input for the decoding and truncation checks.
    Bytes expected;
    // Each callable builds the message anew through the maker captured in ExampleMadeBy, so no
    // call sees another call's changes.
    std::function<Bytes()> encode;
    // Encoding<T>::Size, computed without encoding; it must equal expected.size().
    std::function<std::size_t()> size;
    // Decodes into a fresh target and reports through sameImage whether the result matches a
    // freshly made message byte for byte.
    std::function<ErrorStatus (const Bytes&, bool& sameImage, std::size_t& consumed)> decode;
    // The truncation sweep decodes up to several hundred cuts per example. One target saves making
    // a large message for each cut, and its leftovers do not matter because only the status and
    // the consumed count are checked.
    std::function<ErrorStatus (const Bytes&, std::size_t& consumed)> decodeOnly;   // into one reused target
};

// Turns a maker returning unique_ptr<T> into the four callables. `make` is copied into each
// lambda, so the WireExample stays usable after this function returns.
template <typename T, typename Make>
WireExample ExampleMadeBy (std::string name, Make make, Bytes expected)
{
    return { std::move (name), std::move (expected),
             [make] { return Encode (*make()); },
             [make] { return Encoding<T>::Size (*make()); },
             [make] (const Bytes& bytes, bool& sameImage, std::size_t& consumed)
             {
                 const auto wanted = make();
                 auto decoded = MakeMessage<T>();
                 // Constructed examples may carry an id other than T::id, such as the Hestor
                 // preset request made with presetRequestId. Without this copy the id bytes of the
                 // two images would differ, and sameImage would be false even for a correct
                 // decode.
                 decoded->message_id = wanted->message_id;   // the caller's id: it does not travel in the body
                 const auto status = Decode (bytes, *decoded, &consumed);
                 // A memcmp over the whole structure, so padding bytes count too; that is why
                 // setups change members one at a time.
                 sameImage = SameImage (*wanted, *decoded);
                 return status;
             },
             [target = std::shared_ptr<T> (MakeMessage<T>())] (const Bytes& bytes, std::size_t& consumed)
             {
                 // The target is held by shared_ptr because std::function needs a copyable
                 // callable; every copy of this WireExample shares the one target.
                 return Decode (bytes, *target, &consumed);
             } };
}

// Setups set members one by one: assigning a whole record would copy a temporary's padding,
// which the image comparison would then see.
template <typename T, typename Setup>
WireExample Example (std::string name, Setup setup, Bytes expected)
{
    // The maker runs Made with the captured setup, so every use starts again from a zero-filled
    // message.
    return ExampleMadeBy<T> (std::move (name), [setup] { return Made<T> (setup); }, std::move (expected));
}

/** A message made by one of its constructors. */
template <typename T, typename... Args>
WireExample Constructed (std::string name, Bytes expected, Args... args)
{
    // The constructor arguments are captured by value and passed on each call, so repeated calls
    // build identical messages.
    return ExampleMadeBy<T> (std::move (name), [=] { return MakeMessage<T> (args...); }, std::move (expected));
}

// Expected bytes for SetCadrinSettings, in the same member order. The refused-input table and the
// partial-read test edit this buffer too. Its 103 bytes are the size that
// SizesFollowTheIntegerValues expects when all integer fields are below 128.
Bytes CadrinSettingsBytes()
{
    return Join ({ { 0xB9, 0x01, 0xB9, 0x0D }, F32 (-20.0f), F32 (1.5f), F32 (80.0f),
                   { 0xB9, 0x03 }, F32 (100.0f), F32 (-3.0f), F32 (0.5f),
                   { 0xB9, 0x03 }, F32 (1000.0f), F32 (2.0f), F32 (1.0f),
                   { 0xB9, 0x03 }, F32 (8000.0f), F32 (-1.0f), F32 (0.7f),
                   { 0xB9, 0x03 }, F32 (150.0f), F32 (-4.5f), F32 (1.2f),
                   { 0x02, 0x05, 0x01, 0x1E },
                   { 0xBC, 0x04, 0x00, 0x01, 0x02, 0x03 },
                   { 0xBC, 0x04, 0x04, 0x05, 0x06, 0x07 } });
}

// Every member is set one at a time, and the four integers stay below 128, the case the 103-byte
// size depends on.
void SetCadrinSettings (Cadrin::msg::device::GlobalSettings& m)
{
    auto& s = m.settings;
    s.dim_attenuation_db = -20.0f;
    s.input_delay_ms = 1.5f;
    s.hpf_frequency = 80.0f;
    s.low_filter = { 100.0f, -3.0f, 0.5f };
    s.mid_filter = { 1000.0f, 2.0f, 1.0f };
    s.high_filter = { 8000.0f, -1.0f, 0.7f };
    s.desk_filter = { 150.0f, -4.5f, 1.2f };
    s.active_preset = 2;
    s.active_voice = 5;
    s.auto_standby_enable = 1;
    s.auto_standby_timeout_min = 30;
    s.remote_function_button = { 0, 1, 2, 3 };
    s.remote_voice_button = { 4, 5, 6, 7 };
}

// Serves both the Gavet and the Dolvek settings, which share these member names. Each caller sets
// its own third float (hpf_frequency or lf_ext_frequency) and, for Gavet, extra_byte.
template <typename Settings>
void SetFiveFilterSettings (Settings& s)
{
    s.dim_attenuation_db = -20.0f;
    s.input_delay_ms = 1.5f;
    s.low_filter = { 100.0f, -3.0f, 0.5f };
    // 500 and 5000 give distinct float encodings, so the Dolvek example can show which of the two
    // filters travels first.
    s.mid_filter = { 500.0f, 2.0f, 1.0f };
    s.high_filter = { 5000.0f, -1.0f, 0.7f };
    s.desk_filter1 = { 150.0f, -4.5f, 1.2f };
    s.desk_filter2 = { 300.0f, 1.0f, 2.0f };
    s.active_preset = 1;
    s.active_voice = 3;
    s.remote_function_button = { 0, 1, 2, 3 };
    s.remote_voice_button = { 4, 5, 6, 7 };
}

// Fragments shared by the Gavet and Dolvek examples. Their expected encodings differ in the third
// float, in Gavet's extra byte, and in the order in which highFilter and midFilter are joined.
const Bytes lowFilter = Join ({ { 0xB9, 0x03 }, F32 (100.0f), F32 (-3.0f), F32 (0.5f) });
const Bytes midFilter = Join ({ { 0xB9, 0x03, 0x88, 0x00, 0x00, 0xFA, 0x43 }, F32 (2.0f), F32 (1.0f) });     // 500 Hz
const Bytes highFilter = Join ({ { 0xB9, 0x03, 0x88, 0x00, 0x40, 0x9C, 0x45 }, F32 (-1.0f), F32 (0.7f) });   // 5000 Hz
const Bytes deskFilters = Join ({ { 0xB9, 0x03 }, F32 (150.0f), F32 (-4.5f), F32 (1.2f),
                                  { 0xB9, 0x03 }, F32 (300.0f), F32 (1.0f), F32 (2.0f) });
// Two four-byte blocks carrying remote_function_button and remote_voice_button as
// SetFiveFilterSettings sets them.
const Bytes remoteButtons = { 0xBC, 0x04, 0x00, 0x01, 0x02, 0x03, 0xBC, 0x04, 0x04, 0x05, 0x06, 0x07 };

// Used for both the Cadrin and the Folrin LED, so a change to either layout breaks one of the two
// examples.
const Bytes cadrinLedBytes = { 0xB9, 0x04, 0x01, 0xB9, 0x03, 0x80, 0xFF, 0x00, 0x00, 0x02,
                               0xB9, 0x02, 0xB9, 0x04, 0x01, 0x02, 0x03, 0x04, 0xFF };

// Generic, so one setter fills both LED types. value_1 = 1 and value_3 = 2 stay in the one-byte
// form; the 255 in the triplet does not.
const auto setCadrinLed = [] (auto& m)
{
    m.value_1 = 1;
    m.triplet = { 255, 0, 0 };
    m.value_3 = 2;
    m.quad_and_int = { { 1, 2, 3, 4 }, -1 };
};

// RefusedInputs also uses these bytes: the 137-139 and 191 readers must refuse them with
// InvalidMemberCount.
const Bytes dolvekSystemStateBytes = { 0xB9, 0x03, 0x01, 0x88, 0x00, 0x00, 0x80, 0x3F, 0x82, 0x70, 0x11, 0x01, 0x00 };

Bytes HestorLedBytes()
{
    // Matches entries[0] from setHestorLed; its 300 and 200 take longer forms than the small
    // values do.
    const Bytes firstEntry = { 0xB9, 0x05, 0x81, 0x2C, 0x01, 0xB9, 0x03, 0x01, 0x02, 0x03, 0xB9, 0x03, 0x04, 0x05, 0x06, 0x07, 0x80, 0xC8 };
    // The encoding of an all-zero entry, which entries 1 to 7 remain.
    const Bytes emptyEntry = { 0xB9, 0x05, 0x00, 0xB9, 0x03, 0x00, 0x00, 0x00, 0xB9, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00 };

    // One set entry plus seven empty ones make the eight entries of the pattern. The last two
    // bytes carry value_3 and value_4, the pair that the accepted-form and refused-input tests
    // replace through ReplaceFirst.
    return Join ({ { 0xB9, 0x02, 0x01, 0xB9, 0x04, 0xBA, 0x08 }, firstEntry, Repeat (emptyEntry, 7),
                   { 0x83, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00 },   // 2^40
                   { 0xFF, 0x09 } });
}

// value_2 = 2^40 does not fit in 32 bits, so it exercises the 64-bit form marked in
// HestorLedBytes.
const auto setHestorLed = [] (Hestor::msg::ui::Led& m)
{
    m.value_1 = 1;
    m.pattern.entries[0] = { 300, { 1, 2, 3 }, { 4, 5, 6 }, 7, 200 };
    m.pattern.value_2 = std::uint64_t { 1 } << 40;
    m.pattern.value_3 = -1;
    m.pattern.value_4 = 9;
};

// Shared by the Hestor and Bovin preset bases and by the Hestor preset. The part adds up to 1,176
// bytes: 2 + 38 + 7 + 2 + 3 * 207 + 2 + 38 + 16 + 10 * 38 + 70. With its 4-byte head, a preset
// base is 1,180.
Bytes EmptyPresetBaseDataBytes()
{
    // The count is a single byte after the array prefix, so this lambda serves only small counts:
    // floats (1) is 7 bytes and floats (41) is 2 + 41 * 5 = 207.
    const auto floats = [] (std::uint8_t count) { return Join ({ { 0xBA, count }, Repeat (F32 (0.0f), count) }); };

    // Fourteen texts in all: one before the float groups, then sizes 33, 11, ten of 33, and 65.
    // The ClearData test lists text_2 and text_13 apart because of these sizes.
    return Join ({ { 0xB9, 0x04 }, EmptyText (33), floats (1), { 0xBA, 0x03 }, Repeat (floats (41), 3),
                   { 0xB9, 0x0D }, EmptyText (33), EmptyText (11), Repeat (EmptyText (33), 10), EmptyText (65) });
}

// One empty slot is 14,074 bytes, 13,768 of them the zero block. Two slots, the 1,176-byte base
// part, a 6-byte head and one zero byte between the slots give the 29,331 bytes of an all-zero
// Hestor preset.
Bytes EmptyPresetSlotBytes()
{
    return Join ({ { 0xB9, 0x05, 0xBC, 0x10 }, Zeros (16), EmptyText (33), { 0x00 },
                   { 0xBC, 0x81, 0xC8, 0x35 }, Zeros (13768),   // the 13,768-byte block: length in the 16-bit form
                   { 0xB9, 0x09, 0x00, 0x00, 0x00 }, EmptyText (17), EmptyText (17), EmptyText (11), EmptyText (33),
                   EmptyText (65), EmptyText (65) });
}

// Two tables of 16,384 floats, each 4 + 16,384 * 5 = 81,924 bytes. With the 10-byte head, the
// 2-byte table count and the trailing byte, the asset is 163,861 bytes.
Bytes EsmarDspAssetBytes()
{
    Bytes tables = { 0xBA, 0x02 };

    for (int table = 0; table < 2; ++table)
    {
        const auto inner = Join ({ { 0xBA, 0x81, 0x00, 0x40 } });
        tables.insert (tables.end(), inner.begin(), inner.end());

        for (int i = 0; i < 16384; ++i)
        {
            // Each value is its overall position times 0.25, at most 8,191.75, which a float holds
            // exactly. Distinct values mean that a swapped table or element changes the bytes.
            const auto value = F32 (static_cast<float> (table * 16384 + i) * 0.25f);
            tables.insert (tables.end(), value.begin(), value.end());
        }
    }

    // The trailing byte is the 5 the Esmar setup stores in m.value_2. The 70,000 in the head takes
    // five bytes; with zeros there the size drops by four, to the 163,857 the size test expects.
    return Join ({ { 0xB9, 0x02, 0xB9, 0x03, 0x01, 0x82, 0x70, 0x11, 0x01, 0x00 }, tables, { 0x05 } });
}

// 8,193 whole-number floats from -4,096 to 4,096. 4 + 8,193 * 5 = 40,969 bytes plus the 10-byte
// head make 40,979, the size expected with a small index and value32 at its widest.
Bytes CadrinDspAssetBytes()
{
    Bytes values = { 0xBA, 0x81, 0x01, 0x20 };

    for (int i = 0; i < 8193; ++i)
    {
        const auto value = F32 (static_cast<float> (i) - 4096.0f);
        values.insert (values.end(), value.begin(), value.end());
    }

    return Join ({ { 0xB9, 0x01, 0xB9, 0x03, 0x03, 0x82, 0xFF, 0xFF, 0xFF, 0xFF }, values });
}

// Serves the Cadrin and the Gavet asset. Both must encode to CadrinDspAssetBytes, so their bodies
// share one layout, though their ids differ (0x010C and 0x010D in IdsOfEachFamily).
template <typename Asset>
void SetDspAsset (Asset& m)
{
    m.asset.index = 3;
    // 0xFFFFFFFF takes the widest unsigned 32-bit form; index 3 stays one byte.
    m.asset.value32 = 0xFFFFFFFF;

    for (std::size_t i = 0; i < m.asset.values.size(); ++i)
        m.asset.values[i] = static_cast<float> (i) - 4096.0f;
}

// Builds the whole table on each call, and each of the two tests that use it calls it once. An
// entry's setup runs again every time one of its callables is used.
std::vector<WireExample> WireExamples()
{
    return {
        // device codes 137-139, 182, 191 ------------------------------------------
        Example<Cadrin::msg::audio::AudioMuteDim> ("Cadrin mute on, dim off", [] (auto& m) { m.mute = true; }, { 0xB9, 0x02, 0x01, 0x00 }),
        Example<Gavet::msg::audio::AudioMuteDim> ("Gavet mute off, dim on", [] (auto& m) { m.dim = true; }, { 0xB9, 0x02, 0x00, 0x01 }),
        Example<Cadrin::msg::audio::CalibrationCommand> ("calibration command 2", [] (auto& m) { m.command = Cadrin::msg::audio::CalibrationCommand::Command::END; },
                                                 { 0xB9, 0x02, 0x02, 0x00 }),
        Constructed<Gavet::msg::audio::DspAssetRequest> ("Gavet asset request for asset 3", { 0xB9, 0x02, 0x0B, 0x03 }, 0x0B, 3),
        Constructed<Cadrin::msg::audio::DspAssetRequest> ("Cadrin asset request for asset 1", { 0xB9, 0x02, 0x0B, 0x01 }, 0x0B, 1),
        Example<Cadrin::msg::audio::AudioLevel> ("audio level -6", [] (auto& m) { m.level = -6.0f; }, { 0xB9, 0x01, 0x88, 0x00, 0x00, 0xC0, 0xC0 }),
        Example<Cadrin::msg::audio::CalibrationState> ("calibration state SUCCESS at point 1", [] (auto& m) { m.point = 1; m.state = 6; },
                                               { 0xB9, 0x02, 0x01, 0x06 }),
        Example<Cadrin::msg::audio::AudioControl> ("audio control 200", [] (auto& m) { m.value = 200; }, { 0xB9, 0x01, 0x80, 0xC8 }),
        Example<Cadrin::msg::device::Identify> ("Cadrin identify", leaveZero, { 0xB9, 0x00 }),
        Example<Gavet::msg::device::Identify> ("Gavet identify", leaveZero, { 0xB9, 0x00 }),
        Example<Cadrin::msg::device::SystemState> ("Cadrin system state",
                                           [] (auto& m)
                                           {
                                               m.byte_value = 1;
                                               // float_values has eleven elements, as the ten zero
                                               // floats followed by 1.0 show. Setting only the last
                                               // checks that the array goes out in index order.
                                               m.float_values[10] = 1.0f;
                                               m.float_value = -6.0f;
                                               // 70,000 needs more than 16 bits; the same five-byte
                                               // run appears wherever 70,000 is encoded in this
                                               // table.
                                               m.word_value = 70000;
                                           },
                                           Join ({ { 0xB9, 0x04, 0x01, 0xBA, 0x0B }, Repeat (F32 (0.0f), 10), F32 (1.0f), F32 (-6.0f),
                                                   { 0x82, 0x70, 0x11, 0x01, 0x00 } })),
        Example<Dolvek::msg::device::SystemState> ("Dolvek system state",
                                                   [] (auto& m)
                                                   {
                                                       // Set as in the Cadrin state except for the float
                                                       // array, which this layout lacks.
                                                       m.byte_value = 1;
                                                       m.float_value = 1.0f;
                                                       m.word_value = 70000;
                                                   },
                                                   dolvekSystemStateBytes),
        Example<Cadrin::msg::device::GlobalSettings> ("Cadrin settings", SetCadrinSettings, CadrinSettingsBytes()),
        Example<Gavet::msg::device::GlobalSettings> ("Gavet settings: the button block follows extra_byte",
                                                     [] (auto& m)
                                                     {
                                                         // After the filters come active_preset, active_voice
                                                         // and extra_byte, then the button blocks.
                                                         SetFiveFilterSettings (m.settings);
                                                         m.settings.hpf_frequency = 80.0f;
                                                         m.settings.extra_byte = 9;
                                                     },
                                                     Join ({ { 0xB9, 0x01, 0xB9, 0x0D }, F32 (-20.0f), F32 (1.5f), F32 (80.0f), lowFilter,
                                                             midFilter, highFilter, deskFilters, { 0x01, 0x03, 0x09 }, remoteButtons })),
        Example<Dolvek::msg::device::GlobalSettings> ("Dolvek settings: high filter before mid filter",
                                                      [] (auto& m)
                                                      {
                                                          SetFiveFilterSettings (m.settings);
                                                          // lf_ext_frequency takes the place of Gavet's
                                                          // hpf_frequency, and no extra byte comes before the
                                                          // button blocks.
                                                          m.settings.lf_ext_frequency = 40.0f;
                                                      },
                                                      Join ({ { 0xB9, 0x01, 0xB9, 0x0C }, F32 (-20.0f), F32 (1.5f), F32 (40.0f), lowFilter,
                                                              highFilter, midFilter, deskFilters, { 0x01, 0x03 }, remoteButtons })),
        Example<Gavet::msg::ui::UiState> ("Gavet UI state",
                                          [] (auto& m)
                                          {
                                              using GavetSwitch = Gavet::msg::ui::UiState::Switch;
                                              // Five switches, 200 the only one above 127;
                                              // RefusedInputs checks that the Cadrin reader
                                              // refuses a five-switch array.
                                              m.switches = { GavetSwitch { 0 }, GavetSwitch { 1 }, GavetSwitch { 0 }, GavetSwitch { 200 },
                                                             GavetSwitch { 1 } };
                                              m.potentiometers = { 0.5f };
                                          },
                                          { 0xB9, 0x02, 0xBA, 0x05, 0x00, 0x01, 0x00, 0x80, 0xC8, 0x01, 0xBA, 0x01, 0x88, 0x00, 0x00, 0x00, 0x3F }),
        Example<Cadrin::msg::ui::UiState> ("Cadrin UI state: nine switches",
                                   [] (auto& m)
                                   {
                                       // Eight zero switches before the set one make nine in all;
                                       // RefusedInputs checks that the Gavet reader refuses nine.
                                       m.switches[8] = Cadrin::msg::ui::UiState::Switch { 3 };
                                       m.potentiometers = { 1.0f };
                                   },
                                   Join ({ { 0xB9, 0x02, 0xBA, 0x09 }, Zeros (8), { 0x03, 0xBA, 0x01 }, F32 (1.0f) })),
        Example<Cadrin::msg::ui::Led> ("Cadrin LED", setCadrinLed, cadrinLedBytes),
        Example<Folrin::msg::ui::Led> ("Folrin LED: the Cadrin layout", setCadrinLed, cadrinLedBytes),
        Example<Cadrin::msg::device::TrimSettings> ("trim settings: packed entries",
                                            [] (auto& m)
                                            {
                                                // Three entries go out, though only two are set.
                                                // entries[1] starts with 200, which takes the longer
                                                // integer form, and the third entry stays zero.
                                                m.trim.value_1 = 1.0f;
                                                m.trim.value_2 = -1.0f;
                                                m.trim.entries[0] = { 1, 0.5f, 0.0f, 0.0f };
                                                m.trim.entries[1] = { 200, 0.0f, 0.0f, 2.0f };
                                            },
                                            Join ({ { 0xB9, 0x01, 0xB9, 0x03 }, F32 (1.0f), F32 (-1.0f), { 0xBA, 0x03 },
                                                    { 0xB9, 0x04, 0x01 }, F32 (0.5f), F32 (0.0f), F32 (0.0f),
                                                    { 0xB9, 0x04, 0x80, 0xC8 }, F32 (0.0f), F32 (0.0f), F32 (2.0f),
                                                    { 0xB9, 0x04, 0x00 }, F32 (0.0f), F32 (0.0f), F32 (0.0f) })),
        Example<Gavet::msg::audio::DspTweak> ("DSP parameter 300 = 1.0", [] (auto& m) { m.parameter = 300; m.value = 1.0f; },
                                              { 0xB9, 0x02, 0x81, 0x2C, 0x01, 0x88, 0x00, 0x00, 0x80, 0x3F }),
        Example<Cadrin::msg::audio::DspAsset> ("Cadrin DSP asset 3", SetDspAsset<Cadrin::msg::audio::DspAsset>, CadrinDspAssetBytes()),
        Example<Gavet::msg::audio::DspAsset> ("Gavet DSP asset 3", SetDspAsset<Gavet::msg::audio::DspAsset>, CadrinDspAssetBytes()),

        // device code 183 ------------------------------------------------------------
        Constructed<Esmar::msg::audio::MetersRequest> ("Esmar meters request", { 0xB9, 0x03, 0x00, 0x01, 0x0B }, std::uint8_t { 0x0B }),
        Constructed<Esmar::msg::DspAssetRequest> ("Esmar asset request 70,000", { 0xB9, 0x02, 0x0B, 0x82, 0x70, 0x11, 0x01, 0x00 }, 0x0B, 70000),
        Example<Esmar::msg::ui::PushButton> ("Esmar push button", [] (auto& m) { m.value_1 = 1; m.value_3 = 300; },
                                             { 0xB9, 0x03, 0x01, 0x00, 0x81, 0x2C, 0x01 }),
        Example<Esmar::msg::device::GlobalSettings> ("Esmar settings: 48 bytes", [] (auto& m) { m.settings.value_5 = 0.5f; },
                                                     Join ({ { 0xB9, 0x01, 0xB9, 0x07, 0x00, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00, 0x3F, 0xBC, 0x20 },
                                                             Zeros (32), { 0x00 } })),
        Example<Esmar::msg::device::Led> ("Esmar LED", [] (auto& m) { m.value_1 = 1; m.value_2 = 2; m.value_3.pair = { 3, 4 }; m.value_3.value = -70000; },
                                          { 0xB9, 0x03, 0x01, 0x02, 0xB9, 0x02, 0xB9, 0x02, 0x03, 0x04, 0x86, 0x90, 0xEE, 0xFE, 0xFF }),
        Example<Esmar::msg::audio::Meters> ("Esmar meters", [] (auto& m) { m.value_1 = 2; m.value_2 = { 1.0f, 0.0f, 0.0f, -1.0f }; },
                                            Join ({ { 0xB9, 0x02, 0x02, 0xBA, 0x04 }, F32 (1.0f), F32 (0.0f), F32 (0.0f), F32 (-1.0f) })),
        Example<Esmar::msg::device::VoltageMonitors> ("Esmar voltage monitors", [] (auto& m) { m.value = { 1.0f, 2.0f }; },
                                                      Join ({ { 0xB9, 0x01, 0xBA, 0x02 }, F32 (1.0f), F32 (2.0f) })),
        Example<Folrin::msg::ui::VoltageMonitors> ("Folrin voltage monitors", [] (auto& m) { m.value = { 1.0f, 2.0f }; },
                                                   Join ({ { 0xB9, 0x01, 0xBA, 0x02 }, F32 (1.0f), F32 (2.0f) })),
        Example<Esmar::msg::device::FactoryReset> ("Esmar factory reset", leaveZero, { 0xB9, 0x00 }),
        Example<Esmar::msg::AssetData> ("Esmar asset data: the 256-byte block's length in the 16-bit form",
                                        [] (auto& m)
                                        {
                                            auto& d = m.data;
                                            // -1 stays a single byte, while the 300 in value_7
                                            // takes the 16-bit form.
                                            d.value_1 = -1;
                                            d.value_2 = 2, d.value_3 = 3, d.value_4 = 4, d.value_5 = 5;
                                            d.value_6 = 6;
                                            d.value_7 = 300;
                                            // Filling value_9 with 0 to 255 makes it equal to
                                            // block256 below. Its 256-byte length needs the 16-bit
                                            // length form, and RefusedInputs shortens it to 255.
                                            for (std::size_t i = 0; i < d.value_9.size(); ++i)
                                                d.value_9[i] = static_cast<std::uint8_t> (i);
                                            // The last of six floats, and below that the last of
                                            // the 32 bytes of value_12, so the expected bytes
                                            // check element order at the ends of arrays.
                                            d.value_10[5] = 1.0f;
                                            d.value_12[31] = 0xAA;
                                        },
                                        [] {
                                            // Rebuilds the value_9 contents for the expected
                                            // bytes.
                                            Bytes block256;
                                            for (int i = 0; i < 256; ++i)
                                                block256.push_back (static_cast<std::uint8_t> (i));
                                            return Join ({ { 0xB9, 0x01, 0xB9, 0x0C, 0xFF, 0x02, 0x03, 0x04, 0x05, 0x06, 0x81, 0x2C, 0x01 },
                                                           { 0xBC, 0x10 }, Zeros (16), { 0xBC, 0x81, 0x00, 0x01 }, block256,
                                                           { 0xBA, 0x06 }, Repeat (F32 (0.0f), 5), F32 (1.0f),
                                                           { 0xBA, 0x06 }, Repeat (F32 (0.0f), 6),
                                                           { 0xBC, 0x20 }, Zeros (31), { 0xAA } });
                                        }()),
        Example<Esmar::msg::DspAsset> ("Esmar DSP asset",
                                       [] (auto& m)
                                       {
                                           // The same values as EsmarDspAssetBytes: value_1 and
                                           // the 70,000 for the head, the two tables, and
                                           // m.value_2 for the trailing byte.
                                           m.asset.value_1 = 1;
                                           m.asset.value_2 = 70000;
                                           for (std::size_t t = 0; t < 2; ++t)
                                               for (std::size_t i = 0; i < 16384; ++i)
                                                   m.asset.value_3[t][i] = static_cast<float> (t * 16384 + i) * 0.25f;
                                           m.value_2 = 5;
                                       },
                                       EsmarDspAssetBytes()),

        // device code 187 ------------------------------------------------------------
        Example<Folrin::msg::ui::Encoder> ("encoder -3", [] (auto& m) { m.value = -3; }, { 0xB9, 0x01, 0xFD }),
        Example<Folrin::msg::ui::Encoder> ("encoder -100", [] (auto& m) { m.value = -100; }, { 0xB9, 0x01, 0x84, 0x9C }),
        Example<Folrin::msg::ui::Encoder> ("encoder 127", [] (auto& m) { m.value = 127; }, { 0xB9, 0x01, 0x7F }),
        Example<Folrin::msg::Config> ("Folrin configuration",
                                      [] (auto& m)
                                      {
                                          // Six members are set in the inner record and value_2 in
                                          // the outer one; the zero byte at the end is a further
                                          // member left at zero.
                                          m.config.value_1 = 0.5f;
                                          m.config.value_2 = 1, m.config.value_3 = 2, m.config.value_4 = 3, m.config.value_5 = 4, m.config.value_6 = 5;
                                          m.value_2 = 6;
                                      },
                                      { 0xB9, 0x03, 0xB9, 0x06, 0x88, 0x00, 0x00, 0x00, 0x3F, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x00 }),
        Example<Folrin::msg::audio::Diagnostic> ("Folrin diagnostic", [] (auto& m) { m.value_1 = 1; m.value_2 = 128; m.value_3 = 65536; },
                                                 { 0xB9, 0x04, 0x01, 0x80, 0x80, 0x82, 0x00, 0x00, 0x01, 0x00, 0x00 }),
        Example<Folrin::msg::ui::Pushbutton> ("Folrin push button", [] (auto& m) { m.value_1 = 1; m.value_2 = 300; },
                                              { 0xB9, 0x02, 0x01, 0x81, 0x2C, 0x01 }),

        // device code 199 ------------------------------------------------------------
        Constructed<Hestor::msg::SwapPresets> ("swap presets 300 and 5", { 0xB9, 0x02, 0x81, 0x2C, 0x01, 0x05 }, 300, 5),
        Constructed<Bovin::msg::PresetRequest> ("Hestor preset base request 2, 300", { 0xB9, 0x04, 0x0B, 0x02, 0x81, 0x2C, 0x01, 0x00 },
                                                Hestor::msg::presetRequestId, 0x0B, 2, 300, false),
        Constructed<Bovin::msg::PresetRequest> ("Hestor inclusive preset request: only the low bits of the parameters travel",
                                                { 0xB9, 0x04, 0x0B, 0x02, 0x81, 0x2C, 0x01, 0x01 }, Hestor::msg::presetRequestId, 0x0B, 0x302, 0x1012C, true),
        Example<Hestor::msg::test::GpioOutRaw> ("GPIO out: always 6 bytes", [] (auto& m) { m.value = { 0xAB, 0xCD }; },
                                                { 0xB9, 0x01, 0xBC, 0x02, 0xAB, 0xCD }),
        Example<Hestor::msg::test::GpioInRaw> ("GPIO in", [] (auto& m) { m.value = { 1, 2, 3, 4 }; }, { 0xB9, 0x01, 0xBC, 0x04, 0x01, 0x02, 0x03, 0x04 }),
        Example<Hestor::msg::test::AdcRaw> ("raw ADC: six little-endian words",
                                            [] (auto& m) { m.value = { 0x01020304, 0, 0, 0, 0, 0xFFFFFFFF }; },
                                            Join ({ { 0xB9, 0x01, 0xBC, 0x18, 0x04, 0x03, 0x02, 0x01 }, Zeros (16), { 0xFF, 0xFF, 0xFF, 0xFF } })),
        Example<Hestor::msg::CurrentMode> ("current mode 3", [] (auto& m) { m.value = 3; }, { 0xB9, 0x01, 0x03 }),
        Example<Hestor::msg::UsbRecordSource> ("USB record source 200", [] (auto& m) { m.value = 200; }, { 0xB9, 0x01, 0x80, 0xC8 }),
        Example<Hestor::msg::audio::Bypass> ("Hestor bypass on", [] (auto& m) { m.value = true; }, { 0xB9, 0x01, 0x01 }),
        Example<Hestor::msg::ActivePreset> ("active preset 70,000", [] (auto& m) { m.preset = 70000; }, { 0xB9, 0x01, 0x82, 0x70, 0x11, 0x01, 0x00 }),
        Example<Hestor::msg::audio::InputLevel> ("input level", [] (auto& m) { m.value_1 = 1.0f; m.value_2 = -1.0f; },
                                                 Join ({ { 0xB9, 0x02 }, F32 (1.0f), F32 (-1.0f) })),
        Example<Hestor::msg::ui::Led> ("Hestor LED pattern", setHestorLed, HestorLedBytes()),
        Example<Hestor::msg::ui::UiState> ("Hestor UI state",
                                           [] (auto& m)
                                           {
                                               // Only the first of two switches is set, with state
                                               // 300 in the 16-bit form; the second goes out as
                                               // zeros.
                                               m.switches[0].id = Hestor::msg::ui::SwitchId { 1 };
                                               m.switches[0].state = 300;
                                               m.potentiometers = { 0.5f, 0.0f, 0.0f, 1.0f };
                                           },
                                           Join ({ { 0xB9, 0x02, 0xBA, 0x02, 0xB9, 0x02, 0x01, 0x81, 0x2C, 0x01, 0xB9, 0x02, 0x00, 0x00, 0xBA, 0x04 },
                                                   F32 (0.5f), F32 (0.0f), F32 (0.0f), F32 (1.0f) })),
        Example<Hestor::msg::GlobalSettings> ("Hestor settings",
                                              [] (auto& m)
                                              {
                                                  auto& s = m.settings;
                                                  s.value_1 = 1.0f;
                                                  s.value_2 = 0.5f;
                                                  s.value_3 = 1, s.value_4 = 2, s.value_5 = 3;
                                                  // Twenty triplets, each {i, i, i}, which the
                                                  // expected bytes rebuild with the same loop.
                                                  for (std::uint8_t i = 0; i < 20; ++i)
                                                      s.value_6[i] = { i, i, i };
                                                  // The three 16-bit words go out as a six-byte block,
                                                  // each word low byte first, as the expected bytes
                                                  // show.
                                                  s.value_7 = { 0x0102, 0x0304, 0x0506 };
                                                  s.value_8 = true;
                                                  s.value_9 = 4;
                                                  // 300 takes the 16-bit form; the final zero byte is
                                                  // a member left unset.
                                                  s.value_10 = 300;
                                              },
                                              [] {
                                                  // Mirrors value_6: the array head, then twenty
                                                  // three-member records.
                                                  Bytes triplets = { 0xBA, 0x14 };
                                                  for (std::uint8_t i = 0; i < 20; ++i)
                                                      triplets.insert (triplets.end(), { 0xB9, 0x03, i, i, i });
                                                  return Join ({ { 0xB9, 0x01, 0xB9, 0x0B }, F32 (1.0f), F32 (0.5f), { 0x01, 0x02, 0x03 }, triplets,
                                                                 { 0xBC, 0x06, 0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x01, 0x04, 0x81, 0x2C, 0x01, 0x00 } });
                                              }()),
        Example<Hestor::msg::Preset> ("Hestor preset, all zero: 29,331 bytes", leaveZero,
                                      Join ({ { 0xB9, 0x03, 0x00, 0x00, 0xB9, 0x04 }, EmptyPresetBaseDataBytes(), EmptyPresetSlotBytes(), { 0x00 },
                                              EmptyPresetSlotBytes() })),
        Example<Hestor::msg::PresetBase> ("Hestor preset base, all zero: 1,180 bytes", leaveZero,
                                          Join ({ { 0xB9, 0x03, 0x00, 0x00 }, EmptyPresetBaseDataBytes() })),

        // device codes 129 and 125 ---------------------------------------------------
        Example<Bovin::msg::ui::Led> ("Bovin LED",
                                      [] (auto& m)
                                      {
                                          // Unlike the Cadrin LED there is no value_3, and the
                                          // quad stays zero; only the int beside it is set to -1.
                                          m.value_1 = 1;
                                          m.triplet = { 255, 0, 0 };
                                          m.quad_and_int.value = -1;
                                      },
                                      { 0xB9, 0x03, 0x01, 0xB9, 0x03, 0x80, 0xFF, 0x00, 0x00, 0xB9, 0x02, 0xB9, 0x04, 0x00, 0x00, 0x00, 0x00, 0xFF }),
        Example<Bovin::msg::audio::Routing> ("routing",
                                             [] (auto& m)
                                             {
                                                 using Route = Bovin::msg::audio::Route;
                                                 // Two inputs and four outputs; RefusedInputs checks
                                                 // that three inputs are refused.
                                                 m.value_1 = { Route { 1 }, Route { 2 } };
                                                 m.value_2 = { Route { 3 }, Route { 4 }, Route { 5 }, Route { 6 } };
                                             },
                                             { 0xB9, 0x02, 0xBA, 0x02, 0x01, 0x02, 0xBA, 0x04, 0x03, 0x04, 0x05, 0x06 }),
        Example<Bovin::msg::audio::AudioVolume> ("audio volume", [] (auto& m) { m.value_1 = 1; m.value_2 = 2; m.value_3 = 0.5f; },
                                                 { 0xB9, 0x03, 0x01, 0x02, 0x88, 0x00, 0x00, 0x00, 0x3F }),
        Constructed<Bovin::msg::PresetRequest> ("Bovin inclusive preset request 2, 300", { 0xB9, 0x04, 0x10, 0x02, 0x81, 0x2C, 0x01, 0x01 },
                                                Bovin::msg::PresetRequest::id, 0x10, 2, 300, true),
        Example<Bovin::msg::DisplayText> ("display text: all 64 bytes travel",
                                          [] (auto& m)
                                          {
                                              m.text[0] = 'H';
                                              m.text[1] = 'i';
                                              // All 64 bytes are sent whatever the text holds, so
                                              // the byte at index 63 appears in the encoding.
                                              m.text[63] = 0x7E;   // a byte past the end of the text
                                              m.value_2 = 1, m.value_3 = 2, m.value_4 = 3;
                                              m.value_5 = { 4, 5, 6 };
                                          },
                                          Join ({ { 0xB9, 0x05, 0xBC, 0x40, 'H', 'i' }, Zeros (61), { 0x7E, 0x01, 0x02, 0x03, 0xB9, 0x03, 0x04, 0x05, 0x06 } })),
        Example<Bovin::msg::GlobalSettings> ("Bovin settings",
                                             [] (auto& m)
                                             {
                                                 // value_1 holds 17 floats and texts holds 50
                                                 // entries, each 64 bytes plus a length. Setting the
                                                 // last of each checks the end of both arrays.
                                                 m.settings.value_1[16] = 2.0f;
                                                 m.settings.texts[49].chars[0] = 'A';
                                                 m.settings.texts[49].length = 1;
                                             },
                                             Join ({ { 0xB9, 0x01, 0xB9, 0x02, 0xBA, 0x11 }, Repeat (F32 (0.0f), 16), F32 (2.0f), { 0xBA, 0x32 },
                                                     Repeat (Join ({ { 0xB9, 0x02, 0xBC, 0x40 }, Zeros (64), { 0x00 } }), 49),
                                                     { 0xB9, 0x02, 0xBC, 0x40, 'A' }, Zeros (63), { 0x01 } })),
        Example<Bovin::msg::ExtControllerRaw> ("external controller", [] (auto& m) { m.value = { 0x01020304, 5 }; },
                                               { 0xB9, 0x01, 0xBC, 0x08, 0x04, 0x03, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00 }),
        Example<Bovin::msg::audio::BypassKind> ("bypass kind 2", [] (auto& m) { m.value = 2; }, { 0xB9, 0x01, 0x02 }),
        Example<Bovin::msg::audio::Bypass> ("Bovin bypass off", leaveZero, { 0xB9, 0x01, 0x00 }),
        Example<Bovin::msg::audio::GroundLift> ("ground lift on", [] (auto& m) { m.value = true; }, { 0xB9, 0x01, 0x01 }),
        Example<Bovin::msg::audio::DryWet> ("dry/wet 0.25", [] (auto& m) { m.value = 0.25f; }, { 0xB9, 0x01, 0x88, 0x00, 0x00, 0x80, 0x3E }),
        Example<Bovin::msg::PresetBase> ("Bovin preset base, all zero", leaveZero, Join ({ { 0xB9, 0x03, 0x00, 0x00 }, EmptyPresetBaseDataBytes() })),
        Example<Abrel::panel::msg::UiState> ("panel UI state",
                                             [] (auto& m)
                                             {
                                                 using Control = Abrel::panel::msg::Control;
                                                 // Control 128 is the only value above 127. value_2
                                                 // goes out as a 24-byte block of six 32-bit words,
                                                 // low byte first, so 0x01000000 ends in a 1.
                                                 m.value_1 = { Control { 0 }, Control { 1 }, Control { 2 }, Control { 3 }, Control { 4 }, Control { 128 } };
                                                 m.value_2 = { 1, 2, 3, 4, 5, 0x01000000 };
                                                 m.value_3[4] = -1.0f;
                                             },
                                             Join ({ { 0xB9, 0x03, 0xBA, 0x06, 0x00, 0x01, 0x02, 0x03, 0x04, 0x80, 0x80, 0xBC, 0x18 },
                                                     { 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 1 },
                                                     { 0xBA, 0x05 }, Repeat (F32 (0.0f), 4), F32 (-1.0f) })),
    };
}

//==============================================================================
/** Input that a reader must refuse with the given status. */
struct RefusedInput
{
    std::string name;
    Bytes input;
    // The status Decode must return; any other result fails the test.
    ErrorStatus::Code expected;
    // Decodes into a fresh zero-filled message each time, so no earlier input affects the result.
    std::function<ErrorStatus (const Bytes&)> decode;
};

// Ties the input to the message type whose reader must refuse it.
template <typename T>
RefusedInput Refused (std::string name, Bytes input, ErrorStatus::Code expected)
{
    return { std::move (name), std::move (input), expected,
             [] (const Bytes& bytes)
             {
                 auto target = MakeMessage<T>();
                 // Called without a consumed pointer; only the status is checked.
                 return Decode (bytes, *target);
             } };
}

// The encoding of an all-zero message. It is the base for edited inputs, so large layouts such as
// the assets and the preset need not be spelled out.
template <typename T>
Bytes EncodedZero()
{
    return Encode (*MakeMessage<T>());
}

std::vector<RefusedInput> RefusedInputs()
{
    // Built once and shared by the cases that edit the same bytes.
    const auto cadrinSettings = CadrinSettingsBytes();
    const auto hestorLed = HestorLedBytes();
    // A 63-byte fixed text, one short of the 64 bytes each Bovin settings text holds.
    const auto text63 = Join ({ { 0xB9, 0x02, 0xBC, 0x3F }, Zeros (63), { 0x00 } });

    // Cases are grouped by the status they expect. In the last group a count or length of 2^64 - 1
    // must be refused as an invalid length, not read as a request for more input.
    return {
        // member counts
        Refused<Cadrin::msg::device::SystemState> ("Dolvek system state read by the 137-139 reader", dolvekSystemStateBytes, ErrorStatus::InvalidMemberCount),
        Refused<Gavet::msg::device::SystemState> ("Dolvek system state read by the 191 reader", dolvekSystemStateBytes, ErrorStatus::InvalidMemberCount),
        Refused<Dolvek::msg::device::GlobalSettings> ("Dolvek settings with 13 members", cadrinSettings, ErrorStatus::InvalidMemberCount),
        Refused<Folrin::msg::Config> ("Folrin configuration record of 5 members",
                                      { 0xB9, 0x03, 0xB9, 0x05, 0x88, 0x00, 0x00, 0x00, 0x3F, 0x01, 0x02, 0x03, 0x04, 0x06, 0x00 },
                                      ErrorStatus::InvalidMemberCount),
        Refused<Hestor::msg::ui::Led> ("LED pattern entry of 4 members", { 0xB9, 0x02, 0x01, 0xB9, 0x04, 0xBA, 0x08, 0xB9, 0x04 }, ErrorStatus::InvalidMemberCount),
        Refused<Bovin::msg::ui::Led> ("Bovin LED quad of 3 members", { 0xB9, 0x03, 0x01, 0xB9, 0x03, 0x00, 0x00, 0x00, 0xB9, 0x02, 0xB9, 0x03 },
                                      ErrorStatus::InvalidMemberCount),
        Refused<Cadrin::msg::device::Identify> ("identify with a member", { 0xB9, 0x01, 0x00 }, ErrorStatus::InvalidMemberCount),
        Refused<Bovin::msg::GlobalSettings> ("settings text of 3 members", Join ({ { 0xB9, 0x01, 0xB9, 0x02, 0xBA, 0x11 }, Repeat (F32 (0.0f), 17), { 0xBA, 0x32, 0xB9, 0x03 } }),
                                             ErrorStatus::InvalidMemberCount),

        // array counts and block lengths
        Refused<Cadrin::msg::ui::UiState> ("137-139 UI state with 5 switches", { 0xB9, 0x02, 0xBA, 0x05, 0x00, 0x01, 0x00, 0x80, 0xC8, 0x01 },
                                           ErrorStatus::InvalidContainerLength),
        Refused<Gavet::msg::ui::UiState> ("191 UI state with 9 switches", Join ({ { 0xB9, 0x02, 0xBA, 0x09 }, Zeros (9) }), ErrorStatus::InvalidContainerLength),
        Refused<Cadrin::msg::device::GlobalSettings> ("remote-button block of 5 bytes", ReplaceFirst (cadrinSettings, { 0xBC, 0x04 }, { 0xBC, 0x05 }),
                                                      ErrorStatus::InvalidContainerLength),
        Refused<Cadrin::msg::audio::DspAsset> ("DSP asset of 8,192 floats",
                                               ReplaceFirst (EncodedZero<Cadrin::msg::audio::DspAsset>(), { 0xBA, 0x81, 0x01, 0x20 }, { 0xBA, 0x81, 0x00, 0x20 }),
                                               ErrorStatus::InvalidContainerLength),
        Refused<Esmar::msg::DspAsset> ("Esmar DSP asset table of 16,383 floats",
                                       ReplaceFirst (EncodedZero<Esmar::msg::DspAsset>(), { 0xBA, 0x81, 0x00, 0x40 }, { 0xBA, 0x81, 0xFF, 0x3F }),
                                       ErrorStatus::InvalidContainerLength),
        Refused<Esmar::msg::DspAsset> ("Esmar DSP asset of 3 tables", ReplaceFirst (EncodedZero<Esmar::msg::DspAsset>(), { 0xBA, 0x02 }, { 0xBA, 0x03 }),
                                       ErrorStatus::InvalidContainerLength),
        Refused<Esmar::msg::AssetData> ("asset data block 9 of 255 bytes",
                                        ReplaceFirst (EncodedZero<Esmar::msg::AssetData>(), { 0xBC, 0x81, 0x00, 0x01 }, { 0xBC, 0x80, 0xFF }),
                                        ErrorStatus::InvalidContainerLength),
        Refused<Esmar::msg::audio::Meters> ("meters of 3 floats", Join ({ { 0xB9, 0x02, 0x02, 0xBA, 0x03 }, Repeat (F32 (0.0f), 3) }),
                                            ErrorStatus::InvalidContainerLength),
        Refused<Esmar::msg::device::GlobalSettings> ("Esmar settings block of 31 bytes",
                                                     Join ({ { 0xB9, 0x01, 0xB9, 0x07, 0x00, 0x00, 0x00, 0x00 }, F32 (0.0f), { 0xBC, 0x1F }, Zeros (31), { 0x00 } }),
                                                     ErrorStatus::InvalidContainerLength),
        Refused<Hestor::msg::ui::Led> ("LED pattern of 9 entries", { 0xB9, 0x02, 0x01, 0xB9, 0x04, 0xBA, 0x09 }, ErrorStatus::InvalidContainerLength),
        Refused<Hestor::msg::ui::UiState> ("Hestor UI state with 3 switches", { 0xB9, 0x02, 0xBA, 0x03 }, ErrorStatus::InvalidContainerLength),
        Refused<Hestor::msg::ui::UiState> ("Hestor UI state with 5 potentiometers",
                                           { 0xB9, 0x02, 0xBA, 0x02, 0xB9, 0x02, 0x00, 0x00, 0xB9, 0x02, 0x00, 0x00, 0xBA, 0x05 },
                                           ErrorStatus::InvalidContainerLength),
        Refused<Hestor::msg::Preset> ("preset slot block of 13,767 bytes",
                                      ReplaceFirst (EncodedZero<Hestor::msg::Preset>(), { 0xBC, 0x81, 0xC8, 0x35 }, { 0xBC, 0x81, 0xC7, 0x35 }),
                                      ErrorStatus::InvalidContainerLength),
        Refused<Hestor::msg::PresetBase> ("fixed text of 32 bytes where 33 belong", ReplaceFirst (EncodedZero<Hestor::msg::PresetBase>(), { 0xBC, 0x21 }, { 0xBC, 0x20 }),
                                          ErrorStatus::InvalidContainerLength),
        Refused<Bovin::msg::GlobalSettings> ("Bovin settings of 49 texts", Join ({ { 0xB9, 0x01, 0xB9, 0x02, 0xBA, 0x11 }, Repeat (F32 (0.0f), 17), { 0xBA, 0x31 } }),
                                             ErrorStatus::InvalidContainerLength),
        Refused<Bovin::msg::GlobalSettings> ("Bovin settings text of 63 bytes",
                                             Join ({ { 0xB9, 0x01, 0xB9, 0x02, 0xBA, 0x11 }, Repeat (F32 (0.0f), 17), { 0xBA, 0x32 }, text63 }),
                                             ErrorStatus::InvalidContainerLength),
        Refused<Bovin::msg::GlobalSettings> ("Bovin settings of 16 floats", { 0xB9, 0x01, 0xB9, 0x02, 0xBA, 0x10 }, ErrorStatus::InvalidContainerLength),
        Refused<Bovin::msg::audio::Routing> ("routing with 3 inputs", { 0xB9, 0x02, 0xBA, 0x03, 0x01, 0x02, 0x03 }, ErrorStatus::InvalidContainerLength),
        Refused<Bovin::msg::DisplayText> ("display text of 63 bytes", Join ({ { 0xB9, 0x05, 0xBC, 0x3F }, Zeros (63) }), ErrorStatus::InvalidContainerLength),
        Refused<Bovin::msg::ExtControllerRaw> ("external controller block of 7 bytes", Join ({ { 0xB9, 0x01, 0xBC, 0x07 }, Zeros (7) }),
                                               ErrorStatus::InvalidContainerLength),
        Refused<Abrel::panel::msg::UiState> ("panel with 5 controls", Join ({ { 0xB9, 0x03, 0xBA, 0x05 }, Zeros (5) }), ErrorStatus::InvalidContainerLength),
        Refused<Abrel::panel::msg::UiState> ("panel block of 20 bytes", Join ({ { 0xB9, 0x03, 0xBA, 0x06 }, Zeros (6), { 0xBC, 0x14 }, Zeros (20) }),
                                             ErrorStatus::InvalidContainerLength),
        Refused<Abrel::panel::msg::UiState> ("panel with 4 floats", Join ({ { 0xB9, 0x03, 0xBA, 0x06 }, Zeros (6), { 0xBC, 0x18 }, Zeros (24), { 0xBA, 0x04 } }),
                                             ErrorStatus::InvalidContainerLength),

        // forms the member's type does not accept
        Refused<Folrin::msg::ui::Encoder> ("signed encoder given an unsigned prefix", { 0xB9, 0x01, 0x80, 0x05 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Folrin::msg::ui::Encoder> ("int8 encoder given the int16 form", { 0xB9, 0x01, 0x85, 0x00, 0x01 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Bovin::msg::ui::Led> ("Bovin LED int32 given an unsigned prefix",
                                      { 0xB9, 0x03, 0x01, 0xB9, 0x03, 0x00, 0x00, 0x00, 0xB9, 0x02, 0xB9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x82, 0x01, 0x00, 0x00, 0x00 },
                                      ErrorStatus::UnexpectedEncodingType),
        Refused<Cadrin::msg::audio::AudioMuteDim> ("mute byte 0x02", { 0xB9, 0x02, 0x02, 0x00 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Gavet::msg::audio::AudioMuteDim> ("dim byte 0x80 0x01", { 0xB9, 0x02, 0x00, 0x80, 0x01 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Hestor::msg::audio::Bypass> ("bypass byte 0x02", { 0xB9, 0x01, 0x02 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Cadrin::msg::audio::AudioLevel> ("level without the float prefix", { 0xB9, 0x01, 0x00 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Bovin::msg::audio::DryWet> ("dry/wet as a 64-bit float", { 0xB9, 0x01, 0x89, 0, 0, 0, 0, 0, 0, 0, 0 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Hestor::msg::ui::Led> ("LED pattern int16 in the int32 form", ReplaceFirst (hestorLed, { 0xFF, 0x09 }, { 0x86, 0xFF, 0xFF, 0xFF, 0xFF, 0x09 }),
                                       ErrorStatus::UnexpectedEncodingType),
        Refused<Hestor::msg::ui::UiState> ("switch id 0x81", { 0xB9, 0x02, 0xBA, 0x02, 0xB9, 0x02, 0x81, 0x01, 0x00 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Bovin::msg::audio::Routing> ("routing value 0x81", { 0xB9, 0x02, 0xBA, 0x02, 0x81, 0x01, 0x00 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Hestor::msg::ActivePreset> ("uint32 in the 64-bit form", { 0xB9, 0x01, 0x83, 0x01, 0, 0, 0, 0, 0, 0, 0 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Hestor::msg::PresetBase> ("text length in the 64-bit form",
                                          Join ({ { 0xB9, 0x03, 0x00, 0x00, 0xB9, 0x04, 0xB9, 0x02, 0xBC, 0x21 }, Zeros (33), { 0x83, 0x01, 0, 0, 0, 0, 0, 0, 0 } }),
                                          ErrorStatus::UnexpectedEncodingType),
        Refused<Hestor::msg::SwapPresets> ("uint16 in the 32-bit form", { 0xB9, 0x02, 0x82, 0x01, 0x00, 0x00, 0x00, 0x05 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Cadrin::msg::audio::CalibrationCommand> ("command as a negative fixed integer", { 0xB9, 0x02, 0xFF, 0x00 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Cadrin::msg::device::GlobalSettings> ("an array where the structure belongs", { 0xBA, 0x01 }, ErrorStatus::UnexpectedEncodingType),
        Refused<Cadrin::msg::device::GlobalSettings> ("settings block as an array", ReplaceFirst (cadrinSettings, { 0xBC, 0x04 }, { 0xBA, 0x04 }),
                                                      ErrorStatus::UnexpectedEncodingType),
        Refused<Esmar::msg::DspAsset> ("a float of the tables without its prefix",
                                       ReplaceFirst (EncodedZero<Esmar::msg::DspAsset>(), { 0x88, 0, 0, 0, 0, 0x88 }, { 0x88, 0, 0, 0, 0, 0x00 }),
                                       ErrorStatus::UnexpectedEncodingType),

        // counts and lengths that run past the input
        Refused<Cadrin::msg::audio::DspAsset> ("DSP asset whose floats stop early", Join ({ { 0xB9, 0x01, 0xB9, 0x03, 0x01, 0x00, 0xBA, 0x81, 0x01, 0x20 }, F32 (1.0f) }),
                                               ErrorStatus::ReadLimitReached),
        Refused<Hestor::msg::test::AdcRaw> ("block shorter than its length", Join ({ { 0xB9, 0x01, 0xBC, 0x18 }, Zeros (23) }), ErrorStatus::ReadLimitReached),
        Refused<Bovin::msg::GlobalSettings> ("a count of 2^64 - 1 reads nothing past the input", { 0xB9, 0x01, 0xB9, 0x02, 0xBA, 0x83, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF },
                                             ErrorStatus::InvalidContainerLength),
        Refused<Esmar::msg::AssetData> ("a block length of 2^64 - 1", Join ({ { 0xB9, 0x01, 0xB9, 0x0C, 0x00, 0, 0, 0, 0, 0, 0, 0xBC, 0x83 }, Repeat ({ 0xFF }, 8) }),
                                        ErrorStatus::InvalidContainerLength),
    };
}
} // namespace

//==============================================================================
TEST (DeviceMessages, EveryWireExampleEncodesToItsBytesAndBack)
{
    // WireExamples builds every example, the Esmar asset included, so it is called once for the
    // whole loop.
    for (const auto& example : WireExamples())
    {
        SCOPED_TRACE (example.name);
        // An empty expected buffer would mean the table itself is wrong, so the example stops
        // here.
        ASSERT_FALSE (example.expected.empty());

        const auto encoded = example.encode();
        EXPECT_EQ (encoded.size(), example.expected.size());
        // EXPECT_TRUE on == keeps gtest from printing both vectors on failure, and for the Esmar
        // asset each holds 163,861 bytes.
        EXPECT_TRUE (encoded == example.expected) << "the encoding differs from the expected bytes";
        // The size comes from the message alone and must agree with what the encoder wrote.
        EXPECT_EQ (example.size(), example.expected.size());

        bool sameImage = false;
        std::size_t consumed = 0;
        // Decoding the expected bytes must succeed, consume all of them and rebuild the message
        // image exactly.
        EXPECT_EQ (example.decode (example.expected, sameImage, consumed), ErrorStatus::NoError);
        EXPECT_EQ (consumed, example.expected.size());
        EXPECT_TRUE (sameImage) << "decoding the expected bytes gives another value";
    }
}

// Every prefix shorter than the full encoding must end in ReadLimitReached; no cut may read as a
// complete message.
TEST (DeviceMessages, EveryTruncationOfEveryWireExampleIsRefused)
{
    for (const auto& example : WireExamples())
    {
        SCOPED_TRACE (example.name);

        // TruncationPoints gives every cut up to 4,096 bytes. For the 163,861-byte Esmar asset it
        // keeps 256 cuts at each end, plus every 640th cut between.
        for (const auto cut : TruncationPoints (example.expected.size()))
        {
            std::size_t consumed = 0;
            const Bytes truncated (example.expected.begin(), example.expected.begin() + static_cast<long> (cut));
            // decodeOnly reuses one target, so this loop makes no message per cut.
            ASSERT_EQ (example.decodeOnly (truncated, consumed), ErrorStatus::ReadLimitReached) << "cut at " << cut;
            // consumed must not pass the cut, so the reader counted no bytes beyond its input.
            ASSERT_LE (consumed, cut);
        }
    }
}

TEST (DeviceMessages, ReadersRefuseWhatTheLayoutDoesNotAllow)
{
    for (const auto& c : RefusedInputs())
    {
        SCOPED_TRACE (c.name);
        // A failed build shows as an empty input, either from ReplaceFirst missing its pattern or
        // from the table itself.
        ASSERT_FALSE (c.input.empty()) << "the test input could not be built";
        // Only the status is compared; how much of the target was written before the refusal is
        // not checked here.
        EXPECT_EQ (c.decode (c.input), c.expected);
    }
}

TEST (DeviceMessages, SizesFollowTheIntegerValues)
{
    using Mode = MemberFiller::Mode;

    // Each case pairs a size from Encoding<T>::Size with the count it must equal.
    struct Case
    {
        const char* name;
        std::size_t actual;
        std::size_t expected;
    };

    // active_preset 127 and a timeout of 120 keep every integer below 128, giving the 103 bytes of
    // CadrinSettingsBytes. The widest fill makes each of the four integer fields one byte longer,
    // hence 107.
    const auto smallBytes = Made<Cadrin::msg::device::GlobalSettings> ([] (auto& m) { m.settings.active_preset = 127; m.settings.auto_standby_timeout_min = 120; });
    // Index 127 keeps one byte and value32 takes five: 40,979 bytes, as CadrinDspAssetBytes
    // counts.
    const auto widestAsset = Made<Cadrin::msg::audio::DspAsset> ([] (auto& m) { m.asset.index = 127; m.asset.value32 = 0xFFFFFFFF; });
    // 70,000 also needs the five-byte form, so the Gavet asset has the same size.
    const auto widestGavetAsset = Made<Gavet::msg::audio::DspAsset> ([] (auto& m) { m.asset.index = 3; m.asset.value32 = 70000; });

    // The all-zero asset, 40,975 bytes, is four less because value32 takes one byte. Presets range
    // from 29,331 bytes all zero to 29,452 at the widest, for Hestor and Bovin alike.
    const Case cases[] = {
        { "Cadrin settings with byte fields below 128", Encoding<Cadrin::msg::device::GlobalSettings>::Size (*smallBytes), 103 },
        { "Cadrin settings, widest", Encoding<Cadrin::msg::device::GlobalSettings>::Size (*MakeFilled<Cadrin::msg::device::GlobalSettings> (1, Mode::widest)), 107 },
        { "DSP asset, index below 128 and widest word", Encoding<Cadrin::msg::audio::DspAsset>::Size (*widestAsset), 40979 },
        { "Gavet DSP asset, index below 128 and widest word", Encoding<Gavet::msg::audio::DspAsset>::Size (*widestGavetAsset), 40979 },
        { "DSP asset, all zero", Encoding<Dolvek::msg::audio::DspAsset>::Size (*MakeMessage<Dolvek::msg::audio::DspAsset>()), 40975 },
        { "Esmar DSP asset, widest", Encoding<Esmar::msg::DspAsset>::Size (*MakeFilled<Esmar::msg::DspAsset> (1, Mode::widest)), 163869 },
        { "Esmar DSP asset, all zero", Encoding<Esmar::msg::DspAsset>::Size (*MakeMessage<Esmar::msg::DspAsset>()), 163857 },
        { "Esmar settings, all zero", Encoding<Esmar::msg::device::GlobalSettings>::Size (*MakeMessage<Esmar::msg::device::GlobalSettings>()), 48 },
        { "Hestor preset, all zero", Encoding<Hestor::msg::Preset>::Size (*MakeMessage<Hestor::msg::Preset>()), 29331 },
        { "Hestor preset, widest", Encoding<Hestor::msg::Preset>::Size (*MakeFilled<Hestor::msg::Preset> (1, Mode::widest)), 29452 },
        { "Bovin preset, all zero", Encoding<Bovin::msg::Preset>::Size (*MakeMessage<Bovin::msg::Preset>()), 29331 },
        { "Bovin preset, widest", Encoding<Bovin::msg::Preset>::Size (*MakeFilled<Bovin::msg::Preset> (2, Mode::widest)), 29452 },
        { "preset base, all zero", Encoding<Hestor::msg::PresetBase>::Size (*MakeMessage<Hestor::msg::PresetBase>()), 1180 },
        { "preset base, widest", Encoding<Bovin::msg::PresetBase>::Size (*MakeFilled<Bovin::msg::PresetBase> (1, Mode::widest)), 1239 },
    };

    // The name of a failing case is streamed with the failure.
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name;

    // Random values stay within the range as well.
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        // Twenty random fills must stay between the all-zero and the widest sizes, which tests
        // both bounds of the table above.
        const auto preset = Encoding<Hestor::msg::Preset>::Size (*MakeFilled<Hestor::msg::Preset> (seed));
        EXPECT_GE (preset, 29331u);
        EXPECT_LE (preset, 29452u);
    }
}

// These are forms the encoder does not produce for these values: negative fixed integers, prefixed
// forms for small values, and forms wider than needed.
TEST (DeviceMessages, ReadersAcceptEveryFormOfTheirType)
{
    // The LED pattern's int16 as a negative fixed integer, 0x84 and 0x85; its uint64 as 0x83.
    for (const auto& [tail, value] : std::vector<std::pair<Bytes, std::int16_t>> { { { 0xFF }, -1 },
                                                                                     { { 0x84, 0x80 }, -128 },
                                                                                     { { 0x85, 0x00, 0x80 }, -32768 },
                                                                                     { { 0x85, 0x2C, 0x01 }, 300 } })
    {
        // A fresh message for each tail, so no value carries over from the previous form.
        auto led = MakeMessage<Hestor::msg::ui::Led>();
        // Only the bytes of value_3 are replaced; the 0x09 of value_4 is put back after the tail.
        ASSERT_EQ (Decode (ReplaceFirst (HestorLedBytes(), { 0xFF, 0x09 }, Join ({ tail, { 0x09 } })), *led), ErrorStatus::NoError);
        EXPECT_EQ (led->pattern.value_3, value);
        // value_2 still decoding to 2^40 shows the rest of the pattern was read as before.
        EXPECT_EQ (led->pattern.value_2, std::uint64_t { 1 } << 40);
    }

    // The Bovin LED int32 in the 32-bit form.
    auto bovinLed = MakeMessage<Bovin::msg::ui::Led>();
    // The most negative int32 in its 32-bit form is accepted, while RefusedInputs refuses an
    // unsigned prefix for the same member.
    ASSERT_EQ (Decode ({ 0xB9, 0x03, 0x01, 0xB9, 0x03, 0x00, 0x00, 0x00, 0xB9, 0x02, 0xB9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x86, 0x00, 0x00, 0x00, 0x80 }, *bovinLed),
               ErrorStatus::NoError);
    EXPECT_EQ (bovinLed->quad_and_int.value, std::numeric_limits<std::int32_t>::min());

    // Wider unsigned forms than needed, up to the type's own width.
    auto swap = MakeMessage<Hestor::msg::SwapPresets>();
    // Both members are uint16: an 8-bit form for 5 and a 16-bit form for 6 are accepted, while
    // RefusedInputs refuses the 32-bit form.
    ASSERT_EQ (Decode ({ 0xB9, 0x02, 0x80, 0x05, 0x81, 0x06, 0x00 }, *swap), ErrorStatus::NoError);
    EXPECT_EQ (swap->first, 5);
    EXPECT_EQ (swap->second, 6);

    // The encoder's int8 below -64 in the 0x84 form.
    auto encoder = MakeMessage<Folrin::msg::ui::Encoder>();
    // -128 is below -64, so it needs the 0x84 form; RefusedInputs refuses the int16 form for this
    // int8.
    ASSERT_EQ (Decode ({ 0xB9, 0x01, 0x84, 0x80 }, *encoder), ErrorStatus::NoError);
    EXPECT_EQ (encoder->value, -128);

    // A fixed text's length is taken as it comes, even past its block.
    FixedText<33> text;
    // The block holds 33 bytes but the length member says 40; the reader stores the length without
    // comparing the two.
    ASSERT_EQ (Decode (Join ({ { 0xB9, 0x02, 0xBC, 0x21, 'a', 'b' }, Zeros (31), { 0x28 } }), text), ErrorStatus::NoError);
    EXPECT_EQ (text.length, 40u);
    // The block's bytes still land in chars.
    EXPECT_EQ (text.chars[1], 'b');
}

TEST (DeviceMessages, DolvekSettingsTravelLowHighMid)
{
    auto settings = MakeMessage<Dolvek::msg::device::GlobalSettings>();
    // Only the two frequencies are set, so each five-byte float run occurs once, and std::search
    // finds the member itself.
    settings->settings.mid_filter.frequency = 500.0f;
    settings->settings.high_filter.frequency = 5000.0f;

    const auto bytes = Encode (*settings);
    const Bytes high = { 0x88, 0x00, 0x40, 0x9C, 0x45 };
    const Bytes mid = { 0x88, 0x00, 0x00, 0xFA, 0x43 };
    const auto highAt = std::search (bytes.begin(), bytes.end(), high.begin(), high.end());
    const auto midAt = std::search (bytes.begin(), bytes.end(), mid.begin(), mid.end());

    ASSERT_NE (highAt, bytes.end());
    ASSERT_NE (midAt, bytes.end());
    // Dolvek's writer puts the high filter first.
    EXPECT_LT (highAt, midAt) << "5000 Hz (the high filter) goes out before 500 Hz (the mid filter)";

    // The reader uses the same order: the filters come back where they were.
    auto decoded = MakeMessage<Dolvek::msg::device::GlobalSettings>();
    // The Dolvek reader must put each frequency back into its own member, not swap them.
    ASSERT_EQ (Decode (bytes, *decoded), ErrorStatus::NoError);
    EXPECT_EQ (decoded->settings.mid_filter.frequency, 500.0f);
    EXPECT_EQ (decoded->settings.high_filter.frequency, 5000.0f);

    // The other families keep memory order.
    auto gavet = MakeMessage<Gavet::msg::device::GlobalSettings>();
    gavet->settings.mid_filter.frequency = 500.0f;
    gavet->settings.high_filter.frequency = 5000.0f;
    const auto gavetBytes = Encode (*gavet);
    // For Gavet the high-filter run comes after the mid-filter run.
    EXPECT_GT (std::search (gavetBytes.begin(), gavetBytes.end(), high.begin(), high.end()),
               std::search (gavetBytes.begin(), gavetBytes.end(), mid.begin(), mid.end()));
}

TEST (DeviceMessages, IdsOfEachFamily)
{
    struct Case
    {
        const char* name;
        std::uint16_t made;
        std::uint16_t expected;
    };

    // Messages made with {} use their default constructors; the asset and preset types are made
    // through MakeMessage instead. The same numbers also name unrelated structures on other
    // models, so an id alone does not tell which message it is without the model.
    const Case cases[] = {
        // shared by the three managed families
        { "SystemState", Cadrin::msg::device::SystemState {}.message_id, 0x0100 },
        { "Dolvek SystemState", Dolvek::msg::device::SystemState {}.message_id, 0x0100 },
        { "GlobalSettings", Gavet::msg::device::GlobalSettings {}.message_id, 0x0101 },
        { "Led", Cadrin::msg::ui::Led {}.message_id, 0x0102 },
        { "CalibrationCommand", Dolvek::msg::audio::CalibrationCommand {}.message_id, 0x0105 },
        { "CalibrationState", Gavet::msg::audio::CalibrationState {}.message_id, 0x0106 },
        { "UiState", Gavet::msg::ui::UiState {}.message_id, 0x0107 },
        { "AudioControl", Cadrin::msg::audio::AudioControl {}.message_id, 0x0108 },
        { "AudioLevel", Cadrin::msg::audio::AudioLevel {}.message_id, 0x0109 },
        { "TrimSettings", Gavet::msg::device::TrimSettings {}.message_id, 0x010A },
        { "DspTweak", Gavet::msg::audio::DspTweak {}.message_id, 0x010B },
        // from 0x010C on, Gavet's ids are one above the others'
        { "Cadrin DspAsset", MakeMessage<Cadrin::msg::audio::DspAsset>()->message_id, 0x010C },
        { "Dolvek DspAsset", MakeMessage<Dolvek::msg::audio::DspAsset>()->message_id, 0x010C },
        { "Gavet DspAsset", MakeMessage<Gavet::msg::audio::DspAsset>()->message_id, 0x010D },
        { "Cadrin DspAssetRequest", Cadrin::msg::audio::DspAssetRequest {}.message_id, 0x010D },
        { "Dolvek DspAssetRequest", Dolvek::msg::audio::DspAssetRequest {}.message_id, 0x010D },
        { "Gavet DspAssetRequest", Gavet::msg::audio::DspAssetRequest {}.message_id, 0x010E },
        { "Cadrin Identify", Cadrin::msg::device::Identify {}.message_id, 0x010E },
        { "Dolvek Identify", Dolvek::msg::device::Identify {}.message_id, 0x010E },
        { "Gavet Identify", Gavet::msg::device::Identify {}.message_id, 0x010F },
        { "Cadrin AudioMuteDim", Cadrin::msg::audio::AudioMuteDim {}.message_id, 0x010F },
        { "Dolvek AudioMuteDim", Dolvek::msg::audio::AudioMuteDim {}.message_id, 0x010F },
        { "Gavet AudioMuteDim", Gavet::msg::audio::AudioMuteDim {}.message_id, 0x0110 },
        // the same ids name other structures on other models
        { "Esmar Led", Esmar::msg::device::Led {}.message_id, 0x0100 },
        { "Folrin Config", Folrin::msg::Config {}.message_id, 0x0100 },
        { "Folrin Led", Folrin::msg::ui::Led {}.message_id, 0x0109 },
        { "Esmar GlobalSettings", Esmar::msg::device::GlobalSettings {}.message_id, 0x0102 },
        { "Hestor UiState", Hestor::msg::ui::UiState {}.message_id, 0x0204 },
        { "Bovin PresetBase", MakeMessage<Bovin::msg::PresetBase>()->message_id, 0x0204 },
        { "Hestor Preset", MakeMessage<Hestor::msg::Preset>()->message_id, 0x0303 },
        { "Bovin Preset", MakeMessage<Bovin::msg::Preset>()->message_id, 0x0203 },
        { "Hestor GpioOutRaw", Hestor::msg::test::GpioOutRaw {}.message_id, 0x0402 },
        { "Bovin BypassKind", Bovin::msg::audio::BypassKind {}.message_id, 0x0402 },
        { "Hestor UsbRecordSource", Hestor::msg::UsbRecordSource {}.message_id, 0x0403 },
        { "Bovin Bypass", Bovin::msg::audio::Bypass {}.message_id, 0x0403 },
        { "Hestor Bypass", Hestor::msg::audio::Bypass {}.message_id, 0x0500 },
        { "Abrel UiState", Abrel::panel::msg::UiState {}.message_id, 0x0105 },
        { "Bovin PresetRequest", Bovin::msg::PresetRequest {}.message_id, 0x0200 },
        { "Hestor PresetRequest", Bovin::msg::PresetRequest (Hestor::msg::presetRequestId, 0x0B, 0, 0, false).message_id, 0x0300 },
    };

    // The case name is streamed so a failure shows which id differs.
    for (const auto& c : cases)
        EXPECT_EQ (c.made, c.expected) << c.name;
}

// The application overloads on each family's records and calibration commands, so the three
// families' instantiations must be distinct types.
static_assert (! std::is_same_v<Cadrin::DspAsset, Gavet::DspAsset> && ! std::is_same_v<Cadrin::DspAsset, Dolvek::DspAsset>);
static_assert (! std::is_same_v<Cadrin::msg::audio::CalibrationCommand::Command, Gavet::msg::audio::CalibrationCommand::Command>
               && ! std::is_same_v<Cadrin::msg::audio::CalibrationCommand::Command, Dolvek::msg::audio::CalibrationCommand::Command>);
// The command enum is one byte wide, like the single byte it takes in the calibration command
// example.
static_assert (sizeof (Cadrin::msg::audio::CalibrationCommand::Command) == 1);

TEST (DeviceMessages, ClearDataEmptiesTextsAndTouchesNothingElse)
{
    // A random fill with seed 5 gives the texts, floats and flags varied values that the clearing
    // can be seen to change or keep.
    const auto before = MakeFilled<Hestor::msg::Preset> (5);
    auto after = MakeMessage<Hestor::msg::Preset>();
    // memcpy copies the whole image, padding included, so the later SameImage comparison sees only
    // what ClearData changed.
    std::memcpy (after.get(), before.get(), sizeof (*after));

    Hestor::msg::Preset::ClearData (after->data);

    // What the clearing must leave, set by hand from the filled copy.
    auto expected = MakeMessage<Hestor::msg::Preset>();
    // expected starts as the same image and gets, by hand, only the changes ClearData may make.
    std::memcpy (expected.get(), before.get(), sizeof (*expected));

    // Emptying a text sets only its first char and its length; the remaining chars keep their
    // bytes.
    const auto empty = [] (auto& text)
    {
        text.chars[0] = 0;
        text.length = 0;
    };

    auto& base = expected->data.base;
    empty (base.text);
    auto& t = base.texts;
    // text_2 and text_13 are 11 and 65 bytes, unlike the 33-byte texts here, so their pointers
    // cannot join this list.
    for (auto* text : { &t.text_1, &t.text_3, &t.text_4, &t.text_5, &t.text_6, &t.text_7, &t.text_8, &t.text_9, &t.text_10, &t.text_11, &t.text_12 })
        empty (*text);
    empty (t.text_2);
    empty (t.text_13);

    // Each slot loses its text, value_3, the first three info members and six info texts.
    for (auto* slot : { &expected->data.slot_1, &expected->data.slot_2 })
    {
        empty (slot->text);
        slot->value_3 = 0;
        slot->info.value_1 = 0;
        slot->info.value_2 = false;
        slot->info.value_3 = 0;
        empty (slot->info.text_4);
        empty (slot->info.text_5);
        empty (slot->info.text_6);
        empty (slot->info.text_7);
        empty (slot->info.text_8);
        empty (slot->info.text_9);
    }

    // The flag between the slots is cleared as well.
    expected->data.value_3 = false;
    // Any further change made by ClearData shows as a difference here.
    EXPECT_TRUE (SameImage (*after, *expected));

    // Floats, blocks and the rest of each text's bytes keep their values.
    EXPECT_EQ (after->data.base.value_3, before->data.base.value_3);
    EXPECT_EQ (after->data.slot_2.value_4, before->data.slot_2.value_4);
    EXPECT_EQ (after->data.slot_1.value_1, before->data.slot_1.value_1);
    // chars[64] is the last byte of the 65-byte text_13, beyond the first char that the clearing
    // touches.
    EXPECT_EQ (after->data.base.texts.text_13.chars[64], before->data.base.texts.text_13.chars[64]);
    // value_1 and value_2 lie outside data, which is all that ClearData receives.
    EXPECT_EQ (after->value_1, before->value_1);
    EXPECT_EQ (after->value_2, before->value_2);

    // The base part's clearing empties its fourteen texts only, for both models.
    const auto baseBefore = MakeFilled<Bovin::msg::PresetBase> (6);
    auto baseAfter = MakeMessage<Bovin::msg::PresetBase>();
    std::memcpy (baseAfter.get(), baseBefore.get(), sizeof (*baseAfter));
    Bovin::msg::PresetBase::ClearData (baseAfter->data);

    auto baseExpected = MakeMessage<Bovin::msg::PresetBase>();
    std::memcpy (baseExpected.get(), baseBefore.get(), sizeof (*baseExpected));
    empty (baseExpected->data.text);
    auto& bt = baseExpected->data.texts;
    for (auto* text : { &bt.text_1, &bt.text_3, &bt.text_4, &bt.text_5, &bt.text_6, &bt.text_7, &bt.text_8, &bt.text_9, &bt.text_10, &bt.text_11, &bt.text_12 })
        empty (*text);
    empty (bt.text_2);
    empty (bt.text_13);
    // Any change beyond the fourteen texts shows as a difference in the images.
    EXPECT_TRUE (SameImage (*baseAfter, *baseExpected));
}

TEST (DeviceMessages, PresetNotificationPayloadWrittenInPiecesMatchesTheWriter)
{
    // The notification side writes the prefix and the member count itself, then the members.
    const auto preset = MakeFilled<Hestor::msg::PresetBase> (9);
    const auto whole = Encode (*preset);

    // 0x40000 bytes is far more than a preset base needs; its encoding runs from 1,180 to 1,239
    // bytes.
    std::vector<std::uint8_t> buffer (0x40000);
    // The Serializer is built from data, capacity and the current index, as in the round-trip
    // tests.
    Serializer serializer { buffer.data(), buffer.size(), 0 };
    // The prefix, then the member count, then WritePayload: any other order gives bytes that
    // differ from Encode.
    serializer.PutByte (Prefix::Structure);
    detail::WriteUnsigned (serializer, Encoding<Hestor::msg::PresetBase>::memberCount);
    Encoding<Hestor::msg::PresetBase>::WritePayload (serializer, *preset);

    // The pieces must take exactly as many bytes as Encode, and the same bytes.
    ASSERT_EQ (serializer.index, whole.size());
    EXPECT_TRUE (std::equal (whole.begin(), whole.end(), buffer.begin()));

    auto decoded = MakeMessage<Hestor::msg::PresetBase>();
    // Decoding only the written part shows that the piecewise payload is a complete message.
    ASSERT_EQ (Decode (Bytes (buffer.begin(), buffer.begin() + static_cast<long> (serializer.index)), *decoded), ErrorStatus::NoError);
    EXPECT_TRUE (SameImage (*preset, *decoded));
}

TEST (DeviceMessages, AFailedReadKeepsWhatItHadReadAndLeavesTheRest)
{
    auto settings = MakeMessage<Cadrin::msg::device::GlobalSettings>();
    // Setting remote_voice_button to 9s makes an untouched member visible after the failure.
    settings->settings.remote_voice_button = { 9, 9, 9, 9 };

    // Everything up to the second button block is fine; that block is 3 bytes long.
    const auto bytes = ReplaceFirst (CadrinSettingsBytes(), { 0xBC, 0x04, 0x04 }, { 0xBC, 0x03, 0x04 });
    // The shortened second block ends the read with InvalidContainerLength.
    ASSERT_EQ (Decode (bytes, *settings), ErrorStatus::InvalidContainerLength);
    // Members read before the failure keep their new values, since the read writes into the target
    // as it goes.
    EXPECT_EQ (settings->settings.dim_attenuation_db, -20.0f);
    EXPECT_EQ (settings->settings.remote_function_button[3], 3);
    // The failing block leaves all four bytes as they were.
    EXPECT_EQ (settings->settings.remote_voice_button[0], 9) << "the member that failed keeps its old value";
    // message_id stays 0x0101, the id MakeMessage gave, because reads write only the body.
    EXPECT_EQ (settings->message_id, 0x0101) << "the id is never touched by a read";
}
