#pragma once

#include "Calyra_BackgroundJob.h"
#include "Calyra_DeviceManagerBase.h"

#include <DimmedWindow.h>
#include <Interface/Builder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Corvane::Products::Calyra::Windows
{

/**
    The firmware update window's content: the page of its state for the first speaker of the
    window's list, the START button, the progress bar and the result page.

    START runs the upgrade as a background job held by the opener's job holder; the hub reports
    progress on the middleware's thread (only stored here, drawn by a 40 ms timer) and the job's
    end reaches the result callback on the message thread. The opener sets the result page (state
    2 or 3) and calls RefreshWindow. Message thread, except FirmwareProgressChanged.
*/
class FirmwareUpdateComponent : public juce::Component,
                                private juce::Timer,
                                public DeviceManagerBase::DeviceManagerBaseListener
{
public:
    enum State : int
    {
        Ready = 0,
        Updating = 1,
        Success = 2,
        Failure = 3
    };

    using ResultCallback = std::function<void (bool success, juce::String text)>;

    /** Built by the window only; `devices` is the window's own list, of which the first speaker
        is the one updated. The holder and the hub may be null (START then does nothing). */
    FirmwareUpdateComponent (BackgroundJobHolder* holder, DeviceManagerBase* hub, std::vector<HW::DeviceInfo>& devices);
    ~FirmwareUpdateComponent() override;

    /** Re-reads the first speaker from the hub's connected speakers and shows the state's page. */
    void RefreshWindow();

    void SetResultCallback (ResultCallback callback)   { onFinished = std::move (callback); }

    /** The page shown; the opener sets Success or Failure once the job has reported. */
    void SetState (int newState) noexcept   { state = newState; }
    int GetState() const noexcept           { return state; }

    float GetProgress() const noexcept      { return progress.load(); }

    /** Stores the progress (0 to 1); any thread. */
    void FirmwareProgressChanged (float newProgress) override;

    /** Empty when the product name already carries the family word, else "Brisa ". */
    static juce::String GetFamilyPrefix (const HW::DeviceInfo& device);

    /** The firmware version this application carries for the device code, or empty. */
    static juce::String GetLatestVersion (int deviceCode);

    /** Called with the job's outcome and "Firmware Upgrade Success." or "Firmware Upgrade Failure.". */
    ResultCallback onFinished;

    /** The name of the job START creates: "Firmware Upgrade" and the serial number. */
    static juce::String JobName (const HW::DeviceInfo& device);

    /** The pause after the request before the job reports back; tests shorten it. */
    void SetFinishPauseMs (int milliseconds) noexcept   { finishPauseMs = milliseconds; }

    PlexaLayout::Interface::Builder* GetBuilder() const noexcept   { return builder.get(); }

private:
    void timerCallback() override;
    void StartUpdate();
    int RunUpdateJob (HW::DeviceInfo device);
    void UpdateFinished (int ok);
    void UpdateFirstDeviceFromHub();
    void PaintInstructions (juce::Graphics& g, juce::Rectangle<int> area, int pageState);

    std::unique_ptr<PlexaLayout::Interface::Builder> builder;
    BackgroundJobHolder* jobHolder = nullptr;
    DeviceManagerBase* hub = nullptr;
    std::vector<HW::DeviceInfo>* devices = nullptr;
    std::atomic<float> progress { 0.0f };
    int state = Ready;
    juce::Font regularFont, boldFont;

    // Texts taken by the last refresh.
    juce::String productName, serialText, currentVersion, latestVersion;
    int finishPauseMs = 1500;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpdateComponent)
};

/**
    The dimmed window that takes the user through one speaker's firmware update. The opener adds
    it to the main view's modal-window collector, which owns it; while the update runs it cannot
    be closed.
*/
class FirmwareUpdateWindow : public Plexa::DimmedWindow
{
public:
    /** Does not show itself. The list is copied; its first speaker is the one updated. */
    FirmwareUpdateWindow (BackgroundJobHolder* holder, DeviceManagerBase* hub, std::vector<HW::DeviceInfo> devices);
    ~FirmwareUpdateWindow() override;

    void SetCloseCallback (std::function<void()> callback)   { onClose = std::move (callback); }
    void SetResultCallback (FirmwareUpdateComponent::ResultCallback callback);

    /** Runs the close callback, then leaves the collector, which deletes this window. */
    void closeButtonPressed() override;

    FirmwareUpdateComponent& GetComponent() noexcept                    { return *component; }
    const std::vector<HW::DeviceInfo>& GetDevices() const noexcept      { return devices; }

    /** Run when the user closes the window, before it goes. */
    std::function<void()> onClose;

    static constexpr juce::uint32 backgroundColour = 0xff1b1b1b;
    static constexpr int titleBarHeight = 50;

private:
    std::unique_ptr<FirmwareUpdateComponent> component;
    std::vector<HW::DeviceInfo> devices;
    DeviceManagerBase* hub = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpdateWindow)
};

} // namespace Corvane::Products::Calyra::Windows
