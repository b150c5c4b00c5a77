#include "Calyra_Application.h"

START_JUCE_APPLICATION (Corvane::Products::Calyra::CalyraApplication)
