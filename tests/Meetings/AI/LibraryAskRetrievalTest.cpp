/*
 * Checks the steps that choose what goes into a library question: detecting time questions,
 * working out the period meant, extracting search terms, ranking meetings and cutting excerpts
 * from their segments. Each step is called directly with plain values, without a database or a
 * search index. The current time and the calendar are arguments, so the periods can be compared
 * with fixed dates in Warsaw time.
 */
#include "Meetings/AI/LibraryAskRetrieval.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QTimeZone warsaw("Europe/Warsaw");

// The hour defaults to noon; period bounds that fall on midnight pass 0 explicitly.
QDateTime at(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), warsaw);
}

// A question can be about time and still give no period, as ostatnio does. When both today and
// yesterday are named, today wins.
TEST(LibraryAskRetrievalTest, TimeQuestionsAndPeriods)
{
    const LibraryCalendar calendar{warsaw};
    struct Case
    {
        const char *question;
        QDateTime now;
        bool aboutTime;
        std::optional<DateInterval> period;
    };
    // A Wednesday, so the current week runs from Monday 12 to Monday 19 October and the previous
    // one starts on the 5th. The case at 21:00 on Sunday the 18th must still fall in the current
    // week. Ostatni tydzień is instead a sliding span of seven days ending now, from noon on the
    // 7th. Asked on 31 March, last month is all of February, although February has no 31st day.
    // Word order matters too: temu tydzień gives no period.
    const QDateTime wednesday = at(2026, 10, 14);
    const Case cases[] = {
        {"Co było dziś i wczoraj?", wednesday, true,
         DateInterval{at(2026, 10, 14, 0), at(2026, 10, 15, 0)}},
        {"Co mówiliśmy przedwczoraj?", wednesday, true,
         DateInterval{at(2026, 10, 12, 0), at(2026, 10, 13, 0)}},
        {"A wczoraj?", wednesday, true, DateInterval{at(2026, 10, 13, 0), at(2026, 10, 14, 0)}},
        {"DZIŚ", wednesday, true, DateInterval{at(2026, 10, 14, 0), at(2026, 10, 15, 0)}},
        {"ostatnio o budżecie", wednesday, true, std::nullopt},
        {"tydzień", wednesday, false, std::nullopt},
        {"w tym tygodniu", at(2026, 10, 18, 21), true,
         DateInterval{at(2026, 10, 12, 0), at(2026, 10, 19, 0)}},
        {"w zeszłym miesiącu", at(2026, 3, 31), true,
         DateInterval{at(2026, 2, 1, 0), at(2026, 3, 1, 0)}},
        {"ZESZŁY tydzień", wednesday, true, DateInterval{at(2026, 10, 5, 0), at(2026, 10, 12, 0)}},
        {"last week", wednesday, true, DateInterval{at(2026, 10, 5, 0), at(2026, 10, 12, 0)}},
        {"ostatni tydzień", wednesday, true, DateInterval{at(2026, 10, 7), wednesday}},
        {"miesiąc temu", wednesday, true, DateInterval{at(2026, 9, 1, 0), at(2026, 10, 1, 0)}},
        {"temu tydzień", wednesday, true, std::nullopt},
    };
    for (const Case &c : cases) {
        const QString question = QString::fromUtf8(c.question);
        EXPECT_EQ(LibraryAskRetrieval::isAboutTime(question), c.aboutTime) << c.question;
        const auto period = LibraryAskRetrieval::period(question, c.now, calendar);
        // Stops here on a mismatch, so the expected period below is read just when it exists.
        ASSERT_EQ(period.has_value(), c.period.has_value()) << c.question;
        if (period) {
            EXPECT_EQ(period->start, c.period->start) << c.question;
            EXPECT_EQ(period->end, c.period->end) << c.question;
        }
    }
}

