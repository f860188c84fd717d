#pragma once

#include "Audio/MicrophonePermission.h"

#include "Support/Clock/ContinuousClock.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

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
        // Asks for the microphone: true when a record stream may be opened.
        std::function<QCoro::Task<bool>()> requestMicrophone;
    };

    // Reads the microphone state now. `accessibility` must outlive this object.
    Permissions(MicrophoneReading microphone, AccessibilityWatcher &accessibility, Actions actions,
                QObject *parent = nullptr);
    // The desktop's own settings program, the five-second hint and the
    // sound server's answer.
    static Actions desktopActions(std::shared_ptr<AudioServer> server);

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
    // Linux has no trust prompt and changes no desktop setting: re-reads the
    // trust, and when it is missing opens the settings and checks again
    // after the hint delay (a later request replaces the pending check).
    void requestAccessibility();
    // The sound server's answer; re-reads the state afterwards.
    QCoro::Task<bool> requestMicrophone();

Q_SIGNALS:
    void changed();
    void suggestsRelaunchChanged(bool suggests);

private:
    void setSuggestsRelaunch(bool value);
    void refreshMicrophone();
    void checkAfterRequest();

    MicrophoneReading m_read;
    AccessibilityWatcher &m_accessibility;
    Actions m_actions;
    MicrophonePermission::Status m_microphone;
    ContinuousTimer m_hint;
    bool m_suggestsRelaunch = false;
};
