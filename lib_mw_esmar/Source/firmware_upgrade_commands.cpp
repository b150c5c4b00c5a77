/*
 * Builds and exchanges the USB HID reports of the two boot-time protocols. The ROM's serial
 * download commands are 17-byte reports with big-endian fields, raw data reports with id 2, and
 * replies with report 3 and then report 4. The flashloader's commands are report 1 with a
 * little-endian length and parameters; its responses are report 3 with a tag at byte 4 and a
 * status at byte 8. Most commands repeat the whole exchange up to five times, each try preceded by
 * a pause. Erase, read and write-memory make a single try. The caller's out and in buffers are
 * overwritten by every call. Each time-out passes through firmware_timeout and each pause through
 * firmware_pause.
 */
#include "firmware_upgrade_commands.h"

#include "common.h"
#include "firmware_upgrade_images.h"
#include "firmware_upgrade_timing.h"
#include "log_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
constexpr const char* commandsSourceFile = "lib_mw_esmar/Source/firmware_upgrade";

// Lengths asked of hid_read_timeout for ROM and for flashloader replies.
constexpr int romReplyLength = 65;
constexpr int flashloaderReplyLength = 1016;
// Most file bytes one ROM data report carries after its report id.
constexpr int romDataPerReport = 1024;
constexpr int commandTries = 5;
// Paused before each presence probe: five misses cost about 10 s.
constexpr int presencePauseMs = 2000;
// With a 512-byte packet, for example, one file read fills 64 × 512 = 32,768 bytes.
constexpr std::uint32_t reportsPerFileRead = 64;

void log_command (const char* function, const std::string& info, int progress = 0)
{
    MW_LOG_RECORD (commandsSourceFile, function, info, progress);
}

// The ROM command fields are big-endian: 0x20000000 is written as 20 00 00 00.
void put_be32 (std::uint8_t* to, std::uint32_t value)
{
    to[0] = static_cast<std::uint8_t> (value >> 24);
    to[1] = static_cast<std::uint8_t> (value >> 16);
    to[2] = static_cast<std::uint8_t> (value >> 8);
    to[3] = static_cast<std::uint8_t> (value);
}

void put_le16 (std::uint8_t* to, std::uint32_t value)
{
    to[0] = static_cast<std::uint8_t> (value);
    to[1] = static_cast<std::uint8_t> (value >> 8);
}

// Written as two little-endian halves: 0x12345678 becomes 78 56 34 12. get_le32 reads it back the
// same way.
void put_le32 (std::uint8_t* to, std::uint32_t value)
{
    put_le16 (to, value);
    put_le16 (to + 2, value >> 16);
}

std::uint32_t get_le32 (const std::uint8_t* from)
{
    return static_cast<std::uint32_t> (from[0]) | static_cast<std::uint32_t> (from[1]) << 8
           | static_cast<std::uint32_t> (from[2]) << 16 | static_cast<std::uint32_t> (from[3]) << 24;
}

// Gives an empty text for a null device, so the log rows can still be built.
std::string device_error (HidDevice* dev)
{
    return dev != nullptr ? dev->lastError() : std::string();
}

/** The 17-byte ROM command report. */
int write_sdp_command (HidDevice* dev, std::uint8_t* out, std::uint16_t type, std::uint32_t address, std::uint32_t count)
{
    // Byte 0 is report id 1 and bytes 1–2 the command type. The address goes in bytes 3–6 and the
    // count in bytes 8–11; bytes 7 and 12–16 stay 0. A write-file command gets 45 s to be sent,
    // any other command 5 s.
    std::memset (out, 0, 17);
    out[0] = 1;
    out[1] = static_cast<std::uint8_t> (type >> 8);
    out[2] = static_cast<std::uint8_t> (type);
    put_be32 (out + 3, address);
    put_be32 (out + 8, count);
    return HidDevice::hid_write (dev, out, 17, firmware_timeout (type == sdp_write_file ? 45000 : 5000));
}

