/*
 * Asks the file manager over the session bus to select the file and blocks the caller for up to 3
 * seconds while waiting. An error reply, as for a missing service or a timeout, leads to opening
 * the folder through Qt instead.
 */
#include "Platform/Files/FileReveal.h"

#include "Platform/Logging/UILog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

namespace FileReveal {

void select(const QString &path, const QString &root)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCInfo(Log::ui(), "No file manager selected the file; opening its folder");
        QDesktopServices::openUrl(QUrl::fromLocalFile(root));
    }
}

} // namespace FileReveal
