#include "Calyra_MainController.h"

#include <DDBGLogger/DDBGLogger.h>

// Placeholder definitions so the class links; this file is replaced as a whole by its real one.

namespace Corvane::Products::Calyra::Controllers
{

void Main::WidgetValueChanged (juce::Identifier widgetId, juce::Component*, juce::var newValue)
{
    LogWidgetValue ("Main: Received WidgetValueChanged: ", widgetId, newValue);
}

void Main::SliderDragStarted (juce::Slider*)    { DDBG ("Main: SliderDragStarted not built yet"); }
void Main::SliderDragEnded (juce::Slider*)      { DDBG ("Main: SliderDragEnded not built yet"); }
void Main::OpenSettingsWindow (juce::Component*) { DDBG ("Main: OpenSettingsWindow not built yet"); }

} // namespace Corvane::Products::Calyra::Controllers
