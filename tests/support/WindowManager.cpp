#include "support/WindowManager.h"

#include "support/TestSupport.h"

#include <QtGlobal>

#include <optional>

// Last: Xlib defines None, Bool and others as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

std::optional<Window> checkWindow(Display *display, Window on)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::optional<Window> window;
    if (XGetWindowProperty(display, on, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0,
                           1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && count == 1)
        window = *reinterpret_cast<Window *>(data);
    if (data)
        XFree(data);
    return window;
}

// A window manager that runs names a child window of its own on the root,
// and that window names itself.
bool managesTheScreen()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const auto previous = XSetErrorHandler(ignoreErrors);
    const std::optional<Window> check = checkWindow(display, DefaultRootWindow(display));
    const bool running = check && checkWindow(display, *check) == check;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return running;
}

// The manager names its check window before it handles windows; a probe
// window that it frames shows it is really at work.
bool framesAProbe()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, probe, StructureNotifyMask);
    XMapWindow(display, probe);
    XFlush(display);
    const bool framed = TestSupport::waitUntil(
        [&] {
            XEvent event;
            while (XCheckTypedWindowEvent(display, probe, ReparentNotify, &event)) {
                if (event.xreparent.parent != root)
                    return true;
            }
            return false;
        },
        20000);
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return framed;
}

} // namespace

namespace WindowManager {

bool isOffered()
{
    return !qEnvironmentVariableIsEmpty("VELMORA_TEST_WINDOW_MANAGER");
}

bool waitUntilManaging(int timeoutMs)
{
    return TestSupport::waitUntil([] { return managesTheScreen(); }, timeoutMs) && framesAProbe();
}

} // namespace WindowManager
