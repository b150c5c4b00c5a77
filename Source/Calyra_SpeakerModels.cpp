/*
 * Maps device codes to a model name and a picture resource path through one fixed table, searched
 * in order; a code absent from the table gives empty strings from both lookups.
 */
#include "Calyra_SpeakerModels.h"

namespace Corvane::Products::Calyra
{

namespace
{
struct SpeakerModel
{
    int deviceCode;
    const char* name;
    const char* imagePath;
};

// Separate from the product names of the speaker menu: 191 is shown here as "Hollin".
constexpr SpeakerModel speakerModels[] = {
    { 137, "Rulvan",  "Speakers/5_Rulvan_6265.png" },
    { 138, "Salvek",  "Speakers/4_Salvek_6264.png" },
    { 139, "Vendrel", "Speakers/3_Vendrel.png" },
    { 182, "Krendal", "Speakers/Krendal_Left.png" },
    { 191, "Hollin",  "Speakers/6_Hollin_Left.png" },
};

// Returns a pointer into the static table, which stays valid for the whole run; null when no entry
// matches.
const SpeakerModel* FindModel (int deviceCode)
{
    for (const auto& model : speakerModels)
        if (model.deviceCode == deviceCode)
            return &model;

    return nullptr;
}
} // namespace

juce::String GetSpeakerModelName (int deviceCode)
{
    const auto* model = FindModel (deviceCode);
    return model != nullptr ? juce::String (model->name) : juce::String();
}

// Only the device's code is read.
juce::String GetSpeakerImagePath (const HW::DeviceInfo& device)
{
    const auto* model = FindModel (device.deviceCode);
    return model != nullptr ? juce::String (model->imagePath) : juce::String();
}

} // namespace Corvane::Products::Calyra
