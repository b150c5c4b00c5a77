#pragma once

#include <juce_events/juce_events.h>

namespace Corvane::Plexa
{

/** What START_JUCE_APPLICATION's main does, with the window-manager atoms made first (see
    WindowManagerAtoms), so that the application's windows behave as under a window manager on a
    bare X server too. `create` makes the application object. */
int RunApplication (int argc, char* argv[], juce::JUCEApplicationBase* (*create)());

} // namespace Corvane::Plexa

/** In place of START_JUCE_APPLICATION (AppClass). */
#define PLEXA_START_APPLICATION(AppClass)                                                       \
    JUCE_CREATE_APPLICATION_DEFINE (AppClass)                                                   \
    extern "C" int main (int argc, char* argv[])                                                \
    {                                                                                           \
        return Corvane::Plexa::RunApplication (argc, argv, &juce_CreateApplication);            \
    }
