#include "Calyra_MainController.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

void Main::RequestCalibrationStep (const HW::DeviceInfo&)    {}
void Main::RequestEnterCalibration (const HW::DeviceInfo&)   {}
void Main::RequestExitCalibration (const HW::DeviceInfo&)    {}

void Main::ContourSettingsChanged (const HW::DeviceInfo&, const DolvekSettings&)   {}
void Main::ContourSettingsChanged (const HW::DeviceInfo&, const GavetSettings&)    {}
void Main::ContourSettingsChanged (const HW::DeviceInfo&, const CadrinSettings&)   {}

void Main::RefreshFirmwareUpdateWindow()     {}
void Main::RefreshFirmwareRecoveryWindow()   {}

} // namespace Corvane::Products::Calyra::Controllers
