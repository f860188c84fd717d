#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"

#include <QCoroTask>
#include <QList>
#include <QUuid>

#include <optional>

class Database;

// A meeting with all its segments, echo ones included, as the meeting AI
// steps read them before their work.
struct MeetingTranscriptRead
{
    MeetingRecord meeting;
    QList<MeetingSegmentRecord> segments;

    // None when no meeting has the id; throws the store's error, which
    // each caller logs in its own words.
    static QCoro::Task<std::optional<MeetingTranscriptRead>> read(Database &database,
                                                                  QUuid meetingID);
};
