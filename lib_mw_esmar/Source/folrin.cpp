// The upgrade sequence of Folrin (device code 187): the plain sequence on the i.MX RT1010, always
// the full image, every stage tried once.

#include "firmware_upgrade_sequence.h"

namespace
{
plain_model folrin_model()
{
    plain_model plain { rt1010_sequence_model ("firmware_upgrade_folrin", "lib_mw_esmar/Source/folrin"), "folrin" };
    plain.tries = false;
    plain.reads_full_image = false;
    return plain;
}
} // namespace

int firmware_upgrade_folrin (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    static const plain_model folrin = folrin_model();
    return run_plain_sequence (folrin, device, std::move (serial_number), firmware_folder, flags);
}
