/*
 * Turns usage samples into day buckets, totals, a streak and an estimate of time saved, and turns
 * such numbers into display texts. Calendar maps a moment to the start of its local day, and that
 * start in epoch milliseconds is the key by which samples, buckets and streak days meet, so one
 * calculation must keep to one Calendar. snapshot drives the numeric part; the text functions
 * mostly format for AppLocale::current() and translate under the "Stats" context. No state is kept
 * here between calls.
 */
#include "Data/Stats.h"

#include "App/Base/AppLanguage.h"

#include <QCoreApplication>

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

// Goes through the local date, so the result holds even on a day whose midnight is skipped by a
// clock change.
QDateTime Calendar::startOfDay(const QDateTime &moment) const
{
    return moment.toTimeZone(timeZone).date().startOfDay(timeZone);
}

// Counts calendar dates, not blocks of 24 hours: a day of 23 or 25 hours would otherwise shift the
// result off the day start that serves as a key.
QDateTime Calendar::addingDays(const QDateTime &dayStart, int days) const
{
    return dayStart.toTimeZone(timeZone).date().addDays(days).startOfDay(timeZone);
}

QDateTime Calendar::startOfWeek(const QDateTime &moment) const
{
    const QDate day = moment.toTimeZone(timeZone).date();
    // The + 7 keeps the remainder from going negative. On a Wednesday (3) with weeks from Monday
    // (1), (3 - 1 + 7) % 7 = 2 days back; with weeks from Sunday (7), (3 - 7 + 7) % 7 = 3.
    const int back = (day.dayOfWeek() - int(firstWeekday) + 7) % 7;
    return day.addDays(-back).startOfDay(timeZone);
}

namespace Stats {

// Gives one bucket per day, oldest first and today last, with zeros for days without samples; an
// empty list for days < 1.
QList<DayBucket> dayBuckets(const QList<UsageSample> &samples, int days, const QDateTime &now,
                            const Calendar &calendar)
{
    QList<DayBucket> buckets;
    if (days < 1) {
        return buckets;
    }
    const QDateTime today = calendar.startOfDay(now);
    QHash<qint64, qsizetype> index;
    // For 7 days the offsets run from -6 to 0.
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
        // Samples older than the first bucket, or dated after today, have no bucket and are left
        // out.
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

// Covers the current week up to today and the weeks before it, starting on a first day of the
// week, so the number of buckets varies with the weekday.
QList<DayBucket> activityBuckets(const QList<UsageSample> &samples, int weeks, const QDateTime &now,
                                 const Calendar &calendar)
{
    if (weeks < 1) {
        return {};
    }
    const QDateTime today = calendar.startOfDay(now);
    const QDateTime weekStart = calendar.startOfWeek(today);
    // For 5 weeks this goes back (1 - 5) * 7 = -28 days from the start of this week. On a
    // Wednesday with weeks from Monday, that is 30 days before today, which gives 31 buckets.
    const QDateTime first = calendar.addingDays(weekStart, (1 - weeks) * 7);
    if (!weekStart.isValid() || !first.isValid()) {
        return {};
    }
    const qint64 count = first.toTimeZone(calendar.timeZone)
                             .date()
                             .daysTo(today.toTimeZone(calendar.timeZone).date());
    return dayBuckets(samples, int(count) + 1, now, calendar);
}

// Counts consecutive days with at least one sample, backwards from today. Several samples on one
// day count once, as the set holds day starts.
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
    // A day without samples so far does not break the streak: with samples on Monday and Tuesday,
    // it is still 2 on Wednesday and falls to 0 on Thursday if nothing is added.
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
    // These totals cover all samples given; the number of days limits only the daily buckets
    // below.
    for (const UsageSample &sample : samples) {
        result.sessions += 1;
        result.words += sample.wordCount;
        result.audioSeconds += sample.audioDuration;
    }
    if (result.audioSeconds > 0) {
        result.wpm = result.words / (result.audioSeconds / 60.0);
    }
    result.keystrokesSaved = result.words * 5;
    // Time for the words at 35 a minute, less the audio time: 350 words in 120 s give 600 - 120 =
    // 480 s. A negative result is shown as 0.
    const double saved = result.words / 35.0 * 60.0 - result.audioSeconds;
    result.timeSavedSeconds = saved > 0 ? saved : 0;
    result.days = dayBuckets(samples, days, now, calendar);
    // The activity span is fixed at 5 weeks, whatever number of days was asked for.
    result.activity = activityBuckets(samples, 5, now, calendar);
    result.streakDays = streak(samples, now, calendar);
    return result;
}

} // namespace Stats

