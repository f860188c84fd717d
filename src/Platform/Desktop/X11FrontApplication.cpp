/*
 * Finds the active window, then the process behind it, then a name for the application. Without a
 * display, a window or a pid the result is empty. current() holds the error trap over the whole
 * chain, so the private steps count on it and on an open m_display.
 */
#include "Platform/Desktop/X11FrontApplication.h"

#include "Platform/Desktop/X11AppIdentity.h"
#include "Platform/Desktop/X11Property.h"

// Last: Xlib defines None, Bool and others as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// After Xlib, whose macros clash with Qt.
#include "Platform/Desktop/X11ErrorTrap.h"

X11FrontApplication::X11FrontApplication(Identify identify)
    : m_identify(std::move(identify))
    , m_display(XOpenDisplay(nullptr))
{}

X11FrontApplication::~X11FrontApplication()
{
    if (m_display)
        XCloseDisplay(m_display);
}

// A window manager writes 0 while no window is active, so 0 counts as no answer and the input
// focus is asked instead. There 0 (None) and PointerRoot are focus states, not windows, and give
// an empty result.
std::optional<unsigned long> X11FrontApplication::activeWindow()
{
    if (const auto active = X11Property::item(m_display, DefaultRootWindow(m_display),
                                              "_NET_ACTIVE_WINDOW", XA_WINDOW);
        active && *active != 0)
        return active;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (focus == 0 || focus == PointerRoot)
        return std::nullopt;
    return focus;
}

// The pid of the window or of the nearest ancestor that names one.
std::optional<qint64> X11FrontApplication::pidOf(unsigned long window)
{
    // The focus can sit on a child window that carries no pid, so the walk climbs from parent to
    // parent until one does. It stops below the root, whose properties do not describe the
    // application.
    for (Window current = window; current != 0;) {
        if (const auto pid = X11Property::item(m_display, current, "_NET_WM_PID", XA_CARDINAL))
            return qint64(*pid);
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, current, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        current = parent;
    }
    return std::nullopt;
}

std::optional<FrontApp> X11FrontApplication::current()
{
    if (!m_display)
        return std::nullopt;
    const X11ErrorTrap trap(m_display);
    const std::optional<unsigned long> window = activeWindow();
    if (!window)
        return std::nullopt;
    const std::optional<qint64> pid = pidOf(*window);
    if (!pid)
        return std::nullopt;
    if (!m_identify)
        return identified(*window, *pid);
    FrontApp front = m_identify(m_display, *window, *pid);
    // Overwrites what the identifier filled in, so the result names the window that was looked up.
    front.window = *window;
    return front;
}

FrontApp X11FrontApplication::identified(unsigned long window, qint64 pid)
{
    if (!m_entries)
        m_entries = AppIdentity::DesktopEntries::installed();
    const AppIdentity::Identity identity = AppIdentity::ofWindow(m_display, window, *m_entries);
    // An application without a known identity is still the front one: its pid and window are
    // returned, with id and name left empty.
    if (identity.id.isEmpty())
        return FrontApp{pid, std::nullopt, std::nullopt, window};
    return FrontApp{pid, identity.id, identity.name, window};
}
