/*
 * Runs one firmware upgrade of a speaker as a series of USB HID commands, and logs each step as a
 * row with a progress value. sequence_run::run first prepares: it checks the folder and images,
 * restarts the speaker into ROM boot unless flags say it is already there, loads the flashloader
 * through the ROM, then configures the flashloader's memory and packet size. flash then runs the
 * plan's stages with retries and resets the flashloader. finish always writes the exit rows, sends
 * the end or error notification and closes both devices. The free functions build models and flash
 * operations, and plain_sequence_plan lays out the flash addresses and image files of the plain
 * models.
 */
#include "firmware_upgrade_sequence.h"

#include "common.h"
#include "esmar.h"
#include "firmware_upgrade_commands.h"
#include "firmware_upgrade_internal.h"
#include "firmware_upgrade_timing.h"
#include "log_record.h"

#include <cstdio>
#include <memory>

namespace
{
// Pause in milliseconds before the success row in flash, and before the outcome rows of
// with_outcome_row exits.
constexpr int successPauseMs = 1000;

std::string hex_text (const char* format, std::uint32_t value)
{
    // 16 bytes hold "0x", eight hex digits and the terminator; snprintf cuts off anything longer.
    char text[16] = {};
    std::snprintf (text, sizeof (text), format, value);
    return text;
}

std::string hex_word (std::uint32_t value)
{
    return hex_text ("0x%08X", value);
}

/** An erase's row text (error: its failure row's), before " of ". */
std::string erase_row_text (erase_text rows, std::uint32_t address, std::uint32_t length, int timeoutMs, bool error)
{
    const auto timeout = std::to_string (timeoutMs) + ")";
    const auto start = std::to_string (address);
    const auto bytes = std::to_string (length);

    switch (rows)
    {
        case erase_text::hex:
            // For example, address 0x60070000, length 0x1000 and timeout 45000 give
            // "blhost_hid_flash_erase_region( 0x60070000, 0x1000 , 45000)". The error row drops
            // the space before the last comma.
            return "blhost_hid_flash_erase_region( " + hex_word (address) + ", " + hex_text ("0x%X", length) + (error ? ", " : " , ") + timeout;

        case erase_text::data_area:
            // Success and error rows of data-area erases differ only in where the spaces stand
            // around the first comma.
            return error ? "blhost_hid_flash_erase_region( " + start + "," + bytes + ", " + timeout
                         : "blhost_hid_flash_erase_region(" + start + " ," + bytes + ", " + timeout;

        case erase_text::decimal:
            break;
    }

    // Decimal rows, and any value not listed above, end here. For example, 0x60000000 with 0x10000
    // bytes and 60000 ms gives "blhost_hid_flash_erase_region(1610612736,65536, 60000)".
    return "blhost_hid_flash_erase_region(" + start + "," + bytes + ", " + timeout;
}

/** What stands between NAME and SERIAL in an erase's row. */
const char* erase_row_separator (erase_text rows, bool error)
{
    switch (rows)
    {
        case erase_text::hex:
            return ",";

        case erase_text::data_area:
            return ", ";

        case erase_text::decimal:
            break;
    }

    // Decimal rows put a space after the comma only in success rows.
    return error ? "," : ", ";
}

/** One run: the model's rows, its devices and buffers, the progress reached. */
class sequence_run
{
public:
    // model and plan are held by reference, so both must outlive the run; flags are copied. name
    // is the product name that every row uses.
    sequence_run (const sequence_model& m, const sequence_plan& p, int d, std::string s, const char* f, const UpgradeFlags& fl)
        : model (m), plan (p), device (d), serial (std::move (s)), folder (f), flags (fl), name (firmware_product_name (d))
    {
    }

    // The reset-only path ends inside prepare, so flash runs only for full upgrades. finish runs
    // on every outcome, so the devices are closed and the notification is sent even after a
    // failure.
    int run()
    {
        result = prepare();

        if (result == RESULTLIST_OK && ! flags.reset_only)
            result = flash();

        finish();
        return result;
    }

private:
    /** " of NAME,SERIAL" */
    std::string of (const char* separator = ",") const { return " of " + name + separator + serial; }

