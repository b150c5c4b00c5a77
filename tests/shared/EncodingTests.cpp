/*
 * Tests the shared wire encoding through the support helpers: `Encode` turns a value into bytes
 * and `Decode` reads them back with a status and an optional consumed-byte count.
 * `Encoding<T>::Size` and the `Serializer` are also called directly. Each value starts with a
 * prefix byte: small integers are themselves, wider ones take the smallest form their type allows,
 * and the `Members()` tuple of a structure fixes its member count and wire order. Containers
 * announce a count first. The fixture structures cover every member kind, including packed layout
 * and members that are left out of the encoding.
 */
#include "CodecTestSupport.h"
#include "Encoding.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace corvane::shared;
using corvane::shared::testing::Bytes;
using corvane::shared::testing::Decode;
using corvane::shared::testing::Encode;

namespace
{
// One expected encoding: a value paired with the exact bytes it must produce.
template <typename T>
struct EncodeCase
{
    T value;
    Bytes expected;
};

// Checks each case three ways: the encoded bytes, the size `Encoding<T>::Size` predicts for those
// bytes, and a decode of the expected bytes back to the value. The size check catches a `Size`
// that drifts from what `Encode` writes.
template <typename T>
void ExpectEncodings (const std::vector<EncodeCase<T>>& cases)
{
    for (const auto& c : cases)
    {
        // Labels any failure with the value. An `int8_t` promotes to `int` here, so it prints as a
        // number.
        SCOPED_TRACE (std::to_string (c.value));
        EXPECT_EQ (Encode (c.value), c.expected);
        EXPECT_EQ (Encoding<T>::Size (c.value), c.expected.size());

        // Value-initialised so that a decode which writes nothing still compares against a known
        // zero.
        T decoded {};
        EXPECT_EQ (Decode (c.expected, decoded), ErrorStatus::NoError);
        EXPECT_EQ (decoded, c.value);
    }
}

// Has no members, so it encodes as a structure header with a count of zero and nothing after it.
struct EmptyRecordForTest
{
    static constexpr auto Members() { return std::tuple<>(); }
};

// The enumerators are small, but an out-of-range value such as 200 still encodes, as the array
// spot check below shows.
enum class Switch : std::uint8_t
{
    off = 0,
    on = 1
};

// Both members are floats, and every float takes 5 bytes. The record is therefore always 12 bytes:
// a 2-byte header plus 10 bytes of floats.
struct Inner
{
    float frequency = 0;
    float gain = 0;

    static constexpr auto Members() { return std::make_tuple (&Inner::frequency, &Inner::gain); }
};

// Memory order differs from wire order: high travels before mid.
struct Reordered
{
    // Not listed in `Members()`, so it is neither written nor read.
    std::uint16_t message_id = 0x0101;
    float low = 0;
    Inner mid;
    Inner high;

    // The tuple order is the wire order, so `high` is written before `mid` even though `mid` comes
    // first in memory.
    static constexpr auto Members() { return std::make_tuple (&Reordered::low, &Reordered::high, &Reordered::mid); }
};

#pragma pack(push, 1)
// Packing to 1 byte puts `value` at offset 1, unaligned. The static_assert in the packed test pins
// `sizeof` at 5.
struct PackedEntry
{
    std::uint8_t selector = 0;
    float value = 0;

    static constexpr auto Members() { return std::make_tuple (&PackedEntry::selector, &PackedEntry::value); }
};

// Inside the same pack region, so `entry` and `signedValue` also sit at unaligned offsets.
struct PackedRecord
{
    float first = 0;
    PackedEntry entry;
    std::int32_t signedValue = 0;

