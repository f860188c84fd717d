/*
 * Ties one key combination to the service for the lifetime of the object. The id is drawn once at
 * construction and reused for each registration.
 */
#include "Hotkeys/GlobalShortcut.h"

#include "Hotkeys/HotkeyLog.h"

GlobalShortcut::GlobalShortcut(Combo combo, std::function<void()> action,
                               GlobalHotkeyService &service)
    : m_combo(std::move(combo))
    , m_action(std::move(action))
    , m_service(service)
    , m_id(service.nextID())
{}

GlobalShortcut::~GlobalShortcut()
{
    // Stops the service from keeping an action for a shortcut that is gone.
    unregisterShortcut();
}

bool GlobalShortcut::registerShortcut()
{
    if (m_registered)
        return true;
    // The action is passed as a copy, so m_action is still there for a later registration. After a
    // refusal the flag stays false and the call can be repeated.
    if (!m_service.registerHotKey(signature, m_id, m_combo, m_action)) {
        qCCritical(Log::hotkey(), "Global shortcut %s could not be registered",
                   qUtf8Printable(m_combo.display));
        return false;
    }
    m_registered = true;
    qCInfo(Log::hotkey(), "Global shortcut %s registered", qUtf8Printable(m_combo.display));
    return true;
}

void GlobalShortcut::unregisterShortcut()
{
    // Makes repeated calls harmless, including the destructor's after an explicit one.
    if (!m_registered)
        return;
    m_service.unregisterHotKey(m_id);
    m_registered = false;
}
