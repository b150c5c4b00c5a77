/*
 * Holds the get and set wrappers that the command functions share, and esmar's firmware upgrade. A
 * wrapper looks up the command name for its key, runs the shared get or set command on the
 * caller's buffer and size, and returns that command's result unchanged. Any result other than OK
 * is also reported through the callback under the caller's file and function name.
 */
#include "esmar.h"

#include "common.h"
#include "firmware_upgrade_sequence.h"
#include "wrappers.h"

#include <utility>

namespace
{
constexpr const char* esmarSourceFile = "lib_mw_esmar/Source/esmar";

// A key that is not in the table yields an empty name, and that empty name is still passed on to
// the command.
std::string command_name (const std::unordered_map<int, std::string>& names, int key)
{
    const auto found = names.find (key);
    return found != names.end() ? found->second : std::string();
}
} // namespace

int run_get_wrapper (const char* file, const char* function, int getKey, int device, std::string serial_number,
                     void* destination, std::size_t destinationSize, bool withIndex, int index)
{
    const auto command = command_name (get_command_names, getKey);
    // The indexed form passes 2 instead of 1 and adds the index; without withIndex the index
    // argument is ignored.
    const int result = withIndex
                           ? execute_get_command_into (device, std::move (serial_number), command, destinationSize, 2, destination, index)
                           : execute_get_command_into (device, std::move (serial_number), command, destinationSize, 1, destination);

    if (result != RESULTLIST_OK)
        MW_INSERT_CALLBACK (file, function, "execute_get_command() error " + result_name (result), 0);

    return result;
}

int run_set_wrapper (const char* file, const char* function, int setKey, int device, std::string serial_number,
                     const void* payload, std::size_t payloadSize)
{
    const auto command = command_name (set_command_names, setKey);
    const int result = execute_set_command_from (device, std::move (serial_number), command, payloadSize, 1, payload);

    if (result != RESULTLIST_OK)
        MW_INSERT_CALLBACK (file, function, "execute_set_command() error " + result_name (result), 0);

    return result;
}

int get_board_identity (int device, std::string serial_number, corvane::shared::msg::BoardIdentity* identity)
{
    // The size comes from the pointed-to type, so the reply is copied into exactly one
    // BoardIdentity.
    return run_get_wrapper (esmarSourceFile, "get_board_identity", GET_BOARD_IDENTITY_KEY, device, std::move (serial_number), identity,
                            sizeof (*identity));
}

int set_restart (int device, std::string serial_number, const corvane::shared::msg::Restart* restart)
{
    // The payload size is that of one Restart structure, taken from the pointer's type.
    return run_set_wrapper (esmarSourceFile, "set_restart", SET_RESTART_KEY, device, std::move (serial_number), restart, sizeof (*restart));
}

//==============================================================================
// Firmware upgrade: a 384 KiB application area with its tag at 0x60070000, or on request a 2 MiB
// erase with the body image behind the full image's boot header.

int firmware_upgrade_esmar (int device, std::string serial_number, const char* firmware_folder, UpgradeFlags* flags)
{
    // Built once on the first call and shared by every later upgrade, like the other models'
    // sequences.
    static const plain_model esmar { rt1060_sequence_model ("firmware_upgrade_esmar", "lib_mw_esmar/Source/esmar", 0x00010000,
                                                            sequence_exit::current_progress),
                                     "esmar", true };
    return run_plain_sequence (esmar, device, std::move (serial_number), firmware_folder, flags);
}
