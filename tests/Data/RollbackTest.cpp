/*
 * Makes store writes fail inside SQLite and checks that nothing of them survives. A case installs
 * a trigger that aborts one statement of the write, expects a StoreError, then drops the trigger
 * so that an unrelated note can be written. The index must have received that note's call alone,
 * and the store, opened again, must still give the expected row count. The cases share one store,
 * so a leak in one can disturb those after it.
 */
#include "DatabaseFixture.h"

#include "Data/StoreError.h"
#include "support/Await.h"

namespace {

// A write that fails part-way must leave nothing behind: not in the file,
// not for a later write to commit, and not in the search index.
class RollbackTest : public DatabaseTest
{
protected:
    void refuse(const char *trigger) { peek()->execute(trigger); }
    // The name is fixed, so a trigger passed to refuse() has to be called refuse; one left in
    // place would make the next CREATE TRIGGER fail.
    void allow() { peek()->execute("DROP TRIGGER refuse"); }
};

TEST_F(RollbackTest, FailedWritesLeaveNoHalfAndTellTheIndexNothing)
{
    NoteRecord note;
    note.title = QStringLiteral("keep me");
    MeetingRecord meeting;
    MeetingSegmentRecord segment;
    segment.meetingID = meeting.id;
    segment.text = QStringLiteral("raz");
    DictationRecord dictation;
    dictation.text = QStringLiteral("tekst");
    TestAwait::run(database->createNote(note));
    TestAwait::run(database->createMeeting(meeting));
    TestAwait::run(database->appendSegment(segment));

    const struct
    {
        const char *what;
        const char *trigger;
        std::function<void()> operation;
        const char *unchanged;
        qint64 expected;
    } cases[] = {
        {"deleteNote",
         "CREATE TRIGGER refuse BEFORE INSERT ON tombstones BEGIN SELECT RAISE(ABORT, 'no'); END",
         [&] { TestAwait::run(database->deleteNote(note.id)); },
         "SELECT count(*) FROM notes WHERE title = 'keep me'", 1},
        {"deleteMeeting",
         "CREATE TRIGGER refuse BEFORE DELETE ON meeting_segments BEGIN SELECT RAISE(ABORT, 'no');"
         " END",
         [&] { TestAwait::run(database->deleteMeeting(meeting.id)); },
         "SELECT (SELECT count(*) FROM meetings) + (SELECT count(*) FROM tombstones)", 1},
        {"save",
         "CREATE TRIGGER refuse BEFORE INSERT ON usage_stats BEGIN SELECT RAISE(ABORT, 'no'); END",
         [&] { TestAwait::run(database->save(dictation)); }, "SELECT count(*) FROM dictations", 0},
        {"appendSegment",
         "CREATE TRIGGER refuse BEFORE UPDATE ON meetings BEGIN SELECT RAISE(ABORT, 'no'); END",
         [&] {
             // A fresh id makes this a second row beside the stored segment, so the refusal comes
             // from the trigger on meetings.
             MeetingSegmentRecord next = segment;
             next.id = QUuid::createUuid();
             TestAwait::run(database->appendSegment(next));
         },
         "SELECT count(*) FROM meeting_segments", 1},
    };
    // Drops the calls of the three setup writes, which the first case would otherwise count with
    // its own.
    index->take();
    for (const auto &c : cases) {
        refuse(c.trigger);
        EXPECT_THROW(c.operation(), StoreError) << c.what;
        allow();
        // A later, unrelated write commits only itself.
        TestAwait::run(database->createNote(NoteRecord{}));
        const auto calls = index->take();
        ASSERT_EQ(calls.size(), 1) << c.what;
        EXPECT_TRUE(std::holds_alternative<RecordingIndex::IndexNote>(calls[0])) << c.what;
        EXPECT_TRUE(index->takeReplaced().texts.isEmpty()) << c.what; // none of the texts it kept
        // The counts are read after opening the store anew. Each pass has added a blank note, so
        // the notes query filters by title.
        open();
        EXPECT_EQ(countRows(c.unchanged), c.expected) << c.what;
    }
    EXPECT_EQ(countRows("SELECT count(*) FROM tombstones"), 0);
    EXPECT_EQ(TestAwait::run(database->note(note.id))->title, QStringLiteral("keep me"));
}

} // namespace
