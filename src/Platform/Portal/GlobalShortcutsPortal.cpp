/*
 * Registers global shortcuts with the desktop portal over D-Bus and reports when they are pressed
 * and released. bind() opens a session, subscribes to the portal's signals, sends the shortcuts
 * and stores the trigger text that the desktop assigned to each. After that, onActivated() and
 * onDeactivated() pass on the signals that belong to this session. When the desktop closes the
 * session, the subscription ends and closed() is emitted; another bind() starts over.
 */
#include "Platform/Portal/GlobalShortcutsPortal.h"

#include "Hotkeys/HotkeyLog.h"
#include "Platform/Portal/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QPointer>

namespace {

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// One element of the portal's a(sa{sv}) shortcut lists.
struct PortalShortcutEntry
{
    QString id;
    QVariantMap properties;
};

} // namespace

// Has to stand at global scope, hence the break in the unnamed namespace. The stream operators
// below are back in the struct's own namespace, where argument-dependent lookup finds them.
Q_DECLARE_METATYPE(PortalShortcutEntry)

namespace {

// The order of the fields is the wire format: first the string, then the map, as in (sa{sv}). The
// reading operator must match it.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcutEntry &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcutEntry &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// QtDBus cannot marshal the custom types before they are registered. The static's initializer does
// it once per process, however many portals are created.
void registerTypes()
{
    static const bool once = [] {
        qDBusRegisterMetaType<PortalShortcutEntry>();
        qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
        return true;
    }();
    Q_UNUSED(once);
}

QList<PortalShortcutEntry> toWire(const QList<GlobalShortcutsPortal::Shortcut> &shortcuts)
{
    QList<PortalShortcutEntry> wire;
    for (const auto &shortcut : shortcuts) {
        QVariantMap properties{{QStringLiteral("description"), shortcut.description}};
        // The key is left out when there is no preference, so the desktop is not handed an empty
        // trigger.
        if (!shortcut.preferredTrigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), shortcut.preferredTrigger);
        wire.append({shortcut.id, properties});
    }
    return wire;
}

// QtDBus leaves a nested custom type as an unread QDBusArgument, which is decoded here; a value
// already of the list type is taken directly. A missing key gives an empty list.
QList<PortalShortcutEntry> fromResults(const QVariantMap &results)
{
    const QVariant value = results.value(QStringLiteral("shortcuts"));
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QList<PortalShortcutEntry>>(value.value<QDBusArgument>());
    return value.value<QList<PortalShortcutEntry>>();
}

} // namespace

