#include "Calyra_RemoteButtonFunctions.h"

#include "Calyra_VoiceMenu.h"

#include <algorithm>
#include <limits>

namespace Corvane::Products::Calyra::RemoteButtons
{

Look DescribeButton (int function, int storedVoice, int activeVoice, int activePreset, bool muted, bool dimmed,
                     const VoiceNames& shortVoiceNames)
{
    switch (function)
    {
        case SelectVoice:
        {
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

PopupMenuRecord BuildFunctionMenu (std::int32_t deviceCode, int function, int storedVoice)
{
    PopupMenuRecord root;
    root.AddChild ({ "TOVRA Toggle", TovraItem }).isTicked = function == TovraToggle;
    root.AddChild ({ "Mute", MuteItem }).isTicked = function == Mute;
    root.AddChild ({ "Dim", DimItem }).isTicked = function == Dim;
    root.AddChild (PopupMenuRecord::Separator());

    PopupMenuRecord voicesMenu ("Voices", VoicesItem);
    voicesMenu.isTicked = function == SelectVoice;
    AddVoiceGroups (voicesMenu, deviceCode, function == SelectVoice ? storedVoice : -1, FirstVoiceItem);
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
