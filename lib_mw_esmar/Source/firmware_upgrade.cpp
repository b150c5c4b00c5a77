/*
 * Routes a firmware operation to the right model's sequence. firmware_upgrade counts the boot-mode
 * devices (ROM mode on either processor, and the flashloader). It refuses when the target cannot
 * be told apart from the others, sets the flag bytes from what it found, and then either calls a
 * sequence from the table or, for device code 0, runs recover. recover checks the folder and both
 * flashloader images and finds the processor in ROM mode. It then reads the speaker's identity
 * from its EEPROM and runs that identity's sequence. When an image file turns out to be missing,
 * it sends the board back to ROM boot mode.
 */
#include "firmware_upgrade.h"

#include "ProductNames.h"
#include "common.h"
#include "firmware_upgrade_commands.h"
#include "firmware_upgrade_eeprom.h"
#include "firmware_upgrade_images.h"
#include "firmware_upgrade_internal.h"
#include "log_record.h"

namespace
{
constexpr const char* dispatchSourceFile = "lib_mw_esmar/Source/firmware_upgrade";

void log_dispatch (const std::string& info, int progress)
{
    MW_LOG_RECORD (dispatchSourceFile, "firmware_upgrade", info, progress);
}

// Counts the HID devices under the platform roots that carry this vendor and product id.
int count_devices (int vendorId, int productId)
{
    return HidDevice::getNumDfuConnected (get_mw_platform_roots(), vendorId, productId);
}

struct sequence_entry
{
    bool (*matches) (int);
    firmware_sequence sequence;
};

// firmware_sequence_of takes the first entry whose predicate matches, so if two predicates
// accepted the same code, the one listed earlier would win.
const sequence_entry sequences[] = {
    { is_device_bovin, firmware_upgrade_bovin },   { is_device_cadrin, firmware_upgrade_cadrin },
    { is_device_dolvek, firmware_upgrade_dolvek }, { is_device_esmar, firmware_upgrade_esmar },
    { is_device_folrin, firmware_upgrade_folrin }, { is_device_gavet, firmware_upgrade_gavet },
    { is_device_hestor, firmware_upgrade_hestor },
};

/** Resets the flashloader a recovery loaded, which restarts the board (in ROM boot mode when its
    flash holds no bootable image).
*/
void reset_loaded_flashloader (const std::string& speaker)
{
    const auto text = "blhost_hid_reset() of " + speaker + " after a missing file";
    log_dispatch (text, 7);

    // A non-zero result means no flashloader was visible after all of check_vid_pid_connected's
    // tries; nothing is reset then.
    if (const int found = check_vid_pid_connected (flashloader_vendor_id, flashloader_product_id))
    {
        log_dispatch (text + " error " + result_name (found), 7);
        return;
    }

    HANDLE handle = INVALID_HANDLE_VALUE;
    open_vid_pid (&handle, flashloader_vendor_id, flashloader_product_id);
    HidDevice flashloader (handle);
    // Zeroed report buffers for the reset command and its reply.
    std::uint8_t out[firmware_report_buffer_size] = {};
    std::uint8_t in[firmware_report_buffer_size] = {};

    if (const int code = blhost_hid_reset (&flashloader, out, in))
        log_dispatch (text + " error " + result_name (code), 7);
}

/** Finds the speaker of a recovery in ROM boot mode and reads its identity. */
int recover (std::string serialNumber, const char* folder, UpgradeFlags* flags)
{
    // The name of device code 0 labels the rows, because the speaker's identity is not known yet.
    const auto noDevice = firmware_product_name (0);

    // The images are opened inside the folder: the process's working directory stays as it is.
    if (! firmware_folder_usable (folder))
    {
        log_dispatch ("chdir() error " + noDevice + "," + serialNumber, 0);
        return RESULTLIST_FILE_DOESNT_EXIST;
    }

    // Both loaders are required before any USB contact, because which processor is present is only
    // learned below.
    for (const std::string loader : { "imxrt106x-flashloader.bin", "imxrt1011-flashloader.bin" })
    {
        if (! file_exists (firmware_file_path (folder, loader).c_str()))
        {
            log_dispatch ("file_exists(" + loader + ") error " + result_name (RESULTLIST_FILE_DOESNT_EXIST), 0);
            return RESULTLIST_FILE_DOESNT_EXIST;
        }
    }

    const auto waitRow = "check_vid_pid_connected(" + noDevice + "," + serialNumber + ")";
    log_dispatch (waitRow, 2);
    bool rt1060 = true;

    // The RT1060 ROM identity is tried first and the RT1010 one only when it is absent. Each check
    // retries five times with a 2 s pause, so a board with neither costs about 20 s before the
    // EEPROM error. rt1060 tells readEepromData which processor and loader to use.
    if (const int result = check_vid_pid_connected (rom_vendor_id, rom_rt1060_product_id))
    {
        log_dispatch (waitRow + " error " + result_name (result), 3);
        rt1060 = false;

        if (const int other = check_vid_pid_connected (rom_vendor_id, rom_rt1010_product_id))
        {
            log_dispatch (waitRow + " error " + result_name (other), 4);
            return RESULTLIST_ERROR_EEPROM_DATA;
        }
    }

    log_dispatch ("call readEepromData()", 5);
    int eepromDevice = 0;
    std::string eepromSerial;
    const int read = readEepromData (&eepromDevice, &eepromSerial, rt1060, folder);
    log_dispatch ("eeprom_device: " + firmware_product_name (eepromDevice) + ", eeprom_serial_number " + eepromSerial, 5);

    if (read != RESULTLIST_OK)
    {
        log_dispatch ("readEepromData() error " + result_name (read), 6);
        return RESULTLIST_ERROR_EEPROM_DATA;
    }

    // The identity read leaves the board in the flashloader. firmware_upgrade has already set
    // in_rom_boot for this board, so both bytes are 1 when the sequence starts.
    flags->in_flashloader = 1;

    if (is_device_hestor (eepromDevice))
        flags->gpio_reset = 1;

    const auto sequence = firmware_sequence_of (eepromDevice);

    // An identity with no sequence is reported as bad EEPROM data, not as a generic error.
    if (sequence == nullptr)
    {
        log_dispatch ("Unknown eeprom_device() error " + result_name (RESULTLIST_OK), 7);
        return RESULTLIST_ERROR_EEPROM_DATA;
    }

    // The label is built before serialNumber is moved into the sequence call.
    const auto speaker = firmware_product_name (eepromDevice) + "," + serialNumber;
    const int result = sequence (eepromDevice, std::move (serialNumber), folder, flags);

    // A missing image ends the sequence before its first command, with the board still running the
    // flashloader that the identity read loaded. A recovery refuses a board in the flashloader, so
    // it goes back to ROM boot mode, as found, to be recovered once the file is there.
    if (result == RESULTLIST_FILE_DOESNT_EXIST)
        reset_loaded_flashloader (speaker);

    return result;
}
} // namespace

