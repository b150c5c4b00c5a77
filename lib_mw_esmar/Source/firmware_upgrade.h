#pragma once

// Firmware update and recovery of a speaker over USB HID: the two public entry points, the
// switches they take, and the upgrade sequence of every device model. A run restarts the speaker
// into its processor's ROM boot mode, loads NXP's flashloader into its RAM, writes the model's
// images into its flash and resets it; a recovery first reads the identity of a speaker that is
// already in boot mode from its EEPROM.
//
// Everything here runs on the caller's thread and blocks it, for minutes during a full write.

#include <cstdint>
#include <string>

/** Seven one-byte switches (each 0 or 1), owned by the caller and passed by pointer. Bytes 0 to 3
    are the caller's (the application leaves them 0); firmware_upgrade sets 4, 5 and 6 from what
    it finds and never clears a byte. The sequences only read them.
*/
struct UpgradeFlags
{
    std::uint8_t full_image = 0;      ///< the model's larger form of the update
    std::uint8_t reset_only = 0;      ///< once the flashloader runs, only reset the speaker
    std::uint8_t resource_pack = 0;   ///< also write the model's resource pack (129, 199)
    std::uint8_t front_panel = 0;     ///< front-panel variant of 129
    std::uint8_t in_flashloader = 0;  ///< the speaker already runs the flashloader
    std::uint8_t in_rom_boot = 0;     ///< the speaker already sits in ROM boot mode
    std::uint8_t gpio_reset = 0;      ///< 199 ends with its GPIO reset instead of the flashloader's
};

/** Boot-mode USB identities. */
inline constexpr int rom_vendor_id = 0x1FC9;
inline constexpr int rom_rt1060_product_id = 0x0135;
inline constexpr int rom_rt1010_product_id = 0x0145;
inline constexpr int flashloader_vendor_id = 0x15A2;
inline constexpr int flashloader_product_id = 0x0073;

/** Stores the number of speakers in ROM boot mode (either processor; a speaker running the
    flashloader is not counted) and returns 0.
*/
int get_dfu_connected (int* count);

/** One firmware operation to its end. A device code updates the connected speaker of that model
    (serial number); device code 0 recovers the one speaker that sits in ROM boot mode. The images
    are read from firmware_folder. Returns a ResultList code.
*/
int firmware_upgrade (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags);

//==============================================================================
// The sequences, one per model, with firmware_upgrade's signature. firmware_upgrade picks one by
// device code and sets flag bytes 4 to 6 beforehand.

int firmware_upgrade_cadrin (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags);
int firmware_upgrade_gavet (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags);
int firmware_upgrade_dolvek (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags);
int firmware_upgrade_esmar (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags);
int firmware_upgrade_folrin (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags);
int firmware_upgrade_bovin (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags);
int firmware_upgrade_hestor (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags);

using firmware_sequence = int (*) (int, std::string, const char*, UpgradeFlags*);

/** The sequence of a device code, or null when the code has none. */
firmware_sequence firmware_sequence_of (int device);
