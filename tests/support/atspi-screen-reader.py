#!/usr/bin/env python3
# Stands in for a screen reader on the accessibility bus: it follows focus
# changes, which has every toolkit's bridge hand it each key before the
# application sees it, and it answers each key after a pause (argv[1], in
# milliseconds), as a reader busy speaking does. Prints "READY" once both
# are registered; quits when standard input closes.
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

pause = int(sys.argv[1]) / 1000.0 if len(sys.argv) > 1 else 0.04


def on_focus(_event):
    pass


def on_key(_event):
    time.sleep(pause)
    return False


focus = Atspi.EventListener.new(on_focus)
focus.register("object:state-changed:focused")
keys = Atspi.DeviceListener.new(on_key)
pressed_and_released = (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (
    1 << Atspi.EventType.KEY_RELEASED_EVENT)
# A listener hears the keys of one set of modifiers: none, Shift, AltGr
# (Mod5) and both.
for modifiers in (0, 1, 1 << 7, 1 | 1 << 7):
    Atspi.register_keystroke_listener(keys, None, modifiers, pressed_and_released,
                                      Atspi.KeyListenerSyncType.SYNCHRONOUS)

loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN,
                  lambda *_: (loop.quit(), False)[1])
print("READY", flush=True)
loop.run()
os._exit(0)
