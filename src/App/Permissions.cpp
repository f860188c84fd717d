#include "App/Permissions.h"

#include "Hotkeys/AccessibilityWatcher.h"

Permissions::Permissions(MicrophoneReading microphone, AccessibilityWatcher &accessibility,
                         QObject *parent)
    : QObject(parent)
    , m_read(std::move(microphone))
    , m_accessibility(accessibility)
    , m_microphone(m_read())
{
    connect(&m_accessibility, &AccessibilityWatcher::trustedChanged, this, &Permissions::changed);
}

bool Permissions::accessibilityTrusted() const
{
    return m_accessibility.isTrusted();
}

void Permissions::refresh()
{
    m_accessibility.recheck();
    const MicrophonePermission::Status microphone = m_read();
    if (microphone == m_microphone)
        return;
    m_microphone = microphone;
    Q_EMIT changed();
}
