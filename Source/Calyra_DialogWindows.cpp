/*
 * Shared helpers for dialog windows. They build a named panel through the shared data's panel
 * builder, set up a document window around content it does not own, and close a window by running
 * its callback and then removing it from the nearest modal window collector.
 */
#include "Calyra_DialogWindows.h"

#include "Calyra_SharedData.h"

#include <DDBGLogger/DDBGLogger.h>
#include <ModalWindowCollector.h>

namespace Corvane::Products::Calyra::Windows::DialogWindows
{

std::unique_ptr<PlexaLayout::Interface::Builder> BuildPanel (juce::Component& parent, const juce::String& panelName,
                                                              const juce::String& owner)
{
    auto* shared = SharedData::getInstanceWithoutCreating();
    // Without a shared data instance no builder is made, so the missing-panel branch logs and
    // returns null.
    auto builder = shared != nullptr ? shared->CreatePanelBuilder (&parent, panelName) : nullptr;

    if (builder == nullptr)
    {
        DDBG (owner + ": ERROR: no panel " + panelName);
        return nullptr;
    }

    builder->SetImageLoader (shared->GetImageLoader());
    builder->Build();
    return builder;
}

void ConfigureDialogWindow (juce::DocumentWindow& window, juce::Component& content, int titleBarHeight)
{
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (titleBarHeight);
    window.setContentNonOwned (&content, true);
    window.setResizable (false, false);
    // setContentNonOwned with resize-to-fit has just sized the window to its content, so this
    // centres it at that size.
    window.centreWithSize (window.getWidth(), window.getHeight());
    window.setResizeLimits (10, 10, 1000, 1000);
}

void CloseDialogWindow (juce::DocumentWindow& window, const std::function<void()>& onClose)
{
    if (onClose)
        onClose();

    if (auto* collector = Plexa::ModalWindowCollector::FindInParents (&window))
        collector->RemoveModalWindow (&window);
}

} // namespace Corvane::Products::Calyra::Windows::DialogWindows
