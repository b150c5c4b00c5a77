#pragma once

// Who a speaker in ROM boot mode is: its board's EEPROM holds an identity record (device code,
// serial number, CRC-32/MPEG-2). readEepromData loads the flashloader through the ROM, points the
// flashloader's memory 0x111 at the EEPROM with one of two configurations per processor, and
// reads and checks the record.

#include <cstddef>
#include <cstdint>
#include <string>

/** The published CRC-32/MPEG-2 (polynomial 0x04C11DB7, initial 0xFFFFFFFF, not reflected, no
    final XOR), bit by bit.
*/
std::uint32_t crc32Mpeg2 (const std::uint8_t* data, std::size_t length);

/** The length of the identity record of a device code: 25, 29, 33, or 0 for a code that has none. */
std::size_t eeprom_record_length (int device);

/** The serial number text of a record's 64-bit value: decimal, at least seven digits. */
std::string eeprom_serial_text (std::uint64_t value);

/** True when the first length bytes of record hold a record whose stored CRC (its last four
    bytes, little-endian) matches; stored and computed receive both values.
*/
bool eeprom_record_valid (const std::uint8_t* record, std::size_t length, std::uint32_t* stored = nullptr,
                          std::uint32_t* computed = nullptr);

/** Reads the identity of the speaker in ROM boot mode (rt1060: its processor kind) with the
    flashloader image from folder. 0 when a valid record of an accepted code was read, else 47. The
    device code is written as soon as a record was read; the serial number only on success. When
    it returns no HID device is open; on success the speaker runs the flashloader.
*/
int readEepromData (int* device, std::string* serial_number, bool rt1060, const char* folder = nullptr);