    static constexpr auto Members()
    {
        return std::make_tuple (&PackedRecord::first, &PackedRecord::entry, &PackedRecord::signedValue);
    }
};
#pragma pack(pop)

// Every kind of member the encoding carries.
struct Everything
{
    // Left out of `Members()`, like the one in `Reordered`.
    std::uint16_t message_id = 0x0200;
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    std::uint64_t u64 = 0;
    std::int8_t i8 = 0;
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    bool flag = false;
    float f32 = 0;
    Switch single = Switch::off;
    Inner nested;
    std::array<std::uint8_t, 4> block8 {};
    std::array<std::uint16_t, 3> block16 {};
    std::array<float, 3> floats {};
    std::array<Switch, 2> switches {};
    std::array<Inner, 2> records {};
    std::array<std::array<float, 2>, 2> matrix {};
    std::string text;
    std::vector<Inner> list;
    // Wrapped in `EncodeAs<std::uint32_t>` in the member list. The round trip below checks that
    // 137 survives.
    int code = 0;

    static constexpr auto Members()
    {
        // There are twenty entries, so the structure header carries a count of 20.
        return std::make_tuple (&Everything::u8, &Everything::u16, &Everything::u32, &Everything::u64, &Everything::i8,
                                &Everything::i16, &Everything::i32, &Everything::flag, &Everything::f32, &Everything::single,
                                &Everything::nested, &Everything::block8, &Everything::block16, &Everything::floats,
                                &Everything::switches, &Everything::records, &Everything::matrix, &Everything::text,
                                &Everything::list, EncodeAs<std::uint32_t> (&Everything::code));
    }
};

// Each integer is set just past the single-byte range of its type. For example, 200 needs the
// 8-bit unsigned form, 70000 the 32-bit form, and -100 (below -64) the 8-bit signed form. This
// makes the round trip and the truncation sweep touch every prefix kind.
Everything MakeEverything()
{
    Everything e;
    e.u8 = 200;
    e.u16 = 300;
    e.u32 = 70000;
    e.u64 = 0x1'0000'0000ull;
    e.i8 = -100;
    e.i16 = -300;
    e.i32 = -70000;
    e.flag = true;
    e.f32 = 2.5f;
    e.single = Switch::on;
    e.nested = { 100.0f, -3.0f };
    e.block8 = { 1, 2, 3, 4 };
    e.block16 = { 0x0102, 0x0304, 0x0506 };
    e.floats = { 1.0f, 2.0f, 3.0f };
    e.switches = { Switch::on, Switch::off };
    e.records = { Inner { 1.0f, 2.0f }, Inner { 3.0f, 4.0f } };
    e.matrix = { { { 1.0f, 2.0f }, { 3.0f, 4.0f } } };
    e.text = "Brisa";
    e.list = { Inner { 5.0f, 6.0f } };
    e.code = 137;
    return e;
}

// Needed by the `EXPECT_EQ` checks on `nested`, `records` and `list`. It is found by
// argument-dependent lookup because `Inner` lives in the same anonymous namespace.
bool operator== (const Inner& a, const Inner& b) { return a.frequency == b.frequency && a.gain == b.gain; }
} // namespace

// Values 0–127 are a single byte. Above that, the narrowest unsigned form follows with its bytes
// little-endian: 256 becomes 0x81 followed by 0x00 0x01.
TEST (Encoding, UnsignedValuesTakeTheSmallestForm)
{
    ExpectEncodings<std::uint32_t> ({
        { 0, { 0x00 } },
        { 127, { 0x7F } },
        { 128, { 0x80, 0x80 } },
        { 255, { 0x80, 0xFF } },
        { 256, { 0x81, 0x00, 0x01 } },
        { 65535, { 0x81, 0xFF, 0xFF } },
        { 65536, { 0x82, 0x00, 0x00, 0x01, 0x00 } },
        { 0xFFFFFFFFu, { 0x82, 0xFF, 0xFF, 0xFF, 0xFF } },
    });

    // 2^32 is one past the 32-bit range, so only the 9-byte form can hold it.
    ExpectEncodings<std::uint64_t> ({
        { 0x1'0000'0000ull, { 0x83, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00 } },
    });
}

