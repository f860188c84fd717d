#pragma once

#include "Platform/Portal/PortalRequest.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

// A portal session's handle, kept while open: it says when the desktop
// ends the session and ends it itself when closed or destroyed. Main thread.
class PortalSession : public QObject
{
    Q_OBJECT
public:
    explicit PortalSession(QDBusConnection connection, QObject *parent = nullptr);
    ~PortalSession() override;

    // Names this program to the portal, asks `interface` (a portal with
    // sessions: "org.freedesktop.portal.GlobalShortcuts", ...) for a new
    // session and keeps its handle, closing one already open. Granted only
    // with a handle; otherwise the answer says why.
    QCoro::Task<PortalRequest::Response> open(QString interface);
    QString handle() const { return m_handle; }
    bool isOpen() const { return !m_handle.isEmpty(); }
    // Ends the session at the desktop; nothing when none is open.
    void close();

Q_SIGNALS:
    // The desktop ended the session (the user revoked it, the portal went away).
    void closed();

private Q_SLOTS:
    void onClosed(const QVariantMap &details);
    void onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    // Takes the handle a CreateSession answer carries; false when it has none.
    bool adopt(const QVariantMap &results);
    void forget();

    QDBusConnection m_connection;
    QString m_handle;
};
