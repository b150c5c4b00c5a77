#include "Calyra_MainController.h"

#include <DDBGLogger/DDBGLogger.h>

// Placeholder definitions so the class links; this file is replaced as a whole by its real one.

namespace Corvane::Products::Calyra::Controllers
{

void Main::RemoteButtonPressed (int)                       { DDBG ("Main: RemoteButtonPressed not built yet"); }
void Main::ShowRemoteButtonFunctionSelectionMenu (int)     { DDBG ("Main: remote function menu not built yet"); }
void Main::ApplyRemoteButtonFunction (int, int)            { DDBG ("Main: ApplyRemoteButtonFunction not built yet"); }

void Main::UpdateRemoteButtons (const HW::DeviceInfo&, const CadrinSettings*)   {}
void Main::UpdateRemoteButtons (const HW::DeviceInfo&, const GavetSettings*)    {}
void Main::UpdateRemoteButtons (const HW::DeviceInfo&, const DolvekSettings*)   {}

void Main::SetVoiceButtonText (juce::Component*, int, const HW::DeviceInfo&)    {}

} // namespace Corvane::Products::Calyra::Controllers
