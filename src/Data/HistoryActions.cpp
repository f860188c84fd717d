/*
 * Carries out the history page's actions as coroutines that take ids and read the current entry
 * from the database, so a stale copy held by the interface is not written back. The two that
 * rework an entry share one path: fetch, check that there is something to work on, do the slow
 * work, change the local copy, store it, then call didChange. Deleting works from the rows
 * outwards: the database hands back the file names, and the files go afterwards. Loading, removing
 * and writing files run in detached jobs, which capture copies of what they need.
 */
#include "Data/HistoryActions.h"

#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Data/DatabaseError.h"
#include "Data/RecordingReader.h"
#include "Data/Retention.h"
#include "Data/StoreError.h"
#include "Dictation/DictationError.h"
#include "Enhancement/AIError.h"
#include "Enhancement/CleanupPrompt.h"
#include "Enhancement/EnhancementLog.h"
#include "Enhancement/TextEnhancing.h"
#include "Output/TextDelivering.h"
#include "Support/AtomicFile.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"
#include "Text/TextProcessor.h"
#include "Transcription/STTError.h"
#include "Transcription/TranscriptionRouting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

// The catalogue's "HistoryActions" texts.
struct HistoryActionsTexts
{
    // Supplies a static tr() in this context, so the free functions below can translate without a
    // QObject.
    Q_DECLARE_TR_FUNCTIONS(HistoryActions)
};

QString notFoundMessage()
{
    return HistoryActionsTexts::tr("Nie znaleziono wpisu w historii.");
}

// The message of an error: its Polish description when it has one, else its
// general (English) description.
QString messageOf(const std::exception_ptr &error)
{
    // Rethrowing is how the concrete type is recovered from the pointer. The first matching
    // handler wins, so the specific types stay ahead of std::exception, which would give only
    // what(). The pointer must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError &e) {
        return e.userMessage();
    } catch (const StoreError &e) {
        return e.userMessage();
    } catch (const DictationError &e) {
        return e.message();
    } catch (const RecordingReader::ReadError &e) {
        return e.userMessage();
    } catch (const STTError &e) {
        return e.message();
    } catch (const AIError &e) {
        return e.errorDescription();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return HistoryActionsTexts::tr("Nieznany błąd.");
    }
}

// Gives nothing for an enhanced outcome, and also for a skip or failure whose description is
// empty, so the caller can supply its own fallback with value_or.
std::optional<QString> outcomeMessage(const EnhancementOutcome &outcome)
{
    QString message;
    if (const auto *skipped = outcome.asSkipped()) {
        message = skipped->skip.errorDescription();
    } else if (const auto *failed = outcome.asFailed()) {
        message = failed->failure.errorDescription();
    }
    if (message.isEmpty()) {
        return std::nullopt;
    }
    return message;
}

// Turns a returned failure text into an exception, so exportCSV handles a failed write in the same
// catch as a failed query.
void writeAtomically(const QString &path, const QByteArray &bytes)
{
    if (const std::optional<QString> failure = writeFileAtomically(path, bytes)) {
        throw std::runtime_error(failure->toStdString());
    }
}

} // namespace

HistoryActions::HistoryActions(Services services)
    : m_services(std::move(services))
{}

// Only joins the folder and the name, without looking at the disk; retranscribe tests for
// existence itself.
QString HistoryActions::recordingPath(const QString &fileName) const
{
    return QDir(m_services.recordings).filePath(fileName);
}

