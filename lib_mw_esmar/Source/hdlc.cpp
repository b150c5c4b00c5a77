#include "hdlc.h"

#include "common.h"
#include "log_record.h"

#include <cstring>
#include <string>

namespace
{
constexpr const char* hdlcSourceFile = "lib_mw_esmar/Source/hdlc";

constexpr std::array<std::uint16_t, 256> makeCrcTable()
{
    std::array<std::uint16_t, 256> table {};

    for (unsigned int byte = 0; byte < 256; ++byte)
    {
        std::uint16_t crc = static_cast<std::uint16_t> (byte);

        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t> ((crc & 1u) ? (crc >> 1) ^ 0x8408u : crc >> 1);

        table[byte] = crc;
    }

    return table;
}

// Slicing-by-8: table k gives the CRC contribution of a byte followed by k zero bytes, so eight
// bytes are folded per step instead of one; the result equals the byte-wise table algorithm.
constexpr std::array<std::array<std::uint16_t, 256>, 8> makeSlicingTables()
{
    std::array<std::array<std::uint16_t, 256>, 8> tables {};
    tables[0] = makeCrcTable();

    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t byte = 0; byte < 256; ++byte)
        {
            const auto previous = tables[k - 1][byte];
            tables[k][byte] = static_cast<std::uint16_t> ((previous >> 8) ^ tables[0][previous & 0xFFu]);
        }

    return tables;
}

constexpr auto slicingTables = makeSlicingTables();

bool needsEscape (std::uint8_t byte) { return byte == hdlc_flag || byte == hdlc_escape; }

void putEscaped (std::uint8_t*& out, std::uint8_t byte)
{
    if (needsEscape (byte))
    {
        *out++ = hdlc_escape;
        *out++ = static_cast<std::uint8_t> (byte ^ hdlc_escape_xor);
    }
    else
    {
        *out++ = byte;
    }
}
} // namespace

const std::array<std::uint16_t, 256> crc16_x25_table = makeCrcTable();

std::uint16_t crc16_x25 (const std::uint8_t* data, std::size_t length)
{
    std::uint16_t crc = 0xFFFF;
    std::size_t i = 0;

    for (; i + 8 <= length; i += 8)
    {
        const auto* p = data + i;
        const auto low = static_cast<std::uint8_t> ((crc & 0xFFu) ^ p[0]);
        const auto high = static_cast<std::uint8_t> ((crc >> 8) ^ p[1]);
        crc = static_cast<std::uint16_t> (slicingTables[7][low] ^ slicingTables[6][high] ^ slicingTables[5][p[2]]
                                          ^ slicingTables[4][p[3]] ^ slicingTables[3][p[4]] ^ slicingTables[2][p[5]]
                                          ^ slicingTables[1][p[6]] ^ slicingTables[0][p[7]]);
    }

    for (; i < length; ++i)
        crc = static_cast<std::uint16_t> ((crc >> 8) ^ crc16_x25_table[(crc ^ data[i]) & 0xFFu]);

    return static_cast<std::uint16_t> (crc ^ 0xFFFFu);
}

int add_hdlc_layer (const std::uint8_t* payload, std::uint8_t* frame, int payload_length, int& frame_length,
                    std::size_t frame_capacity)
{
    const auto length = payload_length > 0 ? static_cast<std::size_t> (payload_length) : std::size_t { 0 };
    const auto fcs = crc16_x25 (payload, length);
    const std::uint8_t fcsBytes[2] = { static_cast<std::uint8_t> (fcs & 0xFFu), static_cast<std::uint8_t> (fcs >> 8) };

    // Most payloads fit even if every byte were escaped; only near the limit is the exact size needed.
    if (hdlc_max_frame_size (length) > frame_capacity)
    {
        std::size_t exact = length + 4;

        for (std::size_t i = 0; i < length; ++i)
            exact += needsEscape (payload[i]) ? 1 : 0;

        exact += (needsEscape (fcsBytes[0]) ? 1 : 0) + (needsEscape (fcsBytes[1]) ? 1 : 0);

        if (exact > frame_capacity)
        {
            MW_LOG_RECORD (hdlcSourceFile, "add_hdlc_layer",
                           "add_hdlc_layer() error " + result_name (RESULTLIST_ERROR_HDLC) + ": a payload of "
                               + std::to_string (length) + " bytes needs a frame of " + std::to_string (exact)
                               + " bytes, the buffer holds " + std::to_string (frame_capacity),
                           0);
            return RESULTLIST_ERROR_HDLC;
        }
    }

    auto* out = frame;
    *out++ = hdlc_flag;

    for (std::size_t i = 0; i < length; ++i)
        putEscaped (out, payload[i]);

    putEscaped (out, fcsBytes[0]);
    putEscaped (out, fcsBytes[1]);
    *out++ = hdlc_flag;

    frame_length = static_cast<int> (out - frame);
    return RESULTLIST_OK;
}

