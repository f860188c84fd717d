/*
 * Turns one meeting into stored AI notes: it reads the record and segments, chooses a template,
 * awaits the summarizer and writes the outcome back. Success and failure both become one change
 * function, so a single modifyMeeting call at the end stores either of them. Reading, summarizing
 * and saving each catch their own exceptions and log them, so the awaiting caller does not see
 * them.
 */
#include "Meetings/AI/MeetingNotesProcessor.h"

#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Enhancement/EnhancementLog.h"
#include "Meetings/AI/BuiltInMeetingTemplates.h"
#include "Meetings/AI/MeetingSummarizer.h"
#include "Meetings/AI/MeetingTranscriptRead.h"
#include "Support/FutureResult.h"
#include "Transcription/ErrorMessage.h"

MeetingNotesProcessor::MeetingNotesProcessor(std::shared_ptr<Database> database,
                                             std::shared_ptr<const MeetingSummarizer> summarizer)
    : m_database(std::move(database))
    , m_summarizer(std::move(summarizer))
{}

QCoro::Task<void> MeetingNotesProcessor::process(QUuid meetingID)
{
    auto regenerating = regenerate(meetingID, std::nullopt);
    co_await regenerating;
}

QCoro::Task<void> MeetingNotesProcessor::regenerate(QUuid meetingID,
                                                    std::optional<QString> templateID) const
{
    std::optional<MeetingTranscriptRead> read;
    try {
        auto reading = MeetingTranscriptRead::read(*m_database, meetingID);
        read = co_await reading;
    } catch (...) {
        qCCritical(Log::data(), "Meeting notes could not read the meeting: %s",
                   qUtf8Printable(userMessage(std::current_exception())));
        co_return;
    }
    // An unknown meeting ends the run quietly, as there is no record to hold notes or an error.
    if (!read) {
        co_return;
    }
    const MeetingTemplate chosen = templateID ? BuiltInMeetingTemplates::templateWithID(templateID)
                                              : BuiltInMeetingTemplates::pick(read->meeting.title);
    std::function<void(MeetingRecord &)> change;
    try {
        auto summarizing = m_summarizer->summarize(read->meeting, read->segments, chosen);
        const MeetingSummarizer::Result notes = co_await summarizing;
        // Captures values, since the change is applied later to the record modifyMeeting passes
        // in, not to the copy read above, which may be stale after the long AI call.
        change = [notes, id = chosen.id](MeetingRecord &m) {
            m.summary = notes.markdown;
            m.summaryTemplateID = id;
            m.summaryModel = notes.model;
            // A success clears the error a failed earlier run left behind.
            m.summaryError.reset();
        };
    } catch (...) {
        const QString description = userMessage(std::current_exception());
        qCCritical(Log::enhancement(), "Meeting notes failed: %s", qUtf8Printable(description));
        // Sets the error alone, so notes from an earlier run stay, with their template id and
        // model.
        change = [description](MeetingRecord &m) { m.summaryError = description; };
    }
    try {
        auto storing = FutureResult::await(m_database->modifyMeeting(meetingID, change));
        co_await storing;
    } catch (...) {
        qCCritical(Log::data(), "Meeting notes could not be saved: %s",
                   qUtf8Printable(userMessage(std::current_exception())));
    }
}
