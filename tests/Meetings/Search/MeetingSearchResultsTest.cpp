/*
 * Checks how meeting search turns index hits into ranked, labelled rows, and how the full-text
 * index stays in step with the store. The first tests call the pure functions of
 * MeetingSearchResults on records built by hand. The fixture tests go the whole way: a write goes
 * through Database into the store and, when an index is attached, into that index too; a query
 * then asks the index for hits and the store for their records. An index on a file answers after
 * prepare has accepted or rebuilt it, so those tests prepare first. The last tests break a rebuild
 * by damage, rivalry or a full disk and look at what still answers.
 */
#include "Meetings/Search/MeetingSearchResults.h"

#include "App/Base/AppPaths.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Meetings/Search/SearchIndexRebuildLock.h"
#include "support/Await.h"
#include "support/TestSupport.h"
#include "support/WriteFaults.h"

#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace {

// Builds a hit by hand. Title and notes hits keep the default segmentID, while each segment hit
// gets a fresh one, so two segment hits of one meeting are never taken for the same row.
SearchHit hit(const QUuid &meeting, SearchHit::Kind kind, double rank, double start = 0)
{
    SearchHit result;
    result.meetingID = meeting;
    result.kind = kind;
    result.rank = rank;
    result.start = start;
    if (kind == SearchHit::Kind::segment) {
        result.segmentID = QUuid::createUuid();
    }
    return result;
}

// Lower rank is better. Meeting a's best hit is -2.0 and b's is -3.0, so b comes first although a
// has more hits. With room for two segments, a loses the one ranked -1.0 at 50 s.
TEST(MeetingSearchResultsTest, GroupKeepsTheBestSegmentsInTimeOrder)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QList<SearchHit> hits{
        hit(a, SearchHit::Kind::segment, -1.0, 50), hit(b, SearchHit::Kind::title, -3.0),
        hit(a, SearchHit::Kind::segment, -2.0, 90), hit(a, SearchHit::Kind::notes, -0.5),
        hit(a, SearchHit::Kind::segment, -1.5, 10),
    };
    const auto matches = MeetingSearchResults::group(hits, 2);
    // ASSERT stops the test here on a wrong size, since the lines below index into the list.
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].meetingID, b);
    EXPECT_TRUE(matches[0].titleMatched);
    EXPECT_EQ(matches[1].meetingID, a);
    EXPECT_DOUBLE_EQ(matches[1].bestRank, -2.0);
    EXPECT_TRUE(matches[1].notesMatched);
    ASSERT_EQ(matches[1].segmentHits.size(), 2);
    // The two best (-2.0 at 90 s, -1.5 at 10 s), shown in time order.
    EXPECT_DOUBLE_EQ(matches[1].segmentHits[0].start, 10);
    EXPECT_DOUBLE_EQ(matches[1].segmentHits[1].start, 90);
}

// The order is rank first, then the newer meeting, then the id's text. The meeting called gone has
// the best rank, -9.0, but no record in the second argument, so it must drop out instead of
// leading the list.
TEST(MeetingSearchResultsTest, OrderedBreaksTiesByNewestThenIdText)
{
    const QDateTime day(QDate(2026, 10, 1), QTime(9, 0), Qt::UTC);
    MeetingRecord older, newer, twinLow, twinHigh, gone;
    older.createdAt = day;
    newer.createdAt = day.addDays(1);
    twinLow.createdAt = twinHigh.createdAt = day.addDays(-1);
    // Ids are random, so the twins are swapped when needed to make twinLow's text the smaller one.
    // Without this the expected order would hold in about half of the runs.
    if (AppPaths::idText(twinLow.id) > AppPaths::idText(twinHigh.id)) {
        std::swap(twinLow.id, twinHigh.id);
    }
    // Each tied pair is listed in the reverse of its expected order, so a sort that merely kept
    // the input order for equal ranks would fail.
    const QList<MeetingSearchMatch> matches{
        {older.id, -1.0, {}, true, false},   {gone.id, -9.0, {}, true, false},
        {newer.id, -1.0, {}, true, false},   {twinHigh.id, -0.5, {}, true, false},
        {twinLow.id, -0.5, {}, true, false},
    };
    const auto result =
        MeetingSearchResults::ordered(matches, {older, newer, twinHigh, twinLow}, 10);
    QList<QUuid> ids;
    for (const auto &m : result) {
        ids.append(m.id);
    }
    EXPECT_EQ(ids, (QList<QUuid>{newer.id, older.id, twinLow.id, twinHigh.id}));
    // A limit of 0 gives an empty list even though a match has its record.
    EXPECT_EQ(MeetingSearchResults::ordered(matches, {older}, 0).size(), 0);
}

