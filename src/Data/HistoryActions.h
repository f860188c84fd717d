#pragma once

#include "Enhancement/AIMode.h"
#include "Transcription/STTEngine.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class Database;
class TextDelivering;
class TextEnhancing;
class TranscriptionRouting;

// What the user can do with history entries: run an AI mode again, transcribe
// again from the recording, delete, export as CSV, show the recording, copy.
// Main thread only. An action that can fail returns the Polish message to
// show (nothing on success) and logs the failure; nothing is thrown.
class HistoryActions
{
public:
    using Vocabulary = std::function<QStringList()>;
    using DidChange = std::function<void()>;
    // Asks where to save the export, proposing a file name; nothing when the
    // user cancels.
    using SaveLocation = std::function<QCoro::Task<std::optional<QString>>(QString proposedName)>;
    // Shows a file selected in a file manager opened at `root`.
    using Reveal = std::function<void(const QString &path, const QString &root)>;

    struct Services
    {
        Database &database;
        TextDelivering &output;
        TranscriptionRouting &router;
        TextEnhancing &enhancer;
        Vocabulary vocabulary;
        DidChange didChange;
        SaveLocation saveLocation;
        Reveal reveal;
        // The dictation recordings folder.
        QString recordings;
    };

    explicit HistoryActions(Services services);

    QCoro::Task<std::optional<QString>> reprocessWithAI(QUuid id, AIMode mode);
    QCoro::Task<std::optional<QString>> retranscribe(QUuid id, STTEngine engine,
                                                     std::optional<QString> language,
                                                     QStringList vocabulary,
                                                     std::function<QString(QString)> process);
    QCoro::Task<> deleteEntries(QList<QUuid> ids);
    // Nothing on success or when the user cancels; else the message to show.
    QCoro::Task<std::optional<QString>> exportCSV(QList<QUuid> ids);
    void revealInFinder(const QString &fileName) const;
    void copy(const QString &text) const;

    // Removes the named files from `folder`, off the main thread; a missing
    // file is skipped, a name that is not a bare file name is refused.
    static QCoro::Task<> removeRecordings(QList<QString> fileNames, QString folder);

    static QString proposedExportName() { return QStringLiteral("Velmora-historia.csv"); }

private:
    QString recordingPath(const QString &fileName) const;

    Services m_services;
};
