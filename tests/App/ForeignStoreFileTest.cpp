// Runs the built application's entry points over files that stand where
// its store belongs: a file that is not a store of ours keeps every byte,
// and nothing appears beside it.
#include "Data/Database.h"
#include "Data/DictationRecord.h"
#include "Data/Store.h"
#include "support/Await.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <tuple>

namespace {

const QString binary = QStringLiteral(VELMORA_BINARY);

// Runs a whole script, stopping at its first failing statement. Opening creates the file if it
// does not exist, but not its folder. Closing matters too: when the last connection to a WAL
// database closes, SQLite folds the log back in and removes the side files, which the test
// requires to be gone.
void runSql(const QString &path, const QByteArray &script)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, script.constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Opens read-only, so asking never creates or alters the file. The result is -1 when the file
// cannot be opened or the query fails.
int userVersion(const QString &path)
{
    sqlite3 *db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            version = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    // SQLite can hand back a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return version;
}

void makeOurStore(const QString &path)
{
    DictationRecord record;
    record.text = QStringLiteral("zapisane");
    record.wordCount = 1;
    // The store is made by the application's own code, so it follows the current schema. The run
    // waits for the save, and the temporary Database lives until the statement ends.
    TestAwait::run(Database(Store::openContainer(path)).save(record));
}

// Our store's tables as another program would keep them: in SQLite's
// default journal mode, then `script`.
void makeOurTables(const QString &path, const QByteArray &script)
{
    makeOurStore(path);
    // Leaving WAL mode needs sole access to the file, so this can only follow once the store's own
    // connection is closed. The result is one file holding everything, with no log beside it.
    runSql(path, "PRAGMA journal_mode = DELETE; " + script);
}

// What stands in the store's place, and what a store of ours it is.
enum class Kind {
    foreign, // never written, whatever opens it
    fresh,   // the writers make it a store; a reader leaves it
    // Each entry point must accept it; its bytes are not compared, since a writer may change it.
    ours,
};

struct StandIn
{
    // Becomes part of the generated test name, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char *name;
    Kind kind;
    std::function<void(const QString &path)> make;
};

const StandIn standIns[] = {
    {"AnotherProgramsFile", Kind::foreign,
     [](const QString &path) {
         // The version number is set on purpose: a file carrying a nonzero version but different
         // tables must still count as foreign.
         runSql(path, "CREATE TABLE photos (id INTEGER PRIMARY KEY, path TEXT NOT NULL);"
                      "INSERT INTO photos (path) VALUES ('a.jpg'), ('b.jpg');"
                      "PRAGMA user_version = 1;");
     }},
    {"AnotherProgramsFileInWALMode", Kind::foreign,
     [](const QString &path) {
         // WAL mode is recorded in the file itself, so merely opening it to read can create the
         // -wal and -shm files that the test forbids.
         runSql(path, "PRAGMA journal_mode = WAL;"
                      "CREATE TABLE photos (id INTEGER PRIMARY KEY, path TEXT NOT NULL);"
                      "INSERT INTO photos (path) VALUES ('a.jpg');"
                      "PRAGMA user_version = 1;");
     }},
    {"OurTablesUnderAnotherApplicationId", Kind::foreign,
     [](const QString &path) { makeOurTables(path, "PRAGMA application_id = 1347375956;"); }},
    {"OurTablesUnderVersionZero", Kind::foreign,
     [](const QString &path) { makeOurTables(path, "PRAGMA user_version = 0;"); }},
    {"OurLaterTablesUnderAnEarlierVersion", Kind::foreign,
     [](const QString &path) { makeOurTables(path, "PRAGMA user_version = 1;"); }},
    {"NewerSchemaOfOurs", Kind::foreign,
     [](const QString &path) {
         // This stands for a newer schema only while Store::schemaVersion is below 3; raising that
         // to 3 means raising the number here as well.
         makeOurTables(path, "CREATE TABLE later (id TEXT); PRAGMA user_version = 3;");
     }},
    {"DamagedHeader", Kind::foreign,
     [](const QString &path) {
         makeOurTables(path, "");
         QByteArray bytes = TestSupport::readFile(path);
         // A SQLite file starts with a 16-byte signature. The replacement is also exactly 16
         // bytes, so the length and all later content stay as they were and only recognition
         // fails.
         bytes.replace(0, 16, "not a database!!");
         TestSupport::writeFile(path, bytes);
     }},
    {"EmptyFile", Kind::fresh, [](const QString &path) { TestSupport::writeFile(path, {}); }},
    {"OurStore", Kind::ours, makeOurStore},
};

void PrintTo(const StandIn &standIn, std::ostream *os)
{
    *os << standIn.name;
}

enum class Entry { check, mcp, rebuildSearchIndex, appStart };

// Supplies the second half of each test name. A new entry point needs a case here, or its name is
// empty and clashes with nothing but tells nothing.
const char *entryName(Entry entry)
{
    switch (entry) {
    case Entry::check:
        return "Check";
    case Entry::mcp:
        return "Mcp";
    case Entry::rebuildSearchIndex:
        return "RebuildSearchIndex";
    case Entry::appStart:
        return "AppStart";
    }
    return "";
}

void PrintTo(Entry entry, std::ostream *os)
{
    *os << entryName(entry);
}

// What the assistant server answers to a listing of meetings: the reply's
// JSON object.
QJsonObject listMeetings(const QProcessEnvironment &environment)
{
    QProcess mcp;
    mcp.setProcessEnvironment(environment);
    mcp.start(binary, {QStringLiteral("--mcp")});
    mcp.write(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_meetings"}})"
        "\n");
    // The end of input is what tells the server to finish; the wait below depends on it. Qt closes
    // the channel only after the queued messages have been written.
    mcp.closeWriteChannel();
    EXPECT_TRUE(mcp.waitForFinished(60000));
    for (const QByteArray &line : mcp.readAllStandardOutput().split('\n')) {
        // A line that is not JSON parses to an empty object and is passed over, as is the reply to
        // the first request, whose id is 1. Without a reply of id 2 the function returns an empty
        // object.
        const QJsonObject reply = QJsonDocument::fromJson(line).object();
        if (reply.value(QStringLiteral("id")) == QJsonValue(2))
            return reply;
    }
    return {};
}

QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(TestSupport::readFile(path), QCryptographicHash::Sha256);
}

