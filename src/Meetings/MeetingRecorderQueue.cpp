// The post-processing queue and the recovery at launch.
#include "Meetings/MeetingRecorder.h"

#include "App/Base/Log.h"
#include "Audio/AudioLog.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Meetings/EchoFilter.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <sndfile.h>

namespace {

// Runs one chain after `previous`, then resolves `done`.
QCoro::Task<void> runChain(QPointer<MeetingRecorder> recorder, std::shared_ptr<Database> database,
                           std::optional<QFuture<void>> previous, QUuid meetingID,
                           std::vector<std::shared_ptr<MeetingPostProcessing>> processors,
                           bool reopen, std::shared_ptr<QPromise<void>> done,
                           std::function<void()> finished)
{
    // Each chain waits for the one queued before it, so meetings are processed one at a time in
    // queue order; the first has nothing to wait for.
    if (previous) {
        auto waiting = *previous;
        co_await waiting;
    }
    // Only resumed meetings are set back to processing. A failed write is logged and the
    // processors run anyway.
    if (reopen) {
        try {
            auto marking = FutureResult::await(database->modifyMeeting(
                meetingID, [](MeetingRecord &m) { m.status = MeetingStatus::processing; }));
            co_await marking;
        } catch (...) {
            qCCritical(Log::data(), "Resumed meeting could not be marked processing: %s",
                       qUtf8Printable(errorLogText(std::current_exception())));
        }
    }
    for (const auto &processor : processors) {
        auto step = processor->process(meetingID);
        co_await step;
    }
    // A failure here is caught too, so `done` still resolves and the next chain is not held up.
    try {
        auto marking = FutureResult::await(database->modifyMeeting(
            meetingID, [](MeetingRecord &m) { m.status = MeetingStatus::completed; }));
        co_await marking;
    } catch (...) {
        qCCritical(Log::data(), "Meeting could not be marked completed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
    }
    // The recorder may have been destroyed while this coroutine was suspended; the shared database
    // pointer keeps the store usable without it.
    if (recorder)
        finished();
    qCInfo(Log::audio(), "Meeting post-processing finished");
    done->finish();
}

double trackSeconds(const QString &path)
{
    // libsndfile wants the format field zeroed before a file is opened for reading.
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return 0;
    sf_close(file);
    // Dividing as double keeps fractions: 72000 frames at 48000 Hz give 1.5, not 1.
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : 0;
}

} // namespace

void MeetingRecorder::enqueuePostProcessing(
    QUuid meetingID, std::vector<std::shared_ptr<MeetingPostProcessing>> processors, bool reopen)
{
    // Copied before the member is replaced below; otherwise the chain would wait for its own
    // future and never run.
    const std::optional<QFuture<void>> previous = m_postProcessing;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_postProcessing = done->future();
    QPointer<MeetingRecorder> self(this);
    // The task starts at once and runs to its first suspension. Dropping the returned handle does
    // not cancel it; `done` is what reports its end.
    auto chain = runChain(self, m_env.database, previous, meetingID, std::move(processors), reopen,
                          done, [self] {
                              if (!self)
                                  return;
                              self->m_processedCount += 1;
                              Q_EMIT self->processedCountChanged();
                          });
    Q_UNUSED(chain);
}

QFuture<void> MeetingRecorder::postProcessingIdle() const
{
    // Covers the chains queued up to this call; one added later has its own future.
    return m_postProcessing ? *m_postProcessing : QtFuture::makeReadyFuture();
}

void MeetingRecorder::resumeProcessing(const QList<QUuid> &ids)
{
    if (ids.isEmpty())
        return;
    qCInfo(Log::data(), "Resuming the post-processing of %ld meeting(s)", long(ids.size()));
    for (const QUuid &id : ids)
        enqueuePostProcessing(id, m_env.resumeProcessors, true);
}

void MeetingRecorder::recoverInterruptedMeetings()
{
    // The future is never reset, so a repeated call does nothing, even after recovery has
    // finished.
    if (m_recovery)
        return;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_recovery = done->future();
    // Passed as parameters, not captures: the coroutine frame keeps parameters, while the closure
    // is gone after this statement.
    auto running = [](MeetingRecorder *self,
                      std::shared_ptr<QPromise<void>> done) -> QCoro::Task<void> {
        auto recovering = self->runRecovery();
        co_await recovering;
        done->finish();
    }(this, done);
    Q_UNUSED(running);
}

QFuture<void> MeetingRecorder::recovery() const
{
    return m_recovery ? *m_recovery : QtFuture::makeReadyFuture();
}

QCoro::Task<void> MeetingRecorder::runRecovery()
{
    QPointer<MeetingRecorder> self(this);
    const auto trackURL = m_env.trackURL;
    // The longer track counts, and an unreadable one counts as 0: 60 s and a missing file give 60
    // s.
    const Database::RecordedLength length = [trackURL](const QUuid &id) {
        return std::max(trackSeconds(trackURL(id, MeetingTrack::me)),
                        trackSeconds(trackURL(id, MeetingTrack::them)));
    };
    MeetingRecovery recovery;
    try {
        auto marking =
            FutureResult::await(m_env.database->markInterruptedMeetings(length, &EchoFilter::mark));
        recovery = co_await marking;
    } catch (...) {
        qCCritical(Log::data(), "Interrupted meetings could not be marked: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        // Nothing is resumed, but returning normally lets the recovery future resolve, so whoever
        // waits for it can go on.
        co_return;
    }
    if (!recovery.interrupted.isEmpty())
        qCInfo(Log::data(), "Marked %ld interrupted meeting(s)", long(recovery.interrupted.size()));
    if (self)
        self->resumeProcessing(recovery.resumable);
}
