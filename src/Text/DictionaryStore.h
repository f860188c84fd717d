#pragma once

#include "Text/DictionaryData.h"
#include "Text/TextProcessor.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// Owns the user dictionary and the text processor compiled from it. Every
// change is validated, written to the whole file and recompiled. Lives on
// the main thread; other threads get copies of `processor()`.
class DictionaryStore : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    static constexpr int maximumWordLength = 60;

    // Loads `fileURL` (never writes it). `clock` names unreadable copies.
    DictionaryStore(const QString &fileURL, bool paragraphs, QObject *parent = nullptr,
                    Clock clock = &QDateTime::currentDateTime);

    const DictionaryData &data() const { return m_data; }
    const TextProcessor &processor() const { return m_processor; }
    bool paragraphs() const { return m_paragraphs; }
    // Where an unreadable file was moved at start-up.
    const std::optional<QString> &corruptBackupURL() const { return m_corruptBackupURL; }
    // The page clears it when the user closes its notice.
    void setCorruptBackupURL(const std::optional<QString> &url);
    const std::optional<QString> &saveError() const { return m_saveError; }
    const QString &fileURL() const { return m_fileURL; }

    void setParagraphs(bool paragraphs);

    // Words separated by commas or line breaks; nothing when added and saved,
    // else the message to show.
    std::optional<QString> addVocabulary(const QString &input);
    // Appends the new words; returns how many. Does not save.
    int mergeVocabulary(const QStringList &words);
    void removeVocabulary(const QString &word);
    bool containsVocabulary(const QString &word) const;

    // Adds the rule or replaces the one with its id; nothing when stored and
    // saved, else the message to show.
    std::optional<QString> upsert(const ReplacementRule &rule);
    void removeRule(const QUuid &id);
    void setFillers(const QStringList &words);

    // Merges a dictionary file of the current or the older format; returns
    // the number of new entries. Throws DictionaryImportError.
    int importJSON(const QString &path);

    // Rebuilds the processor and writes the file; nothing on success, else
    // the message to show.
    std::optional<QString> commit();

    // The bytes of the file: pretty-printed, members sorted by name.
    static QByteArray encoded(const DictionaryData &data);
    // Writes `encoded(data())` atomically to a place the user picked; throws
    // std::runtime_error with the file system's description.
    void exportJSON(const QString &path) const;

    static QStringList normalizedFillers(const QStringList &words);
    static QStringList normalizedTriggers(const QStringList &triggers);

Q_SIGNALS:
    void dataChanged();
    void processorChanged();
    void paragraphsChanged();
    void corruptBackupURLChanged();
    void saveErrorChanged();

private:
    struct Loaded
    {
        DictionaryData data;
        // What the file held, to tell at a save whether another process
        // has written it since.
        QByteArray digest;
        std::optional<QString> backupURL;
        // The file could not be read and could not be moved aside: it must
        // not be overwritten, so the user's words can still be recovered.
        bool keepUnreadableFile = false;
    };

    static Loaded load(const QString &fileURL, const Clock &clock);
    static std::optional<QString> moveAside(const QString &fileURL, const Clock &clock);
    // Both throw std::runtime_error with the file system's description.
    // save() merges what another process wrote meanwhile; true when that
    // changed the data in memory.
    bool save();
    static void writeAtomically(const QString &path, const QByteArray &bytes);
    // The file's data, normalised as loading does; nothing when there is no
    // file. Throws std::runtime_error when it cannot be read or decoded.
    static std::optional<DictionaryData> read(const QString &fileURL, QByteArray *digest);
    // The data to write: ours, with what the file gained since we read it.
    DictionaryData mergedWithFile() const;

    std::optional<QString> firstConflict(const QStringList &triggers,
                                         const std::optional<QUuid> &excluding) const;
    int mergeRules(const QList<ReplacementRule> &rules);
    int mergeFillers(const QStringList &words);

    void changeData(const DictionaryData &data);
    void rebuildProcessor();
    void setSaveError(const std::optional<QString> &message);

    DictionaryData m_data;
    TextProcessor m_processor;
    bool m_paragraphs;
    std::optional<QString> m_corruptBackupURL;
    std::optional<QString> m_saveError;
    QString m_fileURL;
    bool m_keepUnreadableFile = false;
    // The file as this store last read or wrote it.
    DictionaryData m_onDisk;
    QByteArray m_onDiskDigest;
};
