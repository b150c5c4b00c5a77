// The wizard's and the contour editor's wishes turned into requests to the speakers, and the
// device side's refresh of the open firmware windows.

#include "Calyra_MainController.h"

#include "Calyra_FirmwareRecoveryWindow.h"
#include "Calyra_FirmwareUpdateWindow.h"

#include <DDBGLogger/DDBGLogger.h>

#include <initializer_list>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    enum CalibrationCommandCode : std::uint8_t
    {
        begin = 0,
        measure = 1,
        end = 2
    };
}

void Main::SendCalibrationCommands (const char* logText, const HW::DeviceInfo& device,
                                    std::initializer_list<std::uint8_t> commands)
{
    DDBG (logText + device.ToString());

    HW::WithFamily (device.deviceCode, [&] (auto family)
    {
        using Family = decltype (family);
        using Command = typename FamilyDeviceManager<Family>::CalibrationCommand;

        if (auto* manager = ManagerOf<Family>())
            for (const auto code : commands)
                manager->TriggerSetCalibrationCommand (device, static_cast<Command> (code));
    });
}

void Main::RequestCalibrationStep (const HW::DeviceInfo& device)
{
    SendCalibrationCommands ("Requested calibration step on device ", device, { measure });
}

// The speaker may still be in a calibration left open, so it is ended before a new one begins.
void Main::RequestEnterCalibration (const HW::DeviceInfo& device)
{
    SendCalibrationCommands ("Requested enter calibration on device ", device, { end, begin });
}

void Main::RequestExitCalibration (const HW::DeviceInfo& device)
{
    SendCalibrationCommands ("Requested exit calibration on device ", device, { end });
}

// A speaker left in calibration mode stays there, with no application to end it, until it is
// power-cycled.
void Main::EndCalibrationBeforeQuit()
{
    if (calibrationController == nullptr || deviceManager == nullptr || ! calibrationController->IsRunOpen())
        return;

    const auto device = calibrationController->GetDevice();
    DDBG ("Quitting during a calibration: ending it on " + device.ToString());
    deviceManager->EndCalibrationBeforeQuit (device);
}

//==============================================================================
template <typename Settings>
void Main::PushContourSettings (const HW::DeviceInfo& device, const Settings& settings)
{
    DDBG ("Contour controller asked to change settings");

    // During a handle drag the pair is checked at the drag's start and end only.
    if (! contourController->IsDragging())
        deviceManager->ValidateControlsAlignment();

    deviceManager->PushLinkableSettings (device, settings);
}

void Main::ContourSettingsChanged (const HW::DeviceInfo& device, const DolvekSettings& settings)   { PushContourSettings (device, settings); }
void Main::ContourSettingsChanged (const HW::DeviceInfo& device, const GavetSettings& settings)    { PushContourSettings (device, settings); }
void Main::ContourSettingsChanged (const HW::DeviceInfo& device, const CadrinSettings& settings)   { PushContourSettings (device, settings); }

//==============================================================================
void Main::RefreshFirmwareUpdateWindow()
{
    if (auto* window = GetFirmwareUpdateWindow())
        window->GetComponent().RefreshWindow();
}

void Main::RefreshFirmwareRecoveryWindow()
{
    if (auto* window = GetFirmwareRecoveryWindow())
        window->GetComponent().RefreshWindow();
}

} // namespace Corvane::Products::Calyra::Controllers
