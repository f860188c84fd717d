/*
 * Checks two properties of Database as a whole: operations sent from several threads run one after
 * another away from the main thread, and a database built without a search index still performs
 * its writes. The first test has two threads append to one note and counts the marks; the second
 * walks a note and a meeting from creation to deletion on an in-memory store.
 */
#include "DatabaseFixture.h"
#include "support/Await.h"

#include <thread>

namespace {

TEST_F(DatabaseTest, OperationsFromManyThreadsRunOneAtATimeOffTheMainThread)
{
    NoteRecord note;
    TestAwait::run(database->createNote(note));
    constexpr int perThread = 40;
    const auto appendMarks = [this, &note](QChar mark) {
        // The results are not awaited here, so the read after the joins relies on running behind
        // the 80 edits already handed in.
        for (int i = 0; i < perThread; ++i) {
            // Read, change and write in one turn: no other edit can fall between.
            database->modifyNote(note.id, [mark](NoteRecord &r) { r.body += mark; });
        }
    };
    std::thread first(appendMarks, QLatin1Char('a'));
    std::thread second(appendMarks, QLatin1Char('b'));
    first.join();
    second.join();
    const QString body = TestAwait::run(database->note(note.id))->body;
    // Had two edits read the same old body, one mark would be lost and the size would fall below
    // 80.
    EXPECT_EQ(body.size(), 2 * perThread);
    EXPECT_EQ(body.count(QLatin1Char('a')), perThread);
    EXPECT_FALSE(TestAwait::run(database->isExecutingOnMainThread()));
}

TEST_F(DatabaseTest, WithoutASinkEveryWriteStillHappens)
{
    // Neither an index nor a clock is passed, unlike the fixture's own database.
    Database plain(Store::makeInMemoryContainer());
    NoteRecord note;
    note.title = QStringLiteral("t");
    TestAwait::run(plain.createNote(note));
    TestAwait::run(plain.modifyNote(note.id, [](NoteRecord &r) { r.title = QStringLiteral("u"); }));
    EXPECT_EQ(TestAwait::run(plain.note(note.id))->title, QStringLiteral("u"));

    MeetingRecord meeting;
    TestAwait::run(plain.createMeeting(meeting));
    MeetingSegmentRecord segment;
    segment.meetingID = meeting.id;
    segment.text = QStringLiteral("raz");
    TestAwait::run(plain.appendSegment(segment));
    segment.text = QStringLiteral("dwa");
    // Replacing the track drops "raz" and leaves "dwa" as the meeting's one segment, which the
    // search below finds.
    TestAwait::run(plain.replaceSegments(meeting.id, MeetingTrack::me, {segment}));
    EXPECT_EQ(TestAwait::run(plain.meetings(QStringLiteral("dwa"), 5)).size(), 1);
    // The recording status is what makes the next call count this meeting as interrupted.
    TestAwait::run(plain.modifyMeeting(
        meeting.id, [](MeetingRecord &r) { r.status = MeetingStatus::recording; }));
    EXPECT_EQ(
        TestAwait::run(plain.markInterruptedMeetings([](const QUuid &) { return 0.0; },
                                                     [](const QList<MeetingSegmentRecord> &all) {
                                                         MeetingSegmentRecord echo = all.front();
                                                         echo.isEcho = true;
                                                         return QList<MeetingSegmentRecord>{echo};
                                                     }))
            .interrupted.size(),
        1);
    // The callback marked the segment as an echo, and echoes are left out of the search, so the
    // same query now finds nothing.
    EXPECT_TRUE(TestAwait::run(plain.meetings(QStringLiteral("dwa"), 5)).isEmpty());
    TestAwait::run(plain.deleteMeeting(meeting.id));
    EXPECT_EQ(TestAwait::run(plain.deleteNote(note.id)), std::nullopt);
    EXPECT_EQ(TestAwait::run(plain.searchIndexCounts()), SearchIndexCounts{});
    // The fixture's index belongs to another database and must have heard nothing of this.
    EXPECT_TRUE(index->take().isEmpty());
}

} // namespace