// Signed values use their own forms even when the number is positive. 128 fits no signed byte, so
// it takes the 3-byte signed form 0x85 0x80 0x00, not the unsigned byte form. Negatives down to
// -64 stay one byte: -64 is 0xC0 and -1 is 0xFF.
TEST (Encoding, SignedValuesNeverUseTheUnsignedForms)
{
    ExpectEncodings<std::int32_t> ({
        { -1, { 0xFF } },
        { -64, { 0xC0 } },
        { -65, { 0x84, 0xBF } },
        { -128, { 0x84, 0x80 } },
        { -129, { 0x85, 0x7F, 0xFF } },
        { 127, { 0x7F } },
        { 128, { 0x85, 0x80, 0x00 } },
        { 32767, { 0x85, 0xFF, 0x7F } },
        { 32768, { 0x86, 0x00, 0x80, 0x00, 0x00 } },
        { std::numeric_limits<std::int32_t>::min(), { 0x86, 0x00, 0x00, 0x00, 0x80 } },
    });

    // -32768 is the low end of 16 bits, so it fits the 3-byte signed form as 0x00 0x80.
    ExpectEncodings<std::int16_t> ({
        { -64, { 0xC0 } },
        { -65, { 0x84, 0xBF } },
        { 128, { 0x85, 0x80, 0x00 } },
        { -32768, { 0x85, 0x00, 0x80 } },
    });

    ExpectEncodings<std::int8_t> ({
        { 127, { 0x7F } },
        { -64, { 0xC0 } },
        { -65, { 0x84, 0xBF } },
        { -128, { 0x84, 0x80 } },
    });
}

// A float is always 0x88 plus its four IEEE bytes little-endian, even for zero. 1.0f is
// 0x3F800000, so it is sent as 00 00 80 3F. Bools are the fixints 0 and 1.
TEST (Encoding, FloatsAndBoolsHaveOneForm)
{
    EXPECT_EQ (Encode (1.0f), (Bytes { 0x88, 0x00, 0x00, 0x80, 0x3F }));
    EXPECT_EQ (Encode (0.0f), (Bytes { 0x88, 0x00, 0x00, 0x00, 0x00 }));
    EXPECT_EQ (Encode (true), (Bytes { 0x01 }));
    EXPECT_EQ (Encode (false), (Bytes { 0x00 }));
}

