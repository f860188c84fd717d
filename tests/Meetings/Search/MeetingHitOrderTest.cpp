// The hits of a small fixed library for a table of queries, held to what
// the index answered before its hit statements were rewritten: which
// meetings and rows, in which order, with which ranks.
#include "Meetings/Search/MeetingSearchIndex.h"

#include "Meetings/Search/SearchQuery.h"

#include <QCoroTask>

#include "GeneratedText.h"

#include <gtest/gtest.h>

namespace {

// The words that generated titles, notes, segments and note bodies are drawn from. Their number
// and order feed the generated texts, so adding, dropping or moving a word can change which texts
// match and every expected rank below. Words used by the queries but absent here, such as "retro"
// and "kwartalny", occur only where the fixture writes them by hand, so the tests know exactly
// which rows must hold them.
const QStringList vocabulary = {
    QStringLiteral("spotkanie"), QStringLiteral("budżet"), QStringLiteral("klient"),
    QStringLiteral("wdrożenie"), QStringLiteral("termin"), QStringLiteral("raport"),
    QStringLiteral("zespół"),    QStringLiteral("umowa"),  QStringLiteral("faktura"),
    QStringLiteral("kampania"),  QStringLiteral("łódź"),   QStringLiteral("prezentacja"),
    QStringLiteral("i"),         QStringLiteral("w"),      QStringLiteral("że"),
    QStringLiteral("się"),       QStringLiteral("nie"),    QStringLiteral("to")};

using GeneratedText::Sequence;

// Builds the same ID on every run from a kind (1 meeting, 2 segment, 3 note) and a number. Because
// the kind fills the first group, meeting 0, segment 0 and note 0 stay distinct and can share one
// label table.
QUuid fixedID(int kind, int number)
{
    // Both values are written in decimal and padded with zeros to the width of their group, and
    // decimal digits are also valid hex digits. fixedID(2, 1803) gives
    // {00000002-0000-4000-8000-000000001803}. A kind of more than eight digits would not be cut
    // but would break the UUID form.
    return QUuid(QStringLiteral("{%1-0000-4000-8000-%2}")
                     .arg(kind, 8, 10, QLatin1Char('0'))
                     .arg(number, 12, 10, QLatin1Char('0')));
}

// Takes the sequence by reference, so that each call carries on from where the last one stopped.
// With a copy, calls of the same length made one after another would start from the same state.
QString sentence(Sequence &sequence, int words)
{
    return GeneratedText::sentence(sequence, vocabulary, words);
}

// The fixture behind all three tests: an index filled by the constructor, plus two helpers that
// run a query and print its hits as text, one row per line. It holds 40 meetings of 30 segments
// each, with some texts rewritten and one meeting removed again, and 15 notes. IDs, texts and the
// order of writes are fixed, so that two instances answer alike.
struct Library
{
    MeetingSearchIndex index{std::nullopt, false};
    // Maps each ID to a short label: M18 for a meeting, S18.3 for its segment 3, N10 for a note.
    // An ID that is not in here prints as an empty label, so a foreign hit shows up as a text
    // difference.
    QHash<QUuid, QString> names;

