#pragma once

#include "Data/MeetingRecord.h"
#include "Meetings/MeetingPostProcessing.h"

#include <functional>
#include <memory>

class Database;

// A post-processing step of a resumed meeting, skipped when the meeting
// already holds its result.
class MeetingResumeStep final : public MeetingPostProcessing
{
public:
    using IsDone = std::function<bool(const MeetingRecord &)>;

    MeetingResumeStep(std::shared_ptr<Database> database, IsDone isDone,
                      std::shared_ptr<MeetingPostProcessing> processor);
    QCoro::Task<void> process(QUuid meetingID) override;

private:
    std::shared_ptr<Database> m_database;
    IsDone m_isDone;
    std::shared_ptr<MeetingPostProcessing> m_processor;
};
