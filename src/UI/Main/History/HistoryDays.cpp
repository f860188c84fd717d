/*
 * Titles a day by comparing day starts in the calendar's time zone, with a localised date for
 * older or later days.
 */
#include "UI/Main/History/HistoryDays.h"

#include "Meetings/MeetingDateText.h"

#include <QCoreApplication>

namespace HistoryDays {

QString title(const QDateTime &day, const QDateTime &now, const Calendar &calendar,
              const QLocale &locale)
{
    const QDateTime start = calendar.startOfDay(day);
    const QDateTime today = calendar.startOfDay(now);
    if (start == today)
        return QCoreApplication::translate("HistoryList", "Dzisiaj");
    if (start == calendar.addingDays(today, -1))
        return QCoreApplication::translate("HistoryList", "Wczoraj");
    const QTimeZone &zone = calendar.timeZone;
    // Read on 2 January, an entry of 31 December is past "Wczoraj" and gets its year, though it is
    // two days old.
    const bool sameYear = day.toTimeZone(zone).date().year() == now.toTimeZone(zone).date().year();
    return MeetingDateText::bySkeleton(
        day, sameYear ? QStringLiteral("dMMMM") : QStringLiteral("ydMMMM"), locale, zone);
}

} // namespace HistoryDays
