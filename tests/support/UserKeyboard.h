#pragma once

// Last: Xlib defines None, Bool and others as macros.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// Presses keys the way a user would: XTest on a connection of its own, not
// recorded as the program's own events.
class UserKeyboard
{
public:
    UserKeyboard()
        : m_display(XOpenDisplay(nullptr))
    {}
    ~UserKeyboard()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    UserKeyboard(const UserKeyboard &) = delete;
    UserKeyboard &operator=(const UserKeyboard &) = delete;

    void key(unsigned int code, bool down)
    {
        XTestFakeKeyEvent(m_display, code, down, CurrentTime);
        XSync(m_display, False);
    }
    void tap(unsigned int code)
    {
        key(code, true);
        key(code, false);
    }

private:
    Display *m_display;
};
