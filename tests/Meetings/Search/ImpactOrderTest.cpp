// What the index answers from its tables of words and its postings file,
// held to what the trigram table's bm25 statement answers on the same rows:
// owners, rows, order, ranks and snippets, for a table of queries and for
// random ones over a generated library, after writes of every kind (some
// words then read from the file, the changed ones from the tables), after a
// rebuild, after writers killed in the middle of their writes, and with a
// damaged postings file.
#include "Meetings/Search/MeetingSearchIndex.h"

#include "App/Base/AppPaths.h"
#include "Data/Database.h"
#include "Data/MeetingSearch.h"
#include "Data/Store.h"
#include "Meetings/Search/MeetingSearchSnippet.h"
#include "Meetings/Search/SQLiteConnection.h"
#include "Meetings/Search/SearchImpactIndex.h"
#include "Meetings/Search/SearchIndexRebuildLock.h"
#include "Meetings/Search/SearchPostingsFile.h"
#include "Meetings/Search/SearchQuery.h"
#include "support/Await.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QThread>

#include "GeneratedText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

namespace {

// Words inside words, Polish letters, numbers, short words the terms skip.
const QStringList vocabulary = {
    QStringLiteral("spotkanie"), QStringLiteral("spotkania"),  QStringLiteral("spotkaniu"),
    QStringLiteral("budżet"),    QStringLiteral("budżetowy"),  QStringLiteral("klient"),
    QStringLiteral("klientka"),  QStringLiteral("kot"),        QStringLiteral("kotlet"),
    QStringLiteral("szkotka"),   QStringLiteral("łódź"),       QStringLiteral("Łódź"),
    QStringLiteral("zażółć"),    QStringLiteral("gęślą"),      QStringLiteral("jaźń"),
    QStringLiteral("termin"),    QStringLiteral("raport"),     QStringLiteral("umowa"),
    QStringLiteral("faktura"),   QStringLiteral("2024"),       QStringLiteral("ananas"),
    QStringLiteral("anananas"),  QStringLiteral("i"),          QStringLiteral("w"),
    QStringLiteral("że"),        QStringLiteral("się"),        QStringLiteral("nie"),
    QStringLiteral("to"),        QStringLiteral("kot-kotlet"), QStringLiteral("(budżet)")};

using GeneratedText::Sequence;

// Takes `words` draws from the sequence, so adding or removing a call shifts all the texts drawn
// from the same sequence afterwards.
QString sentence(Sequence &sequence, int words)
{
    return GeneratedText::sentence(sequence, vocabulary, words);
}

// A library written through the index's own write calls, with what was
// written kept for the snippets and for writing it again.
struct Library
{
    // May be null at first: some tests set it later, close it and put another index over the same
    // files in its place, while the records below stay for the comparison.
    std::shared_ptr<MeetingSearchIndex> index;
    // Has to name the meetings the index holds, since statementHits searches within these keys
    // alone. A test that removes a meeting from the index removes it here too.
    QHash<QUuid, MeetingRecord> meetings;
    QHash<QUuid, QList<MeetingSegmentRecord>> segments;
    QHash<QUuid, NoteRecord> notes;
    // A fixed seed gives the same texts on each run. The writer process that gets killed replaces
    // the sequence with one seeded from its environment.
    Sequence sequence{74};

    explicit Library(std::shared_ptr<MeetingSearchIndex> target)
        : index(std::move(target))
    {}

    // The reference points into `meetings`, so it holds only until that hash next changes.
    MeetingRecord &addMeeting(int segmentCount)
    {
        MeetingRecord meeting;
        // About one title in six is the same single word, which gives meetings whose titles rank
        // alike, so the order among equal ranks is tested as well.
        meeting.title = sequence.next(6) == 0 ? QStringLiteral("retro") : sentence(sequence, 3);
        meeting.notes = sequence.next(3) == 0 ? QString() : sentence(sequence, 10);
        QList<MeetingSegmentRecord> written;
        for (int s = 0; s < segmentCount; ++s) {
            MeetingSegmentRecord segment;
            segment.meetingID = meeting.id;
            segment.start = s * 4.0;
            segment.track = s % 2 ? MeetingTrack::them : MeetingTrack::me;
            // Segments 12 and 25 are echoes, so a meeting of 12 segments or fewer has none.
            segment.isEcho = s % 13 == 12;
            // Repeated texts give equal ranks.
            segment.text = s % 7 == 3 ? QStringLiteral("budżet i termin")
                                      : sentence(sequence, 1 + sequence.next(18));
            written.append(segment);
        }
        index->indexMeeting(meeting, written);
        segments.insert(meeting.id, written);
        return meetings.insert(meeting.id, meeting).value();
    }

    void addNote()
    {
        NoteRecord note;
        note.title = sequence.next(4) == 0 ? QStringLiteral("retro") : sentence(sequence, 2);
        note.body = sentence(sequence, 3 + sequence.next(30));
        index->indexNote(note);
        notes.insert(note.id, note);
    }

    // Meetings get 5 to 34 segments. Later steps rely on the lower bound when they change segment
    // 3 or take the first segment of a halved list.
    void fill(int meetingCount, int noteCount)
    {
        for (int m = 0; m < meetingCount; ++m) {
            addMeeting(5 + sequence.next(30));
        }
        for (int n = 0; n < noteCount; ++n) {
            addNote();
        }
    }

    // Hands the index the texts its rows of the meeting or note were made
    // of, as the store does before a write that replaces them.
    void handTexts(const QUuid &id) const
    {
        // The texts come from this library's own records, so the call has to be made before a test
        // changes or removes them; afterwards the old text, which the index needs to take its rows
        // out, is gone from here. An id found in neither hash hands over an empty set.
        ReplacedTexts texts;
        if (const auto meeting = meetings.constFind(id); meeting != meetings.cend()) {
            texts.insert(ReplacedTexts::Kind::meetingTitle, id, meeting->title);
            texts.insert(ReplacedTexts::Kind::meetingNotes, id, meeting->notes);
            for (const MeetingSegmentRecord &segment : segments.value(id)) {
                texts.insert(ReplacedTexts::Kind::segment, segment.id, segment.text);
            }
        }
        if (const auto note = notes.constFind(id); note != notes.cend()) {
            texts.insert(ReplacedTexts::Kind::noteTitle, id, note->title);
            texts.insert(ReplacedTexts::Kind::noteBody, id, note->body);
        }
        index->replacing(texts);
    }