// A row shows at most two lines here. Segment lines come first, echoes are left out, and notes
// fill a place that is still free.
TEST(MeetingSearchResultsTest, LinesSkipEchoesAndAddNotesOnlyWhenThereIsRoom)
{
    MeetingRecord meeting;
    meeting.notes = QStringLiteral("  budżet na Q3  ");
    meeting.speakerNames.insert(QStringLiteral("2"), QStringLiteral("Ania"));
    MeetingSegmentRecord named, echo, anonymous;
    named.speaker = QStringLiteral("2");
    named.text = QStringLiteral("mówię o budżecie");
    named.start = 5;
    // The echo stays in the segments hash, so its line is missing because of the flag and not
    // because the lookup found nothing.
    echo.isEcho = true;
    anonymous.track = MeetingTrack::them;
    anonymous.text = QStringLiteral("budżet jest duży");
    anonymous.start = 9;
    QHash<QUuid, MeetingSegmentRecord> segments{
        {named.id, named}, {echo.id, echo}, {anonymous.id, anonymous}};
    const auto segmentHit = [](const MeetingSegmentRecord &s) {
        SearchHit h;
        h.kind = SearchHit::Kind::segment;
        h.segmentID = s.id;
        h.start = s.start;
        return h;
    };
    // The term is written without the diacritic, while the texts have "budżet".
    const QStringList terms{QStringLiteral("budzet")};

    // Two segment hits go in, but the echo is dropped, which leaves one line and room for the
    // notes. The notes line loses its outer spaces and has the fixed id "notes", as there is no
    // segment to name it.
    MeetingSearchMatch withEcho{meeting.id, -1, {segmentHit(named), segmentHit(echo)}, false, true};
    auto lines = MeetingSearchResults::lines(withEcho, meeting, segments, terms);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].label, QStringLiteral("Ania"));
    EXPECT_EQ(lines[0].source,
              MeetingSearchHitLine::Source(MeetingSearchHitLine::Segment{named.id, 5}));
    EXPECT_EQ(lines[1].label, QStringLiteral("Notatki"));
    EXPECT_EQ(lines[1].snippet.text, QStringLiteral("budżet na Q3"));
    EXPECT_EQ(lines[1].id(), QStringLiteral("notes"));

    // Two usable segments fill the row, so the notes stay out although notesMatched is true. The
    // second segment has no speaker, so its label comes from its track.
    MeetingSearchMatch full{
        meeting.id, -1, {segmentHit(named), segmentHit(anonymous)}, false, true};
    lines = MeetingSearchResults::lines(full, meeting, segments, terms);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].label, QStringLiteral("Rozmówcy"));
    EXPECT_EQ(lines[1].id(), AppPaths::idText(anonymous.id));

    // Notes of nothing but white space give no line even when marked as matched, and a title match
    // adds none either, so the row ends up with no lines.
    meeting.notes = QStringLiteral(" \n ");
    MeetingSearchMatch blankNotes{meeting.id, -1, {}, true, true};
    EXPECT_TRUE(MeetingSearchResults::lines(blankNotes, meeting, segments, terms).isEmpty());
}

// Polish has three forms here: one for exactly 1, one for numbers ending in 2 to 4 except those
// ending in 12 to 14, and one for the rest.
TEST(MeetingSearchResultsTest, CountTextFollowsPolishPlurals)
{
    struct Case
    {
        qint64 count;
        const char *text;
    };
    // The edges matter most: 23 and 104 end in 3 and 4 and take the second form, 12 and 13 are the
    // exceptions, 111 ends in 1 but isn't 1, and -2 takes the third form in spite of its digit.
    const Case cases[] = {{1, "1 spotkanie"},   {2, "2 spotkania"},     {3, "3 spotkania"},
                          {23, "23 spotkania"}, {104, "104 spotkania"}, {0, "0 spotkań"},
                          {5, "5 spotkań"},     {11, "11 spotkań"},     {12, "12 spotkań"},
                          {13, "13 spotkań"},   {111, "111 spotkań"},   {1000, "1000 spotkań"},
                          {-2, "-2 spotkań"}};
    for (const Case &c : cases) {
        // The literals are decoded as UTF-8 because they hold Polish letters, and the streamed
        // count tells which case failed.
        EXPECT_EQ(MeetingSearchResults::countText(c.count), QString::fromUtf8(c.text)) << c.count;
    }
}

// A real store feeding a real index, as the application wires them.
class SearchWithStoreTest : public ::testing::Test
{
protected:
    // Without a path the index answers straight away, so tests that keep this setup call load with
    // no prepare before it.
    void SetUp() override { openIndex(std::nullopt); }
    // The index is made first because Database takes it in its constructor and passes later writes
    // on to it. Both members are replaced, so whatever the former in-memory store held is gone.
    void openIndex(std::optional<QString> path)
    {
        index = std::make_shared<MeetingSearchIndex>(std::move(path), false);
        database = std::make_unique<Database>(Store::makeInMemoryContainer(), index);
    }
    // Stores a completed meeting and its segments, waiting for each write before the next.
    // Segments last 2 s and begin 3 s apart, so three texts start at 0, 3 and 6. No speaker or
    // track is set, so labels come from the defaults.
    MeetingRecord addMeeting(const QString &title, const QString &notes, QDateTime createdAt,
                             const QStringList &segmentTexts)
    {
        MeetingRecord meeting;
        meeting.title = title;
        meeting.notes = notes;
        meeting.createdAt = createdAt;
        meeting.status = MeetingStatus::completed;
        TestAwait::run(database->createMeeting(meeting));
        double start = 0;
        for (const QString &text : segmentTexts) {
            MeetingSegmentRecord segment;
            segment.meetingID = meeting.id;
            segment.text = text;
            segment.start = start;
            segment.end = start + 2;
            start += 3;
            TestAwait::run(database->appendSegment(segment));
        }
        return meeting;
    }
    // Keeps two results apart: nullopt means the search could not be answered, while a value with
    // no meetings means it was answered and found nothing. Blocks until the coroutine ends.
    std::optional<MeetingSearchResults::Loaded> load(const QString &query, int limit = 200)
    {
        return QCoro::waitFor(MeetingSearchResults::load(query, *index, *database, limit));
    }

