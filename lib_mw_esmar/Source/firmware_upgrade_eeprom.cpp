/*
 * Reads a device code and serial number from the EEPROM of a board in ROM boot mode.
 * readEepromData first has load_flashloader send the flashloader image through the ROM's serial
 * download, jump to it and reopen the device under the flashloader's ids. It then tries two
 * read_configuration entries in order. For each, run_configuration writes two words at 0x20202000
 * and 0x20202004, configures memory 0x111, reads a record and checks its device code, its length
 * and its CRC. One eeprom_session holds the open device and the send and receive buffers that
 * every step uses in turn.
 */
#include "firmware_upgrade_eeprom.h"

#include "common.h"
#include "firmware_upgrade.h"
#include "firmware_upgrade_commands.h"
#include "firmware_upgrade_internal.h"
#include "log_record.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Every record this file logs carries these two names, whichever helper writes it.
constexpr const char* eepromSourceFile = "lib_mw_esmar/Source/firmware_upgrade";
constexpr const char* eepromFunction = "readEepromData";

void log_step (const std::string& info, int progress)
{
    MW_LOG_RECORD (eepromSourceFile, eepromFunction, info, progress);
}

using device_test = bool (*) (int);

/** One way of reaching the EEPROM through the flashloader's memory 0x111. */
struct read_configuration
{
    // Written to 0x20202000 and second_word to 0x20202004 before memory 0x111 is configured.
    std::uint32_t first_word;
    std::uint32_t second_word;
    // Byte count of the first read; it matches the longest record among the accepted devices,
    // except for esmar in configuration A (see run_configuration).
    std::uint32_t bytes_read;
    std::vector<device_test> accepted;     // tested in this order
    std::array<int, 6> progress;           // fill 1, fill 2, configure, property, read, result
    int wrong_device_progress;             // -1: a wrong device goes unrecorded
    const char* first_fill_row;
    const char* second_fill_row;
    const char* second_fill_error;
};

// First try on the RT1060: it accepts four device families and reads 29 bytes.
const read_configuration configurationA { 0xC1210001, 0x00000153, 29,
                                          { is_device_bovin, is_device_cadrin, is_device_esmar, is_device_gavet },
                                          { 80, 82, 84, 86, 88, 90 }, 92,
                                          "blhost_hid_fill_memory(0x20202000, 0xC1210001, 5000)",
                                          "blhost_hid_fill_memory(0x20202004, 0x00000153, 5000)",
                                          "blhost_hid_fill_memory()  error " };
// Second try on the RT1060, reached only when A read a record it did not take: it uses a different
// second word and accepts only hestor.
const read_configuration configurationB { 0xC1210001, 0x00001153, 25, { is_device_hestor }, { 94, 95, 96, 97, 98, 99 }, 100,
                                          "blhost_hid_fill_memory(0x20202000, 0xC1210001, 5000)",
                                          "blhost_hid_fill_memory(0x20202004, 0x00001153, 5000)",
                                          "blhost_hid_fill_memory() error " };
// First try on the RT1010; wrong devices are not logged here, so only configuration D reports
// them.
const read_configuration configurationC { 0xC1110001, 0x00000153, 25, { is_device_dolvek }, { 80, 82, 84, 86, 88, 90 }, -1,
                                          "blhost_hid_fill_memory(0x20202000, 0xC1110001, 5000)",
                                          "blhost_hid_fill_memory(0x20202004, 0x00000153, 5000)",
                                          "blhost_hid_fill_memory()  error " };
const read_configuration configurationD { 0xC1210001, 0x00000153, 29, { is_device_folrin }, { 80, 82, 84, 86, 88, 90 }, 92,
                                          "blhost_hid_fill_memory(0x20202000, 0xC1210001, 5000)",
                                          "blhost_hid_fill_memory(0x20202004, 0x00000153, 5000)",
                                          "blhost_hid_fill_memory()  error " };

/** What one configuration came to. */
enum class configuration_outcome
{
    // The record passed every check and the serial number was written.
    accepted,
    rejected,   // a record was read but not taken: the next configuration may try
    failed      // a command failed: the whole read fails
};

