/*
 * Splits the host's byte stream into HDLC frames and builds the simulator's own frames. feed keeps
 * one candidate buffer across calls, so a frame spread over several reads is finished later.
 * closeCandidate unstuffs the candidate, checks the CRC-16/X.25 carried low byte first, and either
 * appends the frame or counts it as rejected. frame_message relies on add_hdlc_layer, while the
 * wrong-FCS variant escapes by hand so its frame unstuffs but fails the check.
 */
#include "FrameStream.h"

#include "hdlc.h"

namespace calyra::sim
{

void FrameSplitter::feed (const std::uint8_t* data, std::size_t length, std::vector<ReceivedFrame>& frames)
{
    for (std::size_t i = 0; i < length; ++i)
    {
        const auto byte = data[i];

        // An empty candidate means no frame is open: bytes are dropped until a flag starts one.
        if (candidate.empty())
        {
            if (byte == hdlc_flag)
                candidate.push_back (byte);

            continue;
        }

        if (byte != hdlc_flag)
        {
            candidate.push_back (byte);

            if (candidate.size() > maxCandidate)
            {
                // With the candidate cleared, the search starts over at the next flag.
                ++rejected;
                candidate.clear();
            }

            continue;
        }

        // A flag right after the opening one: an idle line or a closing flag followed by an
        // opening one. Keep a single opening flag.
        if (candidate.size() == 1)
            continue;

        candidate.push_back (byte);
        closeCandidate (frames);
    }
}

void FrameSplitter::closeCandidate (std::vector<ReceivedFrame>& frames)
{
    Bytes unstuffed (candidate.size());
    int length = static_cast<int> (candidate.size());
    // length goes in as the stuffed size and is used afterwards as the unstuffed size; two bytes
    // at least are needed to hold the FCS.
    bool valid = hdlc_unstuff (unstuffed.data(), candidate.data(), length) == 0 && length >= 2;

    if (valid)
    {
        const auto payloadLength = static_cast<std::size_t> (length) - 2;
        const auto received = static_cast<std::uint16_t> (unstuffed[payloadLength] | (unstuffed[payloadLength + 1] << 8));
        valid = crc16_x25 (unstuffed.data(), payloadLength) == received;

        if (valid)
        {
            unstuffed.resize (payloadLength);
            // raw keeps both flags and the escapes; payload excludes the two FCS bytes.
            frames.push_back ({ candidate, std::move (unstuffed) });
        }
    }

    if (! valid)
        ++rejected;

    // The closing flag may be the opening flag of what follows.
    candidate.assign (1, hdlc_flag);
}

Bytes frame_message (const Bytes& payload)
{
    Bytes frame (hdlc_max_frame_size (payload.size()));
    int length = 0;

    // Oversized payloads or a framing error give an empty frame.
    if (payload.size() > hdlc_max_frame
        || add_hdlc_layer (payload.data(), frame.data(), static_cast<int> (payload.size()), length, frame.size()) != 0)
        return {};

    frame.resize (static_cast<std::size_t> (length));
    return frame;
}

Bytes frame_message_with_wrong_fcs (const Bytes& payload)
{
    // XOR with 0x5A5A flips bits in both bytes, so the FCS sent never equals the real one.
    const auto wrong = static_cast<std::uint16_t> (crc16_x25 (payload.data(), payload.size()) ^ 0x5A5Au);
    Bytes unescaped (payload);
    unescaped.push_back (static_cast<std::uint8_t> (wrong & 0xFFu));
    unescaped.push_back (static_cast<std::uint8_t> (wrong >> 8));

    Bytes frame { hdlc_flag };

    for (const auto byte : unescaped)
    {
        // Flag and escape bytes, those in the FCS included, are escaped as in real framing, so the
        // receiver unstuffs cleanly and fails only on the CRC.
        if (byte == hdlc_flag || byte == hdlc_escape)
        {
            frame.push_back (hdlc_escape);
            frame.push_back (static_cast<std::uint8_t> (byte ^ hdlc_escape_xor));
        }
        else
        {
            frame.push_back (byte);
        }
    }

    frame.push_back (hdlc_flag);
    return frame;
}

} // namespace calyra::sim
