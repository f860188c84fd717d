#pragma once

#include <QDBusConnection>
#include <QString>

// The user's keyboard in a GNOME session: key presses sent through mutter's
// own remote-desktop service (org.gnome.Mutter.RemoteDesktop) as another
// client of the session bus, which the shell handles as a real keyboard's
// (its grabs, the focused window). Key codes are evdev codes. Main thread.
class MutterKeyboard
{
public:
    MutterKeyboard();
    ~MutterKeyboard();
    MutterKeyboard(const MutterKeyboard &) = delete;
    MutterKeyboard &operator=(const MutterKeyboard &) = delete;

    // Whether the session started; false when mutter does not answer.
    bool isReady() const { return !m_session.isEmpty(); }
    bool post(quint32 evdevCode, bool down);
    // Presses the keys in order and releases them in reverse.
    bool chord(const QList<quint32> &evdevCodes);

private:
    bool call(const QString &method, const QVariantList &arguments = {});

    QDBusConnection m_bus = QDBusConnection::sessionBus();
    QString m_session;
};
