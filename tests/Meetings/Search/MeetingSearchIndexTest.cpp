/*
 * Tests a full-text index of meetings and notes through its public calls, and reads its rows by
 * SQL where hits alone would not tell enough. Small builders make the records, the index is fed
 * from them, and the outcome is read as hits or as rows. Work on one index runs in the order it
 * was queued, so waiting for a later query or withConnection() also waits for the writes before
 * it. Before a stored text changes or its owner is removed, it is handed over with replacing(),
 * except where a test is about leaving that out. The plain tests keep the index in memory; the
 * fixture's tests reopen, damage or replace a file.
 */
#include "Meetings/Search/MeetingSearchIndex.h"
#include "App/Base/AppPaths.h"

#include "Meetings/Search/SearchQuery.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <future>
#include <memory>

#include <gtest/gtest.h>

namespace {

// No id is set here: the tests use the one the record has on construction, and count on two
// records having different ones.
MeetingRecord meeting(const QString &title, const QString &notes = QString())
{
    MeetingRecord record;
    record.title = title;
    record.notes = notes;
    return record;
}

// Only the owner's id is taken, so a segment can be built for one meeting and then passed along
// with another, as the tests do on purpose.
MeetingSegmentRecord segment(const MeetingRecord &owner, const QString &text, double start,
                             bool echo = false, MeetingTrack track = MeetingTrack::me)
{
    MeetingSegmentRecord record;
    record.meetingID = owner.id;
    record.text = text;
    record.start = start;
    record.isEcho = echo;
    record.track = track;
    return record;
}

NoteRecord note(const QString &title, const QString &body)
{
    NoteRecord record;
    record.title = title;
    record.body = body;
    return record;
}

// The index's rows as "kind|key", sorted, for looking inside the index:
// an item's key is its kind and owner, a segment's its own id.
QStringList keyRows(MeetingSearchIndex &index)
{
    QStringList rows;
    index
        .withConnection([&rows](SQLiteConnection &db) {
            // A rowid packs two numbers: the low 20 bits are the slot, the rest the owner's
            // number. Rowid 3145729 is 3 * 1048576 + 1, so owner 3, slot 1. The joins are LEFT so
            // that a row whose owner or segment is gone would still be listed instead of dropping
            // out unseen.
            SQLiteStatement &statement = db.statement(QStringLiteral(
                "SELECT e.rowid & 1048575, o.id, s.id FROM entries e LEFT JOIN owners o ON "
                "o.number = e.rowid >> 20 LEFT JOIN segments s ON s.entry = e.rowid"));
            // The position in this list is the slot number: 0 is a meeting's title, 1 its notes, 2
            // a note's title, 3 its body. Slots from 4 up belong to segments, so the order here
            // must match the one the index writes.
            const QStringList items{
                "title|title:", "notes|notes:", "noteTitle|notetitle:", "noteBody|notebody:"};
            while (statement.step()) {
                const qint64 slot = statement.columnInt64(0);
                if (slot < items.size()) {
                    rows.append(items[slot] + statement.columnText(1));
                } else {
                    // Segment ids are stored as 16-byte blobs and turned back into text here, so
                    // that a test can compare them with AppPaths::idText() of its record.
                    rows.append(QStringLiteral("segment|") +
                                AppPaths::idText(QUuid::fromRfc4122(statement.columnBlob(2))));
                }
            }
        })
        .waitForFinished();
    // The query has no ORDER BY, so sorting makes the result comparable; expected lists must
    // therefore be written in alphabetical order, as in notes, segment, title.
    rows.sort();
    return rows;
}

// Which of `words` some row holds, as the trigram table matches them.
QStringList held(MeetingSearchIndex &index, const QStringList &words)
{
    QStringList found;
    index
        .withConnection([&](SQLiteConnection &db) {
            for (const QString &word : words) {
                SQLiteStatement &statement = db.statement(
                    QStringLiteral("SELECT count(*) FROM entries WHERE entries MATCH ?"));
                // The whole string goes in as one term, so "zolw budzet" has to stand in a row as
                // it is, space included, and not as two words anywhere in it.
                statement.bind(1, SearchQuery::match({word}, true));
                statement.step();
                if (statement.columnInt64(0) > 0) {
                    found.append(word);
                }
                // The connection owns the statement and hands out a reference. SQLite refuses to
                // bind to a statement that is still being stepped, so it is reset before the next
                // word.
                statement.reset();
            }
        })
        .waitForFinished();
    return found;
}

// What the store hands over before a write that replaces these texts.
ReplacedTexts replaced(std::initializer_list<std::tuple<ReplacedTexts::Kind, QUuid, QString>> texts)
{
    // The index has to be told the text a row was last made from. Callers pass the old value
    // before they change the record, or the value of the latest write if there were several.
    ReplacedTexts result;
    for (const auto &[kind, id, text] : texts) {
        result.insert(kind, id, text);
    }
    return result;
}

// Runs a query as typed text and waits for it. The two ways of finding nothing stay apart in the
// result: an empty list means the index answered and no row matched, while nullopt means it gave
// no answer. A query that yields no terms is passed on as an empty list of terms.
std::optional<QList<SearchHit>> hits(MeetingSearchIndex &index, const QString &query,
                                     bool all = true, int meetings = 10, int perMeeting = 2,
                                     std::optional<QList<QUuid>> within = std::nullopt)
{
    return QCoro::waitFor(index.meetingHits(SearchQuery::terms(query).value_or(QStringList{}), all,
                                            meetings, perMeeting, within));
}

TEST(MeetingSearchIndexTest, InMemoryIndexIsReadyAndEmpty)
{
    // Without a path the index lives in memory, and the second argument, read-only, is false. Such
    // an index is ready at once, unlike a new one on disk.
    MeetingSearchIndex index(std::nullopt, false);
    EXPECT_TRUE(index.isReady());
    EXPECT_EQ(hits(index, QStringLiteral("budżet")), std::optional(QList<SearchHit>{}));
}

TEST(MeetingSearchIndexTest, MeetingRowsFollowTheWrites)
{
    MeetingSearchIndex index(std::nullopt, false);
    const MeetingRecord m = meeting(QStringLiteral("Łąka"), QString());
    const MeetingRecord other = meeting(QStringLiteral("Inne"));
    const auto kept = segment(m, QStringLiteral("Żółw budżet"), 1);
    const auto echo = segment(m, QStringLiteral("echo"), 2, true);
    // Of the three segments only the first should get a row: the second is an echo and the third
    // names another meeting as its owner.
    index.indexMeeting(m, {kept, echo, segment(other, QStringLiteral("obce"), 3)});

    const QString id = AppPaths::idText(m.id);
    // The notes are empty and still have a row, so a meeting without echo or segments counts as
    // two rows, not one.
    EXPECT_EQ(keyRows(index),
              (QStringList{"notes|notes:" + id, "segment|" + AppPaths::idText(kept.id),
                           "title|title:" + id}));
    // The words are written without diacritics and in lower case, while the records hold "Łąka"
    // and "Żółw budżet": a match shows that texts are folded before they are stored.
    const QStringList words{"laka", "zolw budzet", "nowy", "obce", "echo"};
    EXPECT_EQ(held(index, words), (QStringList{"laka", "zolw budzet"}));

    // Marking the segment as echo drops its row; a title change keeps segments.
    auto echoed = kept;
    echoed.isEcho = true;
    index.indexSegments({echoed});
    auto renamed = m;
    renamed.title = QStringLiteral("Nowy");
    // Only the title is handed over, since the notes stay the same. "laka" must then be gone and
    // "nowy" found, with no trace of the old title left.
    index.replacing(replaced({{ReplacedTexts::Kind::meetingTitle, m.id, m.title}}));
    index.indexTitleNotes(renamed);
    EXPECT_EQ(held(index, words), (QStringList{"nowy"}));

    // Brings the segment's row back, so that the removal below has a title, notes and a segment to
    // take out.
    index.indexSegments({kept});
    // The title handed over is the renamed one, "Nowy", because that is what the row now holds;
    // m.title would be a text the index no longer has.
    index.replacing(replaced({{ReplacedTexts::Kind::meetingTitle, m.id, renamed.title},
                              {ReplacedTexts::Kind::meetingNotes, m.id, renamed.notes},
                              {ReplacedTexts::Kind::segment, kept.id, kept.text}}));
    index.removeMeeting(m.id);
    index.removeMeeting(QUuid::createUuid()); // nothing to remove, nothing fails
    EXPECT_TRUE(keyRows(index).isEmpty());
}

// A segment that turns up under another meeting before its first one is
// written again: the later write lands whole and the segment's hit is its
// newer one.
TEST(MeetingSearchIndexTest, ASegmentWrittenUnderAnotherMeetingTakesItsNewPlace)
{
    MeetingSearchIndex index(std::nullopt, false);
    const MeetingRecord first = meeting(QStringLiteral("Pierwsze"));
    const MeetingRecord second = meeting(QStringLiteral("Drugie"));
    auto moved = segment(first, QStringLiteral("wędrowny budżet"), 1);
    index.indexMeeting(first, {moved});
    // The same segment id now names another owner, while its row under the first meeting is still
    // in the index. The new start, 7 instead of 1, lets the hit show which of the two writes it
    // comes from.
    moved.meetingID = second.id;
    moved.start = 7;
    index.indexMeeting(second, {moved, segment(second, QStringLiteral("zostaje"), 2)});

    const auto found = hits(index, QStringLiteral("wędrowny"));
    ASSERT_TRUE(found.has_value());
    // One hit and not two: a segment has a single row, found by its own id, so the later write
    // must take the earlier row out.
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->first().meetingID, second.id);
    EXPECT_EQ(found->first().segmentID, std::optional(moved.id));
    EXPECT_EQ(found->first().start, 7);
    // The segment beside the moved one must be there too, which shows that the clash did not make
    // the index drop the rest of the write.
    const auto kept = hits(index, QStringLiteral("zostaje"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->size(), 1);
}

TEST(MeetingSearchIndexTest, NotesAreReplacedNotDuplicated)
{
    MeetingSearchIndex index(std::nullopt, false);
    NoteRecord n = note(QStringLiteral("Zakupy"), QStringLiteral("kawa i mleko"));
    index.indexNote(n);
    // The old body is handed over before n.body is overwritten. The title is written again
    // unchanged and needs no handing over.
    index.replacing(replaced({{ReplacedTexts::Kind::noteBody, n.id, n.body}}));
    n.body = QStringLiteral("herbata");
    index.indexNote(n);
    const QString id = AppPaths::idText(n.id);
    // Still two rows after two writes: the second took the place of the first.
    EXPECT_EQ(keyRows(index),
              (QStringList{"noteBody|notebody:" + id, "noteTitle|notetitle:" + id}));

    // A part of a word is enough, as the table matches by trigrams: "herbat" is contained in
    // "herbata".
    auto found = QCoro::waitFor(index.noteHits({QStringLiteral("herbat")}, true, 5));
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->first().noteID, n.id);
    // An empty list, not nullopt: the index still answers after the replacement, and the old body
    // can no longer be found.
    EXPECT_EQ(QCoro::waitFor(index.noteHits({QStringLiteral("kawa")}, true, 5)),
              std::optional(QList<NoteHit>{}));
    index.replacing(replaced({{ReplacedTexts::Kind::noteTitle, n.id, n.title},
                              {ReplacedTexts::Kind::noteBody, n.id, n.body}}));
    index.removeNote(n.id);
    EXPECT_TRUE(keyRows(index).isEmpty());
}

