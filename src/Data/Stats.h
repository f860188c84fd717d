#pragma once

#include <QDateTime>
#include <QList>
#include <QTimeZone>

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

    bool operator==(const DashboardSnapshot &) const = default;
};

// Which days and weeks are: a time zone and the first day of the week.
struct Calendar
{
    QTimeZone timeZone = QTimeZone::systemTimeZone();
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

} // namespace Stats
