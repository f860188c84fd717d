/*
 * Caches the microphone state, reads accessibility trust from the watcher, and emits changed() for
 * either. A request for accessibility starts the hint timer, whose timeout decides whether to
 * suggest a relaunch. When refresh() finds trust, it stops the timer and withdraws the suggestion.
 */
#include "Platform/Desktop/Permissions.h"

#include "App/Base/Log.h"
#include "Audio/SettingsPages.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"

#include <QPointer>

// The first reading uses m_read, which must hold a function and stay declared before m_microphone.
Permissions::Permissions(MicrophoneReading microphone, AccessibilityWatcher &accessibility,
                         Actions actions, QObject *parent)
    : QObject(parent)
    , m_read(std::move(microphone))
    , m_accessibility(accessibility)
    , m_actions(std::move(actions))
    , m_microphone(m_read())
{
    connect(&m_hint, &ContinuousTimer::timeout, this, &Permissions::checkAfterRequest);
    connect(&m_accessibility, &AccessibilityWatcher::trustedChanged, this, &Permissions::changed);
}

Permissions::Actions Permissions::desktopActions(std::shared_ptr<AudioServer> server)
{
    Actions actions{[] { return SettingsPages::open(SettingsPages::Page::accessibility); },
                    std::chrono::milliseconds(5000),
                    {}};
    if (server)
        actions.requestMicrophone = [server] { return MicrophonePermission::request(server); };
    return actions;
}

QCoro::Task<bool> Permissions::requestMicrophone()
{
    // The object may be destroyed while the answer is awaited. The guarded pointer then skips the
    // re-read, and the caller still gets the answer; without a request function that answer is
    // false.
    const QPointer<Permissions> self(this);
    bool granted = false;
    if (m_actions.requestMicrophone) {
        auto asking = m_actions.requestMicrophone();
        granted = co_await asking;
    }
    if (self)
        refreshMicrophone();
    co_return granted;
}

bool Permissions::accessibilityTrusted() const
{
    return m_accessibility.isTrusted();
}

void Permissions::refresh()
{
    m_accessibility.recheck();
    if (m_accessibility.isTrusted()) {
        m_hint.stop();
        setSuggestsRelaunch(false);
    }
    // Needed for the microphone only: a change in trust reaches changed() through the watcher's
    // own signal.
    refreshMicrophone();
}

void Permissions::refreshMicrophone()
{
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
    // Failing to open the settings is only logged; the hint timer starts all the same.
    if (m_actions.openAccessibilitySettings && !m_actions.openAccessibilitySettings())
        qCInfo(Log::app(), "No accessibility settings program found");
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
