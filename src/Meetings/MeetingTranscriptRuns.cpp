/*
 * Keeps one entry per meeting while its job runs; start() adds it and the job's coroutine removes
 * it, then counts the finish.
 */
#include "Meetings/MeetingTranscriptRuns.h"

#include <QPointer>
#include <QPromise>

#include <memory>

MeetingTranscriptRuns::MeetingTranscriptRuns(Perform perform, QObject *parent)
    : QObject(parent)
    , m_perform(std::move(perform))
{}

std::optional<QFuture<void>> MeetingTranscriptRuns::start(Kind kind, QUuid meetingID)
{
    if (m_running.contains(meetingID))
        return std::nullopt;
    m_running.insert(meetingID, kind);
    Q_EMIT runningChanged();

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Everything is passed as a parameter because the coroutine outlives this temporary lambda,
    // and captures would die with it. `self` may be gone after the await; the future still
    // finishes.
    auto running = [](QPointer<MeetingTranscriptRuns> self, Perform perform, QUuid meetingID,
                      Kind kind, std::shared_ptr<QPromise<void>> done) -> QCoro::Task<void> {
        auto performing = perform(meetingID, kind);
        co_await performing;
        if (self) {
            self->m_running.remove(meetingID);
            Q_EMIT self->runningChanged();
            ++self->m_finishedCount;
            Q_EMIT self->finishedCountChanged();
        }
        done->finish();
    }(this, m_perform, meetingID, kind, done);
    Q_UNUSED(running);
    return done->future();
}