    // Each row also stores its progress in current. Later failure rows and the current_progress
    // exit reuse that value.
    void row (const std::string& text, int progress)
    {
        MW_LOG_RECORD (model.source_file, model.function, text, progress);
        current = progress;
    }

    /** The row's text plus " error " and the result's text, with the same progress; returns code. */
    int fail (const std::string& text, int progress, int code)
    {
        row (text + " error " + result_name (code), progress);
        return code;
    }

    HidDevice* flashloader() const { return flashloaderDevice.get(); }

    /** Steps up to the configured flashloader (and the reset-only end). */
    int prepare()
    {
        const auto& progress = model.progress;

        // This is checked before any USB command, so a bad folder leaves the speaker as it was.
        if (! firmware_folder_usable (folder))
        {
            row ("chdir() error " + name + "," + serial, progress.folder_error);
            return RESULTLIST_ERROR;
        }

        std::string problem;
        // The plan's files, the flashloader image among them, are all checked before the speaker
        // is restarted.
        const auto images = check_firmware_images (folder, plan.files, problem);

        // Nothing has been sent yet: the speaker is as it was, and the log says what to add.
        if (images == FIRMWARE_IMAGES_MISSING)
            return fail ("file_exists(" + problem + ")" + of(), current, RESULTLIST_FILE_DOESNT_EXIST);

        if (images == FIRMWARE_IMAGES_BAD_SIZE)
        {
            row ("firmware image error " + problem + of(), progress.folder_error);
            return RESULTLIST_ERROR;
        }

        // A NONE device code stops the run here, before any restart.
        if (is_device_none (device))
        {
            row ("Not allowed NONE device in custom firmware update implementation", progress.device_none);
            return RESULTLIST_ERROR;
        }

        // There are three starting states. A speaker already running the flashloader goes straight
        // to configuration. A speaker in ROM boot skips the restart. Any other speaker gets
        // set_restart with mode 1, and then the flashloader is loaded.
        if (flags.in_flashloader)
        {
            row ("device in dfu mode with flashloader", progress.in_flashloader);
        }
        else
        {
            if (flags.in_rom_boot)
            {
                row ("device yet in dfu no set_restart is required", progress.in_rom_boot);
            }
            else
            {
                corvane::shared::msg::Restart restart;
                restart.mode = 1;

                // A nonzero result from set_restart ends the run with RESULTLIST_ERROR; its own
                // code appears only in the row.
                if (const int restarted = set_restart (device, serial, &restart))
                {
                    row ("restart() error " + result_name (restarted), progress.restart_error);
                    return RESULTLIST_ERROR;
                }
            }

            if (const int loaded = load_flashloader())
                return loaded;
        }

        // Configuration runs in every state, reset-only runs included, because the reset is a
        // flashloader command.
        if (const int configured = configure_flashloader())
            return configured;

        if (! flags.reset_only)
            return RESULTLIST_OK;

        // For a reset-only run the configured flashloader is reset and its handle is dropped; run
        // then skips flash.
        row ("blhost_hid_reset()" + of(), progress.reset_only);

        if (const int reset = blhost_hid_reset (flashloader(), out, in))
            return fail ("blhost_hid_reset()" + of(), progress.reset_only, reset);

        flashloaderDevice.reset();
        return RESULTLIST_OK;
    }

