// Feeds arbitrary firmware folders to the checks an upgrade makes before it touches a speaker:
// files of fuzzed sizes (or directories, or missing) against every model's plan, and fuzzed
// ranges against the range reader. A check must refuse or accept, never crash; an accepted range
// lies inside its file.

#include "firmware_upgrade_images.h"
#include "firmware_upgrade_sequence.h"
#include "FuzzScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
const std::string& folder()
{
    static const std::string path = calyra::fuzzing::MakeScratchFolder ("calyra-fuzz-images");
    return path;
}

void make_entry (const std::string& name, std::uint8_t kind, std::uint32_t size)
{
    const auto path = folder() + "/" + name;
    ::unlink (path.c_str());
    ::rmdir (path.c_str());

    if (kind % 4 == 0)
        return;   // missing

    if (kind % 4 == 1)
    {
        ::mkdir (path.c_str(), 0700);   // a folder where a file belongs
        return;
    }

    if (FILE* file = std::fopen (path.c_str(), "wb"))
    {
        if (size > 0)
        {
            std::fseek (file, static_cast<long> (size) - 1, SEEK_SET);
            std::fputc (0, file);
        }

        std::fclose (file);
    }
}

std::uint32_t read32 (const std::uint8_t* data)
{
    return static_cast<std::uint32_t> (data[0]) | static_cast<std::uint32_t> (data[1]) << 8 | static_cast<std::uint32_t> (data[2]) << 16
           | static_cast<std::uint32_t> (data[3]) << 24;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 16)
        return 0;

    // Ranges against a file length.
    const long long length = read32 (data) % 0x2000000;
    const auto first = read32 (data + 4) % 0x2000000;
    const auto end = read32 (data + 8) % 0x2000000;

    if (firmware_range_in_file (length, first, end))
    {
        const long long last = end == 0 ? length : end;

        if (! (last > first && last <= length))
            std::abort();
    }

    // A plan for the fuzzed switches, and files of fuzzed kinds and sizes (sparse: cheap to make).
    UpgradeFlags flags;
    flags.full_image = data[12] & 1;
    flags.resource_pack = (data[12] >> 1) & 1;
    flags.front_panel = (data[12] >> 2) & 1;
    flags.gpio_reset = (data[12] >> 3) & 1;

    plain_model plain { rt1060_sequence_model ("firmware_upgrade_fuzz", "fuzz", 0x00010000, sequence_exit::current_progress), "cadrin",
                        (data[13] & 1) != 0 };
    const auto plan = plain_sequence_plan (plain, flags);
    std::size_t at = 14;

    for (const auto& rule : plan.files)
    {
        if (at + 4 > size)
            break;

        make_entry (rule.name, data[at], read32 (data + at) % 0x1000000 >> 4);
        at += 4;
    }

    std::string problem;
    const auto result = check_firmware_images (folder().c_str(), plan.files, problem);

    if ((result == FIRMWARE_IMAGES_OK) != problem.empty())
        std::abort();

    return 0;
}
