/*
 * Holds the per-model tables that the middleware looks up by device code. Command tables map GET
 * and SET keys to command words built from a channel, the model's host code and a request id. Set
 * decode tables name the message type a SET payload is read as, routing tables say how an incoming
 * message id is handled, and the notification table maps notification codes to message kinds.
 * Every lookup picks the model by comparing the device code, with is_device_cadrin covering the
 * Cadrin family, and an unknown code gets an empty table, a null pointer or -1. All tables are
 * function-local statics built on first use, and returned pointers stay valid for the program's
 * life.
 */
#include "command_tables.h"

#include "common.h"

#include "DeviceMessages.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace cs = corvane::shared;

// The deleter is the kind's own destroy function, so the message is released by the same kind that
// made it.
message_ptr make_message (const message_kind& kind)
{
    return message_ptr (kind.make(), kind.destroy);
}

// A key that is absent gives a default entry, the same as a listed zero row.
get_entry command_tables::get_command (int key) const
{
    const auto found = get.find (key);
    return found != get.end() ? found->second : get_entry {};
}

// An absent key gives 0, the same word as a listed zero row.
std::uint32_t command_tables::set_command (int key) const
{
    const auto found = set.find (key);
    return found != set.end() ? found->second : 0u;
}

namespace
{
//==============================================================================
// Command tables as the models define them: {key, channel, request id[, reply id]}.

struct get_row
{
    // The SET or GET key that callers use; one key may appear once per model.
    int key;
    // Channel, request id and reply id all zero mark a key that is listed but has no command.
    std::uint8_t channel;
    std::uint16_t request_id;
    std::uint16_t reply_id;
};

struct set_row
{
    int key;
    std::uint8_t channel;
    std::uint16_t request_id;
};

struct model_commands
{
    // The host code put into every command word of the model; it equals what host_code_of returns
    // for the same device codes, and the two are kept in separate places.
    std::uint8_t host;
    std::vector<get_row> get;
    std::vector<set_row> set;
};

// The base for Gavet as well; its zero rows list keys 9, 11, 12, 14 and 15 without a command.
const std::vector<get_row> cadrinGet {
    { 0, 1, 0, 0x0002 },   { 3, 1, 0, 0x0001 },   { 4, 3, 0, 0x0101 },         { 5, 3, 0, 0x0100 },  { 6, 3, 0, 0x0106 },
    { 7, 3, 0, 0x010A },   { 8, 5, 0x010D, 0x010C }, { 10, 7, 0, 0x0107 },     { 16, 3, 0, 0x010F },
    { 9, 0, 0, 0 },        { 11, 0, 0, 0 },       { 12, 0, 0, 0 },             { 14, 0, 0, 0 },      { 15, 0, 0, 0 },
};

const std::vector<set_row> cadrinSet {
    { 0, 1, 0x0001 }, { 1, 3, 0x0101 }, { 2, 3, 0x0103 }, { 3, 3, 0x010A }, { 4, 3, 0x010E }, { 5, 7, 0x0102 },
    { 6, 5, 0x0108 }, { 7, 5, 0x0109 }, { 8, 5, 0x010B }, { 9, 3, 0x0105 }, { 10, 3, 0x010F }, { 11, 0, 0 }, { 12, 0, 0 },
};

/** Gavet: the Cadrin tables with its own ids for assets, DSP parameters, identify and mute/dim. */
model_commands gavet_commands()
{
    // Starts from copies of the Cadrin vectors and then replaces rows by key, so every key Gavet
    // does not replace keeps the Cadrin values.
    model_commands gavet { 0x0B, cadrinGet, cadrinSet };

    const auto replaceGet = [&gavet] (get_row row) {
        // Replaces every row with the key; keys are unique in these vectors, so exactly one row is
        // replaced, and a key that is not listed is not added.
        std::replace_if (gavet.get.begin(), gavet.get.end(), [&row] (const get_row& r) { return r.key == row.key; }, row);
    };
    const auto replaceSet = [&gavet] (set_row row) {
        std::replace_if (gavet.set.begin(), gavet.set.end(), [&row] (const set_row& r) { return r.key == row.key; }, row);
    };

    // Key 9, a zero row for Cadrin, becomes channel 5 with reply 0x010B, so Gavet has a GET 9 that
    // Cadrin lacks.
    replaceGet ({ 8, 5, 0x010E, 0x010D });
    replaceGet ({ 9, 5, 0, 0x010B });
    replaceGet ({ 16, 3, 0, 0x0110 });
    replaceSet ({ 2, 5, 0x010B });
    replaceSet ({ 4, 3, 0x010F });
    replaceSet ({ 10, 3, 0x0110 });
    return gavet;
}

// An unmatched device code gets the model with no rows, so its built tables are empty.
const model_commands& commands_of (int device)
{
    static const model_commands none { 0, {}, {} };
    static const model_commands cadrin { 0x0B, cadrinGet, cadrinSet };
    static const model_commands gavet = gavet_commands();

    static const model_commands dolvek {
        0x0F,
        { { 0, 1, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 4, 9, 0, 0x0101 }, { 5, 9, 0, 0x0100 }, { 6, 9, 0, 0x0106 },
          { 8, 7, 0x010D, 0x010C }, { 10, 3, 0, 0x0107 }, { 16, 9, 0, 0x010F },
          { 7, 0, 0, 0 }, { 9, 0, 0, 0 }, { 11, 0, 0, 0 }, { 12, 0, 0, 0 }, { 14, 0, 0, 0 }, { 15, 0, 0, 0 } },
        { { 0, 1, 0x0001 }, { 1, 9, 0x0101 }, { 4, 9, 0x010E }, { 5, 3, 0x0102 }, { 6, 11, 0x0108 }, { 7, 11, 0x0109 },
          { 9, 9, 0x0105 }, { 10, 9, 0x010F },
          { 2, 0, 0 }, { 3, 0, 0 }, { 8, 0, 0 }, { 11, 0, 0 }, { 12, 0, 0 } },
    };

    static const model_commands esmar {
        0x0B,
        { { 0, 1, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 4, 3, 0, 0x0102 }, { 8, 5, 0x0104, 0x0103 }, { 11, 5, 0, 0x0105 },
          { 13, 1, 0, 0x0006 }, { 14, 5, 0x0203, 0x0204 }, { 15, 3, 0, 0x0202 },
          { 5, 0, 0, 0 }, { 6, 0, 0, 0 }, { 7, 0, 0, 0 }, { 9, 0, 0, 0 }, { 10, 0, 0, 0 }, { 16, 0, 0, 0 } },
        { { 0, 1, 0x0001 }, { 1, 3, 0x0102 }, { 2, 3, 0x0103 }, { 5, 3, 0x0100 }, { 11, 3, 0x0105 }, { 12, 1, 0x0205 },
          { 3, 0, 0 }, { 4, 0, 0 }, { 6, 0, 0 }, { 7, 0, 0 }, { 8, 0, 0 }, { 9, 0, 0 }, { 10, 0, 0 } },
    };

    static const model_commands folrin {
        0x0D,
        { { 0, 1, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 15, 5, 0, 0x010C }, { 30, 7, 0, 0x0103 }, { 31, 9, 0, 0x010F },
          { 7, 0, 0, 0 }, { 8, 0, 0, 0 }, { 9, 0, 0, 0 }, { 10, 0, 0, 0 }, { 11, 0, 0, 0 }, { 12, 0, 0, 0 },
          { 14, 0, 0, 0 }, { 16, 0, 0, 0 } },
        { { 0, 1, 0x0001 }, { 5, 3, 0x0109 }, { 25, 7, 0x0100 },
          { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 0 }, { 4, 0, 0 }, { 6, 0, 0 }, { 7, 0, 0 }, { 8, 0, 0 }, { 9, 0, 0 },
          { 10, 0, 0 }, { 11, 0, 0 }, { 12, 0, 0 } },
    };

    // GET 19 and 20 send the same request id 0x0300 and differ only in the reply they await,
    // 0x0303 or 0x0304; they are the keys get_request_parameters gives a byte then a short for
    // this model.
    static const model_commands hestor {
        0x0B,
        { { 0, 1, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 4, 3, 0, 0x0306 }, { 10, 9, 0, 0x0204 }, { 17, 7, 0, 0x0500 },
          { 18, 3, 0, 0x0301 }, { 19, 3, 0x0300, 0x0303 }, { 20, 3, 0x0300, 0x0304 }, { 21, 3, 0, 0x0400 },
          { 22, 3, 0, 0x0401 }, { 29, 3, 0, 0x0307 }, { 32, 3, 0, 0x0308 } },
        { { 0, 1, 0x0001 }, { 1, 3, 0x0306 }, { 5, 9, 0x0200 }, { 13, 7, 0x0500 }, { 14, 3, 0x0303 }, { 15, 3, 0x0301 },
          { 16, 3, 0x0402 }, { 17, 7, 0x0403 }, { 24, 3, 0x0305 } },
    };

    // This model has no GET key 0; keys 1 and 2 await the same reply id 0x0002, on channels 1 and
    // 12.
    static const model_commands bovin {
        0x10,
        { { 1, 1, 0, 0x0002 }, { 2, 12, 0, 0x0002 }, { 3, 1, 0, 0x0001 }, { 4, 3, 0, 0x0206 }, { 10, 14, 0, 0x0105 },
          { 17, 7, 0, 0x0403 }, { 18, 3, 0, 0x0201 }, { 19, 3, 0x0200, 0x0203 }, { 20, 3, 0x0200, 0x0204 },
          { 23, 3, 0, 0x0300 }, { 24, 7, 0, 0x0401 }, { 25, 7, 0, 0x0402 }, { 26, 7, 0, 0x0404 }, { 27, 7, 0, 0x0405 },
          { 28, 7, 0, 0x0406 } },
        { { 0, 1, 0x0001 }, { 1, 3, 0x0206 }, { 5, 14, 0x0100 }, { 13, 7, 0x0403 }, { 14, 3, 0x0203 }, { 15, 3, 0x0201 },
          { 18, 14, 0x0102 }, { 19, 7, 0x0400 }, { 20, 7, 0x0402 }, { 21, 7, 0x0404 }, { 22, 7, 0x0405 },
          { 23, 7, 0x0406 }, { 24, 3, 0x0205 } },
    };

    if (is_device_cadrin (device)) return cadrin;
    if (device == 191)      return gavet;
    if (device == 182)      return dolvek;
    if (device == 183)      return esmar;
    if (device == 187)      return folrin;
    if (device == 199)      return hestor;
    if (device == 129)      return bovin;
    return none;
}
} // namespace