    /** From the ROM device to the started flashloader. */
    int load_flashloader()
    {
        const auto& progress = model.progress;
        // The ROM's product id depends on the processor, while its vendor id is the same for both.
        const auto romProduct = static_cast<std::uint16_t> (model.rt1060 ? rom_rt1060_product_id : rom_rt1010_product_id);
        const auto find = "check_vid_pid_connected(" + name + "," + serial + ")";
        row (find, progress.find_rom);

        // A nonzero code from the presence check becomes the run's result, and its row keeps the
        // find_rom progress.
        if (const int found = check_vid_pid_connected (rom_vendor_id, romProduct))
            return fail (find, progress.find_rom, found);

        row ("open_vid_pid(" + name + "," + serial + ")", progress.open_rom);
        HANDLE handle = INVALID_HANDLE_VALUE;
        open_vid_pid (&handle, rom_vendor_id, romProduct);
        romDevice = std::make_unique<HidDevice> (handle);
        // Only runs that go through the ROM send this start notification. Runs that begin in the
        // flashloader never send it.
        firmware_notify (device, serial, NOTIFICATION_FIRMWARE_UPGRADE_START);

        const auto status = "sdphost master error-status" + of() + ")";
        row (status, progress.error_status);

        if (const int code = sdphost_hid_error_status (romDevice.get(), out, in))
            return fail (status, progress.error_status, code);

        const auto write = "sdphost master write flashloader" + of() + ")";
        row (write, progress.write_flashloader);
        // The image and its addresses depend on the processor: rt1060 loads at 0x20000000 and
        // jumps to 0x20000400, while rt1010 loads and jumps at 0x20205800.
        const char* image = model.rt1060 ? "imxrt106x-flashloader.bin" : "imxrt1011-flashloader.bin";

        if (const int code = sdphost_hid_write_flashloader (romDevice.get(), out, in, image, model.rt1060 ? 0x20000000 : 0x20205800, folder))
            return fail (write, progress.write_flashloader, code);

        const auto jump = "sdphost jump address" + of() + ")";
        row (jump, progress.jump);

        if (const int code = sdphost_hid_jump_address (romDevice.get(), out, in, model.rt1060 ? 0x20000400 : 0x20205800))
        {
            row (jump + " error" + result_name (code), progress.jump);
            return code;
        }

        // The ROM handle is closed after the jump. configure_flashloader then looks for the
        // flashloader by its own vendor and product ids.
        romDevice.reset();
        return RESULTLIST_OK;
    }

    /** From the flashloader's USB device to its FlexSPI configuration and packet size. */
    int configure_flashloader()
    {
        const auto& progress = model.progress;
        const auto find = "check_vid_pid_connected(5538,115)" + of() + ")";
        row (find, progress.find_flashloader);

        // Most models return the check's own code. Models with missing_flashloader_gives_46 first
        // send the flashloader notification and return RESULTLIST_ERROR_CHECK_VID_PID_FLASHLOADER
        // instead.
        if (const int found = check_vid_pid_connected (flashloader_vendor_id, flashloader_product_id))
        {
            if (! model.missing_flashloader_gives_46)
                return fail (find, progress.find_flashloader, found);

            firmware_notify (device, serial, NOTIFICATION_FIRMWARE_UPGRADE_FLASHLOADER);
            return fail (find, progress.find_flashloader, RESULTLIST_ERROR_CHECK_VID_PID_FLASHLOADER);
        }

        row ("open_vid_pid(5538,115)" + of() + ")", progress.open_flashloader);
        HANDLE handle = INVALID_HANDLE_VALUE;
        open_vid_pid (&handle, flashloader_vendor_id, flashloader_product_id);
        flashloaderDevice = std::make_unique<HidDevice> (handle);

        std::uint32_t value = 0;
        row ("blhost_hid_get_property(1)" + of(), progress.get_version);

        // The version read here is not used further; value is reused below for the packet size.
        if (const int code = blhost_hid_get_property (flashloader(), out, in, bl_property_current_version, &value))
            return fail ("blhost_hid_get_property(1)" + of(), progress.get_version, code);

        // The two words are filled into consecutive words from bl_configuration_block (block, then
        // block + 4). progress.configure holds three values, and the third is for
        // configure_memory.
        const std::uint32_t words[2] = { model.first_word, model.second_word };

        for (int i = 0; i < 2; ++i)
        {
            const auto address = bl_configuration_block + 4 * static_cast<std::uint32_t> (i);
            row ("blhost_hid_fill_memory(" + hex_word (address) + ", " + hex_word (words[i]) + ", 5000)" + of(), progress.configure[i]);

            if (const int code = blhost_hid_fill_memory (flashloader(), out, in, address, words[i]))
                return fail ("blhost_hid_fill_memory()" + of(), progress.configure[i], code);
        }

        row ("blhost_hid_configure_memory( 0x20202000, 0x09, 5000)" + of(), progress.configure[2]);

        // Memory 9 is configured after both fills; the row shows a fixed address and timeout, not
        // the values from the model.
        if (const int code = blhost_hid_configure_memory (flashloader(), out, in, 9))
            return fail ("blhost_hid_configure_memory()" + of(), progress.configure[2], code);

        const auto asked = "blhost_hid_get_property(0x0B)" + of();
        row (asked, progress.packet_size);

        if (const int code = blhost_hid_get_property (flashloader(), out, in, bl_property_max_packet_size, &value))
            return fail (asked, progress.packet_size, code);

        // A packet size above bl_max_packet_size is clamped to that limit. The row still shows the
        // size the flashloader reported, not the clamped one.
        if (value > static_cast<std::uint32_t> (bl_max_packet_size))
        {
            row ("packet_size" + of() + " reduced to " + std::to_string (value), progress.packet_size);
            packetSize = bl_max_packet_size;
        }
        else
        {
            row ("packet_size" + of() + ": " + std::to_string (value), progress.packet_size);
            packetSize = static_cast<int> (value);
        }

        return RESULTLIST_OK;
    }