    // Everything random comes from one sequence, so the order of draws is part of the fixture: for
    // each meeting the title, the notes, then the segments in turn, and after the last meeting the
    // notes. One more or one fewer draw anywhere shifts all texts after it, and the expected ranks
    // no longer fit.
    Library()
    {
        // Local to the constructor and started afresh each time, so the texts do not depend on
        // which tests ran before.
        Sequence sequence;
        for (int m = 0; m < 40; ++m) {
            MeetingRecord meeting;
            meeting.id = fixedID(1, m);
            names.insert(meeting.id, QStringLiteral("M%1").arg(m));
            // Every fifth meeting gets the same title and takes no draw for it. Eight meetings
            // therefore score equally for "retro", which tests both the order among ties and the
            // cut: with a limit of five the rows are M0, M5, M10, M15 and M20.
            meeting.title = m % 5 == 0 ? QStringLiteral("retro") : sentence(sequence, 3);
            // Every third meeting has null notes, so the index also meets records with nothing to
            // find there. No words are drawn for them. Meetings 0, 15 and 30 combine this with the
            // fixed title and start drawing only at their segments.
            meeting.notes = m % 3 == 0 ? QString() : sentence(sequence, 12);
            QList<MeetingSegmentRecord> segments;
            for (int s = 0; s < 30; ++s) {
                MeetingSegmentRecord segment;
                // The factor 100 leaves room for the 30 segments of a meeting, so numbers of
                // different meetings cannot meet: segment 3 of meeting 18 is 1803, and the highest
                // is 3929. Raising the segment count above 100 would produce duplicate IDs.
                segment.id = fixedID(2, m * 100 + s);
                names.insert(segment.id, QStringLiteral("S%1.%2").arg(m).arg(s));
                segment.meetingID = meeting.id;
                // Four seconds apart, so a row's start can be checked against its label: S18.17
                // starts at 17 * 4 = 68. Whole numbers also print without a fraction.
                segment.start = s * 4.0;
                // Odd segments are "them" and even ones "me", which fixes the track word in every
                // expected row: S18.3 is them, S38.22 is me.
                segment.track = s % 2 ? MeetingTrack::them : MeetingTrack::me;
                // Marks segments 10 and 21 as echoes, and neither number occurs in any expected
                // row. Segment 10 is the telling one: it carries the repeated text along with 3,
                // 17 and 24 and would tie with them, yet "budżet termin" with four segments per
                // meeting lists S38.3, S38.17 and S38.24 and then goes on to the lower ranked
                // S38.23.
                segment.isEcho = s % 11 == 10;
                // Repeated texts give equal scores.
                segment.text = s % 7 == 3 ? QStringLiteral("budżet i termin")
                                          : sentence(sequence, 2 + sequence.next(14));
                segments.append(segment);
            }
            index.indexMeeting(meeting, segments);
            // True for meetings 4, 13, 22 and 31. None of them is a multiple of three, so each has
            // generated notes to replace, and segment 5 is neither an echo nor one of the repeated
            // texts.
            if (m % 9 == 4) { // the store hands over what each write replaces
                // The old texts have to be collected while the records still hold them. The
                // assignments further down overwrite segments[5].text and meeting.notes, after
                // which the previous wording is gone. The title is not handed over because it
                // stays the same.
                ReplacedTexts replaced;
                replaced.insert(ReplacedTexts::Kind::segment, segments[5].id, segments[5].text);
                replaced.insert(ReplacedTexts::Kind::meetingNotes, meeting.id, meeting.notes);
                // Comes before the new texts are indexed, so the index learns what is about to go
                // before it sees the replacement under the same ID.
                index.replacing(replaced);
                // "kwartalny" is written nowhere else, so "raport kwartalny" with all words
                // required must find exactly the segment 5 of these four meetings. A row missing
                // there means that the new text did not get in.
                segments[5].text = QStringLiteral("raport kwartalny dla klienta %1").arg(m);
                index.indexSegments({segments[5]});
                // Gives the four meetings notes with the inflected form "kampanii". The query for
                // that form also returns titles and segments of meetings that were never
                // rewritten, such as the title of M24, whose words come from a vocabulary with
                // only "kampania". Matching is thus not limited to identical words.
                meeting.notes = QStringLiteral("nowe notatki o kampanii %1").arg(m);
                index.indexTitleNotes(meeting);
            }
            // Meeting 17 is to be removed, but its records live only within this pass of the loop.
            // Its title, notes and all 30 segment texts, echoes included, are therefore handed
            // over here, while the removal itself follows once all meetings are indexed.
            if (m == 17) {
                ReplacedTexts replaced;
                replaced.insert(ReplacedTexts::Kind::meetingTitle, meeting.id, meeting.title);
                replaced.insert(ReplacedTexts::Kind::meetingNotes, meeting.id, meeting.notes);
                for (const MeetingSegmentRecord &segment : std::as_const(segments)) {
                    replaced.insert(ReplacedTexts::Kind::segment, segment.id, segment.text);
                }
                index.replacing(replaced);
            }
        }
        // Meetings 18 to 39 have been written since the texts of 17 were handed over, so the
        // removal has to pick out one meeting from the middle of a filled index. The labels of 17
        // stay in names, so a leftover hit would print as M17 or S17.x, which no expected answer
        // contains.
        index.removeMeeting(fixedID(1, 17));
        // Notes draw from the same sequence after all meetings, so a change to how meetings are
        // generated also alters the note texts and their ranks. Notes 0, 4, 8 and 12 share the
        // title "retro" and tie in the same way as the meetings do.
        for (int n = 0; n < 15; ++n) {
            NoteRecord note;
            note.id = fixedID(3, n);
            names.insert(note.id, QStringLiteral("N%1").arg(n));
            note.title = n % 4 == 0 ? QStringLiteral("retro") : sentence(sequence, 2);
            note.body = sentence(sequence, 5 + sequence.next(30));
            index.indexNote(note);
        }
    }

    // Seventeen significant digits are enough to tell any two different doubles apart, so
    // comparing the text compares the exact value. There is no tolerance: a score that is computed
    // in another order and differs only in its last bit fails the test. Trailing zeros are
    // dropped, which is why some expected ranks are shorter.
    QString rank(double value) const { return QString::asprintf("%.17g", value); }

    // Runs one query to its end and returns the rows in the order the index gave them. Nothing is
    // sorted here, so an order that changes in the index changes the text. Without a value, within
    // leaves the choice of meetings open.
    QString meetingHits(const QString &query, bool all, int meetings, int perMeeting,
                        std::optional<QList<QUuid>> within = std::nullopt)
    {
        // Blocks until the coroutine has finished. The term list built in the call lives until the
        // end of the full expression, and so until waitFor has returned. A query for which terms()
        // gives no value is still sent, as an empty list, so the index's own answer to that is
        // what gets printed.
        const auto hits = QCoro::waitFor(index.meetingHits(
            SearchQuery::terms(query).value_or(QStringList{}), all, meetings, perMeeting, within));
        // Keeps no answer apart from an empty one. A missing result prints "none", as the table
        // expects for "ok" and for a limit of 0 meetings, while a search that ran and found
        // nothing gives an empty text, as for "xyzabc".
        if (!hits) {
            return QStringLiteral("none");
        }
        QStringList rows;
        for (const SearchHit &hit : *hits) {
            // Indexed with the numeric value of the hit's kind, so the words must stand in the
            // order of the enumerators, and a kind added there needs a word here, or the lookup
            // runs past the end of the array.
            const char *kinds[] = {"title", "notes", "segment"};
            QString row =
                names.value(hit.meetingID) + QLatin1Char(' ') + QLatin1String(kinds[int(hit.kind)]);
            // Only hits with a segment have a label, start and track to show. Such a row reads
            // "M18 segment S18.3 12 them" before its rank, while a title row is just "M18 title"
            // and its rank.
            if (hit.segmentID) {
                row += QLatin1Char(' ') + names.value(*hit.segmentID) +
                       QStringLiteral(" %1 %2").arg(hit.start).arg(hit.track == MeetingTrack::me
                                                                       ? QStringLiteral("me")
                                                                       : QStringLiteral("them"));
            }
            rows.append(row + QLatin1Char(' ') + rank(hit.rank));
        }
        // Puts line breaks between rows only, with none after the last. The expected texts must
        // therefore end right behind their final rank.
        return rows.join(QLatin1Char('\n'));
    }

