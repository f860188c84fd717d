/*
 * Guards the regeneration of notes with a set of meeting ids: regenerate() enters the id and
 * signals before the write starts, and runOnce() takes it out and counts the run after the write
 * ends.
 */
#include "Meetings/AI/MeetingNotesRuns.h"

#include <QPointer>

MeetingNotesRuns::MeetingNotesRuns(Write write, QObject *parent)
    : QObject(parent)
    , m_write(std::move(write))
{}

std::optional<QCoro::Task<void>> MeetingNotesRuns::regenerate(QUuid meetingID,
                                                              std::optional<QString> templateID)
{
    if (m_running.contains(meetingID)) {
        return std::nullopt;
    }
    m_running.insert(meetingID);
    Q_EMIT runningChanged();
    return runOnce(meetingID, std::move(templateID));
}

QCoro::Task<void> MeetingNotesRuns::runOnce(QUuid meetingID, std::optional<QString> templateID)
{
    QPointer<MeetingNotesRuns> self(this);
    // The write outlives a tracker that goes while it runs.
    const Write write = m_write;
    auto writing = write(meetingID, std::move(templateID));
    co_await writing;
    // The tracker may have been destroyed during the await; the members below are touched only
    // while it lives.
    if (!self) {
        co_return;
    }
    m_running.remove(meetingID);
    Q_EMIT runningChanged();
    m_finishedCount += 1;
    Q_EMIT finishedCountChanged();
}
