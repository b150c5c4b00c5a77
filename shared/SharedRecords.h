#pragma once

// Records that the messages of several device models share, and the message layouts that
// several models use under ids of their own.
//
// Members that only the devices interpret are named after their position on the wire
// (value_1, value_2, ...), so each can be found in the message tables at a glance.

#include "Encoding.h"
#include "Messages.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace corvane::shared
{

/** Three bytes, such as a colour of the LED payloads. */
struct ByteTriplet
{
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    std::uint8_t third = 0;

    static constexpr auto Members()
    {
        return std::make_tuple (&ByteTriplet::first, &ByteTriplet::second, &ByteTriplet::third);
    }
};

struct ByteQuad
{
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    std::uint8_t third = 0;
    std::uint8_t fourth = 0;

    static constexpr auto Members()
    {
        return std::make_tuple (&ByteQuad::first, &ByteQuad::second, &ByteQuad::third, &ByteQuad::fourth);
    }
};

struct QuadAndInt
{
    ByteQuad quad;
    std::int32_t value = 0;

    static constexpr auto Members() { return std::make_tuple (&QuadAndInt::quad, &QuadAndInt::value); }
};

/** One filter band of the managed speakers' settings. */
struct Filter
{
    float frequency = 0.0f;   // Hz
    float gain_db = 0.0f;
    float q = 0.0f;

    static constexpr auto Members() { return std::make_tuple (&Filter::frequency, &Filter::gain_db, &Filter::q); }
};

// The speakers keep their trim record byte-packed: 13 bytes per entry.
#pragma pack(push, 1)
struct TrimEntry
{
    std::uint8_t selector = 0;
    float value_1 = 0.0f;
    float value_2 = 0.0f;
    float value_3 = 0.0f;

    static constexpr auto Members()
    {
        return std::make_tuple (&TrimEntry::selector, &TrimEntry::value_1, &TrimEntry::value_2, &TrimEntry::value_3);
    }
};

struct TrimData
{
    float value_1 = 0.0f;
    float value_2 = 0.0f;
    std::array<TrimEntry, 3> entries {};

    static constexpr auto Members()
    {
        return std::make_tuple (&TrimData::value_1, &TrimData::value_2, &TrimData::entries);
    }
};
#pragma pack(pop)

static_assert (sizeof (TrimEntry) == 13 && sizeof (TrimData) == 47, "the trim record is byte-packed");

//==============================================================================
// Message layouts that several models share under their own ids. One template per layout,
// so structures that differ only in their id share one definition.

/** A message without members: its body is B9 00. */
template <std::uint16_t Id>
struct EmptyMessage : EmptyRecord
{
    static constexpr std::uint16_t id = Id;
    std::uint16_t message_id = id;
};

/** A message of one member (a byte, a flag, a float, a word or a block). */
template <std::uint16_t Id, typename Value>
struct ValueMessage
{
    static constexpr std::uint16_t id = Id;

    std::uint16_t message_id = id;
    Value value {};

    static constexpr auto Members() { return std::make_tuple (&ValueMessage::value); }
};

/** A message of two float32 members. */
template <std::uint16_t Id>
struct FloatPairMessage
{
    static constexpr std::uint16_t id = Id;

    std::uint16_t message_id = id;
    float value_1 = 0.0f;
    float value_2 = 0.0f;

    static constexpr auto Members() { return std::make_tuple (&FloatPairMessage::value_1, &FloatPairMessage::value_2); }
};

/** The global settings message of a model: its settings record as the single member. */
template <std::uint16_t Id, typename SettingsRecord>
struct SettingsMessage
{
    static constexpr std::uint16_t id = Id;

    std::uint16_t message_id = id;
    SettingsRecord settings {};

    static constexpr auto Members() { return std::make_tuple (&SettingsMessage::settings); }
};

/** The LED payload of the managed speakers; device code 187 sends it under an id of its own. */
template <std::uint16_t Id>
struct LedMessage
{
    static constexpr std::uint16_t id = Id;

    std::uint16_t message_id = id;
    std::uint8_t value_1 = 0;
    ByteTriplet triplet;
    std::uint8_t value_3 = 0;
    QuadAndInt quad_and_int;

    static constexpr auto Members()
    {
        return std::make_tuple (&LedMessage::value_1, &LedMessage::triplet, &LedMessage::value_3, &LedMessage::quad_and_int);
    }
};

} // namespace corvane::shared