/** A flashloader command report: report id 1, payload length, tag, flags, 0, count, parameters. */
int write_bl_command (HidDevice* dev, std::uint8_t* out, std::uint8_t tag, std::uint8_t flags,
                      std::initializer_list<std::uint32_t> parameters, int timeoutMs)
{
    // The payload is a 4-byte header plus 4 bytes per parameter. Three parameters give 16, so the
    // report is 20 bytes: id 1, a zero byte, the length at bytes 2–3, then tag, flags, 0 and the
    // parameter count, with the parameters from byte 8.
    const auto payloadLength = static_cast<std::uint32_t> (4 + 4 * parameters.size());
    std::memset (out, 0, 4 + payloadLength);
    out[0] = 1;
    put_le16 (out + 2, payloadLength);
    out[4] = tag;
    out[5] = flags;
    out[7] = static_cast<std::uint8_t> (parameters.size());
    std::size_t offset = 8;

    for (const auto parameter : parameters)
    {
        put_le32 (out + offset, parameter);
        offset += 4;
    }

    return HidDevice::hid_write (dev, out, 4 + payloadLength, firmware_timeout (timeoutMs));
}

/** A response report of the tag with status 0; a report too short to hold what is checked is unexpected. */
bool is_good_response (const std::uint8_t* in, int count, std::uint8_t tag, int needed = 12)
{
    // needed is 12 to cover the status word; a caller that reads a value at byte 12 passes 16.
    return count >= needed && in[0] == 3 && in[4] == tag && get_le32 (in + 8) == 0;
}

int read_reply (HidDevice* dev, std::uint8_t* in, int length, int timeoutMs)
{
    return HidDevice::hid_read_timeout (dev, in, length, firmware_timeout (timeoutMs));
}

void log_failed_write (const char* function, HidDevice* dev, int written)
{
    log_command (function, "hid_write() " + std::to_string (written) + "hid error " + device_error (dev));
}

void log_failed_read (const char* function, HidDevice* dev, int count)
{
    log_command (function, "hid_read_timeout() " + std::to_string (count) + "hid error " + device_error (dev));
}

/** One flashloader command with its response, tried up to five times after a 200 ms pause each. */
int run_bl_command (const char* function, HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint8_t tag,
                    std::initializer_list<std::uint32_t> parameters, std::uint8_t responseTag, std::uint32_t* value)
{
    // A failed write, a failed read and a wrong response each use up one try, and every try sends
    // the command again from the start. After five tries the call returns the HID error.
    for (int attempt = 0; attempt < commandTries; ++attempt)
    {
        firmware_pause (firmwareTryPauseMs);
        const int written = write_bl_command (dev, out, tag, 0, parameters, 5000);

        if (written < 0)
        {
            log_failed_write (function, dev, written);
            continue;
        }

        const int count = read_reply (dev, in, flashloaderReplyLength, 5000);

        if (count <= 0)
        {
            log_failed_read (function, dev, count);
            continue;
        }

        if (! is_good_response (in, count, responseTag, value != nullptr ? 16 : 12))
        {
            log_command (function, "hid_read_timeout() " + std::to_string (count) + "hid error unexpected reply");
            continue;
        }

        // The value is taken only after the status has passed, so *value stays as it was on every
        // failure.
        if (value != nullptr)
            *value = get_le32 (in + 12);

        return RESULTLIST_OK;
    }

    return RESULTLIST_ERROR_HIDAPI;
}

