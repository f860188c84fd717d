/*
 * Opens a remote-desktop session with blocking D-Bus calls in the constructor and sends later
 * calls to the object path it got. An empty path means no session: key posts then return false
 * without using the bus, and the destructor sends nothing.
 */
#include "support/MutterKeyboard.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QThread>

namespace {
const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
} // namespace

MutterKeyboard::MutterKeyboard()
{
    const QDBusMessage created = m_bus.call(
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                       service, QStringLiteral("CreateSession")));
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty())
        return;
    m_session = created.arguments().constFirst().value<QDBusObjectPath>().path();
    // call() addresses m_session, so the path is stored before Start and cleared again if Start
    // fails.
    if (!call(QStringLiteral("Start")))
        m_session.clear();
}

MutterKeyboard::~MutterKeyboard()
{
    if (isReady())
        call(QStringLiteral("Stop"));
}

bool MutterKeyboard::post(quint32 evdevCode, bool down)
{
    // The C++ types set the D-Bus signature: quint32 and bool go out as "ub".
    return isReady() && call(QStringLiteral("NotifyKeyboardKeycode"), {evdevCode, down});
}

bool MutterKeyboard::chord(const QList<quint32> &evdevCodes)
{
    for (const quint32 code : evdevCodes)
        if (!post(code, true))
            return false;
    // A moment held, as fingers do: the shell takes a grab on the press.
    QThread::msleep(50);
    for (auto it = evdevCodes.crbegin(); it != evdevCodes.crend(); ++it)
        if (!post(*it, false))
            return false;
    return true;
}

bool MutterKeyboard::call(const QString &method, const QVariantList &arguments)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, m_session, sessionInterface, method);
    message.setArguments(arguments);
    // An error reply and no reply within 5 seconds both count as failure.
    return m_bus.call(message, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}
