/*
 * Keeps a list of the watched application's running copies and sends them SIGTERM on request.
 * Processes are reached only through the functions in System, which processTable() fills for
 * /proc. The constructor, the timer and quitOldApps() all lead to refresh(), which replaces the
 * list and signals a change. quitOldApps() works from the last list, so it checks each entry again
 * before signalling it.
 */
#include "Platform/Desktop/OldAppDetector.h"

#include "App/Base/Log.h"
#include "Output/AppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>

namespace {

// The pids of this user's processes, without this one.
QList<qint64> ownProcesses()
{
    QList<qint64> pids;
    const qint64 self = QCoreApplication::applicationPid();
    const uint uid = ::getuid();
    // /proc also holds directories that are no processes, such as /proc/sys; their names fail the
    // number test below.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber || pid == self)
            continue;
        if (QFileInfo(QStringLiteral("/proc/") + entry).ownerId() == uid)
            pids.append(pid);
    }
    return pids;
}

} // namespace

QString OldAppDetector::watchedID()
{
    return QStringLiteral(VELMORA_COMPETING_APP);
}

OldAppDetector::OldAppDetector()
    : OldAppDetector(processTable(watchedID()))
{}

OldAppDetector::OldAppDetector(System system, QObject *parent)
    : QObject(parent)
    , m_system(std::move(system))
{
    connect(&m_poll, &QTimer::timeout, this, &OldAppDetector::refresh);
    // This first scan runs before anyone can connect to runningChanged(), so the creator reads
    // running() for the initial state.
    refresh();
}

void OldAppDetector::start()
{
    // A repeated call does not restart the interval.
    if (!m_poll.isActive())
        m_poll.start(m_system.pollInterval);
}

std::optional<quint64> OldAppDetector::startTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold spaces and parentheses.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // In "7 (a) b) S 1 ..." the last parenthesis is the one before S. Skipping it and the space
    // puts S, field 3, at index 0 and field 22 at index 19.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields after the name start at the third, the state; start time is the 22nd.
    constexpr qsizetype startField = 22 - 3;
    if (fields.size() <= startField)
        return std::nullopt;
    bool ok = false;
    const quint64 ticks = fields[startField].toULongLong(&ok);
    return ok ? std::optional<quint64>(ticks) : std::nullopt;
}

OldAppDetector::System OldAppDetector::processTable(const QString &watched)
{
    System system;
    const QString own = AppIdentity::ofProcess(QCoreApplication::applicationPid()).id;
    system.scan = [watched, own] {
        QList<RunningApp> found;
        // With no id configured, or this program's own, the list stays empty, so other copies of
        // this program are not asked to quit.
        if (watched.isEmpty() || watched == own)
            return found;
        // The menu entries are read once a round.
        const auto entries = AppIdentity::DesktopEntries::installed();
        for (const qint64 pid : ownProcesses()) {
            const AppIdentity::Identity identity = AppIdentity::ofProcess(pid, entries);
            const std::optional<quint64> started = startTime(pid);
            // A process that ended during the scan has no start time and is left out.
            if (identity.id == watched && started)
                found.append({pid, identity.name, identity.id, *started});
        }
        return found;
    };
    system.isSameProcess = [](const RunningApp &app) {
        // An ended process gives no start time, which equals no number, so its identity is not
        // even read.
        return startTime(app.pid) == app.startTime && AppIdentity::ofProcess(app.pid).id == app.id;
    };
    system.terminate = [](qint64 pid) { return ::kill(pid_t(pid), SIGTERM) == 0; };
    return system;
}

std::optional<QString> OldAppDetector::oldAppName() const
{
    if (m_running.isEmpty() || m_running.first().name.isEmpty())
        return std::nullopt;
    return m_running.first().name;
}

void OldAppDetector::refresh()
{
    QList<RunningApp> now = m_system.scan ? m_system.scan() : QList<RunningApp>{};
    if (now == m_running)
        return;
    // Stored before the signal, so that slots calling running() see the new list.
    m_running = std::move(now);
    Q_EMIT runningChanged();
}

void OldAppDetector::quitOldApps()
{
    for (const RunningApp &app : std::as_const(m_running)) {
        if (m_system.isSameProcess && !m_system.isSameProcess(app)) {
            qCInfo(Log::app(), "Process %lld is no longer %s: not signalled",
                   static_cast<long long>(app.pid), qUtf8Printable(app.id));
            continue;
        }
        const QString label = app.id.isEmpty() ? app.name : app.id;
        qCInfo(Log::app(), "Asking %s to quit",
               qUtf8Printable(label.isEmpty() ? QStringLiteral("?") : label));
        if (m_system.terminate && !m_system.terminate(app.pid))
            qCWarning(Log::app(), "Could not signal process %lld", static_cast<long long>(app.pid));
    }
    // The list is left as it was until this scan, since a process may take a while to quit or
    // ignore SIGTERM. With this object as context, the timer does nothing once the object is gone.
    QTimer::singleShot(m_system.rescanDelay, this, &OldAppDetector::refresh);
}