    /** The plan's stages, then the reset. */
    int flash()
    {
        // Each stage gets stage.tries attempts, and each try reruns all of its operations from the
        // first one. A stage that fails every try ends the run with its last code, and later
        // stages never run.
        for (const auto& stage : plan.stages)
        {
            int code = RESULTLIST_OK;

            for (int attempt = 0; attempt < stage.tries; ++attempt)
            {
                // With pause_before_try the pause comes before the first try as well, not only
                // between tries.
                if (stage.pause_before_try)
                    firmware_pause (firmwareTryPauseMs);

                code = run_stage (stage);

                if (code == RESULTLIST_OK)
                    break;
            }

            if (code != RESULTLIST_OK)
                return code;
        }

        // Plans with hardware_reset skip the reset command; the flashloader handle is closed
        // either way.
        if (! plan.hardware_reset)
        {
            row ("blhost_hid_reset()" + of(), plan.reset_progress);

            if (const int code = blhost_hid_reset (flashloader(), out, in))
                return fail ("blhost_hid_reset()" + of(), plan.reset_progress, code);
        }

        flashloaderDevice.reset();

        if (plan.notify_master)
            firmware_notify (device, serial, NOTIFICATION_FIRMWARE_UPGRADE_MASTER);

        // with_outcome_row exits write their success rows in finish instead, so success is logged
        // once.
        if (model.exit != sequence_exit::with_outcome_row)
        {
            firmware_pause (successPauseMs);
            row ("successfully completed" + of(), 100);
        }

        return RESULTLIST_OK;
    }

    /** One try of a stage: the first failing command ends it with its code. */
    int run_stage (const flash_stage& stage)
    {
        for (const auto& operation : stage.operations)
        {
            if (operation.kind == flash_operation::erase_sectors)
            {
                // For sweeps, length counts 64 KiB sectors. For example, address 0x60000000,
                // length 6, progress 46 and step 5/1 erase 0x60000000 to 0x60050000 at progress
                // 46, 51, 56, 61, 66 and 71.
                for (std::uint32_t i = 0; i < operation.length; ++i)
                {
                    // Multiplying before dividing allows fractional steps; for example, step 1/2
                    // gives 46, 46, 47, 47.
                    const int progress = operation.progress + static_cast<int> (i) * operation.step_mul / operation.step_div;

                    if (const int code = erase (operation, operation.address + i * 0x10000u, 0x10000, progress))
                        return code;
                }

                continue;
            }

            if (operation.kind == flash_operation::erase)
            {
                if (const int code = erase (operation, operation.address, operation.length, operation.progress))
                    return code;

                continue;
            }

            row (operation.head + of(), operation.progress);
            int code = RESULTLIST_OK;

            // first and end choose the part of the file to write; plain_sequence_plan uses them to
            // split the boot header from the rest of the image.
            if (operation.kind == flash_operation::write)
                code = blhost_hid_write_memory (flashloader(), out, in, operation.address, operation.file.c_str(), packetSize,
                                                operation.timeout_ms, operation.progress, operation.progress_to, operation.first,
                                                operation.end, folder);
            else if (operation.kind == flash_operation::write_unchecked)
                code = blhost_hid_write_memory_without_check (flashloader(), out, in, operation.address, operation.file.c_str(),
                                                              packetSize, operation.timeout_ms, operation.progress,
                                                              operation.progress_to, operation.first, operation.end, folder);

            if (code != RESULTLIST_OK)
                return fail (operation.error_head + of(), operation.progress, code);
        }

        return RESULTLIST_OK;
    }

