/*
 * Checks how writes to a meeting's segments keep four derived things in step: the meeting's folded
 * search text, its update stamp, the calls sent to the search index and the kept count of spoken
 * segments. The tests write through `database`, then read the rows back and drain the index with
 * take(), so a count of calls covers the writes since the last drain. The clock moves only when a
 * test advances it, which is how an unwanted restamp is told from none. Echoes run through all of
 * it: they are stored and read like other segments but stay out of the search text and the count.
 */
#include "MeetingFixture.h"
#include "support/Await.h"

#include <algorithm>
#include <functional>

namespace {

class SegmentStoreTest : public MeetingFixture
{
protected:
    void SetUp() override
    {
        TestAwait::run(database->createMeeting(m));
        // Creating the meeting is itself reported to the index; draining here lets the tests count
        // from zero.
        index->take();
    }
    const MeetingRecord m = meeting(QStringLiteral("m"), at(2));
};

TEST_F(SegmentStoreTest, AppendingGrowsTheSearchTextExceptForEchoes)
{
    MeetingSegmentRecord dom = segment(m.id, QStringLiteral("Dom"), 0);
    dom.words = {{QStringLiteral("Dom"), 0, 0.5}};
    dom.speaker = QStringLiteral("S1");
    TestAwait::run(database->appendSegment(dom));
    clock.advance(5);
    TestAwait::run(
        database->appendSegment(segment(m.id, QStringLiteral("Łódź"), 1, MeetingTrack::them)));
    // Each append adds a space and the folded text, hence the leading space: "Dom" gives " dom",
    // then "Łódź" gives " lodz", with case and diacritics gone.
    EXPECT_EQ(searchText(m.id), QStringLiteral(" dom lodz"));
    const qint64 stamp = updatedAt(m.id);
    EXPECT_EQ(stamp, clock.now().toMSecsSinceEpoch());
    ASSERT_EQ(index->take().size(), 2);

    // The clock moves first, so a restamp by the echo would give a value other than `stamp`.
    clock.advance(5);
    MeetingSegmentRecord echo = segment(m.id, QStringLiteral("echo"), 2);
    echo.isEcho = true;
    TestAwait::run(database->appendSegment(echo));
    EXPECT_EQ(searchText(m.id), QStringLiteral(" dom lodz"));
    EXPECT_EQ(updatedAt(m.id), stamp);
    EXPECT_TRUE(index->take().isEmpty());
    // dom starts at 0 and so is read first; comparing the whole record also shows that its words
    // and speaker were stored. The size of 3 shows that the echo has a row despite leaving no
    // other trace.
    EXPECT_EQ(TestAwait::run(database->segments(m.id)).front(), dom);
    EXPECT_EQ(TestAwait::run(database->segments(m.id)).size(), 3);

    // A segment of a meeting that does not exist is kept and still indexed.
    const MeetingSegmentRecord stray = segment(QUuid::createUuid(), QStringLiteral("x"), 0);
    TestAwait::run(database->appendSegment(stray));
    EXPECT_EQ(TestAwait::run(database->segments(stray.meetingID)),
              QList<MeetingSegmentRecord>{stray});
    EXPECT_EQ(index->take().size(), 1);
}

TEST_F(SegmentStoreTest, UpdatesRebuildAndIndexOnlyWhatTheyMust)
{
    const MeetingSegmentRecord a = segment(m.id, QStringLiteral("raz"), 0);
    const MeetingSegmentRecord b = segment(m.id, QStringLiteral("dwa"), 1);
    TestAwait::run(database->appendSegment(a));
    TestAwait::run(database->appendSegment(b));
    index->take();

    // Changing the speaker or the end touches neither derived text nor index content. A new start
    // must reach the index but leaves the search text as it was, because 0.5 still sorts b after a
    // at 0. New text or an echo mark changes both and restamps the meeting.
    const struct
    {
        const char *what;
        std::function<void(MeetingSegmentRecord &)> edit;
        const char *searchText;
        bool restamped;
        bool indexed;
    } cases[] = {
        {"speaker", [](auto &s) { s.speaker = QStringLiteral("S2"); }, " raz dwa", false, false},
        {"end", [](auto &s) { s.end = 9; }, " raz dwa", false, false},
        {"start", [](auto &s) { s.start = 0.5; }, " raz dwa", false, true},
        {"text", [](auto &s) { s.text = QStringLiteral("TRZY"); }, " raz trzy", true, true},
        {"echo", [](auto &s) { s.isEcho = true; }, " raz", true, true},
    };
    // Edits accumulate, so the order of the cases matters: the echo case, for example, runs on a
    // segment that already has start 0.5 and text "TRZY".
    MeetingSegmentRecord current = b;
    for (const auto &c : cases) {
        clock.advance(5);
        const qint64 before = updatedAt(m.id);
        c.edit(current);
        // The copy carries a meeting id that no row has. Reading back `current`, which still has
        // m's id, shows that an update does not move a segment to another meeting.
        MeetingSegmentRecord sent = current;
        sent.meetingID = QUuid::createUuid(); // the row's meeting counts
        TestAwait::run(database->updateSegments({sent}));
        EXPECT_EQ(searchText(m.id), QString::fromUtf8(c.searchText)) << c.what;
        EXPECT_EQ(updatedAt(m.id) != before, c.restamped) << c.what;
        EXPECT_EQ(TestAwait::run(database->segments(QList<QUuid>{b.id})).front(), current)
            << c.what;
        const auto calls = index->take();
        // An update with nothing to index still makes its one call, with an empty list. In the
        // echo case the list holds the segment with its mark set, which tells the index about the
        // change.
        ASSERT_EQ(calls.size(), 1) << c.what;
        const auto &segments = std::get<RecordingIndex::IndexSegments>(calls[0]).segments;
        EXPECT_EQ(segments,
                  c.indexed ? QList<MeetingSegmentRecord>{current} : QList<MeetingSegmentRecord>{})
            << c.what;
    }
}

TEST_F(SegmentStoreTest, UpdateEdgeCases)
{
    const MeetingSegmentRecord a = segment(m.id, QStringLiteral("raz"), 0);
    TestAwait::run(database->appendSegment(a));
    index->take();

    // An empty update returns without any call to the index, unlike the next one, which names a
    // segment that is not stored: that one inserts no row but still sends an empty IndexSegments.
    TestAwait::run(database->updateSegments({}));
    EXPECT_TRUE(index->take().isEmpty());

    TestAwait::run(database->updateSegments({segment(m.id, QStringLiteral("ghost"), 0)}));
    EXPECT_EQ(countRows("SELECT count(*) FROM meeting_segments"), 1);
    auto calls = index->take();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(std::get<RecordingIndex::IndexSegments>(calls[0]).segments.isEmpty());

    // Two records for the same row in one update are applied in list order, so the later one wins
    // both in the row and in the search text.
    MeetingSegmentRecord first = a;
    first.text = QStringLiteral("pierwszy");
    MeetingSegmentRecord later = a;
    later.text = QStringLiteral("drugi");
    TestAwait::run(database->updateSegments({first, later}));
    EXPECT_EQ(TestAwait::run(database->segments(m.id)).front().text, QStringLiteral("drugi"));
    EXPECT_EQ(searchText(m.id), QStringLiteral(" drugi"));
}

TEST_F(SegmentStoreTest, ReplacingATrackSkipsForeignRecordsAndReindexes)
{
    TestAwait::run(database->appendSegment(segment(m.id, QStringLiteral("ja"), 0)));
    TestAwait::run(
        database->appendSegment(segment(m.id, QStringLiteral("oni"), 1, MeetingTrack::them)));
    index->take();

    const MeetingSegmentRecord fresh = segment(m.id, QStringLiteral("nowy"), 2);
    // Of the three records only `fresh` is stored: the first is on the other track and the second
    // belongs to another meeting. "oni" starts at 1 and "nowy" at 2, which gives the order read
    // back.
    TestAwait::run(database->replaceSegments(
        m.id, MeetingTrack::me,
        {segment(m.id, QStringLiteral("obcy"), 0, MeetingTrack::them),
         segment(QUuid::createUuid(), QStringLiteral("inny"), 0), fresh}));
    EXPECT_EQ(texts(TestAwait::run(database->segments(m.id))),
              (QList<QString>{QStringLiteral("oni"), QStringLiteral("nowy")}));
    EXPECT_EQ(searchText(m.id), QStringLiteral(" oni nowy"));

    // An empty list is a valid replacement and clears the track, leaving the other one alone.
    TestAwait::run(database->replaceSegments(m.id, MeetingTrack::me, {}));
    EXPECT_EQ(searchText(m.id), QStringLiteral(" oni"));
    const auto calls = index->take();
    // One call for each replacement. An IndexMeeting carries the meeting with all the segments it
    // has left, not just those of the replaced track.
    ASSERT_EQ(calls.size(), 2);
    const auto &last = std::get<RecordingIndex::IndexMeeting>(calls[1]);
    EXPECT_EQ(last.meeting.id, m.id);
    EXPECT_EQ(texts(last.segments), QList<QString>{QStringLiteral("oni")});
}

TEST_F(SegmentStoreTest, RestoringTheOriginalTranscript)
{
    TestAwait::run(database->modifyMeeting(
        m.id, [](MeetingRecord &r) { r.transcriptAIModel = QStringLiteral("ai"); }));
    TestAwait::run(database->appendSegment(segment(m.id, QStringLiteral("poprawiony"), 0)));
    index->take();

    // No segment has an original text yet, so the result is 0 restored. The model name is cleared
    // all the same, but without a new stamp or an index call, since no searchable text changed.
    clock.advance(5);
    const qint64 stamp = updatedAt(m.id);
    EXPECT_EQ(TestAwait::run(database->restoreOriginalTranscript(m.id)), 0);
    EXPECT_EQ(TestAwait::run(database->meeting(m.id))->transcriptAIModel, std::nullopt);
    EXPECT_EQ(updatedAt(m.id), stamp);
    EXPECT_TRUE(index->take().isEmpty());

    // Storing an original text gives the second restore something to do. It returns 1, moves that
    // text into `text`, clears originalText and rebuilds the search text, and the index gets the
    // whole meeting in a single call.
    MeetingSegmentRecord corrected = TestAwait::run(database->segments(m.id)).front();
    corrected.originalText = QStringLiteral("Pierwotny");
    TestAwait::run(database->updateSegments({corrected}));
    index->take();
    EXPECT_EQ(TestAwait::run(database->restoreOriginalTranscript(m.id)), 1);
    const MeetingSegmentRecord restored = TestAwait::run(database->segments(m.id)).front();
    EXPECT_EQ(restored.text, QStringLiteral("Pierwotny"));
    EXPECT_EQ(restored.originalText, std::nullopt);
    EXPECT_EQ(searchText(m.id), QStringLiteral(" pierwotny"));
    const auto calls = index->take();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(std::holds_alternative<RecordingIndex::IndexMeeting>(calls[0]));
}

TEST_F(SegmentStoreTest, HitSegmentsAreReadWithoutWordsOrOriginalText)
{
    MeetingSegmentRecord spoken =
        segment(m.id, QStringLiteral("Budżet rośnie"), 4.5, MeetingTrack::them);
    spoken.end = 9.25;
    spoken.words = {{QStringLiteral("Budżet"), 4.5, 5}};
    spoken.speaker = QStringLiteral("S2");
    spoken.originalText = QStringLiteral("Budrzet rośnie");
    MeetingSegmentRecord echo = segment(m.id, QStringLiteral("echo"), 1);
    echo.isEcho = true;
    for (const auto &s : {spoken, echo}) {
        TestAwait::run(database->appendSegment(s));
    }

    // What the read should give for the spoken segment: all its fields but the two left out, which
    // come back empty rather than as stored.
    MeetingSegmentRecord shown = spoken;
    shown.words.clear();
    shown.originalText.reset();
    QList<MeetingSegmentRecord> read = TestAwait::run(
        database->shownSegments(QList<QUuid>{echo.id, QUuid::createUuid(), spoken.id}));
    // Sorting by start (echo 1, spoken 4.5) keeps the check independent of the order in which
    // shownSegments returns its rows. The unknown id adds nothing, and the echo is returned like
    // any other segment asked for.
    std::sort(read.begin(), read.end(),
              [](const auto &a, const auto &b) { return a.start < b.start; });
    EXPECT_EQ(read, (QList<MeetingSegmentRecord>{echo, shown}));
    EXPECT_TRUE(TestAwait::run(database->shownSegments(QList<QUuid>{})).isEmpty());
}

TEST_F(SegmentStoreTest, ReadOrderCountsAndReindexing)
{
    const MeetingSegmentRecord late = segment(m.id, QStringLiteral("c"), 5);
    const MeetingSegmentRecord them = segment(m.id, QStringLiteral("b"), 1, MeetingTrack::them);
    const MeetingSegmentRecord me = segment(m.id, QStringLiteral("a"), 1);
    MeetingSegmentRecord echo = segment(m.id, QStringLiteral("e"), 7);
    echo.isEcho = true;
    // Appended out of order on purpose of the read below: rows come back by start, and at the
    // equal start of 1 the `me` track precedes `them`. Reading by ids sorts the same way and skips
    // unknown ids.
    for (const auto &s : {late, them, me, echo}) {
        TestAwait::run(database->appendSegment(s));
    }
    EXPECT_EQ(texts(TestAwait::run(database->segments(m.id))),
              (QList<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                              QStringLiteral("e")}));
    EXPECT_EQ(texts(TestAwait::run(
                  database->segments(QList<QUuid>{late.id, me.id, QUuid::createUuid()}))),
              (QList<QString>{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_TRUE(TestAwait::run(database->segments(QList<QUuid>{})).isEmpty());
    TestAwait::run(database->createNote(NoteRecord{}));
    // One meeting, three spoken segments out of four stored, and one note.
    EXPECT_EQ(TestAwait::run(database->searchIndexCounts()), (SearchIndexCounts{1, 3, 1}));

    // The count is kept as segments are written: each kind of write keeps it
    // equal to the spoken segments the store holds.
    const auto spoken = [this] {
        qint64 count = 0;
        for (const MeetingSegmentRecord &each : TestAwait::run(database->segments(m.id))) {
            count += each.isEcho ? 0 : 1;
        }
        return count;
    };
    MeetingSegmentRecord heard = echo;
    heard.isEcho = false;
    MeetingSegmentRecord echoed = late;
    echoed.isEcho = true;
    MeetingSegmentRecord retold = them;
    retold.text = QStringLiteral("bb");
    // Starting from 3, the expected count goes to 4 when the echo becomes spoken, to 3 when `late`
    // becomes an echo while `them` only changes its text, and to 2 when the `me` track, now
    // holding three segments, is replaced by one.
    const std::function<void()> writes[] = {
        [&] { TestAwait::run(database->updateSegments({heard})); },
        [&] {
            TestAwait::run(database->updateSegments({echoed, retold}));
        },
        [&] {
            TestAwait::run(database->replaceSegments(m.id, MeetingTrack::me,
                                                     {segment(m.id, QStringLiteral("nowy"), 9)}));
        },
    };
    for (const auto &write : writes) {
        write();
        EXPECT_EQ(TestAwait::run(database->searchIndexCounts()).segments, spoken());
    }

    // Reindexing writes to the index passed in, not to the fixture's. For a stored meeting it
    // sends the meeting with its two segments; once the meeting is deleted, the same call sends a
    // removal instead, so a stale entry can be taken out.
    auto target = std::make_shared<RecordingIndex>();
    TestAwait::run(database->reindexMeeting(m.id, target));
    TestAwait::run(database->deleteMeeting(m.id));
    TestAwait::run(database->reindexMeeting(m.id, target));
    const auto calls = target->take();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(std::get<RecordingIndex::IndexMeeting>(calls[0]).segments.size(), 2);
    EXPECT_EQ(std::get<RecordingIndex::RemoveMeeting>(calls[1]).id, m.id);
    EXPECT_EQ(TestAwait::run(database->searchIndexCounts()), (SearchIndexCounts{0, 0, 1}));
}

// A store the application has not opened since its update (the version
// before the kept count) is still read by a reader, which counts instead;
// opened for writing it gains the count.
TEST_F(SegmentStoreTest, AStoreFromBeforeTheKeptCountIsReadAndThenUpdated)
{
    TestAwait::run(database->appendSegment(segment(m.id, QStringLiteral("raz"), 0)));
    MeetingSegmentRecord echo = segment(m.id, QStringLiteral("echo"), 1);
    echo.isEcho = true;
    TestAwait::run(database->appendSegment(echo));
    TestAwait::run(database->appendSegment(segment(m.id, QStringLiteral("dwa"), 2)));
    // The store is closed before its schema is altered. Dropping the count's table and triggers
    // and setting user_version to 1 leaves the shape that the reader and the later open() have to
    // cope with.
    database.reset();
    peek()->execute("DROP TRIGGER segments_counted_in; DROP TRIGGER segments_counted_out;"
                    " DROP TRIGGER segments_counted_again; DROP TABLE segment_counts;"
                    " PRAGMA user_version = 1;");

    {
        // Two of the three segments are spoken, so the reader must arrive at 2 by leaving out the
        // echo. The block closes it before the version is checked: still 1, so reading has not
        // updated the store.
        Database reader(Store::openReadOnlyContainer(storePath()));
        EXPECT_EQ(TestAwait::run(reader.searchIndexCounts()), (SearchIndexCounts{1, 2, 0}));
        EXPECT_EQ(TestAwait::run(reader.segments(m.id)).size(), 3);
    }
    EXPECT_EQ(peek()->queryInteger("PRAGMA user_version"), 1);

    // Opening for writing raises the version, and the new count has to take in the rows already
    // there: it is 2 at once, with no segment written since.
    open();
    EXPECT_EQ(peek()->queryInteger("PRAGMA user_version"), Store::schemaVersion);
    EXPECT_EQ(TestAwait::run(database->searchIndexCounts()), (SearchIndexCounts{1, 2, 0}));
}

} // namespace