TEST(MeetingSearchIndexTest, AllTermsMustMeetInOneRow)
{
    MeetingSearchIndex index(std::nullopt, false);
    const MeetingRecord together = meeting(QStringLiteral("Budżet kampanii"));
    // Has one word in the title and the other in the notes. These are two rows, so a query for all
    // terms must not put them together into a hit.
    const MeetingRecord apart = meeting(QStringLiteral("Budżet"), QStringLiteral("kampania"));
    index.indexMeeting(together, {});
    index.indexMeeting(apart, {});
    const auto all = hits(index, QStringLiteral("budżet kampanii"), true);
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 1);
    EXPECT_EQ(all->first().meetingID, together.id);
    EXPECT_EQ(all->first().kind, SearchHit::Kind::title);

    // With all set to false one term in a row is enough, so the second meeting comes in as well.
    const auto any = hits(index, QStringLiteral("budżet kampanii"), false);
    QSet<QUuid> meetings;
    for (const SearchHit &hit : *any) {
        meetings.insert(hit.meetingID);
    }
    EXPECT_EQ(meetings, (QSet<QUuid>{together.id, apart.id}));
}

TEST(MeetingSearchIndexTest, SegmentsPerMeetingAreCappedAndNotesStayOut)
{
    MeetingSearchIndex index(std::nullopt, false);
    const MeetingRecord m = meeting(QStringLiteral("Przegląd"), QStringLiteral("budżet na jutro"));
    QList<MeetingSegmentRecord> segments;
    for (int i = 0; i < 30; ++i) {
        // The texts say "budżecie" while the query below is "budżet", which is not contained in
        // it. The hits depend on SearchQuery::terms() giving a term that both forms share.
        segments.append(segment(m, QStringLiteral("rozmowa o budżecie numer %1").arg(i), i, false,
                                MeetingTrack::them));
    }
    index.indexMeeting(m, segments);
    // Notes share the table with meetings, so this title matches the query too; meetingHits() has
    // to leave it out, which the check of meetingID in the loop confirms.
    index.indexNote(note(QStringLiteral("budżet domowy"), QString()));
    const auto found = hits(index, QStringLiteral("budżet"), true, 10, 2);
    ASSERT_TRUE(found.has_value());
    int segmentHits = 0;
    int notesHits = 0;
    for (const SearchHit &hit : *found) {
        EXPECT_EQ(hit.meetingID, m.id);
        if (hit.kind == SearchHit::Kind::segment) {
            ++segmentHits;
            EXPECT_EQ(hit.track, std::optional(MeetingTrack::them));
            EXPECT_TRUE(hit.segmentID.has_value());
        } else if (hit.kind == SearchHit::Kind::notes) {
            ++notesHits;
        }
    }
    // The limit of 2 per meeting counts segments only: 30 match, 2 are returned, and the hit in
    // the meeting's notes comes on top of them.
    EXPECT_EQ(segmentHits, 2);
    EXPECT_EQ(notesHits, 1);
}