    // Scans all the segments, and gives an empty string for an unknown id. A library filled by
    // readMeetings has no segments, so there both sides describe a hit with a snippet of empty
    // text and the ids, times, tracks and ranks carry the comparison.
    QString segmentText(const QUuid &id) const
    {
        for (const auto &list : segments) {
            for (const MeetingSegmentRecord &segment : list) {
                if (segment.id == id) {
                    return segment.text;
                }
            }
        }
        return QString();
    }
};

struct MeetingQuery
{
    // Not owned: the bytes must outlive the query. The table below points at literals, the long
    // query at a local byte array, the random ones at the list kept beside them.
    const char *text;
    // True when a row has to match all the terms, false when one of them is enough.
    bool all;
    int meetings;
    int perMeeting;
};

QString longQuery()
{
    // Seeded anew on each call, so the text is the same each time. 400 draws from a list of 30
    // words repeat many of them, which also tests a query with duplicate terms.
    Sequence sequence(9);
    return sentence(sequence, 400);
}

// The table mixes whole words, beginnings such as "spotk", pieces from inside a word ("tle" in
// "kotlet", "nana" in "ananas"), spellings with and without Polish letters, a quoted phrase, and
// words the library does not hold, alone or beside one it does. Limits run from 1 to 200 meetings,
// so some lists are cut between close ranks and others are not cut at all.
const MeetingQuery meetingQueries[] = {
    {"spotkanie", true, 10, 2},
    {"spotkanie", false, 200, 2},
    {"budżet", true, 6, 2},
    {"budzet", true, 6, 2},
    {"BUDŻET", false, 12, 0},
    {"łódź", true, 8, 3},
    {"lodz", true, 8, 3},
    {"zażółć gęślą", true, 10, 2},
    {"zazolc gesla jazn", false, 10, 2},
    {"kot", true, 10, 2},
    {"tle", true, 10, 2},
    {"nana", true, 10, 2},
    {"spotk", true, 10, 2},
    {"bud", false, 15, 1},
    {"\"budżet i termin\"", true, 10, 2},
    {"budżet termin", true, 1, 2},
    {"budżet termin", true, 50, 5},
    {"klient raport umowa", true, 10, 2},
    {"klient raport umowa", false, 30, 3},
    {"2024 faktura", true, 10, 2},
    {"retro", true, 5, 2},
    {"brakujące słowo", true, 10, 2},
    {"kotlet brakujące", false, 10, 2},
};

// Turns a hit into one line that holds what must be equal exactly. The rank is left out because
// sameHits compares it with a tolerance. A hit without a segment shows just its meeting and kind.
QString describe(const SearchHit &hit, const Library &library, const QStringList &terms)
{
    QString text = AppPaths::idText(hit.meetingID) + QStringLiteral(" kind %1").arg(int(hit.kind));
    if (hit.segmentID) {
        const MeetingSearchSnippet snippet =
            MeetingSearchSnippet::make(library.segmentText(*hit.segmentID), terms, 80);
        text +=
            QStringLiteral(" %1 at %2 %3 «%4» %5")
                .arg(AppPaths::idText(*hit.segmentID))
                .arg(hit.start)
                .arg(hit.track == MeetingTrack::me ? QStringLiteral("me") : QStringLiteral("them"))
                .arg(snippet.text)
                .arg(snippet.matches.size());
    }
    return text;
}

// The lists equal, row for row, with ranks to 1e-9; the first difference
// otherwise.
template<typename Hit, typename Describe>
::testing::AssertionResult sameHits(const std::optional<QList<Hit>> &found,
                                    const std::optional<QList<Hit>> &expected, Describe describe)
{
    // Two missing answers do not count as equal: an index that gives no answer fails here even
    // when the statement gave none either.
    if (!found || !expected) {
        return ::testing::AssertionFailure()
               << "no answer: " << found.has_value() << " " << expected.has_value();
    }
    // Runs to the longer of the two lengths, so a differing row is reported before a differing
    // count. With 3 rows against 2, rows 0 and 1 are compared first, and row 2 then fails with
    // both sizes.
    for (qsizetype i = 0; i < std::max(found->size(), expected->size()); ++i) {
        if (i >= found->size() || i >= expected->size()) {
            return ::testing::AssertionFailure() << "row " << i << ": " << found->size()
                                                 << " rows, the statement's " << expected->size();
        }
        const QString got = describe(found->at(i));
        const QString want = describe(expected->at(i));
        if (got != want || std::abs(found->at(i).rank - expected->at(i).rank) > 1e-9) {
            return ::testing::AssertionFailure()
                   << "row " << i << ": " << got.toStdString() << " " << found->at(i).rank
                   << ", the statement's " << want.toStdString() << " " << expected->at(i).rank;
        }
    }
    return ::testing::AssertionSuccess() << found->size() << " rows";
}

// The trigram table's statement answers the same query with every meeting
// given as those to search within.
std::optional<QList<SearchHit>> statementHits(const Library &library, const QStringList &terms,
                                              const MeetingQuery &query)
{
    // These ids bound the expected answer. A meeting in the index but absent from the library
    // would be missing from the expected hits and show up as an extra row in the found ones.
    QList<QUuid> everyMeeting = library.meetings.keys();
    return QCoro::waitFor(library.index->meetingHits(terms, query.all, query.meetings,
                                                     query.perMeeting, everyMeeting));
}

// The note statement as the index ran it before its tables of words.
std::optional<QList<NoteHit>> statementNoteHits(MeetingSearchIndex &index, const QStringList &terms,
                                                bool all, int limit)
{
    QList<NoteHit> hits;
    index
        .withConnection([&](SQLiteConnection &db) {
            // A rowid holds the owner's number above the low 20 bits and a slot in them: 3145730
            // is (3 << 20) + 2, owner 3, slot 2. FTS5's bm25 is lower for a better match, so a
            // larger factor improves a row and min() picks the best. With -1.2 in slot 2 and -1.5
            // in slot 3 the products are -2.4 and -2.25, and the note ranks by -2.4. MATERIALIZED
            // keeps the bm25 call in the query that reads the FTS table, apart from the grouping.
            // Equal ranks fall back to the id.
            SQLiteStatement &statement = db.statement(QStringLiteral(
                "WITH scored AS MATERIALIZED (SELECT rowid >> 20 AS number, bm25(entries) * CASE "
                "rowid & 1048575 WHEN 2 THEN 2.0 ELSE 1.5 END AS rank FROM entries WHERE entries "
                "MATCH ?1 AND (rowid & 1048575) IN (2, 3)) SELECT o.id, min(s.rank) AS best FROM "
                "scored s JOIN owners o ON o.number = s.number GROUP BY o.id ORDER BY best, o.id "
                "LIMIT ?2"));
            statement.bind(1, SearchQuery::match(terms, all));
            statement.bind(2, qint64(limit));
            while (statement.step()) {
                hits.append({QUuid(statement.columnText(0)), statement.columnDouble(1)});
            }
            // A statement stepped but not reset keeps its read open in SQLite, which would hold
            // back checkpoints and pin an old view of the data.
            statement.reset();
        })
        .waitForFinished();
    // The lambda fills `hits` by reference, so the list may be read only after the wait above.
    return hits;
}

// The meetings with a row the trigram table matches.
qint64 statementMeetingCount(MeetingSearchIndex &index, const QStringList &terms, bool all)
{
    qint64 count = 0;
    index
        .withConnection([&](SQLiteConnection &db) {
            // Counts owners, not rows: a meeting with five matching segments has five rowids that
            // share one number above the low 20 bits. Slots 2 and 3 are the ones the note
            // statement reads, so they are left out here.
            SQLiteStatement &statement = db.statement(QStringLiteral(
                "SELECT count(DISTINCT rowid >> 20) FROM entries WHERE entries MATCH ?1 AND "
                "(rowid & 1048575) NOT IN (2, 3)"));
            statement.bind(1, SearchQuery::match(terms, all));
            count = statement.step() ? statement.columnInt64(0) : 0;
            statement.reset();
        })
        .waitForFinished();
    return count;
}

void expectSameAsStatement(const Library &library, const QList<MeetingQuery> &extra = {})
{
    const QString longText = longQuery();
    QList<MeetingQuery> queries(std::begin(meetingQueries), std::end(meetingQueries));
    // Named so that the bytes last through the loop; the two queries below hold bare pointers into
    // them.
    const QByteArray longUtf8 = longText.toUtf8();
    queries.append({longUtf8.constData(), true, 10, 2});
    queries.append({longUtf8.constData(), false, 10, 2});
    queries.append(extra);
    for (const MeetingQuery &query : queries) {
        SCOPED_TRACE(QString::fromUtf8(query.text).left(60).toStdString() +
                     (query.all ? " (all)" : " (any)"));
        // value() throws when the text has no word long enough to search for, so a query handed in
        // must have at least one. RandomQueries drops the texts that have none.
        const QStringList terms = SearchQuery::terms(QString::fromUtf8(query.text)).value();
        // Without a list of meetings to search within, the index is free to answer from its own
        // tables and postings file. The same query with the list then gives the expected rows.
        const auto found = QCoro::waitFor(
            library.index->meetingHits(terms, query.all, query.meetings, query.perMeeting));
        EXPECT_TRUE(sameHits(found, statementHits(library, terms, query),
                             [&](const SearchHit &hit) { return describe(hit, library, terms); }));
        EXPECT_EQ(QCoro::waitFor(library.index->meetingCount(terms, query.all)),
                  statementMeetingCount(*library.index, terms, query.all));
        // 3 cuts the list, which tests the choice among the best notes; 50 is more than any
        // library in these tests holds, so all the matching notes are compared.
        for (const int limit : {3, 50}) {
            EXPECT_TRUE(sameHits(QCoro::waitFor(library.index->noteHits(terms, query.all, limit)),
                                 statementNoteHits(*library.index, terms, query.all, limit),
                                 [](const NoteHit &hit) { return AppPaths::idText(hit.noteID); }));
        }
    }
}

qint64 impactRows(MeetingSearchIndex &index)
{
    qint64 rows = 0;
    index
        .withConnection([&rows](SQLiteConnection &db) {
            // The two tables are summed because the test that deletes everything needs both empty,
            // and the rebuild test needs to see that something was built.
            rows = db.integer(QStringLiteral(
                "SELECT (SELECT count(*) FROM grams) + (SELECT count(*) FROM postings)"));
        })
        .waitForFinished();
    return rows;
}

// Random queries of one to three words and pieces of words, either kind,
// with small and large limits; their texts live as long as the list.
struct RandomQueries
{
    // Owns the bytes that `queries` points into, so the two lists have to be kept together for as
    // long as the queries are used.
    QList<QByteArray> texts;
    QList<MeetingQuery> queries;

