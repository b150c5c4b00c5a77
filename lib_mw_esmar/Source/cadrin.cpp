#include "cadrin.h"

#include "wrappers.h"
#include "firmware_upgrade_sequence.h"

#include <utility>

MW_DEFINE_SPEAKER_WRAPPERS (cadrin, corvane::shared::Cadrin::msg, "lib_mw_esmar/Source/cadrin")

//==============================================================================
// Firmware upgrade: the plain sequence on the i.MX RT1060, with the update image unless asked for
// the full one.

int firmware_upgrade_cadrin (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    static const plain_model cadrin { rt1060_sequence_model ("firmware_upgrade_cadrin", "lib_mw_esmar/Source/cadrin", 0x00010000,
                                                             sequence_exit::current_progress),
                                      "cadrin" };
    return run_plain_sequence (cadrin, device, std::move (serial_number), firmware_folder, flags);
}
