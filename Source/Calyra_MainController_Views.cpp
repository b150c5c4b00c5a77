#include "Calyra_MainController.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

void Main::ShowContourView (HW::DeviceInfo)       {}
void Main::HideContourView()                      {}
void Main::ShowCalibrationView (HW::DeviceInfo)   {}
void Main::HideCalibrationView()                  {}
void Main::UpdateBeforeAfterCurves()              {}
void Main::ShowSettingsInfo (bool)                {}

} // namespace Corvane::Products::Calyra::Controllers
