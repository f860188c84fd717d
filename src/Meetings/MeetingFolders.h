#pragma once

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>

class Database;

// The folders of meetings' tracks under the data folder's "Meetings".
namespace MeetingFolders {

// Removes `folder` and everything in it, blocking; a folder already gone
// counts as removed. A failure is logged and gives false.
bool remove(const QString &folder);

using Remover = std::function<QCoro::Task<bool>(QUuid meetingID)>;
// remove() of the meeting's folder, off the main thread.
QCoro::Task<bool> removeOf(QUuid meetingID);

// Removes the folder of every meeting deleted here whose row is gone, so a
// folder a delete could not remove goes at the next start. A folder
// without such a marker is never touched. The count of folders removed.
QCoro::Task<int> sweepDeleted(Database &database, Remover remover);

} // namespace MeetingFolders
