/*
 * Checks the SQLite wrapper against real databases, nearly all of them in memory, which a nullopt
 * path selects. Scripts go through execute, single values through integer and text, and reusable
 * statements through statement, which keeps ownership and hands out a reference. Errors surface as
 * a thrown Failure carrying a code and a description. Each test opens its own connection, so none
 * depends on another's tables.
 */
#include "Meetings/Search/SQLiteConnection.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SQLiteConnectionTest, InMemoryDatabaseIsPrivate)
{
    {
        SQLiteConnection first(std::nullopt, false);
        first.execute(QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1);"));
        EXPECT_EQ(first.integer(QStringLiteral("SELECT count(*) FROM t")), 1);
    }
    // Opened only after the first connection is destroyed, so the missing table shows that the
    // data does not outlive its connection.
    SQLiteConnection second(std::nullopt, false);
    EXPECT_THROW(second.integer(QStringLiteral("SELECT count(*) FROM t")),
                 SQLiteConnection::Failure);
}

TEST(SQLiteConnectionTest, SingleValueQueriesOnNoRowAndNull)
{
    SQLiteConnection db(std::nullopt, false);
    db.execute(QStringLiteral("CREATE TABLE t(x)"));
    // No row reads as 0, so integer cannot tell an empty result from a stored zero. With text the
    // two differ: nullopt means no row, while a NULL column still yields a string.
    EXPECT_EQ(db.integer(QStringLiteral("SELECT x FROM t")), 0);
    EXPECT_EQ(db.text(QStringLiteral("SELECT x FROM t")), std::nullopt);
    EXPECT_EQ(db.text(QStringLiteral("SELECT NULL")), QString(QLatin1String("")));
    EXPECT_EQ(db.text(QStringLiteral("SELECT 'zł'")), QStringLiteral("zł"));
}

TEST(SQLiteConnectionTest, StatementsAreCachedResetAndCleared)
{
    SQLiteConnection db(std::nullopt, false);
    db.execute(QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1), (2);"));
    const QString sql = QStringLiteral("SELECT ?1");
    SQLiteStatement &first = db.statement(sql);
    first.bind(1, qint64(5));
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.columnInt64(0), 5);
    // Asking for the same SQL again rewinds the one shared object, so a row still being read
    // through the earlier reference is lost. Without the reset, the next step would find this
    // one-row query finished and return false.
    SQLiteStatement &second = db.statement(sql);
    EXPECT_EQ(&first, &second);
    ASSERT_TRUE(second.step());
    EXPECT_EQ(second.pointer(), first.pointer());
    EXPECT_TRUE(second.columnText(0).isNull()); // bindings were cleared
}

TEST(SQLiteConnectionTest, FailingStepInsideIntegerLeavesTheStatementReset)
{
    SQLiteConnection db(std::nullopt, false);
    db.execute(QStringLiteral("CREATE TABLE t(x CHECK (x < 10))"));
    // abs() of the smallest integer overflows at run time, not at prepare time.
    const QString sql = QStringLiteral("SELECT abs(-9223372036854775807 - 1)");
    EXPECT_THROW(db.integer(sql), SQLiteConnection::Failure);
    EXPECT_THROW(db.integer(sql), SQLiteConnection::Failure); // starts over, fails the same way
    // A failed query must not spoil the connection for other SQL.
    EXPECT_EQ(db.integer(QStringLiteral("SELECT 7")), 7);
}

TEST(SQLiteConnectionTest, ScriptStopsAtTheFailingStatement)
{
    SQLiteConnection db(std::nullopt, false);
    try {
        db.execute(QStringLiteral(
            "CREATE TABLE a(x); CREATE TABLE b(x); INSERT INTO missing VALUES (1);"));
        FAIL() << "the third statement should fail";
    } catch (const SQLiteConnection::Failure &failure) {
        EXPECT_EQ(failure.code, 1);
        EXPECT_EQ(failure.description(), QStringLiteral("SQLite 1: no such table: missing"));
    }
    // Statements run one at a time with no transaction around them, so both tables created before
    // the failure remain.
    EXPECT_EQ(db.integer(QStringLiteral("SELECT count(*) FROM sqlite_master")), 2);
}

TEST(SQLiteConnectionTest, OpenFailuresAndEmptySql)
{
    TestSupport::ScratchDir dir;
    try {
        SQLiteConnection missing(dir.file(QStringLiteral("none.sqlite")), true);
        FAIL() << "a read-only open of a missing file must fail";
    } catch (const SQLiteConnection::Failure &failure) {
        EXPECT_NE(failure.code, 0);
    }
    SQLiteConnection db(std::nullopt, false);
    try {
        db.statement(QStringLiteral("  "));
        FAIL() << "no statement in the text";
    } catch (const SQLiteConnection::Failure &failure) {
        // SQLite accepts blank text without an error and simply yields no statement, so the
        // wrapper throws with code 0. A caught Failure with code 0 is therefore still a failure.
        EXPECT_EQ(failure.code, 0);
    }
}

} // namespace
