/*
 * Declares the message structures of device code 183 as plain records. Each structure has a
 * Members() tuple that lists, in order, the fields that travel. Each message starts with a uint16
 * message_id initialised from its static id. That field is left out of Members, so it sits in the
 * memory image but not in the listed body. Records without an id nest inside messages through
 * their own Members. The closing static_assert stops the build if any message loses the image
 * layout, for example by gaining a std::string or a virtual method.
 */
#pragma once

// Messages of device code 183. The middleware passes every member through unchanged.

#include "Encoding.h"
#include "Messages.h"
#include "SharedRecords.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace corvane::shared::Esmar
{

// A nested record with no id, used only inside PairAndInt here.
struct BytePair
{
    std::uint8_t first = 0;
    std::uint8_t second = 0;

    static constexpr auto Members() { return std::make_tuple (&BytePair::first, &BytePair::second); }
};

// Nests BytePair, so the pair appears as a record within this record, ahead of the int32.
struct PairAndInt
{
    BytePair pair;
    std::int32_t value = 0;

    static constexpr auto Members() { return std::make_tuple (&PairAndInt::pair, &PairAndInt::value); }
};

/** The settings record of this model. */
struct Settings
{
    std::uint8_t value_1 = 0;
    std::uint8_t value_2 = 0;
    std::uint8_t value_3 = 0;
    std::uint8_t value_4 = 0;
    float value_5 = 0.0f;
    std::array<std::uint8_t, 32> value_6 {};
    std::uint32_t value_7 = 0;

    // Lists every member in declaration order; reordering the tuple changes the order of the
    // fields that travel.
    static constexpr auto Members()
    {
        return std::make_tuple (&Settings::value_1, &Settings::value_2, &Settings::value_3, &Settings::value_4,
                                &Settings::value_5, &Settings::value_6, &Settings::value_7);
    }
};

/** The asset record of this model's DSP asset message: two tables of 16,384 floats. */
struct DspAssetRecord
{
    std::uint32_t value_1 = 0;
    std::uint32_t value_2 = 0;
    // Two tables of 16,384 four-byte floats take 131,072 bytes, which is why the enclosing message
    // is too large for a stack.
    std::array<std::array<float, 16384>, 2> value_3 {};

    static constexpr auto Members()
    {
        return std::make_tuple (&DspAssetRecord::value_1, &DspAssetRecord::value_2, &DspAssetRecord::value_3);
    }
};

struct AssetDataRecord
{
    std::int32_t value_1 = 0;
    std::uint8_t value_2 = 0;
    std::uint8_t value_3 = 0;
    std::uint8_t value_4 = 0;
    std::uint8_t value_5 = 0;
    std::uint32_t value_6 = 0;
    std::uint32_t value_7 = 0;
    std::array<std::uint8_t, 16> value_8 {};
    std::array<std::uint8_t, 256> value_9 {};
    std::array<float, 6> value_10 {};
    std::array<float, 6> value_11 {};
    std::array<std::uint8_t, 32> value_12 {};

    static constexpr auto Members()
    {
        return std::make_tuple (&AssetDataRecord::value_1, &AssetDataRecord::value_2, &AssetDataRecord::value_3,
                                &AssetDataRecord::value_4, &AssetDataRecord::value_5, &AssetDataRecord::value_6,
                                &AssetDataRecord::value_7, &AssetDataRecord::value_8, &AssetDataRecord::value_9,
                                &AssetDataRecord::value_10, &AssetDataRecord::value_11, &AssetDataRecord::value_12);
    }
};

namespace msg
{
    /** About 128 KB in memory: make it with MakeMessage, never on a stack. */
    struct DspAsset
    {
        static constexpr std::uint16_t id = 0x0103;

        // MakeMessage zero-fills and then constructs, so this initialiser is what leaves the id in
        // the image.
        std::uint16_t message_id = id;
        DspAssetRecord asset;
        std::uint32_t value_2 = 0;

        // Only asset and value_2 form the body; the id comes from the structure type.
        static constexpr auto Members() { return std::make_tuple (&DspAsset::asset, &DspAsset::value_2); }
    };

    /** The body of a DSP asset request: the host code and the caller's parameter. */
    struct DspAssetRequest
    {
        static constexpr std::uint16_t id = 0x0104;

        std::uint16_t message_id = id;
        // On the usual alignment of uint32, one padding byte follows host, and it is zero only
        // when the structure comes from MakeMessage.
        std::uint8_t host = 0;
        std::uint32_t parameter = 0;

        DspAssetRequest() = default;
        // A user-provided constructor keeps IsMessageImage true, because the check asks only for
        // trivially copyable and standard layout.
        DspAssetRequest (std::uint8_t hostCode, std::uint32_t requestParameter) noexcept
            : host (hostCode), parameter (requestParameter) {}

        static constexpr auto Members() { return std::make_tuple (&DspAssetRequest::host, &DspAssetRequest::parameter); }
    };

    // Wraps AssetDataRecord as its single travelling member, so the record's fields form the whole
    // body.
    struct AssetData
    {
        static constexpr std::uint16_t id = 0x0105;

        std::uint16_t message_id = id;
        AssetDataRecord data;

        static constexpr auto Members() { return std::make_tuple (&AssetData::data); }
    };

    namespace device
    {
        struct Led
        {
            static constexpr std::uint16_t id = 0x0100;

            std::uint16_t message_id = id;
            std::uint8_t value_1 = 0;
            std::uint8_t value_2 = 0;
            // PairAndInt is 4-byte aligned, so after the id and two bytes it starts at offset 4
            // with no padding before it.
            PairAndInt value_3;

            static constexpr auto Members() { return std::make_tuple (&Led::value_1, &Led::value_2, &Led::value_3); }
        };

        using GlobalSettings = SettingsMessage<0x0102, Settings>;
        using VoltageMonitors = ValueMessage<0x0202, std::array<float, 2>>;
        using FactoryReset = EmptyMessage<0x0205>;
    } // namespace device

    namespace ui
    {
        // The id takes bytes 0-1 and the two bytes take 2-3, so value_3 lands on offset 4 without
        // padding.
        struct PushButton
        {
            static constexpr std::uint16_t id = 0x0101;

            std::uint16_t message_id = id;
            std::uint8_t value_1 = 0;
            std::uint8_t value_2 = 0;
            std::uint32_t value_3 = 0;

            static constexpr auto Members()
            {
                return std::make_tuple (&PushButton::value_1, &PushButton::value_2, &PushButton::value_3);
            }
        };
    } // namespace ui

    namespace audio
    {
        /** The body of a meters request: 0, 1 and the host code. */
        struct MetersRequest
        {
            static constexpr std::uint16_t id = 0x0203;

            std::uint16_t message_id = id;
            std::uint8_t value_1 = 0;
            // Defaults to 1, so a default-constructed request already holds 0 and 1 and only host
            // needs setting.
            std::uint8_t value_2 = 1;
            std::uint8_t host = 0;

            MetersRequest() = default;
            // Explicit, so a bare byte cannot silently convert into a request.
            explicit MetersRequest (std::uint8_t hostCode) noexcept : host (hostCode) {}

            static constexpr auto Members()
            {
                return std::make_tuple (&MetersRequest::value_1, &MetersRequest::value_2, &MetersRequest::host);
            }
        };

        struct Meters
        {
            static constexpr std::uint16_t id = 0x0204;

            std::uint16_t message_id = id;
            std::uint8_t value_1 = 0;
            // With the usual float alignment, one padding byte after value_1 puts the float array
            // at offset 4.
            std::array<float, 4> value_2 {};

            static constexpr auto Members() { return std::make_tuple (&Meters::value_1, &Meters::value_2); }
        };
    } // namespace audio
} // namespace msg

// Covers every message of this model, including the aliases built from the shared templates.
static_assert (IsMessageImage<msg::DspAsset>() && IsMessageImage<msg::DspAssetRequest>() && IsMessageImage<msg::AssetData>()
               && IsMessageImage<msg::device::Led>() && IsMessageImage<msg::device::GlobalSettings>()
               && IsMessageImage<msg::device::VoltageMonitors>() && IsMessageImage<msg::device::FactoryReset>()
               && IsMessageImage<msg::ui::PushButton>() && IsMessageImage<msg::audio::MetersRequest>()
               && IsMessageImage<msg::audio::Meters>());

} // namespace corvane::shared::Esmar
