/*
 * Holds per-model tables that decide how payloads are serialized: notification bodies, SET command
 * bodies, GET request parameters, and which GET replies are copied to the caller. Each table is a
 * function-local static vector searched in order with a device predicate, and the first matching
 * entry decides. writer_of turns a message type into a write function plus the type's size, so
 * each row pairs a model and a command with the structure to serialize. payload_buffer lends each
 * thread a zero-filled block aligned to 32 bytes and hands it back to a thread-local spare on
 * destruction, so later buffers on that thread reuse it.
 */
#include "payload_tables.h"

#include "common.h"
#include "DeviceMessages.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

using corvane::shared::connected_device_list;
using corvane::shared::Serializer;

namespace
{
/** A thread's spare block, zero-filled; freed with the thread. */
struct spare_payload_block
{
    // Owns at most one block, which the thread_local destructor frees when the thread ends.
    std::uint8_t* bytes = nullptr;

    ~spare_payload_block()
    {
        if (bytes != nullptr)
            ::operator delete (bytes, std::align_val_t (32));
    }
};

// Each thread has its own spare, so taking or returning it needs no lock.
thread_local spare_payload_block spareBlock;
} // namespace

payload_buffer::payload_buffer()
{
    // A buffer made while another lives on this thread gets a block of its own.
    bytes = std::exchange (spareBlock.bytes, nullptr);

    // The allocation is nothrow: on failure bytes stays null and the serializer is given a
    // capacity of 0 rather than an exception being thrown.
    if (bytes == nullptr)
    {
        // A fresh block is zeroed here; a reused one is already zero because the destructor
        // cleared what was written into it.
        bytes = static_cast<std::uint8_t*> (::operator new (size, std::align_val_t (32), std::nothrow));

        if (bytes != nullptr)
            std::memset (bytes, 0, size);
    }

    serializer = { bytes, bytes != nullptr ? size : 0, 0 };
}

payload_buffer::~payload_buffer()
{
    if (bytes == nullptr)
        return;

    // The writer fills from the start without gaps: zeroing what it wrote restores the block.
    std::memset (bytes, 0, std::min (serializer.index, size));

    // Only one block is kept as the spare; when a spare already exists, as with two nested
    // buffers, the second block returned is freed.
    if (spareBlock.bytes == nullptr)
        spareBlock.bytes = bytes;
    else
        ::operator delete (bytes, std::align_val_t (32));
}

// The three speaker models share one GET_DSP_ASSETS request layout in the request table below.
bool is_managed_speaker (int device)
{
    return is_device_cadrin (device) || is_device_dolvek (device) || is_device_gavet (device);
}

namespace
{
namespace cs = corvane::shared;

using device_predicate = bool (*) (int);

// The two models with preset commands; they share the GET_PRESET request layout in the request
// table.
bool is_preset_model (int device) { return is_device_hestor (device) || is_device_bovin (device); }
} // namespace

// True for exactly the seven models named in the tables of this file.
bool is_served_device (int device)
{
    return is_managed_speaker (device) || is_device_esmar (device) || is_device_folrin (device) || is_preset_model (device);
}

