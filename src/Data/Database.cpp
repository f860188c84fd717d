/*
 * Carries out the dictation-history calls by queuing a lambda on the executor, where it prepares
 * SQL on the shared connection and turns rows into value records. The row helpers open no
 * transaction of their own and count on the calling method for one, while saveDictation and
 * updateDictation each open theirs, which is why upsert can simply pick between them. A completed
 * dictation also leaves a row in usage_stats, and the dashboard is computed from that table rather
 * than from the history. Some reads log a failure and answer with an empty value; the others let
 * the exception out.
 */
#include "Data/Database.h"

#include <sqlite3.h>

#include "Data/Base/DataLog.h"
#include "Data/CSV.h"
#include "Data/DatabaseError.h"
#include "Data/DeviceIdentity.h"
#include "Data/Dictation.h"
#include "Data/HistorySearch.h"
#include "Data/MeetingSearch.h"
#include "Data/SearchIndexFeed.h"
#include "Data/Sql.h"
#include "Data/SqlIds.h"
#include "Data/StoreError.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <thread>

namespace {

// The index hears of each write with the texts it replaced; one that
// cannot be told them takes its rows out by none and is built again.
std::shared_ptr<MeetingIndexing> fed(Sql::Connection &store, std::shared_ptr<MeetingIndexing> index)
{
    // A null index stays null, and the meeting writes test for that before they report anything.
    // With a read-only store the index is handed back unwrapped.
    if (!index || store.isReadOnly()) {
        return index;
    }
    // Only StoreError is absorbed here. The caller then works with the plain index, so a feed that
    // cannot be set up does not stop the Database from being constructed; any other exception
    // does.
    try {
        return std::make_shared<SearchIndexFeed>(store, index);
    } catch (const StoreError &error) {
        qCCritical(Log::data(), "Replaced search texts not kept: %s", error.what());
        return index;
    }
}

} // namespace

// Members are initialised in the order the class declares them, so fed() must use m_container: by
// then the parameter has been moved from. The executor comes last, when everything a queued lambda
// touches already exists.
Database::Database(ModelContainer container, std::shared_ptr<MeetingIndexing> searchIndex,
                   Clock now)
    : m_container(std::move(container))
    , m_searchIndex(fed(*m_container, std::move(searchIndex)))
    , m_now(std::move(now))
    , m_executor(QStringLiteral("com.velmora.app.database"), SerialExecutor::Priority::background)
{}

Database::~Database() = default;

// Answers on the caller's thread without queuing, so it does not wait behind running operations.
bool Database::isReadOnly() const
{
    return m_container->isReadOnly();
}

QFuture<void> Database::holdFor(std::chrono::milliseconds duration)
{
    return m_executor.run([duration] { std::this_thread::sleep_for(duration); });
}

QFuture<bool> Database::isExecutingOnMainThread()
{
    return m_executor.run([] {
        // The lambda's body runs on the executor, so currentThread() is the thread the store's
        // work really uses. Without an application object there is no main thread to compare with,
        // and the answer is false.
        const auto *application = QCoreApplication::instance();
        return application && QThread::currentThread() == application->thread();
    });
}

// MARK: rows

namespace {

// These nineteen columns stand in the same order here, in selectDictationsByIDs and in
// lastCompletedText, because all three feed Dictation::read. A column added to one has to be added
// to the others, and to the insert and update statements that Dictation::bind fills.
constexpr const char *selectDictationByID =
    "SELECT id, createdAt, text, enhancedText, status, errorMessage, source, audioDuration,"
    " audioFileName, language, modelName, transcriptionMs, enhancementModel, enhancementMs,"
    " enhancementMode, enhancementNote, wordCount, updatedAt, deviceID"
    " FROM dictations WHERE id = ?1 LIMIT 1";

// The ids travel as one JSON array in a single parameter, so the statement text is the same for
// any number of them and SQLite's limit on bound parameters does not apply. IN yields a stored row
// once even when its id is listed twice, and sets no order.
constexpr const char *selectDictationsByIDs =
    "SELECT id, createdAt, text, enhancedText, status, errorMessage, source, audioDuration,"
    " audioFileName, language, modelName, transcriptionMs, enhancementModel, enhancementMs,"
    " enhancementMode, enhancementNote, wordCount, updatedAt, deviceID"
    " FROM dictations WHERE id IN (SELECT value FROM json_each(?1))";

} // namespace

