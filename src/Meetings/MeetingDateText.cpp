#include "Meetings/MeetingDateText.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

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

} // namespace

QString bySkeleton(const QDateTime &date, const QString &skeleton, const QLocale &locale,
                   const QTimeZone &zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return locale.toString(date.toTimeZone(zone), QLocale::ShortFormat);
    const icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
    icu::SimpleDateFormat format(pattern, icuLocale, status);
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
