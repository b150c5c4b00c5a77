/*
 * Finds an application's windows on a live X server and drives them for tests. A recursive walk
 * from the root window collects the viewable windows whose WM_NAME matches a title exactly. A
 * close request is sent as a WM_PROTOCOLS client message, and single pixels are read back as
 * 0xRRGGBB. IgnoreErrors installs a handler that swallows every X error, so requests about windows
 * that vanish mid-walk do not end the process.
 */
#include "X11Windows.h"

#include <WindowManagerAtoms.h>

#include <X11/Xutil.h>

namespace calyra::x11
{

namespace
{
void Collect (Display* display, Window window, const std::string& title, std::vector<Window>& found)
{
    XWindowAttributes attributes {};

    // A window that fails the check is skipped, but its children are still walked, so viewable
    // children of an unmapped parent are still found.
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable
        && WindowTitle (display, window) == title)
        found.push_back (window);

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;

    for (unsigned int i = 0; i < count; ++i)
        Collect (display, children[i], title, found);

    // XQueryTree allocates the children array, so it is freed once the recursion has finished.
    if (children != nullptr)
        XFree (children);
}
} // namespace

void IgnoreErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

std::string WindowTitle (Display* display, Window window)
{
    XTextProperty property {};

    if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
        return {};

    // The bytes as they are: the application's titles are ASCII whatever the encoding says.
    std::string title (reinterpret_cast<const char*> (property.value), property.nitems);
    XFree (property.value);
    return title;
}

std::vector<Window> FindWindows (Display* display, const std::string& title)
{
    std::vector<Window> found;
    Collect (display, DefaultRootWindow (display), title, found);
    return found;
}

void CreateWindowManagerAtoms (Display* display)
{
    for (const auto* name : Corvane::Plexa::windowManagerAtomNames)
        XInternAtom (display, name, False);

    // XInternAtom with False creates any missing atom; XSync makes sure the server has them all
    // before returning.
    XSync (display, False);
}

void RequestClose (Display* display, Window window)
{
    XClientMessageEvent event {};
    event.type = ClientMessage;
    event.window = window;
    event.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.format = 32;
    event.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
    event.data.l[1] = CurrentTime;
    // With no event mask, XSendEvent delivers to the client that created the window, which is the
    // application itself.
    XSendEvent (display, window, False, NoEventMask, reinterpret_cast<XEvent*> (&event));
    XSync (display, False);
}

long PixelAt (Display* display, Window window, int x, int y)
{
    auto* image = XGetImage (display, window, x, y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return -1;

    const auto pixel = XGetPixel (image, 0, 0);
    // With the usual masks 0xff0000, 0x00ff00 and 0x0000ff, the shifts cancel and only bits
    // outside the masks are dropped, so pixel 0xff204080 gives 0x204080.
    const auto rgb = static_cast<long> (((pixel & image->red_mask) >> 16) << 16 | ((pixel & image->green_mask) >> 8) << 8
                                        | (pixel & image->blue_mask));
    XDestroyImage (image);
    return rgb;
}

} // namespace calyra::x11
