#pragma once

// The message layouts that the three managed speaker families (Cadrin, Gavet, Dolvek) share.
//
// Each family instantiates them with its own Family table, which holds the ids that differ
// between the families (Gavet's are shifted by one from 0x010C on) and its switch count. The
// instantiations are distinct types, so the application can overload on a family's records and
// calibration commands while one definition serves all three.

#include "Encoding.h"
#include "Messages.h"
#include "SharedRecords.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace corvane::shared::speaker
{

/** System state of device codes 137-139 and 191 (device code 182 sends a shorter one). */
template <typename Family>
struct SystemState
{
    static constexpr std::uint16_t id = 0x0100;

    std::uint16_t message_id = id;
    std::uint8_t byte_value = 0;
    std::array<float, 11> float_values {};
    float float_value = 0.0f;
    std::uint32_t word_value = 0;

    static constexpr auto Members()
    {
        return std::make_tuple (&SystemState::byte_value, &SystemState::float_values, &SystemState::float_value,
                                &SystemState::word_value);
    }
};

template <typename Family>
struct CalibrationCommand
{
    static constexpr std::uint16_t id = 0x0105;

    enum class Command : std::uint8_t
    {
        BEGIN = 0,
        MEASURE = 1,
        END = 2
    };

    std::uint16_t message_id = id;
    Command command = Command::BEGIN;
    std::uint8_t second = 0;

    static constexpr auto Members() { return std::make_tuple (&CalibrationCommand::command, &CalibrationCommand::second); }
};

/** Where a calibration stands: state 0 OFF, 1 STEADY, 2 READY, 3 MEASURE, 4 COMPUTE, 5 ERROR,
    6 SUCCESS, at measurement point `point`.
*/
template <typename Family>
struct CalibrationState
{
    static constexpr std::uint16_t id = 0x0106;

    std::uint16_t message_id = id;
    std::uint8_t point = 0;
    std::uint8_t state = 0;

    static constexpr auto Members() { return std::make_tuple (&CalibrationState::point, &CalibrationState::state); }
};

template <typename Family>
struct UiState
{
    static constexpr std::uint16_t id = 0x0107;

    /** A switch position; the values are the device's. */
    enum class Switch : std::uint8_t
    {
    };

    std::uint16_t message_id = id;
    std::array<Switch, Family::uiSwitchCount> switches {};
    std::array<float, 1> potentiometers {};

    static constexpr auto Members() { return std::make_tuple (&UiState::switches, &UiState::potentiometers); }
};

template <typename Family>
struct TrimSettings
{
    static constexpr std::uint16_t id = 0x010A;

    std::uint16_t message_id = id;
    TrimData trim;

    static constexpr auto Members() { return std::make_tuple (&TrimSettings::trim); }
};

/** One calibration asset of a speaker (the application keeps assets 1 and 3). */
template <typename Family>
struct DspAssetRecord
{
    std::uint8_t index = 0;
    std::uint32_t value32 = 0;
    std::array<float, 8193> values {};

    static constexpr auto Members()
    {
        return std::make_tuple (&DspAssetRecord::index, &DspAssetRecord::value32, &DspAssetRecord::values);
    }
};

/** About 32 KB in memory: make it with MakeMessage, never on a stack. */
template <typename Family>
struct DspAsset
{
    static constexpr std::uint16_t id = Family::dspAssetId;

    std::uint16_t message_id = id;
    DspAssetRecord<Family> asset;

    static constexpr auto Members() { return std::make_tuple (&DspAsset::asset); }
};

/** The body of a DSP asset request: which asset, from which model. */
template <typename Family>
struct DspAssetRequest
{
    static constexpr std::uint16_t id = Family::dspAssetRequestId;

    std::uint16_t message_id = id;
    std::uint8_t host = 0;
    std::uint8_t index = 0;

    DspAssetRequest() = default;
    DspAssetRequest (std::uint8_t hostCode, std::uint8_t assetIndex) noexcept : host (hostCode), index (assetIndex) {}

    static constexpr auto Members() { return std::make_tuple (&DspAssetRequest::host, &DspAssetRequest::index); }
};

template <typename Family>
struct Identify : EmptyRecord
{
    static constexpr std::uint16_t id = Family::identifyId;
    std::uint16_t message_id = id;
};

template <typename Family>
struct AudioMuteDim
{
    static constexpr std::uint16_t id = Family::audioMuteDimId;

    std::uint16_t message_id = id;
    bool mute = false;
    bool dim = false;

    static constexpr auto Members() { return std::make_tuple (&AudioMuteDim::mute, &AudioMuteDim::dim); }
};

} // namespace corvane::shared::speaker
