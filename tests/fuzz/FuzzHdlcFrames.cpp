// Feeds arbitrary received frames through unstuffing and the check, and arbitrary payloads through
// framing and back. Any input must give a result code, never a fault.

#include "hdlc.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > hdlc_max_frame)
        return 0;

    std::vector<std::uint8_t> unstuffed (size + 1);
    int length = static_cast<int> (size);

    if (hdlc_unstuff (unstuffed.data(), data, length) == 0)
    {
        if (length < 0 || static_cast<std::size_t> (length) > size)
            __builtin_trap();

        (void) check_crc (unstuffed.data(), static_cast<std::size_t> (length));
    }

    // Round trip: whatever is framed comes back unchanged with a valid check sequence.
    std::vector<std::uint8_t> frame (hdlc_max_frame_size (size));
    int frameLength = 0;

    if (add_hdlc_layer (data, frame.data(), static_cast<int> (size), frameLength, frame.size()) != 0)
        __builtin_trap();

    if (size == 0)
        return 0;

    std::vector<std::uint8_t> back (static_cast<std::size_t> (frameLength));
    int backLength = frameLength;

    if (hdlc_unstuff (back.data(), frame.data(), backLength) != 0 || static_cast<std::size_t> (backLength) != size + 2
        || std::memcmp (back.data(), data, size) != 0 || check_crc (back.data(), size + 2) != 0)
        __builtin_trap();

    return 0;
}
