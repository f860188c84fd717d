#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class AccessibilityWatcher;

// What the main window needs of the desktop's permissions: the
// accessibility trust (through its watcher), a request for it, and the hint
// that a relaunch may be needed when trust did not arrive after a request.
// Main thread only.
class Permissions : public QObject
{
    Q_OBJECT

public:
    struct Actions
    {
        // Opens the desktop's accessibility settings; false when none is known.
        std::function<bool()> openAccessibilitySettings;
        std::chrono::milliseconds relaunchHintDelay{5000};
    };

    // `accessibility` must outlive this object.
    Permissions(AccessibilityWatcher &accessibility, Actions actions, QObject *parent = nullptr);
    // The desktop's own settings program and the five-second hint.
    static Actions desktopActions();

    AccessibilityWatcher &accessibility() const { return m_accessibility; }
    bool suggestsRelaunch() const { return m_suggestsRelaunch; }

    // Re-reads the trust; once trusted the relaunch hint goes.
    void refresh();
    // Linux has no trust prompt: re-reads the trust, and when it is missing
    // opens the settings and checks again after the hint delay.
    void requestAccessibility();

Q_SIGNALS:
    void suggestsRelaunchChanged(bool suggests);

private:
    void setSuggestsRelaunch(bool value);
    void checkAfterRequest();

    AccessibilityWatcher &m_accessibility;
    Actions m_actions;
    QTimer m_hint;
    bool m_suggestsRelaunch = false;
};
