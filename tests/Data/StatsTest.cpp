/*
 * Checks the statistics functions against hand-worked numbers, with the current instant and the
 * calendar passed in so that day boundaries do not depend on when the tests run. A handful of
 * usage samples goes through day buckets, streaks and the dashboard snapshot, first in Warsaw time
 * and then in UTC, because the zone alone moves a sample to another day. The later tests cover
 * speed and saved time, empty and zero ranges, week-aligned activity, and the Polish texts made
 * from the numbers. Most are tables whose rows run through one loop.
 */
#include "Data/Stats.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every instant is built in UTC, so an expected midnight in Warsaw is written as 23:00 the day
// before in winter and 22:00 in summer time.
QDateTime utc(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), Qt::UTC);
}

const QTimeZone warsaw("Europe/Warsaw");

// Around the night Warsaw moves its clocks forward (30 March 2025, 02:00),
// with two samples either side of local midnight.
const QList<UsageSample> samples = {
    {utc(3, 28, 10), 100, 60},    // Fri 11:00 CET
    {utc(3, 29, 22, 59), 50, 30}, // Sat 23:59 CET
    {utc(3, 29, 23, 30), 20, 90}, // Sun 00:30 CET
    {utc(3, 31, 8), 30, 120},     // Mon 10:00 CEST
};

// The same four samples are counted under different zones and clocks. In Warsaw the two late ones
// fall on Saturday and Sunday, giving 50 and 20 words; in UTC both are Saturday's, giving 70 words
// and (30 + 90) / 60 = 2 minutes, and Sunday stays empty.
TEST(StatsTest, DayBucketsStreaksAndTotalsOverAFixedClock)
{
    const struct
    {
        const char *name;
        QTimeZone zone;
        QDateTime now;
        QList<int> words;
        QList<double> minutes;
        // Start of the oldest of the four buckets. For Monday 31 March in Warsaw that is 28 March
        // 00:00 at UTC+1, so 27 March 23:00 UTC; a week later it is 4 April 00:00 at UTC+2, so 3
        // April 22:00 UTC.
        QDateTime firstDay;
        // An empty today does not break a streak: just after midnight on Tuesday it is still 4,
        // counted back from Monday. In UTC the empty Sunday cuts it to 1, and a week without
        // samples gives 0.
        int streak;
    } cases[] = {
        {"Warsaw, Monday afternoon",
         warsaw,
         utc(3, 31, 12),
         {100, 50, 20, 30},
         {1, 0.5, 1.5, 2},
         utc(3, 27, 23),
         4},
        {"UTC: both late samples on Saturday",
         QTimeZone::utc(),
         utc(3, 31, 12),
         {100, 70, 0, 30},
         {1, 2, 0, 2},
         utc(3, 28, 0),
         1},
        {"Warsaw, just after midnight into Tuesday",
         warsaw,
         utc(3, 31, 22, 30),
         {50, 20, 30, 0},
         {0.5, 1.5, 2, 0},
         utc(3, 28, 23),
         4},
        {"UTC, same instant, still Monday",
         QTimeZone::utc(),
         utc(3, 31, 22, 30),
         {100, 70, 0, 30},
         {1, 2, 0, 2},
         utc(3, 28, 0),
         1},
        {"Warsaw, a week later",
         warsaw,
         utc(4, 7, 12),
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         utc(4, 3, 22),
         0},
    };
    for (const auto &c : cases) {
        const Calendar calendar{c.zone, Qt::Monday};
        const QList<DayBucket> buckets = Stats::dayBuckets(samples, 4, c.now, calendar);
        ASSERT_EQ(buckets.size(), 4) << c.name;
        EXPECT_EQ(buckets[0].date, c.firstDay) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(buckets[i].words, c.words[i]) << c.name << " day " << i;
            EXPECT_NEAR(buckets[i].minutes, c.minutes[i], 1e-9) << c.name << " day " << i;
            // The session count is derived from the words: 70 appears only where two samples share
            // a day, any other non-zero number is one sample, and 0 is none.
            EXPECT_EQ(buckets[i].sessions, c.words[i] ? (c.words[i] == 70 ? 2 : 1) : 0)
                << c.name << " day " << i;
            // A bucket's date must already be the start of its day in the calendar's zone, so
            // taking the start of the day again changes nothing.
            EXPECT_EQ(buckets[i].date, calendar.startOfDay(buckets[i].date)) << c.name;
        }
        EXPECT_EQ(Stats::streak(samples, c.now, calendar), c.streak) << c.name;
    }

    // The spring-forward day is 23 hours long.
    const QList<DayBucket> spring = Stats::dayBuckets({}, 4, utc(3, 31, 12), {warsaw, Qt::Monday});
    // Index 2 is Sunday 30 March and index 3 is Monday. Adding a fixed 24 hours per day would put
    // every later boundary an hour off.
    EXPECT_EQ(spring[2].date.secsTo(spring[3].date), 23 * 3600);

    const DashboardSnapshot snapshot = Stats::snapshot(samples, 7, utc(3, 31, 12), {warsaw});
    EXPECT_EQ(snapshot.sessions, 4);
    EXPECT_EQ(snapshot.words, 200);
    EXPECT_DOUBLE_EQ(snapshot.audioSeconds, 300);
    // 200 words in 300 seconds, which is 5 minutes, make 40 words a minute.
    EXPECT_DOUBLE_EQ(*snapshot.wpm, 40);
    EXPECT_EQ(snapshot.keystrokesSaved, 1000);
    // Saved time is typing at 35 words a minute less the time spent speaking: 200 / 35 * 60 is
    // about 342.9 s, less 300 s leaves about 42.9 s.
    EXPECT_NEAR(snapshot.timeSavedSeconds, 200.0 / 35 * 60 - 300, 1e-9);
    EXPECT_EQ(snapshot.days.size(), 7);
    EXPECT_EQ(snapshot.activity.size(), 29) << "Monday: four whole weeks and today";
    EXPECT_EQ(snapshot.streakDays, 4);
}

