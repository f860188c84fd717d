#pragma once

#include "Learning/LearningData.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// Owns "learning.json" and the one LearningData in memory. Loads the file
// once; every change goes through update(), which writes the whole file
// atomically when the value really changed. A save holds the lock beside the
// file and carries this store's changes onto what another process saved
// there since this one read it. An unreadable file is moved aside (never
// overwritten) and learning starts empty; a failed write keeps the change in
// memory and its description in saveError(). Main thread only.
class LearningStore : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using Change = std::function<void(LearningData &)>;

    explicit LearningStore(QString fileURL, QObject *parent = nullptr,
                           Clock clock = &QDateTime::currentDateTimeUtc);

    const LearningData &data() const { return m_data; }
    const std::optional<QString> &saveError() const { return m_saveError; }
    const QString &fileURL() const { return m_fileURL; }

    void update(const Change &change);
    void reset();

Q_SIGNALS:
    void dataChanged();
    void saveErrorChanged();

private:
    struct Loaded
    {
        LearningData data;
        // What the file held, to tell at a save whether another process
        // has written it since.
        QByteArray digest;
        // Unreadable and not moved aside: never replaced, so it can be recovered.
        bool keepUnreadableFile = false;
    };
    static Loaded load(const QString &fileURL, const Clock &clock);
    // False when the file stayed where it was.
    static bool moveAside(const QString &fileURL, const Clock &clock);
    // The file's data; nothing when there is no file, otherwise the data or
    // the description of why it cannot be read.
    static std::optional<std::variant<LearningData, QString>> read(const QString &fileURL,
                                                                   QByteArray *digest);
    // Throws std::runtime_error with the description of what failed. True
    // when what another process saved changed the data in memory.
    bool save();
    // The data to write: ours, with what the file gained since we read it.
    LearningData mergedWithFile() const;
    void setSaveError(const std::optional<QString> &error);

    QString m_fileURL;
    LearningData m_data;
    bool m_keepUnreadableFile = false;
    std::optional<QString> m_saveError;
    // The file as this store last read or wrote it.
    LearningData m_onDisk;
    QByteArray m_onDiskDigest;
};
