/*
 * Defines the Dolvek command wrappers through the shared wrapper macro, and Dolvek's firmware
 * upgrade, which runs the plain sequence with an rt1010 model.
 */
#include "dolvek.h"

#include "wrappers.h"
#include "firmware_upgrade_sequence.h"

#include <utility>

MW_DEFINE_SPEAKER_WRAPPERS (dolvek, corvane::shared::Dolvek::msg, "lib_mw_esmar/Source/dolvek")

//==============================================================================
// Firmware upgrade: Cadrin's sequence on the i.MX RT1010.

int firmware_upgrade_dolvek (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    // The model is a function-local static: it is built on the first upgrade and reused by every
    // later one.
    static const plain_model dolvek { rt1010_sequence_model ("firmware_upgrade_dolvek", "lib_mw_esmar/Source/dolvek"), "dolvek" };
    return run_plain_sequence (dolvek, device, std::move (serial_number), firmware_folder, flags);
}