    RandomQueries(quint64 seed, int count)
    {
        Sequence sequence(seed);
        // Loops on the number of texts accepted, not tried, so the list has exactly `count`
        // queries even when some draws were nothing but short words.
        while (texts.size() < count) {
            QStringList words;
            for (int w = 1 + sequence.next(3); w > 0; --w) {
                QString word = vocabulary[sequence.next(int(vocabulary.size()))];
                if (word.size() > 3 && sequence.next(3) == 0) {
                    // Gives a length from 3 to the whole word, then a start that leaves room for
                    // it. For "kotlet", 6 letters, next(4) gives 0 to 3 and so a length of 3 to 6;
                    // with length 4 the start is 0, 1 or 2, and start 2 gives "tlet".
                    const int length = 3 + sequence.next(int(word.size()) - 2);
                    word = word.mid(sequence.next(int(word.size()) - length + 1), length);
                }
                words.append(word);
            }
            const QString text = words.join(QLatin1Char(' '));
            if (SearchQuery::terms(text)) { // not only words too short to search for
                texts.append(text.toUtf8());
            }
        }
        for (const QByteArray &text : texts) {
            const int limits[] = {1, 5, 40};
            // Members of a braced list are evaluated left to right, so the three draws happen in
            // the same order with any compiler and the queries stay the same. The last draw gives
            // 0 to 3 segments per meeting, so zero is covered too.
            queries.append({text.constData(), sequence.next(2) == 0, limits[sequence.next(3)],
                            sequence.next(4)});
        }
    }
};

// Runs the comparison twice over unchanged rows. The first pass comes before the postings file is
// written on request and the second after it, so a difference between the two sources shows up as
// a failure in one pass.
TEST(ImpactOrderTest, ResultsEqualTheStatementsForATableOfQueries)
{
    Library library(std::make_shared<MeetingSearchIndex>(std::nullopt, false));
    library.fill(90, 30);
    expectSameAsStatement(library); // most words changed since the first write: from the tables
    library.index->writePostingsNow().waitForFinished();
    const RandomQueries random(31, 80);
    expectSameAsStatement(library, random.queries); // every word from the postings file
}

// Pieces held by many words of few rows each, some holding a piece twice,
// beside the library's words that hold them in many rows: the few-row words
// are walked together, and their counts must add up as the table's do, also
// where the piece is looked up beside a rarer word.
TEST(ImpactOrderTest, APieceOfManyRareWordsAnswersAsTheStatement)
{
    Library library(std::make_shared<MeetingSearchIndex>(std::nullopt, false));
    library.fill(40, 10);
    // Counted with overlaps, "nana" occurs twice in "bananana", "zanananaz" and "nananas", and
    // once in "nanab", "kanana", "ananasy" and "pinana". "nanowy" has just "nan", so a query for
    // "nana" must pass it by.
    const QStringList rare = {QStringLiteral("bananana"), QStringLiteral("nanab"),
                              QStringLiteral("kanana"),   QStringLiteral("zanananaz"),
                              QStringLiteral("ananasy"),  QStringLiteral("nananas"),
                              QStringLiteral("pinana"),   QStringLiteral("nanowy")};
    for (int m = 0; m < 16; ++m) {
        MeetingRecord meeting;
        // Meetings 0, 5, 10 and 15 get a rare word as their whole title, so the rare words are
        // matched in titles as well as in segments.
        meeting.title = m % 5 == 0 ? rare[m % rare.size()] : sentence(library.sequence, 2);
        QList<MeetingSegmentRecord> written;
        for (int s = 0; s < 6; ++s) {
            MeetingSegmentRecord segment;
            segment.meetingID = meeting.id;
            segment.start = s * 3.0;
            segment.text = sentence(library.sequence, 1 + library.sequence.next(6));
            // Two of a meeting's six segments meet this, which spreads 32 rows over eight words
            // and keeps each word rare. For example m = 1 and s = 2 adds rare[5], "nananas".
            if ((m + s) % 3 == 0) {
                segment.text += QLatin1Char(' ') + rare[(m * 3 + s) % rare.size()];
            }
            // May add a second rare word to the same segment. At m = 0 and s = 0 both conditions
            // hold and both pick rare[0], so that segment holds "bananana" twice and its counts
            // must add up within one row.
            if ((m + s) % 7 == 0) {
                segment.text += QLatin1Char(' ') + rare[(m + s) % rare.size()];
            }
            written.append(segment);
        }
        library.index->indexMeeting(meeting, written);
        library.segments.insert(meeting.id, written);
        library.meetings.insert(meeting.id, meeting);
    }
    library.index->writePostingsNow().waitForFinished();
    // Pieces of three to five letters, alone, beside a common word, and beside a rare word that
    // itself contains the piece, as in "nana zanananaz". "nowy" is found inside "nanowy".
    const QList<MeetingQuery> pieces = {
        {"nana", true, 10, 2},           {"nana", false, 3, 1},      {"nan", true, 5, 2},
        {"ana", false, 40, 3},           {"nanas", true, 4, 2},      {"nana kot", false, 10, 2},
        {"nana spotkanie", true, 10, 2}, {"anan nowy", false, 6, 2}, {"ana kanana", true, 10, 2},
        {"nana zanananaz", true, 5, 1},
    };
    expectSameAsStatement(library, pieces);
}

// Changes a library written through the index's own calls in five ways: renames, segments written
// again, whole meetings rewritten, deletions and additions. The same queries are compared before
// and after the next postings file is written. Then everything is deleted, which shows whether a
// write took out exactly the rows an earlier one had put in.
TEST(ImpactOrderTest, WritesOfEveryKindKeepTheResultsEqual)
{
    Library library(std::make_shared<MeetingSearchIndex>(std::nullopt, false));
    library.fill(60, 20);
    library.index->writePostingsNow().waitForFinished(); // the words changed next are read from
                                                         // the tables, the others from the file
    QList<QUuid> ids = library.meetings.keys();
    // The loops below take separate ranges of the sixty meetings: 0 to 7, 8 to 13, 14 to 17 and 18
    // to 23. The rest stay as written, so unchanged words remain in the comparison.
    std::sort(ids.begin(), ids.end());
    for (qsizetype i = 0; i < 8; ++i) { // renamed, and their notes rewritten
        // Comes before the record is changed, as handTexts reads the old title and notes from it.
        // The other loops keep the same order.
        library.handTexts(ids[i]);
        MeetingRecord &meeting = library.meetings[ids[i]];
        meeting.title = sentence(library.sequence, 2) + QStringLiteral(" budżet");
        // Odd ones lose their notes altogether, so a write that only takes a text out is covered
        // beside one that replaces it.
        meeting.notes = i % 2 ? QString() : sentence(library.sequence, 6);
        library.index->indexTitleNotes(meeting);
    }
    for (qsizetype i = 8; i < 14; ++i) { // segments transcribed again, one an echo now
        library.handTexts(ids[i]);
        QList<MeetingSegmentRecord> &written = library.segments[ids[i]];
        QList<MeetingSegmentRecord> changed;
        // Takes segments 0, 3, 6 and so on. Segment 3 becomes an echo, and segment 12, an echo as
        // first written, stops being one where the meeting is long enough, so the flag changes in
        // both directions.
        for (qsizetype s = 0; s < written.size(); s += 3) {
            written[s].text = sentence(library.sequence, 1 + library.sequence.next(10));
            written[s].isEcho = s == 3;
            changed.append(written[s]);
        }
        library.index->indexSegments(changed);
    }
    for (qsizetype i = 14; i < 18; ++i) { // the whole meeting written again, shorter
        library.handTexts(ids[i]);
        QList<MeetingSegmentRecord> &written = library.segments[ids[i]];
        // The shortest meeting has 5 segments and keeps 2, so first() below has an element to
        // return.
        written = written.mid(0, written.size() / 2);
        written.first().text = QStringLiteral("kotlet i spotkanie");
        library.index->indexMeeting(library.meetings[ids[i]], written);
    }
    for (qsizetype i = 18; i < 24; ++i) {
        library.handTexts(ids[i]);
        library.index->removeMeeting(ids[i]);
        // Taken out of the library too, otherwise the expected answer would still be asked for
        // within the removed meeting.
        library.meetings.remove(ids[i]);
        library.segments.remove(ids[i]);
    }
    QList<QUuid> noteIDs = library.notes.keys();
    std::sort(noteIDs.begin(), noteIDs.end());
    for (qsizetype i = 0; i < 5; ++i) {
        library.handTexts(noteIDs[i]);
        library.index->removeNote(noteIDs[i]);
        library.notes.remove(noteIDs[i]);
    }
    for (qsizetype i = 5; i < 10; ++i) {
        library.handTexts(noteIDs[i]);
        NoteRecord &note = library.notes[noteIDs[i]];
        note.body = sentence(library.sequence, 12) + QStringLiteral(" spotkanie");
        library.index->indexNote(note);
    }
    for (int added = 0; added < 6; ++added) {
        library.addMeeting(12);
        library.addNote();
    }
    const RandomQueries random(32, 40);
    expectSameAsStatement(library, random.queries);
    library.index->writePostingsNow().waitForFinished();
    expectSameAsStatement(library, random.queries);

    // Everything deleted leaves nothing behind in the tables of words.
    for (const QUuid &id : library.meetings.keys()) {
        // The segments are still in the library at this point, so their texts can be handed over;
        // `meetings` is cleared only after the loops.
        library.handTexts(id);
        library.index->removeMeeting(id);
    }
    for (const QUuid &id : library.notes.keys()) {
        library.handTexts(id);
        library.index->removeNote(id);
    }
    library.meetings.clear();
    library.index->writePostingsNow().waitForFinished();
    // A count left at a wrong value, or a word whose rows were not all taken out, would leave a
    // row here even if the queries above still agreed.
    EXPECT_EQ(impactRows(*library.index), 0);
    // The trigram table keeps none of the texts its rows were taken out by.
    for (const QString &word : vocabulary) {
        // Words such as "i" and "w" are too short to give a term, and a match expression cannot be
        // made from none.
        const auto terms = SearchQuery::terms(word);
        if (terms && !terms->isEmpty()) {
            EXPECT_EQ(statementMeetingCount(*library.index, *terms, false), 0)
                << word.toStdString();
        }
    }
    EXPECT_TRUE(QCoro::waitFor(library.index->noteHits({QStringLiteral("spotkanie")}, false, 5))
                    ->isEmpty());
}

// Meetings written through the store, which feeds the index.
void writeThroughStore(Database &database, Library &library, int count)
{
    // Starts from the same seed at each call, so a second call on the same library adds new
    // meetings whose texts repeat those of the first.
    Sequence sequence(5);
    for (int m = 0; m < count; ++m) {
        MeetingRecord meeting;
        meeting.title = sentence(sequence, 3);
        meeting.notes = sentence(sequence, 8);
        meeting.status = MeetingStatus::completed;
        // The meeting is stored before its segments, which refer to it by id.
        TestAwait::run(database.createMeeting(meeting));
        QList<MeetingSegmentRecord> written;
        for (int s = 0; s < 20; ++s) {
            MeetingSegmentRecord segment;
            segment.meetingID = meeting.id;
            segment.start = s * 3.0;
            segment.end = segment.start + 2;
            segment.text = sentence(sequence, 1 + sequence.next(12));
            written.append(segment);
            // Appended one by one, so the index takes in twenty small writes per meeting, unlike
            // indexMeeting, which gets the whole list at once.
            TestAwait::run(database.appendSegment(segment));
        }
        library.meetings.insert(meeting.id, meeting);
        library.segments.insert(meeting.id, written);
    }
}

// Each letter typed narrows the query: it then reads only what the shorter
// one matched. A changed letter does not narrow it, nor does a query after
// a write, which may have added matches the shorter one never saw.
TEST(ImpactOrderTest, QueriesTypedLetterByLetterAnswerAsTheStatement)
{
    // The order of the queries is part of this test, because one answer may be worked out from the
    // one before it. Reordering them, or putting another query in between, changes what is
    // covered.
    Library library(std::make_shared<MeetingSearchIndex>(std::nullopt, false));
    library.fill(30, 6);
    const auto addMeeting = [&library](const QString &title, const QString &said) {
        MeetingRecord meeting;
        meeting.title = title;
        MeetingSegmentRecord segment;
        segment.meetingID = meeting.id;
        segment.text = said + QLatin1Char(' ') + sentence(library.sequence, 4);
        library.index->indexMeeting(meeting, {segment});
        library.segments.insert(meeting.id, {segment});
        library.meetings.insert(meeting.id, meeting);
    };
    const auto addNote = [&library](const QString &body) {
        NoteRecord note;
        note.title = sentence(library.sequence, 2);
        note.body = body;
        library.index->indexNote(note);
        library.notes.insert(note.id, note);
    };
    // The words share "kol" and then part: "kole" leaves kolega, koleżanka and kolejka, "koleg"
    // leaves kolega, and "kolac" leaves kolacja and kolacji. Titles, segments and notes all hold
    // some of them.
    addMeeting(QStringLiteral("kolega z pracy"), QStringLiteral("koleżanka i kolega"));
    addMeeting(QStringLiteral("kolejka"), QStringLiteral("kolejka do kolacji"));
    addMeeting(QStringLiteral("kolacja"), QStringLiteral("po kolacji"));
    addNote(QStringLiteral("kolega dzwonił"));
    addNote(QStringLiteral("kolacja w piątek"));
    library.index->writePostingsNow().waitForFinished();
    const auto expectSame = [&library](const QString &typed) {
        SCOPED_TRACE(typed.toStdString());
        const QStringList terms = SearchQuery::terms(typed).value();
        const QByteArray text = typed.toUtf8();
        const MeetingQuery query{text.constData(), true, 200, 2};
        EXPECT_TRUE(sameHits(QCoro::waitFor(library.index->meetingHits(terms, true, 200, 2)),
                             statementHits(library, terms, query),
                             [&](const SearchHit &hit) { return describe(hit, library, terms); }));
        EXPECT_TRUE(sameHits(QCoro::waitFor(library.index->noteHits(terms, true, 50)),
                             statementNoteHits(*library.index, terms, true, 50),
                             [](const NoteHit &hit) { return AppPaths::idText(hit.noteID); }));
    };
    // "koleg" asks for "kole", "kolac" for "kola": a letter changed.
    for (const char *typed : {"kol", "kole", "koleg", "kolac"}) {
        expectSame(QString::fromUtf8(typed));
    }
    // "kolacj" continues the last query typed, but these two rows were written after it. An answer
    // narrowed from the earlier matches would miss both.
    addMeeting(QStringLiteral("u klienta"), QStringLiteral("kolacja u klienta"));
    addNote(QStringLiteral("kolacja u klienta"));
    // The second and third add a word and then lengthen it. The last changes "klienta" into
    // "klientka", so it cannot be answered from the matches of the one before.
    for (const char *typed : {"kolacj", "kolacja kli", "kolacja klienta", "kolacja klientka"}) {
        expectSame(QString::fromUtf8(typed));
    }
}

// Fills the store and the index together, then has prepare() build the index anew from the store
// and compares. The writes that follow go straight to the index and leave the store behind, which
// is fine as nothing is rebuilt from it again in this test.
TEST(ImpactOrderTest, ARebuiltIndexFromTheStoreAnswersAsTheStatement)
{
    const TestSupport::ScratchDir scratch;
    auto index =
        std::make_shared<MeetingSearchIndex>(scratch.file(QStringLiteral("Search.sqlite")), false);
    Database database(Store::openContainer(scratch.file(QStringLiteral("Velmora.store"))), index);
    Library library(index);
    writeThroughStore(database, library, 30);
    const auto prepared = TestAwait::run(index->prepare(database));
    // Makes sure the tables compared below come from a rebuild and not from the writes made while
    // the store was being filled.
    ASSERT_EQ(prepared.outcome, MeetingSearchIndex::Preparation::Outcome::rebuilt);
    EXPECT_GT(impactRows(*index), 0);
    expectSameAsStatement(library);

    // Writes after the rebuild change the tables it built.
    QList<QUuid> ids = library.meetings.keys();
    std::sort(ids.begin(), ids.end());
    // Writes made through the store get the old texts handed over for them. These bypass it, so
    // the test does that itself, for all three meetings, before changing a record.
    for (const qsizetype i : {0, 1, 2}) {
        library.handTexts(ids[i]);
    }
    MeetingRecord &renamed = library.meetings[ids[0]];
    renamed.title = QStringLiteral("budżet kotlet");
    index->indexTitleNotes(renamed);
    QList<MeetingSegmentRecord> &rewritten = library.segments[ids[1]];
    // The same word twice in one row tests a count above one in tables that a rebuild made.
    rewritten[2].text = QStringLiteral("spotkanie spotkanie kot");
    index->indexSegments({rewritten[2]});
    index->removeMeeting(ids[2]);
    library.meetings.remove(ids[2]);
    library.segments.remove(ids[2]);
    library.addMeeting(15);
    expectSameAsStatement(library);
}

// The dump of the tables of words, as two ways of writing them must agree.
QStringList impactTables(SQLiteConnection &db)
{
    // Each statement has an order of its own, so two dumps can be compared line by line. Word ids
    // are part of the lines, which means both ways of writing must also number the words alike.
    QStringList dump;
    for (const char *sql :
         {"SELECT id || ':' || word FROM words ORDER BY id",
          "SELECT gram || ':' || word || ':' || occurrences FROM word_grams ORDER BY gram, word",
          "SELECT gram || ':' || rows FROM grams ORDER BY gram",
          "SELECT word || ':' || block || ':' || hex(rows) FROM postings ORDER BY word, block"}) {
        SQLiteStatement &select = db.statement(QString::fromLatin1(sql));
        while (select.step()) {
            dump.append(select.columnText(0));
        }
        select.reset();
    }
    return dump;
}

// A rebuild builds the tables from the rows it kept as they were written,
// some written again or taken out meanwhile, as writes during a rebuild do:
// the tables equal those written row by row from the rows that remain.
TEST(ImpactOrderTest, TablesBuiltFromTheKeptRowsEqualThoseWrittenRowByRow)
{
    Sequence sequence(31);
    // Holds what should remain, by entry. The map runs in ascending order of its keys, so the
    // row-by-row writer below gets the entries sorted, whatever order they were added in here.
    QMap<qint64, QString> final;
    SQLiteConnection built(std::nullopt, false);
    built.execute(SearchImpactIndex::schemaScript());
    // Declared after the connection whose handle it is given, so it is destroyed before that
    // connection closes.
    SearchImpactIndex::BuildRows rows(built.handle());
    for (qint64 owner = 1; owner <= 12; ++owner) {
        // 12 owners with 6 slots make 72 rows. Slots 2 and 3, which the note statement reads, are
        // left out.
        for (qint64 slot : {0, 1, 4, 5, 6, 7}) {
            const qint64 entry = (owner << 20) + slot;
            const QString body = MeetingSearch::fold(sentence(sequence, 1 + sequence.next(12)));
            rows.add(entry, body);
            final.insert(entry, body);
        }
    }
    // Written again, taken out, and an owner's rows coming after later ones.
    for (const qint64 entry : {(qint64(3) << 20) + 5, (qint64(7) << 20) + 0}) {
        const QString body = MeetingSearch::fold(sentence(sequence, 6));
        // Adding an entry a second time has to replace its earlier text. Were both kept, the words
        // of the old one would appear in the built tables and not in the written ones.
        rows.add(entry, body);
        final.insert(entry, body);
    }
    for (const qint64 entry : {(qint64(4) << 20) + 4, (qint64(9) << 20) + 1}) {
        // With two rows removed and one added below, 71 of the 72 remain in `final`.
        rows.remove(entry);
        final.remove(entry);
    }
    // Owner 2 comes back after owner 12 was added, so the build has to put the rows in order
    // itself and cannot rely on the order of the calls.
    rows.add((qint64(2) << 20) + 8, QStringLiteral("spotkanie ananas"));
    final.insert((qint64(2) << 20) + 8, QStringLiteral("spotkanie ananas"));
    // Both files get the same stamp, as they are compared byte for byte at the end.
    const QByteArray stamp(16, 'x');
    QByteArray builtFile;
    QBuffer builtOut(&builtFile);
    builtOut.open(QIODevice::WriteOnly);
    built.execute(QStringLiteral("BEGIN"));
    SearchImpactIndex::build(built, rows, builtOut, stamp);
    built.execute(QStringLiteral("COMMIT"));

    SQLiteConnection written(std::nullopt, false);
    written.execute(SearchImpactIndex::schemaScript());
    // Adds the 71 rows first and flushes once, before the postings are written from this
    // connection and its tables are dumped.
    SearchImpactIndex::Changes changes(written, true);
    for (auto it = final.cbegin(); it != final.cend(); ++it) {
        changes.add(it.key(), it.value());
    }
    changes.flush();
    QByteArray writtenFile;
    QBuffer writtenOut(&writtenFile);
    writtenOut.open(QIODevice::WriteOnly);
    SearchImpactIndex::writePostings(written, nullptr, writtenOut, stamp);

    const QStringList expected = impactTables(written);
    // Guards against two dumps that agree because both are nearly empty.
    EXPECT_GT(expected.size(), 100);
    EXPECT_EQ(impactTables(built), expected);
    // Hex turns the bytes into text, so a failure prints something readable.
    EXPECT_EQ(builtFile.toHex(), writtenFile.toHex());
}

// The writer the next test kills: it writes meetings into the index in
// the folder for as long as it lives, and the postings file anew after
// each, saying when each has landed.
TEST(Child, DISABLED_WritesMeetingsUntilKilled)
{
    // The folder and the seed come from the parent test through the environment. The DISABLED_
    // prefix keeps this endless loop out of a normal run; the parent asks for it by name with the
    // flag that allows disabled tests.
    const QString folder = qEnvironmentVariable("VELMORA_TEST_INDEX_FOLDER");
    const QString path = folder + QStringLiteral("/Search.sqlite");
    // Asked before the index is opened, since opening may create the file. Later runs find it
    // there and carry on with what the killed one left, without calling prepare().
    const bool existed = QFile::exists(path);
    auto index = std::make_shared<MeetingSearchIndex>(path, false);
    Database database(Store::openContainer(folder + QStringLiteral("/Velmora.store")), index);
    if (!existed) {
        TestAwait::run(index->prepare(database)); // a completed build of nothing
    }
    Library library(index);
    // The parent passes another seed for each run, so successive writers add different texts.
    library.sequence = Sequence(quint64(qEnvironmentVariableIntValue("VELMORA_TEST_SEED")));
    for (int written = 1;; ++written) {
        // At 4, 8, 12 and so on, one of this process's own meetings is removed before the next is
        // added. Three have been added by the first of these, so begin() has an element.
        if (written % 4 == 0) {
            library.handTexts(library.meetings.begin().key());
            library.index->removeMeeting(library.meetings.begin().key());
            library.meetings.erase(library.meetings.begin());
        }
        library.addMeeting(60);
        // The file is asked for after each second meeting, and the kill may fall while it is being
        // written or replaced.
        if (written % 2 == 0) {
            library.index->writePostingsNow();
        }
        // An empty task on the connection, waited for so that the line below is printed after the
        // writes queued ahead of it.
        library.index->withConnection([](SQLiteConnection &) {}).waitForFinished();
        std::printf("written %d\n", written);
        // Output to a pipe is buffered in blocks, so without the flush the parent would wait for a
        // line still held in this process.
        std::fflush(stdout);
    }
}

// The postings files beside the index at `path`.
QStringList postingsFiles(const QString &path)
{
    const QFileInfo index(path);
    QStringList files;
    // Gives absolute paths, which the tests compare with the one namedPostings builds. The path
    // passed to both must therefore be absolute too.
    for (const QString &name : index.absoluteDir().entryList(
             {index.fileName() + QStringLiteral("-postings*")}, QDir::Files)) {
        files.append(index.absoluteDir().filePath(name));
    }
    return files;
}

// The postings file the index's record names, and the number of its words.
QString namedPostings(MeetingSearchIndex &index, const QString &path, qint64 &words)
{
    QString stamp;
    index
        .withConnection([&](SQLiteConnection &db) {
            // When the record is missing the stamp is empty, and the path returned ends in
            // "-postings-" with no stamp after it.
            stamp = db.text(QStringLiteral("SELECT value FROM meta WHERE key = 'postings'"))
                        .value_or(QString());
            // The highest id, not the count: wholeFile walks the ids from 1 up to it, and deleted
            // words may leave gaps between them. An empty table gives 0.
            words = db.integer(QStringLiteral("SELECT coalesce(max(id), 0) FROM words"));
        })
        .waitForFinished();
    return path + QStringLiteral("-postings-") + stamp;
}

bool wholeFile(const QString &path, qint64 words);

// The meetings the index holds, as the library to compare.
void readMeetings(Library &library)
{
    library.index
        ->withConnection([&library](SQLiteConnection &db) {
            // Slot 0 picks meetings out of the owners, as a note's rows are in slots 2 and 3. Only
            // the ids are filled in, which is all statementHits needs; titles, notes and segments
            // stay empty.
            SQLiteStatement &owners =
                db.statement(QStringLiteral("SELECT id FROM owners WHERE number IN (SELECT rowid "
                                            ">> 20 FROM entries WHERE (rowid & 1048575) = 0)"));
            while (owners.step()) {
                const QUuid id(owners.columnText(0));
                MeetingRecord meeting;
                meeting.id = id;
                library.meetings.insert(id, meeting);
            }
            owners.reset();
        })
        .waitForFinished();
}

// Twenty writers in turn work on one folder and are killed, so damage left by one would be carried
// into the next. After each kill a reader checks the state as it stands, and after each fifth a
// writer opens it and recovers it.
TEST(ImpactOrderTest, WritersKilledAtRandomPointsLeaveAnIndexThatAnswersAsTheStatement)
{
    const TestSupport::ScratchDir scratch;
    const QString path = scratch.file(QStringLiteral("Search.sqlite"));
    Sequence delays(12);
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMORA_TEST_INDEX_FOLDER"), scratch.path());
        environment.insert(QStringLiteral("VELMORA_TEST_SEED"), QString::number(100 + run));
        {
            ProcessRunner::Running writer(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=Child.DISABLED_WritesMeetingsUntilKilled")},
                environment);
            // The newline is part of the text, so the whole line has arrived and one meeting has
            // landed before the random delay starts.
            ASSERT_TRUE(writer.waitForOutput(QStringLiteral("written 1\n"), 120000))
                << writer.err().toStdString();
            // Inside a meeting's write or the postings file's, or between.
            std::this_thread::sleep_for(std::chrono::milliseconds(delays.next(400)));
            ::kill(pid_t(writer.pid()), SIGKILL);
            // The files are opened only once the process is gone, so the reader sees what it left
            // and no further writes. SIGKILL cannot be caught, so no destructor or SQLite close
            // ran in it.
            ASSERT_TRUE(writer.waitForExit(30000));
        }
        {
            // Read before any writer opens it again: what the killed one left.
            Library left(std::make_shared<MeetingSearchIndex>(path, true));
            readMeetings(left);
            // The first meeting had landed before the kill, and the writer removes one only after
            // adding three, so an empty index would mean a lost write.
            ASSERT_GE(left.meetings.size(), 1);
            expectSameAsStatement(left);
            // The rows' only copy: never missing, never half written.
            qint64 words = 0;
            EXPECT_TRUE(wholeFile(namedPostings(*left.index, path, words), words));
        }
        // Runs 4, 9, 14 and 19. In the runs between, the next killed writer opens the files as the
        // last one left them, so unfinished states may pile up.
        if (run % 5 == 4) {
            MeetingSearchIndex recovering(path, false); // replays the log, writes the file anew
            qint64 words = 0;
            const QString named = namedPostings(recovering, path, words);
            // Exactly one file may remain, and it has to be the recorded one: a leftover would
            // take up space for good, and a missing one would lose the rows.
            EXPECT_EQ(postingsFiles(path), QStringList{named}) << "files no record names remain";
            Library library(std::make_shared<MeetingSearchIndex>(path, true));
            readMeetings(library);
            expectSameAsStatement(library);
        }
    }
}

