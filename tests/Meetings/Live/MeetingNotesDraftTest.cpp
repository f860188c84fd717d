/*
 * Checks when a notes draft writes to the database and what it reports as saved, using a real
 * in-memory store. The rig holds two meetings and lets SQL triggers count or refuse updates, so
 * the tests see what reached the table and not just what the draft claims. A test shows a meeting,
 * edits it with a time, then waits for the delayed save, a flush or a switch to take effect.
 * Revisions count the edits of the shown meeting, and the saved revision follows once a write is
 * done.
 */
#include "Meetings/MeetingNotesDraft.h"

#include "Data/Database.h"
#include "Data/Sql.h"
#include "Data/Store.h"

#include "support/Await.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A store in memory whose meeting writes are counted, and refused while
// `refuse()` is in force, by triggers of the store itself.
struct NotesRig
{
    ModelContainer container = Store::makeInMemoryContainer();
    std::shared_ptr<Database> database = std::make_shared<Database>(container);
    MeetingRecord first = meeting("Pierwsze", "stare notatki");
    MeetingRecord second = meeting("Drugie", "notatki drugiego");

    NotesRig()
    {
        TestAwait::run(database->createMeeting(first));
        TestAwait::run(database->createMeeting(second));
        // Set up after the two meetings are created, and tied to updates, so the count starts at
        // zero.
        container->execute("CREATE TABLE test_writes (meeting TEXT)");
        container->execute("CREATE TRIGGER test_count AFTER UPDATE ON meetings BEGIN "
                           "INSERT INTO test_writes VALUES (NEW.id); END");
    }
    static MeetingRecord meeting(const QString &title, const QString &notes)
    {
        MeetingRecord m;
        m.title = title;
        m.notes = notes;
        m.status = MeetingStatus::completed;
        return m;
    }
    // Calls must alternate, starting with true: creating a trigger that exists or dropping one
    // that does not is an SQL error.
    void refuse(bool refusing)
    {
        if (refusing)
            container->execute("CREATE TRIGGER test_refuse BEFORE UPDATE ON meetings BEGIN "
                               "SELECT RAISE(ABORT, 'disk full'); END");
        else
            container->execute("DROP TRIGGER test_refuse");
    }
    qint64 writes() { return container->queryInteger("SELECT count(*) FROM test_writes"); }
    // The meeting must exist, as the optional is dereferenced unchecked.
    MeetingRecord stored(const QUuid &id) { return *TestAwait::run(database->meeting(id)); }
};

} // namespace

TEST(MeetingNotesDraftTest, ThreeQuickEditsWriteOnce)
{
    NotesRig rig;
    // The delay is long enough for the edits below to fall into one save.
    MeetingNotesDraft draft(rig.database, 300ms);
    draft.edit("ignored before show", 1);
    EXPECT_EQ(draft.revision(), 0);
    draft.show(rig.first);
    EXPECT_EQ(draft.text(), "stare notatki");
    draft.edit("a", 10);
    draft.edit("a\nb", 11);
    draft.edit("a\nb\nc", 12);
    draft.edit("a\nb\nc", 13); // unchanged: no revision
    // The early edit and the repeated text do not count. The last line also keeps the time 12 of
    // the edit that added it, not the 13 of the repeat.
    EXPECT_EQ(draft.revision(), 3);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !draft.hasUnsavedEdits(); }, 30000));
    EXPECT_EQ(draft.savedRevision(), 3);
    EXPECT_EQ(rig.writes(), 1);
    const MeetingRecord stored = rig.stored(rig.first.id);
    EXPECT_EQ(stored.notes, "a\nb\nc");
    EXPECT_EQ(stored.noteLines, draft.lines());
    ASSERT_EQ(stored.noteLines.size(), 3);
    EXPECT_EQ(stored.noteLines[0].at, 10);
    EXPECT_EQ(stored.noteLines[2].at, 12);
    draft.flush(); // nothing unsaved: no write
    // Gives a mistaken write time to run and be counted before the check.
    QTest::qWait(50);
    EXPECT_EQ(rig.writes(), 1);
}

TEST(MeetingNotesDraftTest, SwitchingMeetingsSavesTheFirstAtOnce)
{
    NotesRig rig;
    // With so long a delay, the early save of the first meeting has to come from the switch, and
    // the second's edit is still waiting at the end.
    MeetingNotesDraft draft(rig.database, 10s);
    draft.show(rig.first);
    draft.edit("typed for the first", 5);
    // The same meeting again keeps the typed text over the older record.
    draft.show(rig.first);
    EXPECT_EQ(draft.text(), "typed for the first");
    draft.show(rig.second);
    EXPECT_EQ(draft.text(), "notatki drugiego");
    EXPECT_EQ(draft.revision(), 0);
    EXPECT_EQ(draft.savedRevision(), 0);
    draft.edit("second", 6); // must not cancel the first meeting's save
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return rig.stored(rig.first.id).notes == "typed for the first"; }, 30000));
    // Both edits are revision 1 of their own meeting, so a completion credited to the wrong one
    // would mark "second" as saved.
    EXPECT_EQ(draft.savedRevision(), 0); // the first's completion changes nothing here
    EXPECT_TRUE(draft.hasUnsavedEdits());
}

TEST(MeetingNotesDraftTest, RefusedWriteStaysUnsavedAndIsWrittenAgain)
{
    const struct
    {
        const char *name;
        std::function<void(MeetingNotesDraft &, NotesRig &)> retry;
        bool onFirst;
    } cases[] = {
        {"by flush", [](auto &draft, auto &) { draft.flush(); }, true},
        {"by a switch of meeting", [](auto &draft, auto &rig) { draft.show(rig.second); }, true},
        {"by the next edit", [](auto &draft, auto &) { draft.edit("kept notes!", 9); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NotesRig rig;
        LogCapture log;
        MeetingNotesDraft draft(rig.database, 50ms);
        draft.show(rig.first);
        rig.refuse(true);
        draft.edit("kept notes", 3);
        // The log message proves that the write was tried and refused; without this wait the retry
        // could turn out to be the first attempt.
        ASSERT_TRUE(TestSupport::waitUntil(
            [] { return LogCapture::contains("Meeting notes could not be saved"); }, 30000));
        QTest::qWait(20);
        EXPECT_TRUE(draft.hasUnsavedEdits());
        // Must come before the retry, or that write would be refused as well.
        rig.refuse(false);
        c.retry(draft, rig);
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return rig.stored(rig.first.id).notes.startsWith("kept notes"); }, 30000));
        // The refused attempt leaves no trace in the count: the abort comes before the update, so
        // the counting trigger never fires for it.
        EXPECT_EQ(rig.writes(), 1);
    }
}

TEST(MeetingNotesDraftTest, DeletedMeetingCountsAsSaved)
{
    NotesRig rig;
    MeetingNotesDraft draft(rig.database, 50ms);
    draft.show(rig.first);
    // Deleted directly in the database while the draft still shows it, so the coming save finds no
    // row.
    TestAwait::run(rig.database->deleteMeeting(rig.first.id));
    draft.edit("for nobody", 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !draft.hasUnsavedEdits(); }, 30000));
    // The late save must not bring the meeting back.
    EXPECT_FALSE(TestAwait::run(rig.database->meeting(rig.first.id)).has_value());
}
