/*
 * Runs the transcript correction for one meeting and writes its outcome to the database. process
 * checks the switch and hands over to run, which reads the meeting, builds the glossary, awaits
 * the corrector, saves the changed segments and then updates the meeting. A failure after the read
 * goes through storeFailure, which puts it on the meeting under the same prefix that a later
 * successful run looks for when it clears old errors.
 */
#include "Meetings/AI/MeetingCorrectionProcessor.h"

#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Enhancement/EnhancementLog.h"
#include "Meetings/AI/MeetingTranscriptCorrector.h"
#include "Meetings/AI/MeetingTranscriptRead.h"
#include "Support/FutureResult.h"
#include "Transcription/ErrorMessage.h"

#include <QCoreApplication>

#include <algorithm>

MeetingCorrectionProcessor::MeetingCorrectionProcessor(
    std::shared_ptr<Database> database, std::shared_ptr<const MeetingTranscriptCorrector> corrector,
    IsEnabled isEnabled, Vocabulary vocabulary)
    : m_database(std::move(database))
    , m_corrector(std::move(corrector))
    , m_isEnabled(std::move(isEnabled))
    , m_vocabulary(std::move(vocabulary))
{}

QString MeetingCorrectionProcessor::errorPrefix()
{
    return QCoreApplication::translate("MeetingCorrectionProcessor", "Poprawki AI: ");
}

QStringList MeetingCorrectionProcessor::glossary(const QStringList &vocabulary,
                                                 const MeetingRecord &meeting)
{
    QStringList names = meeting.speakerNames.values();
    // Sorting by name makes the glossary order independent of the keys the names are stored under.
    std::sort(names.begin(), names.end());
    QStringList result;
    // The order matters where the list is cut: MeetingCorrectionPrompt::user takes only the first
    // 200 terms, so the participants are dropped first. The comparison is exact, so terms that
    // differ only in case both stay.
    for (const QStringList &part : {vocabulary, names, QStringList(meeting.participants)}) {
        for (const QString &term : part) {
            if (!result.contains(term)) {
                result.append(term);
            }
        }
    }
    return result;
}

QCoro::Task<void> MeetingCorrectionProcessor::process(QUuid meetingID)
{
    // The switch is checked here and not in run, so a direct call to run corrects the meeting even
    // when the automatic step is off.
    if (!m_isEnabled()) {
        co_return;
    }
    auto running = run(meetingID);
    co_await running;
}

QCoro::Task<bool> MeetingCorrectionProcessor::run(QUuid meetingID) const
{
    std::optional<MeetingTranscriptRead> read;
    try {
        auto reading = MeetingTranscriptRead::read(*m_database, meetingID);
        read = co_await reading;
    } catch (...) {
        qCCritical(Log::data(), "Meeting transcript fix could not read the meeting: %s",
                   qUtf8Printable(userMessage(std::current_exception())));
        co_return false;
    }
    // An empty read ends the run before the corrector is called, with nothing logged or stored.
    if (!read) {
        co_return false;
    }
    const QStringList terms = glossary(m_vocabulary(), read->meeting);
    const QString prefix = errorPrefix();
    // A catch block cannot contain co_await, so the exception is carried out of it and stored on
    // the meeting further down.
    std::exception_ptr failure;
    try {
        auto correcting = m_corrector->correct(read->meeting, read->segments, terms);
        const MeetingTranscriptCorrector::Result result = co_await correcting;
        // The segments are saved before the meeting is updated, so transcriptAIModel is not set by
        // this run if saving them throws. The two writes are separate: when the second one fails,
        // the corrected lines are already stored.
        auto writing = FutureResult::await(m_database->updateSegments(result.changes));
        co_await writing;
        // Some batches failed: the lines they held stay uncorrected, and
        // the meeting says so.
        const std::optional<QString> partialError =
            result.firstFailure ? std::optional(prefix + userMessage(result.firstFailure))
                                : std::nullopt;
        const QString model = result.model;
        // The lambda captures copies, so it does not depend on this coroutine's locals when the
        // database runs it.
        auto recording = FutureResult::await(
            m_database->modifyMeeting(meetingID, [model, prefix, partialError](MeetingRecord &m) {
                m.transcriptAIModel = model;
                if (partialError) {
                    // A full success clears only an error that starts with this step's prefix; an
                    // error with another beginning is kept.
                    m.transcriptError = partialError;
                } else if (m.transcriptError && m.transcriptError->startsWith(prefix)) {
                    m.transcriptError.reset();
                }
            }));
        co_await recording;
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString description = userMessage(failure);
    qCCritical(Log::enhancement(), "Meeting transcript fix failed: %s",
               qUtf8Printable(description));
    auto storing = storeFailure(meetingID, prefix + description);
    co_await storing;
    co_return false;
}

QCoro::Task<void> MeetingCorrectionProcessor::storeFailure(QUuid meetingID,
                                                           QString description) const
{
    // Failing to store the error must not throw out of run, which still has to return false to its
    // caller.
    try {
        auto storing = FutureResult::await(m_database->modifyMeeting(
            meetingID, [description](MeetingRecord &m) { m.transcriptError = description; }));
        co_await storing;
    } catch (...) {
        // The failure was logged; a meeting that cannot take it is left as is.
    }
}