// Owns the open device, which is replaced when the ROM device gives way to the flashloader; the
// buffers are reused by every command and keep the last reply.
struct eeprom_session
{
    std::unique_ptr<HidDevice> device;
    std::array<std::uint8_t, firmware_report_buffer_size> out {};
    std::array<std::uint8_t, firmware_report_buffer_size> in {};
};

// Runs one configuration's command sequence and judges the record it reads. *device receives the
// code byte even when the record is later rejected. *serialNumber changes only on acceptance, so
// the wrong-device log shows the value the caller passed in.
configuration_outcome run_configuration (eeprom_session& session, const read_configuration& configuration, int* device, std::string* serialNumber)
{
    auto* dev = session.device.get();
    auto* out = session.out.data();
    auto* in = session.in.data();
    const auto& progress = configuration.progress;

    log_step (configuration.first_fill_row, progress[0]);

    if (const int result = blhost_hid_fill_memory (dev, out, in, bl_configuration_block, configuration.first_word))
    {
        log_step ("blhost_hid_fill_memory() error " + result_name (result), progress[0]);
        return configuration_outcome::failed;
    }

    log_step (configuration.second_fill_row, progress[1]);

    if (const int result = blhost_hid_fill_memory (dev, out, in, bl_configuration_block + 4, configuration.second_word))
    {
        log_step (configuration.second_fill_error + result_name (result), progress[1]);
        return configuration_outcome::failed;
    }

    log_step ("blhost_hid_configure_memory( 0x20202000, 273, 5000)", progress[2]);

    if (const int result = blhost_hid_configure_memory (dev, out, in, bl_eeprom_memory_id))
    {
        log_step ("blhost_hid_configure_memory() error " + result_name (result), progress[2]);
        return configuration_outcome::failed;
    }

    log_step ("blhost_hid_get_property(0x0B)", progress[3]);
    std::uint32_t packetSize = 0;

    if (const int result = blhost_hid_get_property (dev, out, in, bl_property_max_packet_size, &packetSize))
    {
        log_step ("blhost_hid_get_property(0x0B) error " + result_name (result), progress[3]);
        return configuration_outcome::failed;
    }

    if (packetSize > static_cast<std::uint32_t> (bl_max_packet_size))
        log_step ("packet_size reduced to " + std::to_string (packetSize), progress[3]);

    // Logs the read with its byte count, reads into in and sets dataLength to the number of data
    // bytes the report really held; a failure is logged with the same row.
    const auto readRecord = [&] (std::uint32_t byteCount, int& dataLength) {
        const std::string row = "blhost_hid_read_memory(0," + std::to_string (byteCount) + ",273)";
        log_step (row, progress[4]);
        const int result = blhost_hid_read_memory (dev, out, in, byteCount, &dataLength);

        if (result != RESULTLIST_OK)
            log_step (row + " error " + result_name (result), progress[4]);

        return result;
    };

    int dataLength = 0;

    if (readRecord (configuration.bytes_read, dataLength) != RESULTLIST_OK)
        return configuration_outcome::failed;

    // The first data byte of the read report (data start at byte 4) is the device code.
    const int code = in[4];
    *device = code;

    // The 33-byte record of 183 does not fit the 29 bytes this configuration reads: its CRC
    // would cover bytes never fetched.
    const auto recordLength = eeprom_record_length (code);

    // The && chain calls readRecord only when all three conditions hold. The second read replaces
    // in and dataLength with the full 33-byte record.
    if (recordLength > configuration.bytes_read && &configuration == &configurationA && is_device_esmar (code)
        && readRecord (static_cast<std::uint32_t> (recordLength), dataLength) != RESULTLIST_OK)
        return configuration_outcome::failed;

    bool accepted = false;

    // Because of the ||, the tests after the first match are not called.
    for (const auto test : configuration.accepted)
        accepted = accepted || test (code);

    // A length of 0 means the code belongs to no known family, so the record is rejected even if a
    // test accepted it.
    if (! accepted || recordLength == 0)
    {
        if (configuration.wrong_device_progress >= 0)
            log_step ("eeprom data error wrong device " + firmware_product_name (code) + ", serial_number: " + *serialNumber,
                      configuration.wrong_device_progress);

        return configuration_outcome::rejected;
    }

    // A data report shorter than the record fails like a wrong CRC: its tail would be stale bytes.
    if (dataLength < static_cast<int> (recordLength))
    {
        log_step ("read crc short record " + std::to_string (dataLength) + " of " + std::to_string (recordLength) + " bytes",
                  progress[5]);
        return configuration_outcome::rejected;
    }

    std::uint32_t stored = 0, computed = 0;

    // The CRC covers the whole record starting at in + 4, with the stored CRC in its last 4 bytes.
    if (! eeprom_record_valid (in + 4, recordLength, &stored, &computed))
    {
        log_step ("read crc " + std::to_string (stored) + ", calculate crc: " + std::to_string (computed), progress[5]);
        return configuration_outcome::rejected;
    }

    std::uint64_t serialValue = 0;

    // Record bytes 8 to 15 form the serial number, least significant byte first; for example,
    // bytes 39 30 00 00 00 00 00 00 give 0x3039, which is 12345 and prints as "0012345".
    for (int i = 7; i >= 0; --i)
        serialValue = serialValue << 8 | in[4 + 8 + i];

    serialNumber->clear();
    *serialNumber = eeprom_serial_text (serialValue);
    log_step ("eeprom device is " + firmware_product_name (code) + ", serial_number: " + *serialNumber, progress[5]);
    return configuration_outcome::accepted;
}

