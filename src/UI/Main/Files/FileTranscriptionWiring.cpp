/*
 * Fills in the callbacks a file transcription queue works with, in two variants that differ in
 * where a result is stored. common() sets the parts both share, then history() adds saving of
 * dictation records and notes() saving of notes made from such records. Settings are looked up at
 * each call, so a change made while the queue exists reaches later calls. A note takes its id from
 * the record, and saveNote() relies on this to tell a retry from a first attempt.
 */
#include "UI/Main/Files/FileTranscriptionWiring.h"

#include "App/Base/AppPaths.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/NoteRecord.h"

#include <QCoroFuture>
#include <QPointer>

namespace FileTranscriptionWiring {

namespace {

FileTranscriptionQueue::Services common(AppSettings &settings,
                                        std::shared_ptr<TranscriptionRouting> router,
                                        Vocabulary vocabulary, Clean clean)
{
    // The callbacks can outlive the settings object; the QPointer is null then, and they answer
    // with the local engine and no language.
    const QPointer<AppSettings> live(&settings);
    FileTranscriptionQueue::Services services;
    services.router = std::move(router);
    services.engine = [live] { return live ? live->sttEngine() : STTEngine::local; };
    services.language = [live] {
        return live ? live->transcriptionLanguage() : std::optional<QString>();
    };
    services.vocabulary = std::move(vocabulary);
    services.clean = std::move(clean);
    return services;
}

// The arguments are taken by value because the coroutine can go on after its caller has returned,
// when references could dangle.
QCoro::Task<> saveNote(std::shared_ptr<Database> database, DictationRecord record,
                       std::function<void(QUuid)> onCreated)
{
    const NoteRecord note = importedNote(record);
    auto lookup = database->note(note.id);
    const std::optional<NoteRecord> existing = co_await lookup;
    if (existing) {
        // A retry: the earlier attempt's note takes the new result.
        auto modify = database->modifyNote(note.id, [note](NoteRecord &stored) {
            // The assignment below replaces the whole note, so the title and creation time are put
            // aside first and survive the retry.
            const QString title = stored.title;
            const QDateTime created = stored.createdAt;
            stored = note;
            stored.title = title;
            stored.createdAt = created;
        });
        co_await modify;
    } else {
        auto create = database->createNote(note);
        co_await create;
    }
    // Runs after the write, and also after a retry that completes; a failed transcription is
    // stored without this call.
    if (record.status == DictationStatus::completed && onCreated) {
        onCreated(note.id);
    }
}

} // namespace

// A record that is not completed gives an empty body and its error message; a completed one gives
// its text and no error, even if the record carries one.
NoteRecord importedNote(const DictationRecord &record)
{
    const bool completed = record.status == DictationStatus::completed;
    NoteRecord note;
    note.id = record.id;
    note.createdAt = record.createdAt;
    note.updatedAt = record.createdAt;
    note.body = completed ? record.text : QString();
    note.audioFileName = record.audioFileName;
    note.audioDuration = record.audioDuration;
    note.language = record.language;
    note.transcriptModel = record.modelName;
    note.transcriptError = completed ? std::nullopt : record.errorMessage;
    return note;
}

FileTranscriptionQueue::Services history(AppSettings &settings,
                                         std::shared_ptr<TranscriptionRouting> router,
                                         Vocabulary vocabulary, Clean clean,
                                         std::shared_ptr<Database> database,
                                         std::function<void()> didSave, bool persistsHistory)
{
    auto services = common(settings, std::move(router), std::move(vocabulary), std::move(clean));
    services.save = [database](DictationRecord record) -> QCoro::Task<> {
        auto upsert = database->upsert(std::move(record));
        co_await upsert;
    };
    services.didSave = std::move(didSave);
    const QPointer<AppSettings> live(&settings);
    // persistsHistory is fixed when the services are made, while the user's setting is read at
    // each call; both must be true.
    services.saveHistory = [live, persistsHistory] {
        return persistsHistory && live && live->saveHistory();
    };
    return services;
}

FileTranscriptionQueue::Services
notes(AppSettings &settings, std::shared_ptr<TranscriptionRouting> router, Vocabulary vocabulary,
      Clean clean, std::shared_ptr<Database> database, std::function<void()> didSave,
      std::function<void(QUuid)> onCreated)
{
    auto services = common(settings, std::move(router), std::move(vocabulary), std::move(clean));
    services.recordingURL = [](QUuid id) { return AppPaths::noteAudioURL(id); };
    services.save = [database, onCreated](DictationRecord record) {
        return saveNote(database, std::move(record), onCreated);
    };
    services.didSave = std::move(didSave);
    // Notes are saved whatever the history setting says.
    services.saveHistory = [] { return true; };
    return services;
}

} // namespace FileTranscriptionWiring
