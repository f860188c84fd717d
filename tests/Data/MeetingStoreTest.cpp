/*
 * Drives the meeting side of the database through its asynchronous calls, with TestAwait::run
 * blocking until each result is there. A test stores records, reads them back by another route and
 * compares whole records or lists of ids, so order counts as much as content. Some tests also look
 * at the raw rows through peek() or count them. The store reports its search index work to index,
 * and take() both returns and empties that list, so a test that cares only about later calls
 * drains it after its setup. Time moves only through clock.advance, which lets stamps be compared
 * exactly.
 */
#include "MeetingFixture.h"
#include "support/Await.h"

namespace {

class MeetingStoreTest : public MeetingFixture
{
protected:
    QList<QUuid> ids(const QList<MeetingRecord> &records)
    {
        // Order and repeats are kept, because the list and lookup tests check both.
        QList<QUuid> result;
        for (const auto &r : records) {
            result.append(r.id);
        }
        return result;
    }

    // A meeting with every field away from its default.
    MeetingRecord everyField()
    {
        // A field that the insert or the read forgets comes back as its default and breaks the
        // whole-record comparison, so a new field of the record needs a value here too.
        MeetingRecord m = meeting(QStringLiteral("Spotkanie w Łodzi"), at(2));
        m.status = MeetingStatus::completed;
        // The fractions used here (.5 and .25) are exact in binary, so plain equality holds after
        // a round trip through the store.
        m.duration = 1830.5;
        m.appName = QStringLiteral("Zoom");
        m.notes = QStringLiteral("notatki");
        m.noteLines = {{QUuid::createUuid(), QStringLiteral("linia"), 12.25}};
        m.summary = QStringLiteral("# Podsumowanie");
        m.summaryTemplateID = QStringLiteral("t");
        m.summaryModel = QStringLiteral("sm");
        m.summaryError = QStringLiteral("se");
        m.speakerNames = {{QStringLiteral("S1"), QStringLiteral("Ala")}};
        // False is the telling value: a record from meeting() has its audio flag set, as the
        // retention query below relies on.
        m.hasAudio = false;
        m.interruptions = {60, 120.5};
        m.transcriptModel = QStringLiteral("tm");
        m.transcriptAIModel = QStringLiteral("tai");
        m.transcriptError = QStringLiteral("te");
        m.calendarEventID = QStringLiteral("ev");
        m.participants = {QStringLiteral("Ala"), QStringLiteral("Ola")};
        // The fourth member stays absent while the answer and model are present, so one question
        // covers both forms of an optional.
        m.questions = {{QUuid::createUuid(), QStringLiteral("Co?"), QStringLiteral("To."),
                        std::nullopt, QStringLiteral("m"), at(2, 13)}};
        return m;
    }
};

TEST_F(MeetingStoreTest, EveryFieldSurvivesCreateAndRead)
{
    const MeetingRecord m = everyField();
    TestAwait::run(database->createMeeting(m));

    EXPECT_EQ(TestAwait::run(database->meeting(m.id)), m);
    // The lookup by a list of ids is a separate call and has to return the same complete record as
    // the single read.
    EXPECT_EQ(TestAwait::run(database->meetings(QList<QUuid>{m.id})), QList<MeetingRecord>{m});
    EXPECT_EQ(TestAwait::run(database->meeting(QUuid::createUuid())), std::nullopt);
    // This text stays empty until a segment is appended. The title and notes are folded into a
    // column of their own.
    EXPECT_EQ(searchText(m.id), QString());
    const auto calls = index->take();
    ASSERT_EQ(calls.size(), 1);
    // std::get throws when the call is of another kind, so this line checks the kind as well as
    // the record.
    EXPECT_EQ(std::get<RecordingIndex::IndexTitleNotes>(calls[0]).meeting, m);
}

TEST_F(MeetingStoreTest, FoundMeetingsCarryOnlyWhatTheirRowsShow)
{
    const MeetingRecord m = everyField();
    TestAwait::run(database->createMeeting(m));

    // Fields not copied here, such as summary, participants and questions, must stay at their
    // defaults. everyField filled them all, so loading one of them by mistake breaks the equality.
    MeetingRecord shown;
    shown.id = m.id;
    shown.createdAt = m.createdAt;
    shown.title = m.title;
    shown.status = m.status;
    shown.duration = m.duration;
    shown.appName = m.appName;
    shown.notes = m.notes;
    shown.speakerNames = m.speakerNames;
    shown.hasAudio = m.hasAudio;
    // The unknown id comes first and is skipped without leaving a blank record in its place.
    EXPECT_EQ(TestAwait::run(database->shownMeetings(QList<QUuid>{QUuid::createUuid(), m.id})),
              QList<MeetingRecord>{shown});
    EXPECT_TRUE(TestAwait::run(database->shownMeetings(QList<QUuid>{})).isEmpty());
}

TEST_F(MeetingStoreTest, SearchMatchesTitleNotesOrTranscriptAsOneFoldedPhrase)
{
    const MeetingRecord titled = meeting(QStringLiteral("Spotkanie w Łodzi"), at(4));
    const MeetingRecord spoken = meeting(QStringLiteral("Inne"), at(3));
    const MeetingRecord ala = meeting(QString(), at(2));
    for (const auto &m : {titled, spoken, ala}) {
        TestAwait::run(database->createMeeting(m));
    }
    // This folds to "bylem w lodz" and the first title to "spotkanie w lodzi". The query folds to
    // "lodz", which is part of both, so one meeting is found by its speech and the other by its
    // title.
    TestAwait::run(database->appendSegment(segment(spoken.id, QStringLiteral("Byłem w Łódź"), 0)));
    TestAwait::run(database->appendSegment(segment(ala.id, QStringLiteral("ala i ma"), 0)));

    EXPECT_EQ(ids(TestAwait::run(database->meetings(QStringLiteral("ŁÓDŹ"), 10))),
              (QList<QUuid>{titled.id, spoken.id}));
    // The words are not searched one by one: "ala i ma" holds both, but not side by side.
    EXPECT_TRUE(TestAwait::run(database->meetings(QStringLiteral("ala ma"), 10)).isEmpty());
    // A query of white space alone filters nothing, so the limit of 2 simply keeps the newest two
    // of the three meetings.
    EXPECT_EQ(ids(TestAwait::run(database->meetings(QStringLiteral(" \n"), 2))),
              (QList<QUuid>{titled.id, spoken.id}));
    EXPECT_TRUE(TestAwait::run(database->meetings(QString(), 0)).isEmpty());
    // A negative limit has to mean no rows, not an unlimited list.
    EXPECT_TRUE(TestAwait::run(database->meetings(QString(), -1)).isEmpty());
}

TEST_F(MeetingStoreTest, ListsOrderTiesByIDAndRespectIntervals)
{
    MeetingRecord a = meeting(QStringLiteral("a"), at(3));
    MeetingRecord b = meeting(QStringLiteral("b"), at(3));
    // Both meetings share one creation time, so only the ids can order them. b is stored first,
    // which means insertion order would give the wrong answer.
    a.id = fixedID(1);
    b.id = fixedID(2);
    const MeetingRecord atStart = meeting(QStringLiteral("s"), at(2));
    const MeetingRecord atEnd = meeting(QStringLiteral("e"), at(4));
    for (const auto &m : {b, atEnd, a, atStart}) {
        TestAwait::run(database->createMeeting(m));
    }
    EXPECT_EQ(TestAwait::run(database->meetingIDs()),
              (QList<QUuid>{atEnd.id, a.id, b.id, atStart.id}));
    EXPECT_EQ(ids(TestAwait::run(database->meetings(QString(), 10))),
              (QList<QUuid>{atEnd.id, a.id, b.id, atStart.id}));
    // The interval includes its start and excludes its end: atStart is listed and atEnd is not.
    EXPECT_EQ(ids(TestAwait::run(database->meetings(DateInterval{at(2), at(4)}, 10))),
              (QList<QUuid>{a.id, b.id, atStart.id}));
    EXPECT_TRUE(TestAwait::run(database->meetings(DateInterval{at(2), at(4)}, 0)).isEmpty());
    // A lookup by ids follows the request, not the dates: b comes back twice, in both its places,
    // and the unknown id is skipped.
    EXPECT_EQ(ids(TestAwait::run(
                  database->meetings(QList<QUuid>{b.id, QUuid::createUuid(), a.id, b.id}))),
              (QList<QUuid>{b.id, a.id, b.id}));
    EXPECT_TRUE(TestAwait::run(database->meetings(QList<QUuid>{})).isEmpty());
}

TEST_F(MeetingStoreTest, ModifyStampsAndIndexesOnlyTitleOrNotes)
{
    const MeetingRecord m = meeting(QStringLiteral("Łódź"), at(2));
    TestAwait::run(database->createMeeting(m));
    index->take();
    {
        auto raw = peek();
        Sql::Statement select(*raw, "SELECT titleNotesSearchText FROM meetings");
        ASSERT_TRUE(select.step());
        // Title and notes are joined by a line break before storing, so empty notes still leave
        // the break at the end.
        EXPECT_EQ(select.text(0), QStringLiteral("lodz\n"));
    }
    const struct
    {
        const char *what;
        std::function<void(MeetingRecord &)> edit;
        bool indexed;
    } cases[] = {
        {"summary", [](MeetingRecord &r) { r.summary = QStringLiteral("AI"); }, false},
        {"status", [](MeetingRecord &r) { r.status = MeetingStatus::processing; }, false},
        {"nothing", [](MeetingRecord &) {}, false},
        {"title", [](MeetingRecord &r) { r.title = QStringLiteral("Nowy"); }, true},
        {"notes", [](MeetingRecord &r) { r.notes = QStringLiteral("n"); }, true},
        {"id",
         [](MeetingRecord &r) {
             // The store puts both values back, as the checks on stored show. With title and notes
             // unchanged, no index call follows either.
             r.id = QUuid::createUuid();
             r.createdAt = at(9);
         },
         false},
    };
    for (const auto &c : cases) {
        // Moving the clock before each edit makes every stamp new, so even the edit that changes
        // nothing is seen to stamp the row.
        clock.advance(5);
        const auto stored = TestAwait::run(database->modifyMeeting(m.id, c.edit));
        ASSERT_TRUE(stored) << c.what;
        EXPECT_EQ(stored->id, m.id);
        EXPECT_EQ(stored->createdAt, m.createdAt);
        EXPECT_EQ(updatedAt(m.id), clock.now().toMSecsSinceEpoch()) << c.what;
        const auto calls = index->take();
        ASSERT_EQ(calls.size(), c.indexed ? 1 : 0) << c.what;
        if (c.indexed) {
            // The index receives the record as stored after the edit, not the one from before it.
            EXPECT_EQ(std::get<RecordingIndex::IndexTitleNotes>(calls[0]).meeting, *stored);
        }
    }
    // With no row to edit, the callback must not run at all, and the result is empty instead of a
    // new meeting.
    bool called = false;
    EXPECT_EQ(TestAwait::run(database->modifyMeeting(QUuid::createUuid(),
                                                     [&](MeetingRecord &) { called = true; })),
              std::nullopt);
    EXPECT_FALSE(called);
}

TEST_F(MeetingStoreTest, AudioFlagAndRetentionQuery)
{
    const MeetingRecord older = meeting(QStringLiteral("o"), at(2));
    const MeetingRecord boundary = meeting(QStringLiteral("b"), at(3));
    MeetingRecord silent = meeting(QStringLiteral("s"), at(1));
    silent.hasAudio = false;
    for (const auto &m : {older, boundary, silent}) {
        TestAwait::run(database->createMeeting(m));
    }
    // The cutoff itself is excluded, so boundary stays out. silent is older than both but has no
    // audio to remove.
    EXPECT_EQ(TestAwait::run(database->meetingsWithAudio(at(3))), QList<QUuid>{older.id});
    const qint64 stamp = updatedAt(older.id);
    // The clock moves on so that a new stamp would differ from the saved one: clearing the audio
    // flag must leave updatedAt alone.
    clock.advance(5);
    // An empty list and an unknown id are accepted and change nothing.
    TestAwait::run(database->setMeetingAudioRemoved({}));
    TestAwait::run(database->setMeetingAudioRemoved({QUuid::createUuid()}));
    TestAwait::run(database->setMeetingAudioRemoved({older.id}));
    EXPECT_TRUE(TestAwait::run(database->meetingsWithAudio(at(3))).isEmpty());
    EXPECT_FALSE(TestAwait::run(database->meeting(older.id))->hasAudio);
    EXPECT_EQ(updatedAt(older.id), stamp);
}

TEST_F(MeetingStoreTest, DeleteTakesTheSegmentsAndLeavesATombstone)
{
    const MeetingRecord m = meeting(QStringLiteral("m"), at(2));
    TestAwait::run(database->createMeeting(m));
    TestAwait::run(database->appendSegment(segment(m.id, QStringLiteral("raz"), 0)));
    // Segments can exist without a meeting row, and deleting by that id must still clear them.
    const QUuid orphan = QUuid::createUuid();
    TestAwait::run(database->appendSegment(segment(orphan, QStringLiteral("dwa"), 0)));
    index->take();

    TestAwait::run(database->deleteMeeting(m.id));
    TestAwait::run(database->deleteMeeting(orphan));
    EXPECT_EQ(TestAwait::run(database->meeting(m.id)), std::nullopt);
    EXPECT_EQ(countRows("SELECT count(*) FROM meeting_segments"), 0);
    // Two deletes leave one tombstone, yet both are reported to the index, in the order they were
    // made.
    EXPECT_EQ(countRows("SELECT count(*) FROM tombstones WHERE kind = 'meeting'"), 1);
    const auto calls = index->take();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(std::get<RecordingIndex::RemoveMeeting>(calls[0]).id, m.id);
    EXPECT_EQ(std::get<RecordingIndex::RemoveMeeting>(calls[1]).id, orphan);
}

} // namespace
