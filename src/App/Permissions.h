#pragma once

#include "Audio/MicrophonePermission.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class AccessibilityWatcher;

// The microphone and accessibility states the interface shows, re-read when
// the application becomes active; a request for accessibility, and the hint
// that a relaunch may be needed when trust did not arrive after a request.
// Main thread only.
class Permissions : public QObject
{
    Q_OBJECT

public:
    using MicrophoneReading = std::function<MicrophonePermission::Status()>;
    struct Actions
    {
        // Opens the desktop's accessibility settings; false when none is known.
        std::function<bool()> openAccessibilitySettings;
        std::chrono::milliseconds relaunchHintDelay{5000};
    };

    // Reads the microphone state now. `accessibility` must outlive this object.
    Permissions(MicrophoneReading microphone, AccessibilityWatcher &accessibility,
                Actions actions = desktopActions(), QObject *parent = nullptr);
    // The desktop's own settings program and the five-second hint.
    static Actions desktopActions();

    MicrophonePermission::Status microphone() const { return m_microphone; }
    bool microphoneAuthorized() const
    {
        return m_microphone == MicrophonePermission::Status::Authorized;
    }
    bool accessibilityTrusted() const;
    AccessibilityWatcher &accessibility() const { return m_accessibility; }
    bool suggestsRelaunch() const { return m_suggestsRelaunch; }

    // Re-reads both states; once trusted the relaunch hint goes.
    void refresh();
    // Linux has no trust prompt: re-reads the trust, and when it is missing
    // opens the settings and checks again after the hint delay.
    void requestAccessibility();

Q_SIGNALS:
    void changed();
    void suggestsRelaunchChanged(bool suggests);

private:
    void setSuggestsRelaunch(bool value);
    void checkAfterRequest();

    MicrophoneReading m_read;
    AccessibilityWatcher &m_accessibility;
    Actions m_actions;
    MicrophonePermission::Status m_microphone;
    QTimer m_hint;
    bool m_suggestsRelaunch = false;
};
