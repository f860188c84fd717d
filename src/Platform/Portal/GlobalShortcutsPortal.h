#pragma once

#include "Platform/Portal/PortalSession.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>

class QDBusObjectPath;

// The desktop's GlobalShortcuts portal: one session holding every shortcut
// of this program, whose presses and releases the desktop reports whatever
// program is in front. The user confirms or changes the triggers in the
// desktop's own dialog, so a binding may differ from the one offered.
// Main thread; the connection outlives the object.
class GlobalShortcutsPortal : public QObject
{
    Q_OBJECT
public:
    struct Shortcut
    {
        QString id;
        QString description;
        // In the shortcuts notation of the portal ("CTRL+ALT+m", "Alt_R").
        QString preferredTrigger;
        bool operator==(const Shortcut &) const = default;
    };

    explicit GlobalShortcutsPortal(QDBusConnection connection = QDBusConnection::sessionBus(),
                                   QObject *parent = nullptr);

    // Whether the session's portal serves global shortcuts at all.
    static QCoro::Task<bool> isOffered(QDBusConnection connection);

    // Opens a session (closing one already open) and binds `shortcuts`;
    // false when the desktop refused or failed, with the reason logged.
    QCoro::Task<bool> bind(QList<Shortcut> shortcuts);
    void close() { m_session.close(); }
    bool isOpen() const { return m_session.isOpen(); }
    // What the desktop says the shortcut is bound to, for showing; empty
    // when it did not say.
    QString triggerDescription(const QString &id) const { return m_triggers.value(id); }

Q_SIGNALS:
    void activated(const QString &id);
    void deactivated(const QString &id);
    // The desktop ended the session: no shortcut reports any more.
    void closed();

private Q_SLOTS:
    void onActivated(const QDBusObjectPath &session, const QString &id, qulonglong timestamp,
                     const QVariantMap &options);
    void onDeactivated(const QDBusObjectPath &session, const QString &id, qulonglong timestamp,
                       const QVariantMap &options);

private:
    bool listen(bool on);

    QDBusConnection m_connection;
    PortalSession m_session;
    QHash<QString, QString> m_triggers;
    bool m_listening = false;
};
