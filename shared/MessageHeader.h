#pragma once

#include "Encoding.h"

#include <cstdint>

namespace corvane::shared
{

/** The header in front of every message body on a speaker's link: which message follows, how
    long its body is, the device model's host code and the channel byte that tells a reply from
    an unsolicited message.
*/
class MessageHeader
{
public:
    MessageHeader() = default;

    /** Composes the word: body size in bits 0-21, bit 23 set, host code in bits 24-31. */
    MessageHeader (std::uint16_t messageId, std::uint32_t bodySize, std::uint8_t headerChannel, std::uint8_t hostCode) noexcept
        : message_id (messageId),
          word ((bodySize & bodySizeMask) | formatBit | (static_cast<std::uint32_t> (hostCode) << 24)),
          header_channel (headerChannel)
    {
    }

    /** The one header without a body and without the format bit (a bare identify command). */
    static MessageHeader Bare (std::uint16_t messageId, std::uint8_t headerChannel) noexcept
    {
        MessageHeader header;
        header.message_id = messageId;
        header.header_channel = headerChannel;
        return header;
    }

    std::uint16_t GetMessageId() const noexcept  { return message_id; }
    std::uint8_t GetChannel() const noexcept     { return header_channel; }
    std::uint32_t GetWord() const noexcept       { return word; }

    static constexpr std::uint32_t bodySizeMask = (1u << 22) - 1;
    static constexpr std::uint32_t formatBit = 1u << 23;

    static constexpr auto Members()
    {
        return std::make_tuple (&MessageHeader::message_id, &MessageHeader::word, &MessageHeader::header_channel);
    }

private:
    std::uint16_t message_id = 0;
    std::uint32_t word = 0;
    std::uint8_t header_channel = 0;
};

} // namespace corvane::shared
