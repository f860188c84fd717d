#!/usr/bin/env python3
"""A desktop's portal backend for the real portal frontend (xdg-desktop-portal):
the impl side of GlobalShortcuts and RemoteDesktop, answering every request
as granted, so the program's portal clients can be run against the frontend
itself. The test drives it over com.velmora.test.PortalBackend: Press sends a
shortcut's Activated/Deactivated, Typed and DeviceOptions say what arrived.

Usage: portal-backend.py BUS_NAME
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SHORTCUTS = "org.freedesktop.impl.portal.GlobalShortcuts"
REMOTE = "org.freedesktop.impl.portal.RemoteDesktop"
SESSION = "org.freedesktop.impl.portal.Session"
CONTROL = "com.velmora.test.PortalBackend"
PROPERTIES = "org.freedesktop.DBus.Properties"
KEYBOARD = 1


class Session(dbus.service.Object):
    def __init__(self, bus, path, sessions):
        super().__init__(bus, path)
        self.path = path
        self.sessions = sessions

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.sessions.pop(self.path, None)
        self.remove_from_connection()

    @dbus.service.signal(SESSION, signature="a{sv}")
    def Closed(self, details):
        pass


class ShortcutsBackend(dbus.service.Object):
    """The GlobalShortcuts side; its CreateSession is found by interface."""

    @dbus.service.method(SHORTCUTS, in_signature="oosa{sv}", out_signature="ua{sv}")
    def CreateSession(self, handle, session_handle, app_id, options):
        return self._open(session_handle)


class Backend(ShortcutsBackend):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.sessions = {}
        self.typed = []
        self.device_options = []

    # Properties the frontend caches when it first talks to the backend.
    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface == REMOTE:
            return {"version": dbus.UInt32(1), "AvailableDeviceTypes": dbus.UInt32(KEYBOARD)}
        return {"version": dbus.UInt32(1)}

    def _open(self, session_handle):
        self.sessions[str(session_handle)] = Session(self.bus, session_handle, self.sessions)
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

    @dbus.service.method(SHORTCUTS, in_signature="ooa(sa{sv})sa{sv}", out_signature="ua{sv}")
    def BindShortcuts(self, handle, session_handle, shortcuts, parent_window, options):
        bound = dbus.Array(signature="(sa{sv})")
        for shortcut_id, properties in shortcuts:
            described = dbus.Dictionary(
                {"description": properties.get("description", ""),
                 "trigger_description": properties.get("preferred_trigger", "")},
                signature="sv")
            bound.append(dbus.Struct((shortcut_id, described)))
        return dbus.UInt32(0), dbus.Dictionary({"shortcuts": bound}, signature="sv")

    @dbus.service.method(SHORTCUTS, in_signature="oo", out_signature="ua{sv}")
    def ListShortcuts(self, handle, session_handle):
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.method(REMOTE, in_signature="oosa{sv}", out_signature="ua{sv}")
    def CreateSession(self, handle, session_handle, app_id, options):
        return self._open(session_handle)

    @dbus.service.method(REMOTE, in_signature="oosa{sv}", out_signature="ua{sv}")
    def SelectDevices(self, handle, session_handle, app_id, options):
        self.device_options.append(dict(options))
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

    @dbus.service.method(REMOTE, in_signature="oossa{sv}", out_signature="ua{sv}")
    def Start(self, handle, session_handle, app_id, parent_window, options):
        results = {
            "devices": dbus.UInt32(KEYBOARD),
            "persist_mode": dbus.UInt32(2),
            "restore_data": dbus.Struct(("velmora-test", dbus.UInt32(1),
                                         dbus.String("granted", variant_level=1)),
                                        signature="suv"),
        }
        return dbus.UInt32(0), dbus.Dictionary(results, signature="sv")

    @dbus.service.method(REMOTE, in_signature="oa{sv}iu", out_signature="")
    def NotifyKeyboardKeycode(self, session_handle, options, keycode, state):
        self.typed.append((int(keycode), int(state) == 1))

    @dbus.service.method(CONTROL, in_signature="ssb", out_signature="")
    def Press(self, session_handle, shortcut_id, down):
        signal = self.Activated if down else self.Deactivated
        signal(dbus.ObjectPath(session_handle), shortcut_id, dbus.UInt64(0),
               dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(CONTROL, in_signature="", out_signature="a(ib)")
    def Typed(self):
        return dbus.Array([dbus.Struct((k, d)) for k, d in self.typed], signature="(ib)")

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def Sessions(self):
        return dbus.Array(list(self.sessions), signature="s")

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def DeviceOptionKeys(self):
        return dbus.Array([",".join(sorted(o)) for o in self.device_options], signature="s")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    backend = Backend(bus)
    name = dbus.service.BusName(sys.argv[1], bus, do_not_queue=True)
    GLib.MainLoop().run()
    del backend, name


if __name__ == "__main__":
    main()