// A missing row is nullopt rather than an error, and the caller decides what it means:
// updateDictation throws, upsert inserts.
std::optional<Dictation> Database::fetchDictation(const QUuid &id)
{
    Sql::Statement select(db(), selectDictationByID);
    select.bind(1, id);
    if (!select.step()) {
        return std::nullopt;
    }
    return Dictation::read(select);
}

// Ids with no row are left out without notice, so the result can be shorter than the list asked
// for. The order is whatever SQLite delivers; csv sorts for itself.
QList<Dictation> Database::fetchDictations(const QList<QUuid> &ids)
{
    QList<Dictation> rows;
    if (ids.isEmpty()) {
        return rows;
    }
    Sql::Statement select(db(), selectDictationsByIDs);
    select.bind(1, SqlIds::jsonList(ids));
    while (select.step()) {
        rows.append(Dictation::read(select));
    }
    return rows;
}

qint64 Database::usageStatCount(const QUuid &dictationID)
{
    Sql::Statement count(db(), "SELECT count(*) FROM usage_stats WHERE dictationID = ?1");
    count.bind(1, dictationID);
    return count.step() ? count.integer(0) : 0;
}

// Dictation::bind serves this statement and the one in writeDictation, so each column must keep
// the same parameter number in both: id is ?1, createdAt ?2, and so on to deviceID at ?19.
void Database::insertDictation(const Dictation &row)
{
    Sql::Statement insert(
        db(), "INSERT INTO dictations (id, createdAt, text, enhancedText, status, errorMessage,"
              " source, audioDuration, audioFileName, language, modelName, transcriptionMs,"
              " enhancementModel, enhancementMs, enhancementMode, enhancementNote, wordCount,"
              " updatedAt, deviceID) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12,"
              " ?13, ?14, ?15, ?16, ?17, ?18, ?19)");
    row.bind(insert);
    insert.run();
}

// Overwrites every column but the id. Callers therefore fetch the row and apply their change to it
// inside the same transaction, so that fields they did not mean to touch keep their values.
void Database::writeDictation(const Dictation &row)
{
    Sql::Statement update(
        db(), "UPDATE dictations SET createdAt = ?2, text = ?3, enhancedText = ?4, status = ?5,"
              " errorMessage = ?6, source = ?7, audioDuration = ?8, audioFileName = ?9,"
              " language = ?10, modelName = ?11, transcriptionMs = ?12, enhancementModel = ?13,"
              " enhancementMs = ?14, enhancementMode = ?15, enhancementNote = ?16,"
              " wordCount = ?17, updatedAt = ?18, deviceID = ?19 WHERE id = ?1");
    row.bind(update);
    update.run();
}

