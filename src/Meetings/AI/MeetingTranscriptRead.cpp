/*
 * Loads a meeting and then its segments by two awaited database calls and moves both into one
 * value.
 */
#include "Meetings/AI/MeetingTranscriptRead.h"

#include "Data/Database.h"
#include "Support/FutureResult.h"

QCoro::Task<std::optional<MeetingTranscriptRead>> MeetingTranscriptRead::read(Database &database,
                                                                              QUuid meetingID)
{
    auto reading = FutureResult::await(database.meeting(meetingID));
    std::optional<MeetingRecord> meeting = co_await reading;
    // Checked before the second call, so an unknown id costs no segment query and differs from a
    // meeting with no segments.
    if (!meeting) {
        co_return std::nullopt;
    }
    auto readingSegments = FutureResult::await(database.segments(meetingID));
    QList<MeetingSegmentRecord> segments = co_await readingSegments;
    co_return MeetingTranscriptRead{std::move(*meeting), std::move(segments)};
}
