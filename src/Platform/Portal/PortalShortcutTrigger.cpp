/*
 * Adapts the dictation shortcut to press and release callbacks, leaving the portal work to
 * m_shortcuts, which refers to m_portal and so must be constructed after it.
 */
#include "Platform/Portal/PortalShortcutTrigger.h"

#include "Support/Clock/Uptime.h"

PortalShortcutTrigger::PortalShortcutTrigger(QDBusConnection connection)
    : m_portal(std::move(connection))
    , m_shortcuts(m_portal, systemUptime)
{}

bool PortalShortcutTrigger::start(const std::optional<Hotkey> &preferred, Events events)
{
    m_events = std::move(events);
    bind(preferred);
    // The binding is only scheduled here; true does not mean that the desktop granted it.
    return true;
}

void PortalShortcutTrigger::stop()
{
    // Drops the dictation shortcut alone; chords registered through chords() stay bound.
    m_shortcuts.setDictation(std::nullopt, {});
}

void PortalShortcutTrigger::setPreferred(const std::optional<Hotkey> &preferred)
{
    bind(preferred);
}

void PortalShortcutTrigger::bind(const std::optional<Hotkey> &preferred)
{
    // Without a shortcut of the user's the desktop's dialog picks one.
    m_shortcuts.setDictation(
        preferred.value_or(Hotkey::defaultHotkey()), [this](const HotkeyEvent &event) {
            // Callbacks are looked up in m_events at each event, and either may be empty.
            if (const auto *down = std::get_if<HotkeyEvents::Down>(&event)) {
                if (m_events.pressed)
                    m_events.pressed(down->timestamp);
            } else if (const auto *up = std::get_if<HotkeyEvents::Up>(&event)) {
                if (m_events.released)
                    m_events.released(up->timestamp);
            }
        });
}