/** An opened image file and the range of it a write sends. */
struct file_range
{
    std::ifstream file;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

/** Opens the file and checks the range against it: 0, 1 when the file cannot be opened or the
    range is empty or reaches past its end.
*/
int open_file_range (const char* function, const char* folder, const char* fileName, std::uint32_t firstByte,
                     std::uint32_t endByte, file_range& range)
{
    const std::string name = fileName != nullptr ? fileName : "";
    range.file.open (firmware_file_path (folder, name), std::ios::binary);

    if (! range.file.is_open())
    {
        log_command (function, "file_to_send.is_open error path " + name);
        return RESULTLIST_ERROR;
    }

    // The length is measured by seeking to the end. An endByte of 0 means the end of the file:
    // first byte 0x1000 with end 0 on a 0x3000-byte file gives a count of 0x2000.
    range.file.seekg (0, std::ios::end);
    const auto length = static_cast<long long> (range.file.tellg());
    const long long end = endByte == 0 ? length : static_cast<long long> (endByte);

    // An empty or out-of-file range would send stale buffer bytes or nothing at all.
    if (! firmware_range_in_file (length, firstByte, endByte))
    {
        log_command (function, "file range error " + name + " [" + std::to_string (firstByte) + "," + std::to_string (end)
                                   + ") of " + std::to_string (length) + " bytes");
        return RESULTLIST_ERROR;
    }

    // The data reports start from the first byte themselves.
    range.first = firstByte;
    range.count = static_cast<std::uint32_t> (end - firstByte);
    log_command (function, "file_length() " + std::to_string (range.count));
    return RESULTLIST_OK;
}

/** Sends the range in data reports of packet_size bytes; progress(i) follows each report. The
    file is read many reports at a time: a read per report cost a system call every eighth report
    and a stream call for each, more than all the rest of the stack's own work. A file that turns
    out shorter than measured still fails at the first report it cannot fill, as before.
*/
template <typename AfterReport>
bool send_data_reports (HidDevice* dev, std::uint8_t* out, file_range& range, int packetSize, int timeoutMs, AfterReport&& afterReport)
{
    // Clears the stream state left by measuring the length, then seeks to the range's first byte.
    range.file.clear();
    range.file.seekg (range.first);
    std::uint32_t left = range.count;
    const int timeout = firmware_timeout (timeoutMs);
    const auto reportSize = static_cast<std::uint32_t> (packetSize);
    // The block is the smaller of the range and 64 reports. It is thus either the whole range or a
    // whole number of reports, so no report is ever split across two file reads. A 1,000-byte
    // range allocates only 1,000 bytes.
    const auto blockSize = static_cast<std::size_t> (std::min<std::uint64_t> (range.count, std::uint64_t { reportSize } * reportsPerFileRead));
    const std::unique_ptr<char[]> block (new char[blockSize]); // filled by the reads: no zeroing
    std::size_t blockFilled = 0, blockUsed = 0;

    for (int report = 0; left > 0; ++report)
    {
        const auto length = std::min<std::uint32_t> (left, reportSize);

        // A new read happens only when the block is used up, and it asks for no more than what is
        // left of the range.
        if (blockUsed == blockFilled)
        {
            range.file.read (block.get(), static_cast<std::streamsize> (std::min<std::size_t> (left, blockSize)));
            blockFilled = static_cast<std::size_t> (range.file.gcount());
            blockUsed = 0;
        }

        // Fewer bytes than one report needs means the file ended early.
        if (blockFilled - blockUsed < length)
            return false;

        // The data report is id 2, a zero byte, the length at bytes 2–3 and the data from byte 4,
        // so out must hold packetSize + 4 bytes.
        out[0] = 2;
        out[1] = 0;
        put_le16 (out + 2, length);
        std::memcpy (out + 4, block.get() + blockUsed, length);
        blockUsed += length;

        if (HidDevice::hid_write (dev, out, length + 4, timeout) < 0)
            return false;

        left -= length;
        // afterReport gets the zero-based index of the report just written.
        afterReport (report);
    }

    return true;
}

int write_memory (const char* function, bool checked, HidDevice* dev, std::uint8_t* out, std::uint8_t* in,
                  std::uint32_t startAddress, const char* fileName, int packetSize, int timeoutMs, int progressFrom,
                  int progressTo, std::uint32_t firstByte, std::uint32_t endByte, const char* folder)
{
    file_range range;
    const int opened = open_file_range (function, folder, fileName, firstByte, endByte, range);

    if (opened != RESULTLIST_OK)
        return opened;

    // The packet size is checked only after the file range passed, so a bad file is reported
    // first.
    if (packetSize < 1 || packetSize > bl_max_packet_size)
    {
        log_command (function, "packet_size error " + std::to_string (packetSize));
        return RESULTLIST_ERROR;
    }

    double step = 0.0;
    const bool withProgress = checked && progressTo > progressFrom;

    if (withProgress)
        step = (progressTo - progressFrom) / (static_cast<double> (range.count) / packetSize);

    firmware_pause (firmwareTryPauseMs);

    // The third parameter of the write-memory command is 0; the time-out is the caller's.
    if (write_bl_command (dev, out, bl_write_memory, 0, { startAddress, range.count, 0 }, timeoutMs) < 0)
    {
        log_failed_write (function, dev, -1);
        return RESULTLIST_ERROR_HIDAPI;
    }

    int result = RESULTLIST_OK;
    // The first response can be as long as a data report: packetSize + 4 bytes.
    const int firstReply = read_reply (dev, in, packetSize + 4, timeoutMs);

    if (firstReply <= 0)
    {
        log_failed_read (function, dev, firstReply);

        if (checked)
            return RESULTLIST_ERROR_HIDAPI;

        // Without a word from the flashloader the data still go: it may be listening.
        result = RESULTLIST_ERROR_HIDAPI;
    }
    else if (! is_good_response (in, firstReply, bl_generic_response))
    {
        // A flashloader that refuses the command takes no data: what follows would land nowhere,
        // and a register write it refused has not reset anything.
        log_command (function, "write memory refused " + std::to_string (firstReply) + " bytes, status "
                                   + (firstReply >= 12 ? std::to_string (get_le32 (in + 8)) : std::string ("none")));
        return RESULTLIST_ERROR_HIDAPI;
    }

    long long lastProgress = 0;
    std::uint32_t rowAddress = startAddress;
    const std::string name = fileName;

    const bool sent = send_data_reports (dev, out, range, packetSize, timeoutMs, [&] (int report) {
        if (! withProgress)
            return;

        // Continuing the example: report 0 gives p = 0, so no row is written. Report 1 gives p =
        // 6, which writes a row at progress 26 naming the start address.
        const auto p = std::llround (report * step);

        // Each row names the address of the first byte it covers; the next starts behind this report.
        if (p > lastProgress)
        {
            lastProgress = p;
            MW_LOG_RECORD (commandsSourceFile, "firmware_upgrade",
                           "blhost_hid_write_memory(" + std::to_string (rowAddress) + "," + name + ") " + result_name (RESULTLIST_OK),
                           progressFrom + static_cast<int> (p));
            // The byte count is capped at the range. With 2,500 bytes in 1,000-byte packets,
            // report 2 would give 3,000, which is capped to 2,500.
            const auto sentBytes = std::min<std::uint64_t> (range.count, (static_cast<std::uint64_t> (report) + 1) * static_cast<std::uint64_t> (packetSize));
            rowAddress = startAddress + static_cast<std::uint32_t> (sentBytes);
        }
    });

    if (! sent)
    {
        log_command (function, "hid_write() data report hid error " + device_error (dev));
        return RESULTLIST_ERROR_HIDAPI;
    }

    // An unchecked write ends here, without waiting for the final response.
    if (! checked)
        return result;

    // The final response confirms the whole write, not only the command.
    const int count = read_reply (dev, in, packetSize + 4, timeoutMs);

    if (count <= 0)
    {
        log_failed_read (function, dev, count);
        return RESULTLIST_ERROR_HIDAPI;
    }

    return is_good_response (in, count, bl_generic_response) ? RESULTLIST_OK : RESULTLIST_ERROR_HIDAPI;
}
} // namespace

