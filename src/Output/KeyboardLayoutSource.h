#pragma once

#include "Hotkeys/Hotkey.h"

#include <QString>
#include <optional>

// The user's current keyboard layout as key-code lookups need it.
class KeyboardLayoutSource
{
public:
    virtual ~KeyboardLayoutSource() = default;

    // False when no layout can be read at all.
    virtual bool isAvailable() = 0;
    // Names the current layout and group; changes whenever either changes.
    virtual std::optional<QString> sourceID() = 0;
    // The first X key code (8..255) that gives `character` on the current
    // group with Ctrl held, or nothing.
    virtual std::optional<quint32> resolveKeyCode(char character) = 0;
    // What the right Alt key does on the current group, pressed alone, or
    // nothing when no layout can be read.
    virtual std::optional<Hotkey::RightAltRole> rightAltRole() { return std::nullopt; }
};
