/*
 * Combines a microphone reading and the accessibility watcher's trust into states that announce
 * their own changes. A request made without trust starts a single-shot timer, and its timeout
 * raises the relaunch hint if trust is still missing.
 */
#include "App/Permissions.h"

#include "App/Log.h"
#include "Hotkeys/AccessibilityWatcher.h"
#include "Platform/Desktop/SettingsPages.h"

// The declaration order matters: m_read has to be filled before m_microphone is initialised by
// calling it.
Permissions::Permissions(MicrophoneReading microphone, AccessibilityWatcher &accessibility,
                         Actions actions, QObject *parent)
    : QObject(parent)
    , m_read(std::move(microphone))
    , m_accessibility(accessibility)
    , m_actions(std::move(actions))
    , m_microphone(m_read())
{
    m_hint.setSingleShot(true);
    connect(&m_hint, &QTimer::timeout, this, &Permissions::checkAfterRequest);
    connect(&m_accessibility, &AccessibilityWatcher::trustedChanged, this, &Permissions::changed);
}

Permissions::Actions Permissions::desktopActions()
{
    return {[] { return SettingsPages::open(SettingsPages::Page::accessibility); },
            std::chrono::milliseconds(5000)};
}

bool Permissions::accessibilityTrusted() const
{
    return m_accessibility.isTrusted();
}

void Permissions::refresh()
{
    // A trust change reaches `changed` through the watcher's signal, so the code below emits it
    // for the microphone alone.
    m_accessibility.recheck();
    if (m_accessibility.isTrusted()) {
        m_hint.stop();
        setSuggestsRelaunch(false);
    }
    const MicrophonePermission::Status microphone = m_read();
    if (microphone == m_microphone)
        return;
    m_microphone = microphone;
    Q_EMIT changed();
}

void Permissions::requestAccessibility()
{
    m_accessibility.recheck();
    if (m_accessibility.isTrusted())
        return;
    if (m_actions.openAccessibilitySettings && !m_actions.openAccessibilitySettings())
        qCInfo(Log::app(), "No accessibility settings program found");
    // Starting again restarts the wait: with a 5 s delay, requests at 0 s and 3 s give one check,
    // at 8 s.
    m_hint.start(m_actions.relaunchHintDelay);
}

void Permissions::checkAfterRequest()
{
    m_accessibility.recheck();
    setSuggestsRelaunch(!m_accessibility.isTrusted());
}

void Permissions::setSuggestsRelaunch(bool value)
{
    if (value == m_suggestsRelaunch)
        return;
    m_suggestsRelaunch = value;
    Q_EMIT suggestsRelaunchChanged(value);
}
