#pragma once

#include "Audio/AudioDecoder.h"
#include "Data/DictationRecord.h"
#include "Support/Cancellation.h"
#include "Support/SerialExecutor.h"
#include "Transcription/STTEngine.h"
#include "Transcription/TranscriptionRouting.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// Turns files the user hands over into text, one at a time, through the
// router and the clean-up, and stores each result (a history entry or a
// note, by its Services). Lives on the main thread. The user's files are
// only read: the queue works on a 16 kHz WAV copy named by the item's id.
class FileTranscriptionQueue : public QObject
{
    Q_OBJECT
public:
    struct Status
    {
        enum class Kind { waiting, decoding, transcribing, enhancing, done, failed };
        Kind kind = Kind::waiting;
        // The final text when done, the user message when failed.
        QString text;

        static Status of(Kind kind, QString text = {}) { return {kind, std::move(text)}; }
        bool operator==(const Status &) const = default;
    };

    struct Item
    {
        QUuid id;
        QString url;
        Status status;
        bool operator==(const Item &) const = default;
    };

    struct Services
    {
        // Ends with CancelledError once the stop is requested.
        std::function<QCoro::Task<AudioDecoder::Decoded>(QString, std::stop_token)> decode =
            defaultDecode;
        // Any thread.
        std::function<void(const std::vector<float> &, const QString &)> writeWAV = defaultWriteWAV;
        // Any thread.
        std::function<QString(QUuid)> recordingURL = defaultRecordingURL;
        std::shared_ptr<TranscriptionRouting> router;
        std::function<STTEngine()> engine;
        std::function<std::optional<QString>()> language;
        std::function<QStringList()> vocabulary;
        // The dictionary's clean-up of a transcript, in the given language.
        std::function<QString(const QString &, const std::optional<QString> &)> clean;
        // May be called twice for one item (completed, then failed); a
        // retried item stores under the same id again.
        std::function<QCoro::Task<>(DictationRecord)> save;
        std::function<void()> didSave;
        std::function<bool()> saveHistory;

        static QCoro::Task<AudioDecoder::Decoded> defaultDecode(QString path, std::stop_token stop);
        static void defaultWriteWAV(const std::vector<float> &samples, const QString &path);
        static QString defaultRecordingURL(QUuid id);
    };

    explicit FileTranscriptionQueue(Services services, QObject *parent = nullptr);
    ~FileTranscriptionQueue() override;

    const QList<Item> &items() const { return m_items; }
    const QStringList &rejectedNames() const { return m_rejectedNames; }
    bool isProcessing() const;
    bool hasFinishedItems() const;

    // Takes absolute paths of local files; anything else (a URL, a relative
    // path) is refused unopened, like an unsupported file.
    void add(const QStringList &paths);
    void retry(const QUuid &id);
    void cancel(const QUuid &id);
    void remove(const QUuid &id);
    void clearFinished();

    // Deletes a WAV copy; a missing file is no error.
    static void removeFile(const QString &path);

Q_SIGNALS:
    void itemsChanged();
    void rejectedNamesChanged();

private:
    struct Running
    {
        QUuid id;
        std::shared_ptr<std::stop_source> cancel;
    };

    void drainIfNeeded();
    QCoro::Task<> drain();
    QCoro::Task<> process(Item item, std::stop_token cancel);
    void setStatus(const Status &status, const QUuid &id);
    void setItems(QList<Item> items);
    // Deletes the WAV copy unless a stored record of this id still names it.
    void dropCopy(const QUuid &id, const QString &path) const;

    Services m_services;
    QList<Item> m_items;
    QStringList m_rejectedNames;
    bool m_draining = false;
    std::optional<Running> m_running;
    // Ids whose record is in the store: their WAV copy belongs to it.
    QSet<QUuid> m_stored;
    SerialExecutor m_writer{QStringLiteral("file-queue.wav")};
};
