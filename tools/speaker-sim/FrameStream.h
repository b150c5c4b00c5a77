#pragma once

// The simulator's side of the frame layer: cutting the byte stream from the host into frames
// and framing its own messages.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace calyra::sim
{

using Bytes = std::vector<std::uint8_t>;

struct ReceivedFrame
{
    Bytes raw;      // as it came: opening flag to closing flag, still escaped
    Bytes payload;  // unescaped, without the frame check sequence
};

/** Cuts a byte stream into frames at the 0x7E flags. Bytes outside a frame are skipped; a
    candidate that fails unstuffing or the CRC is counted as rejected and its closing flag taken
    as the next opening one, so the stream resynchronises after garbage that holds a flag.
*/
class FrameSplitter
{
public:
    /** Appends the frames completed by these bytes to frames. */
    void feed (const std::uint8_t* data, std::size_t length, std::vector<ReceivedFrame>& frames);

    std::size_t rejectedCount() const noexcept { return rejected; }

    /** The longest candidate kept before it is dropped as garbage: any frame of the link. */
    static constexpr std::size_t maxCandidate = 2 * 0x40000 + 6;

private:
    void closeCandidate (std::vector<ReceivedFrame>& frames);

    Bytes candidate;
    std::size_t rejected = 0;
};

/** The frame of one message: opening flag, escaped payload and FCS, closing flag. Empty when the
    payload is too large for the link.
*/
Bytes frame_message (const Bytes& payload);

/** The same frame with a frame check sequence that does not fit the payload (a fault to play). */
Bytes frame_message_with_wrong_fcs (const Bytes& payload);

} // namespace calyra::sim
