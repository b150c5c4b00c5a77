// The upgrade sequence of Bovin (device code 129): an i.MX RT1060 master with a 2 MiB application
// area, an optional 9 MiB data-area erase, an optional 12 MiB resource pack, and a tag sector
// that holds the normal tag or, for the front-panel variant, the bridge tag.

#include "firmware_upgrade_sequence.h"

namespace
{
constexpr const char* bovinImage = "bovin-fw-master-application_encrypted.bin";

sequence_model bovin_model()
{
    auto model = named_sequence_model ("firmware_upgrade_bovin", "lib_mw_esmar/Source/bovin");
    model.second_word = 0x40010000;
    model.progress = { 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, { 12, 13, 14 }, 15, 97 };
    model.missing_flashloader_gives_46 = true;
    model.exit = sequence_exit::with_outcome_row;
    return model;
}

sequence_plan bovin_plan (const UpgradeFlags& flags)
{
    const std::string tag = flags.front_panel ? "bridge_tag.bin" : "normal_tag.bin";

    sequence_plan plan;
    plan.files = { { "imxrt106x-flashloader.bin", 1, firmware_no_size_limit },
                   { bovinImage, firmware_boot_header_size + 1, 0x1F0000 },
                   { "normal_tag.bin", 1, 0x10000 } };

    if (flags.resource_pack)
        plan.files.push_back ({ "vir_bovin.pakhw", 1, 0xC00000 });

    // The front panel's files are only required: another tool writes them.
    if (flags.front_panel)
    {
        plan.files.push_back ({ "imxrt1011-flashloader.bin", 0, firmware_no_size_limit });
        plan.files.push_back ({ "abrel-fw-front_panel-application.bin", 0, firmware_no_size_limit });
        plan.files.push_back ({ "bridge_tag.bin", 1, 0x10000 });
    }

    plan.stages.push_back ({ 5, true, { sector_sweep (0x60000000, 32, 60000, 16, 1, 4), file_write (0x60001000, bovinImage, 60000, 24, 32, 0x1000, 0) } });

    if (flags.full_image)
        plan.stages.push_back ({ 5, true, { area_sweep (0x60200000, 144, 60000, 32, 1, 16) } });

    if (flags.resource_pack)
        plan.stages.push_back ({ 5, true, { area_sweep (0x61400000, 192, 60000, 41, 1, 16), file_write (0x61400000, "vir_bovin.pakhw", 60000, 53, 68) } });

    plan.stages.push_back ({ 5, true,
                             { region_erase (0x60000000, 0x1000, 60000, 68, erase_text::decimal),
                               file_write (0x60000000, bovinImage, 60000, 70, 72, 0, 0x1000) } });
    plan.stages.push_back ({ 5, true,
                             { region_erase (0x601F0000, 0x10000, 45000, 72, erase_text::hex),
                               file_write (0x601F0000, tag, 45000, 73, 74) } });
    plan.reset_progress = 75;
    plan.notify_master = ! flags.front_panel;
    return plan;
}
} // namespace

int firmware_upgrade_bovin (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    static const sequence_model model = bovin_model();
    const UpgradeFlags none {};
    return run_firmware_sequence (model, bovin_plan (flags != nullptr ? *flags : none), device, std::move (serial_number),
                                  firmware_folder, flags);
}
