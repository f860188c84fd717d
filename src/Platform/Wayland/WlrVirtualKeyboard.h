#pragma once

#include "Output/KeyEventPosting.h"
#include "Platform/Wayland/WaylandKeymap.h"

#include <memory>

class WaylandConnection;
struct xkb_state;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

// Types through the compositor's virtual-keyboard protocol: a keyboard of
// the program's own on the seat, with `keymap` uploaded, whose key codes
// the focused program reads in that keymap whatever the user's layout.
// Main thread.
class WlrVirtualKeyboard : public KeyEventPosting
{
public:
    // A null connection, or one without the protocol, gives a keyboard
    // whose availability is missing.
    WlrVirtualKeyboard(std::unique_ptr<WaylandConnection> connection,
                       std::shared_ptr<const WaylandKeymap> keymap);
    ~WlrVirtualKeyboard() override;
    WlrVirtualKeyboard(const WlrVirtualKeyboard &) = delete;
    WlrVirtualKeyboard &operator=(const WlrVirtualKeyboard &) = delete;

    bool post(quint32 x11KeyCode, bool down) override;
    Availability availability() const override;

private:
    bool create();
    // The modifiers the keys sent so far hold, as the compositor must
    // forward them with the next key.
    void sendModifiers();

    std::unique_ptr<WaylandConnection> m_connection;
    std::shared_ptr<const WaylandKeymap> m_keymap;
    zwp_virtual_keyboard_manager_v1 *m_manager = nullptr;
    zwp_virtual_keyboard_v1 *m_keyboard = nullptr;
    xkb_state *m_state = nullptr;
};
