#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// The date texts of a meeting: day, month name, hour and minute in the
// locale's own pattern and clock (12- or 24-hour), with the year only when it
// differs from the year of `now` in `zone`.
namespace MeetingDateText {

// With the abbreviated month name.
QString shortText(const QDateTime &date, const QDateTime &now, const QLocale &locale,
                  const QTimeZone &zone);
// With the full month name.
QString longText(const QDateTime &date, const QDateTime &now, const QLocale &locale,
                 const QTimeZone &zone);

// `date` laid out by the locale's pattern for an ICU skeleton ("dMMMM", "jmm").
QString bySkeleton(const QDateTime &date, const QString &skeleton, const QLocale &locale,
                   const QTimeZone &zone);

} // namespace MeetingDateText