// The session is built from m_connection, since the parameter has been moved from by then;
// m_connection must therefore stay declared before m_session.
GlobalShortcutsPortal::GlobalShortcutsPortal(QDBusConnection connection, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_session(m_connection)
{
    registerTypes();
    connect(&m_session, &PortalSession::closed, this, [this] {
        listen(false);
        qCWarning(Log::hotkey()) << "Global shortcuts session closed by the desktop";
        Q_EMIT closed();
    });
}

// Asks for the interface's version property. Any proper reply means that the interface exists,
// whatever the number; an error reply means it is not offered.
QCoro::Task<bool> GlobalShortcutsPortal::isOffered(QDBusConnection connection)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(PortalRequest::service), QString::fromLatin1(PortalRequest::path),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({shortcutsInterface, QStringLiteral("version")});
    const QDBusMessage reply = co_await PortalRequest::send(connection, get);
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

// Replaces an earlier binding: the old subscription and triggers go first. The portal object may
// be destroyed during either wait, so `self` is checked after each one before any member is
// touched.
QCoro::Task<bool> GlobalShortcutsPortal::bind(QList<Shortcut> shortcuts)
{
    const QPointer<GlobalShortcutsPortal> self(this);
    listen(false);
    m_triggers.clear();

    const auto created = co_await m_session.open(shortcutsInterface);
    if (!self)
        co_return false;
    if (!created.granted()) {
        qCWarning(Log::hotkey()).noquote()
            << "Global shortcuts session refused" << created.code << created.error;
        co_return false;
    }
    // Subscribed before the shortcuts are bound, so that a press right after the bind is not
    // missed.
    listen(true);

    QDBusMessage bindCall =
        PortalRequest::method(shortcutsInterface, QStringLiteral("BindShortcuts"));
    bindCall.setArguments({QVariant::fromValue(QDBusObjectPath(m_session.handle())),
                           QVariant::fromValue(toWire(shortcuts)), QString(), QVariantMap()});
    const auto bound = co_await PortalRequest::call(m_connection, bindCall);
    if (!self)
        co_return false;
    // GNOME 48 ends a bind it made with "ended otherwise" (2), the bound
    // shortcuts beside it: the list, not the code, says that it holds.
    const bool made = bound.granted() || (bound.code == 2 && bound.error.isEmpty() &&
                                          bound.results.contains(QStringLiteral("shortcuts")));
    // Code 2 with a list and no error text passes; code 1 fails even with a list beside it. On
    // failure the subscription and the session are both undone.
    if (!made) {
        qCWarning(Log::hotkey()).noquote()
            << "Global shortcuts not bound" << bound.code << bound.error;
        listen(false);
        m_session.close();
        co_return false;
    }
    // Keyed by shortcut ID, with the desktop's own description of the trigger. It may differ from
    // the preferred trigger, and is empty when the desktop gives none.
    for (const PortalShortcutEntry &shortcut : fromResults(bound.results))
        m_triggers.insert(
            shortcut.id,
            shortcut.properties.value(QStringLiteral("trigger_description")).toString());
    qCInfo(Log::hotkey()).noquote() << "Global shortcuts bound:" << m_triggers.keys().join(u", ");
    co_return true;
}

// Asking for the state already set changes nothing, so callers need not know whether they are
// subscribed.
bool GlobalShortcutsPortal::listen(bool on)
{
    if (on == m_listening)
        return true;
    m_listening = on;
    const QString service = QString::fromLatin1(PortalRequest::service);
    const QString path = QString::fromLatin1(PortalRequest::path);
    // QtDBus finds these slots by their text at run time. The parameter types must match both the
    // slot declarations and the signal's arguments, or no call arrives; the compiler does not
    // check them.
    const char *activated = SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap));
    const char *deactivated =
        SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap));
    if (on)
        return m_connection.connect(service, path, shortcutsInterface, QStringLiteral("Activated"),
                                    this, activated) &&
               m_connection.connect(service, path, shortcutsInterface,
                                    QStringLiteral("Deactivated"), this, deactivated);
    // Disconnecting takes the same service, path, interface, name and slot as connecting did;
    // otherwise the subscription stays.
    m_connection.disconnect(service, path, shortcutsInterface, QStringLiteral("Activated"), this,
                            activated);
    m_connection.disconnect(service, path, shortcutsInterface, QStringLiteral("Deactivated"), this,
                            deactivated);
    return true;
}

void GlobalShortcutsPortal::onActivated(const QDBusObjectPath &session, const QString &id,
                                        qulonglong timestamp, const QVariantMap &options)
{
    Q_UNUSED(timestamp);
    // Besides the matching handle the session must still be open, so a signal that arrives after
    // its end is dropped.
    Q_UNUSED(options);
    // The signal goes to every session of every program.
    if (session.path() == m_session.handle() && m_session.isOpen())
        Q_EMIT activated(id);
}

void GlobalShortcutsPortal::onDeactivated(const QDBusObjectPath &session, const QString &id,
                                          qulonglong timestamp, const QVariantMap &options)
{
    Q_UNUSED(timestamp);
    Q_UNUSED(options);
    // The same test as for a press, so the release of another program's shortcut is not reported
    // here.
    if (session.path() == m_session.handle() && m_session.isOpen())
        Q_EMIT deactivated(id);
}
