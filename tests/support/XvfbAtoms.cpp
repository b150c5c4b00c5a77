// Test programs put windows on a bare X server (Xvfb) from fixtures that run before any test
// body, so the window-manager atoms are made here, before main, and the connection that holds
// them stays open until the program ends (see WindowManagerAtoms).
//
// Its lenient X error handler matters to the tests too: test programs share one X server, and
// the framework looks at windows that other test programs may have just destroyed (BadWindow on
// a tree or property query); with Xlib's own handler a test could die of another's window.

#include <WindowManagerAtoms.h>

namespace
{
const Corvane::Plexa::WindowManagerAtoms windowManagerAtomsForTests;
} // namespace
