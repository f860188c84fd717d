/*
 * Kills a process in the middle of writing and checks that what it had reported as committed is
 * still in the store, and that a read-only connection can follow a live writer without being able
 * to change anything. Writer starts the child and turns its output lines into a commit count and a
 * last number. The tests take that number as the lower bound of what must be readable, since the
 * child may commit more before it dies.
 */
#include "DatabaseFixture.h"

#include "Data/StoreError.h"
#include "support/Await.h"

#include <QProcess>

#include <csignal>

namespace {

// The writer child: started on a store file, it reports each committed n.
class Writer
{
public:
    Writer(const QString &store, int first)
    {
        m_process.setProgram(QStringLiteral(STORE_WRITER));
        m_process.setArguments({store, QString::number(first)});
        // The child's errors go straight to the test's own output, which leaves the pipe to the
        // commit reports.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        // ASSERT macros return from the function and do not compile in a constructor, so a failed
        // start is recorded and the test goes on.
        EXPECT_TRUE(m_process.waitForStarted(30000));
    }
    ~Writer() { kill(); }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Reads reports until `count` writes are committed; the last n reported.
    int waitForCommits(int count)
    {
        // The count is a total since the child started, not a number of further commits; a total
        // already reached returns at once.
        while (m_committed < count) {
            // Buffered lines are tried first because waitForReadyRead() waits for new data only.
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(30000)) {
                ADD_FAILURE() << "writer stopped reporting";
                break;
            }
            // Draining the whole buffer can carry the result past the requested count. With no
            // report at all it stays -1.
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith("committed ")) {
                    m_last = line.mid(10).toInt();
                    ++m_committed;
                }
            }
        }
        return m_last;
    }

    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGKILL);
            // Waiting for the end means the child no longer writes once kill() returns, and a
            // second call, such as the destructor's, finds nothing to do.
            m_process.waitForFinished(30000);
        }
    }

private:
    QProcess m_process;
    int m_committed = 0;
    int m_last = -1;
};

QString integrity(Sql::Connection &connection)
{
    Sql::Statement check(connection, "PRAGMA integrity_check");
    return check.step() ? check.text(0) : QString();
}

TEST_F(DatabaseTest, AWriterKilledMidWriteLosesNoCommittedRecord)
{
    // The fixture's own connection is closed so that the child has the store to itself.
    database.reset();
    int first = 0;
    for (const int commits : {40, 250, 600}) {
        int last = -1;
        {
            Writer writer(storePath(), first);
            last = writer.waitForCommits(commits);
            writer.kill();
        }
        auto reopened = std::make_unique<Database>(Store::openContainer(storePath()));
        for (int n = first; n <= last; ++n) {
            const auto record = TestAwait::run(reopened->record(fixedID(n)));
            ASSERT_TRUE(record) << n;
            EXPECT_EQ(record->text, QStringLiteral("wpis %1 ").arg(n).repeated(20));
            EXPECT_EQ(record->wordCount, n);
        }
        const auto segments = TestAwait::run(reopened->segments(fixedID(first)));
        ASSERT_GE(segments.size(), last - first + 1);
        // Segment numbers start at first, so with first 139 and last 388 the entry at index 249
        // must start at 388. The size check above guards that index.
        EXPECT_EQ(segments[last - first].start, last);
        reopened.reset();
        auto raw = peek();
        EXPECT_EQ(integrity(*raw), QStringLiteral("ok"));
        // The child may have committed past last before it died, so the next round skips ahead:
        // after last 39 it starts at 139.
        first = last + 100;
    }
}

TEST_F(DatabaseTest, AReadOnlyProcessReadsWhileTheWriterWritesAndCannotWrite)
{
    database.reset();
    Writer writer(storePath(), 0);
    writer.waitForCommits(5);
    Database reader(Store::openReadOnlyContainer(storePath()));

    int seen = TestAwait::run(reader.count());
    for (int round = 0; round < 3; ++round) {
        // Numbering starts at 0, so n is commit n + 1: a last of 24 means at least 25 rows. Asking
        // for 20 beyond seen makes the count grow each round.
        const int last = writer.waitForCommits(seen + 20);
        const int now = TestAwait::run(reader.count());
        EXPECT_GT(now, seen);
        EXPECT_GE(now, last + 1);
        EXPECT_TRUE(TestAwait::run(reader.record(fixedID(last))));
        seen = now;
    }
    // A text repeats "wpis 3 " twenty times. Searching for two repeats keeps 31 or 13 from
    // matching, and the capitals and outer spaces must not matter.
    const auto found = TestAwait::run(reader.history(QStringLiteral(" WPIS 3 wpis 3 "), 50));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front().id, fixedID(3));
    DictationRecord intruder;
    EXPECT_THROW(TestAwait::run(reader.save(intruder)), StoreError);
    EXPECT_THROW(TestAwait::run(reader.deleteDictations({fixedID(0)})), StoreError);
    writer.kill();
    Database check(Store::openContainer(storePath()));
    // A refusal must also leave no trace: the rejected record is absent and the entry that was to
    // be deleted is still there.
    EXPECT_EQ(TestAwait::run(check.record(intruder.id)), std::nullopt);
    EXPECT_TRUE(TestAwait::run(check.record(fixedID(0))));
}

} // namespace
