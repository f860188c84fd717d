/*
 * Plays the portal's side of the D-Bus conversation: a virtual object on its own thread gets the
 * calls at and below the portal path, logs them and picks an answer by interface and member.
 * Request methods are answered twice, with a request path in the reply and then a Response signal
 * on that path. The public class forwards to that object: actions run on its thread through
 * blocking queued calls, while getters copy the recorded state under a mutex. A paste runs through
 * SelectionTransfer, SelectionWrite and SelectionWriteDone, tied together by a serial.
 */
#include "support/PortalStandIn.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutexLocker>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace {
// One entry of a shortcut list, "(sa{sv})" on the wire. Both stream operators must keep this field
// order.
struct StandInShortcut
{
    QString id;
    QVariantMap properties;
};
} // namespace
// The macro specialises a Qt template, which has to happen at global scope, so the unnamed
// namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(StandInShortcut)

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const StandInShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, StandInShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// An a{sv} argument: a virtual object gets it unread.
QVariantMap mapOf(const QVariant &argument)
{
    if (argument.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(argument.value<QDBusArgument>());
    // A missing argument arrives as an invalid QVariant and gives an empty map.
    return argument.toMap();
}

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

QString senderPart(const QString &sender)
{
    // Drops the colon of the unique bus name and replaces the dots, which an object path can't
    // hold: ":1.42" becomes "1_42".
    QString part = sender.mid(1);
    part.replace(QLatin1Char('.'), QLatin1Char('_'));
    return part;
}

// What the client wrote before it said it was done.
QByteArray drain(int fd)
{
    // Without O_NONBLOCK the last read would wait for as long as the client keeps its write end
    // open.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray data;
    char buffer[4096];
    ssize_t n = 0;
    // Ends at end of file (0) and on an error (-1), which is also what an emptied but still open
    // pipe gives.
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    return data;
}

} // namespace

// The object on the bus. What it records is also read from the test's thread, so that state is
// public and guarded by `mutex`.
class PortalStandInServer : public QDBusVirtualObject
{
public:
    explicit PortalStandInServer(PortalStandIn::Behaviour behaviour)
        : m_behaviour(std::move(behaviour))
    {}

    // On the server's thread.
    void serve()
    {
        m_connection.emplace(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                           QStringLiteral("portal-stand-in")));
        // QtDBus must know both types before a bind is handled: bindShortcuts() reads the list
        // from the call and sends one back.
        qDBusRegisterMetaType<StandInShortcut>();
        qDBusRegisterMetaType<QList<StandInShortcut>>();
        // The order matters: the object is in place before the name is claimed, so a client that
        // sees the name finds something answering. SubPath brings in calls to the session paths
        // below portalPath, such as Close.
        m_serving =
            m_connection->isConnected() &&
            m_connection->registerVirtualObject(portalPath, this, QDBusConnection::SubPath) &&
            m_connection->registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    void finish()
    {
        if (!m_connection)
            return;
        m_connection->unregisterObject(portalPath);
        m_connection->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        // Our handle goes first, because a connection stays open after disconnectFromBus() while a
        // QDBusConnection still refers to it.
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-stand-in"));
    }

    QString introspect(const QString &) const override { return {}; }

