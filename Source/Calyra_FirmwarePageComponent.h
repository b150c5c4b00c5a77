#pragma once

#include "Calyra_BackgroundJob.h"
#include "Calyra_DeviceManagerBase.h"
#include "Calyra_FirmwarePages.h"

#include <Interface/Builder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Corvane::Products::Calyra::Windows::FirmwarePages
{

/**
    What the firmware update and recovery pages share: the panel with its progress track and bar,
    the job holder and hub they work with, the window's device list, the page state, the progress
    (stored by the hub's reports on the middleware's thread, drawn by a 40 ms timer), and the life
    of one background job from its start to the result callback on the message thread.

    A subclass builds its page in RefreshWindow and calls RefreshWindow at the end of its constructor.
*/
class PageComponent : public juce::Component,
                      private juce::Timer,
                      public DeviceManagerBase::DeviceManagerBaseListener
{
public:
    using ResultCallback = std::function<void (bool success, juce::String text)>;

    ~PageComponent() override;

    /** Shows the page of the current state. */
    virtual void RefreshWindow() = 0;

    void SetResultCallback (ResultCallback callback)   { onFinished = std::move (callback); }

    /** The page shown; the opener sets the result page once the job has reported. */
    void SetState (int newState) noexcept   { state = newState; }
    int GetState() const noexcept           { return state; }

    float GetProgress() const noexcept      { return progress.load(); }

    /** True from the start of the job until its end has been reported; the window stays open meanwhile. */
    bool IsJobRunning() const noexcept      { return jobRunning; }

    /** Stores the progress (0 to 1); any thread. */
    void FirmwareProgressChanged (float newProgress) override;

    /** The pause after the request before the job reports back; tests shorten it. */
    void SetFinishPauseMs (int milliseconds) noexcept   { finishPauseMs = milliseconds; }

    PlexaLayout::Interface::Builder* GetBuilder() const noexcept   { return builder.get(); }

    /** The text the page's painter drew last (empty before the first paint): what a person reads
        on the page, for checks that do not go through pixels. */
    const PageText& GetPaintedText() const noexcept   { return paintedText; }

    /** Called with the job's outcome and its result text. */
    ResultCallback onFinished;

protected:
    struct Texts
    {
        const char* panelName;
        const char* owner;
        const char* successText;
        const char* failureText;
    };

    PageComponent (BackgroundJobHolder* holder, DeviceManagerBase* hub, std::vector<HW::DeviceInfo>& devices, Texts texts);

    /** Disables the button and the window's close button, empties the bar, shows the running page
        and hands a job of that name to the holder; its result reaches the result callback. */
    void StartJob (int runningState, const juce::String& name, std::function<int()> work);

    /** The end of a job's work on its thread: the quit block lifted, the bar full, the pause; 1 or 0. */
    int EndWork (bool ok);

    /** On the message thread: the timer stopped, the close button enabled, the result callback. */
    void JobFinished (int ok);

    /** The page's parts: the button and the progress shown for a running page, hidden otherwise;
        on a result page also the icon, the title and the button that closes the window. */
    void ShowPageParts (const Parts& parts, bool running, bool resultPage, bool success, const juce::String& title);

    /** Draws the page text into the area and keeps it as the painted text. */
    void PaintText (juce::Graphics& g, juce::Rectangle<int> area, PageText text);

    std::unique_ptr<PlexaLayout::Interface::Builder> builder;
    BackgroundJobHolder* jobHolder = nullptr;
    DeviceManagerBase* hub = nullptr;
    std::vector<HW::DeviceInfo>* devices = nullptr;
    std::atomic<float> progress { 0.0f };
    int state = 0;
    bool jobRunning = false;
    juce::Font regularFont, boldFont;
    int finishPauseMs = 1500;

private:
    void timerCallback() override;

    Texts texts;
    PageText paintedText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageComponent)
};

} // namespace Corvane::Products::Calyra::Windows::FirmwarePages