namespace
{
// The returned writer casts payload to T without any check, so the caller must pass data that
// really is a T; the tables ensure this only by pairing a model with a code or command.
template <typename T>
structure_writer writer_of()
{
    // A value that does not fit is not written at all: the payload stays empty.
    return { [] (Serializer& serializer, const void* payload) { (void) serializer.Write (*static_cast<const T*> (payload)); },
             sizeof (T) };
}

// One row per model and notification code; the same code maps to a different structure on each
// model.
struct notification_payload
{
    device_predicate matches;
    int code;
    structure_writer writer;
};

const std::vector<notification_payload>& notification_payloads()
{
    // No model and code pair appears twice, so the search order does not change the result.
    static const std::vector<notification_payload> table {
        { is_device_esmar, NOTIFICATION_PUSHBUTTON, writer_of<cs::Esmar::msg::ui::PushButton>() },
        { is_device_esmar, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Esmar::msg::device::GlobalSettings>() },

        { is_device_cadrin, NOTIFICATION_AUDIO_MUTE_DIM, writer_of<cs::Cadrin::msg::audio::AudioMuteDim>() },
        { is_device_cadrin, NOTIFICATION_CALIBRATION_STATE, writer_of<cs::Cadrin::msg::audio::CalibrationState>() },
        { is_device_cadrin, NOTIFICATION_SYSTEM_STATE, writer_of<cs::Cadrin::msg::device::SystemState>() },
        { is_device_cadrin, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Cadrin::msg::device::GlobalSettings>() },

        { is_device_dolvek, NOTIFICATION_AUDIO_MUTE_DIM, writer_of<cs::Dolvek::msg::audio::AudioMuteDim>() },
        { is_device_dolvek, NOTIFICATION_CALIBRATION_STATE, writer_of<cs::Dolvek::msg::audio::CalibrationState>() },
        { is_device_dolvek, NOTIFICATION_SYSTEM_STATE, writer_of<cs::Dolvek::msg::device::SystemState>() },
        { is_device_dolvek, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Dolvek::msg::device::GlobalSettings>() },

        { is_device_gavet, NOTIFICATION_AUDIO_MUTE_DIM, writer_of<cs::Gavet::msg::audio::AudioMuteDim>() },
        { is_device_gavet, NOTIFICATION_CALIBRATION_STATE, writer_of<cs::Gavet::msg::audio::CalibrationState>() },
        { is_device_gavet, NOTIFICATION_SYSTEM_STATE, writer_of<cs::Gavet::msg::device::SystemState>() },
        { is_device_gavet, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Gavet::msg::device::GlobalSettings>() },

        { is_device_hestor, NOTIFICATION_PRESET, writer_of<cs::Hestor::msg::PresetBase>() },
        { is_device_hestor, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Hestor::msg::GlobalSettings>() },
        { is_device_hestor, NOTIFICATION_CURRENT_MODE, writer_of<cs::Hestor::msg::CurrentMode>() },

        { is_device_bovin, NOTIFICATION_PRESET, writer_of<cs::Bovin::msg::PresetBase>() },
        { is_device_bovin, NOTIFICATION_SET_GLOBAL_SETTINGS, writer_of<cs::Bovin::msg::GlobalSettings>() },

        { is_device_folrin, NOTIFICATION_PUSHBUTTON, writer_of<cs::Folrin::msg::ui::Pushbutton>() },
        { is_device_folrin, NOTIFICATION_ENCODER, writer_of<cs::Folrin::msg::ui::Encoder>() },
    };

    return table;
}

} // namespace

// Null data writes nothing; NOTIFICATION_GET_CONNECTED is handled before the table for every
// model, and a code with no row for the device leaves the serializer untouched.
void write_notification_payload (Serializer& serializer, const lib_notification& notification)
{
    if (notification.data == nullptr)
        return;

    if (notification.message == NOTIFICATION_GET_CONNECTED)
    {
        (void) serializer.Write (*static_cast<const connected_device_list*> (notification.data));
        return;
    }

    for (const auto& entry : notification_payloads())
    {
        // The code is compared first, so the device predicate runs only for rows with the matching
        // code.
        if (entry.code == notification.message && entry.matches (notification.device))
        {
            entry.writer.write (serializer, notification.data);
            return;
        }
    }
}

