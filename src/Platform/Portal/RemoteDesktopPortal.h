#pragma once

#include "Platform/Portal/PortalSession.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>

class UserDefaults;

// The desktop's RemoteDesktop portal used as a keyboard: one session that
// types key events into the focused program, and the session the Clipboard
// portal works through. The desktop asks the user once; the restore token
// it hands back is kept in the settings so that later starts skip the
// question. Main thread; the connection and settings outlive the object.
class RemoteDesktopPortal : public QObject
{
    Q_OBJECT
public:
    enum class State { idle, starting, started, refused, lost };
    static constexpr char restoreTokenKey[] = "remoteDesktop.restoreToken";

    RemoteDesktopPortal(UserDefaults &settings,
                        QDBusConnection connection = QDBusConnection::sessionBus(),
                        QObject *parent = nullptr);

    // Asks for the keyboard (and the clipboard where the portal has one) and
    // starts the session; false when refused, not offered or failed. No
    // effect while starting or started.
    QCoro::Task<bool> start();
    void stop();

    State state() const { return m_state; }
    bool canType() const { return m_state == State::started && m_keyboard; }
    bool hasClipboard() const { return m_state == State::started && m_clipboard; }
    QString sessionHandle() const { return m_session.handle(); }
    QDBusConnection connection() const { return m_connection; }

    // Types one key at its evdev position and waits for the frontend to take
    // it (a second at most), so keys reach the desktop in order; false when
    // no session types or the frontend refused the key.
    bool postKeycode(quint32 evdevCode, bool down);

Q_SIGNALS:
    void started();
    // The desktop ended the session (revoked, the portal restarted).
    void lost();

private:
    QCoro::Task<bool> open();
    void fail(State state, const char *step, const QString &reason);

    UserDefaults &m_settings;
    QDBusConnection m_connection;
    PortalSession m_session;
    State m_state = State::idle;
    bool m_keyboard = false;
    bool m_clipboard = false;
};
