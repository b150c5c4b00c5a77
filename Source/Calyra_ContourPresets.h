#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane::Products::Calyra
{

/** One filter of a contour preset, as the speaker's settings hold it. */
struct ContourPresetFilter
{
    float frequency = 0.0f;   // Hz
    float gain = 0.0f;        // dB
    float q = 0.0f;
};

/**
    A named factory setting of a speaker's contour EQ. Cadrin rows have one desk filter (desk2
    stays zero); Gavet and Dolvek rows have two. hpf is the low-frequency extension in Hz (for
    Cadrin, 5 is the setting shown as "FULL").
*/
struct ContourPreset
{
    int index = -1;    // row position 0 to 14; -1 in the "Custom" row
    int preset = 0;    // active_preset asked for: 0 flat (desk off), 2 desk
    int hpf = 0;
    ContourPresetFilter low, mid, high, desk, desk2;
    juce::String name;
};

// Each family's 15 rows in table order, built at every call.
std::vector<ContourPreset> GetCadrinContourPresets();
std::vector<ContourPreset> GetGavetContourPresets();
std::vector<ContourPreset> GetDolvekContourPresets();

// The row whose index + 1 is the combo box's item id, or the "Custom" row (index -1, all zero).
ContourPreset FindCadrinContourPreset (int itemId);
ContourPreset FindGavetContourPreset (int itemId);
ContourPreset FindDolvekContourPreset (int itemId);

} // namespace Corvane::Products::Calyra