// One sample per row, an hour before the clock. 700 words would take 700 / 35 = 20 minutes to
// type, or 1200 s, so speaking for 300 s saves 900 s. Ten words in a minute is slower than typing,
// about 17 s against 60 s, and the saving stops at 0 instead of going negative. No audio means no
// speed, not a speed of zero.
TEST(StatsTest, SavedTimeAndSpeed)
{
    const struct
    {
        int words;
        double seconds;
        std::optional<double> wpm;
        double saved;
    } cases[] = {
        {700, 300, 140, 900},
        {700, 120, 350, 1080},
        {10, 60, 10, 0},
        {0, 0, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        const DashboardSnapshot s =
            Stats::snapshot({{utc(3, 1, 9), c.words, c.seconds}}, 1, utc(3, 1, 10), {});
        EXPECT_EQ(s.wpm, c.wpm) << c.words;
        EXPECT_EQ(s.keystrokesSaved, c.words * 5);
        EXPECT_NEAR(s.timeSavedSeconds, c.saved, 1e-9) << c.words;
    }
    const DashboardSnapshot none = Stats::snapshot({}, 14, utc(3, 1, 10), {});
    // A range without samples still has a bucket for each day, while the empty snapshot has none.
    EXPECT_EQ(none.days.size(), 14);
    EXPECT_EQ(none.streakDays, 0);
    EXPECT_EQ(none.wpm, std::nullopt);
    EXPECT_EQ(DashboardSnapshot::empty().days.size(), 0);
}

TEST(StatsTest, RangesActivityWeeksAndStreakEdges)
{
    const Calendar calendar{QTimeZone::utc(), Qt::Monday};
    EXPECT_TRUE(Stats::dayBuckets(samples, 0, utc(3, 31, 12), calendar).isEmpty());
    const QList<DayBucket> one = Stats::dayBuckets(samples, 1, utc(3, 31, 12), calendar);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].date, utc(3, 31, 0));

    // Activity covers whole weeks plus the current one up to today: 4 * 7 + 1 = 29 on a Monday and
    // 4 * 7 + 7 = 35 on a Sunday. If the week starts on Sunday, that same Sunday is day one and
    // the count is 29 again.
    EXPECT_EQ(Stats::activityBuckets({}, 5, utc(3, 31, 12), calendar).size(), 29); // Monday
    EXPECT_EQ(Stats::activityBuckets({}, 5, utc(3, 30, 12), calendar).size(), 35); // Sunday
    EXPECT_EQ(Stats::activityBuckets({}, 5, utc(3, 30, 12), {QTimeZone::utc(), Qt::Sunday}).size(),
              29);
    EXPECT_TRUE(Stats::activityBuckets({}, 0, utc(3, 30, 12), calendar).isEmpty());

    const struct
    {
        // Days before 31 March that have a sample. {1, 2} gives 2 because today may still be
        // empty, {2} gives 0 because yesterday is empty too, and {0, 2} stops at the gap after 1.
        QList<int> daysBack;
        int streak;
    } streaks[] = {{{0, 1}, 2}, {{1, 2}, 2}, {{2}, 0}, {{}, 0}, {{0, 2}, 1}};
    for (const auto &c : streaks) {
        QList<UsageSample> list;
        for (const int back : c.daysBack) {
            list.append({utc(3, 31, 9).addDays(-back), 1, 1});
        }
        EXPECT_EQ(Stats::streak(list, utc(3, 31, 12), calendar), c.streak) << c.daysBack.size();
    }
}