TEST(MeetingSearchIndexTest, WithinRestrictsAndEmptyWithinGivesNothing)
{
    MeetingSearchIndex index(std::nullopt, false);
    const MeetingRecord a = meeting(QStringLiteral("plan kwartału"));
    const MeetingRecord b = meeting(QStringLiteral("plan roczny"));
    index.indexMeeting(a, {});
    index.indexMeeting(b, {});
    // Both titles match "plan", so it is the list alone that keeps the first meeting out.
    const auto found = hits(index, QStringLiteral("plan"), true, 10, 2, QList<QUuid>{b.id});
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->first().meetingID, b.id);
    // An empty list allows no meeting, whereas leaving the argument out allows them all. The
    // answer is nullopt and not an empty list, as it also is for a query too short for trigrams
    // ("ok" has two characters) and for a limit of 0 meetings.
    EXPECT_FALSE(hits(index, QStringLiteral("plan"), true, 10, 2, QList<QUuid>{}).has_value());
    EXPECT_FALSE(hits(index, QStringLiteral("ok")).has_value());
    EXPECT_FALSE(hits(index, QStringLiteral("plan"), true, 0).has_value());
}

TEST(MeetingSearchIndexTest, EqualScoresOrderByMeetingIdText)
{
    MeetingSearchIndex index(std::nullopt, false);
    QList<QUuid> ids;
    for (int i = 0; i < 4; ++i) {
        // The same title each time gives the same score, so only the tie-break can decide the
        // order.
        const MeetingRecord m = meeting(QStringLiteral("retro"));
        ids.append(m.id);
        index.indexMeeting(m, {});
    }
    // Sorted by the text of the ids, the order the index is expected to use, and not by QUuid's
    // own comparison, which may differ.
    std::sort(ids.begin(), ids.end(), [](const QUuid &x, const QUuid &y) {
        return AppPaths::idText(x) < AppPaths::idText(y);
    });
    // Three of four are asked for, so the tie-break must apply before the limit cuts: the meeting
    // left out has to be the one whose id comes last.
    const auto found = hits(index, QStringLiteral("retro"), true, 3);
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*found)[i].meetingID, ids[i]);
    }
}

