#pragma once

#include "Audio/AudioDecoder.h"
#include "Data/NoteRecord.h"
#include "Enhancement/AIMode.h"
#include "Transcription/STTEngine.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Database;
class TextEnhancing;
class TranscriptionRouting;

// Everything done to a note beyond plain typing: AI titles and rewrites, the
// restore, dropping an empty note that is left, deletion with the recording
// and transcribing a failed recording again. Main thread only. What the
// user starts returns the Polish message to show (nothing on success);
// background failures are logged.
class NoteActions
{
public:
    using Clean = std::function<QString(const QString &, const std::optional<QString> &)>;
    using Decode = std::function<QCoro::Task<AudioDecoder::Decoded>(QString path)>;

    struct Services
    {
        Database &database;
        std::shared_ptr<TranscriptionRouting> router;
        // The utility enhancer: its own deadline and budget apply.
        TextEnhancing &enhancer;
        std::function<QStringList()> vocabulary;
        // The dictionary's clean-up of a transcript, in the given language.
        Clean clean;
        std::function<STTEngine()> engine;
        std::function<std::optional<QString>()> language;
        // Whether AI titles are made ("ai.enabled").
        std::function<bool()> titleAI;
        std::function<void()> didChange;
        Decode decode = [](QString path) { return AudioDecoder::decode16kMono(std::move(path)); };
        // The path of a stored audio file name.
        std::function<QString(const QString &)> audioPath = defaultAudioPath;
        // Removes a stored audio file name; errors are logged only.
        std::function<QCoro::Task<>(QString)> removeFile = defaultRemoveFile;
    };

    explicit NoteActions(Services services);

    QCoro::Task<> ensureTitle(QUuid noteID);
    QCoro::Task<std::optional<QString>> applyAI(QUuid noteID, AIMode mode);
    // `keepEmpty`: the note stays even when empty (unsaved edits, a take
    // into it still running).
    QCoro::Task<> leave(QUuid noteID, bool edited, bool keepEmpty);
    QCoro::Task<> restoreOriginal(QUuid noteID);
    QCoro::Task<std::optional<QString>> deleteNote(QUuid noteID);
    QCoro::Task<std::optional<QString>> retryTranscription(QUuid noteID);

    // Sent unchanged with every title request.
    static QString titlePrompt();
    static QString defaultAudioPath(const QString &fileName);
    static QCoro::Task<> defaultRemoveFile(QString fileName);

private:
    // The note as stored; nothing when it is gone or cannot be read.
    QCoro::Task<std::optional<NoteRecord>> storedNote(QUuid noteID);
    QCoro::Task<> storeRetryFailure(QUuid noteID, QString message);

    Services m_services;
    // Notes whose title request runs: one at a time per note.
    QSet<QUuid> m_titling;
};
