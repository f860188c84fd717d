#pragma once

#include "Meetings/Detection/MeetingDetector.h"
#include "Output/AppIdentity.h"

#include <chrono>
#include <memory>

class AtspiWorker;
class CoreAudioProcesses;

// The call scan over this desktop: the record streams the sound server
// reports, the application identity of their processes, and for the
// browsers the titles of their windows and tabs on the accessibility bus,
// else their window titles over X11.
namespace LiveCallScan {

// How long one browser's windows and tabs may take to read.
constexpr std::chrono::milliseconds tabReadDeadline{3000};

// `accessibility` may be null: window titles over X11 only then.
std::shared_ptr<const MeetingDetector::ScanSystem>
system(std::shared_ptr<CoreAudioProcesses> processes,
       std::shared_ptr<AtspiWorker> accessibility = nullptr);

// The identity the catalogue knows a process by: the desktop's (Flatpak
// id, menu entry), else the executable's name, which a menu entry of its
// own packaging may hide ("firefox_firefox" runs "firefox").
QString identity(qint64 pid);
QString identity(qint64 pid, const AppIdentity::DesktopEntries &entries,
                 const QString &procRoot = QStringLiteral("/proc"));
// Every running process whose identity names the same catalogue row as
// `owner`, in process-id order.
QList<qint64> processesOf(const QString &owner);
QList<qint64> processesOf(const QString &owner, const AppIdentity::DesktopEntries &entries);
// Whether a process exists.
bool isRunning(qint64 pid);

} // namespace LiveCallScan