// Starts the flashloader on the chip: it checks for and opens the ROM device, queries the ROM's
// error status, writes the image, jumps to it, then finds and opens the flashloader and asks for
// its version. Progress runs from 0 to 70, and any failure is reported as
// RESULTLIST_ERROR_EEPROM_DATA whatever its own code was.
int load_flashloader (eeprom_session& session, bool rt1060, const char* folder)
{
    const int romProduct = rt1060 ? rom_rt1060_product_id : rom_rt1010_product_id;
    const char* image = rt1060 ? "imxrt106x-flashloader.bin" : "imxrt1011-flashloader.bin";
    const std::uint32_t loadAddress = rt1060 ? 0x20000000 : 0x20205800;
    const std::uint32_t startAddress = rt1060 ? 0x20000400 : 0x20205800;
    auto* out = session.out.data();
    auto* in = session.in.data();

    log_step ("check_vid_pid_connected()", 0);

    if (const int result = check_vid_pid_connected (rom_vendor_id, static_cast<std::uint16_t> (romProduct)))
    {
        log_step ("check_vid_pid_connected() error " + result_name (result), 0);
        return RESULTLIST_ERROR_EEPROM_DATA;
    }

    log_step ("open_vid_pid()", 10);
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Presence was already confirmed by check_vid_pid_connected; the return of open_vid_pid is
    // always 0, so it is not checked.
    open_vid_pid (&handle, rom_vendor_id, static_cast<std::uint16_t> (romProduct));
    session.device = std::make_unique<HidDevice> (handle);

    log_step ("sdphost master error-status", 20);

    if (const int result = sdphost_hid_error_status (session.device.get(), out, in))
    {
        log_step ("sdphost master error-status error " + result_name (result), 20);
        return RESULTLIST_ERROR_EEPROM_DATA;
    }

    log_step ("sdphost master write flashloader", 30);

    if (const int result = sdphost_hid_write_flashloader (session.device.get(), out, in, image, loadAddress, folder))
    {
        log_step ("sdphost master write flashloader error " + result_name (result), 30);
        return RESULTLIST_ERROR_EEPROM_DATA;
    }

    log_step ("sdphost jump address", 40);

    if (const int result = sdphost_hid_jump_address (session.device.get(), out, in, startAddress))
    {
        log_step ("sdphost jump address error" + result_name (result), 40);
        return RESULTLIST_ERROR_EEPROM_DATA;
    }

    // Closes the ROM-mode device before waiting for the flashloader to appear under its own ids.
    session.device.reset();

    log_step ("check_vid_pid_connected", 50);

    if (const int result = check_vid_pid_connected (flashloader_vendor_id, flashloader_product_id))
    {
        log_step ("check_vid_pid_connected() error " + result_name (result), 50);
        return RESULTLIST_ERROR_EEPROM_DATA;
    }

    log_step ("open_vid_pid", 60);
    handle = INVALID_HANDLE_VALUE;
    open_vid_pid (&handle, flashloader_vendor_id, flashloader_product_id);
    session.device = std::make_unique<HidDevice> (handle);

    // Confirms that the flashloader answers commands before any configuration runs.
    log_step ("blhost_hid_get_property(1)", 70);
    std::uint32_t version = 0;

    if (const int result = blhost_hid_get_property (session.device.get(), out, in, bl_property_current_version, &version))
    {
        log_step ("blhost_hid_get_property(1) error " + result_name (result), 70);
        return RESULTLIST_ERROR_EEPROM_DATA;
    }

    return RESULTLIST_OK;
}
} // namespace