// Long AND queries end early when their first terms meet in no row, and
// still find the rows that hold every term.
// Sets the flag it is given when the connection starts running any statement.
int raiseOnStatement(unsigned, void *flag, void *, void *)
{
    // SQLite passes back the pointer given to sqlite3_trace_v2(). The flag is atomic because it is
    // raised on the thread that runs the statement and read elsewhere in the query's path.
    static_cast<std::atomic<bool> *>(flag)->store(true);
    return 0;
}

TEST(MeetingSearchIndexTest, QueuedQueryNoLongerWantedIsSkippedAndTheWriteBesideItLands)
{
    MeetingSearchIndex index(std::nullopt, false);
    const MeetingRecord old = meeting(QStringLiteral("stary"));
    index.indexMeeting(old, {segment(old, QStringLiteral("budżet roczny"), 1)});
    std::promise<void> release;
    // Shared, so that the callback can hold a copy of its own; a plain future can only be moved.
    std::shared_future<void> released = release.get_future().share();
    // Holds the executor so that what follows waits in its queue.
    QFuture<void> holding =
        index.withConnection([released](SQLiteConnection &) { released.wait(); });
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const QStringList terms{QStringLiteral("budzet")};
    // Queued behind the held callback, followed by the write and the newest query. As they run in
    // this order, the newest query must see the write, and the skipped one must not take the write
    // down with it.
    auto overtaken = index.meetingHits(terms, true, 10, 2, std::nullopt, cancelled);
    const MeetingRecord added = meeting(QStringLiteral("nowy"));
    index.indexMeeting(added, {segment(added, QStringLiteral("budżet kwartalny"), 1)});
    auto newest = index.meetingHits(terms, true, 10, 2);
    // Raised before the executor is let go, so that the first query finds it set when its turn
    // comes. The other way round the query could run to its end first. Nothing may be waited for
    // before the release, or the test would hang.
    cancelled->store(true);
    release.set_value();
    holding.waitForFinished();

    // A query given up returns nullopt, so a caller can tell it from one that matched nothing.
    EXPECT_EQ(QCoro::waitFor(std::move(overtaken)), std::nullopt);
    const auto found = QCoro::waitFor(std::move(newest));
    ASSERT_TRUE(found.has_value());
    QSet<QUuid> ids;
    for (const SearchHit &hit : *found) {
        ids.insert(hit.meetingID);
    }
    EXPECT_EQ(ids, (QSet<QUuid>{old.id, added.id}));
}