    /** One erase with its rows; its code. */
    int erase (const flash_operation& operation, std::uint32_t address, std::uint32_t length, int progress)
    {
        const auto rows = operation.rows;
        // The row is logged before the erase, so the log shows which region was being erased if
        // the command hangs.
        row (erase_row_text (rows, address, length, operation.timeout_ms, false) + of (erase_row_separator (rows, false)), progress);
        const int code = blhost_hid_flash_erase_region (flashloader(), out, in, address, length, operation.timeout_ms);

        // The error row's text is made only when there is an error.
        if (code != RESULTLIST_OK)
            return fail (erase_row_text (rows, address, length, operation.timeout_ms, true) + of (erase_row_separator (rows, true)),
                         progress, code);

        return RESULTLIST_OK;
    }

    void finish()
    {
        // current_progress logs at the last progress reached and joins the name without a space.
        // The other two exits log at 100.
        switch (model.exit)
        {
            case sequence_exit::current_progress:
                row ("exit_peacefully" + name + "," + serial, current);
                break;

            case sequence_exit::blank_at_100:
                row ("exit_peacefully " + name + "," + serial, 100);
                break;

            case sequence_exit::with_outcome_row:
                firmware_pause (successPauseMs);
                row ("exit_peacefully " + name + "," + serial, 100);
                row ((result == RESULTLIST_OK ? "Firmware upgrade successfully completed" : "Firmware upgrade error") + of(), 100);
                break;
        }

        // The notification is sent for every outcome, after the exit rows. Both handles are
        // released here, because a failing step may leave either one open.
        firmware_notify (device, serial, result == RESULTLIST_OK ? NOTIFICATION_FIRMWARE_UPGRADE_END : NOTIFICATION_FIRMWARE_UPGRADE_ERROR);
        romDevice.reset();
        flashloaderDevice.reset();
    }

    const sequence_model& model;
    const sequence_plan& plan;
    const int device;
    const std::string serial;
    const char* folder;
    const UpgradeFlags flags;
    const std::string name;

    // One pair of report buffers is shared by every ROM and flashloader command of the run.
    std::uint8_t out[firmware_report_buffer_size] = {};
    std::uint8_t in[firmware_report_buffer_size] = {};
    std::unique_ptr<HidDevice> romDevice;
    std::unique_ptr<HidDevice> flashloaderDevice;
    // Set by configure_flashloader before flash runs its writes.
    int packetSize = 0;
    int current = 0;
    // Holds prepare's result, then flash's. finish picks its rows and notification from it.
    int result = RESULTLIST_OK;
};

// For sweeps, length holds the sector count, which run_stage expands into 64 KiB erases.
flash_operation sweep (std::uint32_t first, int count, int timeoutMs, int base, int mul, int div, erase_text rows)
{
    flash_operation operation;
    operation.kind = flash_operation::erase_sectors;
    operation.address = first;
    operation.length = static_cast<std::uint32_t> (count);
    operation.timeout_ms = timeoutMs;
    operation.progress = base;
    operation.step_mul = mul;
    operation.step_div = div;
    operation.rows = rows;
    return operation;
}
} // namespace

