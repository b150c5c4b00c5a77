// The upgrade sequences of the models whose middleware files are shared with other work for now:
// Cadrin, Gavet, Dolvek and Esmar.

#include "firmware_upgrade_sequence.h"

namespace
{
// Only the second configuration word and the kind of exit are set here. The processor kind and the
// first word keep the defaults from named_sequence_model.
sequence_model rt1060_model (const char* function, const char* sourceFile, std::uint32_t secondWord, sequence_exit exit)
{
    auto model = named_sequence_model (function, sourceFile);
    model.second_word = secondWord;
    model.exit = exit;
    return model;
}

// rt1010 models set the processor kind to false, which selects the rt1010 ROM and flashloader
// image. They also set their own two configuration words and end with the exit row at 100.
sequence_model rt1010_model (const char* function, const char* sourceFile)
{
    auto model = named_sequence_model (function, sourceFile);
    model.rt1060 = false;
    model.first_word = 0xC0000207;
    model.second_word = 0x00000000;
    model.exit = sequence_exit::blank_at_100;
    return model;
}

// word names each model's image files; for example, "cadrin" gives
// cadrin-fw-application_encrypted.bin. esmar passes one more flag than the other three.
const plain_model cadrin { rt1060_model ("firmware_upgrade_cadrin", "lib_mw_esmar/Source/cadrin", 0x00010000, sequence_exit::current_progress),
                           "cadrin" };
const plain_model gavet { rt1060_model ("firmware_upgrade_gavet", "lib_mw_esmar/Source/gavet", 0x40010000, sequence_exit::blank_at_100),
                          "gavet" };
const plain_model dolvek { rt1010_model ("firmware_upgrade_dolvek", "lib_mw_esmar/Source/dolvek"), "dolvek" };
const plain_model esmar { rt1060_model ("firmware_upgrade_esmar", "lib_mw_esmar/Source/esmar", 0x00010000, sequence_exit::current_progress),
                          "esmar", true };
} // namespace

// Each entry point builds the plain plan for its model from flags and runs it. The serial number
// is moved on into the run's log rows and notifications.
int firmware_upgrade_cadrin (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    return run_plain_sequence (cadrin, device, std::move (serial_number), firmware_folder, flags);
}

int firmware_upgrade_gavet (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    return run_plain_sequence (gavet, device, std::move (serial_number), firmware_folder, flags);
}

int firmware_upgrade_dolvek (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    return run_plain_sequence (dolvek, device, std::move (serial_number), firmware_folder, flags);
}

int firmware_upgrade_esmar (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    return run_plain_sequence (esmar, device, std::move (serial_number), firmware_folder, flags);
}
