/*
 * Declares the message structures of device code 187. The configuration record nests inside
 * Config, and the other messages are standalone structures or aliases of the shared message
 * templates. As elsewhere, message_id heads each structure and stays out of Members. The closing
 * static_assert keeps every message a storable memory image.
 */
#pragma once

// Messages of device code 187. The middleware passes every member through unchanged.

#include "Encoding.h"
#include "Messages.h"
#include "SharedRecords.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace corvane::shared::Folrin
{

/** The configuration record of this model's configuration message. */
struct ConfigRecord
{
    // The float first and five bytes after it give a 12-byte record, with three trailing padding
    // bytes on the usual float alignment.
    float value_1 = 0.0f;
    std::uint8_t value_2 = 0;
    std::uint8_t value_3 = 0;
    std::uint8_t value_4 = 0;
    std::uint8_t value_5 = 0;
    std::uint8_t value_6 = 0;

    static constexpr auto Members()
    {
        return std::make_tuple (&ConfigRecord::value_1, &ConfigRecord::value_2, &ConfigRecord::value_3,
                                &ConfigRecord::value_4, &ConfigRecord::value_5, &ConfigRecord::value_6);
    }
};

namespace msg
{
    struct Config
    {
        static constexpr std::uint16_t id = 0x0100;

        std::uint16_t message_id = id;
        // The record needs 4-byte alignment, so it starts at offset 4 after the id and two padding
        // bytes. value_2 and value_3 follow at 16 and 17, for 20 bytes in all.
        ConfigRecord config;
        std::uint8_t value_2 = 0;
        std::uint8_t value_3 = 0;

        // The record travels as one nested member, then the two loose bytes.
        static constexpr auto Members() { return std::make_tuple (&Config::config, &Config::value_2, &Config::value_3); }
    };

    namespace audio
    {
        struct Diagnostic
        {
            static constexpr std::uint16_t id = 0x0103;

            std::uint16_t message_id = id;
            // The first of four uint32 values; they travel in declaration order.
            std::uint32_t value_1 = 0;
            std::uint32_t value_2 = 0;
            std::uint32_t value_3 = 0;
            std::uint32_t value_4 = 0;

            static constexpr auto Members()
            {
                return std::make_tuple (&Diagnostic::value_1, &Diagnostic::value_2, &Diagnostic::value_3, &Diagnostic::value_4);
            }
        };
    } // namespace audio

    namespace ui
    {
        using Encoder = ValueMessage<0x0107, std::int8_t>;

        // The id and value_1 fill bytes 0-2, so one padding byte precedes value_2 at offset 4.
        struct Pushbutton
        {
            static constexpr std::uint16_t id = 0x0108;

            std::uint16_t message_id = id;
            std::uint8_t value_1 = 0;
            std::uint32_t value_2 = 0;

            static constexpr auto Members() { return std::make_tuple (&Pushbutton::value_1, &Pushbutton::value_2); }
        };

        /** The managed speakers' LED payload under this model's id. */
        using Led = LedMessage<0x0109>;

        using VoltageMonitors = ValueMessage<0x010C, std::array<float, 2>>;
    } // namespace ui
} // namespace msg

// Also checks the alias instantiations, so a template change that broke their layout fails here.
static_assert (IsMessageImage<msg::Config>() && IsMessageImage<msg::audio::Diagnostic>() && IsMessageImage<msg::ui::Encoder>()
               && IsMessageImage<msg::ui::Pushbutton>() && IsMessageImage<msg::ui::Led>()
               && IsMessageImage<msg::ui::VoltageMonitors>());

} // namespace corvane::shared::Folrin