TEST(MeetingSearchIndexTest, RunningQueryNoLongerWantedIsInterruptedAndWritesAreNot)
{
    MeetingSearchIndex index(std::nullopt, false);
    const MeetingRecord big = meeting(QStringLiteral("długie"));
    QList<MeetingSegmentRecord> segments;
    for (int i = 0; i < 400; ++i) {
        segments.append(segment(big, QStringLiteral("budżet pozycja %1").arg(i), i));
    }
    // 400 matching rows give the query real work. This write goes in before the trace is set, so
    // it cannot raise the flag.
    index.indexMeeting(big, segments);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // The flag is raised only once the query itself has started to run.
    index
        .withConnection([flag = cancelled.get()](SQLiteConnection &db) {
            sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, raiseOnStatement, flag);
        })
        .waitForFinished();
    const QStringList terms{QStringLiteral("budzet")};
    // The flag is still down when the query is queued and goes up with its first statement, so it
    // cannot have been skipped in the queue: it has to be stopped while it runs.
    EXPECT_EQ(QCoro::waitFor(index.meetingHits(terms, true, 10, 2, std::nullopt, cancelled)),
              std::nullopt);
    // The flag is not lowered in between, so this query is given one that is already raised.
    EXPECT_EQ(QCoro::waitFor(index.noteHits(terms, true, 5, cancelled)), std::nullopt);
    // The trace holds a bare pointer to the flag, and the flag is declared after the index and so
    // destroyed before it. Taking the trace off here keeps later statements from writing to freed
    // memory.
    index
        .withConnection(
            [](SQLiteConnection &db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); })
        .waitForFinished();

    // The watch is gone with its query: a write and a plain query run whole.
    const MeetingRecord added = meeting(QStringLiteral("budżet"));
    index.indexMeeting(added, {});
    const auto found = hits(index, QStringLiteral("budżet"));
    ASSERT_TRUE(found.has_value());
    QSet<QUuid> ids;
    for (const SearchHit &hit : *found) {
        ids.insert(hit.meetingID);
    }
    EXPECT_EQ(ids, (QSet<QUuid>{big.id, added.id}));
}

TEST(MeetingSearchIndexTest, ManyTermsMeetOnlyInRowsHoldingThemAll)
{
    MeetingSearchIndex index(std::nullopt, false);
    QStringList words;
    for (int i = 0; i < 40; ++i) {
        // Gives "slowo00x" to "slowo39x". The fixed width and the closing x keep any word from
        // being contained in another, as "slowo1" would be in "slowo10"; a trigram match would
        // otherwise count rows that lack the word.
        words.append(QStringLiteral("slowo%1x").arg(i, 2, 10, QLatin1Char('0')));
    }
    const MeetingRecord full = meeting(QStringLiteral("pełne"));
    const MeetingRecord half = meeting(QStringLiteral("połowa"));
    index.indexMeeting(full, {segment(full, words.join(QLatin1Char(' ')), 1)});
    // This meeting holds all 40 words as well, but words 0 to 19 in one row and 20 to 39 in the
    // other, so it may be found only by terms from a single half.
    index.indexMeeting(half, {segment(half, words.mid(0, 20).join(QLatin1Char(' ')), 2),
                              segment(half, words.mid(20).join(QLatin1Char(' ')), 3)});
    const auto meetingsOf = [&index](const QStringList &terms) {
        const auto found = QCoro::waitFor(index.meetingHits(terms, true, 10, 2));
        QSet<QUuid> ids;
        // value() throws if the index gave no answer, so the empty sets expected below stand for
        // queries that ran and matched nothing.
        for (const SearchHit &hit : found.value()) {
            ids.insert(hit.meetingID);
        }
        return ids;
    };
    EXPECT_EQ(meetingsOf(words), QSet<QUuid>{full.id});
    EXPECT_EQ(meetingsOf(words.mid(0, 20)), (QSet<QUuid>{full.id, half.id}));
    // The missing word comes last here and first further down, so a query that looks at the first
    // terms early must get both right.
    EXPECT_TRUE(meetingsOf(words + QStringList{QStringLiteral("brak")}).isEmpty());
    // Words 15 to 24: the first five are in one row of the half meeting and the other five in its
    // second row.
    QStringList apart = words.mid(15, 10); // meet only in the full meeting's row
    EXPECT_EQ(meetingsOf(apart), QSet<QUuid>{full.id});
    apart.prepend(QStringLiteral("brak"));
    EXPECT_TRUE(meetingsOf(apart).isEmpty());

    NoteRecord stored = note(QStringLiteral("lista"), words.join(QLatin1Char(' ')));
    index.indexNote(stored);
    const auto notes = QCoro::waitFor(index.noteHits(words, true, 5));
    ASSERT_TRUE(notes.has_value());
    ASSERT_EQ(notes->size(), 1);
    EXPECT_EQ(notes->first().noteID, stored.id);
    EXPECT_TRUE(QCoro::waitFor(index.noteHits(QStringList{QStringLiteral("brak")} + words, true, 5))
                    ->isEmpty());
}