std::string firmware_product_name (int device)
{
    return Corvane::HW::GetProductName (device);
}

void firmware_notify (int device, const std::string& serial_number, int code)
{
    insert_notification (lib_notification (device, serial_number, code));
}

firmware_sequence firmware_sequence_of (int device)
{
    for (const auto& entry : sequences)
        if (entry.matches (device))
            return entry.sequence;

    return nullptr;
}

// Only ROM-mode devices are counted. The call returns OK even when none is found, and a null count
// is allowed: the numbers are then only logged.
int get_dfu_connected (int* count)
{
    const int rt1060 = count_devices (rom_vendor_id, rom_rt1060_product_id);
    const int rt1010 = count_devices (rom_vendor_id, rom_rt1010_product_id);

    if (count != nullptr)
        *count = rt1060 + rt1010;

    MW_LOG_RECORD (dispatchSourceFile, "get_dfu_connected",
                   "num_devices 1061 " + std::to_string (rt1060) + ", num_devices 1011 " + std::to_string (rt1010), 0);
    return RESULTLIST_OK;
}

int firmware_upgrade (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    const int rt1060 = count_devices (rom_vendor_id, rom_rt1060_product_id);
    const int rt1010 = count_devices (rom_vendor_id, rom_rt1010_product_id);
    const int flashloaders = count_devices (flashloader_vendor_id, flashloader_product_id);

    log_dispatch ("firmware_upgrade(" + firmware_product_name (device) + "," + serial_number + ")", 0);

    if (flags == nullptr)
        return RESULTLIST_ERROR;

    // More than one boot-mode device of any kind makes the target ambiguous. For example, one
    // RT1060 in ROM mode plus one flashloader gives 2 and is refused.
    if (rt1060 + rt1010 + flashloaders > 1)
    {
        log_dispatch ("getNumDfuConnected too many dfu connected devices 1061: " + std::to_string (rt1060) + ", 1011: "
                          + std::to_string (rt1010) + ", flashloader: " + std::to_string (flashloaders),
                      0);
        return RESULTLIST_ERROR_DFU_CONNECTED;
    }

    if (is_device_none (device) && flashloaders >= 1)
    {
        log_dispatch ("Recovery doesn't accept device with flashloader: " + std::to_string (flashloaders), 0);
        return RESULTLIST_ERROR_DFU_CONNECTED;
    }

    // The one boot-mode device present is another speaker while the one to update still runs
    // its application: writing to it would flash the wrong speaker.
    if (! is_device_none (device) && rt1060 + rt1010 + flashloaders == 1 && check_if_device_exist (device, serial_number))
    {
        log_dispatch ("boot-mode device present while " + firmware_product_name (device) + "," + serial_number + " is connected",
                      0);
        return RESULTLIST_ERROR_DFU_CONNECTED;
    }

    // At this point at most one device is counted, so at most one of these two bytes is set here.
    if (flashloaders == 1)
        flags->in_flashloader = 1;
    else if (rt1060 == 1 || rt1010 == 1)
        flags->in_rom_boot = 1;

    if (is_device_none (device))
        return recover (std::move (serial_number), firmware_folder, flags);

    const auto sequence = firmware_sequence_of (device);
    // A device code with no sequence returns RESULTLIST_ERROR after the flag bytes were already
    // set.
    return sequence != nullptr ? sequence (device, std::move (serial_number), firmware_folder, flags) : RESULTLIST_ERROR;
}
