#include "ApplicationMain.h"

#include "WindowManagerAtoms.h"

namespace Corvane::Plexa
{

int RunApplication (int argc, char* argv[], juce::JUCEApplicationBase* (*create)())
{
    // Outlives the framework's connection to the display, which main below opens and closes.
    const WindowManagerAtoms windowManagerAtoms;
    juce::JUCEApplicationBase::createInstance = create;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}

} // namespace Corvane::Plexa