    // The counterpart for notes, with the same distinction between "none" and an empty text. A row
    // is only the label and the rank, so it does not tell whether the title or the body matched.
    QString noteHits(const QString &query, bool all, int limit)
    {
        const auto hits = QCoro::waitFor(
            index.noteHits(SearchQuery::terms(query).value_or(QStringList{}), all, limit));
        if (!hits) {
            return QStringLiteral("none");
        }
        QStringList rows;
        for (const NoteHit &hit : *hits) {
            rows.append(names.value(hit.noteID) + QLatin1Char(' ') + rank(hit.rank));
        }
        return rows.join(QLatin1Char('\n'));
    }
};

// One query with its limits and the full text that meetingHits() must return for it. The strings
// are UTF-8, since the query is decoded as such and the result is encoded back before the
// comparison.
struct MeetingCase
{
    const char *query;
    // True asks for all terms within one text, false for any of them. The unit is the single
    // title, notes or segment, not the meeting: for "budżet termin" the title of M2 appears only
    // in the case with false, while segments of M2 that hold both words appear in both.
    bool all;
    // Limits the meetings, not the rows. The first case asks for 10 meetings and gets 28 rows.
    int meetings;
    // Limits the segment rows of each meeting, while matching title and notes come on top. With 4,
    // M2 has six rows for "budżet termin": four segments, its title and its notes.
    int perMeeting;
    // Compared character by character. It is a raw string, so its lines have to start in the first
    // column, as any indentation would become part of the text.
    const char *expected;
};

// The same for notes, where limit counts rows directly because a note gives one row at most in
// these answers.
struct NoteCase
{
    const char *query;
    bool all;
    int limit;
    const char *expected;
};

// Lower ranks are better. Meetings are ordered by their best row, and rows within a meeting by
// rank whatever their kind: M18 leads the first case through its title, but with "budżet termin"
// and any word allowed, three of its segments come before that title. Equal ranks follow the
// meeting and segment numbers, as with S0.3, S0.17 and S0.24. The last three cases cover the
// answers without rows.
const MeetingCase meetingCases[] = {
    {"budżet", true, 10, 2, R"(M18 title -0.89383002025384684
M18 segment S18.3 12 them -0.45851344316449949
M18 segment S18.17 68 them -0.45851344316449949
M23 title -0.88266617686008608
M23 segment S23.3 12 them -0.45851344316449949
M23 segment S23.17 68 them -0.45851344316449949
M38 title -0.87177776384066641
M38 segment S38.22 88 me -0.47072992594337709
M38 segment S38.3 12 them -0.45851344316449949
M7 title -0.86115471242181196
M7 segment S7.3 12 them -0.45851344316449949
M7 segment S7.17 68 them -0.45851344316449949
M24 title -0.84066681477206129
M24 segment S24.9 36 them -0.48959289388082433
M24 segment S24.3 12 them -0.45851344316449949
M12 title -0.83078414199290485
M12 segment S12.12 48 me -0.47962461594349098
M12 segment S12.16 64 me -0.47639145191475823
M32 segment S32.14 56 me -0.56834021788548739
M32 segment S32.3 12 them -0.45851344316449949
M34 segment S34.5 20 them -0.56198894671309874
M34 segment S34.3 12 them -0.45851344316449949
M10 notes -0.55985358938970964
M10 segment S10.3 12 them -0.45851344316449949
M10 segment S10.17 68 them -0.45851344316449949
M25 notes -0.52130855732842163
M25 segment S25.7 28 them -0.47403125040509103
M25 segment S25.16 64 me -0.46085815806905112)"},
    {"budżet termin", true, 10, 2, R"(M38 title -1.8352914542858079
M38 segment S38.3 12 them -0.96527559983597855
M38 segment S38.17 68 them -0.96527559983597855
M24 title -1.7697957954968233
M24 segment S24.3 12 them -0.96527559983597855
M24 segment S24.17 68 them -0.96527559983597855
M10 notes -1.178619770859358
M10 segment S10.3 12 them -0.96527559983597855
M10 segment S10.17 68 them -0.96527559983597855
M15 segment S15.22 88 me -0.99099408839518155
M15 segment S15.3 12 them -0.96527559983597855
M0 segment S0.3 12 them -0.96527559983597855
M0 segment S0.17 68 them -0.96527559983597855
M1 segment S1.3 12 them -0.96527559983597855
M1 segment S1.17 68 them -0.96527559983597855
M1 notes -0.73864395546784145
M2 segment S2.3 12 them -0.96527559983597855
M2 segment S2.17 68 them -0.96527559983597855
M3 segment S3.3 12 them -0.96527559983597855
M3 segment S3.17 68 them -0.96527559983597855
M4 segment S4.3 12 them -0.96527559983597855
M4 segment S4.17 68 them -0.96527559983597855
M5 segment S5.3 12 them -0.96527559983597855
M5 segment S5.17 68 them -0.96527559983597855)"},
    {"budżet termin", false, 24, 4, R"(M38 title -1.8352914542858079
M38 segment S38.3 12 them -0.96527559983597855
M38 segment S38.17 68 them -0.96527559983597855
M38 segment S38.24 96 me -0.96527559983597855
M38 segment S38.23 92 them -0.79839636245528411
M24 title -1.7697957954968233
M24 segment S24.3 12 them -0.96527559983597855
M24 segment S24.17 68 them -0.96527559983597855
M24 segment S24.24 96 me -0.96527559983597855
M24 segment S24.9 36 them -0.90040232900788242
M22 title -1.1803514410902329
M22 segment S22.3 12 them -0.96527559983597855
M22 segment S22.17 68 them -0.96527559983597855
M22 segment S22.24 96 me -0.96527559983597855
M22 segment S22.15 60 them -0.53103688149181094
M10 notes -1.178619770859358
M10 segment S10.3 12 them -0.96527559983597855
M10 segment S10.17 68 them -0.96527559983597855
M10 segment S10.24 96 me -0.96527559983597855
M10 segment S10.27 108 them -0.59480159270709843
M16 title -1.0545772309641976
M16 segment S16.3 12 them -0.96527559983597855
M16 segment S16.17 68 them -0.96527559983597855
M16 segment S16.24 96 me -0.96527559983597855
M16 notes -0.86455107199433234
M16 segment S16.7 28 them -0.64092425799133868
M2 title -1.0135243133429581
M2 segment S2.3 12 them -0.96527559983597855
M2 segment S2.17 68 them -0.96527559983597855
M2 segment S2.24 96 me -0.96527559983597855
M2 segment S2.25 100 them -0.64863620196372085
M2 notes -0.43695482513163775
M15 segment S15.22 88 me -0.99099408839518155
M15 segment S15.3 12 them -0.96527559983597855
M15 segment S15.17 68 them -0.96527559983597855
M15 segment S15.24 96 me -0.96527559983597855
M19 title -0.97554787558564393
M19 segment S19.3 12 them -0.96527559983597855
M19 segment S19.17 68 them -0.96527559983597855
M19 segment S19.24 96 me -0.96527559983597855
M19 notes -0.7799479999028075
M19 segment S19.11 44 them -0.75856734494875844
M0 segment S0.3 12 them -0.96527559983597855
M0 segment S0.17 68 them -0.96527559983597855
M0 segment S0.24 96 me -0.96527559983597855
M0 segment S0.6 24 me -0.90650175475206729
M1 segment S1.3 12 them -0.96527559983597855
M1 segment S1.17 68 them -0.96527559983597855
M1 segment S1.24 96 me -0.96527559983597855
M1 segment S1.5 20 them -0.85440686044320491
M1 notes -0.73864395546784145
M3 segment S3.3 12 them -0.96527559983597855
M3 segment S3.17 68 them -0.96527559983597855
M3 segment S3.24 96 me -0.96527559983597855
M3 segment S3.16 64 me -0.81121465794238978
M4 segment S4.3 12 them -0.96527559983597855
M4 segment S4.17 68 them -0.96527559983597855
M4 segment S4.24 96 me -0.96527559983597855
M4 segment S4.22 88 me -0.68110746523078702
M5 segment S5.3 12 them -0.96527559983597855
M5 segment S5.17 68 them -0.96527559983597855
M5 segment S5.24 96 me -0.96527559983597855
M5 segment S5.11 44 them -0.68110746523078702
M5 notes -0.45742673109681464
M6 segment S6.3 12 them -0.96527559983597855
M6 segment S6.17 68 them -0.96527559983597855
M6 segment S6.24 96 me -0.96527559983597855
M6 segment S6.22 88 me -0.76949069379131774
M7 segment S7.3 12 them -0.96527559983597855
M7 segment S7.17 68 them -0.96527559983597855
M7 segment S7.24 96 me -0.96527559983597855
M7 title -0.86115471242181196
M7 segment S7.23 92 them -0.77502446168077199
M8 segment S8.3 12 them -0.96527559983597855
M8 segment S8.17 68 them -0.96527559983597855
M8 segment S8.24 96 me -0.96527559983597855
M8 segment S8.4 16 me -0.69480118591115714
M8 notes -0.44023860176179441
M9 segment S9.3 12 them -0.96527559983597855
M9 segment S9.17 68 them -0.96527559983597855
M9 segment S9.24 96 me -0.96527559983597855
M9 segment S9.5 20 them -0.66981351243849385
M11 segment S11.3 12 them -0.96527559983597855
M11 segment S11.17 68 them -0.96527559983597855
M11 segment S11.24 96 me -0.96527559983597855
M11 segment S11.6 24 me -0.89042023684487681
M12 segment S12.3 12 them -0.96527559983597855
M12 segment S12.17 68 them -0.96527559983597855
M12 segment S12.24 96 me -0.96527559983597855
M12 segment S12.19 76 them -0.86325191996459005
M12 title -0.83078414199290485
M13 segment S13.3 12 them -0.96527559983597855
M13 segment S13.17 68 them -0.96527559983597855
M13 segment S13.24 96 me -0.96527559983597855
M13 segment S13.9 36 them -0.53492140048557535
M14 segment S14.3 12 them -0.96527559983597855
M14 segment S14.17 68 them -0.96527559983597855
M14 segment S14.24 96 me -0.96527559983597855
M14 notes -0.76919489621288328
M14 segment S14.27 108 them -0.76638241233453941
M18 segment S18.3 12 them -0.96527559983597855
M18 segment S18.17 68 them -0.96527559983597855
M18 segment S18.24 96 me -0.96527559983597855
M18 title -0.89383002025384684
M18 segment S18.25 100 them -0.59008336874862577
M20 segment S20.3 12 them -0.96527559983597855
M20 segment S20.17 68 them -0.96527559983597855
M20 segment S20.24 96 me -0.96527559983597855
M20 segment S20.1 4 them -0.72815849571913516
M21 segment S21.3 12 them -0.96527559983597855
M21 segment S21.17 68 them -0.96527559983597855
M21 segment S21.24 96 me -0.96527559983597855
M21 segment S21.29 116 them -0.61445394334365466)"},
    {"retro", true, 5, 2, R"(M0 title -14.726369598206626
M5 title -14.726369598206626
M10 title -14.726369598206626
M15 title -14.726369598206626
M20 title -14.726369598206626)"},
    {"spotkanie klient", true, 40, 2, R"(M11 notes -2.520658897972532
M11 segment S11.19 76 them -1.8719723621382935
M11 segment S11.20 80 me -1.6816374610620681
M10 notes -2.2611053321326278
M10 segment S10.8 32 me -1.7652438937529795
M10 segment S10.9 36 them -1.7374995426574031
M7 segment S7.16 64 me -2.260418945182427
M7 segment S7.14 56 me -1.899330759762992
M2 segment S2.9 36 them -2.2401513711768946
M2 segment S2.22 88 me -1.7068196388705357
M37 notes -2.1469115314230969
M0 segment S0.28 112 me -2.130146908032116
M0 segment S0.20 80 me -1.6592250752295175
M14 segment S14.18 72 me -2.0772811097083954
M14 segment S14.14 56 me -1.811384820862028
M22 segment S22.18 72 me -2.0178423171555386
M22 segment S22.6 24 me -1.8507350687558903
M35 segment S35.14 56 me -1.9434502277030274
M35 segment S35.4 16 me -1.5480655978754192
M20 segment S20.14 56 me -1.899330759762992
M20 segment S20.15 60 them -1.3614334035717519
M28 notes -1.8922862373891871
M28 segment S28.7 28 them -1.802302913516157
M28 segment S28.28 112 me -1.1665199332163843
M39 segment S39.1 4 them -1.891832959763414
M39 segment S39.12 48 me -1.6859236958796235
M18 segment S18.27 108 them -1.8791491248063346
M18 segment S18.22 88 me -1.5622596064084551
M38 segment S38.19 76 them -1.8385945631290881
M38 segment S38.26 104 me -1.7736730619778074
M27 segment S27.12 48 me -1.7941458153530661
M27 segment S27.8 32 me -1.6278123091250656
M29 segment S29.4 16 me -1.7902982622017913
M29 segment S29.1 4 them -1.5069900377683654
M5 segment S5.12 48 me -1.7740517390444048
M5 segment S5.18 72 me -1.4477994901231517
M23 segment S23.29 116 them -1.7736730619778074
M23 segment S23.28 112 me -1.3974618893656434
M12 segment S12.16 64 me -1.7199605085423142
M12 segment S12.11 44 them -1.4217411016806154
M30 segment S30.8 32 me -1.7199605085423142
M30 segment S30.7 28 them -1.4647189554843734
M33 segment S33.0 0 me -1.7199605085423142
M33 segment S33.19 76 them -1.7046816849353368
M1 segment S1.25 100 them -1.7032205825937468
M1 segment S1.28 112 me -1.1507630410180441
M25 segment S25.0 0 me -1.6916181434344111
M25 segment S25.22 88 me -1.6592250752295175
M6 segment S6.7 28 them -1.6738186701862623
M6 segment S6.5 20 them -1.4554974955520117
M24 segment S24.7 28 them -1.6374182148786363
M24 segment S24.15 60 them -1.5480655978754192
M8 segment S8.13 52 them -1.6373215281167728
M8 segment S8.5 20 them -1.4074075988806976
M19 segment S19.15 60 them -1.6043356253455432
M19 segment S19.2 8 me -1.4512779903219215
M26 segment S26.2 8 me -1.5940707197346526
M26 segment S26.6 24 me -1.3409497697869874
M34 segment S34.1 4 them -1.5767163095237962
M34 segment S34.4 16 me -1.2164905431476543
M21 segment S21.26 104 me -1.5734361537275958
M21 segment S21.6 24 me -1.3304788942287669
M36 segment S36.29 116 them -1.507403554755085
M36 segment S36.16 64 me -1.3845349579895201
M16 segment S16.18 72 me -1.4937783277110488
M16 segment S16.0 0 me -1.1059469523864809
M3 segment S3.6 24 me -1.4680378908390934
M3 segment S3.4 16 me -1.4632928304478889
M4 segment S4.29 116 them -1.456209036163211
M4 segment S4.16 64 me -1.4512779903219215
M31 segment S31.15 60 them -1.4477994901231517
M31 segment S31.23 92 them -1.3688487749786793
M13 segment S13.4 16 me -1.4310486501108666
M13 segment S13.2 8 me -1.3396700804634172
M15 segment S15.2 8 me -1.3515867643890398
M15 segment S15.5 20 them -1.3304788942287669
M32 segment S32.8 32 me -1.2522526576261113
M32 segment S32.15 60 them -1.0779597598785502
M9 segment S9.16 64 me -1.1993646793284183
M9 segment S9.20 80 me -1.174561308923356)"},
    {"raport kwartalny", true, 10, 3, R"(M4 segment S4.5 20 them -7.457086273108005
M13 segment S13.5 20 them -7.3769583138228336
M22 segment S22.5 20 them -7.3769583138228336
M31 segment S31.5 20 them -7.3769583138228336)"},
    {"kampanii", true, 10, 2, R"(M13 title -2.2754652735977365
M13 notes -1.4546730323344979
M13 segment S13.16 64 me -1.1377326367988683
M13 segment S13.8 32 me -1.0393189935149019
M24 title -2.0318531266588145
M24 segment S24.22 88 me -1.0801730777529959
M24 segment S24.8 32 me -0.87438596229203425
M4 notes -1.4713809824112416
M4 segment S4.14 56 me -1.0393189935149019
M4 segment S4.25 100 them -0.90688320251095733
M22 notes -1.4546730323344979
M22 segment S22.16 64 me -1.0940099690786083
M22 segment S22.8 32 me -0.79768183741420284
M31 notes -1.4546730323344979
M31 segment S31.13 52 them -1.0146240568410776
M31 segment S31.7 28 them -1.0086326051150214
M23 notes -1.3389970006521159
M23 segment S23.18 72 me -1.0159265633294072
M23 segment S23.22 88 me -0.94711195543138249
M19 notes -1.3320355768203385
M19 segment S19.20 80 me -0.98092065494082781
M19 segment S19.2 8 me -0.95378299940148648
M10 segment S10.29 116 them -1.330841084661248
M10 segment S10.16 64 me -1.1360993255896834
M14 notes -1.3183276484152713
M14 segment S14.25 100 them -1.0146240568410776
M14 segment S14.5 20 them -1.0039835799540497
M35 notes -1.2852612105464774
M35 segment S35.26 104 me -1.2222289064248144
M35 segment S35.28 112 me -1.1505792740138578)"},
    {"łódź", true, 7, 1, R"(M39 title -2.6477602327213057
M39 segment S39.2 8 me -1.0594624621244286
M32 title -2.2349275509503874
M32 notes -1.4379121290641719
M32 segment S32.23 92 them -1.045890871372994
M34 title -2.0917817427459879
M34 segment S34.0 0 me -1.102376109688473
M9 title -2.0395294727152451
M9 segment S9.4 16 me -1.0856094686799553
M1 title -2.014370199768817
M1 segment S1.6 24 me -1.0439666321716727
M36 title -1.9658689793739594
M36 segment S36.5 20 them -1.045890871372994
M26 notes -1.4995324283491169
M26 segment S26.22 88 me -0.9642687581242354)"},
    {"zespół umowa faktura", false, 12, 3, R"(M6 title -4.2726659057762815
M6 segment S6.4 16 me -2.2624086589853469
M6 segment S6.18 72 me -2.0186605297750875
M6 segment S6.26 104 me -1.9377537536318368
M1 title -4.1145453649793744
M1 segment S1.2 8 me -2.756354843367343
M1 segment S1.22 88 me -2.561641405921812
M1 segment S1.28 112 me -2.0872112172855908
M1 notes -1.2101929116490315
M7 notes -3.3686141904429876
M7 segment S7.6 24 me -2.6604178716957443
M7 segment S7.12 48 me -2.2611830247306388
M7 segment S7.22 88 me -2.1079575694007997
M29 notes -3.2752350143332318
M29 title -2.5998192493467114
M29 segment S29.15 60 them -1.8468023960397246
M29 segment S29.27 108 them -1.5102450497900115
M29 segment S29.14 56 me -1.5013745129523102
M5 notes -2.8211448418214919
M5 segment S5.4 16 me -2.4001677439752624
M5 segment S5.27 108 them -2.1024350754988417
M5 segment S5.11 44 them -2.0977724038742425
M28 segment S28.14 56 me -2.7572202887404966
M28 segment S28.6 24 me -2.3343393075188379
M28 segment S28.27 108 them -2.0574403161969945
M28 notes -1.8977678849983761
M19 notes -2.6618366886670435
M19 segment S19.13 52 them -2.0479351530920278
M19 segment S19.11 44 them -2.0153943388546893
M19 segment S19.12 48 me -1.7545429180834802
M16 segment S16.15 60 them -2.6390887215312322
M16 notes -2.4892602188622561
M16 segment S16.16 64 me -1.8659319427432501
M16 segment S16.1 4 them -1.7287535606615312
M13 segment S13.4 16 me -2.6279109749168112
M13 segment S13.26 104 me -2.4176933007258459
M13 segment S13.25 100 them -2.0203084867154462
M22 segment S22.19 76 them -2.5828516266152968
M22 title -2.1684821360325857
M22 segment S22.20 80 me -1.4532704158407901
M22 segment S22.11 44 them -1.3139718148745743
M8 segment S8.22 88 me -2.5445294537732903
M8 notes -2.2773020310222192
M8 title -2.1949061837514159
M8 segment S8.1 4 them -1.8392785363372597
M8 segment S8.23 92 them -1.7090632207850436
M34 title -2.5385727085707708
M34 segment S34.11 44 them -1.7360403973854805
M34 notes -1.6991606271931463
M34 segment S34.23 92 them -1.6144460192976531
M34 segment S34.13 52 them -1.5507672458524939)"},
    {"prezentacja", true, 200, 2, R"(M11 title -2.1558039930893336
M11 notes -0.90114896821986279
M11 segment S11.28 112 me -0.81558561309708055
M11 segment S11.18 72 me -0.79334691290416859
M27 title -1.8083354881157221
M27 segment S27.19 76 them -1.0240162793946261
M27 segment S27.5 20 them -1.013018736376712
M34 notes -1.3402956676564939
M34 segment S34.18 72 me -0.98920113702617729
M34 segment S34.25 100 them -0.92402543915633073
M38 notes -1.3402956676564939
M38 segment S38.15 60 them -1.0253628802298231
M38 segment S38.23 92 them -0.90312049703116037
M20 notes -1.2922675311162886
M20 segment S20.22 88 me -0.86690733787288943
M20 segment S20.13 52 them -0.85806718294022744
M35 notes -1.266337294984849
M35 segment S35.6 24 me -1.1119754931051233
M35 segment S35.18 72 me -1.0509762303238606
M25 notes -1.2414272049385242
M25 segment S25.6 24 me -1.0628181796634195
M25 segment S25.0 0 me -0.98218195487324111
M12 segment S12.15 60 them -1.1822818607920778
M12 segment S12.22 88 me -0.93316687833349721
M3 segment S3.18 72 me -1.1659005578635229
M3 segment S3.11 44 them -0.92293171469552526
M32 segment S32.26 104 me -1.1193716382288079
M32 segment S32.23 92 them -1.0779019965446668
M19 segment S19.6 24 me -1.1062437025301457
M19 segment S19.16 64 me -0.94363160035990523
M31 segment S31.1 4 them -1.0918889670476739
M31 segment S31.29 116 them -0.77866410251813434
M4 segment S4.1 4 them -1.0903620914685772
M4 segment S4.25 100 them -0.89353044510432922
M24 segment S24.27 108 them -1.0779019965446668
M24 segment S24.23 92 them -0.98368257221096023
M36 segment S36.5 20 them -1.0779019965446668
M36 segment S36.18 72 me -1.0009682744278958
M1 segment S1.6 24 me -1.0759188629944036
M1 segment S1.18 72 me -0.88514559319217412
M1 notes -0.8355304802989264
M9 segment S9.8 32 me -1.0642688366947519
M9 segment S9.6 24 me -0.75087073143480432
M2 segment S2.5 20 them -1.013018736376712
M2 segment S2.14 56 me -1.0009682744278958
M7 segment S7.18 72 me -1.013018736376712
M7 notes -0.9855889875397339
M7 segment S7.0 0 me -0.89829987647566167
M21 segment S21.14 56 me -1.013018736376712
M21 segment S21.16 64 me -0.97770744818962918
M33 segment S33.16 64 me -1.013018736376712
M33 segment S33.22 88 me -0.89829987647566167
M30 segment S30.28 112 me -1.0112669688798812
M30 segment S30.18 72 me -0.94477496637881131
M18 segment S18.18 72 me -1.0009682744278958
M18 segment S18.27 108 them -0.92802107641481124
M37 segment S37.29 116 them -1.0009682744278958
M37 segment S37.25 100 them -0.99968494577096811
M37 notes -0.84674078502888572
M14 segment S14.25 100 them -0.99968494577096811
M14 segment S14.13 52 them -0.9937817109191357
M14 notes -0.87008872992018116
M23 segment S23.9 36 them -0.98920113702617729
M23 segment S23.5 20 them -0.96647778566691234
M29 segment S29.7 28 them -0.98920113702617729
M29 segment S29.27 108 them -0.879521260417649
M26 segment S26.11 44 them -0.96647778566691234
M26 segment S26.12 48 me -0.92402543915633073
M8 segment S8.0 0 me -0.96488315627259447
M8 segment S8.7 28 them -0.89455555659057862
M22 segment S22.1 4 them -0.95550315517607753
M22 segment S22.25 100 them -0.95550315517607753
M13 segment S13.27 108 them -0.94477496637881131
M13 segment S13.11 44 them -0.89455555659057862
M28 segment S28.12 48 me -0.93837006455560534
M28 notes -0.934508862402194
M28 segment S28.5 20 them -0.90416774405786104
M15 segment S15.14 56 me -0.93428501045525081
M15 segment S15.11 44 them -0.70083966701972622
M39 segment S39.1 4 them -0.93428501045525081
M39 segment S39.22 88 me -0.92402543915633073
M10 segment S10.7 28 them -0.92402543915633073
M10 segment S10.6 24 me -0.89455555659057862
M0 segment S0.18 72 me -0.8759315386181693
M0 segment S0.16 64 me -0.80089794331784214
M6 segment S6.13 52 them -0.86690733787288943
M6 segment S6.14 56 me -0.79254053420578718
M5 segment S5.23 92 them -0.82356803991864913
M5 segment S5.28 112 me -0.71271179366058013
M16 segment S16.2 8 me -0.79334691290416859
M16 segment S16.26 104 me -0.78593693792419772)"},
    {"nie się", true, 10, 2, R"(M14 title -1.979725732898304
M14 segment S14.23 92 them -1.1045778900152232
M14 segment S14.8 32 me -1.0806164928913538
M14 notes -0.83996460264959993
M26 notes -1.491922306142607
M26 segment S26.1 4 them -0.94385735613595834
M26 segment S26.6 24 me -0.92129284318696869
M32 notes -1.4306141636060619
M32 segment S32.11 44 them -1.0132233657685625
M32 segment S32.27 108 them -0.82835926449842456
M2 notes -1.3291780718053654
M2 segment S2.18 72 me -0.97084053604826548
M2 segment S2.2 8 me -0.91609793270087503
M38 notes -1.2938920815803971
M38 segment S38.2 8 me -0.88234471589634211
M38 segment S38.18 72 me -0.88131165769449049
M11 notes -1.2870591172905694
M11 segment S11.9 36 them -0.88234507235305881
M11 segment S11.18 72 me -0.76587973334853832
M10 notes -1.2870585756341915
M10 segment S10.26 104 me -0.98856288749692767
M10 segment S10.25 100 them -0.9058819075670993
M6 segment S6.0 0 me -1.1828990208300894
M6 segment S6.11 44 them -0.97794610034234464
M8 segment S8.18 72 me -1.1333864166838035
M8 segment S8.28 112 me -1.0260210168392379
M8 notes -0.91571490456399451
M22 segment S22.23 92 them -1.1101529534364976
M22 segment S22.0 0 me -0.9481771556254206)"},
    {"xyzabc", true, 10, 2, R"()"},
    {"ok", true, 10, 2, R"(none)"},
    {"budżet", true, 0, 2, R"(none)"},
};

// Covers a limit above the number of matches ("retro" finds four notes with room for five), one
// far above it (200 for "budżet", which finds eight) and limits that cut the list, down to a
// single note. "kampania umowa" is the one case that accepts any of its words.
const NoteCase noteCases[] = {
    {"retro", true, 5, R"(N0 -14.726369598206626
N4 -14.726369598206626
N8 -14.726369598206626
N12 -14.726369598206626)"},
    {"budżet", true, 200, R"(N10 -0.94145985188675418
N11 -0.44105561123565268
N9 -0.43383540849227453
N4 -0.35892103708406242
N3 -0.31725917951988813
N1 -0.30450062495301861
N2 -0.27171913042563495
N0 -0.25474196746496469)"},
    {"kampania umowa", false, 5, R"(N11 -2.1880199381572165
N5 -1.9274134247205321
N3 -1.9099040757147612
N0 -1.8017857942237159
N1 -1.3340065691018559)"},
    {"faktura", true, 3, R"(N11 -2.3073721541037249
N9 -2.2781888206365113
N13 -1.8981068682299265)"},
    {"klient", true, 1, R"(N5 -2.4258663410648293)"},
};

// The library is filled once and then serves all cases, so the queries must leave the index as it
// was.
TEST(MeetingHitOrderTest, MeetingHitsKeepTheirRowsOrderAndRanks)
{
    Library library;
    for (const MeetingCase &c : meetingCases) {
        // Names the query in the failure message. Two queries occur twice in the table with
        // different limits, and for these only the expected text tells which case failed.
        // EXPECT_EQ lets the remaining cases run after a mismatch.
        SCOPED_TRACE(c.query);
        EXPECT_EQ(library.meetingHits(QString::fromUtf8(c.query), c.all, c.meetings, c.perMeeting)
                      .toStdString(),
                  c.expected);
    }
}

TEST(MeetingHitOrderTest, MeetingHitsWithinMeetingsKeepTheirOrder)
{
    Library library;
    // The IDs are deliberately out of order and include the removed meeting 17. The answer must
    // still go by rank, M2 first and then the tied M20 and M33 by number, and 17 must add nothing.
    const QList<QUuid> within{fixedID(1, 33), fixedID(1, 2), fixedID(1, 17), fixedID(1, 20)};
    // The ranks are the same as in the search over all meetings, for example -1.0135243133429581
    // for the title of M2, so narrowing the search must filter the hits without scoring them anew.
    // With 12 segments allowed, each meeting fills its limit, and M2 has 14 rows through its title
    // and notes.
    EXPECT_EQ(
        library.meetingHits(QStringLiteral("budżet termin"), false, 24, 12, within).toStdString(),
        R"(M2 title -1.0135243133429581
M2 segment S2.3 12 them -0.96527559983597855
M2 segment S2.17 68 them -0.96527559983597855
M2 segment S2.24 96 me -0.96527559983597855
M2 segment S2.25 100 them -0.64863620196372085
M2 segment S2.27 108 them -0.59071258967587903
M2 segment S2.20 80 me -0.44133308843004304
M2 segment S2.2 8 me -0.44042317140868792
M2 segment S2.29 116 them -0.43848432760145861
M2 notes -0.43695482513163775
M2 segment S2.14 56 me -0.42033340738603064
M2 segment S2.11 44 them -0.39578838953114731
M2 segment S2.16 64 me -0.38544991789158162
M2 segment S2.19 76 them -0.38380837175977228
M20 segment S20.3 12 them -0.96527559983597855
M20 segment S20.17 68 them -0.96527559983597855
M20 segment S20.24 96 me -0.96527559983597855
M20 segment S20.1 4 them -0.72815849571913516
M20 segment S20.8 32 me -0.69480118591115714
M20 segment S20.19 76 them -0.58086797580497518
M20 segment S20.16 64 me -0.4990362230598846
M20 segment S20.0 0 me -0.47072992594337709
M20 segment S20.26 104 me -0.47072992594337709
M20 segment S20.4 16 me -0.4480016359995681
M20 segment S20.22 88 me -0.40234478544338537
M20 segment S20.9 36 them -0.37892194336309298
M33 segment S33.3 12 them -0.96527559983597855
M33 segment S33.17 68 them -0.96527559983597855
M33 segment S33.24 96 me -0.96527559983597855
M33 segment S33.0 0 me -0.87061337027856212
M33 segment S33.15 60 them -0.72100896468179365
M33 segment S33.12 48 me -0.59480159270709843
M33 segment S33.14 56 me -0.47588639526335397
M33 segment S33.20 80 me -0.4480016359995681
M33 segment S33.6 24 me -0.41469061250804917
M33 segment S33.1 4 them -0.40653305327090955
M33 segment S33.18 72 me -0.40518029908315817
M33 segment S33.27 108 them -0.37169635913969895)");
}

// Uses its own library, built by the same steps, so the notes are searched in an index that also
// holds the meetings and has been through the rewrites and the removal.
TEST(MeetingHitOrderTest, NoteHitsKeepTheirOrderAndRanks)
{
    Library library;
    for (const NoteCase &c : noteCases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(library.noteHits(QString::fromUtf8(c.query), c.all, c.limit).toStdString(),
                  c.expected);
    }
}

} // namespace