// MARK: texts

namespace {

QString tr(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("Stats", text, comment);
}

bool isEnglish(const QLocale &locale)
{
    return locale.language() == QLocale::English;
}

// Polish: 1 godzina, 2-4 godziny (not 12-14), else godzin.
QString unitName(qint64 count, const QLocale &locale, const char *one, const char *few,
                 const char *many, const char *englishOne, const char *englishMany)
{
    if (isEnglish(locale)) {
        return QString::fromLatin1(count == 1 ? englishOne : englishMany);
    }
    if (count == 1) {
        return QString::fromUtf8(one);
    }
    // The last two digits decide the exception, so 112 goes with 12 (godzin) and 122 with 22
    // (godziny). Only exactly 1 takes the singular: 21 is godzin.
    const qint64 tens = count % 100;
    const qint64 units = count % 10;
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) {
        return QString::fromUtf8(few);
    }
    return QString::fromUtf8(many);
}

// Units are 0 for hours, 1 for minutes and anything else for seconds, so that timeSavedText can
// step from one unit to the next by adding 1.
QString durationPart(qint64 count, const QLocale &locale, int unit)
{
    QString name;
    switch (unit) {
    case 0:
        name = unitName(count, locale, "godzina", "godziny", "godzin", "hour", "hours");
        break;
    case 1:
        name = unitName(count, locale, "minuta", "minuty", "minut", "minute", "minutes");
        break;
    default:
        name = unitName(count, locale, "sekunda", "sekundy", "sekund", "second", "seconds");
        break;
    }
    return locale.toString(count) + QLatin1Char(' ') + name;
}

QString metricNumber(double value, TrendMetric metric)
{
    // Small minute values keep exactly one decimal, since rounding to whole minutes would hide
    // much of them; other values are shown whole.
    if (metric == TrendMetric::minutes && value < 10) {
        return Stats::decimal(value, 1, 1);
    }
    return Stats::decimal(value, 0, 0);
}

} // namespace

