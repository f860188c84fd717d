/*
 * Runs a transcript job on one meeting as a chain of awaited steps. Each public job first asks
 * mayRun(), then has the transcript changed, and ends in refreshNotes(), so the notes are
 * regenerated after the text they depend on. A refused check or a main step without success ends
 * the chain before the notes are touched. Between calls the object holds just its injected
 * collaborators; the steps are tied together by the meeting's ID.
 */
#include "Meetings/MeetingTranscriptJobs.h"

#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Meetings/AI/MeetingCorrectionProcessor.h"
#include "Meetings/AI/MeetingNotesProcessor.h"
#include "Support/FutureResult.h"
#include "Transcription/ErrorMessage.h"
#include "Transcription/TranscriptionLog.h"

MeetingTranscriptJobs::MeetingTranscriptJobs(
    std::shared_ptr<Database> database, CloudRun cloud, SpeakerLabels speakerLabels,
    std::shared_ptr<const MeetingCorrectionProcessor> correction,
    std::shared_ptr<const MeetingNotesProcessor> notes)
    : m_database(std::move(database))
    , m_cloud(std::move(cloud))
    , m_speakerLabels(std::move(speakerLabels))
    , m_correction(std::move(correction))
    , m_notes(std::move(notes))
{}

// Answers no when the meeting can't be read, doesn't exist, or is still recording or processing. A
// failed read is logged here, so callers simply return.
QCoro::Task<bool> MeetingTranscriptJobs::mayRun(QUuid meetingID) const
{
    std::optional<MeetingRecord> meeting;
    try {
        auto reading = FutureResult::await(m_database->meeting(meetingID));
        meeting = co_await reading;
    } catch (...) {
        qCCritical(Log::data(), "Meeting transcript job could not read the meeting: %s",
                   qUtf8Printable(userMessage(std::current_exception())));
        co_return false;
    }
    if (!meeting) {
        co_return false;
    }
    if (meeting->status == MeetingStatus::recording ||
        meeting->status == MeetingStatus::processing) {
        qCInfo(Log::transcription(), "Meeting transcript job skipped: the meeting is still %s",
               meeting->status == MeetingStatus::recording ? "recording" : "processing");
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> MeetingTranscriptJobs::cloud(QUuid meetingID) const
{
    auto checking = mayRun(meetingID);
    if (!co_await checking) {
        co_return;
    }
    auto transcribing = m_cloud(meetingID);
    // False means the transcript was not replaced, so labels, correction and notes are skipped.
    if (!co_await transcribing) {
        co_return;
    }
    auto labelling = m_speakerLabels(meetingID);
    co_await labelling;
    // The correction's result is not looked at: the cloud text has already replaced the old one,
    // so the notes need a refresh either way.
    if (m_correction->isEnabled()) {
        auto correcting = m_correction->run(meetingID);
        co_await correcting;
    }
    auto refreshing = refreshNotes(meetingID);
    co_await refreshing;
}

QCoro::Task<void> MeetingTranscriptJobs::aiFix(QUuid meetingID) const
{
    auto checking = mayRun(meetingID);
    if (!co_await checking) {
        co_return;
    }
    auto correcting = m_correction->run(meetingID);
    // Here the correction is the whole change, so without its success the notes have nothing new
    // to reflect.
    if (!co_await correcting) {
        co_return;
    }
    auto refreshing = refreshNotes(meetingID);
    co_await refreshing;
}

QCoro::Task<void> MeetingTranscriptJobs::restore(QUuid meetingID) const
{
    auto checking = mayRun(meetingID);
    if (!co_await checking) {
        co_return;
    }
    try {
        auto restoring = FutureResult::await(m_database->restoreOriginalTranscript(meetingID));
        co_await restoring;
    } catch (...) {
        qCCritical(Log::data(), "Meeting transcript could not be restored: %s",
                   qUtf8Printable(userMessage(std::current_exception())));
        co_return;
    }
    auto refreshing = refreshNotes(meetingID);
    co_await refreshing;
}

// Reads the meeting afresh, since mayRun() hands back no more than yes or no. A failed read ends
// quietly: the notes stay as they were and the transcript change before it stands.
QCoro::Task<void> MeetingTranscriptJobs::refreshNotes(QUuid meetingID) const
{
    std::optional<MeetingRecord> meeting;
    try {
        auto reading = FutureResult::await(m_database->meeting(meetingID));
        meeting = co_await reading;
    } catch (...) {
        co_return;
    }
    // A meeting without AI notes keeps having none.
    if (!meeting || !meeting->summary) {
        co_return;
    }
    auto regenerating = m_notes->regenerate(meetingID, meeting->summaryTemplateID);
    co_await regenerating;
}
