#include "Platform/Desktop/LiveCallScan.h"

#include "Meetings/Detection/MeetingAppCatalog.h"
#include "Platform/Audio/CoreAudioProcesses.h"
#include "Platform/Desktop/EwmhWindowTitles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <csignal>

namespace LiveCallScan {

// The executable's file name. The application identity of the desktop
// (Flatpak id, desktop entry, executable) takes its place once it exists.
QString identity(qint64 pid)
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
}

QList<qint64> processesOf(const QString &owner)
{
    const MeetingAppCatalog::Entry *wanted = MeetingAppCatalog::entry(owner);
    QList<qint64> pids;
    if (!wanted)
        return pids;
    const QStringList names =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (ok && MeetingAppCatalog::entry(identity(pid)) == wanted)
            pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

bool isRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

std::shared_ptr<const MeetingDetector::ScanSystem>
system(std::shared_ptr<CoreAudioProcesses> processes)
{
    auto system = std::make_shared<MeetingDetector::ScanSystem>();
    system->ownPid = QCoreApplication::applicationPid();
    system->usingInput = [processes] {
        QList<MeetingDetector::InputProcess> list;
        for (const CoreAudioProcesses::Process &stream : processes->usingInput()) {
            // The sandbox's own id names a Flatpak client best.
            QString id = stream.appID;
            if (id.isEmpty() && stream.pid > 0)
                id = identity(stream.pid);
            if (id.isEmpty())
                id = stream.binary;
            list.append({stream.pid, id});
        }
        return list;
    };
    system->trusted = [] { return EwmhWindowTitles::readable(); };
    system->checkWindows = [](const QString &owner, qint64 fallbackPID) {
        // A browser's audio runs in a process without windows: every process
        // of the browser is searched.
        QList<qint64> pids = processesOf(owner);
        if (pids.isEmpty())
            pids = {fallbackPID};
        EwmhWindowTitles desktop;
        return BrowserCallWindows::check(desktop, pids);
    };
    return system;
}

} // namespace LiveCallScan
