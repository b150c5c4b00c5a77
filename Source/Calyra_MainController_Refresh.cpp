#include "Calyra_MainController.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

void Main::RefreshView()   { DDBG ("Refreshing MainView"); }

} // namespace Corvane::Products::Calyra::Controllers
