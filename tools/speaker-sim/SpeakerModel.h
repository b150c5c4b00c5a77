#pragma once

// What one managed speaker model answers and accepts, as data: its host code, the replies a plain
// GET is answered with, its DSP asset request, and the SET requests it takes with what each does.
// The message structures of the model check every body and make the defaults.

#include "FrameStream.h"

#include <cstdint>
#include <map>
#include <vector>

namespace calyra::sim
{

enum class SetEffect
{
    Store,          // keep the body as the state a GET of stateId answers with
    StoreDspAsset,  // keep the body as the DSP asset of its index
    Calibrate,      // keep it and play the calibration script
    Identify,       // header alone: count it
    Restart         // count it and keep the mode
};

struct SetRule
{
    std::uint16_t requestId;
    SetEffect effect;
    std::uint16_t stateId;
    bool (*accepts) (const Bytes& body);  // the body decodes whole as the model's structure
};

struct SpeakerModel
{
    int deviceCode;
    const char* family;
    int productId;
    std::uint8_t hostCode;
    std::uint8_t unsolicitedChannel;  // what the speaker puts in header_channel of what it sends by itself

    std::uint16_t dspAssetRequestId;
    std::uint16_t dspAssetReplyId;
    std::uint16_t muteDimId;

    std::vector<std::uint16_t> answers;  // reply ids a plain GET is answered for
    std::vector<SetRule> sets;           // tried in order; the first that accepts the body applies

    std::map<std::uint16_t, Bytes> (*defaultBodies)();
    Bytes (*dspAssetBody) (std::uint8_t index);
    Bytes (*dspAssetBodyWith) (std::uint8_t index, const std::vector<float>& values);  // count = values, at most 8193
    bool (*parseDspAssetRequest) (const Bytes& body, std::uint8_t& host, std::uint8_t& index);
    bool (*dspAssetIndex) (const Bytes& body, std::uint8_t& index);
    bool (*parseCalibrationCommand) (const Bytes& body, std::uint8_t& command, std::uint8_t& second);
    Bytes (*calibrationStateBody) (std::uint8_t point, std::uint8_t state);
    Bytes (*muteDimBody) (bool mute, bool dim);
};

/** The model of a managed device code (137, 138, 139, 182, 191), or null. */
const SpeakerModel* find_speaker_model (int deviceCode);

/** The message ids every managed model shares. */
namespace ids
{
    inline constexpr std::uint16_t restart = 0x0001;
    inline constexpr std::uint16_t boardIdentity = 0x0002;
    inline constexpr std::uint16_t systemState = 0x0100;
    inline constexpr std::uint16_t globalSettings = 0x0101;
    inline constexpr std::uint16_t calibrationState = 0x0106;
} // namespace ids

} // namespace calyra::sim
