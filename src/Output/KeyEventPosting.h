#pragma once

#include <QtGlobal>

// Posts raw key events into the session, as if typed. Main thread.
class KeyEventPosting
{
public:
    // Whether the session's way of typing can be used now. Only a way that
    // depends on the session's grant (a portal) is ever other than ready.
    enum class Availability {
        ready,
        // The session offers no way to type at all.
        missing,
        // The user refused the permission to type.
        refused,
        // The way was had and is gone (the compositor or portal closed it).
        lost,
    };

    virtual ~KeyEventPosting() = default;
    // Key codes are X key codes (evdev code + 8) in the keymap the poster's
    // keyboard layout source reads; false when the event was not posted.
    virtual bool post(quint32 x11KeyCode, bool down) = 0;
    virtual Availability availability() const { return Availability::ready; }
};
