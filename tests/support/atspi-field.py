#!/usr/bin/env python3
# A text field of its own process for the accessibility tests: a GTK 3
# entry ("password" makes it a password entry, "view" a text view) above a
# second entry to move the focus to. Prints "WINDOW <x11 id>" and then
# "READY <pid>" once mapped, "TEXT <base64>" after every change of the
# first field and "FOCUS in" or "FOCUS out" whenever it gains or loses the
# keyboard (a grab of another client takes it too). Commands on standard
# input, one a line: "select <from> <to>" (character offsets; the caret
# ends at <to>), "insert <base64 text>" (at the caret, replacing a
# selection), "focus", "other" (focus the second entry), "second" (open a
# second window of the same process, with nothing in it to focus; it prints
# "SECOND <x11 id>" once the window manager has given it the keyboard, or
# a while after it was mapped if it does not). Quits when standard input
# closes or its first window is closed.
import base64
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, GLib, Gtk  # noqa: E402,F401

kind = sys.argv[1] if len(sys.argv) > 1 else "text"
initial = base64.b64decode(sys.argv[2]).decode() if len(sys.argv) > 2 else ""


class EntryField:
    def __init__(self):
        self.widget = Gtk.Entry()
        self.widget.set_text(initial)
        if kind == "password":
            self.widget.set_visibility(False)
        self.widget.connect("changed", report)

    def text(self):
        return self.widget.get_text()

    def select(self, start, end):
        self.widget.select_region(start, end)

    def insert(self, text):
        bounds = self.widget.get_selection_bounds()
        if bounds:
            self.widget.delete_text(bounds[0], bounds[1])
        position = self.widget.get_position()
        self.widget.insert_text(text, position)
        self.widget.set_position(position + len(text))

    def caret_to_end(self):
        self.widget.set_position(-1)


class ViewField:
    def __init__(self):
        self.widget = Gtk.TextView()
        self.buffer = self.widget.get_buffer()
        self.buffer.set_text(initial)
        self.buffer.connect("changed", report)

    def text(self):
        return self.buffer.get_text(self.buffer.get_start_iter(), self.buffer.get_end_iter(), False)

    def select(self, start, end):
        self.buffer.select_range(self.buffer.get_iter_at_offset(end),
                                 self.buffer.get_iter_at_offset(start))

    def insert(self, text):
        self.buffer.delete_selection(True, True)
        self.buffer.insert_at_cursor(text)

    def caret_to_end(self):
        self.buffer.place_cursor(self.buffer.get_end_iter())


def report(*_):
    print("TEXT " + base64.b64encode(field.text().encode()).decode(), flush=True)


def focus_changed(_, event):
    print("FOCUS " + ("in" if event.in_ else "out"), flush=True)
    return False


field = ViewField() if kind == "view" else EntryField()
window = Gtk.Window(title="Pole")
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
other = Gtk.Entry()
box.add(field.widget)
box.add(other)
window.add(box)


def mapped(*_):
    print("WINDOW %d" % window.get_window().get_xid(), flush=True)
    print("READY %d" % os.getpid(), flush=True)
    return False


second = Gtk.Window(title="Drugie okno")
second.add(Gtk.Label(label="Drugie okno"))
second.set_default_size(320, 160)


second_told = False


def tell_second(*_):
    # A mapped window takes the keyboard only once its process answers the
    # window manager's offer, which on a busy machine can come after the
    # test has put another window in front: so it is told once it has it.
    global second_told
    if not second_told:
        second_told = True
        print("SECOND %d" % second.get_window().get_xid(), flush=True)
    return False


def second_mapped(*_):
    GLib.timeout_add(8000, tell_second)
    return False


second.connect("map-event", second_mapped)
second.connect("focus-in-event", tell_second)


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
        field.widget.grab_focus()
        field.select(int(parts[1]), int(parts[2]))
    elif parts and parts[0] == "insert":
        field.insert(base64.b64decode(parts[1]).decode())
    elif parts and parts[0] == "focus":
        field.widget.grab_focus()
        field.caret_to_end()
    elif parts and parts[0] == "other":
        other.grab_focus()
    elif parts and parts[0] == "second":
        second.show_all()
    print("DONE", flush=True)
    return True


field.widget.connect("focus-in-event", focus_changed)
field.widget.connect("focus-out-event", focus_changed)
window.connect("map-event", mapped)
window.connect("destroy", Gtk.main_quit)
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, command)
window.show_all()
field.widget.grab_focus()
field.caret_to_end()
Gtk.main()
