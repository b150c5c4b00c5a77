#pragma once

// HDLC-style framing of the speaker link: flag 0x7E, escape 0x7D (the escaped byte XOR 0x20),
// only 0x7E and 0x7D escaped, and a CRC-16/X.25 frame check sequence over the payload, sent low
// byte first. Every frame carries its own opening and closing flag.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t hdlc_flag = 0x7E;
inline constexpr std::uint8_t hdlc_escape = 0x7D;
inline constexpr std::uint8_t hdlc_escape_xor = 0x20;

/** The largest frame the link carries, and the size of every frame and payload buffer. */
inline constexpr std::size_t hdlc_max_frame = 0x40000;

/** The worst-case frame for a payload: every payload and check byte escaped. */
constexpr std::size_t hdlc_max_frame_size (std::size_t payload_length) { return 2 * payload_length + 6; }

/** The CRC-16/X.25 table of the reflected polynomial 0x8408. */
extern const std::array<std::uint16_t, 256> crc16_x25_table;

/** CRC-16/X.25 of a byte run: start 0xFFFF, reflected, final XOR 0xFFFF. */
std::uint16_t crc16_x25 (const std::uint8_t* data, std::size_t length);

/** Frames a payload into frame (which holds frame_capacity bytes) and stores the frame's length.
    Returns 0, or 35 ("ResultList Error HDLC") with nothing written when the frame would not fit.
    A payload length of 0 or less frames no bytes.
*/
int add_hdlc_layer (const std::uint8_t* payload, std::uint8_t* frame, int payload_length, int& frame_length,
                    std::size_t frame_capacity);

/** Removes the flags and escapes of one received frame (flags included). output must hold as many
    bytes as the frame. Returns 0 with the unstuffed length in length, or 1 when the frame is
    rejected (length then unchanged).
*/
int hdlc_unstuff (std::uint8_t* output, const std::uint8_t* frame, int& length);

/** Checks the frame check sequence in the last two bytes of an unstuffed frame against the bytes
    before them. Returns 0, 31 ("ResultList Error CRC") on a mismatch, or 35 ("ResultList Error
    HDLC") for a frame too short to hold a check sequence; a failure queues one log record.
*/
int check_crc (const std::uint8_t* data, std::size_t length);
