#include "Meetings/Search/MeetingSearchIndex.h"

#include "App/AppPaths.h"
#include "Data/DataLog.h"
#include "Data/Database.h"
#include "Data/MeetingSearch.h"
#include "Meetings/Search/SearchQuery.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

const QString schemaScript =
    QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS entries USING fts5(\n"
                   "    body,\n"
                   "    meeting UNINDEXED,\n"
                   "    segment UNINDEXED,\n"
                   "    kind UNINDEXED,\n"
                   "    start UNINDEXED,\n"
                   "    track UNINDEXED,\n"
                   "    tokenize = 'trigram'\n"
                   ");\n"
                   "CREATE TABLE IF NOT EXISTS keys (\n"
                   "    key TEXT PRIMARY KEY,\n"
                   "    meeting TEXT NOT NULL,\n"
                   "    kind TEXT NOT NULL,\n"
                   "    entry INTEGER NOT NULL\n"
                   ") WITHOUT ROWID;\n"
                   "CREATE INDEX IF NOT EXISTS keys_meeting ON keys(meeting);\n"
                   "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);\n"
                   "PRAGMA user_version = 2;");
const QString dropScript = QStringLiteral(
    "DROP TABLE IF EXISTS entries; DROP TABLE IF EXISTS keys; DROP TABLE IF EXISTS meta;");
constexpr qint64 schemaVersion = 2;

const QString scoreExpression = QStringLiteral(
    "bm25(entries) * CASE kind WHEN 'title' THEN 2.0 WHEN 'noteTitle' THEN 2.0 WHEN 'notes' THEN "
    "1.5 WHEN 'noteBody' THEN 1.5 ELSE 1.0 END");

const QString meetingHitSQL =
    QStringLiteral("WITH scored AS MATERIALIZED (\n"
                   "    SELECT meeting, segment, kind, start, track, ") +
    scoreExpression +
    QStringLiteral(
        " AS score\n"
        "    FROM entries WHERE entries MATCH ?1 AND kind IN ('title', 'notes', 'segment')\n"
        "    AND (?4 IS NULL OR meeting IN (SELECT value FROM json_each(?4)))\n"
        "),\n"
        "best AS (\n"
        "    SELECT meeting, min(score) AS best FROM scored GROUP BY meeting ORDER BY best, "
        "meeting LIMIT ?2\n"
        "),\n"
        "numbered AS (\n"
        "    SELECT scored.*, best.best AS best,\n"
        "           row_number() OVER (PARTITION BY scored.meeting, scored.kind ORDER BY "
        "scored.score) AS place\n"
        "    FROM scored JOIN best ON best.meeting = scored.meeting\n"
        ")\n"
        "SELECT meeting, segment, kind, start, track, score FROM numbered\n"
        "WHERE kind != 'segment' OR place <= ?3\n"
        "ORDER BY best, meeting, score");

const QString noteHitSQL =
    QStringLiteral("WITH scored AS MATERIALIZED (\n"
                   "    SELECT meeting, ") +
    scoreExpression +
    QStringLiteral(" AS score FROM entries\n"
                   "    WHERE entries MATCH ?1 AND kind IN ('noteTitle', 'noteBody')\n"
                   ")\n"
                   "SELECT meeting, min(score) AS best FROM scored GROUP BY meeting ORDER BY best, "
                   "meeting LIMIT ?2");

const QString insertEntrySQL = QStringLiteral(
    "INSERT INTO entries(body, meeting, segment, kind, start, track) VALUES (?, ?, ?, ?, ?, ?)");
const QString insertKeySQL =
    QStringLiteral("INSERT OR REPLACE INTO keys(key, meeting, kind, entry) VALUES (?, ?, ?, ?)");

QString trackText(MeetingTrack track)
{
    return track == MeetingTrack::me ? QStringLiteral("me") : QStringLiteral("them");
}

std::optional<QUuid> uuid(const QString &text)
{
    const QUuid id(text);
    if (id.isNull()) {
        return std::nullopt;
    }
    return id;
}

// Row steps, all inside one write transaction.
void deleteRows(SQLiteConnection &db, const QString &owner)
{
    for (const QString &sql :
         {QStringLiteral(
              "DELETE FROM entries WHERE rowid IN (SELECT entry FROM keys WHERE meeting = ?)"),
          QStringLiteral("DELETE FROM keys WHERE meeting = ?")}) {
        SQLiteStatement &statement = db.statement(sql);
        statement.bind(1, owner);
        statement.step();
    }
}

