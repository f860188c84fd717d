/*
 * Opens stores on real files in a scratch folder and checks what happens to the file in each case.
 * A normal opening must create and keep data, an opening that fails must fall back to memory
 * without touching the file, and a read-only opening must refuse writes. The last test overwrites
 * part of a healthy store and expects the health check to report it. Byte-for-byte comparison is
 * the proof that nothing was written, so whatever wrote the file is closed before its bytes are
 * read.
 */
#include "DatabaseFixture.h"

#include "Data/StoreError.h"
#include "support/Await.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

// No id is set here; tests that look the record up again read it from the returned record.
DictationRecord sample()
{
    DictationRecord r;
    r.text = QStringLiteral("zapisane");
    r.wordCount = 1;
    return r;
}

TEST(StoreContainerTest, OpeningCreatesMissingFoldersAndKeepsRowsAcrossOpenings)
{
    TestSupport::ScratchDir scratch;
    const QString path = scratch.file(QStringLiteral("deep/er/Velmora.store"));
    LogCapture log;
    Store::Opened opened = Store::makeContainer(path);
    EXPECT_FALSE(opened.isFallback);
    EXPECT_EQ(LogCapture::count(QStringLiteral("Store opened at ") + path), 1);
    const DictationRecord r = sample();
    {
        Database database(opened.container);
        TestAwait::run(database.save(r));
        EXPECT_EQ(opened.container->queryInteger("PRAGMA user_version"), Store::schemaVersion);
    }
    // The database above is gone, but this still holds the container. Letting it go makes the next
    // opening read the file afresh instead of beside a live connection.
    opened = {};
    Database reopened(Store::openContainer(path));
    EXPECT_EQ(TestAwait::run(reopened.record(r.id)), r);
}

TEST(StoreContainerTest, AStoreThatCannotBeOpenedFallsBackToMemoryAndIsLeftAlone)
{
    TestSupport::ScratchDir scratch;
    // A plain file where the first case needs a folder, so the folder cannot be created.
    writeFile(scratch.file(QStringLiteral("blocker")), "x");
    const QByteArray garbage = QByteArray("this is not a store").repeated(300);
    writeFile(scratch.file(QStringLiteral("garbage.store")), garbage);
    {
        Sql::Connection newer(scratch.file(QStringLiteral("newer.store")),
                              Sql::Connection::Mode::readWrite);
        // A schema version above the one this code knows; opening it must not lower the number or
        // change the tables.
        newer.execute("PRAGMA user_version = 99");
    }
    const QByteArray newerBytes = readFile(scratch.file(QStringLiteral("newer.store")));
    {
        Sql::Connection foreign(scratch.file(QStringLiteral("foreign.store")),
                                Sql::Connection::Mode::readWrite);
        foreign.execute(QStringLiteral("CREATE TABLE meetings (id TEXT); PRAGMA user_version = %1")
                            .arg(Store::schemaVersion)
                            .toUtf8()
                            .constData());
    }
    const QByteArray foreignBytes = readFile(scratch.file(QStringLiteral("foreign.store")));
    const struct
    {
        const char *name;
        QByteArray untouched;
    } cases[] = {
        {"blocker/Velmora.store", {}},
        {"garbage.store", garbage},
        {"newer.store", newerBytes},
        {"foreign.store", foreignBytes},
    };
    for (const auto &c : cases) {
        const QString path = scratch.file(QString::fromUtf8(c.name));
        LogCapture log;
        // Each case must count its own fallback message only.
        LogCapture::clear();
        const Store::Opened opened = Store::makeContainer(path);
        EXPECT_TRUE(opened.isFallback) << c.name;
        EXPECT_EQ(
            LogCapture::count(QStringLiteral("Store open failed, using in-memory fallback: ")), 1)
            << c.name;
        // The blocker case has no file at its path, so there is nothing to compare.
        if (!c.untouched.isEmpty()) {
            EXPECT_EQ(readFile(path), c.untouched) << c.name;
        }
        // The fallback works, and keeps nothing once it is gone.
        const DictationRecord r = sample();
        {
            Database database(opened.container);
            TestAwait::run(database.save(r));
            EXPECT_EQ(TestAwait::run(database.record(r.id)), r);
        }
        // The first fallback container is still held here, so a count of 0 also shows that two
        // fallbacks do not share one memory database.
        const Store::Opened again = Store::makeContainer(path);
        EXPECT_EQ(TestAwait::run(Database(again.container).count()), 0) << c.name;
    }
}

