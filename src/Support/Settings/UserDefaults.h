#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// A typed key-value store: one JSON document per suite, kept in
// $XDG_CONFIG_HOME/Velmora/<suite>.json. Values keep their type (flag,
// number, text, data, date, list, map). Every write lands on disk at once,
// atomically; a change made by another process is seen at the next read.
// Safe to use from any thread.
class UserDefaults
{
public:
    // The suite named after the application ("com.velmora.app").
    static UserDefaults &standard();
    static QString standardSuiteName();
    // The folder that holds every suite's file.
    static QString suitesDirectory();

    explicit UserDefaults(const QString &suiteName);
    // A store on an explicit file, for tools and tests.
    static UserDefaults atPath(const QString &filePath);

    UserDefaults(UserDefaults &&other) noexcept;
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    QString filePath() const { return m_path; }
    // The suite's name: the file name without ".json".
    QString suiteName() const;

    // Reading. object() is invalid when the key is absent; the typed readers
    // follow the usual conversions (a number read as a flag is "not zero",
    // text "true"/"yes"/"1" reads as true, and so on).
    QVariant object(const QString &key) const;
    bool contains(const QString &key) const;
    bool boolValue(const QString &key) const;
    qint64 integer(const QString &key) const;
    double doubleValue(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;
    std::optional<QDateTime> date(const QString &key) const;
    std::optional<QStringList> stringList(const QString &key) const;
    QVariantMap dictionaryRepresentation() const;
    // Every key of the suite named `name`: this store's own when the name is
    // its own, else that suite's file next to this one.
    QVariantMap persistentDomain(const QString &name) const;

    // The largest file read: a bigger one is kept as it is, never replaced.
    static constexpr qint64 maximumFileSize = qint64(32) << 20;

    // Writing. An invalid QVariant removes the key. Each returns nothing
    // when the change is on disk; else the change is dropped (the file and
    // what is read stay as they were) and the description is returned and
    // kept as saveError() until a later write succeeds.
    std::optional<QString> set(const QString &key, const QVariant &value);
    std::optional<QString> remove(const QString &key);
    // Removes every key of the suite (its file too).
    std::optional<QString> removeAll();
    std::optional<QString> saveError() const;

    // Called after every write that fails and after the first that succeeds
    // after a failure, on the writing thread and with the store locked: it
    // must not call back into the store (post to its own thread instead).
    // The token stops it; no call runs once stopSaveErrorObserver returns.
    using SaveErrorObserver = std::function<void()>;
    int observeSaveError(SaveErrorObserver observer);
    void stopSaveErrorObserver(int token);

private:
    explicit UserDefaults(const QString &filePath, bool);

    void refreshLocked() const;
    void loadLocked() const;
    std::optional<QString> saveLocked(const QJsonObject &values);
    void moveAsideLocked(const QString &reason) const;
    std::optional<QString> settleLocked(std::optional<QString> error);

    QString m_path;
    mutable std::mutex m_mutex;
    mutable QJsonObject m_values;
    // Why the file on disk could not be read: while set, it is never
    // replaced, so that the user's settings can still be recovered.
    mutable std::optional<QString> m_unreadable;
    std::optional<QString> m_saveError;
    std::vector<std::pair<int, SaveErrorObserver>> m_saveErrorObservers;
    int m_nextObserver = 0;
    // Identity of the file last read: an atomic write makes a new inode.
    struct FileStamp
    {
        bool exists = false;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const FileStamp &) const = default;
        // Changed so lately that a later change might share its stamp.
        bool isRecent() const;
    };
    static FileStamp stampOf(const QString &path);
    mutable FileStamp m_loaded;
};

// Encoding of one value in the suite's JSON document, shared with tests.
namespace UserDefaultsCoding {
QJsonValue encode(const QVariant &value);
QVariant decode(const QJsonValue &value);
} // namespace UserDefaultsCoding