// Where a writer replacing the postings file may die, as the files it
// leaves: the new file on the disk before the record names it, and the old
// one not yet deleted after. Either way the record's file is whole, and the
// next writer deletes the other.
TEST(ImpactOrderTest, AWriterCutShortReplacingThePostingsFileLeavesTheNamedOneInUse)
{
    const auto copy = [](const QString &from, const QString &to) {
        // QFile::copy does not overwrite an existing file, so the target goes first.
        QFile::remove(to);
        return QFile::copy(from, to);
    };
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "after the record" : "before the record");
        const TestSupport::ScratchDir scratch;
        // A second folder, so the saved copies do not match the pattern postingsFiles looks for
        // beside the index.
        const TestSupport::ScratchDir before;
        const QString path = scratch.file(QStringLiteral("Search.sqlite"));
        const QString store = scratch.file(QStringLiteral("Velmora.store"));
        qint64 words = 0;
        QString first;
        QString second;
        {
            auto index = std::make_shared<MeetingSearchIndex>(path, false);
            Database database(Store::openContainer(store), index);
            TestAwait::run(index->prepare(database));
            Library library(index);
            writeThroughStore(database, library, 12);
            index->writePostingsNow().waitForFinished();
            first = namedPostings(*index, path, words);
            writeThroughStore(database, library, 3); // changes the next file takes in
            index
                ->withConnection([](SQLiteConnection &db) {
                    // Moves the whole log into the index file and empties it, so that copying this
                    // one file below takes everything written so far.
                    db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                })
                .waitForFinished();
            ASSERT_TRUE(copy(path, before.file(QStringLiteral("Search.sqlite"))));
            ASSERT_TRUE(copy(first, before.file(QStringLiteral("first"))));
            index->writePostingsNow().waitForFinished();
            second = namedPostings(*index, path, words);
            ASSERT_NE(second, first);
            // The first file was deleted when the second took its place, which is why the test has
            // to copy it back to stage either crash.
            ASSERT_EQ(postingsFiles(path), QStringList{second});
        }
        if (!committed) { // the index as it was before the second file, beside it
            ASSERT_TRUE(copy(before.file(QStringLiteral("Search.sqlite")), path));
            // The log and shared memory left here belong to the later state. SQLite could replay
            // that log into the restored file and bring back the record of the second postings
            // file.
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
        }
        ASSERT_TRUE(copy(before.file(QStringLiteral("first")), first));
        // Both files are now beside the index. In one case the record names the first, in the
        // other the second, so the reader below has to go by the record.
        ASSERT_EQ(postingsFiles(path).size(), 2);
        {
            Library reader(std::make_shared<MeetingSearchIndex>(path, true));
            readMeetings(reader);
            // 12 meetings from the first call and 3 from the second. The last three are in the
            // index but not in the first postings file, so in the uncommitted case their rows have
            // to come from the tables.
            ASSERT_EQ(reader.meetings.size(), 15);
            expectSameAsStatement(reader);
        }
        auto index = std::make_shared<MeetingSearchIndex>(path, false);
        Database database(Store::openContainer(store), index);
        // `ready`, not `rebuilt`: a leftover file is no reason to build anew from the store.
        ASSERT_EQ(TestAwait::run(index->prepare(database)).outcome,
                  MeetingSearchIndex::Preparation::Outcome::ready);
        Library reopened(index);
        readMeetings(reopened);
        expectSameAsStatement(reopened);
        const QString named = namedPostings(*index, path, words);
        // Not yet named, the second is never taken up; the first's changes
        // go into a file of its own.
        EXPECT_EQ(named == second, committed);
        EXPECT_TRUE(wholeFile(named, words));
        EXPECT_EQ(postingsFiles(path), QStringList{named});
    }
}

