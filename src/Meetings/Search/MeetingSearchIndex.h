#pragma once

#include "Meetings/Search/MeetingIndexing.h"
#include "Meetings/Search/SQLiteConnection.h"
#include "Meetings/Search/SearchHit.h"
#include "Support/SerialExecutor.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

class Database;
class QIODevice;
struct sqlite3;
class SearchPostingsFile;
struct SearchIndexWrite;
namespace SearchImpactIndex {
class BuildRows;
struct ScoredRow;
using PostingsFor = std::function<const SearchPostingsFile *(SQLiteConnection &)>;
enum class Rows;
} // namespace SearchImpactIndex

// The full-text index of meetings and notes in its own SQLite file. Holds
// only derived data: the store feeds it and can always rebuild it. Every
// SQLite call runs on the index's own serial executor. Always owned by a
// shared pointer: the store holds it as its indexing target.
class MeetingSearchIndex : public MeetingIndexing,
                           public std::enable_shared_from_this<MeetingSearchIndex>
{
public:
    static constexpr const char *fileName = "Search.sqlite";

    // Whether the file at `path` is an index of this program, of any
    // version, decided by a look that changes nothing (SqliteFileLook).
    static bool holdsAnIndex(const QString &path);

    struct Failure : std::runtime_error
    {
        Failure()
            : std::runtime_error("The search index could not be opened")
        {}
    };
    // A row to take out whose text was not handed over: the index no longer
    // knows what it holds.
    struct StaleRow : std::runtime_error
    {
        StaleRow()
            : std::runtime_error("A search index row was made of a text no longer known")
        {}
    };

    struct Counts
    {
        qint64 meetings = 0;
        qint64 segments = 0;
        qint64 notes = 0;
        bool operator==(const Counts &) const = default;
    };
    struct Rebuild
    {
        qint64 meetings = 0;
        qint64 rows = 0;
        qint64 ms = 0;
        bool operator==(const Rebuild &) const = default;
    };
    struct Preparation
    {
        enum class Outcome { rebuilt, ready, unavailable };
        Outcome outcome = Outcome::unavailable;
        std::optional<Rebuild> rebuild;
        bool operator==(const Preparation &) const = default;
    };

    using HandedTexts = QHash<std::pair<int, QUuid>, QStringList>;

    // No path: an in-memory index, empty and ready.
    MeetingSearchIndex(std::optional<QString> path, bool readOnly);
    ~MeetingSearchIndex() override;

    bool isReady() const { return m_ready.load(); }
    bool isReadOnly() const { return m_readOnly; }

    // Writes: each queues one transaction and returns at once.
    void indexMeeting(const MeetingRecord &meeting,
                      const QList<MeetingSegmentRecord> &segments) override;
    void indexNote(const NoteRecord &note) override;
    void indexSegments(const QList<MeetingSegmentRecord> &segments) override;
    void indexTitleNotes(const MeetingRecord &meeting) override;
    void removeMeeting(const QUuid &meetingID) override;
    void removeNote(const QUuid &noteID) override;
    void replacing(const ReplacedTexts &texts) override;

    // Set by the asker when a query's answer is no longer wanted.
    using Cancel = std::shared_ptr<const std::atomic<bool>>;

    // Queries: nothing when the index cannot answer, so that the caller
    // falls back to the store's own search. A query whose `cancelled` is set
    // is skipped while queued and interrupted while it runs (writes never
    // are); it answers nothing too, and its caller should not fall back.
    QCoro::Task<std::optional<QList<SearchHit>>>
    meetingHits(QStringList terms, bool all, int meetings, int segmentsPerMeeting,
                std::optional<QList<QUuid>> within = std::nullopt, Cancel cancelled = {});
    QCoro::Task<std::optional<QList<NoteHit>>> noteHits(QStringList terms, bool all, int limit,
                                                        Cancel cancelled = {});
    // How many meetings the terms match, however many a capped list shows.
    QCoro::Task<std::optional<qint64>> meetingCount(QStringList terms, bool all,
                                                    Cancel cancelled = {});

    // The start-up comparison with the store, and the full rebuild. The new
    // index is built aside (writes that come meanwhile go to both) and takes
    // the old one's place only when whole: a failed rebuild leaves the old
    // index as it was.
    QCoro::Task<Preparation> prepare(Database &database);
    QCoro::Task<Rebuild> rebuild(Database &database);

    // Runs `body` with the connection on the index's executor; throws
    // Failure when there is no connection. For tests and tools.
    QFuture<void> withConnection(std::function<void(SQLiteConnection &)> body);

    // Writes the postings file anew now, instead of when the changes since
    // the last one have waited long enough. For tests and tools.
    QFuture<void> writePostingsNow();

private:
    SQLiteConnection *openIfNeeded();
    // True after an unclean exit: its last writes may have been cut short,
    // so the whole index is checked, aside.
    bool openFile();
    void openReadOnly();
    void removeFiles() const;
    // Throws when the file cannot be moved.
    void setAsideForeignFile() const;
    // Throws SearchIndexRebuildRunning while another rebuild holds the lock.
    void removeOlderVersion() const;
    void removeUnnamedPostings() const;
    void removePostingsBut(const QString &kept) const;
    void write(std::function<void(SearchIndexWrite &)> body);
    void writeBatched(SQLiteConnection &db, const std::function<void(SearchIndexWrite &)> &body);
    void commitBatch(SQLiteConnection &db);
    void forgetReplaced(const QList<std::pair<int, QUuid>> &used);
    void markStale(SQLiteConnection &db);
    std::optional<Counts> indexCounts(SQLiteConnection &connection) const;
    bool hasCompletedBuild(SQLiteConnection &connection) const;
    // On the executor: one read query, reset afterwards; false when the index
    // cannot answer (no connection, no completed build, an SQLite failure).
    bool runQuery(const QString &sql, const std::function<void(SQLiteStatement &)> &bindAndRead,
                  const Cancel &cancelled);
    void setReady(bool ready) { m_ready.store(ready); }
    // The postings file beside the index, named by its stamp: the only
    // copy of the words' rows but the blocks the tables changed since.
    QString postingsPath(const QByteArray &stamp) const;
    // The record names a file that could not be opened or failed a check.
    bool postingsUnavailable() const;
    void loadPostings(SQLiteConnection &db);
    using PostingsWriter = std::function<void(SQLiteConnection &, QIODevice &, const QByteArray &)>;
    // A new file from `fill`, named in the transaction `fill` writes in.
    void replacePostings(SQLiteConnection &db, const PostingsWriter &fill);
    void writePostings(SQLiteConnection &db);
    void keepPostingsInStep();
    // The file the index's record names, read again when another process
    // wrote a newer one; inside the query's read transaction.
    const SearchPostingsFile *postingsFor(SQLiteConnection &db);
    // Reads through the postings file; once it is found missing or damaged,
    // reads nothing, so that the trigram table answers.
    void readImpact(const std::function<void(const SearchImpactIndex::PostingsFor &)> &read);
    std::optional<QList<SearchImpactIndex::ScoredRow>>
    impactRows(SQLiteConnection &db, const QStringList &terms, bool all,
               SearchImpactIndex::Rows which, int owners, const std::atomic<bool> *cancelled);
    // The rebuild's steps: the store's meetings and notes into `aside`, its
    // summary rows, and on the executor its taking this index's place.
    static QCoro::Task<> fill(std::shared_ptr<MeetingSearchIndex> aside, Database &database);
    static Rebuild finish(SQLiteConnection &db);
    void adopt(MeetingSearchIndex &aside);
    void swapIn(MeetingSearchIndex &aside);

    // The postings file's every word and PRAGMA quick_check over the whole
    // index, on a thread and a connection of their own, stopped when the
    // index closes.
    class IntegrityCheck
    {
    public:
        IntegrityCheck(const QString &path, const QString &postings,
                       std::atomic<bool> &damageFound);
        ~IntegrityCheck();
        IntegrityCheck(const IntegrityCheck &) = delete;
        IntegrityCheck &operator=(const IntegrityCheck &) = delete;

    private:
        std::mutex m_mutex;
        sqlite3 *m_handle = nullptr;
        bool m_stopping = false;
        std::thread m_thread; // last: it starts once the rest is there
    };

    std::optional<QString> m_path;
    bool m_readOnly;
    QString m_openMarker;
    // Found by SQLite or by the check: the file is made anew on the executor.
    std::atomic<bool> m_damageFound = false;
    std::unique_ptr<IntegrityCheck> m_check;
    std::atomic<bool> m_ready;
    // Touched only on the executor.
    std::unique_ptr<SQLiteConnection> m_connection;
    bool m_openAttempted = false;
    bool m_needsRebuild = false;
    // The index a rebuild fills, which every write also goes to meanwhile.
    std::shared_ptr<MeetingSearchIndex> m_aside;
    std::unique_ptr<SearchPostingsFile> m_postings;
    QByteArray m_postingsStamp; // the record's, when m_postings was read
    QElapsedTimer m_sincePostings;
    std::atomic<bool> m_writeFailed = false;
    // While a rebuild fills this index, its tables of words wait for build().
    std::atomic<bool> m_impactDeferred = false;
    std::unique_ptr<SearchImpactIndex::BuildRows> m_building; // meanwhile, its rows
    // Handed by the store and not yet used to take a row out: every one
    // handed per text, as a write the index never heard of may come between.
    HandedTexts m_replaced;
    // Writes run and rebuilds taken in, so that a query knows whether what
    // an earlier one matched still holds.
    quint64 m_writes = 0;
    struct Typed;
    std::unique_ptr<Typed> m_typed;
    int m_batched = 0; // writes in the open transaction of a rebuild's index
    // Declared last: it is stopped, running what is queued, before the
    // connection goes away.
    std::unique_ptr<SerialExecutor> m_queue;
};