// Each reader refuses any form wider than its type, any form of the wrong signedness, and any
// non-integer prefix. When the input runs out, including when it is empty, the result is
// `ReadLimitReached` rather than a type error.
TEST (Encoding, ReadersAcceptOnlyTheFormsOfTheirType)
{
    struct Case
    {
        const char* name;
        Bytes input;
        ErrorStatus::Code expected;
        std::uint64_t value;
    };

    // uint16 readers take fixints and the 8- and 16-bit forms, nothing wider, nothing signed.
    const Case uint16Cases[] = {
        { "fixint", { 0x05 }, ErrorStatus::NoError, 5 },
        { "u8 form", { 0x80, 0x05 }, ErrorStatus::NoError, 5 },
        { "u16 form", { 0x81, 0x05, 0x00 }, ErrorStatus::NoError, 5 },
        { "u32 form", { 0x82, 0x05, 0x00, 0x00, 0x00 }, ErrorStatus::UnexpectedEncodingType, 0 },
        { "negative fixint", { 0xFF }, ErrorStatus::UnexpectedEncodingType, 0 },
        { "signed form", { 0x84, 0x05 }, ErrorStatus::UnexpectedEncodingType, 0 },
        { "float", { 0x88, 0, 0, 0, 0 }, ErrorStatus::UnexpectedEncodingType, 0 },
        { "empty", {}, ErrorStatus::ReadLimitReached, 0 },
        { "truncated u16", { 0x81, 0x05 }, ErrorStatus::ReadLimitReached, 0 },
    };

    for (const auto& c : uint16Cases)
    {
        SCOPED_TRACE (c.name);
        std::uint16_t value = 0;
        EXPECT_EQ (Decode (c.input, value), c.expected);
        EXPECT_EQ (value, c.value);
    }

    // An 8-bit reader rejects the 16-bit form even though the value 1 would fit.
    std::uint8_t byte = 0;
    EXPECT_EQ (Decode (Bytes { 0xFF }, byte), ErrorStatus::UnexpectedEncodingType);
    EXPECT_EQ (Decode (Bytes { 0x88 }, byte), ErrorStatus::UnexpectedEncodingType);
    EXPECT_EQ (Decode (Bytes { 0x81, 0x01, 0x00 }, byte), ErrorStatus::UnexpectedEncodingType);

    std::int8_t small = 0;
    // A signed 8-bit reader refuses both a wider signed form and the unsigned byte form.
    EXPECT_EQ (Decode (Bytes { 0x85, 0x01, 0x00 }, small), ErrorStatus::UnexpectedEncodingType);
    EXPECT_EQ (Decode (Bytes { 0x80, 0x01 }, small), ErrorStatus::UnexpectedEncodingType);

    std::int32_t wide = 0;
    // Wider signed readers accept narrower signed forms. 0x84 0x80 widens to -128.
    EXPECT_EQ (Decode (Bytes { 0x84, 0x80 }, wide), ErrorStatus::NoError);
    EXPECT_EQ (wide, -128);
    // The 9-byte signed form is refused by a 32-bit reader even when its payload is zero.
    EXPECT_EQ (Decode (Bytes { 0x87, 0, 0, 0, 0, 0, 0, 0, 0 }, wide), ErrorStatus::UnexpectedEncodingType);

    float real = 0;
    EXPECT_EQ (Decode (Bytes { 0x01 }, real), ErrorStatus::UnexpectedEncodingType);
    // The prefix matches but only two of the four float bytes are present.
    EXPECT_EQ (Decode (Bytes { 0x88, 0x00, 0x00 }, real), ErrorStatus::ReadLimitReached);

    bool flag = false;
    // Bools accept only 0 and 1. Any other fixint is a type error.
    EXPECT_EQ (Decode (Bytes { 0x02 }, flag), ErrorStatus::UnexpectedEncodingType);
    EXPECT_EQ (Decode (Bytes { 0x01 }, flag), ErrorStatus::NoError);
    EXPECT_TRUE (flag);
}

