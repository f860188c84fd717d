/*
 * Runs a wrapped post-processing step only when a fresh read of the meeting shows that its result
 * is still lacking. If the read fails, the error is logged and the step does not run.
 */
#include "Meetings/MeetingResumeStep.h"

#include "App/Base/Log.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"

MeetingResumeStep::MeetingResumeStep(std::shared_ptr<Database> database, IsDone isDone,
                                     std::shared_ptr<MeetingPostProcessing> processor)
    : m_database(std::move(database))
    , m_isDone(std::move(isDone))
    , m_processor(std::move(processor))
{}

QCoro::Task<void> MeetingResumeStep::process(QUuid meetingID)
{
    std::optional<MeetingRecord> meeting;
    try {
        auto reading = FutureResult::await(m_database->meeting(meetingID));
        meeting = co_await reading;
    } catch (...) {
        qCCritical(Log::data(), "Meeting resume could not read the meeting: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        co_return;
    }
    // A meeting no longer in the database is skipped just like one that is done.
    if (!meeting || m_isDone(*meeting))
        co_return;
    auto step = m_processor->process(meetingID);
    co_await step;
}