//==============================================================================
std::string firmware_file_path (const char* folder, const std::string& name)
{
    // With no folder the bare name is used, relative to the working directory. "fw" and "fw/" both
    // give "fw/a.bin" for "a.bin".
    if (folder == nullptr || folder[0] == '\0')
        return name;

    std::string path (folder);
    return path.back() == '/' ? path + name : path + "/" + name;
}

// Reports false for a file that exists but cannot be opened for reading.
bool file_exists (const char* path)
{
    if (path == nullptr)
        return false;

    // A C stream costs a tenth of a C++ one's set-up, and nothing is read.
    std::FILE* file = std::fopen (path, "rb");

    if (file == nullptr)
        return false;

    std::fclose (file);
    return true;
}

// A try succeeds only when report 3 is followed by report 4 holding the expected four status
// bytes. A reply with any other report id silently uses up the try.
int sdphost_hid_error_status (HidDevice* dev, std::uint8_t* out, std::uint8_t* in)
{
    static constexpr const char* function = "sdphost_hid_error_status";

    for (int attempt = 0; attempt < commandTries; ++attempt)
    {
        firmware_pause (firmwareTryPauseMs);
        const int written = write_sdp_command (dev, out, sdp_error_status, 0, 0);

        if (written < 0)
        {
            log_command (function, "hid_write() error " + std::to_string (written));
            continue;
        }

        int count = read_reply (dev, in, romReplyLength, 5000);

        if (count <= 0)
        {
            log_failed_read (function, dev, count);
            continue;
        }

        if (in[0] != 3)
            continue;

        count = read_reply (dev, in, romReplyLength, 5000);

        if (count <= 0)
        {
            log_command (function, "hid_read_timeout() error " + std::to_string (count) + "hid error " + device_error (dev));
            continue;
        }

        if (in[0] != 4)
            continue;

        // Checked before the status bytes are read, so a short report is never read past its end.
        if (count < 5)
        {
            log_command (function, "error-status report 4 short " + std::to_string (count));
            continue;
        }

        if (in[1] == 0xF0 && in[2] == 0xF0 && in[3] == 0xF0 && in[4] == 0xF0)
            return RESULTLIST_OK;

        log_command (function, "error-status report 4 Error " + std::to_string (in[1]) + "," + std::to_string (in[2]) + ","
                                   + std::to_string (in[3]) + "," + std::to_string (in[4]));
    }

    return RESULTLIST_ERROR_HIDAPI;
}

