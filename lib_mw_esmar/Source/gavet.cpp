/*
 * Speaker wrappers and the firmware upgrade of Gavet, which runs the plain i.MX RT1060 sequence
 * with its own exit row.
 */
#include "gavet.h"

#include "wrappers.h"
#include "firmware_upgrade_sequence.h"

#include <utility>

MW_DEFINE_SPEAKER_WRAPPERS (gavet, corvane::shared::Gavet::msg, "lib_mw_esmar/Source/gavet")

//==============================================================================
// Firmware upgrade: Cadrin's sequence with Gavet's second FlexSPI word.

int firmware_upgrade_gavet (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    // Built once, on the first call. 0x40010000 replaces the default second word, and blank_at_100
    // ends the run with the blank exit row at progress 100.
    static const plain_model gavet { rt1060_sequence_model ("firmware_upgrade_gavet", "lib_mw_esmar/Source/gavet", 0x40010000,
                                                            sequence_exit::blank_at_100),
                                     "gavet" };
    return run_plain_sequence (gavet, device, std::move (serial_number), firmware_folder, flags);
}