// Only the two names are set; every other field keeps its default from sequence_model.
sequence_model named_sequence_model (const char* function, const char* source_file)
{
    sequence_model model;
    model.function = function;
    model.source_file = source_file;
    return model;
}

sequence_model rt1060_sequence_model (const char* function, const char* source_file, std::uint32_t second_word, sequence_exit exit)
{
    auto model = named_sequence_model (function, source_file);
    model.second_word = second_word;
    model.exit = exit;
    return model;
}

sequence_model rt1010_sequence_model (const char* function, const char* source_file)
{
    auto model = named_sequence_model (function, source_file);
    model.rt1060 = false;
    model.first_word = 0xC0000207;
    model.second_word = 0x00000000;
    model.exit = sequence_exit::blank_at_100;
    return model;
}

int run_firmware_sequence (const sequence_model& model, const sequence_plan& plan, int device, std::string serial_number,
                           const char* firmware_folder, const UpgradeFlags* flags)
{
    const UpgradeFlags none {};
    // A null flags pointer means default flags. sequence_run copies the flags, so the local
    // default only has to live through the constructor.
    sequence_run run (model, plan, device, std::move (serial_number), firmware_folder, flags != nullptr ? *flags : none);
    return run.run();
}

flash_operation sector_sweep (std::uint32_t first, int count, int timeoutMs, int base, int mul, int div)
{
    return sweep (first, count, timeoutMs, base, mul, div, erase_text::decimal);
}

flash_operation area_sweep (std::uint32_t first, int count, int timeoutMs, int base, int mul, int div)
{
    return sweep (first, count, timeoutMs, base, mul, div, erase_text::data_area);
}

flash_operation region_erase (std::uint32_t address, std::uint32_t length, int timeoutMs, int progress, erase_text rows)
{
    flash_operation operation;
    operation.kind = flash_operation::erase;
    operation.address = address;
    operation.length = length;
    operation.timeout_ms = timeoutMs;
    operation.progress = progress;
    operation.rows = rows;
    return operation;
}

// The error row repeats the head; for example,
// "blhost_hid_write_memory(0x60070000,normal_tag.bin)".
flash_operation file_write (std::uint32_t address, const std::string& file, int timeoutMs, int from, int to, std::uint32_t first,
                            std::uint32_t end)
{
    flash_operation operation;
    operation.kind = flash_operation::write;
    operation.address = address;
    operation.file = file;
    operation.timeout_ms = timeoutMs;
    operation.progress = from;
    operation.progress_to = to;
    operation.first = first;
    operation.end = end;
    operation.head = "blhost_hid_write_memory(" + hex_word (address) + "," + file + ")";
    operation.error_head = operation.head;
    return operation;
}

