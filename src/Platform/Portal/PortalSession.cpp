/*
 * Keeps at most one portal session, with m_handle as its whole state: an empty handle means none
 * is open. open() registers the program, creates the session and lets adopt() store the handle and
 * subscribe to the two signals that can end it. Each way out passes through forget(), which drops
 * the subscriptions and the handle; closed() is emitted just for an end that did not come from
 * close().
 */
#include "Platform/Portal/PortalSession.h"

#include "Platform/Portal/PortalRequest.h"

#include <QDBusObjectPath>
#include <QPointer>

namespace {
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
}

PortalSession::PortalSession(QDBusConnection connection, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{}

PortalSession::~PortalSession()
{
    close();
}

QCoro::Task<PortalRequest::Response> PortalSession::open(QString interface)
{
    // The object may be destroyed during either wait, so no member may be touched after one until
    // this pointer has been checked.
    const QPointer<PortalSession> self(this);
    close();
    co_await PortalRequest::registerApplication(m_connection);
    if (!self)
        co_return PortalRequest::Response{2, {}, QStringLiteral("ended")};
    QDBusMessage create = PortalRequest::method(interface, QStringLiteral("CreateSession"));
    create.setArguments(
        {QVariantMap{{QStringLiteral("session_handle_token"), PortalRequest::newToken()}}});
    PortalRequest::Response created = co_await PortalRequest::call(m_connection, create);
    if (!self)
        co_return PortalRequest::Response{2, {}, QStringLiteral("ended")};
    // A grant without a usable handle is turned into a failure, so granted() implies that a
    // session was adopted.
    if (created.granted() && !adopt(created.results))
        created = {2, {}, QStringLiteral("no session handle")};
    co_return created;
}

bool PortalSession::adopt(const QVariantMap &results)
{
    // Another open() may have finished during the wait; its session is ended before this one
    // replaces it.
    close();
    const QVariant value = results.value(QStringLiteral("session_handle"));
    // The handle is accepted both as an object path and as a plain string.
    const QString handle = value.typeId() == qMetaTypeId<QDBusObjectPath>()
                               ? value.value<QDBusObjectPath>().path()
                               : value.toString();
    if (handle.isEmpty())
        return false;
    m_handle = handle;
    m_connection.connect(QString::fromLatin1(PortalRequest::service), m_handle, sessionInterface,
                         QStringLiteral("Closed"), this, SLOT(onClosed(QVariantMap)));
    // A portal that goes away takes its sessions with it, without a word.
    m_connection.connect(QStringLiteral("org.freedesktop.DBus"),
                         QStringLiteral("/org/freedesktop/DBus"),
                         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                         this, SLOT(onOwnerChanged(QString, QString, QString)));
    return true;
}

void PortalSession::close()
{
    if (m_handle.isEmpty())
        return;
    // Sent without waiting for the reply. forget() then unsubscribes, so our own closing does not
    // come back as closed().
    m_connection.asyncCall(
        QDBusMessage::createMethodCall(QString::fromLatin1(PortalRequest::service), m_handle,
                                       sessionInterface, QStringLiteral("Close")));
    forget();
}

void PortalSession::forget()
{
    m_connection.disconnect(QString::fromLatin1(PortalRequest::service), m_handle, sessionInterface,
                            QStringLiteral("Closed"), this, SLOT(onClosed(QVariantMap)));
    m_connection.disconnect(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
        SLOT(onOwnerChanged(QString, QString, QString)));
    // Cleared last, since the disconnect above needs the old path.
    m_handle.clear();
}

void PortalSession::onClosed(const QVariantMap &details)
{
    Q_UNUSED(details);
    if (m_handle.isEmpty())
        return;
    // The handle is gone before the signal, so a receiver sees isOpen() as false and may open a
    // new session at once.
    forget();
    Q_EMIT closed();
}

void PortalSession::onOwnerChanged(const QString &name, const QString &oldOwner,
                                   const QString &newOwner)
{
    Q_UNUSED(newOwner);
    // An empty old owner means the portal has just appeared. From ":1.9" to nothing or to ":1.12",
    // the process that held the session is gone.
    if (name != QLatin1String(PortalRequest::service) || oldOwner.isEmpty() || m_handle.isEmpty())
        return;
    forget();
    Q_EMIT closed();
}
