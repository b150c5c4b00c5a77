#pragma once

// The boot-mode commands the firmware upgrade speaks over HID: the i.MX RT ROM's serial download
// (ERROR_STATUS, WRITE_FILE, JUMP_ADDRESS) and NXP's MCU flashloader (GetProperty, FillMemory,
// ConfigureMemory, FlashEraseRegion, ReadMemory, WriteMemory, Reset), with the presence functions
// that find and open a boot-mode device by its USB ids.
//
// Every command is synchronous, retries on its own, logs each failure with its own name and
// returns a ResultList code: 0, 41 when the exchange failed, 1 when its file cannot be used. out
// and in are the caller's send and receive buffers of at least 1025 bytes each; ReadMemory's data
// stay in in. File names are opened inside folder (none: as given) and logged bare.

#include "platform/HidDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t firmware_report_buffer_size = 1025;

/** ROM serial-download command types. */
inline constexpr std::uint16_t sdp_error_status = 0x0505;
inline constexpr std::uint16_t sdp_write_file = 0x0404;
inline constexpr std::uint16_t sdp_jump_address = 0x0B0B;

/** Flashloader command tags, response tags and properties. */
inline constexpr std::uint8_t bl_get_property = 0x07;
inline constexpr std::uint8_t bl_fill_memory = 0x05;
inline constexpr std::uint8_t bl_configure_memory = 0x11;
inline constexpr std::uint8_t bl_flash_erase_region = 0x02;
inline constexpr std::uint8_t bl_read_memory = 0x03;
inline constexpr std::uint8_t bl_write_memory = 0x04;
inline constexpr std::uint8_t bl_reset = 0x0B;
inline constexpr std::uint8_t bl_generic_response = 0xA0;
inline constexpr std::uint8_t bl_get_property_response = 0xA7;
inline constexpr std::uint8_t bl_read_memory_response = 0xA3;
inline constexpr std::uint32_t bl_property_current_version = 1;
inline constexpr std::uint32_t bl_property_max_packet_size = 0x0B;
inline constexpr std::uint32_t bl_configuration_block = 0x20202000;
inline constexpr std::uint32_t bl_eeprom_memory_id = 0x111;

/** The largest data packet the sequences send to the flashloader (a report holds 1025 bytes). */
inline constexpr int bl_max_packet_size = 1021;

int sdphost_hid_error_status (HidDevice* dev, std::uint8_t* out, std::uint8_t* in);
int sdphost_hid_write_flashloader (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, const char* file_name,
                                   std::uint32_t load_address, const char* folder = nullptr);
int sdphost_hid_jump_address (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t jump_address);

/** value is written only on success. */
int blhost_hid_get_property (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t property_tag, std::uint32_t* value);
int blhost_hid_fill_memory (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t start_address, std::uint32_t pattern);
int blhost_hid_configure_memory (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t memory_id);
int blhost_hid_flash_erase_region (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t start_address,
                                   std::uint32_t byte_count, int timeout_ms);

/** Reads byte_count bytes from address 0 of memory 0x111; the data report stays in in (data from
    byte 4). data_length, when given, receives how many data bytes that report really carried.
*/
int blhost_hid_read_memory (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t byte_count,
                            int* data_length = nullptr);

/** Writes file bytes [first_file_byte, end_file_byte) (end 0: to the end of the file) to
    start_address in packets of packet_size, with progress records from progress_from to
    progress_to. An empty range, or one outside the file, is refused with 1 before anything is sent;
    a flashloader that refuses the command (its first reply not a good generic response) gives 41
    before any data go. Each progress record names the address of the first byte it covers.
*/
int blhost_hid_write_memory (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t start_address,
                             const char* file_name, int packet_size, int timeout_ms, int progress_from, int progress_to,
                             std::uint32_t first_file_byte, std::uint32_t end_file_byte, const char* folder = nullptr);

/** The same without progress records and without reading the final response (its one use is a
    register write that resets the processor); 45000 ms time-outs. A refused command is still 41:
    the flashloader took nothing, so nothing was reset. A first reply that never came gives 41 too,
    but the data are sent all the same.
*/
int blhost_hid_write_memory_without_check (HidDevice* dev, std::uint8_t* out, std::uint8_t* in, std::uint32_t start_address,
                                           const char* file_name, int packet_size, int timeout_ms, int progress_from,
                                           int progress_to, std::uint32_t first_file_byte, std::uint32_t end_file_byte,
                                           const char* folder = nullptr);

int blhost_hid_reset (HidDevice* dev, std::uint8_t* out, std::uint8_t* in);

/** 0 when a device with these ids could be opened (within five tries, each after a 2 s pause),
    45 when not.
*/
int check_vid_pid_connected (std::uint16_t vendor_id, std::uint16_t product_id);

/** After a 2 s pause opens the first device with these ids into result (INVALID_HANDLE_VALUE when
    there is none); returns 0 in both cases.
*/
int open_vid_pid (HANDLE* result, std::uint16_t vendor_id, std::uint16_t product_id);

/** True when the file can be opened for reading. */
bool file_exists (const char* path);

/** folder + "/" + name; the name alone when folder is null or empty. */
std::string firmware_file_path (const char* folder, const std::string& name);
