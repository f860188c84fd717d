/*
 * Keeps a list of running processes with a given name and can ask them to quit. The constructor
 * scans once, start() repeats the scan on a timer, and a signal goes out only when the list
 * differs from the last one. Scanning and signalling are replaceable functions; processTable()
 * supplies those that use /proc and SIGTERM.
 */
#include "App/OldAppDetector.h"

#include "App/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <csignal>

QString OldAppDetector::watchedExecutable()
{
    return QStringLiteral(VELMORA_COMPETING_APP);
}

OldAppDetector::OldAppDetector(System system, QObject *parent)
    : QObject(parent)
    , m_system(std::move(system))
{
    connect(&m_poll, &QTimer::timeout, this, &OldAppDetector::refresh);
    // Nobody can be connected during construction, so the result of this first scan has to be read
    // from the object.
    refresh();
}

void OldAppDetector::start()
{
    // A repeated start() leaves the running timer alone, so it does not put off the next scan.
    if (!m_poll.isActive())
        m_poll.start(m_system.pollInterval);
}

OldAppDetector::System OldAppDetector::processTable()
{
    System system;
    system.scan = [] {
        QList<RunningApp> found;
        const QString watched = watchedExecutable();
        if (watched.isEmpty())
            return found;
        const qint64 self = QCoreApplication::applicationPid();
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString &entry : entries) {
            // Process folders are named by number: "1234" gives pid 1234, while "self" fails to
            // convert and is skipped.
            bool isNumber = false;
            const qint64 pid = entry.toLongLong(&isNumber);
            if (!isNumber || pid == self)
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            // A process can end between the listing and this open, so a failure just passes over
            // it.
            if (!comm.open(QIODevice::ReadOnly))
                continue;
            // The kernel ends the name with a newline, which has to go before comparing, and cuts
            // it to 15 bytes, so the watched name must fit that length.
            const QString name = QString::fromUtf8(comm.readAll()).trimmed();
            if (name == watched)
                found.append({pid, name});
        }
        return found;
    };
    // True means that the signal was sent, not that the process has ended.
    system.terminate = [](qint64 pid) { return ::kill(pid_t(pid), SIGTERM) == 0; };
    return system;
}

void OldAppDetector::refresh()
{
    QList<RunningApp> now = m_system.scan ? m_system.scan() : QList<RunningApp>{};
    if (now == m_running)
        return;
    m_running = std::move(now);
    Q_EMIT runningChanged();
}

void OldAppDetector::quitOldApps()
{
    for (const RunningApp &app : std::as_const(m_running)) {
        qCInfo(Log::app(), "Asking %s to quit", qUtf8Printable(app.name));
        if (m_system.terminate && !m_system.terminate(app.pid))
            qCWarning(Log::app(), "Could not signal process %lld", static_cast<long long>(app.pid));
    }
    // The list is left as it is until this later scan, which drops the processes that have ended
    // by then.
    QTimer::singleShot(m_system.rescanDelay, this, &OldAppDetector::refresh);
}
