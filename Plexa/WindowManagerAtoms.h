#pragma once

// No JUCE here: the X test helpers, which link Xlib themselves, share the list of atoms.

namespace Corvane::Plexa
{

/** The window-manager atoms that JUCE 7.0.5 looks up without creating them (WM_PROTOCOLS,
    _NET_WM_STATE, ...). A window manager creates them; a bare X server has none. */
inline constexpr const char* windowManagerAtomNames[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
};

/**
    Lets a program put windows on an X server that has no window manager (Xvfb, as under
    xvfb-run). Without the atoms above the framework names atom 0 in its first window's
    properties, the server answers BadAtom, and Xlib's default error handler ends the program;
    a window opened before a window manager starts would never learn the protocols either.

    Construct one at the top of main, before the framework opens its display, and keep it until
    main returns: it creates the atoms on a connection of its own and holds that connection open,
    because Xvfb forgets every atom once its last client leaves. It also installs an X error
    handler that reports an error on standard error and goes on, as the framework's own does in
    a stand-alone application (which replaces it with that one); a tool or a test program would
    otherwise keep Xlib's handler, which exits.

    libX11 is loaded by name, as the framework loads it: the programs do not link it. Without
    the library or a display nothing happens, and the framework reports the missing display as
    it always does. Message thread (before any other thread uses X).
*/
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    /** True when the atoms were created and the connection is held. */
    bool IsHoldingDisplay() const noexcept   { return display != nullptr; }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    using CloseDisplay = int (*) (void*);
    CloseDisplay closeDisplay = nullptr;
    void* display = nullptr;
};

} // namespace Corvane::Plexa
