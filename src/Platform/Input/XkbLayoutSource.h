#pragma once

#include "Output/KeyboardLayoutSource.h"

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
struct _XDisplay;

// The X server's keyboard map through xkbcommon, on a connection of its own.
class XkbLayoutSource : public KeyboardLayoutSource
{
public:
    XkbLayoutSource();
    ~XkbLayoutSource() override;
    XkbLayoutSource(const XkbLayoutSource &) = delete;
    XkbLayoutSource &operator=(const XkbLayoutSource &) = delete;

    bool isAvailable() override;
    std::optional<QString> sourceID() override;
    std::optional<quint32> resolveKeyCode(char character) override;
    std::optional<Hotkey::RightAltRole> rightAltRole() override;

    // The right Alt key's role in `group` of `keymap`: AltGr where, pressed
    // alone, it shifts to the third or fifth level or to the other group
    // (the keys that type a layout's extra letters), Alt otherwise.
    static Hotkey::RightAltRole rightAltRole(xkb_keymap *keymap, quint32 group);

private:
    bool connect();
    std::optional<quint32> currentGroup();

    xcb_connection_t *m_connection = nullptr;
    xkb_context *m_context = nullptr;
    _XDisplay *m_display = nullptr;
    qint32 m_deviceID = -1;
};
