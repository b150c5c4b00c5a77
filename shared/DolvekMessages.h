#pragma once

// Messages of device code 182. It has no trim settings and no DSP parameter; its LED, audio
// control and audio level payloads are the Cadrin ones. Its settings travel with the high filter
// before the mid filter.

#include "CadrinMessages.h"
#include "Encoding.h"
#include "Messages.h"
#include "SharedRecords.h"
#include "SpeakerMessages.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace corvane::shared::Dolvek
{

struct Settings
{
    float dim_attenuation_db = 0.0f;
    float input_delay_ms = 0.0f;
    float lf_ext_frequency = 0.0f;   // the third float, hpf_frequency in the other families
    Filter low_filter;
    Filter mid_filter;
    Filter high_filter;
    Filter desk_filter1;
    Filter desk_filter2;
    std::uint8_t active_preset = 0;
    std::uint8_t active_voice = 0;
    std::array<std::uint8_t, 4> remote_function_button {};
    std::array<std::uint8_t, 4> remote_voice_button {};

    // Wire order: low, high, mid. Reading in memory order would swap the mid and high filters.
    static constexpr auto Members()
    {
        return std::make_tuple (&Settings::dim_attenuation_db, &Settings::input_delay_ms, &Settings::lf_ext_frequency,
                                &Settings::low_filter, &Settings::high_filter, &Settings::mid_filter, &Settings::desk_filter1,
                                &Settings::desk_filter2, &Settings::active_preset, &Settings::active_voice,
                                &Settings::remote_function_button, &Settings::remote_voice_button);
    }
};

struct Family
{
    static constexpr std::uint16_t dspAssetId = 0x010C;
    static constexpr std::uint16_t dspAssetRequestId = 0x010D;
    static constexpr std::uint16_t identifyId = 0x010E;
    static constexpr std::uint16_t audioMuteDimId = 0x010F;
    static constexpr std::size_t uiSwitchCount = 5;
};

using DspAsset = speaker::DspAssetRecord<Family>;

namespace msg::device
{
    /** The system state of this family: no float array. */
    struct SystemState
    {
        static constexpr std::uint16_t id = 0x0100;

        std::uint16_t message_id = id;
        std::uint8_t byte_value = 0;
        float float_value = 0.0f;
        std::uint32_t word_value = 0;

        static constexpr auto Members()
        {
            return std::make_tuple (&SystemState::byte_value, &SystemState::float_value, &SystemState::word_value);
        }
    };

    using GlobalSettings = SettingsMessage<0x0101, Settings>;
    using Identify = speaker::Identify<Family>;
} // namespace msg::device

namespace msg::ui
{
    using UiState = speaker::UiState<Family>;
} // namespace msg::ui

namespace msg::audio
{
    using CalibrationCommand = speaker::CalibrationCommand<Family>;
    using CalibrationState = speaker::CalibrationState<Family>;
    using DspAsset = speaker::DspAsset<Family>;
    using DspAssetRequest = speaker::DspAssetRequest<Family>;
    using AudioMuteDim = speaker::AudioMuteDim<Family>;
} // namespace msg::audio

static_assert (IsMessageImage<msg::device::SystemState>() && IsMessageImage<msg::device::GlobalSettings>()
               && IsMessageImage<msg::device::Identify>() && IsMessageImage<msg::ui::UiState>()
               && IsMessageImage<msg::audio::CalibrationCommand>() && IsMessageImage<msg::audio::CalibrationState>()
               && IsMessageImage<msg::audio::DspAsset>() && IsMessageImage<msg::audio::DspAssetRequest>()
               && IsMessageImage<msg::audio::AudioMuteDim>());

} // namespace corvane::shared::Dolvek
