#include "Data/Store.h"

#include "App/Base/AppPaths.h"
#include "Data/Base/DataLog.h"
#include "Data/SqliteFileLook.h"
#include "Data/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Store {

namespace {

// Each step brings the schema from version N to N + 1 and sets the version.
// New versions append a step; existing steps never change.
constexpr std::array<const char *, schemaVersion> migrations = {
    R"sql(
CREATE TABLE dictations (
    id TEXT PRIMARY KEY NOT NULL,
    createdAt INTEGER NOT NULL,
    text TEXT NOT NULL,
    enhancedText TEXT,
    status TEXT NOT NULL,
    errorMessage TEXT,
    source TEXT NOT NULL,
    audioDuration REAL NOT NULL,
    audioFileName TEXT,
    language TEXT,
    modelName TEXT,
    transcriptionMs INTEGER,
    enhancementModel TEXT,
    enhancementMs INTEGER,
    enhancementMode TEXT,
    enhancementNote TEXT,
    wordCount INTEGER NOT NULL,
    updatedAt INTEGER NOT NULL,
    deviceID TEXT NOT NULL
);
CREATE INDEX dictations_by_creation ON dictations (createdAt DESC, id);
CREATE TABLE usage_stats (
    dictationID TEXT NOT NULL,
    createdAt INTEGER NOT NULL,
    wordCount INTEGER NOT NULL,
    audioDuration REAL NOT NULL,
    source TEXT NOT NULL
);
CREATE INDEX usage_stats_by_dictation ON usage_stats (dictationID);
CREATE TABLE meetings (
    id TEXT PRIMARY KEY NOT NULL,
    createdAt INTEGER NOT NULL,
    title TEXT NOT NULL,
    status TEXT NOT NULL,
    duration REAL NOT NULL,
    appName TEXT,
    notes TEXT NOT NULL,
    noteLinesJSON BLOB NOT NULL,
    summary TEXT,
    summaryTemplateID TEXT,
    summaryModel TEXT,
    summaryError TEXT,
    speakerNamesJSON BLOB NOT NULL,
    hasAudio INTEGER NOT NULL,
    interruptionsJSON BLOB NOT NULL,
    transcriptModel TEXT,
    transcriptAIModel TEXT,
    transcriptError TEXT,
    calendarEventID TEXT,
    participantsJSON BLOB NOT NULL,
    questionsJSON BLOB NOT NULL,
    searchText TEXT NOT NULL,
    titleNotesSearchText TEXT NOT NULL,
    updatedAt INTEGER NOT NULL,
    deviceID TEXT NOT NULL
);
CREATE INDEX meetings_by_creation ON meetings (createdAt DESC, id);
CREATE INDEX meetings_by_status ON meetings (status);
CREATE TABLE meeting_segments (
    id TEXT PRIMARY KEY NOT NULL,
    meetingID TEXT NOT NULL,
    track TEXT NOT NULL,
    start REAL NOT NULL,
    "end" REAL NOT NULL,
    text TEXT NOT NULL,
    wordsJSON BLOB NOT NULL,
    speaker TEXT,
    isEcho INTEGER NOT NULL,
    originalText TEXT
);
CREATE INDEX meeting_segments_by_meeting ON meeting_segments (meetingID, start);
CREATE TABLE notes (
    id TEXT PRIMARY KEY NOT NULL,
    createdAt INTEGER NOT NULL,
    updatedAt INTEGER NOT NULL,
    deviceID TEXT NOT NULL,
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    originalBody TEXT,
    audioFileName TEXT,
    audioDuration REAL NOT NULL,
    language TEXT,
    transcriptModel TEXT,
    transcriptError TEXT,
    aiMode TEXT,
    searchText TEXT NOT NULL
);
CREATE INDEX notes_by_creation ON notes (createdAt DESC, id);
CREATE TABLE tombstones (
    kind TEXT NOT NULL,
    entityID TEXT NOT NULL,
    deletedAt INTEGER NOT NULL,
    deviceID TEXT NOT NULL
);
PRAGMA user_version = 1;
)sql",
    // The spoken segments' count, kept as they are written, so that the
    // search index compares its own with it at start-up without counting.
    R"sql(
CREATE TABLE segment_counts (spoken INTEGER NOT NULL);
INSERT INTO segment_counts SELECT count(*) FROM meeting_segments WHERE isEcho = 0;
CREATE TRIGGER segments_counted_in AFTER INSERT ON meeting_segments WHEN NEW.isEcho = 0
BEGIN UPDATE segment_counts SET spoken = spoken + 1; END;
CREATE TRIGGER segments_counted_out AFTER DELETE ON meeting_segments WHEN OLD.isEcho = 0
BEGIN UPDATE segment_counts SET spoken = spoken - 1; END;
CREATE TRIGGER segments_counted_again AFTER UPDATE OF isEcho ON meeting_segments
WHEN (OLD.isEcho = 0) <> (NEW.isEcho = 0)
BEGIN UPDATE segment_counts SET spoken = spoken + (NEW.isEcho = 0) - (OLD.isEcho = 0); END;
PRAGMA user_version = 2;
)sql",
};