// The postings file with every `stride`th byte from `from` changed, up to
// its directory or to its end, as a damaged disk might leave it.
void damage(const QString &path, qint64 from, qint64 stride, bool wordsOnly)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    quint64 directory = 0; // where the header says the words' bytes end
    // The offset is a 64-bit number at byte 40 of the header, copied out with memcpy because the
    // buffer need not be aligned for it.
    std::memcpy(&directory, bytes.constData() + 40, sizeof directory);
    const qint64 end = wordsOnly ? qint64(directory) : bytes.size();
    // With from = 134 and stride = 97 this changes bytes 134, 231, 328 and so on. A stride of 1 <<
    // 30 is far longer than these files, so it changes a single byte.
    for (qint64 at = from; at < end; at += stride) {
        // XOR with a value other than zero changes the byte whatever it held, so no damaged
        // position keeps its old content by chance.
        bytes[at] = char(bytes[at] ^ 0x5A);
    }
    file.seek(0);
    file.write(bytes);
}

// Every word of the file reads without a failed check.
bool wholeFile(const QString &path, qint64 words)
{
    // open() gives nothing for a file it cannot accept. The words' own bytes are checked when they
    // are read, so the loop asks for each id in turn and drops the result.
    const auto file = SearchPostingsFile::open(path);
    if (!file) {
        return false;
    }
    try {
        for (qint64 word = 1; word <= words; ++word) {
            file->blocks(word);
        }
    } catch (const SearchPostingsFile::Damaged &) {
        return false;
    }
    return true;
}