int sdphost_hid_write_flashloader (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, const char* file_name,
                                   std::uint32_t load_address, const char* folder)
{
    static constexpr const char* function = "sdphost_hid_write_flashloader";
    const std::string name = file_name != nullptr ? file_name : "";
    std::ifstream file (firmware_file_path (folder, name), std::ios::binary);

    if (! file.is_open())
    {
        log_command (function, "flashloader_master.is_open error path " + name);
        return RESULTLIST_ERROR;
    }

    file.seekg (0, std::ios::end);
    // A failed tellg gives −1, which is clamped to 0: the write command then announces 0 bytes and
    // no data report is sent.
    const auto length = static_cast<std::uint32_t> (std::max<std::streamoff> (0, file.tellg()));

    for (int attempt = 0; attempt < commandTries; ++attempt)
    {
        firmware_pause (firmwareTryPauseMs);
        // Each try rewinds the file, because a failed try may have read part of it.
        file.clear();
        file.seekg (0);

        const int written = write_sdp_command (dev, out, sdp_write_file, load_address, length);

        if (written < 0)
        {
            log_failed_write (function, dev, written);
            continue;
        }

        bool sent = true;
        std::uint32_t left = length;

        // ROM data reports carry no length field: a 2,500-byte loader goes out as 1,024 + 1,024 +
        // 452 bytes.
        for (int reports = 0; left > 0 && sent; ++reports)
        {
            const auto chunk = std::min<std::uint32_t> (left, romDataPerReport);
            out[0] = 2;
            sent = file.read (reinterpret_cast<char*> (out + 1), chunk)
                   && HidDevice::hid_write (dev, out, chunk + 1, firmware_timeout (45000)) >= 0;

            if (! sent)
                log_command (function, "hid_write() -1, loop " + std::to_string (reports) + "hid error " + device_error (dev));

            // left shrinks even after a failure; it is sent turning false that ends the loop.
            left -= chunk;
        }

        if (! sent)
            continue;

        // The ROM may answer only once the whole loader is in RAM, so both replies get 45 s.
        int count = read_reply (dev, in, romReplyLength, 45000);

        if (count <= 0)
        {
            log_failed_read (function, dev, count);
            continue;
        }

        if (in[0] != 3)
            continue;

        count = read_reply (dev, in, romReplyLength, 45000);

        if (count <= 0)
        {
            log_failed_read (function, dev, count);
            continue;
        }

        if (in[0] != 4)
            continue;

        // Success needs at least five bytes; a short report is logged separately below.
        if (count >= 5 && in[1] == 0x88 && in[2] == 0x88 && in[3] == 0x88 && in[4] == 0x88)
            return RESULTLIST_OK;

        if (count < 5)
            log_command (function, "sdphost write flashloader report 4 short " + std::to_string (count));
        else
            log_command (function, "sdphost write flashloader report 4 Error " + std::to_string (in[1]) + "," + std::to_string (in[2])
                                       + "," + std::to_string (in[3]) + "," + std::to_string (in[4]) + "hid error " + device_error (dev));
    }

    return RESULTLIST_ERROR_HIDAPI;
}