namespace
{
// One model's SET commands; find_set_payload uses the first list whose predicate matches.
struct set_payload_list
{
    device_predicate matches;
    std::vector<set_payload> payloads;
};

namespace CadrinDevice = cs::Cadrin::msg::device;
namespace CadrinAudio = cs::Cadrin::msg::audio;

const std::vector<set_payload_list>& set_payload_lists()
{
    // Some rows borrow another model's types: gavet uses Cadrin's TrimSettings, Identify, Led and
    // audio control types, and cadrin's SET_DSP_PARAMETER uses Gavet's DspTweak. The
    // SET_SWAP_PRESETS rows carry an empty writer with the third field set, unlike every other
    // row.
    static const std::vector<set_payload_list> table {
        { is_device_cadrin,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<CadrinDevice::GlobalSettings>() },
              { "SET_DSP_ASSETS", writer_of<CadrinAudio::DspAsset>() },
              { "SET_TRIM_SETTINGS", writer_of<CadrinDevice::TrimSettings>() },
              { "SET_IDENTIFY", writer_of<CadrinDevice::Identify>() },
              { "SET_LED", writer_of<cs::Cadrin::msg::ui::Led>() },
              { "SET_AUDIO_CONTROL", writer_of<CadrinAudio::AudioControl>() },
              { "SET_AUDIO_LEVEL", writer_of<CadrinAudio::AudioLevel>() },
              { "SET_DSP_PARAMETER", writer_of<cs::Gavet::msg::audio::DspTweak>() },
              { "SET_CALIBRATION", writer_of<CadrinAudio::CalibrationCommand>() },
              { "SET_AUDIO_MUTE_DIM", writer_of<CadrinAudio::AudioMuteDim>() },
          } },
        { is_device_gavet,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<cs::Gavet::msg::device::GlobalSettings>() },
              { "SET_DSP_ASSETS", writer_of<cs::Gavet::msg::audio::DspAsset>() },
              { "SET_TRIM_SETTINGS", writer_of<CadrinDevice::TrimSettings>() },
              { "SET_IDENTIFY", writer_of<CadrinDevice::Identify>() },
              { "SET_LED", writer_of<cs::Cadrin::msg::ui::Led>() },
              { "SET_AUDIO_CONTROL", writer_of<CadrinAudio::AudioControl>() },
              { "SET_AUDIO_LEVEL", writer_of<CadrinAudio::AudioLevel>() },
              { "SET_DSP_PARAMETER", writer_of<cs::Gavet::msg::audio::DspTweak>() },
              { "SET_CALIBRATION", writer_of<cs::Gavet::msg::audio::CalibrationCommand>() },
              { "SET_AUDIO_MUTE_DIM", writer_of<cs::Gavet::msg::audio::AudioMuteDim>() },
          } },
        { is_device_dolvek,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<cs::Dolvek::msg::device::GlobalSettings>() },
              { "SET_DSP_ASSETS", writer_of<CadrinAudio::DspAsset>() },
              { "SET_IDENTIFY", writer_of<CadrinDevice::Identify>() },
              { "SET_LED", writer_of<cs::Cadrin::msg::ui::Led>() },
              { "SET_AUDIO_CONTROL", writer_of<CadrinAudio::AudioControl>() },
              { "SET_AUDIO_LEVEL", writer_of<CadrinAudio::AudioLevel>() },
              { "SET_CALIBRATION", writer_of<cs::Dolvek::msg::audio::CalibrationCommand>() },
              { "SET_AUDIO_MUTE_DIM", writer_of<CadrinAudio::AudioMuteDim>() },
          } },
        { is_device_esmar,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<cs::Esmar::msg::device::GlobalSettings>() },
              { "SET_DSP_ASSETS", writer_of<cs::Esmar::msg::DspAsset>() },
              { "SET_ASSET_DATA", writer_of<cs::Esmar::msg::AssetData>() },
              { "SET_LED", writer_of<cs::Esmar::msg::device::Led>() },
              { "SET_FACTORY_RESET", writer_of<cs::Esmar::msg::device::FactoryReset>() },
          } },
        { is_device_hestor,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<cs::Hestor::msg::GlobalSettings>() },
              { "SET_AUDIO_BYPASS", writer_of<cs::Hestor::msg::audio::Bypass>() },
              { "SET_PRESET", writer_of<cs::Hestor::msg::Preset>() },
              { "SET_ACTIVE_PRESET", writer_of<cs::Hestor::msg::ActivePreset>() },
              { "SET_RAW_GPIO", writer_of<cs::Hestor::msg::test::GpioOutRaw>() },
              { "SET_USB_RECORD_SOURCE", writer_of<cs::Hestor::msg::UsbRecordSource>() },
              { "SET_SWAP_PRESETS", {}, true },
          } },
        { is_device_bovin,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_GLOBAL_SETTINGS", writer_of<cs::Bovin::msg::GlobalSettings>() },
              { "SET_DISPLAY_TEXT", writer_of<cs::Bovin::msg::DisplayText>() },
              { "SET_LED", writer_of<cs::Bovin::msg::ui::Led>() },
              { "SET_AUDIO_VOLUME", writer_of<cs::Bovin::msg::audio::AudioVolume>() },
              { "SET_AUDIO_BYPASS_KIND", writer_of<cs::Bovin::msg::audio::BypassKind>() },
              { "SET_AUDIO_BYPASS", writer_of<cs::Bovin::msg::audio::Bypass>() },
              { "SET_AUDIO_DRY_WET", writer_of<cs::Bovin::msg::audio::DryWet>() },
              { "SET_AUDIO_GND_LIFT", writer_of<cs::Bovin::msg::audio::GroundLift>() },
              { "SET_AUDIO_ROUTING", writer_of<cs::Bovin::msg::audio::Routing>() },
              { "SET_PRESET", writer_of<cs::Bovin::msg::Preset>() },
              { "SET_ACTIVE_PRESET", writer_of<cs::Bovin::msg::ActivePreset>() },
              { "SET_SWAP_PRESETS", {}, true },
          } },
        { is_device_folrin,
          {
              { "SET_RESTART", writer_of<cs::msg::Restart>() },
              { "SET_LED", writer_of<cs::Cadrin::msg::ui::Led>() },
              { "SET_CONFIG", writer_of<cs::Folrin::msg::Config>() },
          } },
    };

    return table;
}

} // namespace

