#pragma once

// The fixed-text record and the preset records that device codes 199 and 129 both carry, and the
// preset messages that the two models send under ids of their own (the preset request body that
// both send is Bovin::msg::PresetRequest).

#include "Encoding.h"
#include "Messages.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace corvane::shared
{

/** A text in a fixed block of N bytes and its length. All N bytes travel as they stand in memory,
    including any bytes after the end of the text; the length is taken as it comes.
*/
template <std::size_t N>
struct FixedText
{
    std::array<std::uint8_t, N> chars {};
    std::uint32_t length = 0;

    /** Makes the text empty: the first byte and the length, nothing else. */
    void Clear() noexcept
    {
        chars[0] = 0;
        length = 0;
    }

    static constexpr auto Members() { return std::make_tuple (&FixedText::chars, &FixedText::length); }
};

struct PresetTextSet
{
    FixedText<33> text_1;
    FixedText<11> text_2;
    FixedText<33> text_3;
    FixedText<33> text_4;
    FixedText<33> text_5;
    FixedText<33> text_6;
    FixedText<33> text_7;
    FixedText<33> text_8;
    FixedText<33> text_9;
    FixedText<33> text_10;
    FixedText<33> text_11;
    FixedText<33> text_12;
    FixedText<65> text_13;

    static constexpr auto Members()
    {
        return std::make_tuple (&PresetTextSet::text_1, &PresetTextSet::text_2, &PresetTextSet::text_3, &PresetTextSet::text_4,
                                &PresetTextSet::text_5, &PresetTextSet::text_6, &PresetTextSet::text_7, &PresetTextSet::text_8,
                                &PresetTextSet::text_9, &PresetTextSet::text_10, &PresetTextSet::text_11, &PresetTextSet::text_12,
                                &PresetTextSet::text_13);
    }
};

/** The first part of a preset: what a preset notification carries. */
struct PresetBaseData
{
    FixedText<33> text;
    std::array<float, 1> value_2 {};
    std::array<std::array<float, 41>, 3> value_3 {};
    PresetTextSet texts;

    static constexpr auto Members()
    {
        return std::make_tuple (&PresetBaseData::text, &PresetBaseData::value_2, &PresetBaseData::value_3, &PresetBaseData::texts);
    }
};

struct PresetSlotInfo
{
    std::uint8_t value_1 = 0;
    bool value_2 = false;
    std::uint8_t value_3 = 0;
    FixedText<17> text_4;
    FixedText<17> text_5;
    FixedText<11> text_6;
    FixedText<33> text_7;
    FixedText<65> text_8;
    FixedText<65> text_9;

    static constexpr auto Members()
    {
        return std::make_tuple (&PresetSlotInfo::value_1, &PresetSlotInfo::value_2, &PresetSlotInfo::value_3,
                                &PresetSlotInfo::text_4, &PresetSlotInfo::text_5, &PresetSlotInfo::text_6,
                                &PresetSlotInfo::text_7, &PresetSlotInfo::text_8, &PresetSlotInfo::text_9);
    }
};

struct PresetSlot
{
    std::array<std::uint8_t, 16> value_1 {};
    FixedText<33> text;
    std::uint8_t value_3 = 0;
    std::array<std::uint32_t, 3442> value_4 {};   // 13,768 bytes on the wire
    PresetSlotInfo info;

    static constexpr auto Members()
    {
        return std::make_tuple (&PresetSlot::value_1, &PresetSlot::text, &PresetSlot::value_3, &PresetSlot::value_4,
                                &PresetSlot::info);
    }
};

/** A whole preset: its base part and two slots. */
struct PresetData
{
    PresetBaseData base;
    PresetSlot slot_1;
    bool value_3 = false;
    PresetSlot slot_2;

    static constexpr auto Members()
    {
        return std::make_tuple (&PresetData::base, &PresetData::slot_1, &PresetData::value_3, &PresetData::slot_2);
    }
};

/** Empties the fourteen texts of a preset's base part and changes nothing else. */
void ClearPresetBaseData (PresetBaseData& data) noexcept;

/** Empties every text of a preset, zeroes the small integers of its slots and the flag between
    them; floats and blocks keep their values.
*/
void ClearPresetData (PresetData& data) noexcept;

//==============================================================================
// The preset messages of device codes 199 and 129: the same members under each model's ids.

template <std::uint16_t Id>
struct ActivePresetMessage
{
    static constexpr std::uint16_t id = Id;

    std::uint16_t message_id = id;
    std::uint32_t preset = 0;

    static constexpr auto Members() { return std::make_tuple (&ActivePresetMessage::preset); }
};

template <std::uint16_t Id>
struct SwapPresetsMessage
{
    static constexpr std::uint16_t id = Id;

    std::uint16_t message_id = id;
    std::uint16_t first = 0;
    std::uint16_t second = 0;

    SwapPresetsMessage() = default;
    SwapPresetsMessage (std::uint16_t firstPreset, std::uint16_t secondPreset) noexcept
        : first (firstPreset), second (secondPreset) {}

    static constexpr auto Members() { return std::make_tuple (&SwapPresetsMessage::first, &SwapPresetsMessage::second); }
};

/** A preset's base part, or a whole preset: made with every text empty. Tens of kilobytes: make
    them with MakeMessage, never on a stack.
*/
template <std::uint16_t Id, typename Data, void (*clear) (Data&) noexcept>
struct PresetMessageOf
{
    static constexpr std::uint16_t id = Id;

    std::uint16_t message_id = id;
    std::uint8_t value_1 = 0;
    std::uint16_t value_2 = 0;
    Data data {};

    PresetMessageOf() noexcept { ClearData (data); }

    static void ClearData (Data& record) noexcept { clear (record); }

    static constexpr auto Members()
    {
        return std::make_tuple (&PresetMessageOf::value_1, &PresetMessageOf::value_2, &PresetMessageOf::data);
    }
};

template <std::uint16_t Id>
using PresetBaseMessage = PresetMessageOf<Id, PresetBaseData, ClearPresetBaseData>;

template <std::uint16_t Id>
using PresetMessage = PresetMessageOf<Id, PresetData, ClearPresetData>;

static_assert (IsMessageImage<ActivePresetMessage<0>>()
               && IsMessageImage<SwapPresetsMessage<0>>() && IsMessageImage<PresetBaseMessage<0>>()
               && IsMessageImage<PresetMessage<0>>());

} // namespace corvane::shared