void deleteRow(SQLiteConnection &db, const QString &key)
{
    for (const QString &sql :
         {QStringLiteral(
              "DELETE FROM entries WHERE rowid IN (SELECT entry FROM keys WHERE key = ?)"),
          QStringLiteral("DELETE FROM keys WHERE key = ?")}) {
        SQLiteStatement &statement = db.statement(sql);
        statement.bind(1, key);
        statement.step();
    }
}

struct Row
{
    QString key;
    QString owner;
    QString kind;
    QString text;
    QString segment;
    double start = 0;
    QString track;
};

void addRow(SQLiteConnection &db, const Row &row)
{
    SQLiteStatement &entry = db.statement(insertEntrySQL);
    entry.bind(1, MeetingSearch::fold(row.text));
    entry.bind(2, row.owner);
    entry.bind(3, row.segment);
    entry.bind(4, row.kind);
    entry.bind(5, row.start);
    entry.bind(6, row.track);
    entry.step();
    const qint64 rowID = db.lastInsertRowID();
    SQLiteStatement &key = db.statement(insertKeySQL);
    key.bind(1, row.key);
    key.bind(2, row.owner);
    key.bind(3, row.kind);
    key.bind(4, rowID);
    key.step();
}

// A row of an item that is not a segment: no segment, start or track.
void addItemRow(SQLiteConnection &db, const QString &key, const QString &owner, const QString &kind,
                const QString &text)
{
    addRow(db, Row{key, owner, kind, text, QString(), 0, QString()});
}

void insertTitleNotes(SQLiteConnection &db, const MeetingRecord &meeting)
{
    const QString id = AppPaths::idText(meeting.id);
    addItemRow(db, QStringLiteral("title:") + id, id, QStringLiteral("title"), meeting.title);
    addItemRow(db, QStringLiteral("notes:") + id, id, QStringLiteral("notes"), meeting.notes);
}

void insertSegment(SQLiteConnection &db, const MeetingSegmentRecord &segment)
{
    const QString id = AppPaths::idText(segment.id);
    addRow(db, Row{id, AppPaths::idText(segment.meetingID), QStringLiteral("segment"), segment.text,
                   id, segment.start, trackText(segment.track)});
}

void runTransaction(SQLiteConnection &db, const std::function<void(SQLiteConnection &)> &body)
{
    db.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        body(db);
        db.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            db.execute(QStringLiteral("ROLLBACK"));
        } catch (const SQLiteConnection::Failure &) {
        }
        throw;
    }
}

QString describe(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const SQLiteConnection::Failure *>(&error)) {
        return failure->description();
    }
    return QString::fromUtf8(error.what());
}