//==============================================================================
sequence_plan plain_sequence_plan (const plain_model& plain, const UpgradeFlags& flags)
{
    // word names every image; for example, "gavet" gives gavet-fw-application_encrypted.bin and
    // gavet-fw-application_encrypted_update.bin.
    const std::string word = plain.word;
    const auto full = word + "-fw-application_encrypted.bin";
    const auto tag = std::string ("normal_tag.bin");
    // Models without reads_full_image always flash the full image; the others do so only when
    // flags.full_image is set.
    const bool fullImage = ! plain.reads_full_image || flags.full_image != 0;
    // Stages built with tries get five attempts when the model sets plain.tries, and one
    // otherwise. The esmar tag stage always gets one.
    const int tries = plain.tries ? 5 : 1;

    sequence_plan plan;
    plan.files.push_back ({ plain.model.rt1060 ? "imxrt106x-flashloader.bin" : "imxrt1011-flashloader.bin", 1, firmware_no_size_limit });

    // The esmar layout keeps its tag sector at 0x60070000. It writes the boot header in a separate
    // stage after the image behind it is in place.
    if (plain.esmar_layout)
    {
        const auto body = word + "-fw-application_encrypted_body.bin";
        flash_stage image { tries, true, {} };

        if (flags.full_image)
        {
            // The 2 MiB sweep, the body behind the boot header, ending below the tag area.
            plan.files.push_back ({ full, firmware_boot_header_size, firmware_no_size_limit });
            plan.files.push_back ({ body, 1, 0x6F000 });
            // 32 sectors from 0x60000000 erase 2 MiB at progress 46 to 77. A body of at most
            // 0x6F000 bytes written at 0x60001000 ends at 0x60070000, where the tag starts.
            image.operations = { sector_sweep (0x60000000, 32, 60000, 46, 1, 1), file_write (0x60001000, body, 60000, 76, 90) };
        }
        else
        {
            // 384 KiB: the image behind its boot header ends inside the six erased sectors.
            plan.files.push_back ({ full, firmware_boot_header_size + 1, 0x60000 });
            // Six sectors clear 0x60000000 to 0x6005FFFF at progress 46 to 71, and the tag sector
            // is erased on its own. Without its first 0x1000 bytes, an image of at most 0x60000
            // bytes written at 0x60001000 stays inside the erased sectors.
            image.operations = { sector_sweep (0x60000000, 6, 60000, 46, 5, 1), region_erase (0x60070000, 0x1000, 45000, 71, erase_text::hex),
                                 file_write (0x60001000, full, 60000, 76, 90, 0x1000, 0) };
        }

        plan.files.push_back ({ tag, 1, 0x1000 });
        plan.stages.push_back (image);
        // Writes only the first 0x1000 bytes of the full image, at 0x60000000.
        plan.stages.push_back ({ tries, true, { file_write (0x60000000, full, 60000, 90, 95, 0, 0x1000) } });
        // The tag sector was erased in both cases, by the 32-sector sweep or by the region erase,
        // so this stage only writes.
        plan.stages.push_back ({ 1, false, { file_write (0x60070000, tag, 45000, 95, 96) } });
        plan.reset_progress = 97;
        return plan;
    }

    flash_stage image { tries, true, {} };

    if (fullImage)
    {
        plan.files.push_back ({ full, firmware_boot_header_size + 1, 0xF0000 });
        // The sweep erases 0x60000000 to 0x601FFFFF. The image behind its header goes to
        // 0x60001000, then the header goes to 0x60000000 in the same stage. At most 0xF0000 bytes
        // keeps the image below the tag at 0x600F0000.
        image.operations = { sector_sweep (0x60000000, 32, 60000, 46, 1, 1), file_write (0x60001000, full, 60000, 76, 88, 0x1000, 0),
                             file_write (0x60000000, full, 20000, 88, 90, 0, 0x1000) };
    }
    else
    {
        const auto update = word + "-fw-application_encrypted_update.bin";
        plan.files.push_back ({ update, 1, 0xE0000 });
        // 15 sectors from 0x60010000 are erased at progress 46 to 74, and the first sector, which
        // holds the boot header, is left alone. An update of at most 0xE0000 bytes ends at
        // 0x600F0000.
        image.operations = { sector_sweep (0x60010000, 15, 60000, 46, 2, 1), file_write (0x60010000, update, 60000, 76, 90) };
    }

    plan.files.push_back ({ tag, 1, 0x10000 });
    plan.stages.push_back (image);
    // The tag sector at 0x600F0000 is erased and rewritten in a separate stage that uses the image
    // stage's number of tries.
    plan.stages.push_back ({ tries, true,
                             { region_erase (0x600F0000, 0x10000, 45000, 90, erase_text::hex), file_write (0x600F0000, tag, 45000, 91, 94) } });
    plan.reset_progress = 94;
    return plan;
}

int run_plain_sequence (const plain_model& plain, int device, std::string serial_number, const char* firmware_folder,
                        const UpgradeFlags* flags)
{
    const UpgradeFlags none {};
    // The plan is built from the same flags, given or default, that the run receives. It is a
    // local that outlives run_firmware_sequence's run, which holds it by reference.
    const auto plan = plain_sequence_plan (plain, flags != nullptr ? *flags : none);
    return run_firmware_sequence (plain.model, plan, device, std::move (serial_number), firmware_folder, flags);
}
