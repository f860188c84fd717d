#!/usr/bin/env python3
# Answers the GNOME portal's dialogs through the accessibility bus, as the
# user's click would: "share" ticks "Allow remote interaction" (the
# keyboard) in the remote-desktop dialog and presses Share, "cancel" presses
# its Cancel, "add" presses Add in GNOME 48's dialog of a program's global
# shortcuts (from the settings' shortcuts provider). Waits up to
# argv[2] seconds (default 30) for the dialog; prints "ANSWERED" once done,
# exits 1 when no dialog came.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

answer = sys.argv[1] if len(sys.argv) > 1 else "share"
bound = time.monotonic() + (float(sys.argv[2]) if len(sys.argv) > 2 else 30)


dialogs = ("xdg-desktop-portal-gnome", "gnome-control-center-global-shortcuts-provider")


def actionable(node):
    actions = node.get_action_iface()
    return actions is not None and actions.get_n_actions() > 0


def find(node, role, word, depth=0):
    if node is None or depth > 30:
        return None
    try:
        name, kind = node.get_name() or "", node.get_role_name()
    except gi.repository.GLib.Error:
        return None
    # GTK 4 names a mnemonic button "_Share Share"; GNOME 48 writes
    # "Allow Remote Interaction", and its row is a check box without an
    # action around the one that has it.
    if kind == role and word in name.lower().split() and actionable(node):
        return node
    for i in range(min(node.get_child_count(), 64)):
        found = find(node.get_child_at_index(i), role, word, depth + 1)
        if found:
            return found
    return None


def dialog_part(role, word):
    while time.monotonic() < bound:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(i)
            if application and application.get_name() in dialogs:
                found = find(application, role, word)
                if found:
                    return found
        time.sleep(0.2)
    return None


def press(node):
    node.get_action_iface().do_action(0)


def sensitive(node):
    return node.get_state_set().contains(Atspi.StateType.SENSITIVE)


if answer == "share":
    interaction = dialog_part("check box", "interaction")
    button = dialog_part("push button", "share")
    if interaction is None or button is None:
        sys.exit(1)
    if not interaction.get_state_set().contains(Atspi.StateType.CHECKED):
        press(interaction)
    # It takes a moment to become sensitive.
    while time.monotonic() < bound and not sensitive(button):
        time.sleep(0.1)
else:
    button = dialog_part("push button", answer)
if button is None:
    sys.exit(1)
press(button)
print("ANSWERED", flush=True)
