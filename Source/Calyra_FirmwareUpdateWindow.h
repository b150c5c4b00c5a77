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
    The firmware update window's content: the page of its state for the first speaker of the
    window's list, the START button, the progress bar and the result page.

    START runs the upgrade as a background job held by the opener's job holder; the hub reports
    progress on the middleware's thread and the job's end reaches the result callback on the
    message thread. The opener sets the result page (state 2 or 3) and calls RefreshWindow.
*/
class FirmwareUpdateComponent : public FirmwarePages::PageComponent
{
public:
    enum State : int
    {
        Ready = 0,
        Updating = 1,
        Success = 2,
        Failure = 3
    };

    /** Built by the window only; `devices` is the window's own list, of which the first speaker
        is the one updated. The holder and the hub may be null (START then does nothing). */
    FirmwareUpdateComponent (BackgroundJobHolder* holder, DeviceManagerBase* hub, std::vector<HW::DeviceInfo>& devices);

    /** Re-reads the first speaker from the hub's connected speakers and shows the state's page. */
    void RefreshWindow() override;

    /** Empty when the product name already carries the family word, else "Brisa ". */
    static juce::String GetFamilyPrefix (const HW::DeviceInfo& device);

    /** The firmware version this application carries for the device code, or empty. */
    static juce::String GetLatestVersion (int deviceCode);

    /** The name of the job START creates: "Firmware Upgrade" and the serial number. */
    static juce::String JobName (const HW::DeviceInfo& device);

private:
    void StartUpdate();
    int RunUpdateJob (HW::DeviceInfo device);
    void UpdateFirstDeviceFromHub();
    void PaintInstructions (juce::Graphics& g, juce::Rectangle<int> area, int pageState);

    // Texts taken by the last refresh.
    juce::String productName, serialText, currentVersion, latestVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpdateComponent)
};

/**
    The dimmed window that takes the user through one speaker's firmware update. The opener adds
    it to the main view's modal-window collector, which owns it; while the update runs it cannot
    be closed.
*/
class FirmwareUpdateWindow : public FirmwarePages::Window<FirmwareUpdateComponent>
{
public:
    /** Does not show itself. The list is copied; its first speaker is the one updated. */
    FirmwareUpdateWindow (BackgroundJobHolder* holder, DeviceManagerBase* hub, std::vector<HW::DeviceInfo> devices);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpdateWindow)
};

} // namespace Corvane::Products::Calyra::Windows
