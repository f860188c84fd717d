/*
 * Sends fake key events over a display opened by the first call to isAvailable or post.
 */
#include "Platform/Input/XTestKeyPoster.h"

#include "Support/Clock/Uptime.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XTestKeyPoster::XTestKeyPoster(SyntheticKeyLog &log)
    : m_log(log)
{}

XTestKeyPoster::~XTestKeyPoster()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool XTestKeyPoster::connect()
{
    // A display without XTest is kept, so later calls return false without asking again; a failed
    // open is tried anew.
    if (m_display)
        return m_hasXTest;
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    m_hasXTest = XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor);
    return m_hasXTest;
}

bool XTestKeyPoster::isAvailable()
{
    return connect();
}

bool XTestKeyPoster::post(quint32 x11KeyCode, bool down)
{
    if (!connect())
        return false;
    // Logged first because the tap thread may receive the event before this call returns.
    m_log.record(x11KeyCode, down, systemUptime());
    const bool sent = XTestFakeKeyEvent(m_display, x11KeyCode, down ? True : False, CurrentTime);
    XFlush(m_display);
    return sent;
}