// CRC-32/MPEG-2: polynomial 0x04C11DB7 processed MSB first, initial value 0xFFFFFFFF, no
// reflection and no final XOR. Empty input returns 0xFFFFFFFF.
std::uint32_t crc32Mpeg2 (const std::uint8_t* data, std::size_t length)
{
    std::uint32_t crc = 0xFFFFFFFF;

    for (std::size_t i = 0; i < length; ++i)
    {
        crc ^= static_cast<std::uint32_t> (data[i]) << 24;

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }

    return crc;
}

// Record length in bytes, CRC included, for each device family; 0 for a code outside every family.
std::size_t eeprom_record_length (int device)
{
    if (is_device_cadrin (device) || is_device_dolvek (device) || is_device_gavet (device) || is_device_hestor (device))
        return 25;

    if (is_device_bovin (device) || is_device_folrin (device))
        return 29;

    if (is_device_esmar (device))
        return 33;

    return 0;
}

// Left-pads the number with zeros to 7 digits, so 42 becomes "0000042"; longer numbers are kept
// whole.
std::string eeprom_serial_text (std::uint64_t value)
{
    auto text = std::to_string (value);
    return text.size() < 7 ? std::string (7 - text.size(), '0') + text : text;
}

// Reads the stored CRC little-endian from the last 4 bytes, then computes the CRC over a copy of
// the full length with those 4 bytes set to zero. For length 25, bytes 21 to 24 hold the CRC.
// Records that are null or shorter than 20 bytes fail without writing stored or computed.
bool eeprom_record_valid (const std::uint8_t* record, std::size_t length, std::uint32_t* stored, std::uint32_t* computed)
{
    if (record == nullptr || length < 20)
        return false;

    std::vector<std::uint8_t> copy (record, record + length);
    const auto* crcBytes = copy.data() + length - 4;
    const std::uint32_t storedCrc = static_cast<std::uint32_t> (crcBytes[0]) | static_cast<std::uint32_t> (crcBytes[1]) << 8
                                    | static_cast<std::uint32_t> (crcBytes[2]) << 16 | static_cast<std::uint32_t> (crcBytes[3]) << 24;
    std::memset (copy.data() + length - 4, 0, 4);
    const std::uint32_t computedCrc = crc32Mpeg2 (copy.data(), length);

    if (stored != nullptr)
        *stored = storedCrc;

    if (computed != nullptr)
        *computed = computedCrc;

    return storedCrc == computedCrc;
}

// Returns RESULTLIST_OK only when a configuration accepted the record. Null outputs are redirected
// to locals, so callers may pass null for either one. *device may be written even when the call
// fails.
int readEepromData (int* device, std::string* serial_number, bool rt1060, const char* folder)
{
    int ignoredDevice = 0;
    std::string ignoredSerial;
    device = device != nullptr ? device : &ignoredDevice;
    serial_number = serial_number != nullptr ? serial_number : &ignoredSerial;

    eeprom_session session;

    if (load_flashloader (session, rt1060, folder) != RESULTLIST_OK)
        return RESULTLIST_ERROR_EEPROM_DATA;

    const auto& first = rt1060 ? configurationA : configurationC;
    const auto& second = rt1060 ? configurationB : configurationD;

    // A rejected record moves on to the second configuration, which rewrites the configuration
    // words on the same flashloader session. A failed command ends the read at once.
    for (const auto* configuration : { &first, &second })
    {
        const auto outcome = run_configuration (session, *configuration, device, serial_number);

        if (outcome == configuration_outcome::accepted)
            return RESULTLIST_OK;

        if (outcome == configuration_outcome::failed)
            return RESULTLIST_ERROR_EEPROM_DATA;
    }

    return RESULTLIST_ERROR_EEPROM_DATA;
}
