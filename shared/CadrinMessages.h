/*
 * Defines the settings record and the message types of one managed speaker family. Most messages
 * are built from the shared speaker templates, instantiated with Family, whose constants are the
 * ids and the switch count that set this family apart. Each record lists its fields in a Members
 * tuple. The closing static_assert fails the build if any of these types is not a message image as
 * IsMessageImage judges it.
 */
#pragma once

// Messages of device codes 137, 138 and 139. The LED, audio control and audio level payloads
// defined here also serve device codes 182 and 191.

#include "Encoding.h"
#include "Messages.h"
#include "SharedRecords.h"
#include "SpeakerMessages.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace corvane::shared::Cadrin
{

// This is the payload of GlobalSettings (id 0x0101). Every numeric field and array starts at zero.
struct Settings
{
    float dim_attenuation_db = 0.0f;
    float input_delay_ms = 0.0f;
    float hpf_frequency = 0.0f;
    Filter low_filter;
    Filter mid_filter;
    Filter high_filter;
    Filter desk_filter;
    std::uint8_t active_preset = 0;          // 0 flat, 1 calibrated, 2 desk
    std::uint8_t active_voice = 0;
    // This is one byte in the record, so the values from 1 to 255 all mean on.
    std::uint8_t auto_standby_enable = 0;    // any value but 0 is on
    std::uint8_t auto_standby_timeout_min = 0;
    std::array<std::uint8_t, 4> remote_function_button {};   // 0 voice, 1 dim, 2 mute, 3 room-correction toggle
    std::array<std::uint8_t, 4> remote_voice_button {};

    // The tuple names all thirteen fields in declaration order, both filters and arrays included.
    // A field added to the struct must also be added here, in the same position, or it is left out
    // of the tuple.
    static constexpr auto Members()
    {
        return std::make_tuple (&Settings::dim_attenuation_db, &Settings::input_delay_ms, &Settings::hpf_frequency,
                                &Settings::low_filter, &Settings::mid_filter, &Settings::high_filter, &Settings::desk_filter,
                                &Settings::active_preset, &Settings::active_voice, &Settings::auto_standby_enable,
                                &Settings::auto_standby_timeout_min, &Settings::remote_function_button,
                                &Settings::remote_voice_button);
    }
};

/** What sets this family's messages apart from the other managed speakers'. */
struct Family
{
    // The four ids run consecutively from 0x010C to 0x010F. The templates instantiated with Family
    // below read them, together with uiSwitchCount.
    static constexpr std::uint16_t dspAssetId = 0x010C;
    static constexpr std::uint16_t dspAssetRequestId = 0x010D;
    static constexpr std::uint16_t identifyId = 0x010E;
    static constexpr std::uint16_t audioMuteDimId = 0x010F;
    static constexpr std::size_t uiSwitchCount = 9;
};

using DspAsset = speaker::DspAssetRecord<Family>;

namespace msg::device
{
    using SystemState = speaker::SystemState<Family>;
    using GlobalSettings = SettingsMessage<0x0101, Settings>;
    using TrimSettings = speaker::TrimSettings<Family>;
    using Identify = speaker::Identify<Family>;
} // namespace msg::device

namespace msg::ui
{
    using Led = LedMessage<0x0102>;
    using UiState = speaker::UiState<Family>;
} // namespace msg::ui

namespace msg::audio
{
    using CalibrationCommand = speaker::CalibrationCommand<Family>;
    using CalibrationState = speaker::CalibrationState<Family>;
    using AudioControl = ValueMessage<0x0108, std::uint8_t>;
    using DspAsset = speaker::DspAsset<Family>;
    using DspAssetRequest = speaker::DspAssetRequest<Family>;
    using AudioMuteDim = speaker::AudioMuteDim<Family>;

    // Unlike most messages in this family, the level message is defined directly here rather than
    // from a speaker template. Its id, 0x0109, follows AudioControl's 0x0108.
    struct AudioLevel
    {
        static constexpr std::uint16_t id = 0x0109;

        // message_id is left out of Members, as in every message in this file, and defaults to the
        // type's id.
        std::uint16_t message_id = id;
        float level = 0.0f;

        static constexpr auto Members() { return std::make_tuple (&AudioLevel::level); }
    };
} // namespace msg::audio

// Every message alias and struct above is checked here, so a new message type should be added to
// this assertion as well.
static_assert (IsMessageImage<msg::device::SystemState>() && IsMessageImage<msg::device::GlobalSettings>()
               && IsMessageImage<msg::device::TrimSettings>() && IsMessageImage<msg::device::Identify>()
               && IsMessageImage<msg::ui::Led>() && IsMessageImage<msg::ui::UiState>()
               && IsMessageImage<msg::audio::CalibrationCommand>() && IsMessageImage<msg::audio::CalibrationState>()
               && IsMessageImage<msg::audio::AudioControl>() && IsMessageImage<msg::audio::AudioLevel>()
               && IsMessageImage<msg::audio::DspAsset>() && IsMessageImage<msg::audio::DspAssetRequest>()
               && IsMessageImage<msg::audio::AudioMuteDim>());

} // namespace corvane::shared::Cadrin