    // Properties.Get and Session.Close are answered before the check against `interfaces`, so they
    // work under any Behaviour. A member of an offered interface that isn't picked out below gets
    // an empty reply.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        const QString interface = message.interface();
        const QString member = message.member();
        {
            QMutexLocker lock(&mutex);
            QVariantList arguments = message.arguments();
            // Maps are unpacked so that a test can read them from the log. Other unread arguments,
            // such as the shortcut list of a bind, stay a QDBusArgument.
            for (QVariant &argument : arguments)
                if (argument.userType() == qMetaTypeId<QDBusArgument>() &&
                    argument.value<QDBusArgument>().currentSignature() == u"a{sv}")
                    argument = mapOf(argument);
            calls.append({interface, member, arguments});
        }
        // The first argument of Get names the interface asked about. The property name isn't
        // looked at: an offered interface answers 1, another one an error, so a client can probe
        // for what is there.
        if (interface == QLatin1String("org.freedesktop.DBus.Properties") && member == u"Get") {
            const QString asked = message.arguments().value(0).toString();
            reply(m_behaviour.interfaces.contains(asked)
                      ? message.createReply(QVariant::fromValue(QDBusVariant(uint(1))))
                      : message.createErrorReply(
                            QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                            QStringLiteral("No such interface")));
            return true;
        }
        if (interface == QLatin1String("org.freedesktop.portal.Session") && member == u"Close") {
            reply(message.createReply());
            return true;
        }
        if (!m_behaviour.interfaces.contains(interface)) {
            reply(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("No such interface")));
            return true;
        }
        if (member == u"CreateSession")
            return createSession(message);
        if (member == u"BindShortcuts")
            return bindShortcuts(message);
        // Nothing to report, so the Response carries an empty result map.
        if (member == u"SelectDevices")
            return respond(message, {});
        if (member == u"Start")
            return start(message);
        if (member == u"SelectionRead")
            return selectionRead(message);
        if (member == u"SelectionWrite")
            return selectionWrite(message);
        if (member == u"SelectionWriteDone")
            return selectionWriteDone(message);
        // This and the key event below only record, then go on to the empty reply at the end.
        if (member == u"SetSelection") {
            QMutexLocker lock(&mutex);
            offered = mapOf(message.arguments().value(1))
                          .value(QStringLiteral("mime_types"))
                          .toStringList();
        }
        if (member == u"NotifyKeyboardKeycode") {
            QMutexLocker lock(&mutex);
            // The arguments are session, options, key code and state, and state 1 is a press: code
            // 30 with state 1 is kept as {30, true}, with state 0 as {30, false}.
            typed.append(
                {message.arguments().value(2).toInt(), message.arguments().value(3).toUInt() == 1});
        }
        reply(message.createReply());
        return true;
    }

    // Without a destination the signal is broadcast; with one, the bus delivers it to that client.
    void sendSignal(const QString &path, const QString &interface, const QString &name,
                    const QVariantList &arguments, const QString &destination = {})
    {
        QDBusMessage signal =
            destination.isEmpty()
                ? QDBusMessage::createSignal(path, interface, name)
                : QDBusMessage::createTargetedSignal(destination, path, interface, name);
        signal.setArguments(arguments);
        m_connection->send(signal);
    }
    void sendShortcut(bool activated, const QString &session, const QString &id)
    {
        // The C++ types of the arguments make up the signal's signature, here "osta{sv}", which a
        // receiver's slot has to match.
        sendSignal(
            portalPath, QString::fromLatin1(PortalStandIn::globalShortcuts),
            activated ? QStringLiteral("Activated") : QStringLiteral("Deactivated"),
            {QVariant::fromValue(QDBusObjectPath(session)), id, qulonglong(1000), QVariantMap()},
            owner(session));
    }
    void closeSession(const QString &session)
    {
        // Sent from the session's own path; the other desktop signals come from portalPath and
        // name the session in their first argument.
        sendSignal(session, QStringLiteral("org.freedesktop.portal.Session"),
                   QStringLiteral("Closed"), {QVariantMap()}, owner(session));
    }
    void takeSelection(const QString &session, const QHash<QString, QByteArray> &data)
    {
        {
            // The lock ends with this block because owner(), called for the signal below, takes
            // the same mutex and would deadlock. The new data replaces all of the earlier data.
            QMutexLocker lock(&mutex);
            foreign = data;
        }
        // As the frontend sends them: the list inside a structure, "(as)".
        QDBusArgument types;
        types.beginStructure();
        types << QStringList(data.keyBegin(), data.keyEnd());
        types.endStructure();
        sendSignal(portalPath, QString::fromLatin1(PortalStandIn::clipboard),
                   QStringLiteral("SelectionOwnerChanged"),
                   {QVariant::fromValue(QDBusObjectPath(session)),
                    QVariantMap{{QStringLiteral("mime_types"), QVariant::fromValue(types)},
                                {QStringLiteral("session_is_owner"), false}}},
                   owner(session));
    }
    void requestPaste(const QString &session, const QString &mimeType)
    {
        // Serials start at 1 and rise with each paste, so several can be open at once and each is
        // found again by its number.
        const uint serial = ++m_serial;
        {
            QMutexLocker lock(&mutex);
            pendingPastes.insert(serial, mimeType);
        }
        sendSignal(portalPath, QString::fromLatin1(PortalStandIn::clipboard),
                   QStringLiteral("SelectionTransfer"),
                   {QVariant::fromValue(QDBusObjectPath(session)), mimeType, serial},
                   owner(session));
    }

    // Guards the recorded state from `calls` to `handed`, and m_owners. It isn't recursive, so
    // code that holds it must not call owner().
    mutable QMutex mutex;
    QList<PortalStandIn::Call> calls;
    QString lastSession;
    QHash<QString, QString> triggers;
    QList<std::pair<int, bool>> typed;
    // Empty until the first SetSelection, which keeps "never offered" apart from "offered no
    // types".
    std::optional<QStringList> offered;
    QHash<QString, QByteArray> foreign;
    // Serial to MIME type, from requestPaste() until SelectionWriteDone.
    QHash<uint, QString> pendingPastes;
    // Serial to the read end of the paste's pipe, owned here until selectionWriteDone() closes it.
    QHash<uint, int> pasteFds;
    // The bytes of the last successful paste of each MIME type.
    QHash<QString, QByteArray> handed;
    // Set in serve() while the constructor waits, so isServing() can read it without the mutex.
    bool m_serving = false;

