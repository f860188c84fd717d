#pragma once

#include "Hotkeys/HotkeyTap.h"

#include <functional>

// Where the tap's key events come from: a thread that calls the handler for
// every key event of the session, translated to the shortcut key-code space.
// The handler's answer says whether the event belongs to the shortcut.
class KeyEventSource
{
public:
    using Handler = std::function<bool(HotkeyTap::EventType type, quint16 keyCode, quint64 flags,
                                       bool isRepeat, double now)>;
    virtual ~KeyEventSource() = default;

    virtual bool start(Handler handler) = 0;
    virtual void stop() = 0;
    // Keeps the front application from seeing these chords, where the
    // platform can swallow events.
    virtual void setSwallowed(std::optional<Hotkey> hotkey, bool escape) = 0;
};
