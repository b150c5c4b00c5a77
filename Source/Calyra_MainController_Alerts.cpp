#include "Calyra_MainController.h"

#include <DDBGLogger/DDBGLogger.h>

// Placeholder definitions so the class links; this file is replaced as a whole by its real one.

namespace Corvane::Products::Calyra::Controllers
{

void Main::ShowTopBarAlert (Windows::AlertType type)   { SetTopBarAlert (type); }

void Main::ShowConnectionErrorAlert (Windows::AlertType, const HW::DeviceInfo&)
{
    DDBG ("Main: ShowConnectionErrorAlert not built yet");
}

void Main::ShowAlertWindow (Windows::AlertType)          { DDBG ("Main: ShowAlertWindow not built yet"); }
void Main::UpdateFirmwareAlert (bool, bool)              { DDBG ("Main: UpdateFirmwareAlert not built yet"); }

void Main::SetTopBarAlert (Windows::AlertType type)
{
    if (auto* appState = dynamic_cast<Models::AppState*> (GetModel()))
        appState->currentAlertType = static_cast<int> (type);
}

void Main::CloseAlertWindow()                                      { DDBG ("Main: CloseAlertWindow not built yet"); }
void Main::CloseModalAlertWindow()                                 { DDBG ("Main: CloseModalAlertWindow not built yet"); }
void Main::LinkAlertButtonPressed (juce::Identifier, juce::var)    { DDBG ("Main: LinkAlertButtonPressed not built yet"); }
void Main::ModalAlertButtonPressed (juce::Identifier, juce::var)   { DDBG ("Main: ModalAlertButtonPressed not built yet"); }

void Main::AlignMuteDimState (Windows::AlertType, const HW::DeviceInfo&, const HW::DeviceInfo&)
{
    DDBG ("Main: AlignMuteDimState not built yet");
}

void Main::CloseMisalignmentAlertIfAligned (Windows::AlertType)
{
    alignmentCopyPending = false;
    DDBG ("Main: CloseMisalignmentAlertIfAligned not built yet");
}

} // namespace Corvane::Products::Calyra::Controllers