// Copies the chosen model's rows into maps, keyed as listed. For a Cadrin device, GET key 8
// becomes command_word(5, 0x0B, 0x010D) with reply 0x010C, and SET key 11 becomes 0.
command_tables build_command_tables (int device)
{
    const auto& model = commands_of (device);
    command_tables tables;

    // A zero row is a listed key without a command: its word stays all zero, host code included.
    for (const auto& row : model.get)
    {
        // Any non-zero field makes the key listed; only an all-zero row is left without a command
        // word.
        const bool listed = row.channel != 0 || row.request_id != 0 || row.reply_id != 0;
        tables.get[row.key] = listed ? get_entry { command_word (row.channel, model.host, row.request_id), row.reply_id } : get_entry {};
    }

    for (const auto& row : model.set)
    {
        const bool listed = row.channel != 0 || row.request_id != 0;
        tables.set[row.key] = listed ? command_word (row.channel, model.host, row.request_id) : 0u;
    }

    return tables;
}

// Gives -1 for a code with no model; is_routed_device relies only on that sign.
int host_code_of (int device)
{
    if (is_device_cadrin (device) || device == 191 || device == 183 || device == 199)
        return 0x0B;

    switch (device)
    {
        case 182: return 0x0F;
        case 187: return 0x0D;
        case 129: return 0x10;
        default:  return -1;
    }
}

