/*
 * Turns the portal's two-step answer, a method reply followed by a Response signal, into one
 * awaitable result. call() adds a fresh token to the options, works out the request's object path
 * from it, subscribes there and only then sends the message. Failures come back as a Response with
 * code 2 and an error text, so callers need a single check. The coroutines take their arguments by
 * value, because their frames live on after the caller's temporaries are gone.
 */
#include "Platform/Portal/PortalRequest.h"

#include "App/Base/Log.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QObject>
#include <QRandomGenerator>
#include <atomic>
#include <memory>

namespace {

// Receives one Response signal; the connection delivers it on this thread.
class ResponseReceiver : public QObject
{
    Q_OBJECT
public:
    PortalRequest::Response response;

    // forget() must be given the same path and name the same signal and slot, or this subscription
    // stays in place.
    bool listen(QDBusConnection &connection, const QString &path)
    {
        return connection.connect(QString::fromLatin1(PortalRequest::service), path,
                                  QStringLiteral("org.freedesktop.portal.Request"),
                                  QStringLiteral("Response"), this,
                                  SLOT(onResponse(uint, QVariantMap)));
    }
    void forget(QDBusConnection &connection, const QString &path)
    {
        connection.disconnect(QString::fromLatin1(PortalRequest::service), path,
                              QStringLiteral("org.freedesktop.portal.Request"),
                              QStringLiteral("Response"), this,
                              SLOT(onResponse(uint, QVariantMap)));
    }

Q_SIGNALS:
    void answered();

public Q_SLOTS:
    void onResponse(uint code, const QVariantMap &results)
    {
        // Stored before the signal goes out, because the waiting coroutine returns this member
        // once it resumes.
        response.code = code;
        response.results = results;
        Q_EMIT answered();
    }
};

} // namespace

namespace PortalRequest {

// The counter alone keeps tokens apart within the process, also across threads; the random part
// sets them apart from those of other runs.
QString newToken()
{
    static std::atomic<quint32> counter{0};
    return QStringLiteral("velmora_%1_%2")
        .arg(QRandomGenerator::global()->generate())
        .arg(++counter);
}

// The sender part is the bus name without its colon and with dots made underscores: for ":1.42",
// kind "request" and token "t1" the path ends in "/request/1_42/t1".
QString handlePath(const QDBusConnection &connection, const QString &kind, const QString &token)
{
    QString sender = connection.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/%2/%3/%4").arg(QLatin1String(path), kind, sender, token);
}

QCoro::Task<QDBusMessage> send(QDBusConnection connection, QDBusMessage call)
{
    co_return co_await connection.asyncCall(call);
}

QString errorText(const QDBusMessage &reply)
{
    // Three outcomes: an error gives its name and message, a real reply an empty string, and
    // anything else counts as no reply.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return reply.type() == QDBusMessage::ReplyMessage ? QString() : QStringLiteral("no reply");
}

// Reports no result: a refusal is logged at most, and the caller goes on to its request either
// way.
QCoro::Task<> registerApplication(QDBusConnection connection)
{
    QDBusMessage registration = QDBusMessage::createMethodCall(
        QString::fromLatin1(service), QString::fromLatin1(path),
        QStringLiteral("org.freedesktop.host.portal.Registry"), QStringLiteral("Register"));
    registration.setArguments({QString::fromLatin1(applicationID), QVariantMap()});
    const QDBusMessage reply = co_await send(connection, registration);
    // A frontend with the registry that cannot name the program (no desktop
    // entry installed) leaves it unnamed, and some desktops then refuse it.
    // The second registration of one connection is refused as such.
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") &&
        reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") &&
        !reply.errorMessage().contains(QLatin1String("already associated")))
        qCWarning(Log::app()).noquote() << "Portal registration refused:" << errorText(reply);
}

QDBusMessage method(const QString &interface, const QString &name)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                          interface, name);
}

QCoro::Task<Response> call(QDBusConnection connection, QDBusMessage call)
{
    QList<QVariant> arguments = call.arguments();
    // The token has to go into an options map, so a call without one is turned down here and never
    // sent.
    if (arguments.isEmpty() || arguments.last().typeId() != QMetaType::QVariantMap)
        co_return Response{2, {}, QStringLiteral("no options")};
    const QString token = newToken();
    QVariantMap options = arguments.last().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.last() = options;
    call.setArguments(arguments);

    // Listening before the call: the answer may come before the reply.
    auto receiver = std::make_unique<ResponseReceiver>();
    QString requestPath = handlePath(connection, QStringLiteral("request"), token);
    receiver->listen(connection, requestPath);

    // A Qt signal is not remembered, so this flag records a Response that arrives while the reply
    // is still awaited; waiting for the signal afterwards would then never end.
    bool answered = false;
    QObject::connect(receiver.get(), &ResponseReceiver::answered, receiver.get(),
                     [&answered] { answered = true; });
    const QDBusMessage reply = co_await send(connection, call);
    // A failed call creates no request, so no Response will follow.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        receiver->forget(connection, requestPath);
        co_return Response{2, {}, errorText(reply)};
    }
    // Portals before 0.9 chose the path themselves.
    const QString given = reply.arguments().value(0).value<QDBusObjectPath>().path();
    // Moves the subscription to the path the portal named, unless the answer has already come in
    // on the expected one.
    if (!answered && !given.isEmpty() && given != requestPath) {
        receiver->forget(connection, requestPath);
        requestPath = given;
        receiver->listen(connection, requestPath);
    }
    // Nothing suspends between this check and the wait, so a Response delivered on this thread
    // cannot slip in between.
    if (!answered)
        co_await qCoro(receiver.get(), &ResponseReceiver::answered);
    receiver->forget(connection, requestPath);
    co_return receiver->response;
}

} // namespace PortalRequest

#include "PortalRequest.moc"
