#include "DatabaseFixture.h"

#include <thread>

namespace {

TEST_F(DatabaseTest, OperationsFromManyThreadsRunOneAtATimeOffTheMainThread)
{
    NoteRecord note;
    await(database->createNote(note));
    constexpr int perThread = 40;
    const auto appendMarks = [this, &note](QChar mark) {
        for (int i = 0; i < perThread; ++i) {
            // Read, change and write in one turn: no other edit can fall between.
            database->modifyNote(note.id, [mark](NoteRecord &r) { r.body += mark; });
        }
    };
    std::thread first(appendMarks, QLatin1Char('a'));
    std::thread second(appendMarks, QLatin1Char('b'));
    first.join();
    second.join();
    const QString body = await(database->note(note.id))->body;
    EXPECT_EQ(body.size(), 2 * perThread);
    EXPECT_EQ(body.count(QLatin1Char('a')), perThread);
    EXPECT_FALSE(await(database->isExecutingOnMainThread()));
}

TEST_F(DatabaseTest, WithoutASinkEveryWriteStillHappens)
{
    Database plain(Store::makeInMemoryContainer());
    NoteRecord note;
    note.title = QStringLiteral("t");
    await(plain.createNote(note));
    await(plain.modifyNote(note.id, [](NoteRecord &r) { r.title = QStringLiteral("u"); }));
    EXPECT_EQ(await(plain.note(note.id))->title, QStringLiteral("u"));

    MeetingRecord meeting;
    await(plain.createMeeting(meeting));
    MeetingSegmentRecord segment;
    segment.meetingID = meeting.id;
    segment.text = QStringLiteral("raz");
    await(plain.appendSegment(segment));
    segment.text = QStringLiteral("dwa");
    await(plain.replaceSegments(meeting.id, MeetingTrack::me, {segment}));
    EXPECT_EQ(await(plain.meetings(QStringLiteral("dwa"), 5)).size(), 1);
    await(plain.modifyMeeting(meeting.id,
                              [](MeetingRecord &r) { r.status = MeetingStatus::recording; }));
    EXPECT_EQ(await(plain.markInterruptedMeetings([](const QUuid &) { return 0.0; },
                                                  [](const QList<MeetingSegmentRecord> &all) {
                                                      MeetingSegmentRecord echo = all.front();
                                                      echo.isEcho = true;
                                                      return QList<MeetingSegmentRecord>{echo};
                                                  }))
                  .interrupted.size(),
              1);
    EXPECT_TRUE(await(plain.meetings(QStringLiteral("dwa"), 5)).isEmpty());
    await(plain.deleteMeeting(meeting.id));
    EXPECT_EQ(await(plain.deleteNote(note.id)), std::nullopt);
    EXPECT_EQ(await(plain.searchIndexCounts()), SearchIndexCounts{});
    EXPECT_TRUE(index->take().isEmpty());
}

} // namespace
