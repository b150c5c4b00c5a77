#include "Calyra_MainController.h"

#include <DDBGLogger/DDBGLogger.h>

// Placeholder definitions so the class links; this file is replaced as a whole by its real one.

namespace Corvane::Products::Calyra::Controllers
{

void Main::DisplayFirmwareUpdateWindow (std::vector<HW::DeviceInfo>, std::vector<juce::Identifier>)
{
    DDBG ("Main: DisplayFirmwareUpdateWindow not built yet");
}

void Main::DisplayFirmwareRecoveryWindow()   { DDBG ("Main: DisplayFirmwareRecoveryWindow not built yet"); }

} // namespace Corvane::Products::Calyra::Controllers