    // Members are destroyed in reverse order, so the database goes before the fixture lets go of
    // its index.
    std::shared_ptr<MeetingSearchIndex> index;
    std::unique_ptr<Database> database;
};

// The query is an inflected form, "budżetu", yet it finds "budżet" in the notes and "Budżet" in a
// segment, so neither the ending nor the case has to agree.
TEST_F(SearchWithStoreTest, LoadFindsMeetingsWithHitLines)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto budget =
        addMeeting(QStringLiteral("Przegląd"), QStringLiteral("ustalić budżet"), now,
                   {QStringLiteral("Zaczynamy."), QStringLiteral("Budżet kampanii rośnie.")});
    addMeeting(QStringLiteral("Kawa"), QString(), now.addSecs(-60), {QStringLiteral("nic")});

    const auto loaded = load(QStringLiteral("budżetu"));
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->meetings.size(), 1);
    EXPECT_EQ(loaded->meetings[0].id, budget.id);
    const auto lines = loaded->hitLines.value(budget.id);
    // One line for the second segment and one for the notes. The title and the first segment don't
    // match and add nothing.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].label, QStringLiteral("Ja"));
    EXPECT_EQ(lines[0].snippet.text, QStringLiteral("Budżet kampanii rośnie."));
    EXPECT_EQ(lines[1].label, QStringLiteral("Notatki"));

    const auto nothing = load(QStringLiteral("xyzzy"));
    ASSERT_TRUE(nothing.has_value());
    EXPECT_TRUE(nothing->meetings.isEmpty());

    // No word in these queries is longer than two letters. load then gives no answer at all,
    // unlike "xyzzy" above, which is answered with an empty list.
    for (const char *unanswerable : {" ab ", "ok do"}) {
        EXPECT_FALSE(load(QString::fromUtf8(unanswerable)).has_value()) << unanswerable;
    }
    // A limit of 0 also counts as unanswerable in load, whereas ordered returns an empty list for
    // it.
    EXPECT_FALSE(load(QStringLiteral("budżet"), 0).has_value());
}

// A list lined only at its top: every row's count of lines is known at once
// and the lines fetched later are the ones a whole load gives.
TEST_F(SearchWithStoreTest, RowsLinedLaterGetTheLinesTheirCountsPromised)
{
    // The meetings cover the kinds of row: title alone, a segment with notes, three segments,
    // notes alone, and two segments with notes. The last one, "Inne", doesn't match, so five of
    // the six are found.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    addMeeting(QStringLiteral("Budżet"), QString(), now, {QStringLiteral("nic")});
    addMeeting(QStringLiteral("Raz"), QStringLiteral("budżet w notatkach"), now.addSecs(-1),
               {QStringLiteral("budżet raz")});
    addMeeting(QStringLiteral("Trzy"), QString(), now.addSecs(-2),
               {QStringLiteral("budżet jeden"), QStringLiteral("budżet dwa"),
                QStringLiteral("budżet trzy")});
    addMeeting(QStringLiteral("Notatki"), QStringLiteral("sam budżet"), now.addSecs(-3), {});
    addMeeting(QStringLiteral("Pełne"), QStringLiteral("budżet"), now.addSecs(-4),
               {QStringLiteral("budżet a"), QStringLiteral("budżet b")});
    addMeeting(QStringLiteral("Inne"), QString(), now.addSecs(-5), {QStringLiteral("nic")});

    const auto whole = load(QStringLiteral("budżet"));
    // The 2 asks for lines on the first two rows; the rest arrive with a line count but without
    // the lines themselves.
    const auto top = QCoro::waitFor(
        MeetingSearchResults::load(QStringLiteral("budżet"), *index, *database, 200, {2, true}));
    ASSERT_TRUE(whole && top);
    ASSERT_EQ(top->meetings.size(), 5);
    const auto ids = [](const QList<MeetingRecord> &meetings) {
        QList<QUuid> list;
        for (const MeetingRecord &meeting : meetings)
            list.append(meeting.id);
        return list;
    };
    ASSERT_EQ(ids(top->meetings), ids(whole->meetings));
    EXPECT_EQ(top->total, whole->total);
    QHash<QUuid, QList<MeetingSearchHitLine>> topLines;
    QHash<QUuid, QList<MeetingSearchHitLine>> restLines;
    // Splits the full load's lines where the partial load stopped. The default of -1 makes a row
    // with no count fail instead of passing for zero, and a row absent from the full load's hash
    // stays absent from the expected ones too.
    for (qsizetype at = 0; at < whole->meetings.size(); ++at) {
        const QUuid &id = whole->meetings[at].id;
        EXPECT_EQ(top->lineCounts.value(id, -1), whole->hitLines.value(id).size())
            << whole->meetings[at].title.toStdString();
        if (whole->hitLines.contains(id))
            (at < 2 ? topLines : restLines).insert(id, whole->hitLines.value(id));
    }
    EXPECT_EQ(top->hitLines, topLines);
    // With nothing left over, the last comparison would be between two empty hashes and prove
    // nothing.
    ASSERT_FALSE(restLines.isEmpty());
    // The later fetch reuses the hits kept from the first load and reads the store, without asking
    // the index again. mid(2) skips the rows that already have their lines.
    const auto later = QCoro::waitFor(
        MeetingSearchResults::fetchLines(top->hits, top->meetings.mid(2), *database));
    EXPECT_EQ(later, restLines);
}

