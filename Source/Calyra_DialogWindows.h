#pragma once

#include "Calyra_WizardStyle.h"

#include <Interface/Builder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Corvane::Products::Calyra::Windows::DialogWindows
{

/** What the dialogs share: their panels, fonts, window set-up and closing. Message thread. */

/** Builds the panel on the component with the shared resources and image loader; null, with a log
    line, when the panel is missing. */
std::unique_ptr<PlexaLayout::Interface::Builder> BuildPanel (juce::Component& parent, const juce::String& panelName,
                                                              const juce::String& owner);

/** A font of the shared font cache at the point height, as the wizard's. */
using GUIHelpers::SharedFont;

/** A dialog without a native title bar, its content not owned and fitted, not resizable,
    centred at its size, limits 10 x 10 to 1000 x 1000. */
void ConfigureDialogWindow (juce::DocumentWindow& window, juce::Component& content, int titleBarHeight);

/** Runs the close callback, then removes the window from the collector above it, which deletes
    it: nothing of the window may be touched afterwards. */
void CloseDialogWindow (juce::DocumentWindow& window, const std::function<void()>& onClose);

} // namespace Corvane::Products::Calyra::Windows::DialogWindows