// `BaseEncodingSize` gives the total byte count a prefix implies, prefix included. The fixed forms
// take 2, 3, 5 or 9 bytes. The container-like prefixes from 0xB5 to 0xBF are sized as the prefix
// byte alone. The checked prefixes 0x8A and 0xB4 give 0.
TEST (Encoding, BaseEncodingSizeFollowsThePrefixTable)
{
    struct Case
    {
        std::uint8_t prefix;
        std::size_t size;
    };

    const Case cases[] = {
        { 0x00, 1 }, { 0x7F, 1 }, { 0x80, 2 }, { 0x84, 2 }, { 0x81, 3 }, { 0x85, 3 }, { 0x82, 5 }, { 0x86, 5 },
        { 0x88, 5 }, { 0x83, 9 }, { 0x87, 9 }, { 0x89, 9 }, { 0x8A, 0 }, { 0xB4, 0 }, { 0xB5, 1 }, { 0xB9, 1 },
        { 0xBA, 1 }, { 0xBF, 1 }, { 0xC0, 1 }, { 0xFF, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BaseEncodingSize (c.prefix), c.size) << "prefix " << int (c.prefix);
}

// Codes outside the named table fall back to "Unknown Error", both above it (19) and below it
// (-1).
TEST (Encoding, StatusTextsCoverTheTable)
{
    EXPECT_STREQ (ErrorStatus::GetText (0), "No Error");
    EXPECT_STREQ (ErrorStatus::GetText (ErrorStatus::UnexpectedEncodingType), "Unexpected Encoding Type");
    EXPECT_STREQ (ErrorStatus::GetText (ErrorStatus::InvalidContainerLength), "Invalid Container Length");
    EXPECT_STREQ (ErrorStatus::GetText (ErrorStatus::InvalidMemberCount), "Invalid Member Count");
    EXPECT_STREQ (ErrorStatus::GetText (ErrorStatus::ReadLimitReached), "Read Limit Reached");
    EXPECT_STREQ (ErrorStatus::GetText (ErrorStatus::WriteLimitReached), "Write Limit Reached");
    EXPECT_STREQ (ErrorStatus::GetText (ErrorStatus::IOError), "IO Error");
    EXPECT_STREQ (ErrorStatus::GetText (18), "Debug Error");
    EXPECT_STREQ (ErrorStatus::GetText (19), "Unknown Error");
    EXPECT_STREQ (ErrorStatus::GetText (-1), "Unknown Error");
}

// An empty record is just its header, 0xB9 with a count of 0.
TEST (Encoding, StructuresCarryTheirMemberCountAndWireOrder)
{
    EXPECT_EQ (Encode (EmptyRecordForTest {}), (Bytes { 0xB9, 0x00 }));

    Reordered value;
    value.low = 1.0f;
    value.mid = { 500.0f, 0.0f };
    value.high = { 5000.0f, 0.0f };

    const auto bytes = Encode (value);
    // 2-byte header, 5 for `low`, then two `Inner` records of 12 bytes each: 31 in all. `high`
    // therefore starts at offset 7 and `mid` at 7 + 12 = 19.
    ASSERT_EQ (bytes.size(), 2u + 5u + 2 * (2u + 10u));
    // high (5000 = 0x459C4000) comes before mid (500 = 0x43FA0000) on the wire
    EXPECT_EQ (Bytes (bytes.begin() + 7, bytes.begin() + 14), (Bytes { 0xB9, 0x02, 0x88, 0x00, 0x40, 0x9C, 0x45 }));
    // `mid` (500) appears second, at offset 19.
    EXPECT_EQ (Bytes (bytes.begin() + 19, bytes.begin() + 26), (Bytes { 0xB9, 0x02, 0x88, 0x00, 0x00, 0xFA, 0x43 }));

    Reordered decoded;
    ASSERT_EQ (Decode (bytes, decoded), ErrorStatus::NoError);
    EXPECT_EQ (decoded.mid.frequency, 500.0f);
    EXPECT_EQ (decoded.high.frequency, 5000.0f);
    // The decoder leaves unencoded members as the default constructor set them.
    EXPECT_EQ (decoded.message_id, 0x0101) << "the message id is not encoded and stays as constructed";
}

// Array, byte-block and structure readers check the prefix and the announced count against the
// target before reading contents. `consumed` shows how far a failed read got.
TEST (Encoding, ContainerShapesAreChecked)
{
    struct Case
    {
        const char* name;
        Bytes input;
        ErrorStatus::Code expected;
        std::size_t consumedAtFailure;
    };

    using Floats = std::array<float, 10>;
    using Block = std::array<std::uint8_t, 4>;

    Floats floats {};
    // count 11 announced for an array of 10: refused before any element is read
    EXPECT_EQ (Decode (Bytes { 0xBA, 0x0B, 0x88, 0, 0, 0, 0 }, floats), ErrorStatus::InvalidContainerLength);
    // A structure prefix where an array is expected is a type error.
    EXPECT_EQ (Decode (Bytes { 0xB9, 0x0A }, floats), ErrorStatus::UnexpectedEncodingType);

    Block block {};
    // `consumed` shows how far each failure got. A length too large is refused after the prefix
    // and length bytes (2). A wrong prefix stops after 1 byte. Short data fails after the length
    // bytes, as does a negative-fixint length 0xC0.
    const Case blockCases[] = {
        { "length 5 for 4", { 0xBC, 0x05, 1, 2, 3, 4, 5 }, ErrorStatus::InvalidContainerLength, 2 },
        { "array prefix", { 0xBA, 0x04, 1, 2, 3, 4 }, ErrorStatus::UnexpectedEncodingType, 1 },
        { "truncated bytes", { 0xBC, 0x04, 1, 2 }, ErrorStatus::ReadLimitReached, 2 },
        { "bad length prefix", { 0xBC, 0xC0 }, ErrorStatus::UnexpectedEncodingType, 2 },
    };

    for (const auto& c : blockCases)
    {
        SCOPED_TRACE (c.name);
        std::size_t consumed = 0;
        EXPECT_EQ (Decode (c.input, block, &consumed), c.expected);
        EXPECT_EQ (consumed, c.consumedAtFailure);
    }

    Inner inner;
    // A record with two members refuses an announced count of three.
    EXPECT_EQ (Decode (Bytes { 0xB9, 0x03 }, inner), ErrorStatus::InvalidMemberCount);
    // The count 2 is accepted in the 16-bit form 0x81 0x02 0x00.
    EXPECT_EQ (Decode (Bytes { 0xB9, 0x81, 0x02, 0x00, 0x88, 0, 0, 0x80, 0x3F, 0x88, 0, 0, 0, 0 }, inner), ErrorStatus::NoError)
        << "the member count may come in any unsigned form";
    EXPECT_EQ (inner.frequency, 1.0f);

    EmptyRecordForTest empty;
    EXPECT_EQ (Decode (Bytes { 0xB9, 0x01 }, empty), ErrorStatus::InvalidMemberCount);
    // A count of zero in the 8-bit form matches the empty record.
    EXPECT_EQ (Decode (Bytes { 0xB9, 0x80, 0x00 }, empty), ErrorStatus::NoError);
    // An array prefix is not accepted for a structure, even with a matching count of zero.
    EXPECT_EQ (Decode (Bytes { 0xBA, 0x00 }, empty), ErrorStatus::UnexpectedEncodingType);
}

// A string is 0xBD, a length, then the raw bytes. "A1" is 0x41 0x31.
TEST (Encoding, StringsNeverTrustTheirLength)
{
    EXPECT_EQ (Encode (std::string ("A1")), (Bytes { 0xBD, 0x02, 0x41, 0x31 }));

    std::string text = "unchanged";
    // The announced length is 5 but only 2 bytes follow. The target keeps its old contents on
    // failure.
    EXPECT_EQ (Decode (Bytes { 0xBD, 0x05, 0x41, 0x42 }, text), ErrorStatus::ReadLimitReached);
    EXPECT_EQ (text, "unchanged");

    // a length of 2^64-1 must not reserve anything
    EXPECT_EQ (Decode (Bytes { 0xBD, 0x83, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, text), ErrorStatus::ReadLimitReached);
    EXPECT_EQ (text, "unchanged");

    // A zero length succeeds and empties the string.
    EXPECT_EQ (Decode (Bytes { 0xBD, 0x00 }, text), ErrorStatus::NoError);
    EXPECT_EQ (text, "");
}

// Decoding replaces the old contents. Elements read before a failure stay in the vector: the
// initial 9,9 entry is gone, and the two good records remain.
TEST (Encoding, ListsStopAtTheFirstBadElementAndKeepTheRest)
{
    std::vector<Inner> list { Inner { 9.0f, 9.0f } };

    // The count is 3. The third record announces three members where `Inner` has two.
    const Bytes twoThenBad = { 0xBA, 0x03,
                               0xB9, 0x02, 0x88, 0, 0, 0x80, 0x3F, 0x88, 0, 0, 0, 0,
                               0xB9, 0x02, 0x88, 0, 0, 0, 0x40, 0x88, 0, 0, 0, 0,
                               0xB9, 0x03 };
    EXPECT_EQ (Decode (twoThenBad, list), ErrorStatus::InvalidMemberCount);
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[1].frequency, 2.0f);

    // an enormous count with nothing behind it fails at the end of the input, allocating nothing up front
    EXPECT_EQ (Decode (Bytes { 0xBA, 0x83, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F }, list), ErrorStatus::ReadLimitReached);
    // The 0x83 form announces a count near 2^63. The read still fails on the missing data, and the
    // vector ends up empty.
    EXPECT_TRUE (list.empty());
}

// `Serializer` takes a buffer, its capacity and a starting index. The whole value's size is
// checked against the room left before any byte is written.
TEST (Encoding, WritesAreCheckedAgainstTheCapacityFirst)
{
    const auto value = MakeEverything();
    const auto size = Encoding<Everything>::Size (value);

    // A nonzero start index shows that the check uses the room left after the index, not the whole
    // buffer.
    for (const std::size_t offset : { std::size_t { 0 }, std::size_t { 3 } })
    {
        Bytes exact (offset + size, 0xAA);
        Serializer fits { exact.data(), exact.size(), offset };
        EXPECT_EQ (fits.Write (value), ErrorStatus::NoError);
        EXPECT_EQ (fits.index, offset + size);

        Bytes tooSmall (offset + size - 1, 0xAA);
        Serializer refused { tooSmall.data(), tooSmall.size(), offset };
        EXPECT_EQ (refused.Write (value), ErrorStatus::WriteLimitReached);
        // On refusal the index stays put and the 0xAA filler is untouched.
        EXPECT_EQ (refused.index, offset);
        EXPECT_EQ (tooSmall, Bytes (offset + size - 1, 0xAA)) << "nothing is written when the value does not fit";
    }

    // A start index beyond the capacity is refused before the null buffer is touched.
    Serializer pastEnd { nullptr, 4, 5 };
    EXPECT_EQ (pastEnd.Write (std::uint8_t { 1 }), ErrorStatus::WriteLimitReached);

    std::uint8_t one[1] {};
    Serializer bare { one, 1, 0 };
    // 127 is a single-byte fixint, so it fills the one-byte buffer exactly and leaves no room for
    // the next write.
    EXPECT_EQ (bare.Write (std::uint16_t { 127 }), ErrorStatus::NoError);
    EXPECT_EQ (bare.Write (std::uint16_t { 1 }), ErrorStatus::WriteLimitReached);
}

// `Size` must equal the real byte count, and decoding must consume exactly that many bytes and
// restore every member.
TEST (Encoding, EveryKindRoundTripsAndSizeMatchesTheBytes)
{
    const auto value = MakeEverything();
    const auto bytes = Encode (value);
    ASSERT_FALSE (bytes.empty());
    EXPECT_EQ (bytes.size(), Encoding<Everything>::Size (value));

    Everything decoded;
    std::size_t consumed = 0;
    ASSERT_EQ (Decode (bytes, decoded, &consumed), ErrorStatus::NoError);
    EXPECT_EQ (consumed, bytes.size());

    EXPECT_EQ (decoded.u8, value.u8);
    EXPECT_EQ (decoded.u16, value.u16);
    EXPECT_EQ (decoded.u32, value.u32);
    EXPECT_EQ (decoded.u64, value.u64);
    EXPECT_EQ (decoded.i8, value.i8);
    EXPECT_EQ (decoded.i16, value.i16);
    EXPECT_EQ (decoded.i32, value.i32);
    EXPECT_EQ (decoded.flag, value.flag);
    EXPECT_EQ (decoded.f32, value.f32);
    EXPECT_EQ (decoded.single, value.single);
    EXPECT_EQ (decoded.nested, value.nested);
    EXPECT_EQ (decoded.block8, value.block8);
    EXPECT_EQ (decoded.block16, value.block16);
    EXPECT_EQ (decoded.floats, value.floats);
    EXPECT_EQ (decoded.switches, value.switches);
    EXPECT_EQ (decoded.records, value.records);
    EXPECT_EQ (decoded.matrix, value.matrix);
    EXPECT_EQ (decoded.text, value.text);
    EXPECT_EQ (decoded.list, value.list);
    EXPECT_EQ (decoded.code, value.code);

    // spot checks of forms inside the structure
    EXPECT_EQ (Encode (value.block16), (Bytes { 0xBC, 0x06, 0x02, 0x01, 0x04, 0x03, 0x06, 0x05 }))
        << "arrays of wider integers travel as their little-endian memory image";
    // Enum elements are encoded as integers, so 200 takes two bytes (0x80 0xC8) while on and off
    // take one. This is why `std::array<Switch, 2>` is not fixed size.
    EXPECT_EQ (Encode (std::array<Switch, 3> { Switch::on, static_cast<Switch> (200), Switch::off }),
               (Bytes { 0xBA, 0x03, 0x01, 0x80, 0xC8, 0x00 }));
    // An empty vector is an array prefix with a count of zero.
    EXPECT_EQ (Encode (std::vector<int> {}), (Bytes { 0xBA, 0x00 }));
}

// Every proper prefix of a valid encoding must end in `ReadLimitReached`, never another status and
// never a read past the end. Length 0 through size-1 covers each cut point.
TEST (Encoding, EveryTruncationGivesAStatusNeverAnOverread)
{
    const auto bytes = Encode (MakeEverything());

    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        Everything decoded;
        const auto status = Decode (Bytes (bytes.begin(), bytes.begin() + static_cast<long> (length)), decoded);
        EXPECT_EQ (status, ErrorStatus::ReadLimitReached) << "truncated to " << length;
    }
}

