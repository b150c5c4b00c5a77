/*
 * Declares a generic switch and potentiometer state message, then the messages of device code 199.
 * The generic UiState takes the number of switches and potentiometers from a count enumerator of
 * each enumeration, and this model's enumerations set those counts. The model's other messages are
 * mostly aliases of shared templates with their ids, plus a settings record and an LED pattern
 * built from nested records. The final static_assert keeps each message a storable image.
 */
#pragma once

// Messages of device code 199, and the generic UI state layout that it reports.

#include "Encoding.h"
#include "Messages.h"
#include "PresetRecords.h"
#include "SharedRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>

namespace corvane::shared
{

namespace msg::ui
{
    // Templated on the switch enumeration, so the enumeration's underlying type sets the size of
    // id.
    template <typename SwitchId>
    struct SwitchState
    {
        // Value-initialised, so a fresh entry holds the enumerator with value 0.
        SwitchId id {};
        // With a uint8 id and the usual uint32 alignment, three padding bytes sit between id and
        // state, giving 8 bytes per entry.
        std::uint32_t state = 0;

        static constexpr auto Members() { return std::make_tuple (&SwitchState::id, &SwitchState::state); }
    };

    /** The state of a device's switches and potentiometers. How many of each it reports is the
        `count` enumerator of the two enumerations; the potentiometer enumeration does not travel.
        (Device code 199 is the model that sends this layout, under id 0x0204.)
    */
    template <typename SwitchId, typename PotentiometerId>
    struct UiState
    {
        // The same id for every instantiation: the model decides how it reads the message.
        static constexpr std::uint16_t id = 0x0204;

        std::uint16_t message_id = id;
        // Compiles only if SwitchId has a count enumerator. For device code 199 (count 2) this
        // makes two 8-byte entries from offset 4 to 20.
        std::array<SwitchState<SwitchId>, static_cast<std::size_t> (SwitchId::count)> switches {};
        // For device code 199 (count 4) this makes four floats from offset 20, for a 36-byte
        // message.
        std::array<float, static_cast<std::size_t> (PotentiometerId::count)> potentiometers {};

        // Only the two arrays travel; their lengths come from the template arguments, not from any
        // stored field.
        static constexpr auto Members() { return std::make_tuple (&UiState::switches, &UiState::potentiometers); }
    };
} // namespace msg::ui

namespace Hestor
{
    /** The settings record of this model. */
    struct Settings
    {
        float value_1 = 0.0f;
        float value_2 = 0.0f;
        std::uint8_t value_3 = 0;
        std::uint8_t value_4 = 0;
        std::uint8_t value_5 = 0;
        // A fixed array of 20 ByteTriplet records; its length is part of the type.
        std::array<ByteTriplet, 20> value_6 {};
        std::array<std::uint16_t, 3> value_7 {};
        // A bool inside a travelling record; its encoded form is the codec's choice for bool.
        bool value_8 = false;
        std::uint8_t value_9 = 0;
        std::uint16_t value_10 = 0;
        bool value_11 = false;

        static constexpr auto Members()
        {
            // Declaration order and tuple order match. Keep them matched when adding fields, since
            // the tuple governs what travels.
            return std::make_tuple (&Settings::value_1, &Settings::value_2, &Settings::value_3, &Settings::value_4,
                                    &Settings::value_5, &Settings::value_6, &Settings::value_7, &Settings::value_8,
                                    &Settings::value_9, &Settings::value_10, &Settings::value_11);
        }
    };

    namespace msg
    {
        /** The message id under which this model takes the preset request body (Bovin::msg::PresetRequest). */
        inline constexpr std::uint16_t presetRequestId = 0x0300;

        using ActivePreset = ActivePresetMessage<0x0301>;
        using Preset = PresetMessage<0x0303>;
        using PresetBase = PresetBaseMessage<0x0304>;
        using SwapPresets = SwapPresetsMessage<0x0305>;
        using GlobalSettings = SettingsMessage<0x0306, Settings>;
        using CurrentMode = ValueMessage<0x0307, std::uint8_t>;
        using UsbRecordSource = ValueMessage<0x0403, std::uint8_t>;

        namespace ui
        {
            struct LedPatternEntry
            {
                // A uint16 leading the entry, ahead of the two nested triplets.
                std::uint16_t value_1 = 0;
                ByteTriplet value_2;
                ByteTriplet value_3;
                std::uint8_t value_4 = 0;
                std::uint8_t value_5 = 0;

                static constexpr auto Members()
                {
                    return std::make_tuple (&LedPatternEntry::value_1, &LedPatternEntry::value_2, &LedPatternEntry::value_3,
                                            &LedPatternEntry::value_4, &LedPatternEntry::value_5);
                }
            };

            struct LedPattern
            {
                // Eight entries, each travelling as its own nested record.
                std::array<LedPatternEntry, 8> entries {};
                // The uint64 gives LedPattern the strictest alignment of these records, which can
                // add padding before it wherever it is nested.
                std::uint64_t value_2 = 0;
                std::int16_t value_3 = 0;
                std::uint8_t value_4 = 0;

                static constexpr auto Members()
                {
                    return std::make_tuple (&LedPattern::entries, &LedPattern::value_2, &LedPattern::value_3, &LedPattern::value_4);
                }
            };

            struct Led
            {
                static constexpr std::uint16_t id = 0x0200;

                std::uint16_t message_id = id;
                std::uint8_t value_1 = 0;
                // On targets where uint64 aligns to 8, the pattern starts at offset 8, leaving
                // bytes 3 to 7 as padding that only MakeMessage zeroes.
                LedPattern pattern;

                static constexpr auto Members() { return std::make_tuple (&Led::value_1, &Led::pattern); }
            };

            /** The device numbers its switches and potentiometers; fixed here is how many it reports. */
            enum class SwitchId : std::uint8_t
            {
                // Sets the length of UiState's switches array; changing it changes the message
                // size and its encoded body.
                count = 2
            };

            enum class PotentiometerId : std::uint8_t
            {
                // Sets the number of potentiometer floats in UiState. The enumeration itself never
                // travels.
                count = 4
            };

            using UiState = ::corvane::shared::msg::ui::UiState<SwitchId, PotentiometerId>;
        } // namespace ui

        namespace audio
        {
            using InputLevel = FloatPairMessage<0x0308>;
            using Bypass = ValueMessage<0x0500, bool>;
        } // namespace audio

        namespace test
        {
            using AdcRaw = ValueMessage<0x0400, std::array<std::uint32_t, 6>>;
            using GpioInRaw = ValueMessage<0x0401, std::array<std::uint8_t, 4>>;
            using GpioOutRaw = ValueMessage<0x0402, std::array<std::uint8_t, 2>>;
        } // namespace test
    } // namespace msg

    // Includes the UiState instantiation, checking the generic template with this model's counts.
    static_assert (IsMessageImage<msg::ActivePreset>() && IsMessageImage<msg::Preset>() && IsMessageImage<msg::PresetBase>()
                   && IsMessageImage<msg::SwapPresets>() && IsMessageImage<msg::GlobalSettings>()
                   && IsMessageImage<msg::CurrentMode>() && IsMessageImage<msg::UsbRecordSource>()
                   && IsMessageImage<msg::ui::Led>() && IsMessageImage<msg::ui::UiState>()
                   && IsMessageImage<msg::audio::InputLevel>() && IsMessageImage<msg::audio::Bypass>()
                   && IsMessageImage<msg::test::AdcRaw>() && IsMessageImage<msg::test::GpioInRaw>()
                   && IsMessageImage<msg::test::GpioOutRaw>());
} // namespace Hestor

} // namespace corvane::shared
