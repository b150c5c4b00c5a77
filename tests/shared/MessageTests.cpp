/*
 * Checks the wire codec for the message header, the common message bodies and the connected-device
 * list through the Encode and Decode helpers. Each test compares exact bytes from Encode and then
 * decodes those bytes back. An encoded frame is the header followed by the body, and the header's
 * size field holds the body's encoded length. The reader tests fix which status each malformed
 * input returns and what a partly read list keeps.
 */
#include "CodecTestSupport.h"
#include "MessageHeader.h"
#include "Messages.h"

#include <gtest/gtest.h>

using namespace corvane::shared;
using corvane::shared::testing::Bytes;
using corvane::shared::testing::Decode;
using corvane::shared::testing::Encode;

TEST (MessageHeader, ComposesTheWordAndTakesTheSmallestIdForm)
{
    struct Case
    {
        std::uint16_t id;
        std::uint32_t bodySize;
        std::uint8_t channel;
        std::uint8_t host;
        Bytes expected;
    };

    // The ids show the smallest form. 127 is one byte, 128 is 0x80 plus one byte, and 0x0101 is
    // 0x81 plus two little-endian bytes. The word is 0x82 followed by four little-endian bytes, so
    // size 90 with host 0x0B reads 0x5A, 0x00, 0x80, 0x0B.
    const Case cases[] = {
        { 0x0101, 90, 3, 0x0B, { 0xB9, 0x03, 0x81, 0x01, 0x01, 0x82, 0x5A, 0x00, 0x80, 0x0B, 0x03 } },
        { 0, 6, 3, 0x0B, { 0xB9, 0x03, 0x00, 0x82, 0x06, 0x00, 0x80, 0x0B, 0x03 } },
        { 127, 0, 0, 0x0F, { 0xB9, 0x03, 0x7F, 0x82, 0x00, 0x00, 0x80, 0x0F, 0x00 } },
        { 128, 0, 200, 0x10, { 0xB9, 0x03, 0x80, 0x80, 0x82, 0x00, 0x00, 0x80, 0x10, 0x80, 0xC8 } },
        // the size is masked to 22 bits
        { 1, 0x00400005, 1, 0x0D, { 0xB9, 0x03, 0x01, 0x82, 0x05, 0x00, 0x80, 0x0D, 0x01 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Only the id and the channel are compared after decoding. The size and host reach the
        // test only through the expected word bytes.
        const MessageHeader header (c.id, c.bodySize, c.channel, c.host);
        EXPECT_EQ (Encode (header), c.expected);

        MessageHeader decoded;
        ASSERT_EQ (Decode (c.expected, decoded), ErrorStatus::NoError);
        EXPECT_EQ (decoded.GetMessageId(), c.id);
        EXPECT_EQ (decoded.GetChannel(), c.channel);
    }

    // With a word of 0, the header encodes as the single byte 0x00 in place of the 0x82 form.
    EXPECT_EQ (Encode (MessageHeader::Bare (0x010E, 5)), (Bytes { 0xB9, 0x03, 0x81, 0x0E, 0x01, 0x00, 0x05 }))
        << "the bare identify header has the word 0";
}

TEST (MessageHeader, PlainGetRequestIsHeaderThenBody)
{
    // GET_SYSTEM_STATE of a model 137 speaker: channel 3, host 0x0B, reply id 0x0100
    const msg::Request body (0x0100, 0x0B);
    const auto bodyBytes = Encode (body);
    EXPECT_EQ (bodyBytes, (Bytes { 0xB9, 0x02, 0x81, 0x00, 0x01, 0x0B }));

    // The header's size must be the body's encoded length. Here that is the 6 bytes checked above,
    // which appear in the header as 0x06.
    const MessageHeader header (0, static_cast<std::uint32_t> (Encoding<msg::Request>::Size (body)), 3, 0x0B);

    std::array<std::uint8_t, 64> buffer {};
    // The header and the body go through one serializer, so the body's bytes follow the header's
    // bytes directly and index ends at their total length.
    Serializer serializer { buffer.data(), buffer.size(), 0 };
    ASSERT_EQ (serializer.Write (header), ErrorStatus::NoError);
    ASSERT_EQ (serializer.Write (body), ErrorStatus::NoError);

    EXPECT_EQ (Bytes (buffer.begin(), buffer.begin() + static_cast<long> (serializer.index)),
               (Bytes { 0xB9, 0x03, 0x00, 0x82, 0x06, 0x00, 0x80, 0x0B, 0x03, 0xB9, 0x02, 0x81, 0x00, 0x01, 0x0B }));
}

TEST (MessageHeader, MalformedHeadersGiveAStatus)
{
    MessageHeader header;
    // The header must have exactly three members. A structure prefix with a count of 4 fails
    // before its members are read.
    EXPECT_EQ (Decode (Bytes { 0xB9, 0x04, 0x00, 0x00, 0x00, 0x00 }, header), ErrorStatus::InvalidMemberCount);
    EXPECT_EQ (Decode (Bytes { 0xBA, 0x03 }, header), ErrorStatus::UnexpectedEncodingType);
    // 0x82 is accepted for the word but not for the id, which allows only the one-byte, 0x80 and
    // 0x81 forms.
    EXPECT_EQ (Decode (Bytes { 0xB9, 0x03, 0x82, 0x00, 0x00, 0x01, 0x00 }, header), ErrorStatus::UnexpectedEncodingType)
        << "a message id wider than 16 bits";
    // The input ends in the middle of the word's four bytes.
    EXPECT_EQ (Decode (Bytes { 0xB9, 0x03, 0x00, 0x82, 0x06 }, header), ErrorStatus::ReadLimitReached);
}

TEST (CommonMessages, EncodeAsTheWireExpects)
{
    EXPECT_EQ (Encode (msg::Nak {}), (Bytes { 0xB9, 0x00 }));
    EXPECT_EQ (Encode (msg::Ack {}), (Bytes { 0xB9, 0x00 }));

    msg::Restart restart;
    restart.mode = 1;
    EXPECT_EQ (Encode (restart), (Bytes { 0xB9, 0x01, 0x01 }));
    restart.mode = 200;
    EXPECT_EQ (Encode (restart), (Bytes { 0xB9, 0x01, 0x80, 0xC8 }));

    // AckEx encodes its two members, first = 6 and second = 0, each as a single byte.
    EXPECT_EQ (Encode (msg::AckEx {}), (Bytes { 0xB9, 0x02, 0x06, 0x00 }));
}

TEST (CommonMessages, ConstructorsAndFactorySetTheIdsOnZeroFilledStructures)
{
    EXPECT_EQ (msg::Restart {}.message_id, 0x0001);
    EXPECT_EQ (msg::BoardIdentity {}.message_id, 0x0002);
    EXPECT_EQ (msg::Nak {}.message_id, 0x0003);
    EXPECT_EQ (msg::Ack {}.message_id, 0x0005);
    // Request has no fixed id: its default leaves it 0, and the constructor above sets it.
    EXPECT_EQ (msg::Request {}.message_id, 0);

    const auto ackEx = MakeMessage<msg::AckEx>();
    EXPECT_EQ (ackEx->message_id, 0x0006);
    EXPECT_EQ (ackEx->first, 6);
    EXPECT_EQ (ackEx->second, 0u);

    const auto restart = MakeMessage<msg::Restart>();
    EXPECT_EQ (restart->message_id, 0x0001);
    EXPECT_EQ (restart->mode, 0);

    const auto identity = MakeMessage<msg::BoardIdentity>();
    // Bytes 2 and 3 of the object follow the 16-bit id. Checking them shows that MakeMessage
    // zero-fills the whole structure, padding included, and does more than set the members.
    const auto* image = reinterpret_cast<const std::uint8_t*> (identity.get());
    EXPECT_EQ (image[2], 0) << "padding after the id is zero-filled";
    EXPECT_EQ (image[3], 0);
}

TEST (CommonMessages, BoardIdentityReadsTheFirmwareVersionInMemberOrder)
{
    const Bytes valid = { 0xB9, 0x07,
                          0x00,                                  // board
                          0x82, 0x78, 0x56, 0x34, 0x12,          // value32
                          0xB9, 0x03, 0x09, 0x08, 0x07,          // first_version
                          0xB9, 0x03, 0x01, 0x02, 0x03,          // firmware_version
                          0xBC, 0x14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                          0x05,                                  // value64
                          0x01 };                                // flag

    msg::BoardIdentity identity;
    ASSERT_EQ (Decode (valid, identity), ErrorStatus::NoError);
    EXPECT_EQ (identity.firmware_version.major, 1);
    EXPECT_EQ (identity.firmware_version.minor, 2);
    EXPECT_EQ (identity.firmware_version.patch, 3);
    EXPECT_EQ (identity.value32, 0x12345678u);
    EXPECT_EQ (identity.bytes20[19], 20);
    EXPECT_TRUE (identity.flag);
    EXPECT_EQ (Encode (identity), valid);

    auto shortBlock = valid;
    // Byte 19 is the block's length, 0x14 = 20. Declaring 19 bytes fails because bytes20 needs
    // exactly 20.
    shortBlock[19] = 0x13;
    EXPECT_EQ (Decode (shortBlock, identity), ErrorStatus::InvalidContainerLength);

    auto badFlag = valid;
    // The flag accepts only 0x00 or 0x01, so 0x02 is rejected as the wrong encoding type.
    badFlag.back() = 0x02;
    EXPECT_EQ (Decode (badFlag, identity), ErrorStatus::UnexpectedEncodingType);
}

TEST (ConnectedDeviceList, EncodesAsAnArrayOfTwoMemberStructures)
{
    EXPECT_EQ (Encode (connected_device_list {}), (Bytes { 0xBA, 0x00 }));

    const connected_device_list one { { 137, "A1" } };
    // 0xBA 0x01 is a one-element array. The element is a two-member structure: code 137 as 0x80
    // 0x89, then the serial "A1" as 0xBD, length 2, and its bytes.
    const Bytes expected = { 0xBA, 0x01, 0xB9, 0x02, 0x80, 0x89, 0xBD, 0x02, 0x41, 0x31 };
    EXPECT_EQ (Encode (one), expected);

    // the writer's payload half, as the scan thread uses it after writing the prefix itself
    std::array<std::uint8_t, 16> buffer {};
    Serializer serializer { buffer.data(), buffer.size(), 0 };
    // WritePayload writes the count and the elements but not the array prefix, so the caller must
    // put 0xBA first.
    serializer.PutByte (Prefix::Array);
    Encoding<connected_device_list>::WritePayload (serializer, one);
    EXPECT_EQ (Bytes (buffer.begin(), buffer.begin() + static_cast<long> (serializer.index)), expected);

    connected_device_list decoded;
    ASSERT_EQ (Decode (expected, decoded), ErrorStatus::NoError);
    EXPECT_EQ (decoded, one);
}

TEST (ConnectedDeviceList, ReaderStopsAtTheFirstBadElement)
{
    struct Case
    {
        const char* name;
        Bytes input;
        ErrorStatus::Code expected;
        // The number of elements left in the list after the failed read.
        std::size_t kept;
    };

    const Case cases[] = {
        { "missing structure prefix", { 0xBA, 0x02, 0xB9, 0x02, 0x80, 0x89, 0xBD, 0x01, 0x41, 0xBA }, ErrorStatus::UnexpectedEncodingType, 1 },
        { "three members", { 0xBA, 0x02, 0xB9, 0x02, 0x80, 0x89, 0xBD, 0x01, 0x41, 0xB9, 0x03 }, ErrorStatus::InvalidMemberCount, 1 },
        { "serial past the end", { 0xBA, 0x01, 0xB9, 0x02, 0x80, 0xBF, 0xBD, 0x09, 0x41 }, ErrorStatus::ReadLimitReached, 0 },
        { "missing string prefix", { 0xBA, 0x01, 0xB9, 0x02, 0x80, 0xBF, 0xBC, 0x01, 0x41 }, ErrorStatus::UnexpectedEncodingType, 0 },
        { "signed device code", { 0xBA, 0x01, 0xB9, 0x02, 0x85, 0x89, 0x00 }, ErrorStatus::UnexpectedEncodingType, 0 },
        { "not a list", { 0xB9, 0x01 }, ErrorStatus::UnexpectedEncodingType, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The list starts with three elements. "not a list" keeps all three, because a wrong outer
        // prefix fails before the list is touched. Each other case keeps only the elements read
        // before the bad one. "missing structure prefix" keeps 1 of 2, so an element that fails is
        // never appended.
        connected_device_list list { { 1, "x" }, { 2, "y" }, { 3, "z" } };
        EXPECT_EQ (Decode (c.input, list), c.expected);
        EXPECT_EQ (list.size(), c.kept);
    }
}
