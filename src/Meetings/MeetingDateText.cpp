/*
 * Turns a moment into text in two cached steps: bestPattern() resolves a skeleton to the locale's
 * pattern, and formatter() builds the ICU formatter that applies it in the given zone. shortText()
 * and longText() only choose the month width, dateText() makes the skeleton and bySkeleton() does
 * the work. Patterns are shared between threads under a mutex, while formatters are kept per
 * thread. When ICU reports a failure at either step, Qt's short format is used instead.
 */
#include "Meetings/MeetingDateText.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QHash>
#include <QMutex>

#include <memory>
#include <optional>

namespace MeetingDateText {

namespace {

icu::UnicodeString unicode(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString qString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString dateText(const QDateTime &date, const QDateTime &now, const QLocale &locale,
                 const QTimeZone &zone, const QString &monthWidth)
{
    // Both years are read in the zone: 23:30 UTC on 31 December 2024 is already 2025 in Warsaw.
    const bool sameYear = date.toTimeZone(zone).date().year() == now.toTimeZone(zone).date().year();
    // Gives "dMMMjmm" within the year and "ydMMMjmm" otherwise. ICU replaces the j by the locale's
    // preferred hour field, and the order of the fields in the text comes from the locale, not
    // from here.
    const QString skeleton = (sameYear ? QString() : QStringLiteral("y")) + QStringLiteral("d") +
                             monthWidth + QStringLiteral("jmm");
    return bySkeleton(date, skeleton, locale, zone);
}

// The best pattern of a skeleton in a locale, found once: building the
// locale's pattern generator costs milliseconds, and every date of a page
// asks again.
std::optional<icu::UnicodeString> bestPattern(const icu::Locale &locale, const QString &skeleton)
{
    static QMutex guard;
    static QHash<QString, icu::UnicodeString> known;
    const QString key = QString::fromUtf8(locale.getName()) + QLatin1Char('|') + skeleton;
    {
        const QMutexLocker lock(&guard);
        if (const auto found = known.constFind(key); found != known.cend())
            return *found;
    }
    // Built without the lock, so other threads are not held up; two may build the same pattern,
    // and the later insert just replaces an equal one. Failures are not stored and are tried
    // again.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return std::nullopt;
    const icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
    if (U_FAILURE(status))
        return std::nullopt;
    const QMutexLocker lock(&guard);
    known.insert(key, pattern);
    return pattern;
}

// The formatter of a pattern, locale and zone, built once a thread: building
// one costs more than formatting a date with it, and a list formats many.
// ICU's formatters are not for use on two threads at once.
icu::SimpleDateFormat *formatter(const icu::UnicodeString &pattern, const icu::Locale &locale,
                                 const QTimeZone &zone, const QString &key)
{
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> known;
    if (const auto found = known.constFind(key); found != known.cend())
        return found->get();
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    // The formatter takes ownership of the zone.
    format->adoptTimeZone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.id().constData())));
    // Bounded: a process meets few locales, skeletons and zones.
    if (known.size() >= 64)
        known.clear();
    // Inserted after the clearing, so the returned pointer stays valid until a later new key finds
    // 64 entries on this thread.
    known.insert(key, format);
    return format.get();
}

} // namespace

QString bySkeleton(const QDateTime &date, const QString &skeleton, const QLocale &locale,
                   const QTimeZone &zone)
{
    const QString name = locale.name();
    const icu::Locale icuLocale(name.toUtf8().constData());
    const std::optional<icu::UnicodeString> pattern = bestPattern(icuLocale, skeleton);
    if (!pattern)
        return locale.toString(date.toTimeZone(zone), QLocale::ShortFormat);
    // Names all that the formatter depends on, as in "pl_PL|dMMMjmm|Europe/Warsaw"; the pattern
    // follows from the first two parts.
    const QString key =
        name + QLatin1Char('|') + skeleton + QLatin1Char('|') + QString::fromUtf8(zone.id());
    icu::SimpleDateFormat *format = formatter(*pattern, icuLocale, zone, key);
    if (!format)
        return locale.toString(date.toTimeZone(zone), QLocale::ShortFormat);
    icu::UnicodeString out;
    // UDate also counts milliseconds since 1970 in UTC, so the value passes unconverted; the zone
    // acts inside the formatter.
    format->format(UDate(date.toMSecsSinceEpoch()), out);
    return qString(out);
}

QString shortText(const QDateTime &date, const QDateTime &now, const QLocale &locale,
                  const QTimeZone &zone)
{
    return dateText(date, now, locale, zone, QStringLiteral("MMM"));
}

QString longText(const QDateTime &date, const QDateTime &now, const QLocale &locale,
                 const QTimeZone &zone)
{
    return dateText(date, now, locale, zone, QStringLiteral("MMMM"));
}

} // namespace MeetingDateText
