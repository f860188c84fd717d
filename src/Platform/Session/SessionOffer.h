#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// What the session offers the program for its shortcut, its typing and the
// clipboard, as probed once at start. The ways are chosen from this alone,
// never from the desktop's name.
struct SessionOffer
{
    // An X server answers on DISPLAY (an X11 session, or XWayland).
    bool x11 = false;
    // A Wayland compositor answers on WAYLAND_DISPLAY: a Wayland session,
    // whose other programs the X server (if any) cannot reach.
    bool wayland = false;
    // The interface names of the compositor's globals
    // ("zwp_virtual_keyboard_manager_v1", ...).
    QSet<QString> waylandGlobals;
    // The desktop portal's interfaces with their versions
    // ("org.freedesktop.portal.GlobalShortcuts" -> 1); absent: not offered.
    QHash<QString, uint> portals;
    // The compositor answers its own command socket for binds (SWAYSOCK).
    bool swayIpc = false;
    // GNOME's keyboard settings take custom shortcuts that run a command.
    bool gnomeCustomShortcuts = false;

    bool hasGlobal(const QString &interface) const { return waylandGlobals.contains(interface); }
    uint portalVersion(const QString &interface) const { return portals.value(interface, 0); }
};
