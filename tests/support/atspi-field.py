#!/usr/bin/env python3
# A text field of its own process for the accessibility tests: a GTK 3
# entry ("password" makes it a password entry) above a second entry to move
# the focus to. Prints "READY <pid>" once mapped and "TEXT <base64>" after
# every change of the first entry. Commands on standard input, one a line:
# "select <from> <to>" (character offsets), "insert <base64 text>" (at the
# caret, replacing a selection), "focus", "other" (focus the second entry).
# Quits when standard input closes.
import base64
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

kind = sys.argv[1] if len(sys.argv) > 1 else "text"
initial = base64.b64decode(sys.argv[2]).decode() if len(sys.argv) > 2 else ""

window = Gtk.Window(title="Pole")
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
entry = Gtk.Entry()
entry.set_text(initial)
if kind == "password":
    entry.set_visibility(False)
other = Gtk.Entry()
box.add(entry)
box.add(other)
window.add(box)


def report(*_):
    print("TEXT " + base64.b64encode(entry.get_text().encode()).decode(), flush=True)


def mapped(*_):
    print("READY %d" % os.getpid(), flush=True)
    return False


def command(channel, condition):
    if condition & (GLib.IO_HUP | GLib.IO_ERR):
        Gtk.main_quit()
        return False
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    parts = line.split()
    if parts and parts[0] == "select":
        entry.grab_focus()
        entry.select_region(int(parts[1]), int(parts[2]))
    elif parts and parts[0] == "insert":
        text = base64.b64decode(parts[1]).decode()
        bounds = entry.get_selection_bounds()
        if bounds:
            entry.delete_text(bounds[0], bounds[1])
        position = entry.get_position()
        entry.insert_text(text, position)
        entry.set_position(position + len(text))
    elif parts and parts[0] == "focus":
        entry.grab_focus()
        entry.set_position(-1)
    elif parts and parts[0] == "other":
        other.grab_focus()
    print("DONE", flush=True)
    return True


entry.connect("changed", report)
window.connect("map-event", mapped)
window.connect("destroy", Gtk.main_quit)
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, command)
window.show_all()
entry.grab_focus()
entry.set_position(-1)
Gtk.main()
