/*
 * Builds the firmware update page for the first speaker in the window's own device list. The
 * constructor links the start button to StartUpdate, which copies that speaker and starts a
 * background job. The job calls the hub's upgrade and reports a zero result as success.
 * RefreshWindow first refreshes the first speaker from the hub's connected devices by serial
 * number, then takes its texts and installs a painter for the current state. The result pages
 * re-read the speaker's version while painting, so they can show firmware the speaker reports
 * after a restart.
 */
#include "Calyra_FirmwareUpdateWindow.h"

#include "Calyra_FirmwarePages.h"
#include "Calyra_SharedData.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Windows
{

namespace
{
namespace UpdatePage
{
// Layout file and owner name, passed with the result texts to the PageComponent base.
const char* const panelName = "FirmwareUpdate.xml";
const char* const owner = "FirmwareUpdateComponent";
} // namespace UpdatePage

using namespace FirmwarePages;

juce::String FirmwareFolderPath()
{
    // Without a SharedData instance the path is empty; it is used only for logging.
    auto* shared = SharedData::getInstanceWithoutCreating();
    return shared != nullptr ? shared->GetFirmwareFolder().getFullPathName() : juce::String();
}
} // namespace

//==============================================================================
FirmwareUpdateComponent::FirmwareUpdateComponent (BackgroundJobHolder* holder, DeviceManagerBase* hubToUse,
                                                  std::vector<HW::DeviceInfo>& deviceList)
    : PageComponent (holder, hubToUse, deviceList,
                     { UpdatePage::panelName, UpdatePage::owner, "Firmware Upgrade Success.", "Firmware Upgrade Failure." })
{
    // Only wired when the layout has a start button.
    if (auto* start = Parts (builder.get()).startButton)
        start->SetClickedFunction ([this] (Plexa::LambdaButton*) { StartUpdate(); });

    RefreshWindow();
}

juce::String FirmwareUpdateComponent::GetFamilyPrefix (const HW::DeviceInfo& device)
{
    return FamilyPrefixOfName (HW::GetProductName (device.deviceCode));
}

juce::String FirmwareUpdateComponent::GetLatestVersion (int deviceCode)
{
    return LatestVersion (deviceCode);
}

juce::String FirmwareUpdateComponent::JobName (const HW::DeviceInfo& device)
{
    // No separator is added: serial "A123" gives "Firmware UpgradeA123".
    return "Firmware Upgrade" + juce::String (device.serialNumber);
}

void FirmwareUpdateComponent::UpdateFirstDeviceFromHub()
{
    // With no hub or no speaker the list is left unchanged.
    if (hub == nullptr || devices->empty())
        return;

    auto& first = devices->front();

    // Every match is taken: the speaker may have come back with a new firmware version.
    for (const auto& connected : hub->GetConnectedDevices())
    {
        // Speakers are matched by serial number. When several match, the last one's values win.
        if (connected.serialNumber == first.serialNumber)
        {
            first.deviceCode = connected.deviceCode;
            first.serialNumber = connected.serialNumber;
            first.fwVersion = connected.fwVersion;
        }
    }
}

void FirmwareUpdateComponent::RefreshWindow()
{
    const Parts parts (builder.get());
    UpdateFirstDeviceFromHub();

    // Without a speaker the page shows empty texts (the opener always passes one).
    productName = serialText = currentVersion = latestVersion = {};

    if (! devices->empty())
    {
        const auto& first = devices->front();
        productName = HW::GetProductName (first.deviceCode);
        serialText = first.serialNumber;
        currentVersion = first.fwVersion.text;
        latestVersion = LatestVersion (first.deviceCode);

        if (! IsSupported (first.deviceCode))
            DDBG ("Device Not Supported!");
    }

    // A state outside Ready..Failure updates the texts but leaves the page as it is.
    if (state < Ready || state > Failure)
        return;

    // The state is copied so a later repaint draws the page of this refresh.
    const auto pageState = state;
    SetPagePainter (parts, [this, pageState] (Plexa::LambdaComponent* c, juce::Graphics& g)
    {
        PaintInstructions (g, c->getLocalBounds(), pageState);
    });

    if (parts.statusLabel != nullptr)
        parts.statusLabel->setVisible (state == Updating);

    // Progress parts show while Updating and result parts on Success or Failure. The success flag
    // picks the headline.
    ShowPageParts (parts, state == Updating, state == Success || state == Failure, state == Success,
                   state == Success ? "FIRMWARE IS UP TO DATE" : "FIRMWARE UPDATE FAILED");
}

void FirmwareUpdateComponent::PaintInstructions (juce::Graphics& g, juce::Rectangle<int> area, int pageState)
{
    // A 10-point copy used for the device block at the bottom of the page.
    const auto regular10 = regularFont.withPointHeight (10.0f);
    // With no speaker the prefix is empty instead of reading a missing entry.
    const auto prefix = devices->empty() ? juce::String() : GetFamilyPrefix (devices->front());

    if (pageState == Ready || pageState == Updating)
    {
        // The bold style stays on the bold font afterwards, as it always has.
        boldFont.setBold (true);
        // Ready warns about other devices; Updating warns not to disconnect.
        const auto* notice = pageState == Ready ? "Disconnect any other Brisa Device before starting the firmware update."
                                                : "Do not disconnect the device during the firmware update.";
        PaintText (g, area, { {
            { "In order to use this device with ", regularFont, Colours::grey },
            { "CALYRA", boldFont, Colours::white },
            { juce::String (juce::CharPointer_UTF8 ("\xe2\x84\xa2")), juce::Font (12.0f), Colours::white },
            { "  software\na firmware update is needed.\n\n", regularFont, Colours::grey },
            { "WARNING\n", boldFont, Colours::white },
            { notice, regularFont, Colours::grey },
            { "\n\n\nDEVICE\n" + prefix + productName + " - Serial Number " + serialText + "\n", regular10, Colours::grey },
            { "Firmware Version " + currentVersion + "\n", regular10, Colours::grey },
            { "Latest Version " + latestVersion, regular10, Colours::white },
        }, 0.0f });
        return;
    }

    // The result pages read the version again: the speaker may have restarted with its new firmware.
    UpdateFirstDeviceFromHub();
    // The version comes from the refreshed entry, not from currentVersion, which holds the value
    // of the last refresh.
    const auto version = devices->empty() ? juce::String() : devices->front().fwVersion.text;
    // Only the success page adds the family prefix, and the version is coloured green or red by
    // the outcome.
    const bool success = pageState == Success;

    PaintText (g, area, { {
        { "\nDEVICE\n" + (success ? prefix : juce::String()) + productName + " - Serial Number " + serialText + "\n", regularFont, Colours::grey },
        { "Firmware Version " + version + "\n", regularFont, success ? Colours::success : Colours::failure },
        { "Latest Version " + latestVersion, regularFont, Colours::white },
    }, 5.0f });
}

void FirmwareUpdateComponent::StartUpdate()
{
    // START does nothing without a job holder or a speaker.
    if (jobHolder == nullptr || devices->empty())
        return;

    // Copied so the job upgrades the speaker as it was at the click, even though later refreshes
    // rewrite the list's first entry.
    const auto device = devices->front();
    StartJob (Updating, JobName (device), [this, device] { return RunUpdateJob (device); });
}

int FirmwareUpdateComponent::RunUpdateJob (HW::DeviceInfo device)
{
    DDBG ("Starting firmware upgrade " + juce::String (device.serialNumber));
    DDBG ("Full Path Name: " + FirmwareFolderPath());

    SetQuitBlock (true);
    // A null hub counts as result 1, which means failure; only 0 means success.
    const auto result = hub != nullptr ? hub->RequestFirmwareUpgrade (device) : 1;
    // EndWork receives the outcome, and its return value becomes the job's result.
    return EndWork (result == 0);
}

//==============================================================================
FirmwareUpdateWindow::FirmwareUpdateWindow (BackgroundJobHolder* holder, DeviceManagerBase* hubToUse, std::vector<HW::DeviceInfo> deviceList)
    : FirmwarePages::Window<FirmwareUpdateComponent> ("FIRMWARE UPDATE", holder, hubToUse, std::move (deviceList))
{
}

} // namespace Corvane::Products::Calyra::Windows
