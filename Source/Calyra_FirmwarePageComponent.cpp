/*
 * Runs one firmware page's job across two threads. The constructor builds the panel, installs the
 * progress painters and registers with the hub. StartJob locks the controls, starts a 40 ms timer
 * that copies the atomic progress onto the bar, and hands the work to the job holder. The work
 * finishes with EndWork on its own thread, and JobFinished then reports through a SafePointer, so
 * a page that is already deleted is skipped. The hub's reports and the timer share nothing but the
 * atomic progress.
 */
#include "Calyra_FirmwarePageComponent.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Windows::FirmwarePages
{

PageComponent::PageComponent (BackgroundJobHolder* holder, DeviceManagerBase* hubToUse,
                              std::vector<HW::DeviceInfo>& deviceList, Texts pageTexts)
    : jobHolder (holder), hub (hubToUse), devices (&deviceList), texts (pageTexts)
{
    builder = BuildPanel (*this, texts.panelName, texts.owner);
    LogMissingParts (builder.get(), texts.owner);

    regularFont = RegularFont();
    boldFont = BoldFont();
    InstallProgressPainters (Parts (builder.get()));

    if (hub != nullptr)
        hub->AddListener (this);
}

PageComponent::~PageComponent()
{
    // The timer stops and the listener is removed before the builder is released, so no tick
    // reaches the panel after it is gone.
    stopTimer();

    if (hub != nullptr)
        hub->RemoveListener (this);

    builder = nullptr;
}

void PageComponent::FirmwareProgressChanged (float newProgress)
{
    progress = newProgress;
}

void PageComponent::timerCallback()
{
    // For example, progress 0.5 on a 200 px track gives a 100 px bar.
    ShowProgress (Parts (builder.get()), progress.load());
}

void PageComponent::StartJob (int runningState, const juce::String& name, std::function<int()> work)
{
    const Parts parts (builder.get());
    DisableForJob (*this, parts);

    // Without a bar, the progress keeps its last value.
    if (parts.progressBar != nullptr)
        progress = 0.0f;

    state = runningState;
    RefreshWindow();
    startTimer (40);
    // While this is true, Window::closeButtonPressed refuses to close.
    jobRunning = true;

    jobHolder->SetBackgroundJob (std::make_unique<BackgroundJob> (
        name, std::move (work),
        [safeThis = juce::Component::SafePointer<PageComponent> (this)] (int ok)
        {
            // If the page was deleted before the job ends, the result is dropped.
            if (safeThis != nullptr)
                safeThis->JobFinished (ok);
        }));
}

int PageComponent::EndWork (bool ok)
{
    SetQuitBlock (false);
    // The bar is set full, so the timer shows it complete during the pause.
    progress = 1.0f;
    // This sleep blocks the job thread, not the message thread; the default is 1500 ms.
    juce::Thread::sleep (finishPauseMs);
    return ok ? 1 : 0;
}

void PageComponent::JobFinished (int ok)
{
    stopTimer();
    jobRunning = false;
    EnableAfterJob (*this, ok);

    if (onFinished)
        onFinished (ok != 0, ok != 0 ? texts.successText : texts.failureText);
}

void PageComponent::PaintText (juce::Graphics& g, juce::Rectangle<int> area, PageText text)
{
    // The text is kept so that GetPaintedText returns what was drawn last.
    paintedText = std::move (text);
    DrawRuns (g, area, paintedText);
}

void PageComponent::ShowPageParts (const Parts& parts, bool running, bool resultPage, bool success, const juce::String& title)
{
    ShowRunningParts (parts, running);

    // The running parts are updated first in every case; the result parts also need a panel.
    if (! resultPage || builder == nullptr)
        return;

    ShowResultPage (*builder, success, title, [safeThis = juce::Component::SafePointer<PageComponent> (this)]
    {
        if (safeThis != nullptr)
            if (auto* window = safeThis->findParentComponentOfClass<juce::DocumentWindow>())
                window->closeButtonPressed();
    });
}

} // namespace Corvane::Products::Calyra::Windows::FirmwarePages