TEST(StoreContainerTest, ReadOnlyOpeningNeedsAFileAndNeverWrites)
{
    TestSupport::ScratchDir scratch;
    const QString missing = scratch.file(QStringLiteral("none/Velmora.store"));
    try {
        Store::openReadOnlyContainer(missing);
        // Without this line an opening that wrongly succeeds would pass the test in silence.
        ADD_FAILURE() << "opened a missing store";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::noSuchFile);
        EXPECT_TRUE(error.logName().contains(missing));
    }
    // A missing store must not leave its parent folder behind either.
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("none"))));

    const QString path = scratch.file(QStringLiteral("Velmora.store"));
    const DictationRecord r = sample();
    // The temporary database ends with this statement, so the file is settled before its bytes are
    // taken as the reference.
    TestAwait::run(Database(Store::openContainer(path)).save(r));
    const QByteArray before = readFile(path);

    Database reader(Store::openReadOnlyContainer(path));
    EXPECT_TRUE(reader.isReadOnly());
    EXPECT_EQ(TestAwait::run(reader.record(r.id)), r);
    // Searching by the start of a word must work without writing, so the search cannot rely on
    // building anything in the file at this point.
    EXPECT_EQ(TestAwait::run(reader.history(QStringLiteral("zapis"), 10)).size(), 1);
    EXPECT_THROW(TestAwait::run(reader.save(sample())), StoreError);
    EXPECT_THROW(TestAwait::run(reader.createNote(NoteRecord{})), StoreError);
    EXPECT_THROW(TestAwait::run(reader.deleteDictations({r.id})), StoreError);
    EXPECT_EQ(TestAwait::run(reader.count()), 1);
    EXPECT_EQ(readFile(path), before);
}

TEST(StoreContainerTest, HealthTellsADamagedPageAndAFileOpenedForReadingOnly)
{
    TestSupport::ScratchDir scratch;
    const QString path = scratch.file(QStringLiteral("Velmora.store"));
    {
        Database writer(Store::openContainer(path));
        // Enough rows to make the file longer than the 16384 bytes the damage below needs.
        for (int i = 0; i < 200; ++i)
            TestAwait::run(writer.save(sample()));
        const Database::Health health = TestAwait::run(writer.health());
        EXPECT_TRUE(health.damage.isEmpty()) << qPrintable(health.damage);
        EXPECT_FALSE(health.readOnly);
    }
    {
        Database reader(Store::openReadOnlyContainer(path));
        const Database::Health health = TestAwait::run(reader.health());
        EXPECT_TRUE(health.damage.isEmpty()) << qPrintable(health.damage);
        EXPECT_TRUE(health.readOnly);
    }
    // Random bytes over the pages after the first: found, and nothing written.
    QByteArray bytes = readFile(path);
    ASSERT_GT(bytes.size(), 4 * 4096);
    std::mt19937 random(9);
    // Overwrites bytes 8192 to 16383. The start of the file, with the SQLite header and schema,
    // stays intact, so the store still opens and only the health check can find the damage. The
    // fixed seed gives the same bytes on every run.
    for (qsizetype i = 2 * 4096; i < 4 * 4096; ++i)
        bytes[i] = static_cast<char>(random());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    Database damaged(Store::openContainer(path));
    EXPECT_FALSE(TestAwait::run(damaged.health()).damage.isEmpty());
    // Opening for writing and checking must report the damage without trying to repair it.
    EXPECT_EQ(readFile(path), bytes);
}

} // namespace
