#include "Meetings/Search/MeetingSearchIndex.h"

#include "App/Base/AppPaths.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Data/MeetingSearch.h"
#include "Data/SqliteFileLook.h"
#include "Data/Store.h"
#include "Data/StoreError.h"
#include "Meetings/Search/SearchImpactIndex.h"
#include "Meetings/Search/SearchIndexRebuildLock.h"
#include "Meetings/Search/SearchPostingsFile.h"
#include "Meetings/Search/SearchQuery.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The trigram table keeps no copy of the text: a row is taken out by the
// text it was made of, which the store hands over (or the write's own,
// when a row is written again unchanged), known by the hash kept for it.
// Each entry's rowid says whose it is and what it holds: the owner's number
// (owners) above the low 20 bits, the slot in them: 0 title, 1 notes,
// 2 note title, 3 note body, 4 and up one segment each. Queries read owner
// and kind from the rowid for every match; an owner's rows are one range of
// rowids, so that writes find them without a table of keys. Only a segment
// keeps a row of its own beside its text: its id, start and track.
QString schemaScript()
{
    return QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS entries USING fts5(body, tokenize = "
                          "'trigram', content = '');\n"
                          "CREATE TABLE IF NOT EXISTS texts (entry INTEGER PRIMARY KEY, hash "
                          "INTEGER NOT NULL);\n"
                          "CREATE TABLE IF NOT EXISTS segments (\n"
                          "    entry INTEGER PRIMARY KEY,\n"
                          "    id BLOB NOT NULL UNIQUE,\n"
                          "    start REAL NOT NULL,\n"
                          "    track INTEGER NOT NULL\n"
                          ");\n"
                          "CREATE TABLE IF NOT EXISTS owners (\n"
                          "    number INTEGER PRIMARY KEY,\n"
                          "    id TEXT NOT NULL UNIQUE\n"
                          ");\n"
                          "CREATE TABLE IF NOT EXISTS counts (slot INTEGER PRIMARY KEY, rows "
                          "INTEGER NOT NULL);\n"
                          "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);\n") +
           SearchImpactIndex::schemaScript() + QStringLiteral("PRAGMA user_version = 9;");
}
// 4: the impact tables beside the trigram table; 5: the postings file beside
// the index, and the words changed since it was written; 6: rows found by
// their rowid range, segments' own columns apart, counts kept; 7: the
// trigram table without the text, which the store holds; 8: a block's
// bounds in its postings row; 9: the postings file the words' rows' only
// copy, the table only the blocks changed since. An older index is deleted
// and built anew.
constexpr qint64 schemaVersion = 9;

// Changes wait this long for the postings file to be written again: blocks
// changed meanwhile are read from the tables.
constexpr qint64 postingsWaitMs = 30000;

// A query reads a few thousand small rows spread over the file: mapped,
// they cost no read calls, and the cache keeps a typed query's pages.
const QString readingPragmas =
    QStringLiteral("PRAGMA mmap_size = 4294967296; PRAGMA cache_size = -16384;");

// The trigram table's memory for rows not yet merged in: its own default
// for the live index's small writes, more while a rebuild fills it.
constexpr int writingHashBytes = 1024 * 1024;
constexpr int fillingHashBytes = 32 * 1024 * 1024;
constexpr int writingAutomerge = 4; // the trigram table's own default
// Segments of one level it merges at once whatever the automerge: its own
// default while it is read, none while a rebuild fills it.
constexpr int writingCrisisMerge = 16;
constexpr int fillingCrisisMerge = 1000;

constexpr int slotBits = 20;
constexpr qint64 slotMask = (qint64(1) << slotBits) - 1;
enum Slot : qint64 {
    titleSlot = 0,
    notesSlot = 1,
    noteTitleSlot = 2,
    noteBodySlot = 3,
    firstSegmentSlot = 4
};

// Rows are counted by slot, every segment's under the first.
constexpr int countedSlots = 5;
qint64 countedSlot(qint64 entry)
{
    return std::min<qint64>(entry & slotMask, firstSegmentSlot);
}

// The weights of title 2.0, notes 1.5 and segments 1.0 on each row's bm25,
// by slot.
const QString scoreExpression =
    QStringLiteral("bm25(entries) * CASE rowid & 1048575 WHEN 0 THEN 2.0 WHEN 2 THEN 2.0 WHEN 1 "
                   "THEN 1.5 WHEN 3 THEN 1.5 ELSE 1.0 END");

// Every match is scored, and only its rowid and score are read; the owners
// and the segments' columns are read for the hits returned.
const QString meetingScoreSQL =
    QStringLiteral("SELECT rowid, ") + scoreExpression +
    QStringLiteral(" FROM entries WHERE entries MATCH ?1 AND (rowid & 1048575) NOT IN (2, 3)\n"
                   "AND (?2 IS NULL OR rowid >> 20 IN (SELECT number FROM owners WHERE id IN "
                   "(SELECT value FROM json_each(?2))))");
const QString noteScoreSQL =
    QStringLiteral("SELECT rowid, ") + scoreExpression +
    QStringLiteral(" FROM entries WHERE entries MATCH ?1 AND (rowid & 1048575) IN (2, 3)");
const QString meetingCountSQL =
    QStringLiteral("SELECT count(DISTINCT rowid >> 20) FROM entries WHERE entries MATCH ?1 AND "
                   "(rowid & 1048575) NOT IN (2, 3)");
const QString ownerIDsSQL = QStringLiteral(
    "SELECT number, id FROM owners WHERE number IN (SELECT value FROM json_each(?1))");
const QString hitSegmentsSQL =
    QStringLiteral("SELECT entry, id, start, track FROM segments WHERE entry IN (SELECT value "
                   "FROM json_each(?1))");

const QString insertEntrySQL = QStringLiteral("INSERT INTO entries(rowid, body) VALUES (?, ?)");
// A row whose rowid or id comes again is replaced, by a delete first: an
// insert that may replace through the id's index opens a statement journal,
// and each one makes the trigram table write out every row it holds in
// memory, one row's worth at a time.
const QString replacedSegmentSQL =
    QStringLiteral("DELETE FROM segments WHERE entry = ?1 OR id = ?2");
const QString insertSegmentSQL =
    QStringLiteral("INSERT INTO segments(entry, id, start, track) VALUES (?1, ?2, ?3, ?4)");

std::optional<QUuid> uuid(const QString &text)
{
    const QUuid id(text);
    if (id.isNull()) {
        return std::nullopt;
    }
    return id;
}

// What a row's text is known by: its text as the trigram table holds it.
qint64 foldedHash(const QString &folded)
{
    const QByteArray digest = QCryptographicHash::hash(folded.toUtf8(), QCryptographicHash::Sha1);
    qint64 hash = 0;
    std::memcpy(&hash, digest.constData(), sizeof hash);
    return hash;
}

} // namespace

// One write transaction: its connection, the impact tables' changes and
// the rows added per slot, written before it commits.
struct SearchIndexWrite
{
    SearchIndexWrite(SQLiteConnection &connection, bool impactActive,
                     SearchImpactIndex::BuildRows *rows = nullptr,
                     const SearchPostingsFile *postings = nullptr)
        : db(connection)
        , impact(connection, impactActive, postings)
        , building(rows)
    {}

    SQLiteConnection &db;
    SearchImpactIndex::Changes impact;
    // While a rebuild fills its index: where the rows go for the tables.
    SearchImpactIndex::BuildRows *building = nullptr;
    // The texts the store handed over, and this write's own.
    const MeetingSearchIndex::HandedTexts *handed = nullptr;
    ReplacedTexts own;
    QList<std::pair<int, QUuid>> used; // of `handed`, done with once committed
    std::array<qint64, countedSlots> counted{};

