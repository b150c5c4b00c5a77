/*
 * Declares the two routines that run a device command by its key, and a macro that generates eight
 * identical wrappers for a speaker family. Each generated wrapper passes its source file and its
 * own name as strings, moves the serial number on, and hands the caller's structure pointer with
 * its sizeof to run_get_wrapper or run_set_wrapper. Because sizeof is not evaluated, sizeof
 * (*asset) still gives the structure size when the pointer is null. Only get_dsp_assets reads the
 * caller's record first: it takes asset->asset.index, or 0 for a null pointer, and passes
 * withIndex so that the request carries two values. The macro must be expanded where the messages
 * namespace provides audio::DspAsset, CalibrationState, CalibrationCommand, AudioMuteDim,
 * device::GlobalSettings and device::Identify.
 */
#pragma once

// The one routine behind every command wrapper: name the command by its key, pass the caller's
// structure through with its size, log a failure under the wrapper's own name and source file.

#include <cstddef>
#include <string>

/** The command keys the wrappers use (keys of get_command_names and set_command_names). */
enum wrapper_command_key : int
{
    // Board identity has a GET key, but the macro generates only four GET wrappers: DSP assets,
    // calibration state, mute/dim and global settings.
    GET_BOARD_IDENTITY_KEY = 0,
    GET_GLOBAL_SETTINGS_KEY = 4,
    GET_CALIBRATION_STATE_KEY = 6,
    // This is the one GET key that the wrappers send with withIndex set, so its request counts 2,
    // with the asset index second.
    GET_DSP_ASSETS_KEY = 8,
    // The mute/dim structure is read with GET key 16 and written with SET key 10; both wrappers
    // take the same AudioMuteDim type.
    GET_AUDIO_MUTE_DIM_KEY = 16,

    // GET and SET keys share one unscoped enum, so values repeat across the two groups: 0 and 4
    // each name one GET and one SET command. Which table a key indexes depends only on whether it
    // is passed to run_get_wrapper or run_set_wrapper, so an enumerator from the wrong group
    // compiles and quietly selects a different command.
    SET_RESTART_KEY = 0,
    // This is paired with GET key 4: set_global_settings and get_global_settings pass the same
    // GlobalSettings structure and size.
    SET_GLOBAL_SETTINGS_KEY = 1,
    SET_IDENTIFY_KEY = 4,
    SET_CALIBRATION_KEY = 9,
    SET_AUDIO_MUTE_DIM_KEY = 10
};

/** A GET wrapper: count 1 (the destination), or 2 with the asset index when withIndex is set. */
int run_get_wrapper (const char* file, const char* function, int getKey, int device, std::string serial_number,
                     void* destination, std::size_t destinationSize, bool withIndex = false, int index = 0);

/** A SET wrapper: count 1, the payload. */
int run_set_wrapper (const char* file, const char* function, int setKey, int device, std::string serial_number,
                     const void* payload, std::size_t payloadSize);

/** Defines the eight wrappers of one managed speaker family (declared in cadrin.h, gavet.h and
    dolvek.h): the families differ only in their message structures and source file.
*/
#define MW_DEFINE_SPEAKER_WRAPPERS(family, messages, source_file)                                                   \
    namespace family                                                                                                \
    {                                                                                                               \
    int get_dsp_assets (int device, std::string serial_number, messages::audio::DspAsset* asset)                   \
    {                                                                                                               \
        /* The request asks for the asset that the caller's record names. */                                       \
        const int index = asset != nullptr ? asset->asset.index : 0;                                                \
        return run_get_wrapper (source_file, "get_dsp_assets", GET_DSP_ASSETS_KEY, device, std::move (serial_number), \
                                asset, sizeof (*asset), true, index);                                               \
    }                                                                                                               \
    int get_calibration_state (int device, std::string serial_number, messages::audio::CalibrationState* state)    \
    {                                                                                                               \
        return run_get_wrapper (source_file, "get_calibration_state", GET_CALIBRATION_STATE_KEY, device,            \
                                std::move (serial_number), state, sizeof (*state));                                 \
    }                                                                                                               \
    int get_audio_mute_dim (int device, std::string serial_number, messages::audio::AudioMuteDim* muteDim)         \
    {                                                                                                               \
        return run_get_wrapper (source_file, "get_audio_mute_dim", GET_AUDIO_MUTE_DIM_KEY, device,                  \
                                std::move (serial_number), muteDim, sizeof (*muteDim));                             \
    }                                                                                                               \
    int get_global_settings (int device, std::string serial_number, messages::device::GlobalSettings* settings)    \
    {                                                                                                               \
        return run_get_wrapper (source_file, "get_global_settings", GET_GLOBAL_SETTINGS_KEY, device,                \
                                std::move (serial_number), settings, sizeof (*settings));                           \
    }                                                                                                               \
    int set_identify (int device, std::string serial_number, const messages::device::Identify* identify)           \
    {                                                                                                               \
        return run_set_wrapper (source_file, "set_identify", SET_IDENTIFY_KEY, device, std::move (serial_number),   \
                                identify, sizeof (*identify));                                                      \
    }                                                                                                               \
    int set_calibration (int device, std::string serial_number, const messages::audio::CalibrationCommand* command) \
    {                                                                                                               \
        return run_set_wrapper (source_file, "set_calibration", SET_CALIBRATION_KEY, device,                        \
                                std::move (serial_number), command, sizeof (*command));                             \
    }                                                                                                               \
    int set_global_settings (int device, std::string serial_number, const messages::device::GlobalSettings* settings) \
    {                                                                                                               \
        return run_set_wrapper (source_file, "set_global_settings", SET_GLOBAL_SETTINGS_KEY, device,                \
                                std::move (serial_number), settings, sizeof (*settings));                           \
    }                                                                                                               \
    int set_audio_mute_dim (int device, std::string serial_number, const messages::audio::AudioMuteDim* muteDim)   \
    {                                                                                                               \
        return run_set_wrapper (source_file, "set_audio_mute_dim", SET_AUDIO_MUTE_DIM_KEY, device,                  \
                                std::move (serial_number), muteDim, sizeof (*muteDim));                             \
    }                                                                                                               \
    }
