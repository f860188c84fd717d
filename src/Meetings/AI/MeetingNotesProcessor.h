#pragma once

#include "Meetings/MeetingPostProcessing.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class Database;
class MeetingSummarizer;

// The AI notes step: writes the notes of a meeting and stores them, or the
// reason they could not be made, on a fresh read of the meeting. Shared by
// the chain, the resumed chain, the notes runs and the transcript jobs.
// Holds no state; main thread.
class MeetingNotesProcessor final : public MeetingPostProcessing
{
public:
    MeetingNotesProcessor(std::shared_ptr<Database> database,
                          std::shared_ptr<const MeetingSummarizer> summarizer);

    // A regeneration with the template picked from the title.
    QCoro::Task<void> process(QUuid meetingID) override;
    // With a template id: that template (general for an unknown one);
    // without: the one picked from the title. Never fails.
    QCoro::Task<void> regenerate(QUuid meetingID, std::optional<QString> templateID) const;

private:
    std::shared_ptr<Database> m_database;
    std::shared_ptr<const MeetingSummarizer> m_summarizer;
};
