/*
 * Starts a separate typing process on a fresh store and index, kills it with SIGKILL after a set
 * time, then opens both files in the test process to see what survived. The lines the child prints
 * show which edit it had reached and when, and that log sets the lowest edit number the stored
 * note may hold. The index is then prepared from the reopened store and has to find the note.
 */
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Meetings/Search/SearchQuery.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QUuid noteID = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000045"));

TEST(NoteCrashTest, AKilledProcessLosesAtMostTheLastPauseAndTheIndexMatchesAtTheNextStart)
{
    const TestSupport::ScratchDir scratch;
    const QString store = scratch.file(QStringLiteral("Velmora.store"));
    const QString indexFile = scratch.file(QStringLiteral("Search.sqlite"));
    for (const int killAfterMs : {1700, 2350, 3100}) {
        QFile::remove(store);
        QFile::remove(indexFile);
        QProcess typist;
        typist.setProgram(QStringLiteral(NOTE_TYPIST));
        typist.setArguments({store, indexFile, noteID.toString(QUuid::WithoutBraces)});
        typist.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        typist.start();
        ASSERT_TRUE(typist.waitForStarted(30000));
        // When each edit was seen, on the test's clock.
        QList<std::pair<int, qint64>> typed;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < killAfterMs) {
            // The 20 ms limit brings the loop back to the clock even when the child prints
            // nothing.
            typist.waitForReadyRead(20);
            while (typist.canReadLine()) {
                const QByteArray line = typist.readLine().trimmed();
                if (line.startsWith("typed "))
                    typed.append({line.mid(6).toInt(), clock.elapsed()});
            }
        }
        const qint64 killedAt = clock.elapsed();
        ::kill(pid_t(typist.processId()), SIGKILL);
        // The child has to be gone before the test opens the files it was using.
        typist.waitForFinished(30000);

        auto index = std::make_shared<MeetingSearchIndex>(indexFile, false);
        Database database(Store::openContainer(store), index);
        const auto stored = TestAwait::run(database.note(noteID));
        ASSERT_TRUE(stored);
        // Takes the third word onwards: a body of "notatka pisana 12" gives 12. Text that is not a
        // number gives 0.
        const int kept = stored->body.section(QLatin1Char(' '), 2).toInt();
        // Everything typed before the last 0.6 s pause (and a save's time on
        // a busy machine)
        // is stored.
        int due = 0;
        // Edits are in the order they were seen, so the last match is the newest. Killed at 2350
        // ms, the limit is 1050: an edit seen at 1049 counts, one seen at 1050 does not.
        for (const auto &[edit, at] : typed) {
            if (at < killedAt - 600 - 700)
                due = edit;
        }
        EXPECT_GE(kept, due) << "killed at " << killedAt << " ms";

        const auto preparation = TestAwait::run(index->prepare(database));
        EXPECT_NE(preparation.outcome, MeetingSearchIndex::Preparation::Outcome::unavailable);
        const auto hits = TestAwait::run(
            index->noteHits(SearchQuery::terms(QStringLiteral("pisana")).value(), true, 5));
        ASSERT_TRUE(hits);
        // A second entry for the same note fails here just as a missing one does.
        ASSERT_EQ(hits->size(), 1);
        EXPECT_EQ(hits->front().noteID, noteID);
        const auto exact = TestAwait::run(
            index->noteHits(SearchQuery::terms(QStringLiteral("notatka pisana")).value(), true, 5));
        ASSERT_TRUE(exact);
        EXPECT_EQ(exact->size(), 1);
    }
}

} // namespace
