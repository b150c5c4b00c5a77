// JUCE 7.0.5 reads window-manager properties through atoms it only looks up (never creates), and
// on a bare X server without a window manager (Xvfb in the tests) those atoms do not exist: the
// first window put on the desktop then fails with BadAtom and the program exits. Creating the
// atoms before the framework connects makes the server behave like one with a window manager
// that has not set anything yet. The private connection stays open until the program ends (Xvfb
// resets itself, forgetting every atom, when its last client disconnects) and is closed then.
//
// The framework installs its X error handler (which ignores errors) only in a stand-alone
// application; a test program keeps Xlib's default one, which exits on any error. Test programs
// share one X server, and the framework looks at windows that other test programs may have just
// destroyed (BadWindow on a tree or property query), so a test could die of another's window.
// The same lenient handler is installed here, reporting each error on standard error.

#include <dlfcn.h>

#include <cstdio>
#include <initializer_list>

namespace
{
// The leading members of Xlib's XErrorEvent, which this file does not include.
struct XErrorEventHead
{
    int type;
    void* display;
    unsigned long resourceId;
    unsigned long serial;
    unsigned char errorCode, requestCode, minorCode;
};

int ReportXError (void*, XErrorEventHead* error)
{
    std::fprintf (stderr, "X error %d on request %d (resource 0x%lx) ignored, as in a stand-alone application\n",
                  error->errorCode, error->requestCode, error->resourceId);
    return 0;
}

struct CreateWindowManagerAtoms
{
    CreateWindowManagerAtoms()
    {
        // libX11 is loaded by name, as the framework itself does: the tests do not link it.
        auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

        if (library == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);

        const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        const auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
        closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));

        using ErrorHandler = int (*) (void*, XErrorEventHead*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        if (const auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")))
            setErrorHandler (ReportXError);

        if (openDisplay != nullptr && internAtom != nullptr && closeDisplay != nullptr)
        {
            display = openDisplay (nullptr);

            if (display != nullptr)
            {
                for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                          "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                          "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                                          "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO" })
                    internAtom (display, name, 0);
            }
        }

        // The library stays loaded with the open connection.
    }

    ~CreateWindowManagerAtoms()
    {
        // After main: the framework has closed its own connection by now.
        if (display != nullptr)
            closeDisplay (display);
    }

    using CloseDisplay = int (*) (void*);
    CloseDisplay closeDisplay = nullptr;
    void* display = nullptr;
};

const CreateWindowManagerAtoms createWindowManagerAtoms;
} // namespace
