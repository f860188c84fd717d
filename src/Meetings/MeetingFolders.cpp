/*
 * Deletes meeting folders from disk, one at a time or as a sweep over the meetings the database
 * lists as deleted. removeOf() runs the blocking remove() on the worker pool, and sweepDeleted()
 * awaits one remover call after another, so a failed folder does not keep the next ones from being
 * tried.
 */
#include "Meetings/MeetingFolders.h"

#include "App/Base/AppPaths.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Support/WorkerPool.h"

#include <QCoroFuture>
#include <QDir>

#include <filesystem>

namespace MeetingFolders {

bool remove(const QString &folder)
{
    std::error_code error;
    // The error_code overload reports a failure in `error` instead of throwing. What was deleted
    // before a failure stays deleted.
    std::filesystem::remove_all(std::filesystem::path(folder.toStdString()), error);
    if (!error || error == std::errc::no_such_file_or_directory)
        return true;
    qCCritical(Log::data(), "Meeting folder could not be removed: %s", error.message().c_str());
    return false;
}

QCoro::Task<bool> removeOf(QUuid meetingID)
{
    const QString folder = AppPaths::meetingFolder(meetingID);
    // Named, not a temporary in the co_await: g++ 12 mishandles those.
    QFuture<bool> removing = WorkerPool::run([folder] { return MeetingFolders::remove(folder); });
    const bool removed = co_await removing;
    co_return removed;
}

QCoro::Task<int> sweepDeleted(Database &database, Remover remover)
{
    QList<QUuid> deleted;
    try {
        QFuture<QList<QUuid>> reading = database.deletedMeetingIDs();
        deleted = co_await reading;
    } catch (const std::exception &error) {
        qCCritical(Log::data(), "Deleted meetings could not be read: %s", error.what());
        // Without the list nothing may be deleted, so a failed read ends the sweep with a count of
        // 0.
        co_return 0;
    }
    int removed = 0;
    for (const QUuid &id : deleted) {
        // Skips ids whose folder is already gone: remove() would report those as removed and they
        // would inflate the count.
        if (!QDir(AppPaths::meetingFolder(id)).exists())
            continue;
        QCoro::Task<bool> removing = remover(id);
        const bool gone = co_await removing;
        if (gone)
            ++removed;
    }
    co_return removed;
}

} // namespace MeetingFolders
