/*
 * Deletes audio folders according to an age policy and then records the removal in the database. A
 * sweep turns the policy into a cutoff, lists the candidates, reads each one again to keep those
 * in a finished state, and passes them to the removal. Folders go first and rows second, so a
 * folder that could not be deleted keeps its row unmarked.
 */
#include "Meetings/MeetingRetention.h"

#include "App/Base/Log.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"

#include <QDir>
#include <QFileInfo>

namespace {

// No value means that nothing expires, while none puts the cutoff at the present moment. The
// offsets are 7 and 30 days of 86,400 s each.
std::optional<QDateTime> cutoff(MeetingAudioRetention policy, const QDateTime &now)
{
    switch (policy) {
    case MeetingAudioRetention::none:
        return now;
    case MeetingAudioRetention::days7:
        return now.addSecs(-604800);
    case MeetingAudioRetention::days30:
        return now.addSecs(-2592000);
    case MeetingAudioRetention::forever:
        return std::nullopt;
    }
    return std::nullopt;
}

bool isFinished(MeetingStatus status)
{
    // Only the states named here count as finished, so a meeting in another state keeps its audio
    // during a sweep.
    return status == MeetingStatus::completed || status == MeetingStatus::interrupted ||
           status == MeetingStatus::failed;
}

} // namespace

MeetingRetention::MeetingRetention(std::shared_ptr<Database> database,
                                   std::function<MeetingAudioRetention()> policy,
                                   std::function<QString(QUuid)> folder,
                                   std::function<QDateTime()> now)
    : m_database(std::move(database))
    , m_policy(std::move(policy))
    , m_folder(std::move(folder))
    , m_now(std::move(now))
{}

QCoro::Task<void> MeetingRetention::sweep()
{
    const std::optional<QDateTime> before = cutoff(m_policy(), m_now());
    if (!before)
        co_return;
    QList<QUuid> candidates;
    try {
        auto listing = FutureResult::await(m_database->meetingsWithAudio(*before));
        candidates = co_await listing;
    } catch (...) {
        qCCritical(Log::data(), "Meeting audio retention skipped: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        co_return;
    }
    QList<QUuid> finished;
    for (const QUuid &id : candidates) {
        // A failed read leaves out just this meeting, and the rest of the sweep goes on.
        try {
            auto reading = FutureResult::await(m_database->meeting(id));
            const std::optional<MeetingRecord> meeting = co_await reading;
            if (meeting && isFinished(meeting->status))
                finished.append(id);
        } catch (...) {
        }
    }
    auto removing = remove(finished);
    co_await removing;
}

QCoro::Task<void> MeetingRetention::process(QUuid meetingID)
{
    // Without retention the given meeting is removed directly, not through the status check of the
    // sweep; the sweep then handles the others.
    if (m_policy() == MeetingAudioRetention::none) {
        auto removing = remove({meetingID});
        co_await removing;
    }
    auto sweeping = sweep();
    co_await sweeping;
}

QCoro::Task<void> MeetingRetention::remove(QList<QUuid> ids)
{
    if (ids.isEmpty())
        co_return;
    QList<QUuid> removed;
    for (const QUuid &id : ids) {
        const QString path = m_folder(id);
        QDir folder(path);
        // A folder that is already gone counts as removed, so its row is marked as well.
        if (folder.removeRecursively() || !QFileInfo::exists(path)) {
            removed.append(id);
        } else {
            qCCritical(Log::data(), "Meeting audio could not be removed: %s",
                       qUtf8Printable(QStringLiteral("%1 could not be deleted").arg(path)));
        }
    }
    if (removed.isEmpty())
        co_return;
    // If this update fails, the folders are already deleted. A later removal of the same ids
    // passes the check above and can mark them then.
    try {
        auto marking = FutureResult::await(m_database->setMeetingAudioRemoved(removed));
        co_await marking;
        qCInfo(Log::data(), "Meeting audio retention: removed the audio of %ld meeting(s)",
               long(removed.size()));
    } catch (...) {
        qCCritical(Log::data(), "Meeting audio rows could not be updated: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
    }
}
