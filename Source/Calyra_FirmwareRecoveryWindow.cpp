/*
 * Builds the firmware recovery page for a speaker waiting in boot (DFU) mode and drives it through
 * six states. The constructor links the layout's start button to StartRecovery. StartRecovery
 * clears the device list and asks the hub how many DFU units it sees. The count comes back through
 * DeviceDFUNumChanged, which either shows a status page for zero or several units or starts the
 * background job in RunRecoveryJob. RefreshWindow refills the shared device list from the hub,
 * takes the first speaker's texts and installs a painter for the current state, which
 * PaintInstructions draws.
 */
#include "Calyra_FirmwareRecoveryWindow.h"

#include "Calyra_FirmwarePages.h"
#include "Calyra_SharedData.h"

#include <DDBGLogger/DDBGLogger.h>

#include <cstdio>

namespace Corvane::Products::Calyra::Windows
{

namespace
{
namespace RecoveryPage
{
// The layout file and owner name are passed with the result texts to the PageComponent base.
const char* const panelName = "FirmwareRecovery.xml";
const char* const owner = "FirmwareRecoveryComponent";
} // namespace RecoveryPage

// Status line shown when the DFU count is 0.
const char* const noDeviceText = "No units in DFU mode detected. Please connect a single unit only (front LED lit steady blue) and retry.";
// Status line shown when the DFU count is above 1.
const char* const tooManyText = "More than a single unit in DFU mode detected. Please connect a single unit only (front LED lit steady blue) and retry.";

using namespace FirmwarePages;

/** The progress as C's "%g" writes it: 0.25 gives "0.25". */
juce::String FormatProgress (float value)
{
    // A zeroed 32-byte buffer holds any "%g" output of a float. "%g" keeps at most six significant
    // digits, so 1.0f / 3 gives "0.333333".
    char text[32] = {};
    std::snprintf (text, sizeof (text), "%g", static_cast<double> (value));
    return text;
}
} // namespace

//==============================================================================
FirmwareRecoveryComponent::FirmwareRecoveryComponent (BackgroundJobHolder* holder, DeviceManagerBase* hubToUse,
                                                      std::vector<HW::DeviceInfo>& deviceList)
    : PageComponent (holder, hubToUse, deviceList,
                     { RecoveryPage::panelName, RecoveryPage::owner, "Firmware Recovery Success.", "Firmware Recovery Failure." })
{
    // Only wired when the layout has a start button.
    if (auto* start = Parts (builder.get()).startButton)
        start->SetClickedFunction ([this] (Plexa::LambdaButton*) { StartRecovery(); });

    // Paints the Ready page, or the page of the base's initial state, before any click.
    RefreshWindow();
}

juce::String FirmwareRecoveryComponent::GetFamilyPrefix (const HW::DeviceInfo& device)
{
    return FamilyPrefixOfName (HW::GetProductName (device.deviceCode));
}

void FirmwareRecoveryComponent::RefreshWindow()
{
    const Parts parts (builder.get());

    // With no hub the list keeps whatever it held before.
    if (hub != nullptr)
        *devices = hub->GetConnectedDevices();

    // Cleared first, so an empty list never shows the texts of an earlier speaker.
    productName = serialText = latestVersion = {};

    if (! devices->empty())
    {
        // Only the first connected speaker feeds the texts.
        const auto& first = devices->front();
        productName = HW::GetProductName (first.deviceCode);
        serialText = first.serialNumber;
        latestVersion = LatestVersion (first.deviceCode);

        // An unsupported code is only logged; the page still shows its texts.
        if (! IsSupported (first.deviceCode))
            DDBG ("Device Not Supported!");
    }

    // A state outside Ready..TooManyDevices updates the texts above but leaves the page as it is.
    if (state < Ready || state > TooManyDevices)
        return;

    // The state is copied into the painter, so a repaint draws the page of this refresh even if
    // the state changes before the next refresh.
    const auto pageState = state;
    SetPagePainter (parts, [this, pageState] (Plexa::LambdaComponent* c, juce::Graphics& g)
    {
        PaintInstructions (g, c->getLocalBounds(), pageState);
    });

    if (parts.statusLabel != nullptr)
    {
        if (state == Ready)
            parts.statusLabel->setText ({}, juce::dontSendNotification);
        else if (state == Recovering)
            parts.statusLabel->setText ("Recovering firmware...", juce::dontSendNotification);
        else if (state == NoDeviceFound)
            parts.statusLabel->setText (noDeviceText, juce::dontSendNotification);
        else if (state == TooManyDevices)
            parts.statusLabel->setText (tooManyText, juce::dontSendNotification);

        parts.statusLabel->setVisible (state == Recovering || state == NoDeviceFound || state == TooManyDevices);
    }

    // The progress parts show only while Recovering and the result parts only on Success or
    // Failure. The headline is picked for either result.
    ShowPageParts (parts, state == Recovering, state == Success || state == Failure, state == Success,
                   state == Success ? "FIRMWARE RECOVERY SUCCESS!" : "FIRMWARE RECOVERY FAILED");
}

void FirmwareRecoveryComponent::PaintInstructions (juce::Graphics& g, juce::Rectangle<int> area, int pageState)
{
    // Ready, NoDeviceFound and TooManyDevices all fall to the default text.
    switch (pageState)
    {
        case Recovering:
            PaintText (g, area, { {
                { "WARNING\n", boldFont, Colours::white },
                { "Do not disconnect the device during the firmware recovery.", regularFont, Colours::grey },
            }, 0.0f });
            return;

        case Success:
            // When the last refresh found no connected speaker, a generic success text is painted
            // without name or serial.
            if (devices->empty())
            {
                PaintText (g, area, { {
                    { "\n\nRecovery was successful! \n Please power cycle the device to complete the process.", regularFont, Colours::grey },
                }, 5.0f });
                return;
            }

            PaintText (g, area, { {
                { "\n\n" + GetFamilyPrefix (devices->front()) + productName + " - Serial Number " + serialText, regularFont, Colours::grey },
                { "\nLatest Firmware Version " + latestVersion, regularFont, Colours::white },
            }, 5.0f });
            return;

        case Failure:
            PaintText (g, area, { {
                { "\nFirmware recovery failed.\nPlease use only USB cable included with your Brisa unit and disconnect any other device "
                  "that could affect the recovery process (e.g. other USB devices, hubs, cable extensions, etc.)\nTry turning the "
                  "speaker off and on again, then retry the firmware recovery process.\nIf the problems perists, please contact "
                  "technical support.", regularFont, Colours::grey },
            }, 5.0f });
            return;

        default:
            PaintText (g, area, { {
                { "This is a Firmware recovery procedure to be used in case your Brisa device is not working properly with the "
                  "front LED lit steady blue. Make sure to connect only that unit to the USB ports and click START RECOVERY.\n\n",
                  regularFont, Colours::grey },
                { "WARNING\n", boldFont, Colours::white },
                { "Disconnect any other Brisa device before starting the firmware recovery.", regularFont, Colours::grey },
            }, 0.0f });
            return;
    }
}

void FirmwareRecoveryComponent::StartRecovery()
{
    // Without a job holder the click does nothing, not even clearing the list.
    if (jobHolder == nullptr)
        return;

    // Emptied before the scan, so the next refresh shows only what the hub reports.
    devices->clear();
    DDBG ("Starting DFU scan for recovery window");

    // The answer arrives later in DeviceDFUNumChanged. With a null hub none arrives, and the page
    // stays as it is.
    if (hub != nullptr)
        hub->RequestGetNumDevicesDFU();
}

void FirmwareRecoveryComponent::DeviceDFUNumChanged (int count)
{
    DDBG ("DFU Scan result, num devices: " + juce::String (count));

    // A count that comes back while a recovery runs (a second click before the first count
    // arrived) must neither replace the running job nor switch the page under it; nor may a late
    // one replace a result page, or start a recovery nobody asked for under its CLOSE button.
    if (state == Recovering || state == Success || state == Failure || jobRunning)
        return;

    // No DFU unit: the status page replaces the instructions and no job starts.
    if (count == 0)
    {
        DDBG ("DFU Scan done: No DFU devices found");
        state = NoDeviceFound;
        RefreshWindow();
        return;
    }

    // Several DFU units: recovery is refused, since the hub cannot know which unit to recover.
    if (count > 1)
    {
        DDBG ("DFU Scan done: Multiple Brisa device in DFU found " + juce::String (count));
        DDBG ("Too many DFU devices found, cancel and alert user");
        state = TooManyDevices;
        RefreshWindow();
        return;
    }

    // A negative count also ends here, with no state change and no log of a result.
    if (count != 1 || jobHolder == nullptr)
        return;

    DDBG ("DFU Scan done: one Brisa device found ");
    // Exactly one unit: the job runs RunRecoveryJob under the shared jobName, and Recovering is
    // passed as its page state.
    StartJob (Recovering, jobName, [this] { return RunRecoveryJob(); });
}

int FirmwareRecoveryComponent::RunRecoveryJob()
{
    DDBG ("Starting firmware upgrade ");
    // The quit block is set before the hub call, so it covers the whole recovery.
    SetQuitBlock (true);

    // A null hub gives false without any request.
    const bool ok = hub != nullptr && hub->RequestFirmwareRecovery();

    // The hub is told the outcome as well as the page.
    if (hub != nullptr)
        hub->SetRecoverySucceeded (ok);

    // EndWork receives the outcome, and its return value becomes the job's result.
    return EndWork (ok);
}

void FirmwareRecoveryComponent::FirmwareProgressChanged (float newProgress)
{
    // For example, 0.25 is logged as "Firmware recovery progress...0.25".
    DDBG ("Firmware recovery progress..." + FormatProgress (newProgress));
    // The base stores and shows the value once the log line is written.
    PageComponent::FirmwareProgressChanged (newProgress);
}

//==============================================================================
FirmwareRecoveryWindow::FirmwareRecoveryWindow (BackgroundJobHolder* holder, DeviceManagerBase* hubToUse)
    : FirmwarePages::Window<FirmwareRecoveryComponent> ("FIRMWARE RECOVERY", holder, hubToUse, {})
{
}

} // namespace Corvane::Products::Calyra::Windows
