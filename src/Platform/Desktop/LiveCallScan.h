#pragma once

#include "Meetings/Detection/MeetingDetector.h"

#include <memory>

class CoreAudioProcesses;

// The call scan over this desktop: the record streams the sound server
// reports, the application identity of their processes, and window titles
// over X11 for the browsers.
namespace LiveCallScan {

std::shared_ptr<const MeetingDetector::ScanSystem>
system(std::shared_ptr<CoreAudioProcesses> processes);

// The application identity of a process.
QString identity(qint64 pid);
// Every running process whose identity names the same catalogue row as
// `owner`, in process-id order.
QList<qint64> processesOf(const QString &owner);
// Whether a process exists.
bool isRunning(qint64 pid);

} // namespace LiveCallScan