// Runs the mode over the entry's transcript and stores the outcome only when the AI returned text.
// The parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<std::optional<QString>> HistoryActions::reprocessWithAI(QUuid id, AIMode mode)
{
    auto fetch = FutureResult::await(m_services.database.record(id));
    std::optional<DictationRecord> found = co_await fetch;
    if (!found) {
        co_return notFoundMessage();
    }
    DictationRecord record = std::move(*found);
    // A failed entry is turned away even if it holds some text, and so is a completed one holding
    // only whitespace.
    if (record.status != DictationStatus::completed || record.text.trimmed().isEmpty()) {
        co_return HistoryActionsTexts::tr("Ten wpis nie ma tekstu do przetworzenia.");
    }
    // A reprocessing prompt carries no learned hints or style; the job no
    // deadline of its own, so the enhancer's applies.
    const EnhancementJob job{
        CleanupPrompt::system(mode.prompt, m_services.vocabulary(), LearningPromptContext::none()),
        mode.kind, std::nullopt};
    // The input is the transcript, not enhancedText, so running a second mode does not build on
    // the result of the first.
    auto run = m_services.enhancer.enhance(record.text, job);
    const EnhancementOutcome outcome = co_await run;
    // A skip or failure leaves the stored entry as it was, including any earlier AI text, and
    // didChange is not called.
    if (!outcome.asEnhanced()) {
        const QString message =
            outcomeMessage(outcome).value_or(HistoryActionsTexts::tr("AI nie zwróciło tekstu."));
        qCInfo(Log::enhancement(), "Reprocess of %s gave no text: %s",
               qUtf8Printable(record.id.toString(QUuid::WithoutBraces)), qUtf8Printable(message));
        co_return message;
    }
    // This changes the local copy only; the history keeps the old text until updateEnhancement has
    // finished.
    record.applyEnhancement(outcome, mode.name);
    try {
        auto store = FutureResult::await(m_services.database.updateEnhancement(record));
        co_await store;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCCritical(Log::data(), "Saving the reprocessed AI text failed: %s",
                   qUtf8Printable(errorLogText(error)));
        co_return messageOf(error);
    }
    // Called after the awaited store, so a listener that reads the history again finds the new
    // text.
    m_services.didChange();
    qCInfo(Log::data(), "Reprocessed %s with mode %s",
           qUtf8Printable(record.id.toString(QUuid::WithoutBraces)),
           qUtf8Printable(AIModeKinds::rawValue(mode.kind)));
    co_return std::nullopt;
}

