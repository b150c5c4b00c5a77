#include "Calyra_MainController.h"

#include <DDBGLogger/DDBGLogger.h>

// Placeholder definitions so the class links; this file is replaced as a whole by its real one.

namespace Corvane::Products::Calyra::Controllers
{

void Main::SetMiniViewModeEnabled (bool)                 { DDBG ("Main: SetMiniViewModeEnabled not built yet"); }
void Main::SetMiniViewFrame (juce::Rectangle<int>)       { DDBG ("Main: SetMiniViewFrame not built yet"); }
void Main::SetMiniViewPivotPoint (juce::Point<int>)      { DDBG ("Main: SetMiniViewPivotPoint not built yet"); }

bool Main::IsWindowMaximised (juce::Component*)          { return false; }

bool Main::IsWindowMaximised (juce::Rectangle<int>, juce::BorderSize<int>, juce::Rectangle<int>)
{
    return false;
}

void Main::mouseDown (const juce::MouseEvent&)           {}
void Main::mouseDrag (const juce::MouseEvent&)           {}
void Main::mouseUp (const juce::MouseEvent&)             {}

void Main::componentMovedOrResized (juce::Component&, bool, bool) {}

} // namespace Corvane::Products::Calyra::Controllers