TEST_F(SearchWithStoreTest, DeletedMeetingsLeaveTheResults)
{
    const auto meeting =
        addMeeting(QStringLiteral("Sprint"), QString(), QDateTime::currentDateTimeUtc(), {});
    ASSERT_EQ(load(QStringLiteral("sprint"))->meetings.size(), 1);
    TestAwait::run(database->deleteMeeting(meeting.id));
    // The search is still answered after the deletion, but with no meetings. The check holds
    // whichever step drops the meeting, the index or the lookup of its record.
    EXPECT_TRUE(load(QStringLiteral("sprint"))->meetings.isEmpty());
}

TEST_F(SearchWithStoreTest, FileIndexIsRebuiltFromTheStoreAndThenTrusted)
{
    TestSupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("Search.sqlite"));
    // The store first, with an index that swallows nothing yet.
    database = std::make_unique<Database>(Store::makeInMemoryContainer(), nullptr);
    // This Database was given no index, so the writes below reach the store alone and the file has
    // to catch up through prepare.
    index = std::make_shared<MeetingSearchIndex>(path, false);
    addMeeting(QStringLiteral("Plan"), QString(), QDateTime::currentDateTimeUtc(),
               {QStringLiteral("pierwszy"), QStringLiteral("drugi")});
    NoteRecord note;
    note.title = QStringLiteral("Zakupy");
    TestAwait::run(database->createNote(note));

    // A file index that has not been prepared is not ready, and load reports that as no answer
    // instead of an empty result.
    EXPECT_FALSE(index->isReady());
    EXPECT_FALSE(load(QStringLiteral("plan")).has_value());
    const auto first = QCoro::waitFor(index->prepare(*database));
    EXPECT_EQ(first.outcome, MeetingSearchIndex::Preparation::Outcome::rebuilt);
    ASSERT_TRUE(first.rebuild.has_value());
    EXPECT_EQ(first.rebuild->meetings, 1);
    // The meeting's notes are empty and still take a row, as do both parts of the note, so the sum
    // is 6.
    EXPECT_EQ(first.rebuild->rows, 2 + 2 + 2); // title, notes, two segments, two note rows
    EXPECT_TRUE(index->isReady());
    EXPECT_EQ(load(QStringLiteral("plan"))->meetings.size(), 1);

    // A new instance on the same file finds it in step with the store.
    index = std::make_shared<MeetingSearchIndex>(path, false);
    EXPECT_EQ(QCoro::waitFor(index->prepare(*database)).outcome,
              MeetingSearchIndex::Preparation::Outcome::ready);

    // A meeting added while the index was away makes the counts differ.
    addMeeting(QStringLiteral("Nowe"), QString(), QDateTime::currentDateTimeUtc(), {});
    index = std::make_shared<MeetingSearchIndex>(path, false);
    EXPECT_EQ(QCoro::waitFor(index->prepare(*database)).outcome,
              MeetingSearchIndex::Preparation::Outcome::rebuilt);

    // Read-only: never prepared, never rebuilt, but answers from a built file.
    MeetingSearchIndex reader(path, true);
    EXPECT_EQ(QCoro::waitFor(reader.prepare(*database)).outcome,
              MeetingSearchIndex::Preparation::Outcome::unavailable);
    // The outcome tells what prepare could do, and isReady tells whether searches can be answered.
    // For a reader the two differ.
    EXPECT_TRUE(reader.isReady());
    // The lambda is a named variable because its captures live in the closure and not in the
    // coroutine frame, so the closure has to outlast the task. True means the rebuild was refused
    // with the index's own Failure.
    const auto refused = [&]() -> QCoro::Task<bool> {
        try {
            auto rebuilding = reader.rebuild(*database);
            co_await rebuilding;
        } catch (const MeetingSearchIndex::Failure &) {
            co_return true;
        }
        co_return false;
    };
    EXPECT_TRUE(QCoro::waitFor(refused()));
    const auto notes = QCoro::waitFor(reader.noteHits({QStringLiteral("zakup")}, true, 5));
    ASSERT_TRUE(notes.has_value());
    // The note has two rows, but "zakup" matches the title alone, so one hit comes back.
    EXPECT_EQ(notes->size(), 1);
}

