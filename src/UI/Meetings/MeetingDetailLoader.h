#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"

#include <QCoroTask>
#include <QUuid>

#include <memory>
#include <optional>

class Database;

// What the meeting detail reads: the record and its segments. Each throws
// what the store throws.
class MeetingDetailLoader
{
public:
    virtual ~MeetingDetailLoader() = default;
    virtual QCoro::Task<std::optional<MeetingRecord>> meeting(QUuid id) = 0;
    virtual QCoro::Task<QList<MeetingSegmentRecord>> segments(QUuid meetingID) = 0;

    // The store's own reads.
    static std::shared_ptr<MeetingDetailLoader> over(std::shared_ptr<Database> database);
};
