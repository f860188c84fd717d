#pragma once

#include "Output/WindowFocus.h"

struct _XDisplay;

// The active window after the window manager (_NET_ACTIVE_WINDOW), the
// server's input focus (XGetInputFocus), and activation requests as a pager
// sends them, on a connection of its own. Main thread.
class X11WindowFocus : public WindowFocus
{
public:
    X11WindowFocus();
    ~X11WindowFocus() override;
    X11WindowFocus(const X11WindowFocus &) = delete;
    X11WindowFocus &operator=(const X11WindowFocus &) = delete;

    std::optional<WindowId> activeWindow() override;
    bool isOwnWindow(WindowId window) override;
    void requestActivation(WindowId window) override;
    bool hasInputFocus(WindowId window) override;

private:
    bool connect();
    // The server's time now, read from a property change on our own window.
    unsigned long serverTime();

    _XDisplay *m_display = nullptr;
    unsigned long m_timeWindow = 0;
};
