/*
 * Checks what markInterruptedMeetings does with meetings left open in the store. Those still
 * recording become interrupted, with their duration raised where needed and echo marks applied;
 * those processing are left untouched and reported as resumable. left() stores a meeting in a
 * given state, and settle() runs the recovery with a fixed recorded length and a chosen echo
 * marker. The callback counts its calls in lengthCalls, so tests can tell which meetings were
 * measured.
 */
#include "MeetingFixture.h"
#include "support/Await.h"

#include <atomic>

namespace {

class SettlingTest : public MeetingFixture
{
protected:
    MeetingRecord left(MeetingStatus status, QDateTime createdAt, double duration = 0)
    {
        MeetingRecord m = meeting(QStringLiteral("m"), createdAt);
        m.status = status;
        m.duration = duration;
        TestAwait::run(database->createMeeting(m));
        return m;
    }
    // The length stands in for the recorded seconds of whichever meeting is asked about. The
    // marker receives a meeting's segments and returns those it changed; the default returns none,
    // so nothing is rewritten.
    MeetingRecovery settle(double length = 0, Database::EchoMarker marker = nothingChanges)
    {
        const auto recovery = TestAwait::run(database->markInterruptedMeetings(
            [this, length](const QUuid &) {
                ++lengthCalls;
                return length;
            },
            marker));
        return recovery;
    }
    static QList<MeetingSegmentRecord> nothingChanges(const QList<MeetingSegmentRecord> &)
    {
        return {};
    }
    // Atomic, so the length callback may count from whichever thread runs it.
    std::atomic<int> lengthCalls = 0;
};

TEST_F(SettlingTest, RecordedLengthNeverShrinksTheDuration)
{
    const struct
    {
        double trackSeconds;
        double expected;
    } cases[] = {{128, 130.5}, {140, 140}, {0, 130.5}};
    // The result is the largest of the stored 120, the track length and the last segment's end of
    // 130.5: a track of 128 gives 130.5, one of 140 gives 140. Meetings from earlier passes are
    // already interrupted, so each pass settles just its own.
    for (const auto &c : cases) {
        const MeetingRecord m = left(MeetingStatus::recording, at(2), 120);
        MeetingSegmentRecord s = segment(m.id, QStringLiteral("x"), 100);
        s.end = 130.5;
        TestAwait::run(database->appendSegment(s));
        const MeetingRecovery recovery = settle(c.trackSeconds);
        EXPECT_EQ(recovery.interrupted, QList<QUuid>{m.id});
        const auto settled = TestAwait::run(database->meeting(m.id));
        EXPECT_EQ(settled->status, MeetingStatus::interrupted);
        EXPECT_DOUBLE_EQ(settled->duration, c.expected) << c.trackSeconds;
    }
}

TEST_F(SettlingTest, AMeetingWithNothingToMarkIsNeitherRebuiltNorReindexed)
{
    const MeetingRecord m = left(MeetingStatus::recording, at(2), 50);
    index->take();
    const qint64 stamp = updatedAt(m.id);
    clock.advance(60);
    // A length of 0 must not overwrite the stored 50. The clock has moved, so an unchanged stamp
    // shows that the meeting was not rebuilt.
    settle(0);
    EXPECT_EQ(TestAwait::run(database->meeting(m.id))->duration, 50);
    EXPECT_EQ(updatedAt(m.id), stamp);
    EXPECT_TRUE(index->take().isEmpty());
}

TEST_F(SettlingTest, EchoMarksAreStoredRebuiltAndReindexed)
{
    const MeetingRecord m = left(MeetingStatus::recording, at(2));
    const MeetingSegmentRecord mine = segment(m.id, QStringLiteral("hello there"), 0);
    const MeetingSegmentRecord theirs =
        segment(m.id, QStringLiteral("Hello"), 0, MeetingTrack::them);
    TestAwait::run(database->appendSegment(mine));
    TestAwait::run(database->appendSegment(theirs));
    index->take();
    clock.advance(60);

    QList<MeetingSegmentRecord> seen;
    // Both segments start at 0 and `me` comes first, so front() is `mine`. Only the shortened copy
    // is returned, and "Hello", absent from the result, has to stay as it was.
    settle(0, [&seen](const QList<MeetingSegmentRecord> &all) {
        seen = all;
        MeetingSegmentRecord cut = all.front();
        cut.text = QStringLiteral("there");
        return QList<MeetingSegmentRecord>{cut};
    });
    EXPECT_EQ(seen, (QList<MeetingSegmentRecord>{mine, theirs}));
    EXPECT_EQ(texts(TestAwait::run(database->segments(m.id))),
              (QList<QString>{QStringLiteral("there"), QStringLiteral("Hello")}));
    EXPECT_EQ(searchText(m.id), QStringLiteral(" there hello"));
    EXPECT_EQ(updatedAt(m.id), clock.now().toMSecsSinceEpoch());
    const auto calls = index->take();
    // One call covers both the new text and the new state: the meeting it carries is already
    // interrupted.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(std::get<RecordingIndex::IndexMeeting>(calls[0]).meeting.status,
              MeetingStatus::interrupted);
}

