// The upgrade sequence of Hestor (device code 199): an i.MX RT1060 with a 1.25 MiB application
// area, an optional 12 MiB resource pack and 2 MiB data-area erase, the tag at 0x60150000, and on
// request a hardware reset through two GPIO3 registers instead of the flashloader's reset.

#include "firmware_upgrade_sequence.h"

namespace
{
constexpr const char* hestorImage = "hestor-fw-application_encrypted.bin";

sequence_model hestor_model()
{
    auto model = named_sequence_model ("firmware_upgrade_hestor", "lib_mw_esmar/Source/hestor");
    model.second_word = 0x40010000;
    model.progress = { 1, 0, 0, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, { 12, 13, 14 }, 15, 97 };
    model.missing_flashloader_gives_46 = true;
    model.exit = sequence_exit::blank_at_100;
    return model;
}

sequence_plan hestor_plan (const UpgradeFlags& flags)
{
    sequence_plan plan;
    plan.files = { { "imxrt106x-flashloader.bin", 1, firmware_no_size_limit },
                   { hestorImage, firmware_boot_header_size + 1, 0x140000 },
                   { "normal_tag.bin", 1, 0x10000 } };

    if (flags.resource_pack)
        plan.files.push_back ({ "vir_hestor.pakhw", 1, 0xC00000 });

    // One 32-bit register each: a longer file would overwrite the registers behind it.
    if (flags.gpio_reset)
    {
        plan.files.push_back ({ "hestor_gpio3_dr.bin", 4, 4 });
        plan.files.push_back ({ "hestor_gpio3_gdir.bin", 4, 4 });
    }

    plan.stages.push_back ({ 5, true, { sector_sweep (0x60000000, 20, 60000, 16, 1, 1), file_write (0x60001000, hestorImage, 60000, 36, 46, 0x1000, 0) } });

    if (flags.resource_pack)
        plan.stages.push_back ({ 5, true, { area_sweep (0x60400000, 192, 60000, 46, 1, 8), file_write (0x60400000, "vir_hestor.pakhw", 60000, 70, 80) } });

    if (flags.full_image)
        plan.stages.push_back ({ 5, true, { area_sweep (0x60200000, 32, 60000, 88, 1, 16) } });

    plan.stages.push_back ({ 5, true,
                             { region_erase (0x60000000, 0x1000, 60000, 94, erase_text::decimal),
                               file_write (0x60000000, hestorImage, 60000, 95, 96, 0, 0x1000) } });
    plan.stages.push_back ({ 5, true,
                             { region_erase (0x60150000, 0x10000, 45000, 97, erase_text::hex),
                               file_write (0x60150000, "normal_tag.bin", 45000, 98, 99) } });
    plan.reset_progress = 100;

    if (flags.gpio_reset)
    {
        // The data register first, the direction register only once that write has succeeded.
        flash_operation announce;
        announce.head = "reset from dfu hardware";
        announce.progress = 100;

        auto direction = file_write (0x401C0004, "hestor_gpio3_gdir.bin", 45000, 100, 100);
        direction.kind = flash_operation::write_unchecked;
        direction.head = direction.error_head = "blhost_hid_write_memory_without_check(0x401C0004,hestor_gpio3_gdir.bin)";

        plan.stages.push_back ({ 1, false, { announce, file_write (0x401C0000, "hestor_gpio3_dr.bin", 45000, 100, 100), direction } });
        plan.hardware_reset = true;
    }

    return plan;
}
} // namespace

int firmware_upgrade_hestor (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    static const sequence_model model = hestor_model();
    const UpgradeFlags none {};
    return run_firmware_sequence (model, hestor_plan (flags != nullptr ? *flags : none), device, std::move (serial_number),
                                  firmware_folder, flags);
}