// Fails (throws) unless every table has the columns this build reads.
void checkTables(Sql::Connection &connection)
{
    connection.execute(
        "SELECT id, createdAt, text, enhancedText, status, errorMessage, source, audioDuration,"
        " audioFileName, language, modelName, transcriptionMs, enhancementModel, enhancementMs,"
        " enhancementMode, enhancementNote, wordCount, updatedAt, deviceID FROM dictations LIMIT 0;"
        "SELECT dictationID, createdAt, wordCount, audioDuration, source FROM usage_stats LIMIT 0;"
        "SELECT id, createdAt, title, status, duration, appName, notes, noteLinesJSON, summary,"
        " summaryTemplateID, summaryModel, summaryError, speakerNamesJSON, hasAudio,"
        " interruptionsJSON, transcriptModel, transcriptAIModel, transcriptError, calendarEventID,"
        " participantsJSON, questionsJSON, searchText, titleNotesSearchText, updatedAt, deviceID"
        " FROM meetings LIMIT 0;"
        "SELECT id, meetingID, track, start, \"end\", text, wordsJSON, speaker, isEcho,"
        " originalText FROM meeting_segments LIMIT 0;"
        "SELECT id, createdAt, updatedAt, deviceID, title, body, originalBody, audioFileName,"
        " audioDuration, language, transcriptModel, transcriptError, aiMode, searchText"
        " FROM notes LIMIT 0;"
        "SELECT kind, entityID, deletedAt, deviceID FROM tombstones LIMIT 0;");
}

// A reader takes the stores of the versions before the count of spoken
// segments too (an assistant or a read-only disk may meet a store the
// application has not opened since it was updated): that count is the only
// thing they lack, and a reader counts instead.
constexpr qint64 oldestReadableVersion = 1;

void checkCurrentTables(Sql::Connection &connection)
{
    checkTables(connection);
    connection.execute("SELECT spoken FROM segment_counts LIMIT 0;");
}

qint64 sizeOf(const QString &path)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? 0 : -1;
    return qint64(info.st_size);
}

// A store this build reads: its schema's version and tables.
void checkReadable(Sql::Connection &connection)
{
    const qint64 version = connection.queryInteger("PRAGMA user_version");
    if (version < oldestReadableVersion || version > schemaVersion) {
        throw StoreError(
            StoreError::Kind::unknownSchema,
            QStringLiteral("Store schema version %1, expected %2").arg(version).arg(schemaVersion));
    }
    if (version == schemaVersion)
        checkCurrentTables(connection);
    else
        checkTables(connection);
}

// What a file in the store's place holds.
enum class Standing { fresh, ours, foreign };

// Reads only. Throws StoreError for a newer store and when the file cannot
// be read.
Standing standing(Sql::Connection &connection)
{
    const qint64 version = connection.queryInteger("PRAGMA user_version");
    if (version > schemaVersion) {
        throw StoreError(StoreError::Kind::unknownSchema,
                         QStringLiteral("Store schema version %1 is newer than %2")
                             .arg(version)
                             .arg(schemaVersion));
    }
    if (!SqliteFileLook::hasNoOwner(connection))
        return Standing::foreign;
    if (version == 0) {
        return connection.queryInteger("SELECT count(*) FROM sqlite_master") == 0
                   ? Standing::fresh
                   : Standing::foreign;
    }
    if (version < oldestReadableVersion)
        return Standing::foreign;
    try {
        if (version == schemaVersion) {
            checkCurrentTables(connection);
        } else {
            checkTables(connection);
            // What the steps up would make is not there yet.
            if (SqliteFileLook::hasTable(connection, "segment_counts"))
                return Standing::foreign;
        }
    } catch (const StoreError &error) {
        if ((error.sqliteCode() & 0xff) != SQLITE_ERROR) // busy, damaged: not an answer
            throw;
        return Standing::foreign; // no such table or column
    }
    return Standing::ours;
}

// A file of another program, or of this one's tables under another
// application id or version, is never written to: refused before any
// statement could.
void refuseForeign(Standing standing, const QString &path)
{
    if (standing == Standing::foreign) {
        throw StoreError(StoreError::Kind::unknownSchema,
                         QStringLiteral("Not a Velmora store: %1").arg(path));
    }
}

// Judged from a look that changes nothing; a missing or empty file is fresh.
Standing lookAt(const QString &path)
{
    if (sizeOf(path) == 0)
        return Standing::fresh;
    return standing(*SqliteFileLook::open(path));
}

