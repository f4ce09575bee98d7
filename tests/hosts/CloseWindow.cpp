// Asks an X11 window, found by its title, to close, as a window manager's
// close button does (WM_DELETE_WINDOW), so that the app quits its own way.
// Usage: voxtram_close_window TITLE. Exit 0 when the request was sent.
//
// JUCE looks the window-manager atoms up only if they already exist, which
// on a bare X server (no window manager) they do not: `--prepare` creates
// them before the app starts (the server must not reset in between).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace
{
// The window's title, whatever its encoding (JUCE writes it as UTF-8).
bool hasTitle (Display* display, Window window, const char* title)
{
    XTextProperty property {};

    if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
        return false;

    const bool match = property.nitems == std::strlen (title) && std::memcmp (property.value, title, property.nitems) == 0;
    XFree (property.value);
    return match;
}

Window findByTitle (Display* display, Window window, const char* title)
{
    if (hasTitle (display, window, title))
        return window;

    Window root, parent, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    Window found = 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findByTitle (display, children[i], title);

    if (children != nullptr)
        XFree (children);

    return found;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s TITLE | --prepare\n", argv[0]);
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }

    if (std::strcmp (argv[1], "--prepare") == 0)
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING" })
            XInternAtom (display, name, False);

        XSync (display, False);
        XCloseDisplay (display);
        return 0;
    }

    const Window window = findByTitle (display, DefaultRootWindow (display), argv[1]);

    if (window == 0)
    {
        std::fprintf (stderr, "no window titled %s\n", argv[1]);
        XCloseDisplay (display);
        return 1;
    }

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
    XCloseDisplay (display);
    return 0;
}
