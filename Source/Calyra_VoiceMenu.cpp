/*
 * Builds a speaker family's voice menu. AddVoiceGroups picks the family and its group boundaries
 * from the device code. AddVoices then walks the family's voice names and uses GroupOf to send
 * each voice either into the parent or into one of three local group records. The group records
 * are moved into the parent only after the loop, each after a separator, so the family's own
 * voices come first. Ticking a voice inside a group also ticks that group's record.
 */
#include "Calyra_VoiceMenu.h"

#include "Calyra_DeviceManager.h"

namespace Corvane::Products::Calyra
{

namespace
{
    // Where a voice lands; topLevel means directly in the parent record rather than in a group.
    enum Group { topLevel, studioMonitors, hiFi, multimedia };

    /** The first voice index of each group of a family; a voice belongs to the group whose range
        holds it. */
    struct GroupStarts
    {
        int studio, hifi, media;
    };

    // Compares the voice with the starts in list order. Example for Gavet's starts {1, 16, 19}:
    // voice 0 is top level, 5 is studio, 17 is hi-fi and 20 is multimedia. Example for Cadrin's
    // {10, 4, 7} with studioLast: 2 is top level, 5 is hi-fi, 8 is multimedia and 12 is studio.
    Group GroupOf (const GroupStarts& starts, int voice, bool studioLast)
    {
        // Cadrin lists its hi-fi and multimedia voices before the studio monitors; the other
        // families after them.
        if (studioLast)
        {
            if (voice < starts.hifi)   return topLevel;
            if (voice < starts.media)  return hiFi;
            if (voice < starts.studio) return multimedia;
            return studioMonitors;
        }

        if (voice < starts.studio) return topLevel;
        if (voice < starts.hifi)   return studioMonitors;
        if (voice < starts.media)  return hiFi;
        return multimedia;
    }

    template <typename Family>
    void AddVoices (PopupMenuRecord& parent, const GroupStarts& starts, bool studioLast, int tickedVoice, int idOffset)
    {
        // Multimedia gets no "Models based on" header, unlike the other two groups.
        PopupMenuRecord studio ("Studio Monitors", 300), hifi ("Hi-Fi", 100), media ("Multimedia", 200);
        studio.AddChild ({ "Models based on", 301 }).isSectionHeader = true;
        hifi.AddChild ({ "Models based on", 101 }).isSectionHeader = true;

        // The index decides both the voice's group and its item id.
        for (const auto& [index, name] : FamilyDeviceManager<Family>::GetVoiceNames (false))
        {
            PopupMenuRecord* group = nullptr;

            switch (GroupOf (starts, index, studioLast))
            {
                case topLevel:       group = &parent; break;
                case studioMonitors: group = &studio; break;
                case hiFi:           group = &hifi; break;
                case multimedia:     group = &media; break;
            }

            // Example: Gavet voice 17 with idOffset 1000 becomes item 1017 in the Hi-Fi record.
            auto& item = group->AddChild ({ name, index + idOffset });

            if (index == tickedVoice)
            {
                item.isTicked = true;

                // Ticking the group record marks which submenu holds the choice; a top-level voice
                // ticks only its own item.
                if (group != &parent)
                    group->isTicked = true;
            }
        }

        // The three groups are added even when a family has no voices in them, each preceded by
        // its separator.
        parent.AddChild (PopupMenuRecord::Separator());
        parent.AddChild (std::move (studio));
        parent.AddChild (PopupMenuRecord::Separator());
        parent.AddChild (std::move (hifi));
        parent.AddChild (PopupMenuRecord::Separator());
        parent.AddChild (std::move (media));
    }
} // namespace

bool AddVoiceGroups (PopupMenuRecord& parent, std::int32_t deviceCode, int tickedVoice, int idOffset)
{
    // Each family passes its starts as {studio, hifi, media}; Cadrin's studio start of 10 is its
    // largest because its studio voices come last.
    if (HW::CadrinFamily::Owns (deviceCode))
        AddVoices<HW::CadrinFamily> (parent, { 10, 4, 7 }, true, tickedVoice, idOffset);
    else if (HW::GavetFamily::Owns (deviceCode))
        AddVoices<HW::GavetFamily> (parent, { 1, 16, 19 }, false, tickedVoice, idOffset);
    else if (HW::DolvekFamily::Owns (deviceCode))
        AddVoices<HW::DolvekFamily> (parent, { 1, 12, 14 }, false, tickedVoice, idOffset);
    else
        return false;

    return true;
}

} // namespace Corvane::Products::Calyra