void migrate(Sql::Connection &connection)
{
    for (qint64 step = connection.queryInteger("PRAGMA user_version"); step < schemaVersion;
         ++step) {
        Sql::Transaction transaction(connection);
        connection.execute(migrations[size_t(step)]);
        transaction.commit();
    }
    checkCurrentTables(connection);
}

} // namespace

ModelContainer makeInMemoryContainer()
{
    auto connection = std::make_shared<Sql::Connection>(QString(), Sql::Connection::Mode::inMemory);
    migrate(*connection);
    return connection;
}

ModelContainer openContainer(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw StoreError(StoreError::Kind::sqlite,
                         QStringLiteral("Cannot create folder %1").arg(folder));
    }
    // Read-only first: a file that is not a store of ours is refused before
    // anything could write to it or beside it.
    refuseForeign(lookAt(path), path);
    auto connection = std::make_shared<Sql::Connection>(path, Sql::Connection::Mode::readWrite);
    // The same, as this connection sees the file, in case it was replaced.
    refuseForeign(standing(*connection), path);
    // The steps up before the log: one that fails is rolled back, and a file
    // that never was a store stays as it was.
    migrate(*connection);
    // FULL syncs the log on every commit: a committed entry survives a crash
    // of the process and of the machine.
    connection->execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
    if (connection->queryInteger("SELECT count(*) FROM pragma_journal_mode WHERE "
                                 "journal_mode = 'wal'") != 1) {
        throw StoreError(StoreError::Kind::sqlite, QStringLiteral("Store is not in WAL mode"));
    }
    return connection;
}

Opened makeContainer(const QString &path)
{
    try {
        AppPaths::ensureDirectories();
        Opened opened{openContainer(path), false};
        qCInfo(Log::data(), "Store opened at %s", qUtf8Printable(QDir::toNativeSeparators(path)));
        return opened;
    } catch (const std::exception &error) {
        qCCritical(Log::data(), "Store open failed, using in-memory fallback: %s", error.what());
    }
    try {
        return {makeInMemoryContainer(), true};
    } catch (const std::exception &error) {
        qFatal("In-memory store container failed: %s", error.what());
    }
    std::abort();
}

bool holdsAStore(const QString &path)
{
    try {
        return lookAt(path) == Standing::ours;
    } catch (const StoreError &) {
        return false;
    }
}

ModelContainer openReadOnlyContainer(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        throw StoreError(StoreError::Kind::noSuchFile,
                         QStringLiteral("No store file at %1").arg(path));
    }
    if (lookAt(path) != Standing::ours) {
        throw StoreError(StoreError::Kind::unknownSchema,
                         QStringLiteral("No Velmora store at %1").arg(path));
    }
    try {
        auto connection = std::make_shared<Sql::Connection>(path, Sql::Connection::Mode::readOnly);
        checkReadable(*connection);
        return connection;
    } catch (const StoreError &error) {
        if (error.kind() != StoreError::Kind::sqlite || isOpenElsewhere(path))
            throw;
        qCWarning(Log::data(), "Store read as an unchanging file (%s): %s",
                  diskState(path) == DiskState::full ? "the disk is full" : "the disk is read-only",
                  error.what());
    }
    auto connection = std::make_shared<Sql::Connection>(path, Sql::Connection::Mode::unchanging);
    checkReadable(*connection);
    return connection;
}

// A connection in WAL mode maps at least 32 KiB of a shared-memory file
// beside the database for as long as it lives, and the log holds committed
// changes until a checkpoint puts them in the file; SQLite removes both
// when the last connection closes. A smaller shared-memory file is what a
// reader that failed on a full disk leaves. A file that cannot be looked at
// counts as open.
bool isOpenElsewhere(const QString &path)
{
    constexpr qint64 sharedMemoryPage = 32 * 1024;
    const qint64 sharedMemory = sizeOf(path + QStringLiteral("-shm"));
    return sharedMemory < 0 || sharedMemory >= sharedMemoryPage ||
           sizeOf(path + QStringLiteral("-wal")) != 0;
}

QByteArray unchangingFileName(const QString &path)
{
    return QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
}

DiskState diskState(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct statvfs disk
    {};
    if (::statvfs(folder.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY))
        return DiskState::readOnly;
    if (::access(folder.constData(), W_OK) != 0)
        return DiskState::readOnly;
    // Less than a page of the log and the shared memory a writer needs.
    constexpr qint64 least = 64 * 1024;
    if (::statvfs(folder.constData(), &disk) == 0 &&
        qint64(disk.f_bavail) * qint64(disk.f_frsize) < least)
        return DiskState::full;
    return DiskState::writable;
}

} // namespace Store
