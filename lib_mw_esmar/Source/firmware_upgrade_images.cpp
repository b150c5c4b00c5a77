/*
 * Checks a firmware folder before a run: whether it is a directory that can be listed, whether
 * every image in the rules exists and has a size in its range, and whether a byte range lies
 * inside a file. check_firmware_images makes two passes over the rules, so a missing file is
 * reported before any size problem, even when an earlier file has a bad size.
 */
#include "firmware_upgrade_images.h"

#include "firmware_upgrade_commands.h"

#include <filesystem>
#include <system_error>

bool firmware_folder_usable (const char* folder)
{
    if (folder == nullptr || folder[0] == '\0')
        return false;

    std::error_code error;

    if (! std::filesystem::is_directory (folder, error))
        return false;

    // Opening an iterator tests whether the directory can be read; only the error is used, and the
    // listing itself is dropped.
    std::filesystem::directory_iterator listing (folder, error);
    return ! error;
}

firmware_images_result check_firmware_images (const char* folder, const std::vector<firmware_image_rule>& rules,
                                               std::string& problem)
{
    for (const auto& rule : rules)
    {
        if (! file_exists (firmware_file_path (folder, rule.name).c_str()))
        {
            problem = rule.name;
            return FIRMWARE_IMAGES_MISSING;
        }
    }

    for (const auto& rule : rules)
    {
        std::error_code error;
        const std::filesystem::path path (firmware_file_path (folder, rule.name));

        if (! std::filesystem::is_regular_file (path, error))
        {
            problem = rule.name + " is no regular file";
            return FIRMWARE_IMAGES_BAD_SIZE;
        }

        const auto size = std::filesystem::file_size (path, error);

        // A size that cannot be read counts as a failure, and the message shows it as 0 bytes.
        if (error || static_cast<long long> (size) < rule.min_size || static_cast<long long> (size) > rule.max_size)
        {
            problem = rule.name + " has " + std::to_string (error ? 0 : size) + " bytes, not " + std::to_string (rule.min_size)
                      + " to " + std::to_string (rule.max_size);
            return FIRMWARE_IMAGES_BAD_SIZE;
        }
    }

    problem.clear();
    return FIRMWARE_IMAGES_OK;
}

bool firmware_range_in_file (long long length, unsigned long first, unsigned long end)
{
    // end 0 means the file's end. For example, length 0x5000, first 0x1000 and end 0 give last
    // 0x5000, which is accepted; first 0x1000 with end 0x1000 is empty and rejected.
    const long long last = end == 0 ? length : static_cast<long long> (end);
    return length >= 0 && last <= length && last > static_cast<long long> (first);
}