// Replaces the entry's text with a new transcription of its saved recording. Success stores and
// returns nothing; any exception in the work falls through to the shared failure part at the end.
QCoro::Task<std::optional<QString>>
HistoryActions::retranscribe(QUuid id, STTEngine engine, std::optional<QString> language,
                             QStringList vocabulary, std::function<QString(QString)> process)
{
    auto fetch = FutureResult::await(m_services.database.record(id));
    std::optional<DictationRecord> found = co_await fetch;
    if (!found) {
        co_return notFoundMessage();
    }
    DictationRecord record = std::move(*found);
    if (!record.audioFileName) {
        co_return HistoryActionsTexts::tr("Ten wpis nie ma zapisanego nagrania.");
    }
    const QString path = recordingPath(*record.audioFileName);
    if (!QFileInfo::exists(path)) {
        co_return HistoryActionsTexts::tr("Plik nagrania już nie istnieje.");
    }
    // Held outside the try because C++ does not allow co_await inside a handler, and the failure
    // part has to await another store.
    std::exception_ptr failure;
    try {
        auto load = FutureResult::detached([path] { return RecordingReader::load(path); });
        const CapturedAudio audio = co_await load;
        auto transcription = m_services.router.transcribe(audio, engine, language, vocabulary);
        const TranscriptionResult result = co_await transcription;
        const QString text = process(result.text);
        // Checked after process has run, so a transcript that processing reduces to whitespace
        // also counts as empty. Throwing takes it down the same path as a transcription error,
        // with the record still unchanged.
        if (text.trimmed().isEmpty()) {
            throw DictationError::of(DictationError::Kind::emptyResult);
        }
        record.text = text;
        // These fields describe an AI result for the old text, so they are cleared together with
        // it.
        record.enhancedText.reset();
        record.enhancementModel.reset();
        record.enhancementMs.reset();
        record.enhancementMode.reset();
        record.enhancementNote.reset();
        record.modelName = result.modelName;
        record.transcriptionMs = result.ms;
        // This is the language that was requested, not one reported by the transcriber; it stays
        // empty when none was given.
        record.language = language;
        // The failure part below tests this field. An update that throws after this point
        // therefore arrives there as completed, and no second write is tried.
        record.status = DictationStatus::completed;
        record.errorMessage.reset();
        record.wordCount = WordCounter::count(text);
        record.audioDuration = audio.duration;
        auto store = FutureResult::await(m_services.database.update(record));
        co_await store;
        m_services.didChange();
        qCInfo(Log::data(), "Retranscribed %s with %s",
               qUtf8Printable(record.id.toString(QUuid::WithoutBraces)),
               qUtf8Printable(result.modelName));
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString message = messageOf(failure);
    qCCritical(Log::data(), "Retranscribe failed for %s: %s",
               qUtf8Printable(record.id.toString(QUuid::WithoutBraces)), qUtf8Printable(message));
    // Only an entry that was already failed has its error replaced. A completed entry keeps its
    // stored text and status, and the failure is just returned to the user.
    if (record.status == DictationStatus::failed) {
        record.errorMessage = errorStoredText(failure);
        try {
            auto store = FutureResult::await(m_services.database.update(record));
            co_await store;
        } catch (...) {
            // A failure to store is logged only; the returned message still tells why the
            // transcription failed.
            qCCritical(Log::data(), "Could not store the retranscribe failure: %s",
                       qUtf8Printable(errorLogText(std::current_exception())));
        }
        m_services.didChange();
    }
    co_return message;
}

// Deletes the rows first and the recordings second. If the database refuses, the function ends
// before any file is touched, so no surviving entry loses its recording.
QCoro::Task<> HistoryActions::deleteEntries(QList<QUuid> ids)
{
    if (ids.isEmpty()) {
        co_return;
    }
    QList<QString> fileNames;
    try {
        auto remove = FutureResult::await(m_services.database.deleteDictations(ids));
        fileNames = co_await remove;
    } catch (...) {
        qCCritical(Log::data(), "History delete failed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        co_return;
    }
    auto files = removeRecordings(fileNames, m_services.recordings);
    co_await files;
    m_services.didChange();
}

QCoro::Task<> HistoryActions::removeRecordings(QList<QString> fileNames, QString folder)
{
    if (fileNames.isEmpty()) {
        co_return;
    }
    // The lambda copies both values because it runs apart from this coroutine. One file's failure
    // is logged and the loop goes on to the next name.
    auto removal = FutureResult::detached([fileNames, folder] {
        const QDir dir(folder);
        for (const QString &name : fileNames) {
            // A stored name must not reach outside the folder.
            if (!Retention::isBareFileName(name)) {
                qCWarning(Log::data(),
                          "Skipped removing a stored file name that is not a bare name: %s",
                          qUtf8Printable(name));
                continue;
            }
            QFile file(dir.filePath(name));
            if (!file.exists()) {
                continue;
            }
            if (!file.remove()) {
                qCCritical(Log::data(), "Could not remove %s: %s", qUtf8Printable(name),
                           qUtf8Printable(file.errorString()));
            }
        }
    });
    co_await removal;
}

// Nothing is returned in three cases: no ids, a cancelled dialog and a finished export. Only a
// failed query or write gives a message.
QCoro::Task<std::optional<QString>> HistoryActions::exportCSV(QList<QUuid> ids)
{
    if (ids.isEmpty()) {
        co_return std::nullopt;
    }
    auto ask = m_services.saveLocation(proposedExportName());
    const std::optional<QString> path = co_await ask;
    // An empty path is treated like a cancelled dialog.
    if (!path || path->isEmpty()) {
        co_return std::nullopt;
    }
    try {
        auto text = FutureResult::await(m_services.database.csv(ids));
        const QString document = co_await text;
        const QString target = *path;
        const QByteArray bytes = document.toUtf8();
        auto write = FutureResult::detached([target, bytes] { writeAtomically(target, bytes); });
        co_await write;
    } catch (...) {
        qCCritical(Log::data(), "CSV export failed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        co_return HistoryActionsTexts::tr("Nie udało się wyeksportować historii do pliku CSV.");
    }
    // Logs the file name without its folder; the count is the number of ids asked for.
    qCInfo(Log::data(), "Exported %ld rows to %s", long(ids.size()),
           qUtf8Printable(QFileInfo(*path).fileName()));
    co_return std::nullopt;
}

// Both paths are cleaned the same way, so the file's path and the root agree in form when they are
// handed to the file manager.
void HistoryActions::revealInFinder(const QString &fileName) const
{
    m_services.reveal(QDir::cleanPath(recordingPath(fileName)),
                      QDir::cleanPath(m_services.recordings));
}

void HistoryActions::copy(const QString &text) const
{
    m_services.output.copy(text);
}