TEST(LibraryAskRetrievalTest, TermsSkipStopAndTimeWords)
{
    // When no word is left to search for, the result is nullopt and not an empty list.
    EXPECT_EQ(LibraryAskRetrieval::terms(QStringLiteral("o czym było spotkanie?")), std::nullopt);
    // Terms lose their Polish accents and their endings, so budżecie becomes budze and can match
    // other forms of the word. The words for last week are dropped because they belong to the
    // period.
    EXPECT_EQ(
        LibraryAskRetrieval::terms(QStringLiteral("Co ustaliliśmy o budżecie w zeszłym tygodniu?")),
        (QStringList{"ustali", "budze"}));
}

// Ranks are negative, and a lower one means a better match.
SearchHit hit(const QUuid &meeting, double rank)
{
    SearchHit h;
    h.meetingID = meeting;
    h.rank = rank;
    return h;
}

TEST(LibraryAskRetrievalTest, PickMeetingsByScoreThenNewest)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(),
                gone = QUuid::createUuid();
    // The meeting called gone has no date here, so it is left out despite having the best rank of
    // all.
    const QHash<QUuid, QDateTime> dates{
        {a, at(2026, 1, 1)}, {b, at(2026, 1, 2)}, {c, at(2026, 1, 3)}};
    // Ranks of the same meeting add up: -1 and -1.5 put a ahead of the single hits at -2.
    const QList<SearchHit> hits{hit(a, -1), hit(b, -2), hit(gone, -50), hit(a, -1.5), hit(c, -2)};
    // a: -2.5; b and c: -2 each, c newer.
    EXPECT_EQ(LibraryAskRetrieval::pickMeetings(hits, dates, 8), (QList<QUuid>{a, c, b}));
    EXPECT_EQ(LibraryAskRetrieval::pickMeetings(hits, dates, 1), (QList<QUuid>{a}));
    EXPECT_TRUE(LibraryAskRetrieval::pickMeetings(hits, dates, 0).isEmpty());
}

TEST(LibraryAskRetrievalTest, ExcerptsAroundHitsAndClosing)
{
    QList<MeetingSegmentRecord> segments;
    for (int i = 0; i < 5; ++i) {
        MeetingSegmentRecord s;
        s.start = 10 * (4 - i); // given out of order on purpose
        segments.append(s);
    }
    // Finds the id of a segment by its start, which must be one of 0, 10, 20, 30 or 40 because the
    // result is dereferenced directly.
    auto byStart = [&](double start) {
        return std::find_if(segments.begin(), segments.end(),
                            [start](const auto &s) { return s.start == start; })
            ->id;
    };
    // Each hit brings its neighbours: 0 to 10 and 10 to 30 overlap, so they merge into one excerpt
    // of four segments, sorted by start.
    const auto one = LibraryAskRetrieval::excerpts({byStart(0), byStart(20)}, segments);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].size(), 4);
    EXPECT_EQ(one[0].first().start, 0);
    // Hits at the two ends give 0 to 10 and 30 to 40; the segment at 20 belongs to neither, so the
    // excerpts stay apart.
    const auto two = LibraryAskRetrieval::excerpts({byStart(0), byStart(40)}, segments);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].size(), 2);
    EXPECT_EQ(two[1].size(), 2);
    EXPECT_TRUE(LibraryAskRetrieval::excerpts({}, segments).isEmpty());
    EXPECT_TRUE(LibraryAskRetrieval::excerpts({QUuid::createUuid()}, segments).isEmpty());

    // The two latest segments by time, 30 and 40, form one excerpt even though they come first in
    // the list.
    const auto last = LibraryAskRetrieval::closing(segments, 2);
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last[0].first().start, 30);
    // Echo segments are not used for the closing part, so a meeting made of nothing else yields no
    // excerpt.
    for (auto &segment : segments) {
        segment.isEcho = true;
    }
    EXPECT_TRUE(LibraryAskRetrieval::closing(segments, 12).isEmpty());
}

} // namespace