// The index counts its rows as it writes them: after writes of every kind
// a fresh open finds it in step with the store without counting anew.
TEST_F(SearchWithStoreTest, CountsKeptByTheWritesMatchTheStoreAtTheNextOpen)
{
    TestSupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("Search.sqlite"));
    // Here the index is attached to the Database, so every write below also changes the file and
    // the counts kept in it.
    index = std::make_shared<MeetingSearchIndex>(path, false);
    database = std::make_unique<Database>(Store::makeInMemoryContainer(), index);
    // A new file is rebuilt even from an empty store. After that the counts move by the writes
    // alone.
    ASSERT_EQ(QCoro::waitFor(index->prepare(*database)).outcome,
              MeetingSearchIndex::Preparation::Outcome::rebuilt);

    const auto kept = addMeeting(
        QStringLiteral("Plan"), QStringLiteral("notatki"), QDateTime::currentDateTimeUtc(),
        {QStringLiteral("jeden"), QStringLiteral("dwa"), QStringLiteral("trzy")});
    const auto gone =
        addMeeting(QStringLiteral("Stare"), QString(), QDateTime::currentDateTimeUtc(),
                   {QStringLiteral("cztery"), QStringLiteral("pięć")});
    // The segments are read back so that the updates carry the stored ids. One turns into an echo
    // and one gets new text, which covers two kinds of update, and the deletions that follow cover
    // removal.
    auto segments = TestAwait::run(database->segments(kept.id));
    ASSERT_EQ(segments.size(), 3);
    segments[0].isEcho = true;
    segments[1].text = QStringLiteral("dwa razy");
    TestAwait::run(database->updateSegments({segments[0], segments[1]}));
    TestAwait::run(database->deleteMeeting(gone.id));
    NoteRecord first;
    first.title = QStringLiteral("Zakupy");
    NoteRecord second;
    second.title = QStringLiteral("Pomysły");
    TestAwait::run(database->createNote(first));
    TestAwait::run(database->createNote(second));
    TestAwait::run(database->deleteNote(second.id));
    // An empty job that is waited for: index writes queued before it are done by the time the
    // second instance opens the file.
    index->withConnection([](SQLiteConnection &) {}).waitForFinished();

    const auto fresh = std::make_shared<MeetingSearchIndex>(path, false);
    // Any kind of write that counted wrongly would leave the file out of step with the store and
    // show up here as rebuilt.
    EXPECT_EQ(QCoro::waitFor(fresh->prepare(*database)).outcome,
              MeetingSearchIndex::Preparation::Outcome::ready);
}

