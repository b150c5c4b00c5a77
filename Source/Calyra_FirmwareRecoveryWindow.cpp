#include "Calyra_FirmwareRecoveryWindow.h"

#include "Calyra_FirmwarePages.h"
#include "Calyra_SharedData.h"

#include <DDBGLogger/DDBGLogger.h>
#include <ModalWindowCollector.h>

#include <cstdio>

namespace Corvane::Products::Calyra::Windows
{

namespace
{
const char* const panelName = "FirmwareRecovery.xml";
const char* const owner = "FirmwareRecoveryComponent";

const char* const noDeviceText = "No units in DFU mode detected. Please connect a single unit only (front LED lit steady blue) and retry.";
const char* const tooManyText = "More than a single unit in DFU mode detected. Please connect a single unit only (front LED lit steady blue) and retry.";

using namespace FirmwarePages;

void SetQuitBlock (bool block)
{
    if (auto* shared = SharedData::getInstanceWithoutCreating())
        shared->SetQuitApplicationBlock (block);
}

/** The progress as C's "%g" writes it: 0.25 gives "0.25". */
juce::String FormatProgress (float value)
{
    char text[32] = {};
    std::snprintf (text, sizeof (text), "%g", static_cast<double> (value));
    return text;
}
} // namespace

//==============================================================================
FirmwareRecoveryComponent::FirmwareRecoveryComponent (BackgroundJobHolder* holder, DeviceManagerBase* hubToUse,
                                                      std::vector<HW::DeviceInfo>& deviceList)
    : jobHolder (holder), hub (hubToUse), devices (&deviceList)
{
    builder = BuildPanel (*this, panelName, owner);
    LogMissingParts (builder.get(), owner);

    regularFont = RegularFont();
    boldFont = BoldFont();

    const Parts parts (builder.get());
    InstallProgressPainters (parts);

    if (parts.startButton != nullptr)
        parts.startButton->SetClickedFunction ([this] (Plexa::LambdaButton*) { StartRecovery(); });

    if (hub != nullptr)
        hub->AddListener (this);

    RefreshWindow();
}

FirmwareRecoveryComponent::~FirmwareRecoveryComponent()
{
    stopTimer();

    if (hub != nullptr)
        hub->RemoveListener (this);

    builder = nullptr;
}

juce::String FirmwareRecoveryComponent::GetFamilyPrefix (const HW::DeviceInfo& device)
{
    return FamilyPrefixOfName (HW::GetProductName (device.deviceCode));
}

void FirmwareRecoveryComponent::RefreshWindow()
{
    const Parts parts (builder.get());

    if (hub != nullptr)
        *devices = hub->GetConnectedDevices();

    productName = serialText = latestVersion = {};

    if (! devices->empty())
    {
        const auto& first = devices->front();
        productName = HW::GetProductName (first.deviceCode);
        serialText = first.serialNumber;
        latestVersion = LatestVersion (first.deviceCode);

        if (! IsSupported (first.deviceCode))
            DDBG ("Device Not Supported!");
    }

    if (state < Ready || state > TooManyDevices)
        return;

    const auto pageState = state;
    SetPagePainter (parts, [this, pageState] (Plexa::LambdaComponent* c, juce::Graphics& g)
    {
        PaintInstructions (g, c->getLocalBounds(), pageState);
    });

    SetProgressVisible (parts, state == Recovering);

    if (parts.startButton != nullptr)
    {
        parts.startButton->setVisible (state != Recovering);
        parts.startButton->setEnabled (state != Recovering);
    }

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

    if ((state == Success || state == Failure) && builder != nullptr)
    {
        ShowResultPage (*builder, state == Success, state == Success ? "FIRMWARE RECOVERY SUCCESS!" : "FIRMWARE RECOVERY FAILED",
                        [safeThis = juce::Component::SafePointer<FirmwareRecoveryComponent> (this)]
                        {
                            if (safeThis != nullptr)
                                if (auto* window = safeThis->findParentComponentOfClass<FirmwareRecoveryWindow>())
                                    window->closeButtonPressed();
                        });
    }
}

void FirmwareRecoveryComponent::PaintInstructions (juce::Graphics& g, juce::Rectangle<int> area, int pageState)
{
    switch (pageState)
    {
        case Recovering:
            DrawRuns (g, area, {
                { "WARNING\n", boldFont, Colours::white },
                { "Do not disconnect the device during the firmware recovery.", regularFont, Colours::grey },
            }, 0.0f);
            return;

        case Success:
            if (devices->empty())
            {
                DrawRuns (g, area, {
                    { "\n\nRecovery was successful! \n Please power cycle the device to complete the process.", regularFont, Colours::grey },
                }, 5.0f);
                return;
            }

            DrawRuns (g, area, {
                { "\n\n" + GetFamilyPrefix (devices->front()) + productName + " - Serial Number " + serialText, regularFont, Colours::grey },
                { "\nLatest Firmware Version " + latestVersion, regularFont, Colours::white },
            }, 5.0f);
            return;

        case Failure:
            DrawRuns (g, area, {
                { "\nFirmware recovery failed.\nPlease use only USB cable included with your Brisa unit and disconnect any other device "
                  "that could affect the recovery process (e.g. other USB devices, hubs, cable extensions, etc.)\nTry turning the "
                  "speaker off and on again, then retry the firmware recovery process.\nIf the problems perists, please contact "
                  "technical support.", regularFont, Colours::grey },
            }, 5.0f);
            return;

        default:
            DrawRuns (g, area, {
                { "This is a Firmware recovery procedure to be used in case your Brisa device is not working properly with the "
                  "front LED lit steady blue. Make sure to connect only that unit to the USB ports and click START RECOVERY.\n\n",
                  regularFont, Colours::grey },
                { "WARNING\n", boldFont, Colours::white },
                { "Disconnect any other Brisa device before starting the firmware recovery.", regularFont, Colours::grey },
            }, 0.0f);
            return;
    }
}

void FirmwareRecoveryComponent::StartRecovery()
{
    if (jobHolder == nullptr)
        return;

    devices->clear();
    DDBG ("Starting DFU scan for recovery window");

    if (hub != nullptr)
        hub->RequestGetNumDevicesDFU();
}

void FirmwareRecoveryComponent::DeviceDFUNumChanged (int count)
{
    DDBG ("DFU Scan result, num devices: " + juce::String (count));

    // A count that comes back while a recovery runs (a second click before the first count
    // arrived) must neither replace the running job nor switch the page under it.
    if (state == Recovering || jobRunning)
        return;

    if (count == 0)
    {
        DDBG ("DFU Scan done: No DFU devices found");
        state = NoDeviceFound;
        RefreshWindow();
        return;
    }

    if (count > 1)
    {
        DDBG ("DFU Scan done: Multiple Brisa device in DFU found " + juce::String (count));
        DDBG ("Too many DFU devices found, cancel and alert user");
        state = TooManyDevices;
        RefreshWindow();
        return;
    }

    if (count != 1 || jobHolder == nullptr)
        return;

    DDBG ("DFU Scan done: one Brisa device found ");
    const Parts parts (builder.get());

    if (parts.startButton != nullptr)
        parts.startButton->setEnabled (false);

    SetWindowCloseButtonEnabled (*this, false);

    if (parts.progressBar != nullptr)
    {
        progress = 0.0f;
        parts.progressBar->setBounds (parts.progressBar->getX(), parts.progressBar->getY(), 0, parts.progressBar->getHeight());
    }

    state = Recovering;
    RefreshWindow();
    startTimer (40);
    jobRunning = true;

    jobHolder->SetBackgroundJob (std::make_unique<BackgroundJob> (
        jobName,
        [this] { return RunRecoveryJob(); },
        [safeThis = juce::Component::SafePointer<FirmwareRecoveryComponent> (this)] (int ok)
        {
            if (safeThis != nullptr)
                safeThis->RecoveryFinished (ok);
        }));
}

int FirmwareRecoveryComponent::RunRecoveryJob()
{
    DDBG ("Starting firmware upgrade ");
    SetQuitBlock (true);

    const bool ok = hub != nullptr && hub->RequestFirmwareRecovery();

    if (hub != nullptr)
        hub->SetRecoverySucceeded (ok);

    SetQuitBlock (false);
    progress = 1.0f;
    juce::Thread::sleep (finishPauseMs);
    return ok ? 1 : 0;
}

void FirmwareRecoveryComponent::RecoveryFinished (int ok)
{
    stopTimer();
    jobRunning = false;
    DDBG ("Finished firmware upgrade with exit status " + juce::String (ok));
    SetWindowCloseButtonEnabled (*this, true);

    const juce::String text (ok != 0 ? "Firmware Recovery Success." : "Firmware Recovery Failure.");

    if (onFinished)
        onFinished (ok != 0, text);
}

void FirmwareRecoveryComponent::FirmwareProgressChanged (float newProgress)
{
    DDBG ("Firmware recovery progress..." + FormatProgress (newProgress));
    progress = newProgress;
}

void FirmwareRecoveryComponent::timerCallback()
{
    ShowProgress (Parts (builder.get()), progress.load());
}

//==============================================================================
FirmwareRecoveryWindow::FirmwareRecoveryWindow (BackgroundJobHolder* holder, DeviceManagerBase* hubToUse)
    : Plexa::DimmedWindow ("FIRMWARE RECOVERY", juce::Colour (backgroundColour), juce::DocumentWindow::closeButton),
      hub (hubToUse)
{
    component = std::make_unique<FirmwareRecoveryComponent> (holder, hub, devices);

    setUsingNativeTitleBar (false);
    setTitleBarHeight (titleBarHeight);
    setContentNonOwned (component.get(), true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    setResizeLimits (10, 10, 1000, 1000);
}

FirmwareRecoveryWindow::~FirmwareRecoveryWindow()
{
    if (hub != nullptr)
        hub->RemoveListener (component.get());

    clearContentComponent();
    devices.clear();
    onClose = nullptr;
    component = nullptr;
}

void FirmwareRecoveryWindow::SetResultCallback (FirmwareRecoveryComponent::ResultCallback callback)
{
    component->SetResultCallback (std::move (callback));
}

void FirmwareRecoveryWindow::closeButtonPressed()
{
    // The job works on this window's component until it reports back.
    if (component->IsJobRunning())
    {
        DDBG ("FirmwareRecoveryWindow: the recovery is running, the window stays open");
        return;
    }

    if (onClose)
        onClose();

    // Removing the window from its collector deletes it: nothing of it is touched afterwards.
    if (auto* collector = Plexa::ModalWindowCollector::FindInParents (this))
        collector->RemoveModalWindow (this);
}

} // namespace Corvane::Products::Calyra::Windows