TEST_F(SettlingTest, MeetingsLeftProcessingStayProcessingUntilResumed)
{
    const MeetingRecord processing = left(MeetingStatus::processing, at(2), 30);
    TestAwait::run(database->appendSegment(segment(processing.id, QStringLiteral("tekst"), 0)));
    const auto before = TestAwait::run(database->meeting(processing.id));
    const qint64 stamp = updatedAt(processing.id);
    index->take();
    clock.advance(60);

    // The second pass shows that reporting a meeting as resumable does not use it up. The 99
    // seconds would raise the duration of 30 if they were applied, but the length is not even
    // asked for.
    for (int launch = 0; launch < 2; ++launch) {
        const MeetingRecovery recovery = settle(99);
        EXPECT_EQ(recovery.resumable, QList<QUuid>{processing.id}) << launch;
        EXPECT_TRUE(recovery.interrupted.isEmpty());
        EXPECT_EQ(TestAwait::run(database->meeting(processing.id)), before);
        EXPECT_EQ(updatedAt(processing.id), stamp);
        EXPECT_EQ(searchText(processing.id), QStringLiteral(" tekst"));
    }
    EXPECT_EQ(lengthCalls, 0);
    EXPECT_TRUE(index->take().isEmpty());
}

TEST_F(SettlingTest, OnlyOpenMeetingsAreSettledOldestFirst)
{
    EXPECT_EQ(settle(), MeetingRecovery{});
    // Stored newest first, so the expected order has to come from the creation times and not from
    // the order of insertion.
    const MeetingRecord newer = left(MeetingStatus::recording, at(3));
    const MeetingRecord older = left(MeetingStatus::recording, at(1));
    const MeetingRecord processingNewer = left(MeetingStatus::processing, at(4));
    const MeetingRecord processingOlder = left(MeetingStatus::processing, at(2));
    for (const MeetingStatus closed :
         {MeetingStatus::completed, MeetingStatus::interrupted, MeetingStatus::failed}) {
        left(closed, at(1));
    }
    const MeetingRecovery recovery = settle();
    EXPECT_EQ(recovery.interrupted, (QList<QUuid>{older.id, newer.id}));
    EXPECT_EQ(recovery.resumable, (QList<QUuid>{processingOlder.id, processingNewer.id}));
    // One call for each of the two recording meetings; the first settle(), on an empty store, made
    // none.
    EXPECT_EQ(lengthCalls, 2);
    // The two just settled and the one that was stored as interrupted.
    EXPECT_EQ(countRows("SELECT count(*) FROM meetings WHERE status = 'interrupted'"), 3);
}

} // namespace