bool is_routed_device (int device)
{
    return host_code_of (device) >= 0;
}

//==============================================================================
request_parameters get_request_parameters (int device, int get_key)
{
    // Key 8 is the DSP asset GET; keys 19 and 20 are the two preset GETs of 199 and 129.
    constexpr int dspAssets = 8, presetInclusive = 19, presetBase = 20;

    // Device 183 sends a whole word with key 8, the Cadrin family, 182 and 191 a single byte;
    // every other pair sends no parameters.
    if (device == 183 && get_key == dspAssets)
        return request_parameters::one_word;

    if ((is_device_cadrin (device) || device == 182 || device == 191) && get_key == dspAssets)
        return request_parameters::one_byte;

    if ((device == 129 || device == 199) && (get_key == presetInclusive || get_key == presetBase))
        return request_parameters::byte_then_short;

    return request_parameters::none;
}

//==============================================================================
namespace
{
using set_decode_table = std::unordered_map<int, set_decode_entry>;

// Points to the shared message kind of T; the false flag means the payload is read as a structure,
// not as two numbers.
template <typename T>
set_decode_entry decode_as()
{
    return { &kind_of<T>(), false };
}

// No message kind and the two-numbers flag set: the payload is two plain numbers, used for key 24
// of 199 and 129.
const set_decode_entry twoNumbers { nullptr, true };

namespace CadrinDevice = cs::Cadrin::msg::device;
namespace CadrinAudio = cs::Cadrin::msg::audio;

const set_decode_table* set_decode_table_of (int device)
{
    // Cadrin's key 8 is read with the Gavet DspTweak layout, the same type Gavet's own key 8 uses.
    static const set_decode_table cadrin {
        { 0, decode_as<cs::msg::Restart>() },
        { 1, decode_as<CadrinDevice::GlobalSettings>() },
        { 2, decode_as<CadrinAudio::DspAsset>() },
        { 3, decode_as<CadrinDevice::TrimSettings>() },
        { 4, decode_as<CadrinDevice::Identify>() },
        { 5, decode_as<cs::Cadrin::msg::ui::Led>() },
        { 6, decode_as<CadrinAudio::AudioControl>() },
        { 7, decode_as<CadrinAudio::AudioLevel>() },
        { 8, decode_as<cs::Gavet::msg::audio::DspTweak>() },
        { 9, decode_as<CadrinAudio::CalibrationCommand>() },
        { 10, decode_as<CadrinAudio::AudioMuteDim>() },
    };

    // Differs from Cadrin's table in keys 1, 2, 4, 9 and 10, which use Gavet types.
    static const set_decode_table gavet {
        { 0, decode_as<cs::msg::Restart>() },
        { 1, decode_as<cs::Gavet::msg::device::GlobalSettings>() },
        { 2, decode_as<cs::Gavet::msg::audio::DspAsset>() },
        { 3, decode_as<CadrinDevice::TrimSettings>() },
        { 4, decode_as<cs::Gavet::msg::device::Identify>() },
        { 5, decode_as<cs::Cadrin::msg::ui::Led>() },
        { 6, decode_as<CadrinAudio::AudioControl>() },
        { 7, decode_as<CadrinAudio::AudioLevel>() },
        { 8, decode_as<cs::Gavet::msg::audio::DspTweak>() },
        { 9, decode_as<cs::Gavet::msg::audio::CalibrationCommand>() },
        { 10, decode_as<cs::Gavet::msg::audio::AudioMuteDim>() },
    };

    // Decode entries are looked up on their own and are not tied to the command table's rows: key
    // 2 has an entry here while the Dolvek SET table lists key 2 without a command.
    static const set_decode_table dolvek {
        { 0, decode_as<cs::msg::Restart>() },
        { 1, decode_as<cs::Dolvek::msg::device::GlobalSettings>() },
        { 2, decode_as<CadrinAudio::DspAsset>() },
        { 4, decode_as<CadrinDevice::Identify>() },
        { 5, decode_as<cs::Cadrin::msg::ui::Led>() },
        { 6, decode_as<CadrinAudio::AudioControl>() },
        { 7, decode_as<CadrinAudio::AudioLevel>() },
        { 9, decode_as<cs::Dolvek::msg::audio::CalibrationCommand>() },
        { 10, decode_as<CadrinAudio::AudioMuteDim>() },
    };

    static const set_decode_table esmar {
        { 0, decode_as<cs::msg::Restart>() },
        { 1, decode_as<cs::Esmar::msg::device::GlobalSettings>() },
        { 2, decode_as<cs::Esmar::msg::DspAsset>() },
        { 5, decode_as<cs::Esmar::msg::device::Led>() },
        { 11, decode_as<cs::Esmar::msg::AssetData>() },
        { 12, decode_as<cs::Esmar::msg::device::FactoryReset>() },
    };

    static const set_decode_table folrin {
        { 0, decode_as<cs::msg::Restart>() },
        { 5, decode_as<cs::Folrin::msg::ui::Led>() },
        { 25, decode_as<cs::Folrin::msg::Config>() },
    };

    static const set_decode_table hestor {
        { 0, decode_as<cs::msg::Restart>() },
        { 1, decode_as<cs::Hestor::msg::GlobalSettings>() },
        { 5, decode_as<cs::Hestor::msg::ui::Led>() },
        { 13, decode_as<cs::Hestor::msg::audio::Bypass>() },
        { 14, decode_as<cs::Hestor::msg::Preset>() },
        { 15, decode_as<cs::Hestor::msg::ActivePreset>() },
        { 16, decode_as<cs::Hestor::msg::test::GpioOutRaw>() },
        { 17, decode_as<cs::Hestor::msg::UsbRecordSource>() },
        { 24, twoNumbers },
    };

    static const set_decode_table bovin {
        { 0, decode_as<cs::msg::Restart>() },
        { 1, decode_as<cs::Bovin::msg::GlobalSettings>() },
        { 5, decode_as<cs::Bovin::msg::ui::Led>() },
        { 13, decode_as<cs::Bovin::msg::audio::Bypass>() },
        { 14, decode_as<cs::Bovin::msg::Preset>() },
        { 15, decode_as<cs::Bovin::msg::ActivePreset>() },
        { 18, decode_as<cs::Bovin::msg::DisplayText>() },
        { 19, decode_as<cs::Bovin::msg::audio::AudioVolume>() },
        { 20, decode_as<cs::Bovin::msg::audio::BypassKind>() },
        { 21, decode_as<cs::Bovin::msg::audio::DryWet>() },
        { 22, decode_as<cs::Bovin::msg::audio::GroundLift>() },
        { 23, decode_as<cs::Bovin::msg::audio::Routing>() },
        { 24, twoNumbers },
    };

    if (is_device_cadrin (device)) return &cadrin;
    if (device == 191)      return &gavet;
    if (device == 182)      return &dolvek;
    if (device == 183)      return &esmar;
    if (device == 187)      return &folrin;
    if (device == 199)      return &hestor;
    if (device == 129)      return &bovin;
    return nullptr;
}
} // namespace

