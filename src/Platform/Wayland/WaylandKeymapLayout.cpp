/*
 * Passes key-code and layout questions on to a shared keymap, and answers nothing when it has
 * none.
 */
#include "Platform/Wayland/WaylandKeymapLayout.h"

WaylandKeymapLayout::WaylandKeymapLayout(std::shared_ptr<const WaylandKeymap> keymap)
    : m_keymap(std::move(keymap))
{}

std::optional<QString> WaylandKeymapLayout::sourceID()
{
    if (!m_keymap)
        return std::nullopt;
    return QStringLiteral("wayland:") + m_keymap->layoutName();
}

std::optional<quint32> WaylandKeymapLayout::resolveKeyCode(char character)
{
    if (!m_keymap)
        return std::nullopt;
    // Going through unsigned char keeps a byte such as 0xE9 at 233 where char is signed; it would
    // otherwise become a huge code.
    return m_keymap->keyCodeOf(char32_t(static_cast<unsigned char>(character)));
}

std::optional<Hotkey::RightAltRole> WaylandKeymapLayout::rightAltRole()
{
    if (!m_keymap)
        return std::nullopt;
    return m_keymap->rightAltRole();
}