int sdphost_hid_jump_address (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t jump_address)
{
    static constexpr const char* function = "sdphost_hid_jump_address";

    for (int attempt = 0; attempt < commandTries; ++attempt)
    {
        firmware_pause (firmwareTryPauseMs);
        const int written = write_sdp_command (dev, out, sdp_jump_address, jump_address, 0);

        if (written < 0)
        {
            log_failed_write (function, dev, written);
            continue;
        }

        // The ROM answers with its security mode and then starts the image: any reply will do.
        const int count = read_reply (dev, in, romReplyLength, 5000);

        if (count > 0)
            return RESULTLIST_OK;

        log_failed_read (function, dev, count);
    }

    return RESULTLIST_ERROR_HIDAPI;
}

int blhost_hid_get_property (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t property_tag, std::uint32_t* value)
{
    std::uint32_t received = 0;
    // A property response must be 16 bytes long to hold the value at byte 12. *value is written
    // only on success.
    const int result = run_bl_command ("blhost_hid_get_property", dev, out, in, bl_get_property, { property_tag, 0 },
                                       bl_get_property_response, &received);

    if (result == RESULTLIST_OK && value != nullptr)
        *value = received;

    return result;
}

int blhost_hid_fill_memory (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t start_address, std::uint32_t pattern)
{
    // Fills 4 bytes at start_address with the pattern.
    return run_bl_command ("blhost_hid_fill_memory", dev, out, in, bl_fill_memory, { start_address, 4, pattern },
                           bl_generic_response, nullptr);
}

int blhost_hid_configure_memory (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t memory_id)
{
    return run_bl_command ("blhost_hid_configure_memory", dev, out, in, bl_configure_memory, { memory_id, bl_configuration_block },
                           bl_generic_response, nullptr);
}

int blhost_hid_flash_erase_region (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t start_address,
                                   std::uint32_t byte_count, int timeout_ms)
{
    static constexpr const char* function = "blhost_hid_flash_erase_region";
    firmware_pause (firmwareTryPauseMs);
    // Erasing is slow, so the caller's time-out is used for both the command and its response, and
    // there is only one try.
    const int written = write_bl_command (dev, out, bl_flash_erase_region, 0, { start_address, byte_count, 0 }, timeout_ms);

    if (written < 0)
    {
        log_failed_write (function, dev, written);
        return RESULTLIST_ERROR_HIDAPI;
    }

    const int count = read_reply (dev, in, flashloaderReplyLength, timeout_ms);

    if (count <= 0)
    {
        log_failed_read (function, dev, count);
        return RESULTLIST_ERROR_HIDAPI;
    }

    return is_good_response (in, count, bl_generic_response) ? RESULTLIST_OK : RESULTLIST_ERROR_HIDAPI;
}

// The command carries flag 1, where the other commands send 0. Three reports come back: a read
// response tagged bl_read_memory_response, a data report with id 4 left in `in`, and a final
// generic response. The final response is read into `out`, so the caller's data in `in` survive.
int blhost_hid_read_memory (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t byte_count, int* data_length)
{
    static constexpr const char* function = "blhost_hid_read_memory";

    // Zeroed first, so every failure leaves a length of 0.
    if (data_length != nullptr)
        *data_length = 0;

    firmware_pause (firmwareTryPauseMs);
    const int written = write_bl_command (dev, out, bl_read_memory, 1, { 0, byte_count, bl_eeprom_memory_id }, 5000);

    if (written < 0)
    {
        log_failed_write (function, dev, written);
        return RESULTLIST_ERROR_HIDAPI;
    }

    // The statuses of both responses are not examined: the data report is what counts.
    int count = read_reply (dev, in, flashloaderReplyLength, 5000);

    if (count <= 0)
    {
        log_failed_read (function, dev, count);
        return RESULTLIST_ERROR_HIDAPI;
    }

    if (count < 5 || in[0] != 3 || in[4] != bl_read_memory_response)
    {
        log_command (function, "hid_read_timeout()");
        return RESULTLIST_ERROR_HIDAPI;
    }

    count = read_reply (dev, in, flashloaderReplyLength, 5000);

    if (count <= 0)
    {
        log_failed_read (function, dev, count);
        return RESULTLIST_ERROR_HIDAPI;
    }

    if (in[0] != 4)
    {
        log_command (function, "hid_read_timeout()");
        return RESULTLIST_ERROR_HIDAPI;
    }

    if (data_length != nullptr)
    {
        // The declared length sits little-endian at bytes 2–3. It is clamped to the bytes actually
        // received: a 64-byte report declaring 128 gives 60.
        const int declared = count >= 4 ? static_cast<int> (in[2] | in[3] << 8) : 0;
        *data_length = std::max (0, std::min (count - 4, declared));
    }

    count = read_reply (dev, out, flashloaderReplyLength, 5000);

    if (count <= 0 || count < 5 || out[0] != 3 || out[4] != bl_generic_response)
    {
        log_failed_read (function, dev, count);
        return RESULTLIST_ERROR_HIDAPI;
    }

    return RESULTLIST_OK;
}