    // The text the row was made of, folded: the handed or the write's own
    // one whose hash is the row's.
    QString textOf(ReplacedTexts::Kind kind, const QUuid &id, qint64 hash)
    {
        if (handed) {
            for (const QString &text : handed->value({int(kind), id})) {
                QString folded = MeetingSearch::fold(text);
                if (foldedHash(folded) == hash) {
                    used.append({int(kind), id});
                    return folded;
                }
            }
        }
        if (const auto text = own.find(kind, id)) {
            QString folded = MeetingSearch::fold(*text);
            if (foldedHash(folded) == hash) {
                return folded;
            }
        }
        throw MeetingSearchIndex::StaleRow();
    }

    void flushCounts()
    {
        for (int slot = 0; slot < countedSlots; ++slot) {
            if (counted[size_t(slot)] == 0) {
                continue;
            }
            SQLiteStatement &upsert = db.statement(
                QStringLiteral("INSERT INTO counts(slot, rows) VALUES (?1, ?2) ON CONFLICT(slot) "
                               "DO UPDATE SET rows = rows + excluded.rows"));
            upsert.bind(1, qint64(slot));
            upsert.bind(2, counted[size_t(slot)]);
            upsert.step();
        }
        counted.fill(0);
    }
};

namespace {

// The rows in [first, last] of `owner` leave the trigram table, the impact
// tables, the segments' table and the counts.
void deleteEntries(SearchIndexWrite &write, qint64 first, qint64 last, const QUuid &owner)
{
    struct Gone
    {
        qint64 entry;
        QString body;
    };
    QList<Gone> gone;
    SQLiteStatement &select = write.db.statement(
        QStringLiteral("SELECT t.entry, t.hash, s.id FROM texts t LEFT JOIN segments s ON "
                       "s.entry = t.entry WHERE t.entry BETWEEN ? AND ?"));
    select.bind(1, first);
    select.bind(2, last);
    while (select.step()) {
        const qint64 entry = select.columnInt64(0);
        const qint64 slot = countedSlot(entry);
        const QUuid id =
            slot == firstSegmentSlot ? QUuid::fromRfc4122(select.columnBlob(2)) : owner;
        gone.append({entry, write.textOf(ReplacedTexts::Kind(slot), id, select.columnInt64(1))});
    }
    select.reset();
    for (const Gone &row : std::as_const(gone)) {
        SQLiteStatement &remove = write.db.statement(
            QStringLiteral("INSERT INTO entries(entries, rowid, body) VALUES ('delete', ?, ?)"));
        remove.bind(1, row.entry);
        remove.bind(2, row.body);
        remove.step();
        if (write.building) {
            write.building->remove(row.entry);
        } else {
            write.impact.remove(row.entry, row.body);
        }
        --write.counted[size_t(countedSlot(row.entry))];
    }
    for (const QString &sql :
         {QStringLiteral("DELETE FROM texts WHERE entry BETWEEN ? AND ?"),
          QStringLiteral("DELETE FROM segments WHERE entry BETWEEN ? AND ?")}) {
        SQLiteStatement &statement = write.db.statement(sql);
        statement.bind(1, first);
        statement.bind(2, last);
        statement.step();
    }
}

std::optional<qint64> ownerNumber(SQLiteConnection &db, const QString &owner)
{
    SQLiteStatement &select =
        db.statement(QStringLiteral("SELECT number FROM owners WHERE id = ?"));
    select.bind(1, owner);
    std::optional<qint64> number;
    if (select.step()) {
        number = select.columnInt64(0);
    }
    select.reset();
    return number;
}

// Row steps, all inside one write transaction.
void deleteRows(SearchIndexWrite &write, const QUuid &owner)
{
    if (const std::optional<qint64> number = ownerNumber(write.db, AppPaths::idText(owner))) {
        deleteEntries(write, *number << slotBits, (*number << slotBits) + slotMask, owner);
    }
}

void deleteItemRow(SearchIndexWrite &write, const QUuid &owner, Slot slot)
{
    if (const std::optional<qint64> number = ownerNumber(write.db, AppPaths::idText(owner))) {
        const qint64 entry = (*number << slotBits) + slot;
        deleteEntries(write, entry, entry, owner);
    }
}

// The rowid the segment's row had, if it had one.
std::optional<qint64> deleteSegmentRow(SearchIndexWrite &write, const QUuid &segment)
{
    SQLiteStatement &select =
        write.db.statement(QStringLiteral("SELECT entry FROM segments WHERE id = ?"));
    select.bindBlob(1, segment.toRfc4122());
    std::optional<qint64> entry;
    if (select.step()) {
        entry = select.columnInt64(0);
    }
    select.reset();
    if (entry) {
        deleteEntries(write, *entry, *entry, QUuid());
    }
    return entry;
}

void forgetOwner(SQLiteConnection &db, const QString &owner)
{
    SQLiteStatement &statement = db.statement(QStringLiteral("DELETE FROM owners WHERE id = ?"));
    statement.bind(1, owner);
    statement.step();
}

// The first rowid of the owner's range, numbering the owner when it is new.
qint64 ownerBase(SQLiteConnection &db, const QString &owner)
{
    if (const std::optional<qint64> number = ownerNumber(db, owner)) {
        return *number << slotBits;
    }
    SQLiteStatement &insert = db.statement(QStringLiteral("INSERT INTO owners(id) VALUES (?)"));
    insert.bind(1, owner);
    insert.step();
    return db.lastInsertRowID() << slotBits;
}

// The slot after the owner's last segment row.
qint64 nextSegmentEntry(SQLiteConnection &db, qint64 base)
{
    SQLiteStatement &select = db.statement(QStringLiteral(
        "SELECT coalesce(max(entry) + 1, ?1) FROM segments WHERE entry BETWEEN ?1 AND ?2"));
    select.bind(1, base + firstSegmentSlot);
    select.bind(2, base + slotMask);
    select.step();
    const qint64 entry = select.columnInt64(0);
    select.reset();
    return entry;
}

// `body` as the trigram table holds it, folded.
void addRow(SearchIndexWrite &write, qint64 entry, const QString &body)
{
    SQLiteStatement &statement = write.db.statement(insertEntrySQL);
    statement.bind(1, entry);
    statement.bind(2, body);
    statement.step();
    SQLiteStatement &hash = write.db.statement(
        QStringLiteral("INSERT OR REPLACE INTO texts(entry, hash) VALUES (?, ?)"));
    hash.bind(1, entry);
    hash.bind(2, foldedHash(body));
    hash.step();
    ++write.counted[size_t(countedSlot(entry))];
    if (write.building) {
        write.building->add(entry, body);
    } else {
        write.impact.add(entry, body);
    }
}

void insertTitleNotes(SearchIndexWrite &db, const MeetingRecord &meeting)
{
    const qint64 base = ownerBase(db.db, AppPaths::idText(meeting.id));
    addRow(db, base + titleSlot, MeetingSearch::fold(meeting.title));
    addRow(db, base + notesSlot, MeetingSearch::fold(meeting.notes));
}

void insertSegment(SearchIndexWrite &db, qint64 entry, const MeetingSegmentRecord &segment,
                   const QString &body)
{
    if ((entry & slotMask) < firstSegmentSlot) { // past the last slot of the meeting
        throw std::runtime_error("Too many segments in one meeting for the search index");
    }
    addRow(db, entry, body);
    SQLiteStatement &replaced = db.db.statement(replacedSegmentSQL);
    replaced.bind(1, entry);
    replaced.bindBlob(2, segment.id.toRfc4122());
    replaced.step();
    SQLiteStatement &statement = db.db.statement(insertSegmentSQL);
    statement.bind(1, entry);
    statement.bindBlob(2, segment.id.toRfc4122());
    statement.bind(3, segment.start);
    statement.bind(4, qint64(segment.track == MeetingTrack::me ? 0 : 1));
    statement.step();
}

void ownTexts(ReplacedTexts &own, const MeetingRecord &meeting)
{
    own.insert(ReplacedTexts::Kind::meetingTitle, meeting.id, meeting.title);
    own.insert(ReplacedTexts::Kind::meetingNotes, meeting.id, meeting.notes);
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

// Only a file SQLite finds damaged is deleted and made anew: one that cannot
// be opened for now (a full disk, no memory, no permission) is kept whole.
bool isDamage(const std::exception &error)
{
    if (dynamic_cast<const SearchPostingsFile::Damaged *>(&error)) {
        return true; // the only copy of the words' rows: built anew
    }
    const auto *failure = dynamic_cast<const SQLiteConnection::Failure *>(&error);
    return failure &&
           ((failure->code & 0xff) == SQLITE_CORRUPT || (failure->code & 0xff) == SQLITE_NOTADB);
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// What a file in the index's place holds, from a look that changes nothing.
enum class Standing { fresh, index, foreign, unreadable };

Standing standingOf(const QString &path)
{
    if (fileSize(path) == 0) {
        return Standing::fresh;
    }
    try {
        const auto look = SqliteFileLook::open(path);
        if (!SqliteFileLook::hasNoOwner(*look)) {
            return Standing::foreign;
        }
        if (SqliteFileLook::hasTable(*look, "entries")) {
            return Standing::index; // of this version or an earlier one
        }
        return look->queryInteger("SELECT count(*) FROM sqlite_master") == 0 ? Standing::fresh
                                                                             : Standing::foreign;
    } catch (const StoreError &) {
        return Standing::unreadable; // the open tells damage from a passing failure
    }
}

QString idArray(const QList<QUuid> &ids)
{
    QStringList quoted;
    for (const QUuid &id : ids) {
        quoted.append(QLatin1Char('"') + AppPaths::idText(id) + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString numberArray(const QList<qint64> &numbers)
{
    QStringList texts;
    for (const qint64 number : numbers) {
        texts.append(QString::number(number));
    }
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QHash<qint64, QString> ownerIDs(SQLiteConnection &db, const QList<qint64> &numbers)
{
    QHash<qint64, QString> ids;
    SQLiteStatement &select = db.statement(ownerIDsSQL);
    select.bind(1, numberArray(numbers));
    while (select.step()) {
        ids.insert(select.columnInt64(0), select.columnText(1));
    }
    select.reset();
    return ids;
}

// The rows of the slot the writes have counted.
qint64 storedCount(SQLiteConnection &db, qint64 slot)
{
    SQLiteStatement &select =
        db.statement(QStringLiteral("SELECT rows FROM counts WHERE slot = ?"));
    select.bind(1, slot);
    const qint64 rows = select.step() ? select.columnInt64(0) : 0;
    select.reset();
    return rows;
}

// A hit of the row, without its owner and score: a segment's from its row
// read by hitSegmentsSQL, which the other kinds do not have.
std::optional<SearchHit> hitOf(qint64 entry, const QHash<qint64, SearchHit> &segments)
{
    switch (entry & slotMask) {
    case titleSlot:
        return SearchHit{};
    case notesSlot: {
        SearchHit hit;
        hit.kind = SearchHit::Kind::notes;
        return hit;
    }
    case noteTitleSlot:
    case noteBodySlot:
        return std::nullopt;
    default: {
        const auto found = segments.constFind(entry);
        return found == segments.cend() ? std::nullopt : std::optional(*found);
    }
    }
}

SearchHit segmentHit(SQLiteStatement &row)
{
    SearchHit hit;
    hit.kind = SearchHit::Kind::segment;
    const QByteArray id = row.columnBlob(1);
    if (id.size() == 16) {
        hit.segmentID = QUuid::fromRfc4122(id);
    }
    hit.start = row.columnDouble(2);
    hit.track = row.columnInt64(3) == 0 ? MeetingTrack::me : MeetingTrack::them;
    return hit;
}

struct Scored
{
    qint64 entry = 0;
    double score = 0;

    // Best first; equal scores in the order the rows were written.
    bool operator<(const Scored &other) const
    {
        return score < other.score || (score == other.score && entry < other.entry);
    }
};

// The scored rows of one owner: its best score, its title and notes rows,
// and its best segment rows, as many as are wanted.
struct OwnerRows
{
    double best = 0;
    QList<Scored> items;
    QList<Scored> segments;
};

using Owners = QHash<qint64, OwnerRows>;

void addOwnerRow(Owners &owners, const Scored &row, int segmentsPerOwner)
{
    auto found = owners.find(row.entry >> slotBits);
    if (found == owners.end()) {
        found = owners.insert(row.entry >> slotBits, OwnerRows{row.score, {}, {}});
    }
    OwnerRows &rows = found.value();
    rows.best = std::min(rows.best, row.score);
    if ((row.entry & slotMask) < firstSegmentSlot) {
        rows.items.append(row);
        return;
    }
    QList<Scored> &segments = rows.segments;
    segments.insert(std::upper_bound(segments.begin(), segments.end(), row), row);
    if (segments.size() > segmentsPerOwner) {
        segments.removeLast();
    }
}

Owners ownerRows(SQLiteStatement &scoring, int segmentsPerOwner)
{
    Owners owners;
    while (scoring.step()) {
        addOwnerRow(owners, {scoring.columnInt64(0), scoring.columnDouble(1)}, segmentsPerOwner);
    }
    return owners;
}

Owners ownerRows(const QList<SearchImpactIndex::ScoredRow> &scored, int segmentsPerOwner)
{
    Owners owners;
    for (const SearchImpactIndex::ScoredRow &row : scored) {
        addOwnerRow(owners, {row.entry, row.rank}, segmentsPerOwner);
    }
    return owners;
}

struct RankedOwner
{
    qint64 number = 0;
    double best = 0;
    QString id;
};

// The `limit` owners with the lowest best score, ties by id text. Only the
// owners up to the last tie of the cut are looked up.
QList<RankedOwner> bestOwners(SQLiteConnection &db, const QHash<qint64, OwnerRows> &owners,
                              int limit)
{
    if (owners.isEmpty()) {
        return {}; // no statement to run for no one
    }
    QList<RankedOwner> ranked;
    ranked.reserve(owners.size());
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        ranked.append({it.key(), it->best, QString()});
    }
    std::sort(ranked.begin(), ranked.end(),
              [](const RankedOwner &a, const RankedOwner &b) { return a.best < b.best; });
    if (ranked.size() > limit) {
        const double cut = ranked[limit - 1].best;
        ranked.erase(std::find_if(ranked.begin() + limit, ranked.end(),
                                  [cut](const RankedOwner &owner) { return owner.best > cut; }),
                     ranked.end());
    }
    QList<qint64> numbers;
    for (const RankedOwner &owner : std::as_const(ranked)) {
        numbers.append(owner.number);
    }
    const QHash<qint64, QString> ids = ownerIDs(db, numbers);
    for (RankedOwner &owner : ranked) {
        owner.id = ids.value(owner.number);
    }
    std::sort(ranked.begin(), ranked.end(), [](const RankedOwner &a, const RankedOwner &b) {
        return a.best < b.best || (a.best == b.best && a.id < b.id);
    });
    if (ranked.size() > limit) {
        ranked.resize(limit);
    }
    return ranked;
}

QList<SearchHit> meetingHitsOf(SQLiteConnection &db, const Owners &owners, int meetings)
{
    const QList<RankedOwner> best = bestOwners(db, owners, meetings);
    if (best.isEmpty()) {
        return {};
    }
    QList<QList<Scored>> keptRows;
    QList<qint64> entries;
    for (const RankedOwner &owner : best) {
        const OwnerRows &rows = owners[owner.number];
        QList<Scored> kept = rows.items + rows.segments;
        std::sort(kept.begin(), kept.end());
        for (const Scored &row : std::as_const(kept)) {
            entries.append(row.entry);
        }
        keptRows.append(kept);
    }
    // The segments' columns of every hit in one statement.
    QHash<qint64, SearchHit> stored;
    SQLiteStatement &select = db.statement(hitSegmentsSQL);
    select.bind(1, numberArray(entries));
    while (select.step()) {
        stored.insert(select.columnInt64(0), segmentHit(select));
    }
    select.reset();
    QList<SearchHit> hits;
    for (qsizetype o = 0; o < best.size(); ++o) {
        const std::optional<QUuid> meetingID = uuid(best[o].id);
        for (const Scored &row : std::as_const(keptRows[o])) {
            const std::optional<SearchHit> found = hitOf(row.entry, stored);
            if (found && meetingID) {
                SearchHit hit = *found;
                hit.meetingID = *meetingID;
                hit.rank = row.score;
                hits.append(hit);
            }
        }
    }
    return hits;
}

QList<NoteHit> noteHitsOf(SQLiteConnection &db, const Owners &owners, int limit)
{
    QList<NoteHit> hits;
    for (const RankedOwner &owner : bestOwners(db, owners, limit)) {
        if (const auto id = uuid(owner.id)) {
            hits.append({*id, owner.best});
        }
    }
    return hits;
}

// FTS5 spends a few milliseconds on each term of an AND even when no row
// holds them all, as with the hundreds of words of a pasted text. A row that
// holds every term holds every first few: growing runs of first terms that
// no row holds end the query with nothing found, as the whole AND would.
bool someRowMayHoldAll(SQLiteConnection &db, const QStringList &terms)
{
    for (qsizetype first = 8; first < terms.size(); first *= 4) {
        SQLiteStatement &statement =
            db.statement(QStringLiteral("SELECT 1 FROM entries WHERE entries MATCH ? LIMIT 1"));
        statement.bind(1, SearchQuery::match(terms.mid(0, first), true));
        const bool found = statement.step();
        statement.reset();
        if (!found) {
            return false;
        }
    }
    return true;
}

} // namespace

// What the last every-term query of each kind of rows matched, and the
// index's state it holds for: a query typed on from it reads only the
// owners it matched.
struct MeetingSearchIndex::Typed
{
    struct Kept
    {
        const SQLiteConnection *connection = nullptr;
        quint64 writes = 0;
        qint64 version = 0; // SQLite's, changed by another connection's commits
        std::optional<SearchImpactIndex::Matched> matched;
    };
    Kept meetings;
    Kept notes;
};

MeetingSearchIndex::MeetingSearchIndex(std::optional<QString> path, bool readOnly)
    : m_path(std::move(path))
    , m_readOnly(readOnly && m_path.has_value())
    , m_ready(!m_path.has_value() || m_readOnly)
    , m_typed(std::make_unique<Typed>())
    , m_queue(std::make_unique<SerialExecutor>(QStringLiteral("com.velmora.app.search-index"),
                                               SerialExecutor::Priority::background))
{}

MeetingSearchIndex::~MeetingSearchIndex()
{
    m_queue.reset(); // finish queued writes while the connection is still there
    m_check.reset();
    m_building.reset();
    m_connection.reset();
    if (!m_openMarker.isEmpty()) {
        QFile::remove(m_openMarker); // closed cleanly
    }
}

MeetingSearchIndex::IntegrityCheck::IntegrityCheck(const QString &path, const QString &postings,
                                                   std::atomic<bool> &damageFound)
    : m_thread([this, path, postings, &damageFound] {
        if (!postings.isEmpty()) {
            // A mapping of its own: the index's is read on its executor. A
            // file gone since the open was replaced by one written from all
            // of its words, each checked as it was read.
            const auto file = SearchPostingsFile::open(postings);
            if (file && !file->sound()) {
                damageFound.store(true);
                return;
            }
        }
        try {
            SQLiteConnection connection(path, true);
            {
                const std::lock_guard lock(m_mutex);
                if (m_stopping) {
                    return;
                }
                m_handle = connection.handle();
            }
            const std::optional<QString> result =
                connection.text(QStringLiteral("PRAGMA quick_check"));
            if (result != QStringLiteral("ok")) {
                damageFound.store(true);
            }
        } catch (const SQLiteConnection::Failure &failure) {
            if (failure.code != SQLITE_INTERRUPT) {
                damageFound.store(true);
            }
        }
        const std::lock_guard lock(m_mutex);
        m_handle = nullptr;
    })
{}

MeetingSearchIndex::IntegrityCheck::~IntegrityCheck()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_handle) {
            sqlite3_interrupt(m_handle);
        }
    }
    m_thread.join();
}

SQLiteConnection *MeetingSearchIndex::openIfNeeded()
{
    if (m_damageFound.exchange(false) && m_path && !m_readOnly) {
        qCCritical(Log::data(), "Search index damaged, recreating it");
        m_check.reset();
        m_postings.reset();
        m_building.reset();
        m_connection.reset();
        m_batched = 0;
        removeFiles();
        m_openAttempted = false;
        setReady(false); // until it is built again from the store
    }
    if (m_connection || m_openAttempted) {
        return m_connection.get();
    }
    m_openAttempted = true;
    if (!m_path) {
        try {
            m_connection = std::make_unique<SQLiteConnection>(std::nullopt, false);
            m_connection->execute(schemaScript());
            keepPostingsInStep();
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
        const bool unclean = openFile();
        loadPostings(*m_connection);
        if (postingsUnavailable()) {
            throw SearchPostingsFile::Damaged();
        }
        if (unclean) {
            m_check = std::make_unique<IntegrityCheck>(
                *m_path, m_postings ? postingsPath(m_postingsStamp) : QString(), m_damageFound);
        }
        removeUnnamedPostings();
        keepPostingsInStep();
    } catch (const std::exception &first) {
        if (!isDamage(first)) {
            qCCritical(Log::data(), "Search index cannot be opened now, kept as it is: %s",
                       qUtf8Printable(describe(first)));
            return nullptr;
        }
        qCCritical(Log::data(), "Search index damaged, recreating it: %s",
                   qUtf8Printable(describe(first)));
        m_check.reset();
        m_postings.reset();
        m_postingsStamp.clear();
        m_connection.reset();
        removeFiles();
        try {
            openFile();
            keepPostingsInStep();
        } catch (const std::exception &second) {
            qCCritical(Log::data(), "Search index could not be created: %s",
                       qUtf8Printable(describe(second)));
        }
    }
    return m_connection.get();
}

bool MeetingSearchIndex::openFile()
{
    const QString folder = QFileInfo(*m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("Could not create the folder " + folder.toStdString());
    }
    if (standingOf(*m_path) == Standing::foreign) {
        setAsideForeignFile();
    }
    const bool existed = QFileInfo::exists(*m_path);
    // Left by a session that did not close the index; this one's own when
    // it opens the file again after a rebuild.
    const QString marker = *m_path + QStringLiteral("-open");
    const bool unclean = existed && m_openMarker.isEmpty() && QFileInfo::exists(marker);
    QFile(marker).open(QIODevice::WriteOnly);
    m_openMarker = marker;
    auto connection = std::make_unique<SQLiteConnection>(*m_path, false);
    const bool older =
        existed && connection->integer(QStringLiteral("PRAGMA user_version")) != schemaVersion;
    if (older) {
        // Closed as it is: a checkpoint would write its log into a file
        // about to go.
        sqlite3_db_config(connection->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        connection.reset();
        removeOlderVersion();
        connection = std::make_unique<SQLiteConnection>(*m_path, false);
    }
    connection->execute(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"));
    connection->execute(readingPragmas);
    const bool made = older || !existed;
    if (made) {
        connection->execute(schemaScript());
        m_needsRebuild = true;
    }
    m_connection = std::move(connection);
    return unclean && !made;
}

// Dropped table by table, an older index's pages would all pass through
// the log first; deleted, they cost nothing. Another process that has the
// files open keeps reading what it had, and a reader opens the new file
// once it sees it. Not while another process rebuilds the index: its new
// file would take this one's place.
void MeetingSearchIndex::removeOlderVersion() const
{
    const SearchIndexRebuildLock deleting(m_path);
    qCInfo(Log::data(), "Search index of an older version, deleted to be built anew");
    removeFiles();
}

// Another program's file where the index belongs is kept whole under a name
// of its own: the index holds only what the store can give again. What
// SQLite keeps beside it goes first, so that no log of it is ever left
// beside the index made in its place.
void MeetingSearchIndex::setAsideForeignFile() const
{
    QString aside = *m_path + QStringLiteral(".foreign");
    for (int number = 2;
         QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal")); ++number) {
        aside = *m_path + QStringLiteral(".foreign-%1").arg(number);
    }
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString beside = *m_path + QLatin1String(suffix);
        if (QFileInfo::exists(beside) && !QFile::rename(beside, aside + QLatin1String(suffix))) {
            throw std::runtime_error("Could not set aside " + beside.toStdString());
        }
    }
    if (!QFile::rename(*m_path, aside)) {
        throw std::runtime_error("Could not set aside " + m_path->toStdString());
    }
    qCWarning(Log::data(), "Search index file was not an index, kept as %s",
              qUtf8Printable(QDir::toNativeSeparators(aside)));
}

bool MeetingSearchIndex::holdsAnIndex(const QString &path)
{
    return standingOf(path) == Standing::index;
}

void MeetingSearchIndex::openReadOnly()
{
    if (!QFileInfo::exists(*m_path)) {
        return;
    }
    if (standingOf(*m_path) == Standing::foreign) {
        qCInfo(Log::data(), "Read-only search index file is not an index, not used");
        return;
    }
    const auto open = [this](const QString &name) {
        auto connection = std::make_unique<SQLiteConnection>(name, true);
        connection->execute(readingPragmas);
        if (connection->integer(QStringLiteral("PRAGMA user_version")) != schemaVersion) {
            qCInfo(Log::data(), "Read-only search index has another version, not used");
            return;
        }
        m_connection = std::move(connection);
    };
    try {
        open(*m_path);
        return;
    } catch (const SQLiteConnection::Failure &failure) {
        // A read-only or full disk, where the reader of a log cannot make
        // its files: read as an unchanging file while no process has it open.
        if (Store::isOpenElsewhere(*m_path)) {
            qCCritical(Log::data(), "Read-only search index could not be opened: SQLite %d",
                       failure.code);
            return;
        }
    }
    try {
        open(QString::fromUtf8(Store::unchangingFileName(*m_path)));
        qCWarning(Log::data(), "Search index read as an unchanging file");
    } catch (const SQLiteConnection::Failure &failure) {
        qCCritical(Log::data(), "Read-only search index could not be opened: SQLite %d",
                   failure.code);
    }
}

// The index first: a crash among the deletes leaves a log that SQLite
// drops with no file to apply it to, and postings files no record names,
// which the next open deletes.
void MeetingSearchIndex::removeFiles() const
{
    if (!m_path) {
        return;
    }
    for (const char *suffix : {"", "-wal", "-shm"}) {
        QFile::remove(*m_path + QLatin1String(suffix));
    }
    removePostingsBut(QString());
}

// Files the record does not name: a newer one whose record never landed,
// an older one replaced before it could be deleted.
void MeetingSearchIndex::removeUnnamedPostings() const
{
    removePostingsBut(m_postingsStamp.isEmpty() ? QString() : postingsPath(m_postingsStamp));
}

void MeetingSearchIndex::removePostingsBut(const QString &kept) const
{
    const QFileInfo index(*m_path);
    const QDir folder = index.absoluteDir();
    for (const QString &name :
         folder.entryList({index.fileName() + QStringLiteral("-postings*")}, QDir::Files)) {
        const QString path = folder.filePath(name);
        if (QFileInfo(path) != QFileInfo(kept)) {
            QFile::remove(path);
        }
    }
}

void MeetingSearchIndex::write(std::function<void(SearchIndexWrite &)> body)
{
    if (m_readOnly) {
        return;
    }
    m_queue->run([this, body = std::move(body)] {
        ++m_writes;
        SQLiteConnection *db = openIfNeeded();
        if (!db) {
            return;
        }
        try {
            if (m_impactDeferred.load()) {
                writeBatched(*db, body);
            } else {
                QList<std::pair<int, QUuid>> used;
                runTransaction(*db, [this, &body, &used](SQLiteConnection &inner) {
                    if (postingsUnavailable()) {
                        throw SearchPostingsFile::Damaged();
                    }
                    SearchIndexWrite write(inner, true, nullptr, m_postings.get());
                    write.handed = &m_replaced;
                    body(write);
                    write.impact.flush();
                    write.flushCounts();
                    used = write.used;
                });
                forgetReplaced(used);
            }
        } catch (const StaleRow &) {
            m_writeFailed.store(true);
            markStale(*db);
        } catch (const std::exception &error) {
            m_writeFailed.store(true);
            m_damageFound.store(m_damageFound.load() || isDamage(error));
            qCCritical(Log::data(), "Search index write failed: %s",
                       qUtf8Printable(describe(error)));
        }
        keepPostingsInStep();
        if (m_aside) {
            m_aside->write(body);
        }
    });
}

void MeetingSearchIndex::forgetReplaced(const QList<std::pair<int, QUuid>> &used)
{
    for (const auto &key : used) {
        m_replaced.remove(key);
    }
}

// A row whose text no one handed over cannot be taken out: until it is
// built again the index answers nothing, and a reader of the file nothing
// either, so that the store answers instead.
void MeetingSearchIndex::markStale(SQLiteConnection &db)
{
    qCCritical(Log::data(), "Search index out of step with the store: built anew at the next "
                            "start");
    setReady(false);
    m_needsRebuild = true;
    try {
        db.execute(QStringLiteral("DELETE FROM meta WHERE key = 'meetings'"));
    } catch (const SQLiteConnection::Failure &failure) {
        m_damageFound.store(m_damageFound.load() || isDamage(failure));
    }
}

// A rebuild's index is read by no one until it is whole, and a failed
// write fails the whole rebuild: its writes share transactions, so that
// the trigram table merges few large batches instead of a row's worth each.
void MeetingSearchIndex::writeBatched(SQLiteConnection &db,
                                      const std::function<void(SearchIndexWrite &)> &body)
{
    constexpr int writesPerBatch = 500;
    if (m_batched == 0) {
        db.execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    try {
        if (!m_building) {
            m_building = std::make_unique<SearchImpactIndex::BuildRows>(db.handle());
        }
        SearchIndexWrite write(db, false, m_building.get());
        write.handed = &m_replaced;
        body(write);
        write.flushCounts();
        forgetReplaced(write.used);
    } catch (...) {
        m_batched = 0;
        try {
            db.execute(QStringLiteral("ROLLBACK"));
        } catch (const SQLiteConnection::Failure &) {
        }
        throw;
    }
    if (++m_batched >= writesPerBatch) {
        commitBatch(db);
    }
}

void MeetingSearchIndex::commitBatch(SQLiteConnection &db)
{
    if (m_batched > 0) {
        m_batched = 0;
        db.execute(QStringLiteral("COMMIT"));
    }
}

QString MeetingSearchIndex::postingsPath(const QByteArray &stamp) const
{
    return m_path ? *m_path + QStringLiteral("-postings-") + QString::fromLatin1(stamp) : QString();
}

bool MeetingSearchIndex::postingsUnavailable() const
{
    return !m_postingsStamp.isEmpty() && !m_postings;
}

namespace {

QByteArray recordedPostings(SQLiteConnection &db)
{
    try {
        SQLiteStatement &select =
            db.statement(QStringLiteral("SELECT value FROM meta WHERE key = 'postings'"));
        const QByteArray stamp = select.step() ? select.columnText(0).toLatin1() : QByteArray();
        select.reset();
        return stamp;
    } catch (const SQLiteConnection::Failure &) {
        return {};
    }
}

} // namespace

void MeetingSearchIndex::loadPostings(SQLiteConnection &db)
{
    m_postingsStamp = recordedPostings(db);
    if (m_path) {
        m_postings = m_postingsStamp.isEmpty()
                         ? nullptr
                         : SearchPostingsFile::open(postingsPath(m_postingsStamp));
    }
    if (m_postings && m_postings->stamp().toHex() != m_postingsStamp) {
        m_postings.reset(); // another index's, or one whose record did not land
    }
}

// The file is written under a name of its own and on the disk before the
// transaction that names it commits, and the one it replaces is deleted
// only after: a crash leaves the record naming a whole file, and at most a
// file it does not name, which the next open deletes.
void MeetingSearchIndex::replacePostings(SQLiteConnection &db, const PostingsWriter &fill)
{
    if (postingsUnavailable()) {
        throw SearchPostingsFile::Damaged(); // the rows it held are nowhere else
    }
    QByteArray stamp(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(stamp.data()), 4);
    const QByteArray name = stamp.toHex();
    const QString written = postingsPath(name);
    const QString replaced = m_postingsStamp.isEmpty() ? QString() : postingsPath(m_postingsStamp);
    QByteArray image;
    m_sincePostings.start();
    try {
        runTransaction(db, [&](SQLiteConnection &inner) {
            if (!m_path) {
                QBuffer buffer(&image);
                buffer.open(QIODevice::ReadWrite);
                fill(inner, buffer, stamp);
            } else {
                QSaveFile out(written);
                if (!out.open(QIODevice::WriteOnly)) {
                    throw std::runtime_error("The search postings file could not be created");
                }
                fill(inner, out, stamp);
                if (!out.commit()) {
                    throw std::runtime_error("The search postings file could not be written");
                }
            }
            SQLiteStatement &statement = inner.statement(
                QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES ('postings', ?)"));
            statement.bind(1, QString::fromLatin1(name));
            statement.step();
        });
    } catch (...) {
        if (m_path) {
            QFile::remove(written);
        }
        throw;
    }
    if (!m_path) {
        m_postings = SearchPostingsFile::fromBytes(std::move(image));
    }
    loadPostings(db);
    if (m_path && !replaced.isEmpty()) {
        QFile::remove(replaced);
    }
}

void MeetingSearchIndex::writePostings(SQLiteConnection &db)
{
    replacePostings(db, [this](SQLiteConnection &inner, QIODevice &out, const QByteArray &stamp) {
        SearchImpactIndex::writePostings(inner, m_postings.get(), out, stamp);
    });
}

void MeetingSearchIndex::keepPostingsInStep()
{
    if (m_readOnly || m_impactDeferred.load() || !m_connection) {
        return;
    }
    if (m_sincePostings.isValid() && m_sincePostings.elapsed() < postingsWaitMs) {
        return;
    }
    try {
        if (!m_postingsStamp.isEmpty() &&
            m_connection->integer(QStringLiteral("SELECT EXISTS (SELECT 1 FROM postings)")) == 0) {
            m_sincePostings.start();
            return;
        }
        writePostings(*m_connection);
    } catch (const std::exception &error) {
        m_damageFound.store(m_damageFound.load() || isDamage(error));
        qCWarning(Log::data(), "Search postings file not written: %s",
                  qUtf8Printable(describe(error)));
    }
}

const SearchPostingsFile *MeetingSearchIndex::postingsFor(SQLiteConnection &db)
{
    if (recordedPostings(db) != m_postingsStamp) {
        loadPostings(db); // written anew, by this index's writer in another process
    }
    if (postingsUnavailable()) {
        throw SearchPostingsFile::Damaged(); // or replaced and deleted since this read began
    }
    return m_postings.get();
}

void MeetingSearchIndex::readImpact(
    const std::function<void(const SearchImpactIndex::PostingsFor &)> &read)
{
    try {
        read([this](SQLiteConnection &inner) { return postingsFor(inner); });
    } catch (const SearchPostingsFile::Damaged &) {
        // The tables hold only the changes since it: the trigram table
        // answers, and the index is built anew.
        qCCritical(Log::data(), "Search postings file missing or damaged");
        m_postings.reset(); // the record still names it: never read again
        if (!m_readOnly) {
            m_damageFound.store(true);
        }
    }
    if (!m_readOnly &&
        (!m_sincePostings.isValid() || m_sincePostings.elapsed() >= postingsWaitMs)) {
        m_queue->run([this] { keepPostingsInStep(); });
    }
}

std::optional<QList<SearchImpactIndex::ScoredRow>>
MeetingSearchIndex::impactRows(SQLiteConnection &db, const QStringList &terms, bool all,
                               SearchImpactIndex::Rows which, int owners,
                               const std::atomic<bool> *cancelled)
{
    // Only this process writes the file it writes, and it types.
    std::optional<SearchImpactIndex::Matched> *matched = nullptr;
    if (!m_readOnly && all) {
        Typed::Kept &kept =
            which == SearchImpactIndex::Rows::notes ? m_typed->notes : m_typed->meetings;
        const qint64 version = db.integer(QStringLiteral("PRAGMA data_version"));
        if (kept.connection != &db || kept.writes != m_writes || kept.version != version) {
            kept = {&db, m_writes, version, std::nullopt};
        }
        matched = &kept.matched;
    }
    std::optional<QList<SearchImpactIndex::ScoredRow>> rows;
    readImpact([&](const SearchImpactIndex::PostingsFor &postings) {
        rows = SearchImpactIndex::rows(db, postings, terms, all, which, owners, cancelled, matched);
    });
    return rows;
}

QFuture<void> MeetingSearchIndex::writePostingsNow()
{
    return m_queue->run([this] {
        if (SQLiteConnection *db = openIfNeeded()) {
            writePostings(*db);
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
    // Folded on the caller's thread: while a rebuild fills, the index's own
    // queue is the one that keeps up.
    QStringList bodies;
    bodies.reserve(segments.size());
    for (const MeetingSegmentRecord &segment : segments) {
        const bool indexed = segment.meetingID == meeting.id && !segment.isEcho;
        bodies.append(indexed ? MeetingSearch::fold(segment.text) : QString());
    }
    write([meeting, segments, bodies](SearchIndexWrite &db) {
        const QString id = AppPaths::idText(meeting.id);
        ownTexts(db.own, meeting);
        for (const MeetingSegmentRecord &segment : segments) {
            db.own.insert(ReplacedTexts::Kind::segment, segment.id, segment.text);
        }
        deleteRows(db, meeting.id);
        insertTitleNotes(db, meeting);
        qint64 entry = ownerBase(db.db, id) + firstSegmentSlot;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            const MeetingSegmentRecord &segment = segments[i];
            if (segment.meetingID == meeting.id && !segment.isEcho) {
                insertSegment(db, entry++, segment, bodies[i]);
            }
        }
    });
}

void MeetingSearchIndex::indexSegments(const QList<MeetingSegmentRecord> &segments)
{
    if (segments.isEmpty()) {
        return;
    }
    write([segments](SearchIndexWrite &db) {
        for (const MeetingSegmentRecord &segment : segments) {
            db.own.insert(ReplacedTexts::Kind::segment, segment.id, segment.text);
        }
        for (const MeetingSegmentRecord &segment : segments) {
            // A segment written again keeps its place among the meeting's rows.
            const std::optional<qint64> entry = deleteSegmentRow(db, segment.id);
            if (!segment.isEcho) {
                const qint64 base = ownerBase(db.db, AppPaths::idText(segment.meetingID));
                const bool sameOwner = entry && (*entry >> slotBits) == (base >> slotBits);
                insertSegment(db, sameOwner ? *entry : nextSegmentEntry(db.db, base), segment,
                              MeetingSearch::fold(segment.text));
            }
        }
    });
}

void MeetingSearchIndex::indexTitleNotes(const MeetingRecord &meeting)
{
    write([meeting](SearchIndexWrite &db) {
        ownTexts(db.own, meeting);
        deleteItemRow(db, meeting.id, titleSlot);
        deleteItemRow(db, meeting.id, notesSlot);
        insertTitleNotes(db, meeting);
    });
}

void MeetingSearchIndex::removeMeeting(const QUuid &meetingID)
{
    write([meetingID](SearchIndexWrite &db) {
        deleteRows(db, meetingID);
        forgetOwner(db.db, AppPaths::idText(meetingID));
    });
}

void MeetingSearchIndex::replacing(const ReplacedTexts &texts)
{
    if (m_readOnly) {
        return;
    }
    m_queue->run([this, texts] {
        for (auto it = texts.texts.cbegin(); it != texts.texts.cend(); ++it) {
            m_replaced[it.key()].append(it.value());
        }
        if (m_aside) {
            m_aside->replacing(texts);
        }
    });
}

void MeetingSearchIndex::removeNote(const QUuid &noteID)
{
    removeMeeting(noteID); // notes and meetings share the owner column
}

void MeetingSearchIndex::indexNote(const NoteRecord &note)
{
    write([note](SearchIndexWrite &db) {
        const QString id = AppPaths::idText(note.id);
        db.own.insert(ReplacedTexts::Kind::noteTitle, note.id, note.title);
        db.own.insert(ReplacedTexts::Kind::noteBody, note.id, note.body);
        deleteRows(db, note.id);
        const qint64 base = ownerBase(db.db, id);
        addRow(db, base + noteTitleSlot, MeetingSearch::fold(note.title));
        addRow(db, base + noteBodySlot, MeetingSearch::fold(note.body));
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
                                std::optional<QList<QUuid>> within, Cancel cancelled)
{
    if (terms.isEmpty() || meetings < 1 || !isReady() || (within && within->isEmpty())) {
        co_return std::nullopt;
    }
    const QString expression = SearchQuery::match(terms, all);
    const std::optional<QString> ids = within ? std::optional(idArray(*within)) : std::nullopt;
    // Bound first: a temporary inside a co_await expression is destroyed
    // twice by this compiler.
    auto query = m_queue->run([=, this]() -> std::optional<QList<SearchHit>> {
        if (cancelled && cancelled->load()) {
            return std::nullopt;
        }
        QList<SearchHit> hits;
        const bool answered = runQuery(
            meetingScoreSQL,
            [&](SQLiteStatement &scoring) {
                SQLiteConnection &db = *m_connection;
                if (!ids) {
                    if (const auto scored =
                            impactRows(db, terms, all, SearchImpactIndex::Rows::meetings, meetings,
                                       cancelled.get())) {
                        hits = meetingHitsOf(db, ownerRows(*scored, segmentsPerMeeting), meetings);
                        return;
                    }
                }
                if (all && !someRowMayHoldAll(db, terms)) {
                    return;
                }
                scoring.bind(1, expression);
                if (ids) {
                    scoring.bind(2, *ids);
                }
                hits = meetingHitsOf(db, ownerRows(scoring, segmentsPerMeeting), meetings);
            },
            cancelled);
        return answered ? std::optional(hits) : std::nullopt;
    });
    co_return co_await query;
}

QCoro::Task<std::optional<QList<NoteHit>>> MeetingSearchIndex::noteHits(QStringList terms, bool all,
                                                                        int limit, Cancel cancelled)
{
    if (terms.isEmpty() || limit < 1 || !isReady()) {
        co_return std::nullopt;
    }
    const QString expression = SearchQuery::match(terms, all);
    auto query = m_queue->run([=, this]() -> std::optional<QList<NoteHit>> {
        if (cancelled && cancelled->load()) {
            return std::nullopt;
        }
        QList<NoteHit> hits;
        const bool answered = runQuery(
            noteScoreSQL,
            [&](SQLiteStatement &scoring) {
                SQLiteConnection &db = *m_connection;
                if (const auto scored = impactRows(db, terms, all, SearchImpactIndex::Rows::notes,
                                                   limit, cancelled.get())) {
                    hits = noteHitsOf(db, ownerRows(*scored, 0), limit);
                    return;
                }
                if (all && !someRowMayHoldAll(db, terms)) {
                    return;
                }
                scoring.bind(1, expression);
                hits = noteHitsOf(db, ownerRows(scoring, 0), limit);
            },
            cancelled);
        return answered ? std::optional(hits) : std::nullopt;
    });
    co_return co_await query;
}

QCoro::Task<std::optional<qint64>> MeetingSearchIndex::meetingCount(QStringList terms, bool all,
                                                                    Cancel cancelled)
{
    if (terms.isEmpty() || !isReady()) {
        co_return std::nullopt;
    }
    const QString expression = SearchQuery::match(terms, all);
    auto query = m_queue->run([=, this]() -> std::optional<qint64> {
        if (cancelled && cancelled->load()) {
            return std::nullopt;
        }
        qint64 count = 0;
        const bool answered = runQuery(
            meetingCountSQL,
            [&](SQLiteStatement &counting) {
                std::optional<qint64> counted;
                readImpact([&](const SearchImpactIndex::PostingsFor &postings) {
                    counted = SearchImpactIndex::owners(*m_connection, postings, terms, all,
                                                        SearchImpactIndex::Rows::meetings,
                                                        cancelled.get());
                });
                if (counted) {
                    count = *counted;
                    return;
                }
                if (all && !someRowMayHoldAll(*m_connection, terms)) {
                    return;
                }
                counting.bind(1, expression);
                if (counting.step()) {
                    count = counting.columnInt64(0);
                }
            },
            cancelled);
        return answered ? std::optional(count) : std::nullopt;
    });
    co_return co_await query;
}

namespace {

int stopWhenCancelled(void *flag)
{
    return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0;
}

// Only this read's statements see the handler: it is removed before the
// executor runs anything else, so a write is never interrupted.
struct CancelWatch
{
    CancelWatch(sqlite3 *handle, const MeetingSearchIndex::Cancel &cancelled)
        : handle(cancelled ? handle : nullptr)
    {
        if (this->handle) {
            sqlite3_progress_handler(this->handle, 200, stopWhenCancelled,
                                     const_cast<std::atomic<bool> *>(cancelled.get()));
        }
    }
    ~CancelWatch()
    {
        if (handle) {
            sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        }
    }
    CancelWatch(const CancelWatch &) = delete;
    CancelWatch &operator=(const CancelWatch &) = delete;
    sqlite3 *handle;
};

void resetBusyStatements(sqlite3 *handle)
{
    for (sqlite3_stmt *each = sqlite3_next_stmt(handle, nullptr); each;
         each = sqlite3_next_stmt(handle, each)) {
        if (sqlite3_stmt_busy(each)) {
            sqlite3_reset(each);
        }
    }
}

} // namespace

bool MeetingSearchIndex::runQuery(const QString &sql,
                                  const std::function<void(SQLiteStatement &)> &bindAndRead,
                                  const Cancel &cancelled)
{
    SQLiteConnection *db = openIfNeeded();
    if (!db || (m_readOnly && !hasCompletedBuild(*db))) {
        return false;
    }
    SQLiteStatement *statement = nullptr;
    const CancelWatch watch(db->handle(), cancelled);
    try {
        statement = &db->statement(sql);
        bindAndRead(*statement);
        statement->reset();
        // Finished between two checks of the flag: answered all the same as
        // nothing, as an interrupted query.
        return !(cancelled && cancelled->load());
    } catch (const SQLiteConnection::Failure &failure) {
        if (failure.code == SQLITE_INTERRUPT && cancelled && cancelled->load()) {
            resetBusyStatements(db->handle());
            qCDebug(Log::data(), "Search index query interrupted: a newer one replaces it");
            return false;
        }
        if (statement) {
            statement->reset();
        }
        qCCritical(Log::data(), "Search index query failed: SQLite %d", failure.code);
        m_damageFound.store(m_damageFound.load() || isDamage(failure));
        return false;
    }
}

std::optional<MeetingSearchIndex::Counts>
MeetingSearchIndex::indexCounts(SQLiteConnection &connection) const
{
    try {
        return Counts{storedCount(connection, titleSlot), storedCount(connection, firstSegmentSlot),
                      storedCount(connection, noteTitleSlot)};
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
    const SearchIndexRebuildLock running(m_path);
    QElapsedTimer clock;
    clock.start();
    const std::optional<QString> asidePath =
        m_path ? std::optional(*m_path + QStringLiteral(".rebuilding")) : std::nullopt;
    auto aside = std::make_shared<MeetingSearchIndex>(asidePath, false);
    aside->removeFiles();                // what a rebuild cut short left
    aside->m_impactDeferred.store(true); // built in one pass once its rows are in
    auto starting = withConnection([this, aside](SQLiteConnection &) { m_aside = aside; });
    co_await starting;
    std::exception_ptr failure;
    Rebuild result;
    try {
        // While it fills, the trigram table writes larger batches of rows
        // and merges none of them: they are merged once, when all are in.
        // No one reads the file until it is whole and a rebuild cut short
        // deletes it: its pages are written once, with no log and no sync.
        auto enlarging = aside->withConnection([](SQLiteConnection &db) {
            db.execute(
                QStringLiteral("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; "
                               "INSERT INTO entries(entries, rank) VALUES ('hashsize', %1); "
                               "INSERT INTO entries(entries, rank) VALUES ('automerge', 0); "
                               "INSERT INTO entries(entries, rank) VALUES ('crisismerge', %2);")
                    .arg(fillingHashBytes)
                    .arg(fillingCrisisMerge));
        });
        co_await enlarging;
        auto filling = fill(aside, database);
        co_await filling;
        auto finishing =
            aside->withConnection([&result, target = aside.get()](SQLiteConnection &db) {
                target->commitBatch(db);
                db.execute(
                    QStringLiteral("INSERT INTO entries(entries) VALUES ('optimize'); "
                                   "INSERT INTO entries(entries, rank) VALUES ('hashsize', %1); "
                                   "INSERT INTO entries(entries, rank) VALUES ('automerge', %2); "
                                   "INSERT INTO entries(entries, rank) VALUES ('crisismerge', %3);")
                        .arg(writingHashBytes)
                        .arg(writingAutomerge)
                        .arg(writingCrisisMerge));
                if (!target->m_building) {
                    target->m_building =
                        std::make_unique<SearchImpactIndex::BuildRows>(db.handle());
                }
                target->replacePostings(
                    db, [target](SQLiteConnection &inner, QIODevice &out, const QByteArray &stamp) {
                        SearchImpactIndex::build(inner, *target->m_building, out, stamp);
                    });
                target->m_building.reset();
                target->m_impactDeferred.store(false);
                // Its record commits with the whole file on the disk.
                db.execute(QStringLiteral("PRAGMA synchronous = FULL"));
                result = finish(db);
            });
        co_await finishing;
        auto adopting = withConnection([this, &aside](SQLiteConnection &) { adopt(*aside); });
        co_await adopting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto stopping = withConnection([this](SQLiteConnection &) { m_aside.reset(); });
        try {
            co_await stopping;
        } catch (const std::exception &) {
        }
    }
    // Closed for good before its file goes: a write still on its way to it
    // must not open it again.
    auto closing = aside->m_queue->run([target = aside.get()] {
        target->m_building.reset();
        target->m_connection.reset();
        target->m_openAttempted = true;
    });
    co_await closing;
    aside->removeFiles();
    if (failure) {
        std::rethrow_exception(failure);
    }
    setReady(true);
    result.ms = clock.elapsed();
    qCInfo(Log::data(), "Search index rebuilt: %lld meetings, %lld rows in %lld ms",
           static_cast<long long>(result.meetings), static_cast<long long>(result.rows),
           static_cast<long long>(result.ms));
    co_return result;
}

QCoro::Task<> MeetingSearchIndex::fill(std::shared_ptr<MeetingSearchIndex> aside,
                                       Database &database)
{
    const QList<QUuid> meetingIDs = co_await database.meetingIDs();
    for (const QUuid &id : meetingIDs) {
        auto reindexing = database.reindexMeeting(id, aside);
        co_await reindexing;
    }
    const QList<QUuid> noteIDs = co_await database.noteIDs();
    for (const QUuid &id : noteIDs) {
        auto fetching = database.note(id);
        const std::optional<NoteRecord> note = co_await fetching;
        if (note) {
            aside->indexNote(*note);
        }
    }
}

MeetingSearchIndex::Rebuild MeetingSearchIndex::finish(SQLiteConnection &db)
{
    Rebuild result;
    result.meetings = storedCount(db, titleSlot);
    result.rows = db.integer(QStringLiteral("SELECT coalesce(sum(rows), 0) FROM counts"));
    runTransaction(db, [&result](SQLiteConnection &inner) {
        const QString sql = QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES (?, ?)");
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
    return result;
}

void MeetingSearchIndex::adopt(MeetingSearchIndex &aside)
{
    m_aside.reset();
    // The writes passed on to it land first; none comes after.
    aside.m_queue->run([] {}).waitForFinished();
    if (aside.m_writeFailed.load() || !aside.m_connection) {
        throw std::runtime_error("A write to the rebuilt search index failed");
    }
    if (!m_path) {
        m_connection = std::move(aside.m_connection);
        m_postings = std::move(aside.m_postings);
        m_postingsStamp = aside.m_postingsStamp;
    } else {
        swapIn(aside);
    }
    m_replaced = std::move(aside.m_replaced); // what the rebuilt rows still wait for
    ++m_writes;
    m_needsRebuild = false;
    m_writeFailed.store(false);
}

// The rebuilt file takes the live one's place by a rename, which needs no
// space on the disk: any failure before it leaves the old index whole and
// serving. Neither file keeps a log beside it, so that no log of one is
// ever replayed onto the other.
void MeetingSearchIndex::swapIn(MeetingSearchIndex &aside)
{
    const auto fail = [](const char *what) {
        throw std::runtime_error(std::string("The rebuilt search index could not take the old "
                                             "one's place: ") +
                                 what);
    };
    if (aside.m_connection->text(QStringLiteral("PRAGMA journal_mode = DELETE")) !=
        QStringLiteral("delete")) {
        fail("its log could not be folded in");
    }
    aside.m_connection.reset();
    if (m_connection) {
        SQLiteStatement &checkpoint =
            m_connection->statement(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const bool busy = checkpoint.step() && checkpoint.columnInt64(0) != 0;
        checkpoint.reset();
        if (busy) {
            fail("the old index is in use");
        }
    }
    const QString log = *m_path + QStringLiteral("-wal");
    if (fileSize(log) > 0) {
        fail("the old index's log could not be folded in");
    }
    m_connection.reset();
    m_postings.reset();
    QFile::remove(*m_path + QStringLiteral("-shm"));
    QFile::remove(log);
    // Its postings file first: until the index follows, one the old index's
    // record does not name, which its next open deletes.
    const QString postings = postingsPath(aside.m_postingsStamp);
    if (std::rename(QFile::encodeName(aside.postingsPath(aside.m_postingsStamp)).constData(),
                    QFile::encodeName(postings).constData()) != 0) {
        m_openAttempted = false;
        openIfNeeded();
        fail(std::strerror(errno));
    }
    if (std::rename(QFile::encodeName(*aside.m_path).constData(),
                    QFile::encodeName(*m_path).constData()) != 0) {
        QFile::remove(postings);
        m_openAttempted = false;
        openIfNeeded();
        fail(std::strerror(errno));
    }
    m_openAttempted = false;
    if (!openIfNeeded()) {
        fail("the new index could not be opened");
    }
}