// Null for an unknown device or a key the model does not decode; otherwise a pointer into a static
// table.
const set_decode_entry* find_set_decode (int device, int set_key)
{
    const auto* table = set_decode_table_of (device);

    if (table == nullptr)
        return nullptr;

    const auto found = table->find (set_key);
    return found != table->end() ? &found->second : nullptr;
}

//==============================================================================
namespace
{
using rule = routing_rule;

// The message id comes from T::id. The defaults, GET key -1 and notification 0, mean the message
// answers no GET and raises no notification.
template <typename T>
routing_row route (rule how, int getKey = -1, int notification = 0)
{
    return { T::id, &kind_of<T>(), how, getKey, notification };
}

/** The rows every model shares: restart and board identity answer, Nak is dropped. */
template <typename... Rows>
std::vector<routing_row> with_common_rows (Rows... rows)
{
    // Restart answers GET key 3 and board identity GET key 0.
    return { route<cs::msg::Restart> (rule::reply, 3), route<cs::msg::BoardIdentity> (rule::reply, 0),
             route<cs::msg::Nak> (rule::decode_only), rows... };
}

const std::vector<routing_row>& routing_table_of (int device)
{
    static const std::vector<routing_row> none;

    static const std::vector<routing_row> esmar = with_common_rows (
        route<cs::msg::AckEx> (rule::reply, 13),
        route<cs::Esmar::msg::ui::PushButton> (rule::notify_if_unsolicited, -1, 15),
        route<cs::Esmar::msg::device::GlobalSettings> (rule::reply_or_notify, 4, 26),
        route<cs::Esmar::msg::DspAsset> (rule::reply, 8),
        route<cs::Esmar::msg::AssetData> (rule::reply, 11),
        route<cs::Esmar::msg::device::VoltageMonitors> (rule::reply, 15),
        route<cs::Esmar::msg::audio::Meters> (rule::reply_if_answer, 14));

    static const std::vector<routing_row> cadrin = with_common_rows (
        route<CadrinDevice::SystemState> (rule::reply_then_notify, 5, 20),
        route<CadrinDevice::GlobalSettings> (rule::reply_or_notify, 4, 26),
        route<CadrinAudio::CalibrationState> (rule::reply_then_notify, 6, 19),
        route<cs::Cadrin::msg::ui::UiState> (rule::reply, 10),
        route<CadrinDevice::TrimSettings> (rule::reply, 7),
        route<CadrinAudio::DspAsset> (rule::reply, 8),
        route<CadrinAudio::AudioMuteDim> (rule::reply_then_notify, 16, 17));

    static const std::vector<routing_row> gavet = with_common_rows (
        route<cs::Gavet::msg::device::SystemState> (rule::reply_then_notify, 5, 20),
        route<cs::Gavet::msg::device::GlobalSettings> (rule::reply_or_notify, 4, 26),
        route<cs::Gavet::msg::audio::CalibrationState> (rule::reply_then_notify, 6, 19),
        route<cs::Gavet::msg::ui::UiState> (rule::reply, 10),
        route<cs::Gavet::msg::device::TrimSettings> (rule::reply, 7),
        route<cs::Gavet::msg::audio::DspTweak> (rule::reply, 9),
        route<cs::Gavet::msg::audio::DspAsset> (rule::reply, 8),
        route<cs::Gavet::msg::audio::AudioMuteDim> (rule::reply_then_notify, 16, 17));

    static const std::vector<routing_row> dolvek = with_common_rows (
        route<cs::Dolvek::msg::device::SystemState> (rule::reply_then_notify, 5, 20),
        route<cs::Dolvek::msg::device::GlobalSettings> (rule::reply_or_notify, 4, 26),
        route<cs::Dolvek::msg::audio::CalibrationState> (rule::reply_then_notify, 6, 19),
        route<cs::Dolvek::msg::ui::UiState> (rule::reply, 10),
        route<cs::Dolvek::msg::audio::DspAsset> (rule::reply, 8),
        route<cs::Dolvek::msg::audio::AudioMuteDim> (rule::reply_then_notify, 16, 17));

    static const std::vector<routing_row> hestor = with_common_rows (
        route<cs::msg::Ack> (rule::reply, 12),
        route<cs::Hestor::msg::ui::UiState> (rule::reply, 10),
        route<cs::Hestor::msg::ActivePreset> (rule::reply, 18),
        route<cs::Hestor::msg::Preset> (rule::reply, 19),
        route<cs::Hestor::msg::PresetBase> (rule::reply_or_notify, 20, 18),
        route<cs::Hestor::msg::GlobalSettings> (rule::reply_or_notify, 4, 26),
        route<cs::Hestor::msg::CurrentMode> (rule::reply_or_notify, 29, 27),
        route<cs::Hestor::msg::audio::InputLevel> (rule::reply, 32),
        route<cs::Hestor::msg::test::AdcRaw> (rule::reply, 21),
        route<cs::Hestor::msg::test::GpioInRaw> (rule::reply, 22),
        route<cs::Hestor::msg::audio::Bypass> (rule::reply, 17));

    // Board identities of 129 go to the master or the slave key by their board member.
    static const std::vector<routing_row> bovin {
        route<cs::msg::Restart> (rule::reply, 3),
        route<cs::msg::BoardIdentity> (rule::board_identity, 1),
        route<cs::msg::Nak> (rule::decode_only),
        route<cs::msg::Ack> (rule::reply, 12),
        route<cs::Abrel::panel::msg::UiState> (rule::reply, 10),
        route<cs::Bovin::msg::ActivePreset> (rule::reply, 18),
        route<cs::Bovin::msg::Preset> (rule::reply, 19),
        route<cs::Bovin::msg::PresetBase> (rule::reply_or_notify, 20, 18),
        route<cs::Bovin::msg::GlobalSettings> (rule::reply_or_notify, 4, 26),
        route<cs::Bovin::msg::ExtControllerRaw> (rule::reply, 23),
        route<cs::Bovin::msg::audio::VolumesState> (rule::reply, 24),
        route<cs::Bovin::msg::audio::BypassKind> (rule::reply, 25),
        route<cs::Bovin::msg::audio::Bypass> (rule::reply, 17),
        route<cs::Bovin::msg::audio::DryWet> (rule::reply, 26),
        route<cs::Bovin::msg::audio::GroundLift> (rule::reply, 27),
        route<cs::Bovin::msg::audio::Routing> (rule::reply, 28),
    };

    static const std::vector<routing_row> folrin = with_common_rows (
        route<cs::Folrin::msg::audio::Diagnostic> (rule::reply, 30),
        route<cs::Folrin::msg::ui::Encoder> (rule::notify_if_unsolicited, -1, 16),
        route<cs::Folrin::msg::ui::Pushbutton> (rule::notify_if_unsolicited, -1, 15),
        route<cs::Folrin::msg::ui::VoltageMonitors> (rule::reply, 15),
        routing_row { 0x010F, nullptr, rule::mark_if_answer, 31, 0 });

    if (device == 183)      return esmar;
    if (is_device_cadrin (device)) return cadrin;
    if (device == 191)      return gavet;
    if (device == 182)      return dolvek;
    if (device == 199)      return hestor;
    if (device == 129)      return bovin;
    if (device == 187)      return folrin;
    return none;
}
} // namespace

