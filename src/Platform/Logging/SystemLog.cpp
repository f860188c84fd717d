/*
 * Chooses one destination for Qt's messages and installs the matching handler. install() probes
 * the journal's socket once; from then on Qt calls toJournal() or toStandardError() for each
 * message, on whichever thread logged it. Both handlers take their level words from levelName(),
 * while priority() gives the journal its syslog number.
 */
#include "Platform/Logging/SystemLog.h"

#include "App/Base/Log.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

namespace SystemLog {
namespace {

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        return "fault";
    }
    // Reached by a value outside the enumeration; it counts as info here and in priority().
    return "info";
}

int priority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_ERR;
    case QtFatalMsg:
        return LOG_CRIT;
    }
    return LOG_INFO;
}

// The journal is there when its socket accepts a datagram connection.
bool journalReachable(const QString &socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    // The path must leave room for its closing zero, which the zeroed address supplies. With
    // Linux's 108-byte sun_path, 107 bytes fit and 108 are refused; copying more would overrun the
    // array.
    if (path.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
        ::close(fd);
        return false;
    }
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    const bool reachable =
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return reachable;
}

// Keeps the text and its newline together when several threads log at once.
std::mutex stderrMutex;

void toStandardError(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = formatLine(type, context.category, message).toUtf8();
    std::lock_guard lock(stderrMutex);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The text goes in as an argument of "%s", so percent signs in a message are not read as formats.
// The null pointer ends the field list.
void toJournal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray text = message.toUtf8();
    const QByteArray category = Log::shortCategoryName(context.category).toUtf8();
    sd_journal_send("MESSAGE=%s", text.constData(), "PRIORITY=%d", priority(type),
                    "SYSLOG_IDENTIFIER=velmora", "VELMORA_SUBSYSTEM=com.velmora.app",
                    "VELMORA_CATEGORY=%s", category.constData(), "VELMORA_LEVEL=%s",
                    levelName(type), nullptr);
}

} // namespace

// The three values are filled in by one arg() call, so a "%1" inside the message stays as it is. A
// null category is shown as "default".
QString formatLine(QtMsgType type, const char *category, const QString &message)
{
    return QStringLiteral("[%1] %2: %3")
        .arg(Log::shortCategoryName(category ? category : "default"),
             QLatin1String(levelName(type)), message);
}

QString defaultJournalSocket()
{
    return QStringLiteral("/run/systemd/journal/socket");
}

Sink install(const QString &journalSocket)
{
    // A variable set to an empty value counts as unset. Any other value, even "0", sends messages
    // to standard error without probing the socket.
    if (qEnvironmentVariableIsEmpty("VELMORA_LOG_STDERR") && journalReachable(journalSocket)) {
        qInstallMessageHandler(toJournal);
        return Sink::journal;
    }
    qInstallMessageHandler(toStandardError);
    return Sink::standardError;
}

} // namespace SystemLog