// googletest makes a new fixture object for each test, so every test starts with a directory of
// its own and no index file in it. The indexes are locals of the test bodies and are closed before
// the directory member is destroyed.
class SearchIndexFileTest : public ::testing::Test
{
protected:
    QString path() const { return dir.file(QStringLiteral("Search.sqlite")); }
    TestSupport::ScratchDir dir;
};

TEST_F(SearchIndexFileTest, OldSchemaVersionIsCreatedAnew)
{
    {
        // The inner scope closes this connection before the index opens the file.
        SQLiteConnection old(path(), false);
        old.execute(QStringLiteral("CREATE TABLE entries(x); PRAGMA user_version = 1;"));
    }
    MeetingSearchIndex index(path(), false);
    // A new index on disk is not ready until it has been built, yet it already takes writes, as
    // the two rows below show.
    EXPECT_FALSE(index.isReady());
    index.indexNote(note(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(keyRows(index).size(), 2);
    SQLiteConnection check(path(), true);
    EXPECT_EQ(check.integer(QStringLiteral("PRAGMA user_version")), 9);
    EXPECT_EQ(check.text(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
}

TEST_F(SearchIndexFileTest, CorruptFileIsDeletedAndCreatedAnew)
{
    // SQLite's header is these 15 characters and a zero byte. Here 0x7f stands in place of the
    // zero, so SQLite does not accept the file as a database, though it begins like one. The
    // leftover "-wal" must not get in the way of the new file either.
    TestSupport::writeFile(path(), QByteArray("SQLite format 3") + QByteArray(4096, '\x7f'));
    TestSupport::writeFile(path() + "-wal", QByteArray("junk"));
    MeetingSearchIndex index(path(), false);
    index.indexNote(note(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(keyRows(index).size(), 2);
}

// Another program's SQLite file where the index belongs: the writer keeps it
// whole under a name of its own and builds its index in its place; a reader
// leaves it as it is, with nothing beside it.
TEST_F(SearchIndexFileTest, AnotherProgramsFileIsSetAsideWholeAndNeverChanged)
{
    // Each case is close to an index of ours in some way: the first has an old version number, the
    // second the current one, 9, and the third also a table named entries. None of these may be
    // enough to take the file for our own and delete it.
    const struct
    {
        const char *name;
        const char *script;
    } cases[] = {
        {"rollback journal",
         "CREATE TABLE photos (id INTEGER PRIMARY KEY, path TEXT);"
         "INSERT INTO photos (path) VALUES ('a.jpg'); PRAGMA user_version = 1;"},
        {"WAL mode", "PRAGMA journal_mode = WAL; CREATE TABLE photos (id INTEGER PRIMARY KEY);"
                     "INSERT INTO photos VALUES (7); PRAGMA user_version = 9;"},
        {"our table under another application id",
         "CREATE TABLE entries (x); PRAGMA application_id = 1347375956; PRAGMA user_version = 9;"},
    };
    const auto digest = [](const QString &file) {
        return QCryptographicHash::hash(TestSupport::readFile(file), QCryptographicHash::Sha256);
    };
    // SQLite's side files. Opening a database in WAL mode can create them even just to read, so
    // looking for them shows whether a file was opened in place.
    const auto besides = [](const QString &file) {
        QStringList found;
        for (const char *suffix : {"-wal", "-shm", "-journal"}) {
            if (QFileInfo::exists(file + QLatin1String(suffix)))
                found << QLatin1String(suffix);
        }
        return found;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A directory for each case, since all of them use the same file name and the name the
        // file is set aside under.
        TestSupport::ScratchDir scratch;
        const QString file = scratch.file(QStringLiteral("Search.sqlite"));
        {
            SQLiteConnection foreign(file, false);
            foreign.execute(QString::fromUtf8(c.script));
        }
        // Closing the last connection moves the WAL into the main file and removes it. Only then
        // does the digest of the one file cover all the data.
        ASSERT_EQ(besides(file), QStringList());
        const QByteArray before = digest(file);
        {
            MeetingSearchIndex reader(file, true);
            // The failure to open is kept in the future and thrown when it is waited for, not by
            // the constructor.
            EXPECT_THROW(reader.withConnection([](SQLiteConnection &) {}).waitForFinished(),
                         MeetingSearchIndex::Failure);
        }
        EXPECT_EQ(digest(file), before);
        EXPECT_EQ(besides(file), QStringList());

        {
            MeetingSearchIndex index(file, false);
            index.indexNote(note(QStringLiteral("a"), QStringLiteral("b")));
            EXPECT_EQ(keyRows(index).size(), 2);
        }
        const QString aside = file + QStringLiteral(".foreign");
        // Equal digests mean that the file was moved and not written to, not even in its header.
        EXPECT_EQ(digest(aside), before);
        EXPECT_EQ(besides(aside), QStringList());
        SQLiteConnection check(file, true);
        EXPECT_EQ(check.integer(QStringLiteral("PRAGMA user_version")), 9);
    }
}

// A row to take out whose text no one handed over leaves the index unsure
// of what it holds: it answers nothing, so that the store answers, and a
// reader of the file neither, until it is built again at the next start.
TEST_F(SearchIndexFileTest, ARowReplacedWithoutItsOldTextStopsTheIndexUntilItIsBuiltAgain)
{
    MeetingRecord m = meeting(QStringLiteral("Plan"), QStringLiteral("notatki"));
    {
        MeetingSearchIndex index(path(), false);
        index
            .withConnection([](SQLiteConnection &db) {
                // The row that marks a build as complete. A reader gives no answers without it, so
                // the test sets it by hand instead of running a build.
                db.execute(QStringLiteral(
                    "INSERT INTO meta(key, value) VALUES ('meetings', '0')")); // as built
            })
            .waitForFinished();
        index.indexMeeting(m, {});
        MeetingSearchIndex reader(path(), true);
        // Asks only whether the reader answers, which the mark decides; whether the meeting's row
        // has arrived yet does not matter.
        ASSERT_TRUE(hits(reader, QStringLiteral("plan")).has_value());

        // Handed, but not the text the row was made of.
        index.replacing(replaced({{ReplacedTexts::Kind::meetingTitle, m.id, "Plan A"}}));
        m.title = QStringLiteral("Plan B");
        index.indexTitleNotes(m);
        // An empty callback used as a barrier: once it has finished, the write queued before it
        // has run.
        index.withConnection([](SQLiteConnection &) {}).waitForFinished();
        // The reader was opened while the mark was still there and must notice that it is gone, so
        // it cannot rely on what it saw at its start.
        EXPECT_FALSE(hits(reader, QStringLiteral("plan")).has_value());
    }
    SQLiteConnection check(path(), true);
    // The mark is removed from the file itself, so the doubt outlasts this session and the next
    // start knows to build again.
    EXPECT_EQ(check.integer(QStringLiteral("SELECT count(*) FROM meta WHERE key = 'meetings'")), 0);
    // The row is still the one it was: the failed write left nothing half done.
    EXPECT_EQ(check.integer(QStringLiteral("SELECT count(*) FROM entries WHERE entries MATCH "
                                           "'\"plan b\"'")),
              0);
}

TEST(MeetingSearchIndexTest, ARowRemovedWithoutItsOldTextLeavesTheIndexAnsweringNothing)
{
    MeetingSearchIndex index(std::nullopt, false);
    const MeetingRecord m = meeting(QStringLiteral("Plan"));
    index.indexMeeting(m, {segment(m, QStringLiteral("budżet"), 1)});
    ASSERT_TRUE(hits(index, QStringLiteral("plan")).has_value());
    index.removeMeeting(m.id); // the store handed nothing
    index.withConnection([](SQLiteConnection &) {}).waitForFinished();
    // An index in memory starts out ready, so it is the removal that turned this off. The query
    // below asks for the segment and not the title, as the whole index stops answering, not just
    // the row in doubt.
    EXPECT_FALSE(index.isReady());
    EXPECT_FALSE(hits(index, QStringLiteral("budżet")).has_value());
}

// A session that did not close the index leaves it to be checked whole,
// aside: damage in pages the open never reads is found, and the index is
// made anew.
TEST_F(SearchIndexFileTest, AfterAnUncleanExitADamagedFileIsFoundAsideAndMadeAnew)
{
    {
        MeetingSearchIndex index(path(), false);
        for (int i = 0; i < 300; ++i) {
            index.indexNote(note(QStringLiteral("notatka %1").arg(i),
                                 QStringLiteral("treść ").repeated(60) + QString::number(i)));
        }
        // Puts the postings into the table's pages now, so that the trigram table has enough of
        // them on disk to damage one in the middle.
        index.writePostingsNow().waitForFinished();
        ASSERT_EQ(keyRows(index).size(), 600);
    }
    // The "-open" file stands beside the index while it is in use and is removed on a clean close.
    // Its absence here shows that the one written below is what makes the next start check the
    // file.
    ASSERT_FALSE(QFile::exists(path() + QStringLiteral("-open"))); // closed cleanly
    qint64 page = 0; // one of the trigram table's, in the middle of them
    {
        SQLiteConnection look(path(), true);
        // dbstat lists the pages of each table. With 40 pages the offset is 20, which picks the
        // 21st by page number.
        page = look.integer(QStringLiteral(
            "SELECT pageno FROM dbstat WHERE name = 'entries_data' ORDER BY pageno LIMIT 1 "
            "OFFSET (SELECT count(*) / 2 FROM dbstat WHERE name = 'entries_data')"));
        // Page 1 holds the file header and the schema, and damage there would already show on
        // opening.
        ASSERT_GT(page, 1);
    }
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Pages are numbered from 1 and are 4096 bytes here, so page 5 starts at byte 16384.
        // Exactly one page is overwritten and its neighbours stay whole.
        file.seek((page - 1) * 4096);
        file.write(QByteArray(4096, '\0'));
    }
    TestSupport::writeFile(path() + QStringLiteral("-open"), QByteArray());
    MeetingSearchIndex index(path(), false);
    QElapsedTimer clock;
    clock.start();
    // The file held 600 rows and the new index holds none, so an empty listing means that the
    // damaged one has been replaced.
    const auto madeAnew = [&index] {
        try {
            return keyRows(index).isEmpty();
        } catch (const SQLiteConnection::Failure &) {
            return false; // the damage itself, met by this look before the check ends
        }
    };
    // The check runs beside the index and reports no end to wait for, so the test looks again
    // every 50 ms. After 20 seconds it gives up and the expectation below fails instead of the
    // test hanging.
    while (!madeAnew() && clock.elapsed() < 20000) {
        QThread::msleep(50);
    }
    EXPECT_TRUE(keyRows(index).isEmpty());
    index.indexNote(note(QStringLiteral("kawa"), QStringLiteral("mleko")));
    EXPECT_EQ(keyRows(index).size(), 2);
}

TEST_F(SearchIndexFileTest, ReadOnlyIndexNeverCreatesOrWrites)
{
    {
        MeetingSearchIndex missing(path(), true);
        // A reader calls itself ready even with no file there; that it has nothing to offer shows
        // only in the nullopt below.
        EXPECT_TRUE(missing.isReady());
        // A write to a reader is dropped without an error, and must not create the file, which is
        // checked once the reader is gone.
        missing.indexNote(note(QStringLiteral("a"), QStringLiteral("b")));
        EXPECT_FALSE(
            QCoro::waitFor(missing.noteHits({QStringLiteral("aaa")}, true, 5)).has_value());
        EXPECT_THROW(missing.withConnection([](SQLiteConnection &) {}).waitForFinished(),
                     MeetingSearchIndex::Failure);
    }
    EXPECT_FALSE(QFile::exists(path()));

    {
        MeetingSearchIndex writer(path(), false);
        writer.indexNote(note(QStringLiteral("kawa"), QStringLiteral("mleko")));
        keyRows(writer); // waits for the write
    }
    // A file without a completed build answers nothing read-only.
    MeetingSearchIndex reader(path(), true);
    // The note is in the file, but no build was marked complete, so the reader gives no answer
    // rather than one that may lack rows.
    EXPECT_FALSE(QCoro::waitFor(reader.noteHits({QStringLiteral("kawa")}, true, 5)).has_value());
}

TEST_F(SearchIndexFileTest, ReadOnlyIndexOfAnotherVersionIsNotUsed)
{
    {
        SQLiteConnection old(path(), false);
        // The mark of a complete build is there, so the version number alone must make the reader
        // refuse. A writer would create the file anew; a reader may not, and throws.
        old.execute(QStringLiteral(
            "CREATE TABLE meta(key, value); INSERT INTO meta VALUES ('meetings', '0');"
            "PRAGMA user_version = 1;"));
    }
    MeetingSearchIndex reader(path(), true);
    EXPECT_THROW(reader.withConnection([](SQLiteConnection &) {}).waitForFinished(),
                 MeetingSearchIndex::Failure);
}

} // namespace