// Returns a pointer into the static table, valid for the program's life. The first model list
// whose predicate matches decides: a command missing from it returns null without trying later
// lists, and an unserved model also returns null.
const set_payload* find_set_payload (int device, const std::string& command)
{
    for (const auto& list : set_payload_lists())
        if (list.matches (device))
        {
            for (const auto& payload : list.payloads)
                if (command == payload.command)
                    return &payload;

            return nullptr;
        }

    return nullptr;
}

namespace
{
/** The request parameters a GET stores: the 2nd and following arguments as bare values of these widths. */
struct request_values
{
    device_predicate matches;
    // The total argument count the GET received; in every row widths has count - 1 entries, one
    // per argument after the first.
    int count;
    std::vector<const char*> commands;
    std::vector<int> widths;
};

const std::vector<request_values>& request_value_table()
{
    // A row matches on count, model and command; for a hestor GET_PRESET_BASE with count 3,
    // parameters[0] is written as one byte and parameters[1] as two bytes.
    static const std::vector<request_values> table {
        { is_preset_model, 3, { "GET_PRESET_BASE", "GET_PRESET_INCLUSIVE" }, { 8, 16 } },
        { is_device_esmar, 2, { "GET_DSP_ASSETS" }, { 32 } },
        { is_managed_speaker, 2, { "GET_DSP_ASSETS" }, { 8 } },
    };

    return table;
}

// command is a std::string, so the comparison is by content, never by the address of the const
// char* entries.
bool names_command (const std::vector<const char*>& commands, const std::string& command)
{
    for (const auto* name : commands)
        if (command == name)
            return true;

    return false;
}

} // namespace

