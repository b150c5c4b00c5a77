#include "Calyra_MainController.h"

#include <DDBGLogger/DDBGLogger.h>

// Placeholder definitions so the class links; this file is replaced as a whole by its real one.

namespace Corvane::Products::Calyra::Controllers
{

void Main::ApplyContourPreset (juce::var, const HW::DeviceInfo&)   { DDBG ("Main: ApplyContourPreset not built yet"); }

bool Main::PresetMatchesSettings (const ContourPreset&, const CadrinSettings&)   { return false; }
bool Main::PresetMatchesSettings (const ContourPreset&, const GavetSettings&)    { return false; }
bool Main::PresetMatchesSettings (const ContourPreset&, const DolvekSettings&)   { return false; }

bool Main::EqualTruncated3 (const corvane::shared::Filter&, const corvane::shared::Filter&)   { return false; }

} // namespace Corvane::Products::Calyra::Controllers
