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
    The firmware recovery window's content. START RECOVERY asks the hub how many speakers wait in
    boot mode; with exactly one it runs the recovery as a background job held by the opener's job
    holder, with a progress bar, and the job's end reaches the result callback. Zero or several
    speakers give a status line and no job. A count that arrives while a recovery runs is only
    logged: the running recovery is never cut off.

    Message thread, except FirmwareProgressChanged (the middleware's thread).
*/
class FirmwareRecoveryComponent : public juce::Component,
                                  private juce::Timer,
                                  public DeviceManagerBase::DeviceManagerBaseListener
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

    using ResultCallback = std::function<void (bool success, juce::String text)>;

    /** Built by the window only; `devices` is the window's list, refilled from the hub's
        connected speakers at every refresh. */
    FirmwareRecoveryComponent (BackgroundJobHolder* holder, DeviceManagerBase* hub, std::vector<HW::DeviceInfo>& devices);
    ~FirmwareRecoveryComponent() override;

    /** Takes the hub's connected speakers and shows the state's page. */
    void RefreshWindow();

    /** START RECOVERY: asks the hub for the boot-mode count. */
    void StartRecovery();

    void SetResultCallback (ResultCallback callback)   { onFinished = std::move (callback); }

    void SetState (int newState) noexcept   { state = newState; }
    int GetState() const noexcept           { return state; }

    float GetProgress() const noexcept      { return progress.load(); }

    /** Logs and stores the progress (0 to 1); any thread. */
    void FirmwareProgressChanged (float newProgress) override;

    /** The boot-mode count, posted by the hub on the message thread. */
    void DeviceDFUNumChanged (int count) override;

    /** Empty when the product name already carries the family word, else "Brisa ". */
    static juce::String GetFamilyPrefix (const HW::DeviceInfo& device);

    /** Called with the job's outcome and "Firmware Recovery Success." or "Firmware Recovery Failure.". */
    ResultCallback onFinished;

    static constexpr const char* jobName = "Firmware Recovery";

    /** The pause after the request before the job reports back; tests shorten it. */
    void SetFinishPauseMs (int milliseconds) noexcept   { finishPauseMs = milliseconds; }

    PlexaLayout::Interface::Builder* GetBuilder() const noexcept   { return builder.get(); }

private:
    void timerCallback() override;
    int RunRecoveryJob();
    void RecoveryFinished (int ok);
    void PaintInstructions (juce::Graphics& g, juce::Rectangle<int> area, int pageState);

    std::unique_ptr<PlexaLayout::Interface::Builder> builder;
    BackgroundJobHolder* jobHolder = nullptr;
    DeviceManagerBase* hub = nullptr;
    std::vector<HW::DeviceInfo>* devices = nullptr;
    std::atomic<float> progress { 0.0f };
    int state = Ready;
    juce::Font regularFont, boldFont;

    // Texts taken by the last refresh.
    juce::String productName, serialText, latestVersion;
    int finishPauseMs = 1500;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareRecoveryComponent)
};

/**
    The dimmed window that recovers a speaker waiting in boot mode. The opener adds it to the main
    view's modal-window collector, which owns it; while the recovery runs it cannot be closed.
*/
class FirmwareRecoveryWindow : public Plexa::DimmedWindow
{
public:
    /** Does not show itself; the device list starts empty. */
    FirmwareRecoveryWindow (BackgroundJobHolder* holder, DeviceManagerBase* hub);
    ~FirmwareRecoveryWindow() override;

    void SetCloseCallback (std::function<void()> callback)   { onClose = std::move (callback); }
    void SetResultCallback (FirmwareRecoveryComponent::ResultCallback callback);

    /** Runs the close callback, then leaves the collector, which deletes this window. */
    void closeButtonPressed() override;

    FirmwareRecoveryComponent& GetComponent() noexcept                  { return *component; }
    const std::vector<HW::DeviceInfo>& GetDevices() const noexcept      { return devices; }

    /** Run when the user closes the window, before it goes. */
    std::function<void()> onClose;

    static constexpr juce::uint32 backgroundColour = 0xff1b1b1b;
    static constexpr int titleBarHeight = 50;

private:
    std::unique_ptr<FirmwareRecoveryComponent> component;
    std::vector<HW::DeviceInfo> devices;
    DeviceManagerBase* hub = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareRecoveryWindow)
};

} // namespace Corvane::Products::Calyra::Windows
