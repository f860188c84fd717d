#!/usr/bin/env python3
# A text view of its own process on the Wayland compositor (GTK 3, native
# Wayland), for the tests of a Wayland session's ways. Prints "READY <pid>"
# once mapped, "FOCUS in" whenever it gets the keyboard (a seat without
# keyboards gives it none until a virtual one is made), "FOCUS out" when it
# loses it, and "TEXT <base64>"
# after every change. Commands
# on standard input, one a line: "select <from> <to>" (character offsets),
# "insert <base64 text>" (at the caret, replacing a selection), "copy <base64
# text>" (onto the clipboard, as this program's own copy) and "paste" (prints
# "CLIPBOARD <base64>", what this program would paste). Quits when standard
# input closes.
import base64
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

initial = base64.b64decode(sys.argv[1]).decode() if len(sys.argv) > 1 else ""

view = Gtk.TextView()
buffer = view.get_buffer()
buffer.set_text(initial)
window = Gtk.Window(title="Pole Wayland")
window.set_default_size(480, 240)
window.add(view)


def text():
    return buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), False)


def report(*_):
    print("TEXT " + base64.b64encode(text().encode()).decode(), flush=True)


def mapped(*_):
    report()
    print("READY %d" % os.getpid(), flush=True)
    return False


def focused(*_):
    print("FOCUS in", flush=True)
    return False


def clipboard():
    return Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)


def pasted(_clipboard, content):
    print("CLIPBOARD " + base64.b64encode((content or "").encode()).decode(), flush=True)


def unfocused(*_):
    print("FOCUS out", flush=True)
    return False


def command(channel, condition):
    if condition & (GLib.IO_HUP | GLib.IO_ERR):
        Gtk.main_quit()
        return False
    line = channel.readline()
    if not line:
        Gtk.main_quit()
        return False
    words = line.split()
    if words[:1] == ["select"]:
        buffer.select_range(buffer.get_iter_at_offset(int(words[2])),
                            buffer.get_iter_at_offset(int(words[1])))
    elif words[:1] == ["insert"]:
        buffer.delete_selection(True, True)
        buffer.insert_at_cursor(base64.b64decode(words[1]).decode() if len(words) > 1 else "")
    elif words[:1] == ["copy"]:
        clipboard().set_text(base64.b64decode(words[1]).decode() if len(words) > 1 else "", -1)
    elif words[:1] == ["paste"]:
        clipboard().request_text(pasted)
    return True


buffer.connect("changed", report)
window.connect("map-event", mapped)
window.connect("focus-in-event", focused)
window.connect("focus-out-event", unfocused)
window.connect("destroy", Gtk.main_quit)
GLib.io_add_watch(GLib.IOChannel.unix_new(0), GLib.PRIORITY_DEFAULT,
                  GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, command)
assert Gdk.Display.get_default().__gtype__.name == "GdkWaylandDisplay", "not on Wayland"
window.show_all()
view.grab_focus()
buffer.place_cursor(buffer.get_end_iter())
Gtk.main()
