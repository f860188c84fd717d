#include "Data/Stats.h"

#include <QHash>
#include <QSet>

QDateTime Calendar::startOfDay(const QDateTime &moment) const
{
    return moment.toTimeZone(timeZone).date().startOfDay(timeZone);
}

QDateTime Calendar::addingDays(const QDateTime &dayStart, int days) const
{
    return dayStart.toTimeZone(timeZone).date().addDays(days).startOfDay(timeZone);
}

QDateTime Calendar::startOfWeek(const QDateTime &moment) const
{
    const QDate day = moment.toTimeZone(timeZone).date();
    const int back = (day.dayOfWeek() - int(firstWeekday) + 7) % 7;
    return day.addDays(-back).startOfDay(timeZone);
}

namespace Stats {

QList<DayBucket> dayBuckets(const QList<UsageSample> &samples, int days, const QDateTime &now,
                            const Calendar &calendar)
{
    QList<DayBucket> buckets;
    if (days < 1) {
        return buckets;
    }
    const QDateTime today = calendar.startOfDay(now);
    QHash<qint64, qsizetype> index;
    for (int offset = -(days - 1); offset <= 0; ++offset) {
        QDateTime day = calendar.addingDays(today, offset);
        if (!day.isValid()) {
            day = today.addSecs(qint64(offset) * 86400);
        }
        index.insert(day.toMSecsSinceEpoch(), buckets.size());
        buckets.append(DayBucket{day, 0, 0, 0});
    }
    for (const UsageSample &sample : samples) {
        const auto found =
            index.constFind(calendar.startOfDay(sample.createdAt).toMSecsSinceEpoch());
        if (found == index.constEnd()) {
            continue;
        }
        DayBucket &bucket = buckets[*found];
        bucket.words += sample.wordCount;
        bucket.minutes += sample.audioDuration / 60.0;
        bucket.sessions += 1;
    }
    return buckets;
}

QList<DayBucket> activityBuckets(const QList<UsageSample> &samples, int weeks, const QDateTime &now,
                                 const Calendar &calendar)
{
    if (weeks < 1) {
        return {};
    }
    const QDateTime today = calendar.startOfDay(now);
    const QDateTime weekStart = calendar.startOfWeek(today);
    const QDateTime first = calendar.addingDays(weekStart, (1 - weeks) * 7);
    if (!weekStart.isValid() || !first.isValid()) {
        return {};
    }
    const qint64 count = first.toTimeZone(calendar.timeZone)
                             .date()
                             .daysTo(today.toTimeZone(calendar.timeZone).date());
    return dayBuckets(samples, int(count) + 1, now, calendar);
}

int streak(const QList<UsageSample> &samples, const QDateTime &now, const Calendar &calendar)
{
    QSet<qint64> days;
    for (const UsageSample &sample : samples) {
        days.insert(calendar.startOfDay(sample.createdAt).toMSecsSinceEpoch());
    }
    if (days.isEmpty()) {
        return 0;
    }
    QDateTime day = calendar.startOfDay(now);
    if (!days.contains(day.toMSecsSinceEpoch())) {
        day = calendar.addingDays(day, -1);
    }
    int count = 0;
    while (day.isValid() && days.contains(day.toMSecsSinceEpoch())) {
        ++count;
        day = calendar.addingDays(day, -1);
    }
    return count;
}

DashboardSnapshot snapshot(const QList<UsageSample> &samples, int days, const QDateTime &now,
                           const Calendar &calendar)
{
    DashboardSnapshot result;
    for (const UsageSample &sample : samples) {
        result.sessions += 1;
        result.words += sample.wordCount;
        result.audioSeconds += sample.audioDuration;
    }
    if (result.audioSeconds > 0) {
        result.wpm = result.words / (result.audioSeconds / 60.0);
    }
    result.keystrokesSaved = result.words * 5;
    const double saved = result.words / 35.0 * 60.0 - result.audioSeconds;
    result.timeSavedSeconds = saved > 0 ? saved : 0;
    result.days = dayBuckets(samples, days, now, calendar);
    result.activity = activityBuckets(samples, 5, now, calendar);
    result.streakDays = streak(samples, now, calendar);
    return result;
}

} // namespace Stats
