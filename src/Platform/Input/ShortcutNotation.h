#pragma once

#include "Hotkeys/Hotkey.h"

#include <QString>
#include <optional>

// A shortcut written the way the desktop's own shortcut settings read it.
namespace ShortcutNotation {

// The X keysym name of a key of the shortcut space ("m", "F5", "space",
// "Alt_R"); nothing for a key without one.
std::optional<QString> keysymName(quint16 keyCode);

// The shortcuts notation of the desktop portals: modifiers then the keysym,
// joined by "+" ("CTRL+ALT+m"); a modifier alone as its keysym ("Alt_R").
std::optional<QString> portalTrigger(const Hotkey &hotkey);

// A GNOME accelerator ("<Control><Alt>m"). GNOME binds no modifier alone,
// so a modifier-only shortcut has none.
std::optional<QString> gnomeAccelerator(const Hotkey &hotkey);

} // namespace ShortcutNotation
