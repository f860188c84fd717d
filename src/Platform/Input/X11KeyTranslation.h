#pragma once

#include <QtGlobal>
#include <optional>

// The one place where X key codes (evdev positions) meet the shortcut
// key-code space and its modifier bits.
namespace X11KeyTranslation {

// Keys without a place in the shortcut space get a code above it, so they
// still count as "another key" but never match a shortcut.
constexpr quint16 unmappedBase = 1000;

quint16 toKeyCode(quint32 x11KeyCode);
std::optional<quint32> toX11KeyCode(quint16 keyCode);
// The modifier bit a modifier key holds, 0 for other keys.
quint64 modifierFlag(quint16 keyCode);
// X modifier mask (Shift, Control, Mod1, Mod4) for shortcut modifier bits.
unsigned int x11ModifierMask(quint64 modifiers);

} // namespace X11KeyTranslation