QString idArray(const QList<QUuid> &ids)
{
    QStringList quoted;
    for (const QUuid &id : ids) {
        quoted.append(QLatin1Char('"') + AppPaths::idText(id) + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
}

std::optional<SearchHit::Kind> hitKind(const QString &text)
{
    if (text == QLatin1String("title")) {
        return SearchHit::Kind::title;
    }
    if (text == QLatin1String("notes")) {
        return SearchHit::Kind::notes;
    }
    if (text == QLatin1String("segment")) {
        return SearchHit::Kind::segment;
    }
    return std::nullopt;
}

QList<SearchHit> readHits(SQLiteStatement &statement)
{
    QList<SearchHit> hits;
    while (statement.step()) {
        const auto meeting = uuid(statement.columnText(0));
        const auto kind = hitKind(statement.columnText(2));
        if (!meeting || !kind) {
            continue;
        }
        SearchHit hit;
        hit.meetingID = *meeting;
        hit.kind = *kind;
        hit.segmentID = uuid(statement.columnText(1));
        hit.start = statement.columnDouble(3);
        const QString track = statement.columnText(4);
        if (track == QLatin1String("me")) {
            hit.track = MeetingTrack::me;
        } else if (track == QLatin1String("them")) {
            hit.track = MeetingTrack::them;
        }
        hit.rank = statement.columnDouble(5);
        hits.append(hit);
    }
    return hits;
}

} // namespace

MeetingSearchIndex::MeetingSearchIndex(std::optional<QString> path, bool readOnly)
    : m_path(std::move(path))
    , m_readOnly(readOnly && m_path.has_value())
    , m_ready(!m_path.has_value() || m_readOnly)
    , m_queue(std::make_unique<SerialExecutor>(QStringLiteral("com.velmora.app.search-index")))
{}

MeetingSearchIndex::~MeetingSearchIndex()
{
    m_queue.reset(); // finish queued writes while the connection is still there
}

SQLiteConnection *MeetingSearchIndex::openIfNeeded()
{
    if (m_connection || m_openAttempted) {
        return m_connection.get();
    }
    m_openAttempted = true;
    if (!m_path) {
        try {
            m_connection = std::make_unique<SQLiteConnection>(std::nullopt, false);
            m_connection->execute(schemaScript);
        } catch (const SQLiteConnection::Failure &failure) {
            m_connection.reset();
            qCCritical(Log::data(), "In-memory search index failed: %s",
                       qUtf8Printable(failure.description()));
        }
        return m_connection.get();
    }
    if (m_readOnly) {
        openReadOnly();
        return m_connection.get();
    }
    try {
        openFile();
    } catch (const std::exception &first) {
        qCCritical(Log::data(), "Search index unusable, recreating it: %s",
                   qUtf8Printable(describe(first)));
        removeFiles();
        try {
            openFile();
        } catch (const std::exception &second) {
            qCCritical(Log::data(), "Search index could not be created: %s",
                       qUtf8Printable(describe(second)));
        }
    }
    return m_connection.get();
}

void MeetingSearchIndex::openFile()
{
    const QString folder = QFileInfo(*m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("Could not create the folder " + folder.toStdString());
    }
    const bool existed = QFileInfo::exists(*m_path);
    auto connection = std::make_unique<SQLiteConnection>(*m_path, false);
    if (connection->text(QStringLiteral("PRAGMA quick_check")) != QStringLiteral("ok")) {
        throw SQLiteConnection::Failure(11, QStringLiteral("quick_check failed"));
    }
    connection->execute(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"));
    const qint64 version = connection->integer(QStringLiteral("PRAGMA user_version"));
    if (version != schemaVersion || !existed) {
        connection->execute(dropScript);
        connection->execute(schemaScript);
        m_needsRebuild = true;
    }
    m_connection = std::move(connection);
}

void MeetingSearchIndex::openReadOnly()
{
    if (!QFileInfo::exists(*m_path)) {
        return;
    }
    try {
        auto connection = std::make_unique<SQLiteConnection>(*m_path, true);
        if (connection->integer(QStringLiteral("PRAGMA user_version")) != schemaVersion) {
            qCInfo(Log::data(), "Read-only search index has another version, not used");
            return;
        }
        m_connection = std::move(connection);
    } catch (const SQLiteConnection::Failure &failure) {
        qCCritical(Log::data(), "Read-only search index could not be opened: SQLite %d",
                   failure.code);
    }
}

void MeetingSearchIndex::removeFiles() const
{
    for (const char *suffix : {"", "-wal", "-shm"}) {
        QFile::remove(*m_path + QLatin1String(suffix));
    }
}

void MeetingSearchIndex::write(std::function<void(SQLiteConnection &)> body)
{
    if (m_readOnly) {
        return;
    }
    m_queue->run([this, body = std::move(body)] {
        SQLiteConnection *db = openIfNeeded();
        if (!db) {
            return;
        }
        try {
            runTransaction(*db, body);
        } catch (const std::exception &error) {
            qCCritical(Log::data(), "Search index write failed: %s",
                       qUtf8Printable(describe(error)));
        }
    });
}

QFuture<void> MeetingSearchIndex::withConnection(std::function<void(SQLiteConnection &)> body)
{
    return m_queue->run([this, body = std::move(body)] {
        SQLiteConnection *db = openIfNeeded();
        if (!db) {
            throw Failure();
        }
        body(*db);
    });
}

void MeetingSearchIndex::indexMeeting(const MeetingRecord &meeting,
                                      const QList<MeetingSegmentRecord> &segments)
{
    write([meeting, segments](SQLiteConnection &db) {
        deleteRows(db, AppPaths::idText(meeting.id));
        insertTitleNotes(db, meeting);
        for (const MeetingSegmentRecord &segment : segments) {
            if (segment.meetingID == meeting.id && !segment.isEcho) {
                insertSegment(db, segment);
            }
        }
    });
}

void MeetingSearchIndex::indexSegments(const QList<MeetingSegmentRecord> &segments)
{
    if (segments.isEmpty()) {
        return;
    }
    write([segments](SQLiteConnection &db) {
        for (const MeetingSegmentRecord &segment : segments) {
            deleteRow(db, AppPaths::idText(segment.id));
            if (!segment.isEcho) {
                insertSegment(db, segment);
            }
        }
    });
}

void MeetingSearchIndex::indexTitleNotes(const MeetingRecord &meeting)
{
    write([meeting](SQLiteConnection &db) {
        const QString id = AppPaths::idText(meeting.id);
        deleteRow(db, QStringLiteral("title:") + id);
        deleteRow(db, QStringLiteral("notes:") + id);
        insertTitleNotes(db, meeting);
    });
}

void MeetingSearchIndex::removeMeeting(const QUuid &meetingID)
{
    write([id = AppPaths::idText(meetingID)](SQLiteConnection &db) { deleteRows(db, id); });
}

void MeetingSearchIndex::removeNote(const QUuid &noteID)
{
    removeMeeting(noteID); // notes and meetings share the owner column
}

void MeetingSearchIndex::indexNote(const NoteRecord &note)
{
    write([note](SQLiteConnection &db) {
        const QString id = AppPaths::idText(note.id);
        deleteRows(db, id);
        addItemRow(db, QStringLiteral("notetitle:") + id, id, QStringLiteral("noteTitle"),
                   note.title);
        addItemRow(db, QStringLiteral("notebody:") + id, id, QStringLiteral("noteBody"), note.body);
    });
}

bool MeetingSearchIndex::hasCompletedBuild(SQLiteConnection &connection) const
{
    try {
        return connection.integer(
                   QStringLiteral("SELECT count(*) FROM meta WHERE key = 'meetings'")) == 1;
    } catch (const SQLiteConnection::Failure &) {
        return false;
    }
}

QCoro::Task<std::optional<QList<SearchHit>>>
MeetingSearchIndex::meetingHits(QStringList terms, bool all, int meetings, int segmentsPerMeeting,
                                std::optional<QList<QUuid>> within)
{
    if (terms.isEmpty() || meetings < 1 || !isReady() || (within && within->isEmpty())) {
        co_return std::nullopt;
    }
    const QString expression = SearchQuery::match(terms, all);
    const std::optional<QString> ids = within ? std::optional(idArray(*within)) : std::nullopt;
    // Bound first: a temporary inside a co_await expression is destroyed
    // twice by this compiler.
    auto query = m_queue->run([=, this]() -> std::optional<QList<SearchHit>> {
        QList<SearchHit> hits;
        const bool answered = runQuery(meetingHitSQL, [&](SQLiteStatement &statement) {
            statement.bind(1, expression);
            statement.bind(2, qint64(meetings));
            statement.bind(3, qint64(segmentsPerMeeting));
            if (ids) {
                statement.bind(4, *ids);
            }
            hits = readHits(statement);
        });
        return answered ? std::optional(hits) : std::nullopt;
    });
    co_return co_await query;
}

QCoro::Task<std::optional<QList<NoteHit>>> MeetingSearchIndex::noteHits(QStringList terms, bool all,
                                                                        int limit)
{
    if (terms.isEmpty() || limit < 1 || !isReady()) {
        co_return std::nullopt;
    }
    const QString expression = SearchQuery::match(terms, all);
    auto query = m_queue->run([=, this]() -> std::optional<QList<NoteHit>> {
        QList<NoteHit> hits;
        const bool answered = runQuery(noteHitSQL, [&](SQLiteStatement &statement) {
            statement.bind(1, expression);
            statement.bind(2, qint64(limit));
            while (statement.step()) {
                if (const auto id = uuid(statement.columnText(0))) {
                    hits.append({*id, statement.columnDouble(1)});
                }
            }
        });
        return answered ? std::optional(hits) : std::nullopt;
    });
    co_return co_await query;
}

bool MeetingSearchIndex::runQuery(const QString &sql,
                                  const std::function<void(SQLiteStatement &)> &bindAndRead)
{
    SQLiteConnection *db = openIfNeeded();
    if (!db || (m_readOnly && !hasCompletedBuild(*db))) {
        return false;
    }
    SQLiteStatement *statement = nullptr;
    try {
        statement = &db->statement(sql);
        bindAndRead(*statement);
        statement->reset();
        return true;
    } catch (const SQLiteConnection::Failure &failure) {
        if (statement) {
            statement->reset();
        }
        qCCritical(Log::data(), "Search index query failed: SQLite %d", failure.code);
        return false;
    }
}

std::optional<MeetingSearchIndex::Counts>
MeetingSearchIndex::indexCounts(SQLiteConnection &connection) const
{
    try {
        return Counts{
            connection.integer(QStringLiteral("SELECT count(*) FROM keys WHERE kind = 'title'")),
            connection.integer(QStringLiteral("SELECT count(*) FROM keys WHERE kind = 'segment'")),
            connection.integer(
                QStringLiteral("SELECT count(*) FROM keys WHERE kind = 'noteTitle'"))};
    } catch (const SQLiteConnection::Failure &) {
        return std::nullopt;
    }
}

QCoro::Task<MeetingSearchIndex::Preparation> MeetingSearchIndex::prepare(Database &database)
{
    using Outcome = Preparation::Outcome;
    if (m_readOnly) {
        co_return Preparation{Outcome::unavailable, std::nullopt};
    }
    struct Check
    {
        bool opened = false;
        bool needsRebuild = false;
        std::optional<Counts> counts;
    };
    auto checking = m_queue->run([this] {
        Check result;
        SQLiteConnection *db = openIfNeeded();
        if (!db) {
            return result;
        }
        result.opened = true;
        result.needsRebuild = !hasCompletedBuild(*db) || m_needsRebuild;
        result.counts = indexCounts(*db);
        return result;
    });
    const Check check = co_await checking;
    if (!check.opened) {
        setReady(false);
        co_return Preparation{Outcome::unavailable, std::nullopt};
    }
    bool inStep = false;
    if (!check.needsRebuild && check.counts) {
        try {
            auto counting = database.searchIndexCounts();
            const SearchIndexCounts store = co_await counting;
            inStep = store.meetings == check.counts->meetings &&
                     store.segments == check.counts->segments && store.notes == check.counts->notes;
        } catch (const std::exception &) {
            inStep = false;
        }
    }
    if (inStep) {
        setReady(true);
        co_return Preparation{Outcome::ready, std::nullopt};
    }
    try {
        auto rebuilding = rebuild(database);
        const Rebuild outcome = co_await rebuilding;
        co_return Preparation{Outcome::rebuilt, outcome};
    } catch (const std::exception &error) {
        qCCritical(Log::data(), "Search index rebuild failed: %s", qUtf8Printable(describe(error)));
        co_return Preparation{Outcome::unavailable, std::nullopt};
    }
}

QCoro::Task<MeetingSearchIndex::Rebuild> MeetingSearchIndex::rebuild(Database &database)
{
    if (m_readOnly) {
        throw Failure();
    }
    QElapsedTimer clock;
    clock.start();
    setReady(false);
    auto clearing = withConnection([](SQLiteConnection &db) {
        runTransaction(db, [](SQLiteConnection &inner) {
            inner.execute(
                QStringLiteral("DELETE FROM entries; DELETE FROM keys; DELETE FROM meta;"));
        });
    });
    co_await clearing;
    const QList<QUuid> meetingIDs = co_await database.meetingIDs();
    for (const QUuid &id : meetingIDs) {
        auto reindexing = database.reindexMeeting(id, shared_from_this());
        co_await reindexing;
    }
    const QList<QUuid> noteIDs = co_await database.noteIDs();
    for (const QUuid &id : noteIDs) {
        auto fetching = database.note(id);
        const std::optional<NoteRecord> note = co_await fetching;
        if (note) {
            indexNote(*note);
        } else {
            removeNote(id);
        }
    }
    Rebuild result;
    auto finishing = withConnection([this, &result](SQLiteConnection &db) {
        result.meetings =
            db.integer(QStringLiteral("SELECT count(*) FROM keys WHERE kind = 'title'"));
        result.rows = db.integer(QStringLiteral("SELECT count(*) FROM keys"));
        runTransaction(db, [&result](SQLiteConnection &inner) {
            const QString sql =
                QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES (?, ?)");
            const std::pair<QString, QString> rows[] = {
                {QStringLiteral("meetings"), QString::number(result.meetings)},
                {QStringLiteral("builtAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            };
            for (const auto &[key, value] : rows) {
                SQLiteStatement &statement = inner.statement(sql);
                statement.bind(1, key);
                statement.bind(2, value);
                statement.step();
            }
        });
        m_needsRebuild = false;
    });
    co_await finishing;
    setReady(true);
    result.ms = clock.elapsed();
    qCInfo(Log::data(), "Search index rebuilt: %lld meetings, %lld rows in %lld ms",
           static_cast<long long>(result.meetings), static_cast<long long>(result.rows),
           static_cast<long long>(result.ms));
    co_return result;
}