TEST_F(SearchWithStoreTest, FailedRebuildLeavesTheOldIndexWhole)
{
    TestSupport::ScratchDir dir;
    const QString storePath = dir.file(QStringLiteral("Velmora.store"));
    database = std::make_unique<Database>(Store::openContainer(storePath), nullptr);
    index = std::make_shared<MeetingSearchIndex>(dir.file(QStringLiteral("Search.sqlite")), false);
    // A fixed seed gives the same words and the same noise in every run.
    std::mt19937 random(5);
    // Each word is a 32-bit number in base 36, at most 7 characters. 30 meetings of 20 segments of
    // 40 words make 24,000 words, enough text to spread the store over many pages.
    const auto words = [&random](int count) {
        QStringList text;
        for (int i = 0; i < count; ++i)
            text << QString::number(random(), 36);
        return text.join(QLatin1Char(' '));
    };
    for (int m = 0; m < 30; ++m) {
        QStringList segments;
        for (int s = 0; s < 20; ++s)
            segments << words(40);
        addMeeting(QStringLiteral("Spotkanie %1").arg(m), QString(),
                   QDateTime::currentDateTimeUtc(), segments);
    }
    const auto built = QCoro::waitFor(index->prepare(*database));
    ASSERT_EQ(built.outcome, MeetingSearchIndex::Preparation::Outcome::rebuilt);
    // Reads the number of rows and of meta entries on the index's own connection. Waiting for the
    // job keeps the local pair alive while the callback writes to it.
    const auto contents = [this] {
        std::pair<qint64, qint64> rowsAndMeta;
        index
            ->withConnection([&rowsAndMeta](SQLiteConnection &db) {
                rowsAndMeta = {db.integer(QStringLiteral("SELECT count(*) FROM entries")),
                               db.integer(QStringLiteral("SELECT count(*) FROM meta"))};
            })
            .waitForFinished();
        return rowsAndMeta;
    };
    const auto before = contents();
    // 30 meetings with a title row, a notes row and 20 segments each make 660 rows.
    ASSERT_EQ(before.first, built.rebuild->rows);
    ASSERT_GT(before.second, 0);

    // Random bytes over pages in the middle of the store, where its segments lie.
    database.reset();
    QFile store(storePath);
    // ReadWrite keeps the file's contents, whereas WriteOnly would empty it. The database was
    // closed beforehand, so no open connection works on the file while its bytes change.
    ASSERT_TRUE(store.open(QIODevice::ReadWrite));
    const qint64 pages = store.size() / 4096;
    // With more than 20 pages the middle lies well away from the start of the file, where SQLite
    // keeps its header and schema. The store can then still be opened, and the failure comes while
    // the rebuild reads it.
    ASSERT_GT(pages, 20);
    QByteArray noise(3 * 4096, Qt::Uninitialized);
    for (char &byte : noise)
        byte = static_cast<char>(random());
    // Dividing before multiplying lands on a page boundary: 101 pages give 50 * 4096 = 204800. The
    // noise then covers three whole pages.
    store.seek(pages / 2 * 4096);
    store.write(noise);
    store.close();
    database = std::make_unique<Database>(Store::openContainer(storePath), nullptr);

    const auto rebuilt = [this]() -> QCoro::Task<bool> {
        try {
            auto rebuilding = index->rebuild(*database);
            co_await rebuilding;
        } catch (const std::exception &) {
            co_return false;
        }
        co_return true;
    };
    EXPECT_FALSE(QCoro::waitFor(rebuilt()));
    // A rebuild that cleared or partly refilled the live index before failing would change these
    // counts.
    EXPECT_EQ(contents(), before);
    EXPECT_TRUE(index->isReady());
    // The index alone answers: the damaged store is not asked.
    const auto hits =
        QCoro::waitFor(index->meetingHits({QStringLiteral("spotkanie")}, true, 100, 1));
    ASSERT_TRUE(hits.has_value());
    QSet<QUuid> meetings;
    for (const SearchHit &hit : *hits)
        meetings.insert(hit.meetingID);
    EXPECT_EQ(meetings.size(), 30);
    // The unfinished copy next to the index must be gone after the failure as well.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Search.sqlite.rebuilding"))));
}

// Two indexes on one file stand for two processes rebuilding it at once:
// one rebuild runs to its end, the other is refused at once in the user's
// words, and the file holds the whole index.
TEST_F(SearchWithStoreTest, TwoRebuildsOfOneFileRunOneAndRefuseTheOther)
{
    TestSupport::ScratchDir dir;
    database = std::make_unique<Database>(Store::openContainer(dir.file("Velmora.store")), nullptr);
    for (int m = 0; m < 10; ++m) {
        addMeeting(QStringLiteral("Spotkanie %1").arg(m), QString(),
                   QDateTime::currentDateTimeUtc(),
                   {QStringLiteral("budżet na kwartał %1").arg(m), QStringLiteral("plan działań")});
    }
    const QString path = dir.file(QStringLiteral("Search.sqlite"));
    // Turns each way a rebuild can end into a text, so both runs are compared alike. The refusal
    // has its own handler ahead of the general one, so its message comes back without the "failed:
    // " prefix. The index is taken by value, which keeps it alive in the coroutine frame.
    const auto outcome =
        [this](std::shared_ptr<MeetingSearchIndex> target) -> QCoro::Task<QString> {
        try {
            auto rebuilding = target->rebuild(*database);
            const MeetingSearchIndex::Rebuild rebuild = co_await rebuilding;
            co_return QStringLiteral("rebuilt %1").arg(rebuild.meetings);
        } catch (const SearchIndexRebuildRunning &refused) {
            co_return refused.userMessage();
        } catch (const std::exception &error) {
            co_return QStringLiteral("failed: ") + QString::fromUtf8(error.what());
        }
    };
    // Later rounds start from a file that is already built, and they would be refused if an
    // earlier round had kept its hold on the rebuild.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto first = std::make_shared<MeetingSearchIndex>(path, false);
        auto second = std::make_shared<MeetingSearchIndex>(path, false);
        // A QCoro::Task starts when it is called and runs to its first suspension. Both are
        // started before either is waited for, so the first asks ahead of the second and the two
        // overlap.
        auto running = outcome(first);
        auto refused = outcome(second);
        EXPECT_EQ(QCoro::waitFor(std::move(running)), "rebuilt 10");
        EXPECT_EQ(QCoro::waitFor(std::move(refused)),
                  QString::fromUtf8("Indeks wyszukiwania jest już przebudowywany. Spróbuj "
                                    "ponownie, gdy przebudowa się skończy."));
        qint64 rows = 0;
        first
            ->withConnection([&rows](SQLiteConnection &db) {
                rows = db.integer(QStringLiteral("SELECT count(*) FROM entries"));
            })
            .waitForFinished();
        // Ten meetings with a title, a notes row and two segments each give 40 rows. Rows from a
        // second run mixed in would raise the number.
        EXPECT_EQ(rows, 10 * (2 + 2));
    }
    // Once it is over, the next rebuild runs.
    auto later = std::make_shared<MeetingSearchIndex>(path, false);
    EXPECT_EQ(QCoro::waitFor(outcome(later)), "rebuilt 10");
}

