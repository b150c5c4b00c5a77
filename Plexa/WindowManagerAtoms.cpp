#include "WindowManagerAtoms.h"

#include <dlfcn.h>

#include <cstdio>

namespace Corvane::Plexa
{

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

template <typename Function>
Function Symbol (void* library, const char* name)
{
    return reinterpret_cast<Function> (dlsym (library, name));
}
} // namespace

WindowManagerAtoms::WindowManagerAtoms()
{
    // The library stays loaded for the life of the program, as the framework keeps it.
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return;

    using InitThreads = int (*)();
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using Sync = int (*) (void*, int);
    using ErrorHandler = int (*) (void*, XErrorEventHead*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    // The framework's application calls this before its own connection; it must precede the first.
    if (const auto initThreads = Symbol<InitThreads> (library, "XInitThreads"))
        initThreads();

    if (const auto setErrorHandler = Symbol<SetErrorHandler> (library, "XSetErrorHandler"))
        setErrorHandler (ReportXError);

    const auto openDisplay = Symbol<OpenDisplay> (library, "XOpenDisplay");
    const auto internAtom = Symbol<InternAtom> (library, "XInternAtom");
    const auto sync = Symbol<Sync> (library, "XSync");
    closeDisplay = Symbol<CloseDisplay> (library, "XCloseDisplay");

    if (openDisplay == nullptr || internAtom == nullptr || sync == nullptr || closeDisplay == nullptr)
        return;

    display = openDisplay (nullptr);

    if (display == nullptr)
        return;

    for (const auto* name : windowManagerAtomNames)
        internAtom (display, name, 0);

    sync (display, 0);
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    // After the framework's own connection has closed: the server may forget the atoms now.
    if (display != nullptr)
        closeDisplay (display);
}

} // namespace Corvane::Plexa
