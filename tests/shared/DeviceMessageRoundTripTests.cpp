// Properties that every message structure of every device model must have: made zero-filled with
// its id, encodes to exactly its computed size, decodes back to the same memory image, refuses a
// buffer one byte too small without writing, and reads every truncation of its encoding as a
// status without reading past the input.

#include "DeviceMessageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace corvane::shared;
using namespace corvane::shared::testing;

namespace
{
template <typename List>
struct ToGTestTypes;

template <typename... T>
struct ToGTestTypes<TypeList<T...>>
{
    using type = ::testing::Types<T...>;
};

template <typename T>
class EveryDeviceMessage : public ::testing::Test
{
};

TYPED_TEST_SUITE (EveryDeviceMessage, ToGTestTypes<AllDeviceMessages>::type);

} // namespace

TYPED_TEST (EveryDeviceMessage, IsMadeZeroFilledWithItsId)
{
    const auto message = MakeMessage<TypeParam>();
    const auto* image = reinterpret_cast<const std::uint8_t*> (message.get());

    EXPECT_EQ (message->message_id, TypeParam::id);

    // The two structures whose constructors set a member besides the id.
    if constexpr (std::is_same_v<TypeParam, msg::AckEx>)
    {
        EXPECT_EQ (message->first, 6);
        message->first = 0;
    }
    else if constexpr (std::is_same_v<TypeParam, Esmar::msg::audio::MetersRequest>)
    {
        EXPECT_EQ (message->value_2, 1);
        message->value_2 = 0;
    }
    EXPECT_TRUE (std::all_of (image + sizeof (std::uint16_t), image + sizeof (TypeParam), [] (auto b) { return b == 0; }))
        << "every byte but the id is zero, padding and texts included";
}

TYPED_TEST (EveryDeviceMessage, RoundTripsThroughItsEncoding)
{
    for (const auto mode : { MemberFiller::Mode::random, MemberFiller::Mode::widest })
    {
        for (std::uint32_t seed = 1; seed <= (mode == MemberFiller::Mode::random ? 3u : 1u); ++seed)
        {
            SCOPED_TRACE (::testing::Message() << "seed " << seed << (mode == MemberFiller::Mode::widest ? " widest" : ""));
            const auto original = MakeFilled<TypeParam> (seed, mode);
            const auto bytes = Encode (*original);

            ASSERT_FALSE (bytes.empty());
            EXPECT_EQ (bytes.size(), Encoding<TypeParam>::Size (*original));
            EXPECT_EQ (bytes[0], Prefix::Structure);

            auto decoded = MakeMessage<TypeParam>();
            std::size_t consumed = 0;
            ASSERT_EQ (Decode (bytes, *decoded, &consumed), ErrorStatus::NoError);
            EXPECT_EQ (consumed, bytes.size());
            EXPECT_TRUE (SameImage (*original, *decoded)) << "decoding gives back the same memory image";
        }
    }
}

TYPED_TEST (EveryDeviceMessage, RefusesABufferOneByteShortWithoutWriting)
{
    const auto message = MakeFilled<TypeParam> (7);
    const auto size = Encoding<TypeParam>::Size (*message);

    std::vector<std::uint8_t> buffer (size + 3, 0xEE);
    Serializer serializer { buffer.data(), size + 2, 3 };   // three bytes already written: room for size - 1

    EXPECT_EQ (serializer.Write (*message), ErrorStatus::WriteLimitReached);
    EXPECT_EQ (serializer.index, 3u);
    EXPECT_TRUE (std::all_of (buffer.begin(), buffer.end(), [] (auto b) { return b == 0xEE; }));

    serializer.capacity = size + 3;
    EXPECT_EQ (serializer.Write (*message), ErrorStatus::NoError) << "a value that ends exactly at the capacity is written";
    EXPECT_EQ (serializer.index, size + 3);
}

TYPED_TEST (EveryDeviceMessage, EveryTruncationGivesReadLimitReached)
{
    const auto message = MakeFilled<TypeParam> (11);
    const auto bytes = Encode (*message);
    ASSERT_FALSE (bytes.empty());

    auto target = MakeMessage<TypeParam>();

    for (const auto cut : TruncationPoints (bytes.size()))
    {
        const Bytes truncated (bytes.begin(), bytes.begin() + static_cast<long> (cut));
        std::size_t consumed = 0;
        ASSERT_EQ (Decode (truncated, *target, &consumed), ErrorStatus::ReadLimitReached) << "cut at " << cut;
        ASSERT_LE (consumed, cut);
    }
}
