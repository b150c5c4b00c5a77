/*
 * Starts the program with the Calyra application class as its entry point.
 */
#include "Calyra_Application.h"

#include <ApplicationMain.h>

PLEXA_START_APPLICATION (Corvane::Products::Calyra::CalyraApplication)
