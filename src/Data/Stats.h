#pragma once

#include "Data/TrendMode.h"
#include "Support/Clock/LocalTimeZone.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <array>

#include <optional>

// One dictation's share of the statistics.
struct UsageSample
{
    QDateTime createdAt;
    int wordCount = 0;
    double audioDuration = 0;

    bool operator==(const UsageSample &) const = default;
};

// The totals of one calendar day.
struct DayBucket
{
    QDateTime date;
    int words = 0;
    double minutes = 0;
    int sessions = 0;

    bool operator==(const DayBucket &) const = default;
};

struct DashboardSnapshot
{
    int sessions = 0;
    int words = 0;
    double audioSeconds = 0;
    std::optional<double> wpm;
    int keystrokesSaved = 0;
    double timeSavedSeconds = 0;
    QList<DayBucket> days;
    QList<DayBucket> activity;
    int streakDays = 0;

    // Every number 0, no wpm, no buckets: shown before the first load.
    static DashboardSnapshot empty() { return {}; }
    // The trend chart's ranges in days.
    static constexpr std::array<int, 3> rangeOptions{7, 14, 30};

    bool operator==(const DashboardSnapshot &) const = default;
};

// The big number of the saved time and its unit.
struct TimeSavedParts
{
    QString number;
    QString unit;

    bool operator==(const TimeSavedParts &) const = default;
};

// Which days and weeks are: a time zone and the first day of the week.
struct Calendar
{
    QTimeZone timeZone = localTimeZone();
    Qt::DayOfWeek firstWeekday = Qt::Monday;

    QDateTime startOfDay(const QDateTime &moment) const;
    // The start of the day `days` calendar days after the day of `dayStart`.
    QDateTime addingDays(const QDateTime &dayStart, int days) const;
    QDateTime startOfWeek(const QDateTime &moment) const;
};

// Bucketing of usage samples by calendar day.
namespace Stats {

// One bucket per day, oldest first, ending with the day of `now`; nothing for
// fewer than one day.
QList<DayBucket> dayBuckets(const QList<UsageSample> &samples, int days, const QDateTime &now,
                            const Calendar &calendar);
// The days from the first day of the week (weeks - 1) weeks before the week
// of `now` up to the day of `now`.
QList<DayBucket> activityBuckets(const QList<UsageSample> &samples, int weeks, const QDateTime &now,
                                 const Calendar &calendar);
// Consecutive days with a sample, counted back from today, or from yesterday
// while today has none yet.
int streak(const QList<UsageSample> &samples, const QDateTime &now, const Calendar &calendar);

// The dashboard's totals and buckets over every sample.
DashboardSnapshot snapshot(const QList<UsageSample> &samples, int days, const QDateTime &now,
                           const Calendar &calendar);

// Running totals; each bucket keeps its date.
QList<DayBucket> cumulative(const QList<DayBucket> &buckets);

// The texts of the dashboard, in the application's formatting locale.
// The trend chart's caption.
QString summaryText(const QList<DayBucket> &buckets, TrendMetric metric, TrendMode mode);
// Whole hours from an hour, whole minutes from a minute, else nothing.
std::optional<TimeSavedParts> timeSavedParts(double seconds);
// Saved time in words, or the prompt to start dictating below a second.
QString timeSavedText(double seconds);
QString heroSubtitle(int words, int sessions);
// 1,5 tys., 1,3 mln: a short number for chart axes.
QString abbreviate(double value);
// No grouping, the given fraction digits, rounding half up.
QString decimal(double value, int maxFraction, int minFraction = 0);
QString decimal(double value, int maxFraction, int minFraction, const QLocale &locale);
// The day's figure of one metric.
double metricValue(const DayBucket &bucket, TrendMetric metric);

} // namespace Stats

QString displayName(TrendMetric metric);
QString displayName(TrendMode mode);