TEST(StatsTest, TrendSeriesAndCaption)
{
    const QList<DayBucket> buckets = {
        {utc(3, 1, 0), 100, 0.5, 1}, {utc(3, 2, 0), 50, 12.25, 3}, {utc(3, 3, 0), 0, 0, 0}};
    const QList<DayBucket> running = Stats::cumulative(buckets);
    ASSERT_EQ(running.size(), 3);
    // Words, minutes and sessions are all summed up to the bucket, which keeps its own date: 100 +
    // 50 + 0, 0.5 + 12.25 + 0 and 1 + 3 + 0. A day without use repeats the total before it.
    EXPECT_EQ(running[2], (DayBucket{utc(3, 3, 0), 150, 12.75, 4}));
    EXPECT_EQ(running[0], buckets[0]);
    EXPECT_TRUE(Stats::cumulative({}).isEmpty());

    const struct
    {
        QList<DayBucket> buckets;
        TrendMetric metric;
        TrendMode mode;
        // The daily buckets are passed in both modes. Minutes average 12.75 / 3 = 4.25, shown as
        // 4,3, while their best and total are whole numbers; sessions average 4 / 3, shown as 1.
        // An empty list must give 0 and not divide by its size.
        const char *caption;
    } cases[] = {
        {buckets, TrendMetric::minutes, TrendMode::daily, "śr. 4,3/dzień · najlepiej 12"},
        {{}, TrendMetric::words, TrendMode::daily, "śr. 0/dzień · najlepiej 0"},
        {buckets, TrendMetric::words, TrendMode::daily, "śr. 50/dzień · najlepiej 100"},
        {buckets, TrendMetric::words, TrendMode::cumulative, "razem 150 · śr. 50/dzień"},
        {buckets, TrendMetric::minutes, TrendMode::cumulative, "razem 13 · śr. 4,3/dzień"},
        {buckets, TrendMetric::sessions, TrendMode::daily, "śr. 1/dzień · najlepiej 3"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Stats::summaryText(c.buckets, c.metric, c.mode), QString::fromUtf8(c.caption))
            << c.caption;
    }
}

TEST(StatsTest, DashboardTextsInPolish)
{
    const struct
    {
        double seconds;
        // The large figure and its unit exist from one minute up; below that only the sentence is
        // available.
        std::optional<TimeSavedParts> parts;
        // Fractions of a second are cut, so 59.9 reads 59, and from an hour up seconds are left
        // out: 3725 s is 1 hour 2 minutes. The rows for 22 and 12 minutes need different Polish
        // plural forms. A null pointer skips the sentence check.
        const char *words;
    } saved[] = {
        {0.5, std::nullopt, "Zacznij dyktować, aby zobaczyć zaoszczędzony czas"},
        {1.5, std::nullopt, "1 sekunda"},
        {59.9, std::nullopt, "59 sekund"},
        {125, TimeSavedParts{"2", "min"}, "2 minuty, 5 sekund"},
        {60 * 22, TimeSavedParts{"22", "min"}, "22 minuty"},
        {60 * 12, TimeSavedParts{"12", "min"}, "12 minut"},
        {3599, TimeSavedParts{"59", "min"}, "59 minut, 59 sekund"},
        {3600, TimeSavedParts{"1", "godz."}, "1 godzina"},
        {3725, TimeSavedParts{"1", "godz."}, "1 godzina, 2 minuty"},
        {36000000, TimeSavedParts{QStringLiteral("10\u00a0000"), "godz."}, nullptr},
    };
    for (const auto &c : saved) {
        EXPECT_EQ(Stats::timeSavedParts(c.seconds), c.parts) << c.seconds;
        if (c.words) {
            EXPECT_EQ(Stats::timeSavedText(c.seconds), QString::fromUtf8(c.words)) << c.seconds;
        }
    }

    const struct
    {
        double value;
        const char *text;
    } short_[] = {{999, "999"},          {1000, "1 tys."},     {1500, "1,5 tys."},
                  {1250000, "1,3 mln"},  {-1500, "-1,5 tys."}, {12.34, "12,3"},
                  {1234567.0, "1,2 mln"}};
    for (const auto &c : short_) {
        EXPECT_EQ(Stats::abbreviate(c.value), QString::fromUtf8(c.text)) << c.value;
    }
    // 4.25 is exact in binary, so this is a true tie; rounding half to even would give 4,2.
    EXPECT_EQ(Stats::decimal(4.25, 1, 1), QStringLiteral("4,3")) << "half up";
    EXPECT_EQ(Stats::decimal(12345.5, 0, 0), QStringLiteral("12346")) << "no grouping";
    // The second argument is the most decimals and the third the fewest, so a whole 2 still shows
    // one.
    EXPECT_EQ(Stats::decimal(2, 2, 1), QStringLiteral("2,0"));
    EXPECT_EQ(Stats::heroSubtitle(1234, 5), QStringLiteral("Podyktowano 1234 słów w 5 sesjach"));
    EXPECT_EQ(displayName(TrendMetric::minutes), QStringLiteral("Minuty"));
    EXPECT_EQ(displayName(TrendMode::cumulative), QStringLiteral("Łącznie"));
    EXPECT_EQ(fromRawValue<TrendMode>(QStringLiteral("weekly")), std::nullopt);
}

} // namespace
