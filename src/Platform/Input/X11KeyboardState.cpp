/*
 * Answers which keys are down and which modifier bits a key sets by asking the X server on each
 * call; only the connection is kept between calls. heldModifiers filters the modifier map by the
 * bitmap of pressed keys, while heldKeys needs the bitmap alone and modifiersOf the map alone.
 * Without a display they return an empty list or 0, and the next call tries to connect again.
 */
#include "Platform/Input/X11KeyboardState.h"

#include <X11/Xlib.h>

#include <algorithm>

#include <memory>

namespace {

struct ModifierMapFree
{
    void operator()(XModifierKeymap *map) const { XFreeModifiermap(map); }
};
using ModifierMap = std::unique_ptr<XModifierKeymap, ModifierMapFree>;

// Every key code of the modifier map with the bits it sets; the map is read
// each time because layouts and xmodmap change it.
QList<KeyboardState::HeldKey> modifierKeys(Display *display)
{
    QList<KeyboardState::HeldKey> keys;
    const ModifierMap map(XGetModifierMapping(display));
    if (!map)
        return keys;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < map->max_keypermod; ++column) {
            // Eight rows, Shift first and Mod5 last, each max_keypermod codes wide; unused places
            // hold 0.
            const KeyCode code = map->modifiermap[row * map->max_keypermod + column];
            if (code == 0)
                continue;
            // A key may sit in several rows and is still listed once: in rows 3 and 6 it gets 8 |
            // 64 = 72.
            auto found = std::find_if(keys.begin(), keys.end(),
                                      [code](const auto &key) { return key.keyCode == code; });
            if (found == keys.end())
                keys.append({code, quint32(1u << row)});
            else
                found->modifiers |= 1u << row;
        }
    }
    return keys;
}

} // namespace

X11KeyboardState::X11KeyboardState() = default;

X11KeyboardState::~X11KeyboardState()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11KeyboardState::connect()
{
    if (!m_display)
        m_display = XOpenDisplay(nullptr);
    return m_display != nullptr;
}

QList<KeyboardState::HeldKey> X11KeyboardState::heldModifiers()
{
    QList<HeldKey> held;
    if (!connect())
        return held;
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    for (const HeldKey &key : modifierKeys(m_display)) {
        // One bit per key code, lowest first: code 50 is byte 6, bit 2.
        if (key.keyCode < 256 && (keys[key.keyCode / 8] & (1 << (key.keyCode % 8))))
            held.append(key);
    }
    return held;
}

QList<quint32> X11KeyboardState::heldKeys()
{
    QList<quint32> held;
    if (!connect())
        return held;
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    for (quint32 code = 0; code < 256; ++code) {
        if (keys[code / 8] & (1 << (code % 8)))
            held.append(code);
    }
    return held;
}

quint32 X11KeyboardState::modifiersOf(quint32 keyCode)
{
    if (!connect())
        return 0;
    for (const HeldKey &key : modifierKeys(m_display)) {
        if (key.keyCode == keyCode)
            return key.modifiers;
    }
    return 0;
}
