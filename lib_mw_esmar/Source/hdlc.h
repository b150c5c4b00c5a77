#pragma once

// HDLC-style framing of the speaker link: flag 0x7E, escape 0x7D (the escaped byte XOR 0x20),
// only 0x7E and 0x7D escaped, and a CRC-16/X.25 frame check sequence over the payload, sent low
// byte first. Every frame carries its own opening and closing flag.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

/** Where split_frames hands each complete frame (flags included, still escaped): the receive
    thread queues it for the device's parser, tests collect it.
*/
using frame_sink = std::function<void (int device, const std::string& serial_number, std::vector<std::uint8_t> frame)>;

/** Cuts the first fill bytes of a device's receive buffer into frames and hands each complete one
    to startParser; only the unfinished frame stays, moved to the start, and fill becomes its
    length (0 when none). Bytes outside a frame are dropped. A stream entered mid-frame finds its
    phase again: a flag that follows an opening flag directly opens the frame anew, and the closing
    flag of a candidate that fails its check sequence (handed on all the same, so the parser reports
    it) also opens the next one. Frames that pass split exactly as their flags say. Returns 1
    (nothing touched) when fill is 4 or less or above 0x40000, else 0.
*/
int split_frames (int& device, std::string& serial_number, std::uint8_t* buffer, int& fill, const frame_sink& startParser);

/** For a receive buffer that filled up without a closing flag: keeps the bytes from the last
    flag after the first byte (or none). Returns the number of bytes dropped.
*/
int drop_unfinished_frame (std::uint8_t* buffer, int& fill);