// Arrays whose elements all have one size get a compile-time size: prefix, count bytes, then count
// times the element size.
TEST (Encoding, LargeFixedArraysAreSizedArithmetically)
{
    using Asset = std::array<float, 8193>;
    using TwoChannels = std::array<std::array<float, 16384>, 2>;

    static_assert (Encoding<Asset>::isFixedSize);
    // 8193 exceeds 255, so the count takes the 3-byte 16-bit form. 1 + 3 + 8193 × 5 = 40969.
    static_assert (Encoding<Asset>::fixedSize == 1 + 3 + 8193 * 5);
    // The outer count 2 is a fixint, so the outer header is 2 bytes and each inner array adds 1 +
    // 3 + 16384 × 5.
    static_assert (Encoding<TwoChannels>::fixedSize == 2 + 2 * (1 + 3 + 16384 * 5));
    static_assert (Encoding<std::array<Inner, 2>>::isFixedSize, "records of floats only have a constant size");
    static_assert (! Encoding<std::array<Switch, 2>>::isFixedSize);

    // `make_unique` puts the roughly 32 KB array on the heap.
    auto asset = std::make_unique<Asset>();
    asset->fill (0.25f);
    const auto bytes = Encode (*asset);
    ASSERT_EQ (bytes.size(), 1u + 3u + 8193u * 5u);
    // The count 8193 is 0x2001, sent little-endian after 0x81.
    EXPECT_EQ (Bytes (bytes.begin(), bytes.begin() + 4), (Bytes { 0xBA, 0x81, 0x01, 0x20 }));
}

