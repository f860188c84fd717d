#pragma once

#include <variant>

// One event of the recording shortcut, from the event tap to the hotkey
// controller. Timestamps are seconds of system uptime.
namespace HotkeyEvents {

struct Down
{
    double timestamp = 0;
    bool operator==(const Down &) const = default;
};

struct Up
{
    double timestamp = 0;
    // No other key went down while the shortcut was held: a press meant for
    // us, not part of a chord. False also when the system ended the press.
    bool alone = true;
    bool operator==(const Up &) const = default;
};

// Another key went down soon after the shortcut.
struct Interrupted
{
    bool operator==(const Interrupted &) const = default;
};

// A plain Escape press while Escape is armed.
struct Escape
{
    bool operator==(const Escape &) const = default;
};

} // namespace HotkeyEvents

using HotkeyEvent = std::variant<HotkeyEvents::Down, HotkeyEvents::Up, HotkeyEvents::Interrupted,
                                 HotkeyEvents::Escape>;