// Adds a row without looking for an earlier one for the same dictation; updateDictation asks
// usageStatCount first.
void Database::insertUsageStat(const DictationRecord &record)
{
    const UsageStat stat = UsageStat::of(record);
    Sql::Statement insert(db(), "INSERT INTO usage_stats (dictationID, createdAt, wordCount,"
                                " audioDuration, source) VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, stat.dictationID)
        .bind(2, stat.createdAt)
        .bind(3, stat.wordCount)
        .bind(4, stat.audioDuration)
        .bind(5, stat.source);
    insert.run();
}

// Belongs in the transaction that deletes the entity, so that the marker and the deletion are
// stored together or not at all.
void Database::insertTombstone(Tombstone::Entity entity, const QUuid &id)
{
    const Tombstone tombstone = Tombstone::of(entity, id, now());
    Sql::Statement insert(db(), "INSERT INTO tombstones (kind, entityID, deletedAt, deviceID)"
                                " VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, tombstone.kind)
        .bind(2, tombstone.entityID)
        .bind(3, tombstone.deletedAt)
        .bind(4, tombstone.deviceID);
    insert.run();
}

// MARK: dictation history

void Database::saveDictation(const DictationRecord &record)
{
    Sql::Transaction transaction(db());
    insertDictation(Dictation::make(record, now()));
    // An entry saved in another status gets no usage row yet; updateDictation adds it once the
    // entry is completed.
    if (record.status == DictationStatus::completed) {
        insertUsageStat(record);
    }
    transaction.commit();
}

void Database::updateDictation(const DictationRecord &record)
{
    Sql::Transaction transaction(db());
    std::optional<Dictation> row = fetchDictation(record.id);
    if (!row) {
        throw DatabaseError::notFound(record.id);
    }
    row->apply(record, now());
    writeDictation(*row);
    // Counts a dictation once. Saved with another status it has no usage row; the first update to
    // completed finds a count of 0 and inserts one; a second completed update finds 1 and skips
    // it. The first row's word count and duration are therefore not changed by later updates.
    if (record.status == DictationStatus::completed && usageStatCount(record.id) == 0) {
        insertUsageStat(record);
    }
    transaction.commit();
}

QFuture<void> Database::save(DictationRecord record)
{
    return m_executor.run([this, record] { saveDictation(record); });
}

QFuture<void> Database::update(DictationRecord record)
{
    return m_executor.run([this, record] { updateDictation(record); });
}

// Goes through applyEnhancement instead of apply and does not touch usage_stats, whatever the
// record's status.
QFuture<void> Database::updateEnhancement(DictationRecord record)
{
    return m_executor.run([this, record] {
        Sql::Transaction transaction(db());
        std::optional<Dictation> row = fetchDictation(record.id);
        if (!row) {
            throw DatabaseError::notFound(record.id);
        }
        row->applyEnhancement(record, now());
        writeDictation(*row);
        transaction.commit();
    });
}

QFuture<void> Database::upsert(DictationRecord record)
{
    return m_executor.run([this, record] {
        // This lookup lies outside the transaction that either branch opens. The serial executor
        // keeps other Database operations from coming between the two.
        if (fetchDictation(record.id)) {
            updateDictation(record);
        } else {
            saveDictation(record);
        }
    });
}

QFuture<QList<QString>> Database::deleteDictations(QList<QUuid> ids)
{
    return m_executor.run([this, ids] {
        QList<QString> fileNames;
        if (ids.isEmpty()) {
            return fileNames;
        }
        Sql::Transaction transaction(db());
        // The rows are read before anything is removed, since the audio file names disappear with
        // them. The loops go over these rows and not over ids: for the ids A, A and X with only A
        // stored, one tombstone is written and one row deleted.
        const QList<Dictation> rows = fetchDictations(ids);
        for (const Dictation &row : rows) {
            if (row.audioFileName) {
                fileNames.append(*row.audioFileName);
            }
        }
        for (const Dictation &row : rows) {
            insertTombstone(Tombstone::Entity::dictation, row.id);
            Sql::Statement remove(db(), "DELETE FROM dictations WHERE id = ?1");
            remove.bind(1, row.id).run();
        }
        transaction.commit();
        // The names are handed back after the commit, so a deletion that failed gives the caller
        // no file names to act on.
        return fileNames;
    });
}

QFuture<QList<QString>> Database::clearAudio(QDateTime olderThan)
{
    return m_executor.run([this, olderThan] {
        QList<QString> fileNames;
        Sql::Transaction transaction(db());
        {
            // Uses the same condition as the update below, within one transaction, so the names
            // returned are exactly those being cleared. They must be collected first because the
            // update sets them to NULL. An entry created exactly at olderThan keeps its audio.
            Sql::Statement select(db(), "SELECT id, audioFileName FROM dictations"
                                        " WHERE createdAt < ?1 AND audioFileName IS NOT NULL");
            select.bind(1, olderThan);
            while (select.step()) {
                fileNames.append(select.text(1));
            }
        }
        // Leaving without a commit loses nothing, as only a read has happened so far.
        if (fileNames.isEmpty()) {
            return fileNames;
        }
        Sql::Statement clear(db(), "UPDATE dictations SET audioFileName = NULL, updatedAt = ?2,"
                                   " deviceID = ?3 WHERE createdAt < ?1"
                                   " AND audioFileName IS NOT NULL");
        // All cleared rows share one time and this device's identity, marking them as changed here
        // just as an ordinary edit would.
        clear.bind(1, olderThan).bind(2, now()).bind(3, DeviceIdentity::current()).run();
        transaction.commit();
        return fileNames;
    });
}

// Entries that share a file name yield it once. A read failure is not caught, so it cannot be
// mistaken for a store that refers to no audio.
QFuture<QSet<QString>> Database::referencedAudioFileNames()
{
    return m_executor.run([this] {
        QSet<QString> names;
        Sql::Statement select(
            db(), "SELECT audioFileName FROM dictations WHERE audioFileName IS NOT NULL");
        while (select.step()) {
            names.insert(select.text(0));
        }
        return names;
    });
}

QFuture<std::optional<DictationRecord>> Database::record(QUuid id)
{
    return m_executor.run([this, id]() -> std::optional<DictationRecord> {
        // A failed read and a missing entry both come back as nullopt; only the log tells them
        // apart.
        try {
            if (const auto row = fetchDictation(id)) {
                return row->record();
            }
        } catch (const std::exception &error) {
            qCWarning(Log::data(), "Reading a history entry failed: %s", error.what());
        }
        return std::nullopt;
    });
}

QFuture<std::optional<QString>> Database::lastCompletedText()
{
    return m_executor.run([this]() -> std::optional<QString> {
        try {
            Sql::Statement select(
                db(), "SELECT id, createdAt, text, enhancedText, status, errorMessage, source,"
                      " audioDuration, audioFileName, language, modelName, transcriptionMs,"
                      " enhancementModel, enhancementMs, enhancementMode, enhancementNote,"
                      " wordCount, updatedAt, deviceID FROM dictations"
                      " WHERE status = 'completed' ORDER BY createdAt DESC LIMIT 1");
            // No completed entry and a failed read give the same nullopt. Entries in any other
            // status are passed over, even when they are newer.
            if (select.step()) {
                return Dictation::read(select).finalText();
            }
        } catch (const std::exception &error) {
            qCWarning(Log::data(), "Reading the last text failed: %s", error.what());
        }
        return std::nullopt;
    });
}

QFuture<QList<DictationRecord>> Database::history(QString query, int limit)
{
    return m_executor.run([this, query, limit] {
        // The page asks again with a higher limit for more.
        const HistorySearch::FetchDescriptor fetch = HistorySearch::descriptor(query, limit);
        QList<DictationRecord> records;
        Sql::Statement select(db(), HistorySearch::statement());
        select.bind(1, fetch.predicate).bind(2, fetch.limit);
        while (select.step()) {
            records.append(Dictation::read(select).record());
        }
        return records;
    });
}

QFuture<int> Database::count()
{
    return m_executor.run([this] {
        // Zero can mean an empty history or a count that failed, the latter being logged.
        try {
            return int(db().queryInteger("SELECT count(*) FROM dictations"));
        } catch (const std::exception &error) {
            qCWarning(Log::data(), "Counting history entries failed: %s", error.what());
            return 0;
        }
    });
}

QFuture<Database::Health> Database::health()
{
    return m_executor.run([this] {
        Health health;
        // Works on the raw SQLite handle, so that an error during the check becomes part of the
        // result. quick_check(1) stops at the first finding and gives the single row "ok" when
        // there is none.
        sqlite3 *handle = db().handle();
        health.readOnly = sqlite3_db_readonly(handle, "main") == 1;
        sqlite3_stmt *statement = nullptr;
        int status = sqlite3_prepare_v2(handle, "PRAGMA quick_check(1)", -1, &statement, nullptr);
        // Steps only a statement that was prepared. Otherwise status still holds the error from
        // preparing, and the last branch below reports it.
        if (status == SQLITE_OK)
            status = sqlite3_step(statement);
        if (status == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            const QString finding = QString::fromUtf8(text ? text : "");
            if (finding != QLatin1String("ok"))
                health.damage = finding;
        } else {
            // Read before sqlite3_finalize, because the message describes the connection's most
            // recent call.
            health.damage = QString::fromUtf8(sqlite3_errmsg(handle));
        }
        // Also reached when preparing failed: the pointer is then null, which SQLite accepts as a
        // no-op. The text column belongs to the statement and has been copied into a QString by
        // now.
        sqlite3_finalize(statement);
        return health;
    });
}

QFuture<DashboardSnapshot> Database::dashboard(int days, QDateTime now, Calendar calendar)
{
    return m_executor.run([this, days, now, calendar] {
        QList<UsageSample> samples;
        // Takes the whole table and leaves the choice of days to Stats::snapshot. Inside this
        // lambda, now is the caller's parameter and not the member function that reads m_now.
        Sql::Statement select(db(), "SELECT createdAt, wordCount, audioDuration FROM usage_stats");
        while (select.step()) {
            samples.append(UsageSample{select.date(0), int(select.integer(1)), select.real(2)});
        }
        return Stats::snapshot(samples, days, now, calendar);
    });
}

QFuture<QString> Database::csv(QList<QUuid> ids)
{
    return m_executor.run([this, ids] {
        QList<DictationRecord> records;
        for (const Dictation &row : fetchDictations(ids)) {
            records.append(row.record());
        }
        // Newest first, whatever order the ids were given in. Equal times fall back to the id
        // text, descending, because std::sort promises no order for equal elements: with A and B
        // at 10:00, C at 11:00 and B's id text the greater, the order is C, B, A.
        std::sort(records.begin(), records.end(),
                  [](const DictationRecord &a, const DictationRecord &b) {
                      if (a.createdAt != b.createdAt) {
                          return a.createdAt > b.createdAt;
                      }
                      return SqlIds::text(a.id) > SqlIds::text(b.id);
                  });
        return CSV::document(records);
    });
}
