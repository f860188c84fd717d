#pragma once

#include "Data/MeetingRecord.h"
#include "Meetings/MeetingPostProcessing.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>

class Database;
class MeetingTranscriptCorrector;

// The AI transcript correction step: reads the meeting, builds the
// glossary, has the corrector fix misheard lines and records the outcome
// on the meeting (corrected lines keep their first text for undo).
// Main thread; holds no mutable state.
class MeetingCorrectionProcessor final : public MeetingPostProcessing
{
public:
    // Both called on the main thread.
    using IsEnabled = std::function<bool()>;
    using Vocabulary = std::function<QStringList()>;

    MeetingCorrectionProcessor(std::shared_ptr<Database> database,
                               std::shared_ptr<const MeetingTranscriptCorrector> corrector,
                               IsEnabled isEnabled, Vocabulary vocabulary);

    // Runs the correction only while the automatic step is switched on.
    QCoro::Task<void> process(QUuid meetingID) override;
    // True when the relay answered and the outcome was written, also when
    // nothing changed; every failure is stored in transcriptError.
    QCoro::Task<bool> run(QUuid meetingID) const;
    // The correction switch, as the step reads it.
    bool isEnabled() const { return m_isEnabled(); }

    // The vocabulary, the speakers' given names sorted, then the
    // participants; later repeats dropped.
    static QStringList glossary(const QStringList &vocabulary, const MeetingRecord &meeting);
    // "Poprawki AI: ", looked up for the current language.
    static QString errorPrefix();

private:
    QCoro::Task<void> storeFailure(QUuid meetingID, QString description) const;

    std::shared_ptr<Database> m_database;
    std::shared_ptr<const MeetingTranscriptCorrector> m_corrector;
    IsEnabled m_isEnabled;
    Vocabulary m_vocabulary;
};