const std::vector<routing_row>& routing_rows_of (int device)
{
    return routing_table_of (device);
}

// A linear scan in which the first row with the id wins, so a common row shadows a model row with
// the same id.
const routing_row* find_routing_row (int device, std::uint16_t message_id)
{
    for (const auto& row : routing_table_of (device))
        if (row.id == message_id)
            return &row;

    return nullptr;
}

//==============================================================================
const message_kind* find_notification_kind (int device, int notification)
{
    // One row per device test and notification code; a plain function pointer lets
    // is_device_cadrin and captureless lambdas stand side by side.
    struct notification_row
    {
        bool (*matches) (int);
        int code;
        const message_kind* kind;
    };

    // The codes match the notification column of the routing rows, such as Cadrin's AudioMuteDim,
    // routed with notification 17 and listed here with code 17.
    static const std::vector<notification_row> table {
        { [] (int d) { return d == 129; }, 18, &kind_of<cs::Bovin::msg::PresetBase>() },
        { [] (int d) { return d == 129; }, 26, &kind_of<cs::Bovin::msg::GlobalSettings>() },
        { is_device_cadrin, 17, &kind_of<CadrinAudio::AudioMuteDim>() },
        { is_device_cadrin, 19, &kind_of<CadrinAudio::CalibrationState>() },
        { is_device_cadrin, 20, &kind_of<CadrinDevice::SystemState>() },
        { is_device_cadrin, 26, &kind_of<CadrinDevice::GlobalSettings>() },
        { [] (int d) { return d == 182; }, 17, &kind_of<cs::Dolvek::msg::audio::AudioMuteDim>() },
        { [] (int d) { return d == 182; }, 19, &kind_of<cs::Dolvek::msg::audio::CalibrationState>() },
        { [] (int d) { return d == 182; }, 20, &kind_of<cs::Dolvek::msg::device::SystemState>() },
        { [] (int d) { return d == 182; }, 26, &kind_of<cs::Dolvek::msg::device::GlobalSettings>() },
        { [] (int d) { return d == 183; }, 26, &kind_of<cs::Esmar::msg::device::GlobalSettings>() },
        { [] (int d) { return d == 187; }, 15, &kind_of<cs::Folrin::msg::ui::Pushbutton>() },
        { [] (int d) { return d == 187; }, 16, &kind_of<cs::Folrin::msg::ui::Encoder>() },
        { [] (int d) { return d == 191; }, 17, &kind_of<cs::Gavet::msg::audio::AudioMuteDim>() },
        { [] (int d) { return d == 191; }, 19, &kind_of<cs::Gavet::msg::audio::CalibrationState>() },
        { [] (int d) { return d == 191; }, 20, &kind_of<cs::Gavet::msg::device::SystemState>() },
        { [] (int d) { return d == 191; }, 26, &kind_of<cs::Gavet::msg::device::GlobalSettings>() },
        { [] (int d) { return d == 199; }, 18, &kind_of<cs::Hestor::msg::PresetBase>() },
        { [] (int d) { return d == 199; }, 26, &kind_of<cs::Hestor::msg::GlobalSettings>() },
        { [] (int d) { return d == 199; }, 27, &kind_of<cs::Hestor::msg::CurrentMode>() },
    };

    // The first row matching both wins: device 182 with code 19 gives the Dolvek CalibrationState
    // kind, and a code no row lists gives null.
    for (const auto& row : table)
        if (row.code == notification && row.matches (device))
            return row.kind;

    return nullptr;
}

bool notification_carries_device_list (int device)
{
    // True for device code 0 and for every code with a host code, false for all others.
    return device == 0 || is_routed_device (device);
}