TEST(ImpactOrderTest, AMissingOrDamagedPostingsFileIsNeverReadAndTheIndexIsRebuilt)
{
    struct Damage
    {
        const char *name;
        qint64 from; // -1: the middle
        qint64 stride;
        bool wordsOnly;
        // Zero or more is the new size in bytes, -2 cuts the file to half its size and -3 deletes
        // it. With any value but -1, `from` and `stride` are not used.
        qint64 cutTo; // -1: kept whole
        // Found by the open's check of the header and directory; a word's
        // bytes only when a query reads them.
        bool seenAtOpen;
    };
    // The second and third cases differ in wordsOnly alone: stopping at the directory leaves
    // damage that the open does not see, while running on to the end of the file breaks the
    // directory as well.
    const Damage cases[] = {
        {"the header", 20, 1 << 30, false, -1, true},
        {"the words' rows, not the directory", 64 + 70, 97, true, -1, false},
        {"the directory and the rows", 64 + 70, 97, false, -1, true},
        {"one byte in the middle", -1, 1 << 30, false, -1, false},
        {"cut in the middle", 0, 0, false, -2, true},
        {"cut to nothing", 0, 0, false, 0, true},
        {"missing", 0, 0, false, -3, true},
    };
    for (const Damage &damaged : cases) {
        SCOPED_TRACE(damaged.name);
        const TestSupport::ScratchDir scratch;
        const QString path = scratch.file(QStringLiteral("Search.sqlite"));
        const QString store = scratch.file(QStringLiteral("Velmora.store"));
        qint64 words = 0;
        QString postings;
        {
            auto index = std::make_shared<MeetingSearchIndex>(path, false);
            Database database(Store::openContainer(store), index);
            TestAwait::run(index->prepare(database));
            Library library(index);
            writeThroughStore(database, library, 25);
            index->writePostingsNow().waitForFinished();
            // The index and the database close at the end of this block, so the file is damaged
            // while no writer has it open.
            postings = namedPostings(*index, path, words);
        }
        ASSERT_TRUE(wholeFile(postings, words));
        const qint64 size = QFileInfo(postings).size();
        // Tested first, because -3 would also meet the next condition and be taken for a size.
        if (damaged.cutTo == -3) {
            ASSERT_TRUE(QFile::remove(postings));
        } else if (damaged.cutTo != -1) {
            ASSERT_TRUE(QFile::resize(postings, damaged.cutTo == -2 ? size / 2 : damaged.cutTo));
        } else {
            damage(postings, damaged.from >= 0 ? damaged.from : size / 2, damaged.stride,
                   damaged.wordsOnly);
        }
        // Makes sure the damage took effect, as the checks below would prove nothing on a file
        // that still reads whole.
        ASSERT_FALSE(wholeFile(postings, words));

        // A reader in another process, which cannot build it anew, answers
        // from the trigram table.
        Library reader(std::make_shared<MeetingSearchIndex>(path, true));
        readMeetings(reader);
        ASSERT_EQ(reader.meetings.size(), 25);
        expectSameAsStatement(reader);
        // A query of many words reads many parts of the file, so it meets damage whose place is
        // not known beforehand.
        const QStringList everyWord = SearchQuery::terms(longQuery()).value();
        const auto readerHits = QCoro::waitFor(reader.index->meetingHits(everyWord, false, 200, 2));
        ASSERT_TRUE(readerHits.has_value());
        if (!damaged.seenAtOpen) {
            // A writer's query that meets it answers from the trigram table,
            // and the index is built anew at the next start.
            auto index = std::make_shared<MeetingSearchIndex>(path, false);
            Database database(Store::openContainer(store), index);
            // The open checks the header and directory, which pass here, so the damage is still
            // undiscovered at this point and the query below is the first to meet it.
            ASSERT_EQ(TestAwait::run(index->prepare(database)).outcome,
                      MeetingSearchIndex::Preparation::Outcome::ready);
            EXPECT_TRUE(
                sameHits(QCoro::waitFor(index->meetingHits(everyWord, false, 200, 2)), readerHits,
                         [&](const SearchHit &hit) { return describe(hit, reader, everyWord); }));
            // Waits for work the query may have queued on the connection, so that isReady() is
            // asked after it.
            index->withConnection([](SQLiteConnection &) {}).waitForFinished();
            EXPECT_FALSE(index->isReady());
        }
        auto index = std::make_shared<MeetingSearchIndex>(path, false);
        Database database(Store::openContainer(store), index);
        // For damage seen at open, this is the first writer to start after it. For the rest it is
        // the second, after one that met the damage in a query.
        ASSERT_EQ(TestAwait::run(index->prepare(database)).outcome,
                  MeetingSearchIndex::Preparation::Outcome::rebuilt);
        Library library(index);
        readMeetings(library);
        EXPECT_EQ(library.meetings.size(), 25);
        expectSameAsStatement(library);
        const QString rebuilt = namedPostings(*index, path, words);
        EXPECT_TRUE(wholeFile(rebuilt, words));
        EXPECT_EQ(postingsFiles(path), QStringList{rebuilt});
    }
}

