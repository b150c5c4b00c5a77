#pragma once

// Messages of device code 129 and of the front panel it carries (device code 125). The preset
// messages carry the preset records that device code 199 uses too.

#include "Encoding.h"
#include "Messages.h"
#include "PresetRecords.h"
#include "SharedRecords.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace corvane::shared
{

namespace Bovin
{
    /** The settings record of this model. A new one has every text empty (all zero). */
    struct Settings
    {
        std::array<float, 17> value_1 {};
        std::array<FixedText<64>, 50> texts {};

        static constexpr auto Members() { return std::make_tuple (&Settings::value_1, &Settings::texts); }
    };

    namespace msg
    {
        /** The body of a preset request. Device code 199 takes the same structure, with the request id
            of its preset commands (0x0300) as the message id.
        */
        struct PresetRequest
        {
            static constexpr std::uint16_t id = 0x0200;

            std::uint16_t message_id = id;
            std::uint8_t host = 0;
            std::uint8_t value_2 = 0;
            std::uint16_t value_3 = 0;
            std::uint8_t inclusive = 0;

            PresetRequest() = default;

            /** From a request's two parameters, of which only the low 8 and 16 bits travel. */
            PresetRequest (std::uint16_t requestId, std::uint8_t hostCode, std::uint32_t firstParameter,
                           std::uint32_t secondParameter, bool inclusivePreset) noexcept
                : message_id (requestId),
                  host (hostCode),
                  value_2 (static_cast<std::uint8_t> (firstParameter & 0xFFu)),
                  value_3 (static_cast<std::uint16_t> (secondParameter & 0xFFFFu)),
                  inclusive (inclusivePreset ? 1 : 0)
            {
            }

            static constexpr auto Members()
            {
                return std::make_tuple (&PresetRequest::host, &PresetRequest::value_2, &PresetRequest::value_3,
                                        &PresetRequest::inclusive);
            }
        };

        /** The display text travels as its whole 64-byte block, whatever the text's length. */
        struct DisplayText
        {
            static constexpr std::uint16_t id = 0x0102;

            std::uint16_t message_id = id;
            std::array<std::uint8_t, 64> text {};
            std::uint8_t value_2 = 0;
            std::uint8_t value_3 = 0;
            std::uint8_t value_4 = 0;
            ByteTriplet value_5;

            static constexpr auto Members()
            {
                return std::make_tuple (&DisplayText::text, &DisplayText::value_2, &DisplayText::value_3,
                                        &DisplayText::value_4, &DisplayText::value_5);
            }
        };

        using ActivePreset = ActivePresetMessage<0x0201>;
        using Preset = PresetMessage<0x0203>;
        using PresetBase = PresetBaseMessage<0x0204>;
        using SwapPresets = SwapPresetsMessage<0x0205>;
        using GlobalSettings = SettingsMessage<0x0206, Settings>;
        using ExtControllerRaw = ValueMessage<0x0300, std::array<std::uint32_t, 2>>;

        namespace ui
        {
            struct Led
            {
                static constexpr std::uint16_t id = 0x0100;

                std::uint16_t message_id = id;
                std::uint8_t value_1 = 0;
                ByteTriplet triplet;
                QuadAndInt quad_and_int;

                static constexpr auto Members() { return std::make_tuple (&Led::value_1, &Led::triplet, &Led::quad_and_int); }
            };
        } // namespace ui

        namespace audio
        {
            struct AudioVolume
            {
                static constexpr std::uint16_t id = 0x0400;

                std::uint16_t message_id = id;
                std::uint8_t value_1 = 0;
                std::uint8_t value_2 = 0;
                float value_3 = 0.0f;

                static constexpr auto Members()
                {
                    return std::make_tuple (&AudioVolume::value_1, &AudioVolume::value_2, &AudioVolume::value_3);
                }
            };

            using VolumesState = FloatPairMessage<0x0401>;
            using BypassKind = ValueMessage<0x0402, std::uint8_t>;
            using Bypass = ValueMessage<0x0403, bool>;
            using DryWet = ValueMessage<0x0404, float>;
            using GroundLift = ValueMessage<0x0405, bool>;

            /** A routing choice; the values are the device's. */
            enum class Route : std::uint8_t
            {
            };

            struct Routing
            {
                static constexpr std::uint16_t id = 0x0406;

                std::uint16_t message_id = id;
                std::array<Route, 2> value_1 {};
                std::array<Route, 4> value_2 {};

                static constexpr auto Members() { return std::make_tuple (&Routing::value_1, &Routing::value_2); }
            };
        } // namespace audio
    } // namespace msg

    static_assert (IsMessageImage<msg::PresetRequest>() && IsMessageImage<msg::DisplayText>()
                   && IsMessageImage<msg::ActivePreset>() && IsMessageImage<msg::Preset>()
                   && IsMessageImage<msg::PresetBase>() && IsMessageImage<msg::SwapPresets>()
                   && IsMessageImage<msg::GlobalSettings>() && IsMessageImage<msg::ExtControllerRaw>()
                   && IsMessageImage<msg::ui::Led>() && IsMessageImage<msg::audio::AudioVolume>()
                   && IsMessageImage<msg::audio::VolumesState>() && IsMessageImage<msg::audio::BypassKind>()
                   && IsMessageImage<msg::audio::Bypass>() && IsMessageImage<msg::audio::DryWet>()
                   && IsMessageImage<msg::audio::GroundLift>() && IsMessageImage<msg::audio::Routing>());
} // namespace Bovin

namespace Abrel::panel::msg
{
    /** A panel control's state; the values are the device's. */
    enum class Control : std::uint8_t
    {
    };

    struct UiState
    {
        static constexpr std::uint16_t id = 0x0105;

        std::uint16_t message_id = id;
        std::array<Control, 6> value_1 {};
        std::array<std::uint32_t, 6> value_2 {};   // 24-byte block
        std::array<float, 5> value_3 {};

        static constexpr auto Members() { return std::make_tuple (&UiState::value_1, &UiState::value_2, &UiState::value_3); }
    };

    static_assert (IsMessageImage<UiState>());
} // namespace Abrel::panel::msg

} // namespace corvane::shared
