#pragma once

// Finding the application's windows on an X server and reading their pixels: shared by the
// application tests' X11 helper and the start-up benchmark.

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace calyra::x11
{

/** Windows come and go while they are looked at: a request about a window that has just gone (or
    is not viewable yet) answers with an error, which must not end the program. */
void IgnoreErrors();

/** The window's WM_NAME bytes, or nothing. */
std::string WindowTitle (Display* display, Window window);

/** The mapped windows with this title, in tree order. */
std::vector<Window> FindWindows (Display* display, const std::string& title);

/** Creates the window-manager atoms JUCE 7.0.5 only looks up (a bare Xvfb has none of them). */
void CreateWindowManagerAtoms (Display* display);

/** Asks the window to close, as a title-bar button does (WM_DELETE_WINDOW). */
void RequestClose (Display* display, Window window);

/** The pixel at the point as 0xRRGGBB, or -1 when it cannot be read. */
long PixelAt (Display* display, Window window, int x, int y);

} // namespace calyra::x11
