// calyra-x11: what the application tests need of the X server, on the command line.
//
//   calyra-x11 wait <title> <timeout ms>      waits for a mapped window with this title; prints
//                                            "<id> <width> <height>", or fails after the timeout
//   calyra-x11 count <title>                  prints how many mapped windows have this title
//   calyra-x11 png <id> <file>                saves the window's pixels as a PNG
//   calyra-x11 key <id> <keysym name>         sends a key press and release (e.g. Return)
//   calyra-x11 close <id>                     asks the window to close, as a title-bar button does
//   calyra-x11 hold                           creates the window-manager atoms, prints "ready" and
//                                            keeps its connection until killed
//   calyra-x11 maps                           prints "ready", then "map <id> <title>" or "unmap <id>"
//                                            for each top-level window mapped or unmapped, until
//                                            killed
//
// JUCE 7.0.5 only looks the window-manager atoms up, never creates them, and a bare Xvfb (no window
// manager) has none. The project's programs make them at start (Plexa::WindowManagerAtoms); "hold"
// makes them too and keeps a connection open while a test runs, since Xvfb forgets every atom
// when its last client disconnects.

#include "X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<Window> Find (Display* display, const std::string& title)
{
    return calyra::x11::FindWindows (display, title);
}

void PutBigEndian (std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back (static_cast<unsigned char> (value >> shift));
}

void PutChunk (std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    PutBigEndian (out, static_cast<std::uint32_t> (data.size()));
    const auto start = out.size();
    out.insert (out.end(), type, type + 4);
    out.insert (out.end(), data.begin(), data.end());
    PutBigEndian (out, static_cast<std::uint32_t> (crc32 (0, out.data() + start, static_cast<uInt> (out.size() - start))));
}

bool IsOneColour (XImage* image, int width, int height)
{
    const auto first = XGetPixel (image, 0, 0);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (XGetPixel (image, x, y) != first)
                return false;

    return true;
}

bool SavePng (Display* display, Window window, const char* path)
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return false;

    const auto grab = [&]
    {
        return XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width),
                          static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
    };

    // A window just mapped is one flat colour until its first paint: give that a few seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    auto* image = grab();

    while (image != nullptr && IsOneColour (image, attributes.width, attributes.height)
           && std::chrono::steady_clock::now() < deadline)
    {
        XDestroyImage (image);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        image = grab();
    }

    if (image == nullptr)
        return false;

    std::vector<unsigned char> raw;

    for (int y = 0; y < attributes.height; ++y)
    {
        raw.push_back (0);

        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            raw.push_back (static_cast<unsigned char> ((pixel & image->red_mask) >> 16));
            raw.push_back (static_cast<unsigned char> ((pixel & image->green_mask) >> 8));
            raw.push_back (static_cast<unsigned char> (pixel & image->blue_mask));
        }
    }

    XDestroyImage (image);

    std::vector<unsigned char> compressed (compressBound (static_cast<uLong> (raw.size())));
    auto compressedSize = static_cast<uLongf> (compressed.size());

    if (compress (compressed.data(), &compressedSize, raw.data(), static_cast<uLong> (raw.size())) != Z_OK)
        return false;

    compressed.resize (compressedSize);

    std::vector<unsigned char> header;
    PutBigEndian (header, static_cast<std::uint32_t> (attributes.width));
    PutBigEndian (header, static_cast<std::uint32_t> (attributes.height));
    header.insert (header.end(), { 8, 2, 0, 0, 0 });   // 8-bit RGB

    std::vector<unsigned char> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    PutChunk (png, "IHDR", header);
    PutChunk (png, "IDAT", compressed);
    PutChunk (png, "IEND", {});

    auto* file = std::fopen (path, "wb");

    if (file == nullptr)
        return false;

    const auto written = std::fwrite (png.data(), 1, png.size(), file);
    return std::fclose (file) == 0 && written == png.size();
}

bool SendKey (Display* display, Window window, const char* keyName)
{
    const auto keysym = XStringToKeysym (keyName);

    if (keysym == NoSymbol)
        return false;

    XSetInputFocus (display, window, RevertToParent, CurrentTime);

    for (const int type : { KeyPress, KeyRelease })
    {
        XKeyEvent event {};
        event.type = type;
        event.display = display;
        event.window = window;
        event.root = DefaultRootWindow (display);
        event.time = CurrentTime;
        event.same_screen = True;
        event.keycode = XKeysymToKeycode (display, keysym);
        XSendEvent (display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*> (&event));
    }

    XSync (display, False);
    return true;
}


int Hold (Display* display)
{
    calyra::x11::CreateWindowManagerAtoms (display);
    std::printf ("ready\n");
    std::fflush (stdout);

    for (;;)
        std::this_thread::sleep_for (std::chrono::seconds (1));
}

// Events, not polling: a window that shows for a moment and goes is seen as well.
int Maps (Display* display)
{
    XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
    XSync (display, False);
    std::printf ("ready\n");
    std::fflush (stdout);

    for (;;)
    {
        XEvent event {};
        XNextEvent (display, &event);

        if (event.type == MapNotify)
            std::printf ("map %lu %s\n", event.xmap.window, calyra::x11::WindowTitle (display, event.xmap.window).c_str());
        else if (event.type == UnmapNotify)
            std::printf ("unmap %lu\n", event.xunmap.window);
        else
            continue;

        std::fflush (stdout);
    }
}

int Usage()
{
    std::fprintf (stderr, "usage: calyra-x11 wait <title> <ms> | count <title> | png <id> <file> | key <id> <key> | close <id> | hold | maps\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || (argc < 3 && std::string (argv[1]) != "hold" && std::string (argv[1]) != "maps"))
        return Usage();

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "calyra-x11: no display\n");
        return 1;
    }

    calyra::x11::IgnoreErrors();
    const std::string command = argv[1];
    int result = 1;

    if (command == "hold")
        return Hold (display);

    if (command == "maps")
        return Maps (display);

    if (command == "wait" && argc == 4)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::atoi (argv[3]));

        for (;;)
        {
            const auto found = Find (display, argv[2]);

            if (! found.empty())
            {
                XWindowAttributes attributes {};
                XGetWindowAttributes (display, found.front(), &attributes);
                std::printf ("%lu %d %d\n", found.front(), attributes.width, attributes.height);
                result = 0;
                break;
            }

            if (std::chrono::steady_clock::now() > deadline)
                break;

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }
    else if (command == "count")
    {
        std::printf ("%zu\n", Find (display, argv[2]).size());
        result = 0;
    }
    else if (command == "png" && argc == 4)
    {
        result = SavePng (display, std::strtoul (argv[2], nullptr, 10), argv[3]) ? 0 : 1;
    }
    else if (command == "key" && argc == 4)
    {
        result = SendKey (display, std::strtoul (argv[2], nullptr, 10), argv[3]) ? 0 : 1;
    }
    else if (command == "close")
    {
        calyra::x11::RequestClose (display, std::strtoul (argv[2], nullptr, 10));
        result = 0;
    }
    else
    {
        result = Usage();
    }

    XCloseDisplay (display);
    return result;
}
