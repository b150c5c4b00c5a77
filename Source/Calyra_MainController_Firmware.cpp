// The firmware windows' launch: the update window for speakers whose firmware must be updated
// before they connect, the recovery window for a speaker in boot mode, and what follows their
// jobs and their closing.

#include "Calyra_MainController.h"

#include "Calyra_FirmwareRecoveryWindow.h"
#include "Calyra_FirmwareRules.h"
#include "Calyra_FirmwareUpdateWindow.h"
#include "Calyra_MainControllerPopups.h"

#include <DDBGLogger/DDBGLogger.h>

#include <algorithm>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    void LogCompletion (const char* heading, bool success, const juce::String& message)
    {
        DDBG (juce::String (heading) + "\n" + (success ? "Success" : "Failure") + "\nExit Message:" + message);
    }

    /** Up to date: a managed speaker whose firmware is not older than its family's minimum. */
    bool IsUpToDate (const HW::DeviceInfo& device)
    {
        return HW::WithFamily (device.deviceCode, [] (auto) {}) && ! IsFirmwareUpdateRequired (device);
    }

    /** Shows the finished job's page: completed on success, failed otherwise. */
    template <typename Component>
    void ShowJobResult (Component& component, bool success)
    {
        component.SetState (success ? Component::Success : Component::Failure);
        component.RefreshWindow();
    }
} // namespace

bool Main::RefuseSecondFirmwareWindow() const
{
    // The windows share this controller's one job slot: a second window's job would replace, and
    // so end, the transfer that runs in the first.
    if (firmwareUpdateWindow == nullptr && firmwareRecoveryWindow == nullptr)
        return false;

    DDBG ("Firmware window already open, not opening another one");
    return true;
}

void Main::DisplayFirmwareUpdateWindow (std::vector<HW::DeviceInfo> devices, std::vector<juce::Identifier> sides)
{
    if (RefuseSecondFirmwareWindow())
        return;

    auto window = std::make_unique<Windows::FirmwareUpdateWindow> (this, deviceManagerBase, std::move (devices));

    // The sides play no part in what closing decides.
    window->onClose = [this, sides]
    {
        DDBG ("Cancel firmware update, closing update window");

        if (auto* openWindow = GetFirmwareUpdateWindow())
        {
            const auto speakers = openWindow->GetDevices();

            if (! std::all_of (speakers.begin(), speakers.end(), IsUpToDate))
                RefreshView();
        }

        firmwareUpdateWindow = nullptr;
    };

    window->GetComponent().onFinished = [this] (bool success, juce::String message)
    {
        LogCompletion ("Firmware Update Completed", success, message);

        if (auto* openWindow = GetFirmwareUpdateWindow())
            ShowJobResult (openWindow->GetComponent(), success);

        if (! success)
            RefreshView();
    };

    firmwareUpdateWindow = ShowInModalCollector (std::move (window), GetView());
}

void Main::DisplayFirmwareRecoveryWindow()
{
    if (RefuseSecondFirmwareWindow())
        return;

    auto window = std::make_unique<Windows::FirmwareRecoveryWindow> (this, deviceManagerBase);

    window->onClose = [this]
    {
        DDBG ("Cancel firmware recovery, closing update window");
        firmwareRecoveryWindow = nullptr;
    };

    window->GetComponent().onFinished = [this] (bool success, juce::String message)
    {
        LogCompletion ("Firmware recovery Completed", success, message);

        if (auto* openWindow = GetFirmwareRecoveryWindow())
            ShowJobResult (openWindow->GetComponent(), success);

        if (! success)
            RefreshView();
    };

    firmwareRecoveryWindow = ShowInModalCollector (std::move (window), GetView());
}

} // namespace Corvane::Products::Calyra::Controllers