int blhost_hid_write_memory (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t start_address,
                             const char* file_name, int packet_size, int timeout_ms, int progress_from, int progress_to,
                             std::uint32_t first_file_byte, std::uint32_t end_file_byte, const char* folder)
{
    return write_memory ("blhost_hid_write_memory", true, dev, out, in, start_address, file_name, packet_size, timeout_ms,
                         progress_from, progress_to, first_file_byte, end_file_byte, folder);
}

// The time-out and byte range are ignored.
int blhost_hid_write_memory_without_check (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t start_address,
                                           const char* file_name, int packet_size, int, int progress_from, int progress_to,
                                           std::uint32_t, std::uint32_t, const char* folder)
{
    // Always the whole file, with the long time-out.
    return write_memory ("blhost_hid_write_memory_without_check", false, dev, out, in, start_address, file_name, packet_size,
                         45000, progress_from, progress_to, 0, 0, folder);
}

int blhost_hid_reset (HidDevice* dev, std::uint8_t* out, std::uint8_t* in)
{
    static constexpr const char* function = "blhost_hid_reset";

    for (int attempt = 0; attempt < commandTries; ++attempt)
    {
        firmware_pause (firmwareTryPauseMs);
        // The reset takes no parameters. The reply's result is ignored, so the first write that
        // goes out returns OK.
        const int written = write_bl_command (dev, out, bl_reset, 0, {}, 1000);

        if (written < 0)
        {
            log_failed_write (function, dev, written);
            continue;
        }

        // The speaker restarts and may not answer.
        read_reply (dev, in, flashloaderReplyLength, 1000);
        return RESULTLIST_OK;
    }

    return RESULTLIST_ERROR_HIDAPI;
}

int check_vid_pid_connected (std::uint16_t vendor_id, std::uint16_t product_id)
{
    // Every probe pauses 2 s first, so even a device that is present costs 2 s. Five misses cost
    // about 10 s and return the check error.
    for (int attempt = 0; attempt < commandTries; ++attempt)
    {
        firmware_pause (presencePauseMs);
        const HANDLE handle = HidDevice::hid_open (get_mw_platform_roots(), vendor_id, product_id);

        if (handle != INVALID_HANDLE_VALUE)
        {
            // The probe only needs the open to succeed; the handle is wrapped and released at the
            // end of this scope.
            HidDevice opened (handle);
            return RESULTLIST_OK;
        }

        log_command ("check_vid_pid_connected", "connected 0 devices with vid " + std::to_string (vendor_id) + " and pid "
                                                    + std::to_string (product_id));
    }

    return RESULTLIST_ERROR_CHECK_VID_PID;
}

// Returns OK even when the open failed, so the caller has to test the handle itself. With a null
// result pointer, a valid handle is wrapped and released at once.
int open_vid_pid (HANDLE* result, std::uint16_t vendor_id, std::uint16_t product_id)
{
    firmware_pause (presencePauseMs);
    const HANDLE handle = HidDevice::hid_open (get_mw_platform_roots(), vendor_id, product_id);

    if (result != nullptr)
        *result = handle;
    else if (handle != INVALID_HANDLE_VALUE)
    {
        HidDevice closer (handle);
    }

    return RESULTLIST_OK;
}
