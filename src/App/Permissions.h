#pragma once

#include "Audio/MicrophonePermission.h"

#include <QObject>
#include <functional>

class AccessibilityWatcher;

// The microphone and accessibility states the interface shows, re-read when
// the application becomes active. Main thread only.
class Permissions : public QObject
{
    Q_OBJECT
public:
    using MicrophoneReading = std::function<MicrophonePermission::Status()>;

    // Reads the microphone state now. `accessibility` outlives this object.
    Permissions(MicrophoneReading microphone, AccessibilityWatcher &accessibility,
                QObject *parent = nullptr);

    MicrophonePermission::Status microphone() const { return m_microphone; }
    bool microphoneAuthorized() const
    {
        return m_microphone == MicrophonePermission::Status::Authorized;
    }
    bool accessibilityTrusted() const;

    void refresh();

Q_SIGNALS:
    void changed();

private:
    MicrophoneReading m_read;
    AccessibilityWatcher &m_accessibility;
    MicrophonePermission::Status m_microphone;
};
