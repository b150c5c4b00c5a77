/*
 * Declares the message structures of device code 191. Most of them are speaker:: templates
 * instantiated with the Family traits structure, which carries this model's own ids and switch
 * count. The settings record and DspTweak are defined here directly. The static_assert checks each
 * instantiation, not just the templates.
 */
#pragma once

// Messages of device code 191. Its ids from 0x010C on are one above the Cadrin ids; the LED,
// audio control and audio level payloads are the Cadrin ones.

#include "CadrinMessages.h"
#include "Encoding.h"
#include "Messages.h"
#include "SharedRecords.h"
#include "SpeakerMessages.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace corvane::shared::Gavet
{

// The settings record carried by GlobalSettings. Its Members tuple lists every field, so
// extra_byte travels even though nothing reads it.
struct Settings
{
    float dim_attenuation_db = 0.0f;
    float input_delay_ms = 0.0f;
    float hpf_frequency = 0.0f;
    Filter low_filter;
    Filter mid_filter;
    Filter high_filter;
    Filter desk_filter1;
    Filter desk_filter2;
    std::uint8_t active_preset = 0;
    std::uint8_t active_voice = 0;
    std::uint8_t extra_byte = 0;   // passed through; the application neither sets nor reads it
    std::array<std::uint8_t, 4> remote_function_button {};
    std::array<std::uint8_t, 4> remote_voice_button {};

    static constexpr auto Members()
    {
        // The order here fixes the order of the fields that travel; inserting a member means
        // adding it at the matching place.
        return std::make_tuple (&Settings::dim_attenuation_db, &Settings::input_delay_ms, &Settings::hpf_frequency,
                                &Settings::low_filter, &Settings::mid_filter, &Settings::high_filter, &Settings::desk_filter1,
                                &Settings::desk_filter2, &Settings::active_preset, &Settings::active_voice,
                                &Settings::extra_byte, &Settings::remote_function_button, &Settings::remote_voice_button);
    }
};

// A traits structure passed as the template argument to every speaker:: alias below. Changing a
// constant changes the ids or sizes of all messages built from it.
struct Family
{
    static constexpr std::uint16_t dspAssetId = 0x010D;
    static constexpr std::uint16_t dspAssetRequestId = 0x010E;
    static constexpr std::uint16_t identifyId = 0x010F;
    static constexpr std::uint16_t audioMuteDimId = 0x0110;
    // A size_t, so it can size arrays directly.
    static constexpr std::size_t uiSwitchCount = 5;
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
    using UiState = speaker::UiState<Family>;
} // namespace msg::ui

namespace msg::audio
{
    using CalibrationCommand = speaker::CalibrationCommand<Family>;
    using CalibrationState = speaker::CalibrationState<Family>;
    using DspAsset = speaker::DspAsset<Family>;
    using DspAssetRequest = speaker::DspAssetRequest<Family>;
    using AudioMuteDim = speaker::AudioMuteDim<Family>;

    /** One DSP parameter; device codes 137-139 also take it as their DSP parameter payload. */
    struct DspTweak
    {
        // 0x010B, below this model's Family ids.
        static constexpr std::uint16_t id = 0x010B;

        std::uint16_t message_id = id;
        // With the usual uint32 alignment, two padding bytes after message_id put parameter at
        // offset 4 and value at 8, giving 12 bytes.
        std::uint32_t parameter = 0;
        float value = 0.0f;

        static constexpr auto Members() { return std::make_tuple (&DspTweak::parameter, &DspTweak::value); }
    };
} // namespace msg::audio

// Instantiates each Family-based template, so a Family value that broke a layout is caught at
// compile time.
static_assert (IsMessageImage<msg::device::SystemState>() && IsMessageImage<msg::device::GlobalSettings>()
               && IsMessageImage<msg::device::TrimSettings>() && IsMessageImage<msg::device::Identify>()
               && IsMessageImage<msg::ui::UiState>() && IsMessageImage<msg::audio::CalibrationCommand>()
               && IsMessageImage<msg::audio::CalibrationState>() && IsMessageImage<msg::audio::DspAsset>()
               && IsMessageImage<msg::audio::DspAssetRequest>() && IsMessageImage<msg::audio::AudioMuteDim>()
               && IsMessageImage<msg::audio::DspTweak>());

} // namespace corvane::shared::Gavet
