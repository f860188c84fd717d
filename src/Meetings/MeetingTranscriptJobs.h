#pragma once

#include <QCoroTask>
#include <QUuid>

#include <functional>
#include <memory>

class Database;
class MeetingCorrectionProcessor;
class MeetingNotesProcessor;

// What the transcript jobs of a meeting's page do: re-transcribe in the
// cloud, correct by AI, or restore the text from before the correction,
// each followed by a refresh of AI notes that exist. A job leaves a
// meeting that is still recording or post-processed alone: it would write
// back segments the chain is rewriting. Main thread.
class MeetingTranscriptJobs
{
public:
    // Re-transcribes now whatever the automatic switch says; true when the
    // transcript was replaced.
    using CloudRun = std::function<QCoro::Task<bool>(QUuid meetingID)>;
    using SpeakerLabels = std::function<QCoro::Task<void>(QUuid meetingID)>;

    MeetingTranscriptJobs(std::shared_ptr<Database> database, CloudRun cloud,
                          SpeakerLabels speakerLabels,
                          std::shared_ptr<const MeetingCorrectionProcessor> correction,
                          std::shared_ptr<const MeetingNotesProcessor> notes);

    // Cloud, then speaker labels, the correction when switched on, notes.
    QCoro::Task<void> cloud(QUuid meetingID) const;
    // The correction whatever its switch says; notes after a success.
    QCoro::Task<void> aiFix(QUuid meetingID) const;
    // The texts from before AI correction back; then the notes.
    QCoro::Task<void> restore(QUuid meetingID) const;

private:
    QCoro::Task<bool> mayRun(QUuid meetingID) const;
    QCoro::Task<void> refreshNotes(QUuid meetingID) const;

    std::shared_ptr<Database> m_database;
    CloudRun m_cloud;
    SpeakerLabels m_speakerLabels;
    std::shared_ptr<const MeetingCorrectionProcessor> m_correction;
    std::shared_ptr<const MeetingNotesProcessor> m_notes;
};