// One byte in the middle of the word's bytes changed, found through the
// directory: damage no open reads.
void damageWord(const QString &path, qint64 word)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    quint64 directory = 0;
    std::memcpy(&directory, bytes.constData() + 40, sizeof directory);
    // The directory has 24 bytes per word, in order of id: the offset in the first 8 and the size
    // in the 4 at byte 12. The entry of word 5 starts 120 bytes into the directory.
    const char *entry = bytes.constData() + directory + quint64(word) * 24;
    quint64 offset = 0;
    quint32 size = 0;
    std::memcpy(&offset, entry, sizeof offset);
    std::memcpy(&size, entry + 12, sizeof size);
    // With a size of zero the middle byte would belong to another word, and the damage would land
    // in the wrong place.
    ASSERT_GT(size, 0U);
    // An offset of 1000 and a size of 41 give byte 1020, inside the word's own bytes.
    const qint64 at = qint64(offset + size / 2);
    bytes[at] = char(bytes[at] ^ 0x5A);
    file.seek(0);
    file.write(bytes);
}

// A word whose bytes fail their check, in a file whose header and directory
// pass: however the index meets it, it never answers from it, and the next
// start builds it anew from the store.
TEST(ImpactOrderTest, ADamagedWordIsNeverReadAndTheIndexIsRebuiltAtTheNextStart)
{
    // The three ways the damage can come to light: a search reads the word, a write has to take
    // its rows in, or the index checks the file by itself after an exit that was not clean.
    enum class Meeting { query, write, uncleanExit };
    const std::pair<const char *, Meeting> cases[] = {
        {"read by a query", Meeting::query},
        {"read by a write of a meeting holding it", Meeting::write},
        {"left by an unclean exit, read by no one", Meeting::uncleanExit},
    };
    const QStringList terms = SearchQuery::terms(QStringLiteral("budżet")).value();
    for (const auto &[name, met] : cases) {
        SCOPED_TRACE(name);
        const TestSupport::ScratchDir scratch;
        const QString path = scratch.file(QStringLiteral("Search.sqlite"));
        const QString store = scratch.file(QStringLiteral("Velmora.store"));
        Library library(nullptr);
        qint64 words = 0;
        QString postings;
        qint64 word = 0;
        std::optional<QList<SearchHit>> expected;
        {
            library.index = std::make_shared<MeetingSearchIndex>(path, false);
            Database database(Store::openContainer(store), library.index);
            TestAwait::run(library.index->prepare(database));
            writeThroughStore(database, library, 25);
            library.index->writePostingsNow().waitForFinished();
            postings = namedPostings(*library.index, path, words);
            // Taken from the trigram table while the file is still whole, so the query on the
            // damaged one is compared with an answer that did not depend on it.
            expected = statementHits(library, terms, {"budżet", true, 200, 2});
            library.index
                ->withConnection([&](SQLiteConnection &db) {
                    SQLiteStatement &select =
                        db.statement(QStringLiteral("SELECT id FROM words WHERE word = ?"));
                    // Words are stored folded, so the text has to be folded the same way to be
                    // found.
                    select.bind(1, MeetingSearch::fold(QStringLiteral("budżet")));
                    word = select.step() ? select.columnInt64(0) : 0;
                    select.reset();
                })
                .waitForFinished();
            // The library outlives this block, so its share of the index is dropped here. The
            // database holds the other and goes at the closing brace, which lets the index close
            // before the file is changed.
            library.index.reset(); // closed cleanly
        }
        ASSERT_TRUE(expected && !expected->isEmpty());
        damageWord(postings, word);
        ASSERT_FALSE(wholeFile(postings, words));
        if (met == Meeting::uncleanExit) {
            // Stands for the marker a writer leaves when it dies without closing. An empty file is
            // enough, as its presence is what counts.
            TestSupport::writeFile(path + QStringLiteral("-open"), QByteArray());
        }
        {
            library.index = std::make_shared<MeetingSearchIndex>(path, false);
            Database database(Store::openContainer(store), library.index);
            ASSERT_EQ(TestAwait::run(library.index->prepare(database)).outcome,
                      MeetingSearchIndex::Preparation::Outcome::ready);
            switch (met) {
            // The answer still has to be right even though the word cannot be read: it is compared
            // with the hits taken before the damage.
            case Meeting::query:
                EXPECT_TRUE(sameHits(
                    QCoro::waitFor(library.index->meetingHits(terms, true, 200, 2)), expected,
                    [&](const SearchHit &hit) { return describe(hit, library, terms); }));
                break;
            // The new title holds the damaged word, so indexing it touches that word's rows. The
            // meeting goes into the library as well, since the rebuild at the end takes it from
            // the store.
            case Meeting::write: {
                MeetingRecord meeting;
                meeting.title = QStringLiteral("budżet na nowy rok");
                meeting.status = MeetingStatus::completed;
                TestAwait::run(database.createMeeting(meeting));
                library.meetings.insert(meeting.id, meeting);
                break;
            }
            case Meeting::uncleanExit: {
                QElapsedTimer clock;
                clock.start();
                // Nothing here reads the word, so the test waits for the index to find it alone,
                // at most 20 seconds. The expectation after the switch fails if the time runs out.
                while (library.index->isReady() && clock.elapsed() < 20000) {
                    library.index->withConnection([](SQLiteConnection &) {}).waitForFinished();
                    QThread::msleep(20);
                }
                break;
            }
            }
            library.index->withConnection([](SQLiteConnection &) {}).waitForFinished();
            EXPECT_FALSE(library.index->isReady());
            // An index no longer ready gives no answer at all, which is different from an empty
            // list: the caller can tell it from a search that found nothing.
            EXPECT_FALSE(
                QCoro::waitFor(library.index->meetingHits(terms, true, 200, 2)).has_value());
        }
        library.index = std::make_shared<MeetingSearchIndex>(path, false);
        Database database(Store::openContainer(store), library.index);
        ASSERT_EQ(TestAwait::run(library.index->prepare(database)).outcome,
                  MeetingSearchIndex::Preparation::Outcome::rebuilt);
        expectSameAsStatement(library);
        const QString rebuilt = namedPostings(*library.index, path, words);
        EXPECT_TRUE(wholeFile(rebuilt, words));
        EXPECT_EQ(postingsFiles(path), QStringList{rebuilt});
    }
}