class ForeignStoreFile : public ::testing::TestWithParam<std::tuple<StandIn, Entry>>
{
protected:
    ForeignStoreFile()
    {
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.file("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch.file("share"));
        environment.insert(QStringLiteral("VELMORA_DATA_DIR"), scratch.file("data"));
        QDir().mkpath(scratch.file("data"));
        // The assistant's access is on: the server reads the store.
        TestSupport::writeFile(scratch.file("config/Velmora/com.velmora.app.json"),
                               R"({"meetings.mcp": true})");
    }

    QString storePath() const { return scratch.file("data/Velmora.store"); }

    // Runs the entry point; whether it took the file as its store.
    bool enter(Entry entry)
    {
        switch (entry) {
        case Entry::check: {
            const auto result = ProcessRunner::run(binary, {"--check"}, environment, 120000);
            log = result.err;
            EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
            const QJsonObject report = QJsonDocument::fromJson(result.out).object();
            EXPECT_TRUE(report.value("storeFallback").isBool()) << result.out.toStdString();
            // The default of true counts a missing or malformed value as a fallback, so an
            // unreadable report never passes for an opened store.
            return !report.value("storeFallback").toBool(true);
        }
        case Entry::rebuildSearchIndex: {
            const auto result =
                ProcessRunner::run(binary, {"--rebuild-search-index"}, environment, 120000);
            log = result.err;
            const QJsonObject reply = QJsonDocument::fromJson(result.out).object();
            if (result.exitCode == 0)
                return reply.value("ok") == QJsonValue(true);
            // A refusal must be this exact reply. Any other failure is reported here instead of
            // passing as an expected rejection.
            EXPECT_EQ(reply,
                      (QJsonObject{{"ok", false}, {"error", "The store could not be opened"}}))
                << result.err.toStdString();
            return false;
        }
        case Entry::mcp: {
            const QJsonObject reply = listMeetings(environment);
            EXPECT_FALSE(reply.isEmpty());
            // Success needs a result that is not marked as an error; an absent isError counts as
            // false. This branch leaves the log empty.
            return reply.contains("result") &&
                   !reply.value("result").toObject().value("isError").toBool();
        }
        case Entry::appStart: {
            ProcessRunner::Running app(binary, {}, environment);
            EXPECT_TRUE(app.waitForOutput(QStringLiteral("Velmora started"), 120000))
                << app.err().toStdString();
            log = app.err();
            const bool fellBack = log.contains("Store open failed, using in-memory fallback");
            // Exactly one of the two messages must be logged. Both or neither would leave the
            // outcome undecided, so the store has to be reported before the start message that
            // ended the wait.
            EXPECT_NE(fellBack, log.contains("Store opened at")) << log.toStdString();
            return !fellBack;
        }
        }
        return false;
    }

    TestSupport::ScratchDir scratch;
    TestSupport::ScratchDir runtime;
    // Uses the runtime folder's path, so that member must be declared above this one.
    QProcessEnvironment environment = ProcessRunner::appEnvironment(runtime.path());
    QByteArray log; // what the entry point logged, where it has one
};

TEST_P(ForeignStoreFile, IsNeverChangedAndGetsNothingBesideIt)
{
    const auto &[standIn, entry] = GetParam();
    standIn.make(storePath());
    // A side file present now would make the same check at the end meaningless, and part of the
    // content could lie outside the file being hashed.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        ASSERT_FALSE(QFileInfo::exists(storePath() + QLatin1String(suffix))) << suffix;
    const QByteArray before = digest(storePath());

    const bool tookIt = enter(entry);

    const bool reader = entry == Entry::mcp;
    // An empty file is taken by the three writing entry points but not by the assistant server,
    // while a store of ours is taken by all four.
    const bool writable = standIn.kind == Kind::ours || (standIn.kind == Kind::fresh && !reader);
    EXPECT_EQ(tookIt, writable) << log.toStdString();
    if (standIn.kind == Kind::ours)
        return;
    if (writable) {
        // Only the empty file gets this far. Its version starts at 0, so finding the schema
        // version shows that the store was really created in it.
        EXPECT_EQ(userVersion(storePath()), Store::schemaVersion); // made a store of ours
        return;
    }
    // Covers foreign files with each entry point and the empty file with the server, which must
    // leave it at zero bytes.
    EXPECT_EQ(digest(storePath()), before) << "changed";
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(storePath() + QLatin1String(suffix))) << "made " << suffix;
}

INSTANTIATE_TEST_SUITE_P(StandInsAndEntryPoints, ForeignStoreFile,
                         ::testing::Combine(::testing::ValuesIn(standIns),
                                            ::testing::Values(Entry::check, Entry::mcp,
                                                              Entry::rebuildSearchIndex,
                                                              Entry::appStart)),
                         [](const ::testing::TestParamInfo<ForeignStoreFile::ParamType> &info) {
                             // Joins both names, as in "EmptyFileMcp", so a failure shows the file
                             // and the entry point at once.
                             return std::string(std::get<0>(info.param).name) +
                                    entryName(std::get<1>(info.param));
                         });

} // namespace