TEST_F(SearchWithStoreTest, ARebuildOnAFullDiskKeepsTheOldIndexServing)
{
    WriteFaults::SmallDisk disk(16 * 1024 * 1024);
    // Without the mount there is no disk small enough to fill, so the test is skipped and doesn't
    // count as failed.
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    TestSupport::ScratchDir dir;
    // The store lies in the ordinary scratch directory and the index on the small disk, so running
    // out of room affects the index's writes and not the source it is rebuilt from.
    database = std::make_unique<Database>(Store::openContainer(dir.file("Velmora.store")), nullptr);
    const QString path = disk.file(QStringLiteral("Search.sqlite"));
    for (int m = 0; m < 20; ++m) {
        QStringList segments;
        for (int s = 0; s < 15; ++s)
            segments << QStringLiteral("spotkanie %1 zdanie %2 o budżecie i planach").arg(m).arg(s);
        addMeeting(QStringLiteral("Spotkanie %1").arg(m), QString(),
                   QDateTime::currentDateTimeUtc(), segments);
    }
    // Starts at -1 so that a query that never ran can't be mistaken for an empty index.
    const auto rows = [](MeetingSearchIndex &target) {
        qint64 count = -1;
        target
            .withConnection([&count](SQLiteConnection &db) {
                count = db.integer(QStringLiteral("SELECT count(*) FROM entries"));
            })
            .waitForFinished();
        return count;
    };
    // Counts distinct meetings, since every segment holds the word and a meeting may come back
    // more than once. An unanswered search counts as 0.
    const auto meetingsFound = [](MeetingSearchIndex &target) {
        const auto found =
            QCoro::waitFor(target.meetingHits({QStringLiteral("budzecie")}, true, 100, 1));
        QSet<QUuid> meetings;
        for (const SearchHit &hit : found.value_or(QList<SearchHit>{}))
            meetings.insert(hit.meetingID);
        return meetings.size();
    };
    {
        // The first build happens while the disk is still empty. The block then closes the file,
        // so each round below opens it afresh.
        auto first = std::make_shared<MeetingSearchIndex>(path, false);
        ASSERT_EQ(QCoro::waitFor(first->prepare(*database)).outcome,
                  MeetingSearchIndex::Preparation::Outcome::rebuilt);
    }
    // Free space from none to more than the index takes: each rebuild either
    // fails with the old index serving, or swaps the new one in whole.
    int failed = 0;
    int succeeded = 0;
    for (const qint64 leave : {0, 4096, 65536, 262144, 1048576, 12582912}) {
        SCOPED_TRACE(leave);
        auto live = std::make_shared<MeetingSearchIndex>(path, false);
        // Ready, and not rebuilt, shows that the round before left a whole index behind.
        ASSERT_EQ(QCoro::waitFor(live->prepare(*database)).outcome,
                  MeetingSearchIndex::Preparation::Outcome::ready);
        ASSERT_EQ(rows(*live), 20 * (2 + 15));
        // The disk is filled after prepare, so the shortage meets the rebuild and not the opening.
        disk.fill(leave);
        const auto rebuilt = [&]() -> QCoro::Task<bool> {
            try {
                auto rebuilding = live->rebuild(*database);
                co_await rebuilding;
            } catch (const std::exception &) {
                co_return false;
            }
            co_return true;
        };
        const bool swapped = QCoro::waitFor(rebuilt());
        failed += swapped ? 0 : 1;
        succeeded += swapped ? 1 : 0;
        // Checked whether or not the swap took place: the store hasn't changed, so the old and the
        // new index both hold 20 * (2 + 15) = 340 rows.
        EXPECT_EQ(rows(*live), 20 * (2 + 15));
        EXPECT_EQ(meetingsFound(*live), 20);
        live.reset();
        {
            // Opened again on the still full disk: kept, never made anew.
            auto again = std::make_shared<MeetingSearchIndex>(path, false);
            // The outcome isn't checked on the full disk. What counts is the file's state once
            // there is room again.
            QCoro::waitFor(again->prepare(*database));
        }
        disk.release();
        auto after = std::make_shared<MeetingSearchIndex>(path, false);
        // A result of rebuilt would mean that the file had been lost or spoilt while the disk was
        // full.
        EXPECT_EQ(QCoro::waitFor(after->prepare(*database)).outcome,
                  MeetingSearchIndex::Preparation::Outcome::ready);
        EXPECT_EQ(meetingsFound(*after), 20);
    }
    // Both counters must move; otherwise the sizes tried would have exercised just one of the two
    // endings.
    EXPECT_GT(failed, 0) << "the disk never ran full";
    EXPECT_GT(succeeded, 0) << "no rebuild had room";
    EXPECT_FALSE(QFileInfo::exists(disk.file(QStringLiteral("Search.sqlite.rebuilding"))));
}

