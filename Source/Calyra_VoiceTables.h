#pragma once

// The speakers' voicings as filter banks: a pool of 32 tables of 19 sections each, and each
// model family's map from its voice index to a pool table. JUCE-free.

#include "Calyra_FilterDesign.h"

#include <array>

namespace Corvane::Products::Calyra
{

constexpr int kVoiceTableCount = 32;

using VoiceTable = std::array<FilterSection, kVoiceBankSections>;

/** The pool table with this number (0 to 31), or nullptr. */
const VoiceTable* GetVoiceTable (int tableIndex) noexcept;

/** The pool table that the device's voice uses, or -1 when the device code belongs to no
    family (137, 138, 139 Cadrin; 191 Gavet; 182 Dolvek) or the voice is outside its range. */
int FindVoiceTableIndex (int deviceCode, int voice) noexcept;

/** How many voices the device's family has; 0 for an unknown device code. */
int GetVoiceCount (int deviceCode) noexcept;

} // namespace Corvane::Products::Calyra
