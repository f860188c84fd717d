/*
 * Reads the X server's keyboard map and state to name the active layout, to find the key that
 * types a character and to tell what the right Alt key does. The instance queries first run
 * connect(), which opens two connections: an xcb one for xkbcommon's keymaps, and an Xlib one for
 * the live group and the root window's property. Each query that needs a keymap fetches it anew,
 * so a changed layout leaves no stale copy behind.
 */
#include "Platform/Input/XkbLayoutSource.h"

#include "Platform/Desktop/X11Property.h"
#include "Platform/Input/X11KeyTranslation.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace {

// One stateless deleter serves both xkbcommon types: the unref function is a template argument, so
// a unique_ptr drops its reference on every early return below.
template<typename T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *pointer) const { Free(pointer); }
};
using Keymap = std::unique_ptr<xkb_keymap, Deleter<xkb_keymap, xkb_keymap_unref>>;
using State = std::unique_ptr<xkb_state, Deleter<xkb_state, xkb_state_unref>>;

} // namespace

XkbLayoutSource::XkbLayoutSource() = default;

XkbLayoutSource::~XkbLayoutSource()
{
    if (m_context)
        xkb_context_unref(m_context);
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_display)
        XCloseDisplay(m_display);
}

// A non-null m_connection marks the attempt as made: later calls return its stored outcome and do
// not connect again. Where setup stopped early, m_deviceID is still -1, so the answer stays false.
bool XkbLayoutSource::connect()
{
    if (m_connection)
        return m_deviceID >= 0;
    m_display = XOpenDisplay(nullptr);
    m_connection = xcb_connect(nullptr, nullptr);
    if (!m_display)
        return false;
    // xcb_connect reports failure through an error state on a non-null object, so a null check
    // would not notice it.
    if (xcb_connection_has_error(m_connection))
        return false;
    // xkbcommon needs the extension set up on this connection before the device and keymap
    // requests that follow.
    if (!xkb_x11_setup_xkb_extension(
            m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return false;
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!m_context)
        return false;
    m_deviceID = xkb_x11_get_core_keyboard_device_id(m_connection);
    return m_deviceID >= 0;
}

bool XkbLayoutSource::isAvailable()
{
    return connect();
}

// Needs m_display, so callers run connect() first. This is the effective group, with the base,
// latched and locked groups combined.
std::optional<quint32> XkbLayoutSource::currentGroup()
{
    XkbStateRec state{};
    if (XkbGetState(m_display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    return state.group;
}

std::optional<QString> XkbLayoutSource::sourceID()
{
    if (!connect())
        return std::nullopt;
    // The rules names on the root window change with every new layout list
    // (setxkbmap, desktop settings); the group with every switch between them.
    QByteArray text =
        X11Property::bytes(m_display, DefaultRootWindow(m_display), "_XKB_RULES_NAMES", XA_STRING);
    const auto group = currentGroup();
    if (text.isEmpty() || !group)
        return std::nullopt;
    // The property separates its names with zero bytes: evdev, pc105 and "us,de" in group 1 give
    // "evdev,pc105,us,de#1".
    text.replace('\0', ',');
    return QString::fromUtf8(text) + QStringLiteral("#") + QString::number(*group);
}

// Tries the key codes upward and returns the first whose symbol is the character. On a US layout
// with evdev codes, 'v' gives 55. Shift is not in the simulated state, so a character that needs
// it is not found on that key.
std::optional<quint32> XkbLayoutSource::resolveKeyCode(char character)
{
    if (!connect())
        return std::nullopt;
    Keymap keymap(xkb_x11_keymap_new_from_device(m_context, m_connection, m_deviceID,
                                                 XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return std::nullopt;
    State state(xkb_state_new(keymap.get()));
    const auto group = currentGroup();
    // An index, not a mask: index 2 becomes the bit 1u << 2 = 4 in the update below.
    const xkb_mod_index_t control = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_CTRL);
    if (!state || !group || control == XKB_MOD_INVALID)
        return std::nullopt;
    // With Ctrl held, as the paste chord will be pressed.
    xkb_state_update_mask(state.get(), 1u << control, 0, 0, 0, 0, *group);
    // Core X11 key codes run from 8 to 255; a keymap's own range is cut to that.
    const xkb_keycode_t first = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(keymap.get()), 8);
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap.get()), 255);
    for (xkb_keycode_t code = first; code <= last; ++code) {
        // The key symbol, not the text: Ctrl turns the text into a control code.
        const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state.get(), code);
        if (symbol != XKB_KEY_NoSymbol && xkb_keysym_to_utf32(symbol) == char32_t(character))
            return code;
    }
    return std::nullopt;
}

Hotkey::RightAltRole XkbLayoutSource::rightAltRole(xkb_keymap *keymap, quint32 group)
{
    const std::optional<quint32> rightAlt = X11KeyTranslation::toX11KeyCode(61);
    State state(xkb_state_new(keymap));
    // Plain Alt is also the answer when there is no state or no key code to look up.
    if (!state || !rightAlt)
        return Hotkey::RightAltRole::alt;
    xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, group);
    switch (xkb_state_key_get_one_sym(state.get(), *rightAlt)) {
    case XKB_KEY_ISO_Level3_Shift:
    case XKB_KEY_ISO_Level3_Latch:
    case XKB_KEY_ISO_Level3_Lock:
    case XKB_KEY_ISO_Level5_Shift:
    case XKB_KEY_ISO_Level5_Latch:
    case XKB_KEY_ISO_Level5_Lock:
    case XKB_KEY_Mode_switch:
        return Hotkey::RightAltRole::altGr;
    default:
        return Hotkey::RightAltRole::alt;
    }
}

std::optional<Hotkey::RightAltRole> XkbLayoutSource::rightAltRole()
{
    if (!connect())
        return std::nullopt;
    Keymap keymap(xkb_x11_keymap_new_from_device(m_context, m_connection, m_deviceID,
                                                 XKB_KEYMAP_COMPILE_NO_FLAGS));
    // The layout chosen, not one a held group shift reaches for a moment.
    XkbStateRec state{};
    if (!keymap || XkbGetState(m_display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    // With group 0 locked and a held key shifting to group 1, currentGroup() would give 1, while
    // this passes 0.
    return rightAltRole(keymap.get(), quint32(state.locked_group));
}
