#pragma once

// The checks an upgrade makes on its firmware folder before it touches the speaker: every image
// a run will need exists, is a regular file, and has a size that fits the flash region it goes
// to. An image too large would run into the next region (the tag sector, unerased sectors); one
// too small leaves nothing to write after its boot header.

#include <string>
#include <vector>

/** One file a run needs and the sizes it accepts (min_size ≤ size ≤ max_size). */
struct firmware_image_rule
{
    std::string name;
    long long min_size = 1;
    long long max_size = 0x7FFFFFFF;
};

/** Sizes of the images (the flash regions they fill). */
inline constexpr long long firmware_boot_header_size = 0x1000;
inline constexpr long long firmware_no_size_limit = 0x7FFFFFFF;

/** True when folder is a directory that can be listed (the runs open their files inside it). */
bool firmware_folder_usable (const char* folder);

/** What check_firmware_images found. */
enum firmware_images_result : int
{
    FIRMWARE_IMAGES_OK = 0,
    FIRMWARE_IMAGES_MISSING = 1,   ///< a file cannot be opened (the first one, in rule order)
    FIRMWARE_IMAGES_BAD_SIZE = 2   ///< a file is no regular file or has a size out of its range
};

/** Checks the rules in order: first that every file can be opened, then every size. On failure
    problem names the file (and its size).
*/
firmware_images_result check_firmware_images (const char* folder, const std::vector<firmware_image_rule>& rules,
                                               std::string& problem);

/** True when [first, end) (end 0: the file's end) is a non-empty range inside a file of length bytes. */
bool firmware_range_in_file (long long length, unsigned long first, unsigned long end);