int hdlc_unstuff (std::uint8_t* output, const std::uint8_t* frame, int& length)
{
    if (length <= 4 || static_cast<std::size_t> (length) > hdlc_max_frame)
        return 1;

    // A run of flags before the frame (an idle line, or a closing flag then an opening one) is
    // skipped by starting at the last flag before the final byte.
    int start = 0;

    for (int i = length - 2; i >= 1; --i)
    {
        if (frame[i] == hdlc_flag)
        {
            start = i;
            break;
        }
    }

    if (frame[start] != hdlc_flag || frame[length - 1] != hdlc_flag)
        return 1;

    int written = 0;
    bool escapePending = false;

    for (int i = start; i < length; ++i)
    {
        const auto byte = frame[i];

        if (byte == hdlc_flag)
            continue;

        if (byte == hdlc_escape)
        {
            escapePending = true;
            continue;
        }

        output[written++] = escapePending ? static_cast<std::uint8_t> (byte ^ hdlc_escape_xor) : byte;
        escapePending = false;
    }

    length = written;
    return 0;
}

int check_crc (const std::uint8_t* data, std::size_t length)
{
    if (length < 2)
    {
        MW_LOG_RECORD (hdlcSourceFile, "check_crc",
                       "check_crc() error " + result_name (RESULTLIST_ERROR_HDLC) + ": an unstuffed frame of "
                           + std::to_string (length) + " bytes has no frame check sequence",
                       0);
        return RESULTLIST_ERROR_HDLC;
    }

    const auto received = static_cast<std::uint16_t> (data[length - 2] | (data[length - 1] << 8));
    const auto computed = crc16_x25 (data, length - 2);

    if (computed == received)
        return RESULTLIST_OK;

    MW_LOG_RECORD (hdlcSourceFile, "check_crc",
                   "crc: " + std::to_string (computed) + ", read_crc: " + std::to_string (received), 0);
    return RESULTLIST_ERROR_CRC;
}

//==============================================================================
namespace
{
/** Whether a candidate frame unstuffs and carries its check sequence, without logging. */
bool frame_is_intact (const std::uint8_t* frame, int length)
{
    std::vector<std::uint8_t> unstuffed (static_cast<std::size_t> (length));
    int unstuffedLength = length;

    if (hdlc_unstuff (unstuffed.data(), frame, unstuffedLength) != 0 || unstuffedLength < 3)
        return false;

    const auto size = static_cast<std::size_t> (unstuffedLength);
    const auto received = static_cast<std::uint16_t> (unstuffed[size - 2] | (unstuffed[size - 1] << 8));
    return crc16_x25 (unstuffed.data(), size - 2) == received;
}
} // namespace

int split_frames (int& device, std::string& serial_number, std::uint8_t* buffer, int& fill, const frame_sink& startParser)
{
    if (fill <= 4 || fill > static_cast<int> (hdlc_max_frame))
        return 1;

    bool insideFrame = false;
    int opening = 0;

    for (int i = 0; i < fill; ++i)
    {
        if (buffer[i] != hdlc_flag)
            continue;

        if (! insideFrame || i == opening + 1)
        {
            // An opening flag; or, right after one, the closing flag of a frame whose start was
            // missed, which is the opening flag of the next frame in truth.
            opening = i;
            insideFrame = true;
            continue;
        }

        const bool intact = frame_is_intact (buffer + opening, i + 1 - opening);

        if (startParser)
            startParser (device, serial_number, std::vector<std::uint8_t> (buffer + opening, buffer + i + 1));

        // What lay between a lost frame's closing flag and the next opening flag is no frame: the
        // flag that ended it may open the next one, so the stream finds its phase again.
        if (intact)
            insideFrame = false;
        else
            opening = i;
    }

    if (insideFrame)
    {
        const int kept = fill - opening;

        if (opening > 0)
            std::memmove (buffer, buffer + opening, static_cast<std::size_t> (kept));

        fill = kept;
    }
    else
    {
        fill = 0;
    }

    return 0;
}

int drop_unfinished_frame (std::uint8_t* buffer, int& fill)
{
    int last = fill - 1;

    while (last > 0 && buffer[last] != hdlc_flag)
        --last;

    const int before = fill;

    if (last > 0)
    {
        fill -= last;
        std::memmove (buffer, buffer + last, static_cast<std::size_t> (fill));
    }
    else
    {
        fill = 0;
    }

    return before - fill;
}
