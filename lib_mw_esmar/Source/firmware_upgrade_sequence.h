#pragma once

// The one upgrade sequence every model runs, and the tables that make it a model's: the model's
// constants (processor, FlexSPI words, progress values, texts) and the plan of one run (the files
// it needs, the flash stages it writes, how it resets). The model files hold the tables.

#include "firmware_upgrade.h"
#include "firmware_upgrade_images.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/** How an erase's rows write its address and length: in decimal, in decimal with the data-area
    sweeps' blanks, or in hex as the tag erases have them. Every form names the time-out the erase
    is given, so the support log states the value really used.
*/
enum class erase_text
{
    decimal,
    data_area,
    hex
};

/** One command of a flash stage. Its row reads head + " of " + NAME + "," + SERIAL; a failure's
    row reads error_head + " of " + NAME + "," + SERIAL + " error " + RESULT. An erase's rows are
    made from its address, length and time-out instead.
*/
struct flash_operation
{
    enum kind_type
    {
        erase_sectors,   ///< count 64 KiB sectors from address, progress base + i × step_mul / step_div
        erase,           ///< one region of length bytes
        write,           ///< file bytes [first, end) to address, progress from → to
        write_unchecked, ///< the same without the final response (a register write that resets)
        note             ///< a row only
    };

    kind_type kind = note;
    std::uint32_t address = 0;
    std::uint32_t length = 0;        ///< erase: bytes; erase_sectors: the number of sectors
    int timeout_ms = 60000;
    int progress = 0;                ///< the row's progress (write: its "from")
    int progress_to = 0;             ///< write: the progress its own records reach
    int step_mul = 1, step_div = 1;  ///< erase_sectors
    erase_text rows = erase_text::decimal;   ///< erase, erase_sectors
    std::string file;
    std::uint32_t first = 0, end = 0;
    std::string head, error_head;
};

/** Commands that succeed or fail together: a failure ends the try, and the next try starts again
    at the first command.
*/
struct flash_stage
{
    int tries = 5;
    bool pause_before_try = true;   ///< 200 ms before each try
    std::vector<flash_operation> operations;
};

/** What one run needs and does after the flashloader is configured. */
struct sequence_plan
{
    std::vector<firmware_image_rule> files;   ///< tested in order before the speaker is touched
    std::vector<flash_stage> stages;
    bool hardware_reset = false;              ///< the last stage resets the processor itself
    int reset_progress = 94;
    bool notify_master = true;                ///< notification 8 after a good reset
};

/** Progress values of the steps up to the flashloader's configuration. */
struct sequence_progress
{
    int folder_error = 6;
    int device_none = 0;
    int in_flashloader = 0;
    int in_rom_boot = 0;
    int restart_error = 3;
    int find_rom = 14;
    int open_rom = 16;
    int error_status = 18;
    int write_flashloader = 20;
    int jump = 25;
    int find_flashloader = 30;
    int open_flashloader = 32;
    int get_version = 34;
    std::array<int, 3> configure { 36, 38, 40 };
    int packet_size = 42;
    int reset_only = 97;
};

enum class sequence_exit
{
    current_progress,   ///< "exit_peacefully" + NAME, with the progress reached
    blank_at_100,       ///< "exit_peacefully " + NAME, progress 100
    with_outcome_row    ///< 1 s pause, "exit_peacefully " at 100, then a success or error row at 100
};

/** A model's constants. */
struct sequence_model
{
    const char* function = "";     ///< the rows' function name, "firmware_upgrade_cadrin"
    const char* source_file = "";  ///< the rows' source file, "lib_mw_esmar/Source/cadrin"
    bool rt1060 = true;          ///< processor: i.MX RT1060, else RT1010
    std::uint32_t first_word = 0xC1000207;
    std::uint32_t second_word = 0x00010000;
    sequence_progress progress;
    bool missing_flashloader_gives_46 = false;   ///< notification 13 and result 46
    sequence_exit exit = sequence_exit::current_progress;
};

/** A model of the RT1060 with the plain sequence's values, named for its rows. */
sequence_model named_sequence_model (const char* function, const char* source_file);

/** The plain sequence's model on the i.MX RT1060 with its second FlexSPI word and exit row. */
sequence_model rt1060_sequence_model (const char* function, const char* source_file, std::uint32_t second_word, sequence_exit exit);

/** The plain sequence's model on the i.MX RT1010 (exit row with a blank, at 100). */
sequence_model rt1010_sequence_model (const char* function, const char* source_file);

/** Runs a model's sequence with the plan of this run. */
int run_firmware_sequence (const sequence_model& model, const sequence_plan& plan, int device, std::string serial_number,
                           const char* firmware_folder, const UpgradeFlags* flags);

//==============================================================================
// Building plans.

/** The 64 KiB sector sweep with the texts of the application area. */
flash_operation sector_sweep (std::uint32_t first, int count, int timeoutMs, int base, int mul, int div);

/** The same with the texts of the data-area and resource-pack sweeps. */
flash_operation area_sweep (std::uint32_t first, int count, int timeoutMs, int base, int mul, int div);

/** One erase of length bytes from address. */
flash_operation region_erase (std::uint32_t address, std::uint32_t length, int timeoutMs, int progress, erase_text rows);

/** A write of file bytes [first, end) with the row "blhost_hid_write_memory(0x…,file)". */
flash_operation file_write (std::uint32_t address, const std::string& file, int timeoutMs, int from, int to,
                            std::uint32_t first = 0, std::uint32_t end = 0);

/** The five plain models (Cadrin, Gavet, Dolvek, Esmar, Folrin), by model word. */
struct plain_model
{
    sequence_model model;
    const char* word;            ///< "cadrin": file names
    bool esmar_layout = false;   ///< 384 KiB or 2 MiB erase, body image, tag at 0x60070000
    bool tries = true;           ///< Folrin: every stage once
    bool reads_full_image = true;
};

sequence_plan plain_sequence_plan (const plain_model& model, const UpgradeFlags& flags);

/** Runs a plain model. */
int run_plain_sequence (const plain_model& model, int device, std::string serial_number, const char* firmware_folder,
                        const UpgradeFlags* flags);
