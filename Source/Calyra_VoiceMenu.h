#pragma once

#include "Calyra_PopupMenuRecord.h"

#include <cstdint>

namespace Corvane::Products::Calyra
{

/**
    Adds a speaker family's voices to a menu record the way the voice menus show them: the
    family's own voices directly in the parent, then, each after a separator, "Studio Monitors"
    and "Hi-Fi" (each headed "Models based on") and "Multimedia". Each voice is an item with id
    voice index + idOffset; the ticked voice ticks its item and its group. Returns false, adding
    nothing, for a device code of no family.
*/
bool AddVoiceGroups (PopupMenuRecord& parent, std::int32_t deviceCode, int tickedVoice, int idOffset);

} // namespace Corvane::Products::Calyra
