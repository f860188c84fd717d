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
    const bool sameYear = date.toTimeZone(zone).date().year() == now.toTimeZone(zone).date().year();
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

} // namespace

QString bySkeleton(const QDateTime &date, const QString &skeleton, const QLocale &locale,
                   const QTimeZone &zone)
{
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    const std::optional<icu::UnicodeString> pattern = bestPattern(icuLocale, skeleton);
    if (!pattern)
        return locale.toString(date.toTimeZone(zone), QLocale::ShortFormat);
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(*pattern, icuLocale, status);
    if (U_FAILURE(status))
        return locale.toString(date.toTimeZone(zone), QLocale::ShortFormat);
    format.adoptTimeZone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.id().constData())));
    icu::UnicodeString out;
    format.format(UDate(date.toMSecsSinceEpoch()), out);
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
