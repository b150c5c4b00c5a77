#pragma once

// A made-up room as a speaker's calibration would measure it: the measured response (linear
// power per bin, 0 Hz to half of 48 kHz, 8193 bins) with a bass bump near 55 Hz, a dip near
// 150 Hz and a seeded ripple, and the speaker's correction, which flattens the bass. For
// snapshots, the curves tool and the simulated calibration; the same seed gives the same room.

#include <cstdint>
#include <vector>

namespace calyra::sim
{

struct SyntheticRoom
{
    static constexpr int kBins = 8193;
    static constexpr float kSampleRate = 48000.0f;

    std::vector<float> response;     // measured power per bin
    std::vector<float> correction;   // power gain per bin applied by the speaker
};

SyntheticRoom MakeSyntheticRoom (std::uint32_t seed = 1);

/** The frequency of bin i of a room. */
inline float SyntheticRoomBinFrequency (int bin)
{
    return (float) bin * SyntheticRoom::kSampleRate * 0.5f / (float) (SyntheticRoom::kBins - 1);
}

} // namespace calyra::sim