// Encoding and decoding must work through members at unaligned offsets.
TEST (Encoding, PackedRecordsAreReadAndWrittenWithoutMisalignedAccess)
{
    static_assert (sizeof (PackedEntry) == 5);

    PackedRecord record;
    record.first = 1.5f;
    record.entry.selector = 3;
    record.entry.value = -2.0f;
    record.signedValue = -65;

    const auto bytes = Encode (record);
    // The nested `PackedEntry` appears as its own header 0xB9 0x02, and the selector 3 as a
    // fixint. -65 takes the signed byte form 0x84 0xBF.
    EXPECT_EQ (bytes, (Bytes { 0xB9, 0x03, 0x88, 0x00, 0x00, 0xC0, 0x3F, 0xB9, 0x02, 0x03, 0x88, 0x00, 0x00, 0x00, 0xC0, 0x84, 0xBF }));

    PackedRecord decoded;
    ASSERT_EQ (Decode (bytes, decoded), ErrorStatus::NoError);
    // copied out first: a test assertion binding a reference to a packed member would itself be misaligned
    const float entryValue = decoded.entry.value;
    // Copied out for the same reason as `entryValue`: `signedValue` also sits at an unaligned
    // offset.
    const std::int32_t signedValue = decoded.signedValue;
    EXPECT_EQ (entryValue, -2.0f);
    EXPECT_EQ (signedValue, -65);
}
