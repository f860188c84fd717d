#pragma once

#include "Hotkeys/GlobalShortcut.h"
#include "Hotkeys/Hotkey.h"

#include <functional>
#include <optional>

// The dictation shortcut as a session reports it where the program cannot
// watch the key events itself (a Wayland session): the desktop owns the
// chord and says only when it went down and, where it can, up again.
// Started, stopped and called on the main thread; timestamps are seconds of
// system uptime.
class ShortcutTrigger
{
public:
    enum class Reports { pressAndRelease, pressOnly };

    struct Events
    {
        std::function<void(double timestamp)> pressed;
        // Never called by a press-only trigger.
        std::function<void(double timestamp)> released;
    };

    virtual ~ShortcutTrigger() = default;

    virtual Reports reports() const = 0;
    // `preferred`: the user's shortcut, offered to the desktop where it takes
    // a preferred chord. False when the session refused the shortcut.
    virtual bool start(const std::optional<Hotkey> &preferred, Events events) = 0;
    virtual void stop() = 0;
    // The user chose another shortcut while the trigger runs.
    virtual void setPreferred(const std::optional<Hotkey> &preferred) { (void)preferred; }
    // Where the session takes the program's other chords beside the
    // dictation shortcut (one desktop dialog for all); none: it does not.
    // It lives as long as the trigger.
    virtual GlobalHotkeyService *chords() { return nullptr; }
};
