#pragma once

#include "Calyra_BackgroundJob.h"
#include "Calyra_DeviceManagerBase.h"
#include "Calyra_FirmwarePageComponent.h"
#include "Calyra_FirmwarePages.h"

#include <Interface/Builder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace Corvane::Products::Calyra::Windows
{

/**
    The firmware recovery window's content. START RECOVERY asks the hub how many speakers wait in
    boot mode; with exactly one it runs the recovery as a background job held by the opener's job
    holder, with a progress bar, and the job's end reaches the result callback. Zero or several
    speakers give a status line and no job. A count that arrives while a recovery runs, or once a
    result page shows, is only logged: the running recovery is never cut off, and the result stays
    until the user closes the window.
*/
class FirmwareRecoveryComponent : public FirmwarePages::PageComponent
{
public:
    enum State : int
    {
        Ready = 0,
        Recovering = 1,
        Success = 2,
        Failure = 3,
        NoDeviceFound = 4,
        TooManyDevices = 5
    };

    /** Built by the window only; `devices` is the window's list, refilled from the hub's
        connected speakers at every refresh. */
    FirmwareRecoveryComponent (BackgroundJobHolder* holder, DeviceManagerBase* hub, std::vector<HW::DeviceInfo>& devices);

    /** Takes the hub's connected speakers and shows the state's page. */
    void RefreshWindow() override;

    /** START RECOVERY: asks the hub for the boot-mode count. */
    void StartRecovery();

    /** Logs and stores the progress (0 to 1); any thread. */
    void FirmwareProgressChanged (float newProgress) override;

    /** The boot-mode count, posted by the hub on the message thread. */
    void DeviceDFUNumChanged (int count) override;

    /** Empty when the product name already carries the family word, else "Brisa ". */
    static juce::String GetFamilyPrefix (const HW::DeviceInfo& device);

    static constexpr const char* jobName = "Firmware Recovery";

private:
    int RunRecoveryJob();
    void PaintInstructions (juce::Graphics& g, juce::Rectangle<int> area, int pageState);

    // Texts taken by the last refresh.
    juce::String productName, serialText, latestVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareRecoveryComponent)
};

/**
    The dimmed window that recovers a speaker waiting in boot mode. The opener adds it to the main
    view's modal-window collector, which owns it; while the recovery runs it cannot be closed.
*/
class FirmwareRecoveryWindow : public FirmwarePages::Window<FirmwareRecoveryComponent>
{
public:
    /** Does not show itself. The device list starts empty. */
    FirmwareRecoveryWindow (BackgroundJobHolder* holder, DeviceManagerBase* hub);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareRecoveryWindow)
};

} // namespace Corvane::Products::Calyra::Windows