namespace Stats {

double metricValue(const DayBucket &bucket, TrendMetric metric)
{
    switch (metric) {
    case TrendMetric::words:
        return bucket.words;
    case TrendMetric::minutes:
        return bucket.minutes;
    case TrendMetric::sessions:
        return bucket.sessions;
    }
    return 0;
}

// Each entry holds the sum of all buckets up to and including its own date, so the input has to be
// in date order.
QList<DayBucket> cumulative(const QList<DayBucket> &buckets)
{
    QList<DayBucket> totals;
    totals.reserve(buckets.size());
    DayBucket running;
    for (const DayBucket &bucket : buckets) {
        running.date = bucket.date;
        running.words += bucket.words;
        running.minutes += bucket.minutes;
        running.sessions += bucket.sessions;
        totals.append(running);
    }
    return totals;
}

QString decimal(double value, int maxFraction, int minFraction, const QLocale &locale)
{
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    const double scale = std::pow(10.0, maxFraction);
    // Rounds halves away from zero before formatting: 2.5 with no decimals becomes 3.
    const double rounded = std::round(value * scale) / scale;
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(rounded, 'f', maxFraction);
    const QString point = plain.decimalPoint();
    if (maxFraction > minFraction && text.contains(point)) {
        int keep = maxFraction;
        // Drops trailing zeros down to minFraction, then a separator left bare. With at most 1 and
        // at least 0 decimals, 12.0 becomes 12 while 12.5 stays.
        while (keep > minFraction && text.endsWith(plain.zeroDigit())) {
            text.chop(1);
            --keep;
        }
        if (keep == 0 && text.endsWith(point)) {
            text.chop(point.size());
        }
    }
    return text;
}

QString decimal(double value, int maxFraction, int minFraction)
{
    return decimal(value, maxFraction, minFraction, AppLocale::current());
}

// Expects daily buckets in both modes, since it adds them up itself; the output of cumulative()
// would count days repeatedly. Days with zero are part of the average.
QString summaryText(const QList<DayBucket> &buckets, TrendMetric metric, TrendMode mode)
{
    double total = 0;
    double best = 0;
    for (const DayBucket &bucket : buckets) {
        const double value = metricValue(bucket, metric);
        total += value;
        best = std::max(best, value);
    }
    const double average = buckets.isEmpty() ? 0 : total / double(buckets.size());
    if (mode == TrendMode::cumulative) {
        return tr("razem %1 · śr. %2/dzień")
            .arg(metricNumber(total, metric), metricNumber(average, metric));
    }
    return tr("śr. %1/dzień · najlepiej %2")
        .arg(metricNumber(average, metric), metricNumber(best, metric));
}

// Gives only the largest whole unit, cut and not rounded: 7199 s is 1 hour. Below a minute there
// is nothing to show.
std::optional<TimeSavedParts> timeSavedParts(double seconds)
{
    if (seconds >= 3600) {
        const auto hours = qint64(seconds / 3600);
        return TimeSavedParts{AppLocale::current().toString(hours),
                              tr("godz.", "Unit after the Pulpit's big saved-hours number")};
    }
    if (seconds >= 60) {
        const auto minutes = qint64(seconds / 60);
        return TimeSavedParts{QString::number(minutes),
                              tr("min", "Unit after the Pulpit's big saved-minutes number")};
    }
    return std::nullopt;
}

QString timeSavedText(double seconds)
{
    // Written as a negation so that NaN, for which every comparison is false, also ends here and
    // is not converted to an integer below.
    if (!(seconds >= 1)) {
        return tr("Zacznij dyktować, aby zobaczyć zaoszczędzony czas");
    }
    const QLocale locale = AppLocale::current();
    const auto whole = qint64(seconds);
    // Hours and minutes from an hour up, else minutes and seconds; zeros dropped.
    const std::array<qint64, 2> parts = whole >= 3600
                                            ? std::array<qint64, 2>{whole / 3600, whole % 3600 / 60}
                                            : std::array<qint64, 2>{whole / 60, whole % 60};
    // Lines up with the parts above: 3725 s gives 1 hour and 2 minutes, its 5 seconds dropped; 125
    // s gives 2 minutes and 5 seconds; 3600 s gives the hour alone.
    const int firstUnit = whole >= 3600 ? 0 : 1;
    QStringList words;
    for (int i = 0; i < 2; ++i) {
        if (parts[size_t(i)] > 0) {
            words.append(durationPart(parts[size_t(i)], locale, firstUnit + i));
        }
    }
    return words.join(QStringLiteral(", "));
}

QString heroSubtitle(int words, int sessions)
{
    return tr("Podyktowano %1 słów w %2 sesjach").arg(words).arg(sessions);
}

QString abbreviate(double value)
{
    // The size is judged without the sign, so -1500 is shortened like 1500, to 1.5 thousand with
    // its sign kept.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1000000) {
        return tr("%1 mln").arg(decimal(value / 1000000, 1));
    }
    if (magnitude >= 1000) {
        return tr("%1 tys.").arg(decimal(value / 1000, 1));
    }
    return decimal(value, 1);
}

} // namespace Stats

QString displayName(TrendMetric metric)
{
    switch (metric) {
    case TrendMetric::words:
        return tr("Słowa");
    case TrendMetric::minutes:
        return tr("Minuty");
    case TrendMetric::sessions:
        return tr("Sesje");
    }
    // Reached only for a value outside the enumeration; the switch has no default, so compilers
    // can warn when a new metric is not handled.
    return {};
}

QString displayName(TrendMode mode)
{
    switch (mode) {
    case TrendMode::daily:
        return tr("Dziennie");
    case TrendMode::cumulative:
        return tr("Łącznie");
    }
    return {};
}
