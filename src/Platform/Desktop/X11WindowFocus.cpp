/*
 * Asks the X server which window is active or focused, and the window manager to activate one. The
 * public methods that talk to the server call connect() first, which opens the connection on first
 * use, keeps it in m_display and tries again at the next call if opening failed. They then hold an
 * error trap, since the window in question can vanish meanwhile. isOwnWindow() needs no
 * connection, as it works from Qt's own window list.
 */
#include "Platform/Desktop/X11WindowFocus.h"

#include "Platform/Desktop/X11Property.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// After Xlib, whose macros clash with Qt.
#include "Platform/Desktop/X11ErrorTrap.h"

X11WindowFocus::X11WindowFocus() = default;

X11WindowFocus::~X11WindowFocus()
{
    if (!m_display)
        return;
    // Has to come before the connection it was created on is closed.
    if (m_timeWindow)
        XDestroyWindow(m_display, m_timeWindow);
    XCloseDisplay(m_display);
}

bool X11WindowFocus::connect()
{
    if (!m_display)
        m_display = XOpenDisplay(nullptr);
    return m_display != nullptr;
}

std::optional<WindowFocus::WindowId> X11WindowFocus::activeWindow()
{
    if (!connect())
        return std::nullopt;
    const X11ErrorTrap guard(m_display);
    const auto window =
        X11Property::item(m_display, DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!window || *window == 0)
        return std::nullopt;
    return WindowId(*window);
}

bool X11WindowFocus::isOwnWindow(WindowId window)
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [window](const QWindow *own) {
        // handle() is checked first because winId() would create a native window for a QWindow
        // that has none yet.
        return own->handle() && WindowId(own->winId()) == window;
    });
}

// Needs an open m_display. Appending zero bytes leaves the property's value as it is, yet the
// server still sends a PropertyNotify event stamped with its current time.
unsigned long X11WindowFocus::serverTime()
{
    const Window root = DefaultRootWindow(m_display);
    if (!m_timeWindow) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        // InputOnly and never mapped, so nothing shows on screen; it is created once and reused.
        // The event mask has to be in place before the property changes, or the wait below would
        // have no event to end it.
        m_timeWindow = XCreateWindow(m_display, root, -1, -1, 1, 1, 0, 0, InputOnly, nullptr,
                                     CWEventMask, &attributes);
    }
    const Atom stamp = XInternAtom(m_display, "_VELMORA_TIMESTAMP", False);
    XChangeProperty(m_display, m_timeWindow, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    // Blocks until the event arrives. It takes only property events of this window and leaves
    // others in the queue.
    XWindowEvent(m_display, m_timeWindow, PropertyChangeMask, &event);
    return event.xproperty.time;
}

void X11WindowFocus::requestActivation(WindowId window)
{
    if (!connect())
        return;
    const X11ErrorTrap guard(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    // Source 2: the request is made for the user (giving back the window the
    // take was started in), as a pager's or task bar's is.
    event.xclient.data.l[0] = 2;
    // The time lets a window manager compare this request with the user's latest activity and
    // ignore an outdated one.
    event.xclient.data.l[1] = long(serverTime());
    event.xclient.data.l[2] = 0;
    // The message goes to the root window with the substructure masks, where a window manager
    // listens. It is free to refuse, and nothing here reports whether the window became active.
    XSendEvent(m_display, DefaultRootWindow(m_display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
}

bool X11WindowFocus::hasInputFocus(WindowId window)
{
    if (!connect())
        return false;
    const X11ErrorTrap guard(m_display);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // The walk climbs from the focused window to its parents: with the focus on a child of
    // `window`, the first round misses and the second matches. Reaching the root means the focus
    // is elsewhere.
    const Window root = DefaultRootWindow(m_display);
    // The focus may sit on a child of the window (some toolkits focus one).
    while (focus != 0 && focus != PointerRoot && focus != root) {
        if (WindowId(focus) == window)
            return true;
        Window parentRoot = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, focus, &parentRoot, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}
