#pragma once

// The speakers' four remote-control buttons as the main panel mirrors them, free of widgets and
// speakers: what a button shows for its function, the menus that group a family's voices, and
// what a choice in the function menu assigns.

#include "Calyra_PopupMenuRecord.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Corvane::Products::Calyra::RemoteButtons
{

/** The function codes of the speakers' settings ("remote_function_button" 0 to 3). */
enum Function : int
{
    SelectVoice = 0,
    Dim = 1,
    Mute = 2,
    TovraToggle = 3
};

/** A family's voices in index order: {voice index, name}. */
using VoiceNames = std::vector<std::pair<int, juce::String>>;

/** What a panel button shows. Without a label the button keeps the text it has. */
struct Look
{
    bool hasLabel = false;
    juce::String label;
    bool lit = false;
};

/** The button of a function: a stored voice by its short name, lit while it is the active voice;
    "Dim" and "Mute" lit while the speaker is dimmed or muted; "TOVRA" lit on the calibrated preset
    (1). A voice missing from the list, or an unknown function, keeps the label and stays unlit. */
Look DescribeButton (int function, int storedVoice, int activeVoice, int activePreset, bool muted, bool dimmed,
                     const VoiceNames& shortVoiceNames);

/** The groups the voice menus sort a family's voices into. */
enum class VoiceGroup
{
    TopLevel,
    StudioMonitors,
    HiFi,
    Multimedia
};

/** The group of a voice index in the family of the device code (top level for a code of no family). */
VoiceGroup GroupOfVoice (std::int32_t deviceCode, int voiceIndex);

/** Adds the family's voices to the parent: the top-level ones directly, then a separator, "Studio
    Monitors" (300, opened by the section header "Models based on", 301), a separator, "Hi-Fi" (100,
    header 101), a separator, "Multimedia" (200). A voice's id is idBase + its index; the voice
    tickedVoice (none when negative) and the group holding it are ticked. */
void AppendVoiceGroups (PopupMenuRecord& parent, std::int32_t deviceCode, const VoiceNames& voices, int idBase,
                        int tickedVoice);

/** The item ids of the function menu. */
enum MenuId : int
{
    TovraItem = 1,
    DimItem = 2,
    MuteItem = 3,
    VoicesItem = 50,
    FirstVoiceItem = 1000
};

/** The function menu of one button whose current function and stored voice are given: "TOVRA
    Toggle", "Mute", "Dim", a separator and "Voices" with the family's voices (full names). */
PopupMenuRecord BuildFunctionMenu (std::int32_t deviceCode, const VoiceNames& voices, int function, int storedVoice);

/** What a function-menu id assigns; groups, headers and unknown ids assign nothing. */
struct Assignment
{
    bool valid = false;
    int function = 0;
    int voice = -1;   // set for SelectVoice only
};

Assignment MapMenuId (int itemId);

} // namespace Corvane::Products::Calyra::RemoteButtons
