#include "Platform/Desktop/LiveCallScan.h"

#include "Audio/CoreAudioProcesses.h"
#include "Meetings/Detection/MeetingAppCatalog.h"
#include "Platform/Accessibility/AtspiWindows.h"
#include "Platform/Accessibility/AtspiWorker.h"
#include "Platform/Desktop/EwmhWindowTitles.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <optional>

namespace LiveCallScan {

namespace {

using Check = BrowserCallWindows::Check;

constexpr QLatin1String deletedMark(" (deleted)");

// Windows and tabs on the accessibility bus; unknown also when the bus
// cannot be reached or the read runs past its deadline. Blocking: the scan
// runs on a thread of its own.
Check tabsOnTheBus(AtspiWorker &accessibility, const QList<qint64> &pids)
{
    auto reading = AtspiWindows::check(accessibility, pids, tabReadDeadline);
    return QCoro::waitFor(reading).value_or(Check::unknown);
}

// The desktop's menu entries, read when first needed and kept for the scan's
// life: the polls would otherwise read every entry file each time. Shared
// by the poll and the window check, which run on other threads.
class InstalledEntries
{
public:
    const AppIdentity::DesktopEntries &get()
    {
        std::call_once(m_read, [this] { m_entries = AppIdentity::DesktopEntries::installed(); });
        return *m_entries;
    }

private:
    std::once_flag m_read;
    std::optional<AppIdentity::DesktopEntries> m_entries;
};

} // namespace

QString identity(qint64 pid)
{
    return identity(pid, AppIdentity::DesktopEntries::installed());
}

QString identity(qint64 pid, const AppIdentity::DesktopEntries &entries, const QString &procRoot)
{
    const QString id = AppIdentity::ofProcess(pid, entries, procRoot).id;
    if (id.isEmpty() || MeetingAppCatalog::entry(id))
        return id;
    QString executable =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("%1/%2/exe").arg(procRoot).arg(pid)))
            .fileName();
    // A binary replaced on disk (an upgrade) keeps running under its old name.
    if (executable.endsWith(deletedMark))
        executable.chop(deletedMark.size());
    return MeetingAppCatalog::entry(executable) ? executable : id;
}

QList<qint64> processesOf(const QString &owner)
{
    return processesOf(owner, AppIdentity::DesktopEntries::installed());
}

QList<qint64> processesOf(const QString &owner, const AppIdentity::DesktopEntries &entries)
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
        if (ok && MeetingAppCatalog::entry(identity(pid, entries)) == wanted)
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
system(std::shared_ptr<CoreAudioProcesses> processes, std::shared_ptr<AtspiWorker> accessibility)
{
    auto system = std::make_shared<MeetingDetector::ScanSystem>();
    system->ownPid = QCoreApplication::applicationPid();
    const auto entries = std::make_shared<InstalledEntries>();
    system->usingInput = [processes, entries] {
        QList<MeetingDetector::InputProcess> list;
        for (const CoreAudioProcesses::Process &stream : processes->usingInput()) {
            // The sandbox's own id names a Flatpak client best.
            QString id = stream.appID;
            if (id.isEmpty() && stream.pid > 0)
                id = identity(stream.pid, entries->get());
            if (id.isEmpty())
                id = stream.binary;
            list.append({stream.pid, id});
        }
        return list;
    };
    system->trusted = [accessibility] {
        return (accessibility && accessibility->isAvailable()) || EwmhWindowTitles::readable();
    };
    system->checkWindows = [accessibility, entries](const QString &owner, qint64 fallbackPID) {
        // A browser's audio runs in a process without windows: every process
        // of the browser is searched.
        QList<qint64> pids = processesOf(owner, entries->get());
        if (pids.isEmpty())
            pids = {fallbackPID};
        if (accessibility) {
            const Check onTheBus = tabsOnTheBus(*accessibility, pids);
            if (onTheBus != Check::unknown)
                return onTheBus;
        }
        // A browser that shows no tree on the bus still names its window
        // after the page it shows.
        EwmhWindowTitles desktop;
        return BrowserCallWindows::check(desktop, pids);
    };
    return system;
}

} // namespace LiveCallScan