// parameters must hold at least as many values as the matching row has widths; nothing is written
// when no row matches, and only the first matching row is used.
void write_request_values (Serializer& serializer, int device, const std::string& command, int count, const int* parameters)
{
    for (const auto& entry : request_value_table())
    {
        if (entry.count != count || ! entry.matches (device) || ! names_command (entry.commands, command))
            continue;

        for (std::size_t i = 0; i < entry.widths.size(); ++i)
        {
            // A negative parameter wraps modulo 2^32 before narrowing, so -1 written with width 8
            // becomes 0xFF.
            const auto value = static_cast<std::uint32_t> (parameters[i]);

            switch (entry.widths[i])
            {
                case 8:  (void) serializer.Write (static_cast<std::uint8_t> (value)); break;
                case 16: (void) serializer.Write (static_cast<std::uint16_t> (value)); break;
                // Width 32, or any width other than 8 or 16, writes the full 32-bit value.
                default: (void) serializer.Write (value); break;
            }
        }

        return;
    }
}

namespace
{
/** The GET commands whose reply image is copied to the caller, per model. */
struct reply_copy_list
{
    device_predicate matches;
    std::vector<const char*> commands;
};

// As with the SET table, the first model whose predicate matches decides; bovin has no plain
// GET_BOARD_IDENTITY, only the master and slave variants.
const std::vector<reply_copy_list>& reply_copy_lists()
{
    static const std::vector<reply_copy_list> table {
        { is_device_cadrin,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_SYSTEM_STATE", "GET_CALIBRATION_STATE",
            "GET_TRIM_SETTINGS", "GET_DSP_ASSETS", "GET_UI_STATE", "GET_ACK", "GET_ACK_EX", "GET_AUDIO_MUTE_DIM" } },
        { is_device_gavet,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_SYSTEM_STATE", "GET_CALIBRATION_STATE",
            "GET_TRIM_SETTINGS", "GET_DSP_ASSETS", "GET_UI_STATE", "GET_ACK", "GET_ACK_EX", "GET_AUDIO_MUTE_DIM",
            "GET_DSP_PARAMETER" } },
        { is_device_dolvek,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_SYSTEM_STATE", "GET_CALIBRATION_STATE",
            "GET_DSP_ASSETS", "GET_UI_STATE", "GET_ACK", "GET_ACK_EX", "GET_AUDIO_MUTE_DIM" } },
        { is_device_esmar,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_DSP_ASSETS", "GET_ASSET_DATA", "GET_ACK",
            "GET_ACK_EX", "GET_METERS", "GET_VOLTAGE_MONITORS" } },
        { is_device_folrin,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_VOLTAGE_MONITORS", "GET_DIAGNOSTIC", "GET_AUTH_CHIP_STATUS" } },
        { is_device_hestor,
          { "GET_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_UI_STATE", "GET_AUDIO_BYPASS_STATE",
            "GET_ACTIVE_PRESET", "GET_PRESET_INCLUSIVE", "GET_PRESET_BASE", "GET_RAW_ADC", "GET_RAW_GPIO",
            "GET_CURRENT_MODE", "GET_INPUT_LEVEL" } },
        { is_device_bovin,
          { "GET_MASTER_BOARD_IDENTITY", "GET_SLAVE_BOARD_IDENTITY", "GET_BOOT_MODE", "GET_GLOBAL_SETTINGS", "GET_UI_STATE",
            "GET_AUDIO_BYPASS_STATE", "GET_ACTIVE_PRESET", "GET_PRESET_INCLUSIVE", "GET_PRESET_BASE", "GET_EXT_CONTROL_RAW",
            "GET_AUDIO_VOLUMES", "GET_AUDIO_BYPASS_KIND", "GET_AUDIO_DRY_WET", "GET_AUDIO_GND_LIFT", "GET_AUDIO_ROUTING" } },
    };

    return table;
}

} // namespace

// A command missing from the matching model's list, or a device no list matches, returns false.
bool reply_is_copied (int device, const std::string& command)
{
    for (const auto& list : reply_copy_lists())
        if (list.matches (device))
            return names_command (list.commands, command);

    return false;
}
