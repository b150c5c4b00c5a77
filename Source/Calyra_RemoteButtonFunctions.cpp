/*
 * Maps the four remote-button functions to what a panel button shows, builds one button's function
 * menu, and maps that menu's ids back to a function and voice. A per-family table of start indexes
 * sorts voices into groups: AppendVoiceGroups places each voice with GroupOfVoice. MapMenuId
 * reverses the ids that BuildFunctionMenu hands out, which are fixed ids for TOVRA, Mute and Dim,
 * and FirstVoiceItem plus the index for voices.
 */
#include "Calyra_RemoteButtonFunctions.h"

#include "Calyra_SpeakerFamilies.h"

#include <algorithm>
#include <array>
#include <limits>

namespace Corvane::Products::Calyra::RemoteButtons
{

namespace
{
// A group begins at firstVoice and runs up to the next entry's firstVoice; GroupOfVoice needs each
// table in ascending firstVoice order.
struct GroupStart
{
    int firstVoice;
    VoiceGroup group;
};

using GroupTable = std::array<GroupStart, 4>;

// Each family's voice lists are ordered differently, so the groups start at different indexes.
constexpr GroupTable cadrinGroups { { { 0, VoiceGroup::TopLevel }, { 4, VoiceGroup::HiFi }, { 7, VoiceGroup::Multimedia },
                                      { 10, VoiceGroup::StudioMonitors } } };
constexpr GroupTable gavetGroups { { { 0, VoiceGroup::TopLevel }, { 1, VoiceGroup::StudioMonitors }, { 16, VoiceGroup::HiFi },
                                     { 19, VoiceGroup::Multimedia } } };
constexpr GroupTable dolvekGroups { { { 0, VoiceGroup::TopLevel }, { 1, VoiceGroup::StudioMonitors }, { 12, VoiceGroup::HiFi },
                                      { 14, VoiceGroup::Multimedia } } };

const juce::String modelsBasedOn { "Models based on" };
} // namespace

Look DescribeButton (int function, int storedVoice, int activeVoice, int activePreset, bool muted, bool dimmed,
                     const VoiceNames& shortVoiceNames)
{
    switch (function)
    {
        case SelectVoice:
        {
            // The voice is looked up by its index, not by its position in the list.
            const auto entry = std::find_if (shortVoiceNames.begin(), shortVoiceNames.end(),
                                             [storedVoice] (const auto& voice) { return voice.first == storedVoice; });

            if (entry == shortVoiceNames.end())
                return {};

            return { true, entry->second, storedVoice == activeVoice };
        }

        case Dim:          return { true, "Dim", dimmed };
        case Mute:         return { true, "Mute", muted };
        case TovraToggle:  return { true, "TOVRA", activePreset == 1 };
        default:           return {};
    }
}

VoiceGroup GroupOfVoice (std::int32_t deviceCode, int voiceIndex)
{
    const GroupTable* table = nullptr;

    if (HW::CadrinFamily::Owns (deviceCode))        table = &cadrinGroups;
    else if (HW::GavetFamily::Owns (deviceCode))    table = &gavetGroups;
    else if (HW::DolvekFamily::Owns (deviceCode))   table = &dolvekGroups;
    else return VoiceGroup::TopLevel;

    // The last start not above the index wins. With the Gavet table, index 17 passes 0, 1 and 16
    // but not 19, so it is Hi-Fi; a negative index passes none and stays top level.
    auto group = VoiceGroup::TopLevel;

    for (const auto& start : *table)
        if (voiceIndex >= start.firstVoice)
            group = start.group;

    return group;
}

void AppendVoiceGroups (PopupMenuRecord& parent, std::int32_t deviceCode, const VoiceNames& voices, int idBase,
                        int tickedVoice)
{
    // With BuildFunctionMenu's base of 1000, the group ids 100, 200 and 300 and the header ids 101
    // and 301 stay below every voice id, so MapMenuId assigns nothing for them.
    PopupMenuRecord hiFi ("Hi-Fi", 100), multimedia ("Multimedia", 200), studio ("Studio Monitors", 300);
    hiFi.AddChild ({ modelsBasedOn, 101 }).isSectionHeader = true;
    studio.AddChild ({ modelsBasedOn, 301 }).isSectionHeader = true;

    for (const auto& [index, name] : voices)
    {
        // Top-level voices go straight into the parent, so they come before the first separator
        // and the groups.
        auto* group = &parent;

        switch (GroupOfVoice (deviceCode, index))
        {
            case VoiceGroup::TopLevel:        break;
            case VoiceGroup::StudioMonitors:  group = &studio; break;
            case VoiceGroup::HiFi:            group = &hiFi; break;
            case VoiceGroup::Multimedia:      group = &multimedia; break;
        }

        auto& item = group->AddChild ({ name, idBase + index });

        if (tickedVoice >= 0 && index == tickedVoice)
        {
            item.isTicked = true;
            // Ticking the group too makes BuildPopupMenu tick the sub-menu's title; for a
            // top-level voice this ticks the parent itself.
            group->isTicked = true;
        }
    }

    // Groups are attached only after every voice is placed, so each moved group already holds all
    // its items.
    parent.AddChild (PopupMenuRecord::Separator());
    parent.AddChild (std::move (studio));
    parent.AddChild (PopupMenuRecord::Separator());
    parent.AddChild (std::move (hiFi));
    parent.AddChild (PopupMenuRecord::Separator());
    parent.AddChild (std::move (multimedia));
}

PopupMenuRecord BuildFunctionMenu (std::int32_t deviceCode, const VoiceNames& voices, int function, int storedVoice)
{
    PopupMenuRecord root;
    root.AddChild ({ "TOVRA Toggle", TovraItem }).isTicked = function == TovraToggle;
    root.AddChild ({ "Mute", MuteItem }).isTicked = function == Mute;
    root.AddChild ({ "Dim", DimItem }).isTicked = function == Dim;
    root.AddChild (PopupMenuRecord::Separator());

    PopupMenuRecord voicesMenu ("Voices", VoicesItem);
    voicesMenu.isTicked = function == SelectVoice;
    // Only a button already set to SelectVoice ticks its stored voice; for any other function, -1
    // ticks none.
    AppendVoiceGroups (voicesMenu, deviceCode, voices, FirstVoiceItem, function == SelectVoice ? storedVoice : -1);
    root.AddChild (std::move (voicesMenu));
    return root;
}

Assignment MapMenuId (int itemId)
{
    switch (itemId)
    {
        case TovraItem:  return { true, TovraToggle, -1 };
        case DimItem:    return { true, Dim, -1 };
        case MuteItem:   return { true, Mute, -1 };
        default:         break;
    }

    // A voice index is one byte in the speakers' settings.
    if (itemId >= FirstVoiceItem && itemId <= FirstVoiceItem + std::numeric_limits<std::uint8_t>::max())
        return { true, SelectVoice, itemId - FirstVoiceItem };

    return {};
}

} // namespace Corvane::Products::Calyra::RemoteButtons
