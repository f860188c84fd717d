#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

// One call of a desktop portal that answers later: the portal returns a
// Request object and sends its Response signal when the user or the
// backend has decided. Only a signal from the portal's own bus name counts.
namespace PortalRequest {

inline constexpr char service[] = "org.freedesktop.portal.Desktop";
inline constexpr char path[] = "/org/freedesktop/portal/desktop";

struct Response
{
    // 0 granted, 1 cancelled by the user, 2 ended otherwise (also a failed
    // call, with `error` set).
    uint code = 2;
    QVariantMap results;
    QString error;
    bool granted() const { return code == 0; }
};

// A token unique in this process, for handle_token and
// session_handle_token.
QString newToken();

// The object path the portal gives a request (or session) made with
// `token` by this connection.
QString handlePath(const QDBusConnection &connection, const QString &kind, const QString &token);

// Sends `call`, whose last argument must be the options map, with a fresh
// handle_token added, and waits for the Response of its request.
// `connection` outlives the wait.
QCoro::Task<Response> call(QDBusConnection connection, QDBusMessage call);

// Sends a plain call and waits for its reply (or error).
QCoro::Task<QDBusMessage> send(QDBusConnection connection, QDBusMessage call);
// The error a reply carries, empty for a successful one.
QString errorText(const QDBusMessage &reply);

// The application id the desktop shows and keys its grants by.
inline constexpr char applicationID[] = "com.velmora.app";

// Tells a frontend that knows host programs by name which program this is;
// it must come before the connection's first request. Frontends without the
// registry answer with an error, which is no failure: they take the id from
// the program's desktop entry.
QCoro::Task<> registerApplication(QDBusConnection connection);

// A method call of the portal's `interface` on its object.
QDBusMessage method(const QString &interface, const QString &name);

} // namespace PortalRequest
