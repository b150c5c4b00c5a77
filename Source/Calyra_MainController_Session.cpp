#include "Calyra_MainController.h"

#include <DDBGLogger/DDBGLogger.h>

// Placeholder definitions so the class links; this file is replaced as a whole by its real one.

namespace Corvane::Products::Calyra::Controllers
{

juce::ValueTree Main::SerializeSession()                 { return {}; }
void Main::DeserializeSession (const juce::ValueTree&)   { DDBG ("Main: DeserializeSession not built yet"); }
void Main::SaveSession()                                 { DDBG ("Main: SaveSession not built yet"); }
void Main::LoadSession()                                 { DDBG ("Main: LoadSession not built yet"); }

} // namespace Corvane::Products::Calyra::Controllers