// A file of the earlier layout (rows numbered in order of writing, no
// owners) that counts as complete and in step with the store is still
// rebuilt, and then answers from the new layout.
TEST_F(SearchWithStoreTest, IndexOfTheEarlierLayoutIsRebuiltFromTheStore)
{
    TestSupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("Search.sqlite"));
    database = std::make_unique<Database>(Store::makeInMemoryContainer(), nullptr);
    const auto meeting = addMeeting(QStringLiteral("Plan"), QString(),
                                    QDateTime::currentDateTimeUtc(), {QStringLiteral("budżet")});
    {
        // The block closes this connection before the index opens the same file.
        SQLiteConnection earlier(path, false);
        // The meta row says one meeting, the same as the store holds, so comparing counts would
        // accept this file. Its layout is what has to force the rebuild.
        earlier.execute(QStringLiteral(
            "CREATE VIRTUAL TABLE entries USING fts5(body, meeting UNINDEXED, segment UNINDEXED, "
            "kind UNINDEXED, start UNINDEXED, track UNINDEXED, tokenize = 'trigram');"
            "CREATE TABLE keys (key TEXT PRIMARY KEY, meeting TEXT NOT NULL, kind TEXT NOT NULL, "
            "entry INTEGER NOT NULL) WITHOUT ROWID;"
            "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);"
            "INSERT INTO meta VALUES ('meetings', '1');"
            "INSERT INTO entries(body, meeting, kind) VALUES ('stary', 'X', 'title');"
            "INSERT INTO keys VALUES ('title:X', 'X', 'title', 1);"
            "INSERT INTO keys VALUES ('s', 'X', 'segment', 2);"
            "PRAGMA user_version = 2;"));
    }
    index = std::make_shared<MeetingSearchIndex>(path, false);
    const auto prepared = QCoro::waitFor(index->prepare(*database));
    EXPECT_EQ(prepared.outcome, MeetingSearchIndex::Preparation::Outcome::rebuilt);
    const auto loaded = load(QStringLiteral("budżet"));
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->meetings.size(), 1);
    EXPECT_EQ(loaded->meetings[0].id, meeting.id);
    EXPECT_EQ(loaded->hitLines.value(meeting.id).size(), 1);
    // The old row "stary" was never in the store, so finding it would mean that rows had been
    // carried over from the old file.
    EXPECT_TRUE(load(QStringLiteral("stary"))->meetings.isEmpty());
    index.reset(); // closes the file
    SQLiteConnection check(path, true);
    // The version has moved from 2 to the current layout's 9, and the single meeting has one
    // owner.
    EXPECT_EQ(check.integer(QStringLiteral("PRAGMA user_version")), 9);
    EXPECT_EQ(check.integer(QStringLiteral("SELECT count(*) FROM owners")), 1);
}

// Segments written again keep their rows' places; new ones go after the
// meeting's last; a removed meeting leaves no owner behind.
TEST_F(SearchWithStoreTest, RewrittenSegmentsKeepTheirEntries)
{
    const auto meeting =
        addMeeting(QStringLiteral("Plan"), QString(), QDateTime::currentDateTimeUtc(),
                   {QStringLiteral("pierwszy"), QStringLiteral("drugi")});
    // 1048575 is 2^20 - 1, so the mask keeps the low 20 bits, the row's place within its meeting.
    // An entry of 3 * 1048576 + 4, for instance, gives 4. Sorting uses the full value, which for
    // one meeting is the same order.
    const auto entries = [this] {
        QList<qint64> rows;
        index
            ->withConnection([&rows](SQLiteConnection &db) {
                SQLiteStatement &statement = db.statement(
                    QStringLiteral("SELECT entry & 1048575 FROM segments ORDER BY entry"));
                while (statement.step()) {
                    rows.append(statement.columnInt64(0));
                }
            })
            .waitForFinished();
        return rows;
    };
    EXPECT_EQ(entries(), (QList<qint64>{4, 5}));
    auto segments = TestAwait::run(database->segments(meeting.id));
    segments[0].text = QStringLiteral("pierwszy poprawiony");
    // One segment alone is written again. Deleting and re-adding its row at the end would change
    // the places read below.
    TestAwait::run(database->updateSegments({segments[0]}));
    MeetingSegmentRecord third;
    third.meetingID = meeting.id;
    third.text = QStringLiteral("trzeci");
    third.start = 9;
    TestAwait::run(database->appendSegment(third));
    EXPECT_EQ(entries(), (QList<qint64>{4, 5, 6}));
    // The place is kept but the text is not: the new word is already found.
    EXPECT_EQ(load(QStringLiteral("poprawiony"))->hitLines.value(meeting.id).size(), 1);

    TestAwait::run(database->deleteMeeting(meeting.id));
    EXPECT_TRUE(entries().isEmpty());
    // Checked apart from the segments, because an owner left behind would not show in entries().
    index
        ->withConnection([](SQLiteConnection &db) {
            EXPECT_EQ(db.integer(QStringLiteral("SELECT count(*) FROM owners")), 0);
        })
        .waitForFinished();
}

} // namespace