private:
    void reply(const QDBusMessage &message) { m_connection->send(message); }

    // An unknown session gives an empty name, which sendSignal() takes as a broadcast.
    QString owner(const QString &session) const
    {
        QMutexLocker lock(&mutex);
        return m_owners.value(session);
    }

    // Replies with the request's object, then answers it.
    bool respond(const QDBusMessage &message, const QVariantMap &results)
    {
        // The options come last in each request method handled here, whatever stands before them.
        // The call must have at least one argument, as constLast() needs one.
        const QVariantMap options = mapOf(message.arguments().constLast());
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        // The client chooses the token, so it can work out the path and listen for the Response
        // before it calls: sender ":1.42" with token "t1" gives "/request/1_42/t1" under
        // portalPath.
        const QString path = QStringLiteral("%1/request/%2/%3")
                                 .arg(portalPath, senderPart(message.service()), token);
        reply(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        // Codes are set per method name and default to 0, success. If a test sets Start to 1, its
        // Response has code 1 and an empty map, unless Start is also in resultsWithAnyCode.
        const uint code = m_behaviour.responseCodes.value(message.member(), 0);
        sendSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                   QStringLiteral("Response"),
                   {code, code == 0 || m_behaviour.resultsWithAnyCode.contains(message.member())
                              ? results
                              : QVariantMap()},
                   message.service());
        return true;
    }

    bool createSession(const QDBusMessage &message)
    {
        const QVariantMap options = mapOf(message.arguments().constLast());
        const QString session =
            QStringLiteral("%1/session/%2/%3")
                .arg(portalPath, senderPart(message.service()),
                     options.value(QStringLiteral("session_handle_token")).toString());
        {
            // Recorded before the answer goes out, so a test whose client has seen the Response
            // finds lastSession() and the session's owner in place.
            QMutexLocker lock(&mutex);
            lastSession = session;
            m_owners.insert(session, message.service());
        }
        // The handle travels as a string here, while the signals carry it as an object path.
        return respond(message, {{QStringLiteral("session_handle"), session}});
    }

    bool bindShortcuts(const QDBusMessage &message)
    {
        const auto shortcuts =
            qdbus_cast<QList<StandInShortcut>>(message.arguments().value(1).value<QDBusArgument>());
        QList<StandInShortcut> bound;
        {
            QMutexLocker lock(&mutex);
            // Each bind replaces the one before it.
            triggers.clear();
            for (const auto &shortcut : shortcuts) {
                const QString trigger =
                    shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
                triggers.insert(shortcut.id, trigger);
                // Each shortcut is granted as asked: a preferred trigger "CTRL+space" comes back
                // as the trigger description "CTRL+space", a missing one as an empty string.
                bound.append({shortcut.id,
                              {{QStringLiteral("description"),
                                shortcut.properties.value(QStringLiteral("description"))},
                               {QStringLiteral("trigger_description"), trigger}}});
            }
        }
        return respond(message, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }

    bool start(const QDBusMessage &message)
    {
        // Counted so that a test can tell which Start a token came from. A token the client sends
        // isn't checked, only logged with the call.
        const QString token = QStringLiteral("restore-%1").arg(++m_starts);
        return respond(message,
                       {{QStringLiteral("devices"), m_behaviour.devices},
                        {QStringLiteral("clipboard_enabled"), m_behaviour.clipboardEnabled},
                        {QStringLiteral("restore_token"), token}});
    }

    bool selectionRead(const QDBusMessage &message)
    {
        QByteArray data;
        bool known = false;
        {
            QMutexLocker lock(&mutex);
            // Asked separately from the data, so that a known type with no bytes gives an empty
            // pipe and not an error.
            known = foreign.contains(message.arguments().value(1).toString());
            data = foreign.value(message.arguments().value(1).toString());
        }
        int fds[2];
        // The pipe is only made for a known type, so the error path has no descriptors to close.
        if (!known || pipe2(fds, O_CLOEXEC) != 0) {
            reply(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                           QStringLiteral("No such type")));
            return true;
        }
        (void)!write(fds[1], data.constData(), size_t(data.size()));
        // With the write end closed the client reads the data and then end of file.
        close(fds[1]);
        reply(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fds[0]))));
        // QDBusUnixFileDescriptor holds a duplicate, so our own descriptor is closed here.
        close(fds[0]);
        return true;
    }

    // The reverse of selectionRead(): the client gets the write end, and the read end waits under
    // the paste's serial for SelectionWriteDone.
    bool selectionWrite(const QDBusMessage &message)
    {
        const uint serial = message.arguments().value(1).toUInt();
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        {
            QMutexLocker lock(&mutex);
            pasteFds.insert(serial, fds[0]);
        }
        reply(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]))));
        close(fds[1]);
        return true;
    }

    bool selectionWriteDone(const QDBusMessage &message)
    {
        const uint serial = message.arguments().value(1).toUInt();
        const bool success = message.arguments().value(2).toBool();
        QMutexLocker lock(&mutex);
        // take() also forgets the serial, so a paste is settled once. An unknown serial gives 0,
        // which the check below skips, and the call is still replied to.
        const int fd = pasteFds.take(serial);
        const QString type = pendingPastes.take(serial);
        if (fd > 0) {
            // Read before the descriptor is closed, whatever the client reported; after a failure
            // the bytes are dropped and an earlier paste of that type stays in `handed`.
            const QByteArray data = drain(fd);
            close(fd);
            if (success)
                handed.insert(type, data);
        }
        reply(message.createReply());
        return true;
    }

    PortalStandIn::Behaviour m_behaviour;
    std::optional<QDBusConnection> m_connection;
    // Session path to the unique bus name of the client that created it, so that signals reach
    // that client. Closing a session doesn't remove its entry.
    QHash<QString, QString> m_owners;
    uint m_starts = 0;
    uint m_serial = 0;
};

