/*
 * Carries a dictation command from one process to another over the session bus. On the client's
 * side, send makes a blocking call and folds the reply into a result. On the other side,
 * registerOnBus exports the object and claims the name; each call then has its caller checked and
 * its word parsed before commandReceived is emitted. The destructor withdraws the two
 * registrations only if both had succeeded.
 */
#include "Platform/Desktop/DictationBus.h"

#include "Hotkeys/HotkeyLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

namespace DictationBus {

SendResult send(DictationCommand command, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return SendResult::notRunning;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath),
                                       QLatin1String(interfaceName), QStringLiteral("Dictation"));
    call << DictationCommands::name(command);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // An error reply of any kind ends here, a timeout included; `refused` needs a real reply that
    // carries false or no value.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return SendResult::notRunning;
    return !reply.arguments().isEmpty() && reply.arguments().constFirst().toBool()
               ? SendResult::done
               : SendResult::refused;
}

} // namespace DictationBus

DictationBusService::DictationBusService(QObject *parent)
    : QObject(parent)
{}

DictationBusService::~DictationBusService()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QLatin1String(DictationBus::objectPath));
    bus.unregisterService(QLatin1String(DictationBus::serviceName));
}

bool DictationBusService::registerOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(Log::hotkey(), "No session bus: `velmora --dictation` cannot reach this copy");
        return false;
    }
    // The object goes first: once the name is on the bus calls can arrive, and they must find it
    // there.
    if (!bus.registerObject(QLatin1String(DictationBus::objectPath), this,
                            QDBusConnection::ExportScriptableSlots |
                                QDBusConnection::ExportAllSlots)) {
        qCWarning(Log::hotkey(), "The dictation commands' bus object is taken");
        return false;
    }
    if (!bus.registerService(QLatin1String(DictationBus::serviceName))) {
        qCWarning(Log::hotkey(),
                  "The bus name %s is taken: `velmora --dictation` reaches another "
                  "copy",
                  DictationBus::serviceName);
        // Takes the first step back, so a failed registration leaves nothing exported.
        bus.unregisterObject(QLatin1String(DictationBus::objectPath));
        return false;
    }
    m_registered = true;
    return true;
}

bool DictationBusService::Dictation(const QString &command)
{
    // A direct call from within the process has no bus message to take a sender from, so the user
    // check applies to bus calls only.
    if (calledFromDBus() && !callerIsOwnUser()) {
        qCWarning(Log::hotkey(), "A dictation command from another user, or one gone before it "
                                 "could be asked, was refused");
        // The error takes the place of the normal reply, so the false returned next is not sent.
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not this session's user"));
        return false;
    }
    const std::optional<DictationCommand> parsed = DictationCommands::fromName(command);
    if (!parsed) {
        qCWarning(Log::hotkey(), "Unknown dictation command refused");
        return false;
    }
    // Directly connected receivers run before the caller gets its reply. True means that the word
    // was known, not that dictation started or stopped.
    Q_EMIT commandReceived(*parsed);
    return true;
}

// A session bus may be shared or reachable by others (a system-wide bus
// address, a forwarded socket): the caller must be this user.
bool DictationBusService::callerIsOwnUser() const
{
    // The bus itself is asked for the user id behind the sender's connection name. A sender that
    // has already left gives an invalid reply and counts as foreign.
    const QDBusReply<uint> user = connection().interface()->serviceUid(message().service());
    return user.isValid() && user.value() == ::getuid();
}