// The pages of the index file and the bytes of its log.
std::pair<qint64, qint64> pagesAndLog(MeetingSearchIndex &index, const QString &path)
{
    qint64 pages = 0;
    index
        .withConnection([&pages](SQLiteConnection &db) {
            pages = db.integer(QStringLiteral("PRAGMA page_count"));
        })
        .waitForFinished();
    // QFileInfo gives 0 for a file that does not exist, so an index without a log counts as having
    // an empty one.
    return {pages, QFileInfo(path + QStringLiteral("-wal")).size()};
}

// An index of an older version is deleted, not emptied in place, wherever a
// crash cut its deletes short, with another connection reading it, and not
// while another rebuild holds the lock.
TEST(ImpactOrderTest, AnIndexOfAnOlderVersionIsDeletedAsFilesAndBuiltAnew)
{
    struct Older
    {
        const char *name;
        // Counts in the order given: 0 leaves the whole index, 1 lacks the index file, 2 its log
        // too, 3 also the shared memory. The postings file stays in all cases.
        int deleted; // of the index, its log, its shared memory, as a crash left them
        bool read;   // by another connection, in a read that goes on meanwhile
        bool locked; // by another rebuild
    };
    const Older cases[] = {
        {"whole", 0, false, false},
        {"whole, read meanwhile", 0, true, false},
        {"whole, while another rebuild runs", 0, false, true},
        {"the index deleted", 1, false, false},
        {"the index and its log deleted", 2, false, false},
        {"all but the postings file deleted", 3, false, false},
    };
    const TestSupport::ScratchDir empty;
    std::pair<qint64, qint64> fresh;
    {
        MeetingSearchIndex made(empty.file(QStringLiteral("Search.sqlite")), false);
        // The size of an index just created serves as the measure below: one emptied in place
        // would keep its old pages and come out larger.
        fresh = pagesAndLog(made, empty.file(QStringLiteral("Search.sqlite")));
    }
    for (const Older &older : cases) {
        SCOPED_TRACE(older.name);
        const TestSupport::ScratchDir scratch;
        const QString path = scratch.file(QStringLiteral("Search.sqlite"));
        const QString store = scratch.file(QStringLiteral("Velmora.store"));
        Library library(nullptr);
        {
            library.index = std::make_shared<MeetingSearchIndex>(path, false);
            Database database(Store::openContainer(store), library.index);
            TestAwait::run(library.index->prepare(database));
            writeThroughStore(database, library, 25);
            library.index->writePostingsNow().waitForFinished();
            library.index.reset();
        }
        ASSERT_EQ(postingsFiles(path).size(), 1);
        qint64 rows = 0;
        auto reader = std::make_unique<SQLiteConnection>(path, false);
        // With automatic checkpoints off, the changed version number stays in the log, so the log
        // has content to leave behind.
        reader->execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0; PRAGMA user_version = 8"));
        rows = reader->integer(QStringLiteral("SELECT count(*) FROM texts"));
        ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
        SQLiteStatement *reading = nullptr;
        if (older.read) {
            reading = &reader->statement(QStringLiteral("SELECT entry FROM texts"));
            // One step keeps the read open, and with it the view of the rows at this moment, while
            // the index is replaced below.
            ASSERT_TRUE(reading->step());
        } else {
            // Its log and shared memory as a crash leaves them, before the
            // close folds them in.
            const TestSupport::ScratchDir image;
            const char *files[] = {"", "-wal", "-shm"};
            for (const char *file : files) {
                // Copied while the connection is open, as SQLite deletes the log and the shared
                // memory when the last connection closes cleanly.
                ASSERT_TRUE(QFile::copy(path + QLatin1String(file),
                                        image.file(QStringLiteral("index") + QLatin1String(file))));
            }
            reader.reset();
            // Both files are removed and the ones the crash had not reached are put back. For
            // deleted = 1 both return, for 2 just the shared memory, for 3 neither. For 0 the loop
            // does not run and the close has folded the log in.
            for (int f = 1; f < 3 && older.deleted > 0; ++f) {
                QFile::remove(path + QLatin1String(files[f]));
                if (f >= older.deleted) {
                    ASSERT_TRUE(
                        QFile::copy(image.file(QStringLiteral("index") + QLatin1String(files[f])),
                                    path + QLatin1String(files[f])));
                }
            }
            if (older.deleted > 0) {
                ASSERT_TRUE(QFile::remove(path));
            }
        }
        std::optional<SearchIndexRebuildLock> rebuilding;
        if (older.locked) {
            rebuilding.emplace(path);
            auto index = std::make_shared<MeetingSearchIndex>(path, false);
            Database database(Store::openContainer(store), index);
            // While the lock is held elsewhere, the index must neither build nor delete: version 8
            // and the postings file are checked to be still there.
            EXPECT_EQ(TestAwait::run(index->prepare(database)).outcome,
                      MeetingSearchIndex::Preparation::Outcome::unavailable);
            SQLiteConnection kept(path, true);
            EXPECT_EQ(kept.integer(QStringLiteral("PRAGMA user_version")), 8);
            EXPECT_EQ(postingsFiles(path).size(), 1);
            // Released here, so the open below is the one that may replace the old files.
            rebuilding.reset();
        }
        library.index = std::make_shared<MeetingSearchIndex>(path, false);
        Database database(Store::openContainer(store), library.index);
        const auto [pages, log] = pagesAndLog(*library.index, path);
        // Measured before prepare(), so the old index has to be gone as soon as the new one is
        // open, not just after the build.
        EXPECT_EQ(pages, fresh.first);
        EXPECT_LE(log, fresh.second);
        qint64 words = 0;
        EXPECT_EQ(postingsFiles(path), QStringList{namedPostings(*library.index, path, words)});
        if (reading) { // still reading the rows it had
            // Starts at 1 for the row stepped to earlier. The total must equal the count taken
            // before, because a connection keeps reading its open files after their names are
            // deleted.
            qint64 read = 1;
            while (reading->step()) {
                ++read;
            }
            reading->reset();
            EXPECT_EQ(read, rows);
        }
        // A closing SQLite connection may delete its log by name, and that name now belongs to the
        // new index. The checks that follow would then fail.
        reader.reset(); // closed after its files went: the new ones stay
        ASSERT_EQ(TestAwait::run(library.index->prepare(database)).outcome,
                  MeetingSearchIndex::Preparation::Outcome::rebuilt);
        expectSameAsStatement(library);
        EXPECT_EQ(postingsFiles(path), QStringList{namedPostings(*library.index, path, words)});
        library.index
            ->withConnection([](SQLiteConnection &db) {
                EXPECT_EQ(db.text(QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
                EXPECT_EQ(db.integer(QStringLiteral("PRAGMA user_version")), 9);
            })
            .waitForFinished();
    }
}

} // namespace