PortalStandIn::PortalStandIn()
    : PortalStandIn(Behaviour())
{}

PortalStandIn::PortalStandIn(Behaviour behaviour)
    : m_thread(std::make_unique<QThread>())
{
    // Made without a parent, because an object with one can't move to another thread; the
    // destructor deletes it.
    m_server = new PortalStandInServer(std::move(behaviour));
    m_server->moveToThread(m_thread.get());
    m_thread->start();
    // Waits until the name is claimed or refused, so isServing() is settled once the constructor
    // returns.
    QMetaObject::invokeMethod(
        m_server, [this] { m_server->serve(); }, Qt::BlockingQueuedConnection);
}

PortalStandIn::~PortalStandIn()
{
    // Has to come before quit(): a blocking call needs the thread's event loop to run it. The
    // server is deleted after wait(), when nothing can run on that thread any more.
    QMetaObject::invokeMethod(
        m_server, [this] { m_server->finish(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_server;
}

bool PortalStandIn::isServing() const
{
    return m_server->m_serving;
}

QList<PortalStandIn::Call> PortalStandIn::calls() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->calls;
}

QList<PortalStandIn::Call> PortalStandIn::calls(const QString &member) const
{
    QList<Call> found;
    // calls() returns a copy made under the lock, so the search itself needs none.
    for (const Call &call : calls())
        if (call.member == member)
            found.append(call);
    return found;
}

QString PortalStandIn::lastSession() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->lastSession;
}

QHash<QString, QString> PortalStandIn::boundTriggers() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->triggers;
}

QList<std::pair<int, bool>> PortalStandIn::typedKeys() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->typed;
}

std::optional<QStringList> PortalStandIn::offeredTypes() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->offered;
}

std::optional<QByteArray> PortalStandIn::handedOver(const QString &mimeType) const
{
    QMutexLocker lock(&m_server->mutex);
    // Tells "nothing handed over" (nullopt) from a paste that was empty.
    if (!m_server->handed.contains(mimeType))
        return std::nullopt;
    return m_server->handed.value(mimeType);
}

void PortalStandIn::sendShortcut(bool activated, const QString &session, const QString &id)
{
    // Returns once the signal is sent, not once the client has handled it, so a test still has to
    // wait for the effect. Called on the server's own thread, a blocking queued call would
    // deadlock; this holds for the three methods below too.
    QMetaObject::invokeMethod(
        m_server, [=, this] { m_server->sendShortcut(activated, session, id); },
        Qt::BlockingQueuedConnection);
}

void PortalStandIn::closeSession(const QString &session)
{
    QMetaObject::invokeMethod(
        m_server, [=, this] { m_server->closeSession(session); }, Qt::BlockingQueuedConnection);
}

void PortalStandIn::takeSelection(const QString &session, const QHash<QString, QByteArray> &data)
{
    QMetaObject::invokeMethod(
        m_server, [=, this] { m_server->takeSelection(session, data); },
        Qt::BlockingQueuedConnection);
}

void PortalStandIn::requestPaste(const QString &session, const QString &mimeType)
{
    QMetaObject::invokeMethod(
        m_server, [=, this] { m_server->requestPaste(session, mimeType); },
        Qt::BlockingQueuedConnection);
}
