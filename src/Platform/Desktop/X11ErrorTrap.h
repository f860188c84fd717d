#pragma once

#include <X11/Xlib.h>

// While alive, X errors are ignored instead of ending the process: another
// program's window can vanish between two requests, and Xlib's default
// handler exits on the BadWindow that follows. The handler is the process's
// one; use it on the thread that makes the requests, for their span only.
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(Display *display)
        : m_display(display)
        , m_previous(XSetErrorHandler(&X11ErrorTrap::ignore))
    {}
    ~X11ErrorTrap()
    {
        // Errors of the requests made so far arrive before the old handler is back.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    X11ErrorTrap(const X11ErrorTrap &) = delete;
    X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

private:
    static int ignore(Display *, XErrorEvent *) { return 0; }

    Display *m_display;
    XErrorHandler m_previous;
};
