#pragma once

#include "Meetings/Calendar/CalendarEvent.h"

#include <QLocale>
#include <QTimeZone>
#include <QWidget>

#include <functional>

class GlassButton;

// Up to three cards of calendar events running now or starting within 12
// hours, each with "Nagraj". A plain view of what it is given.
class UpcomingMeetingsStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 horizonSeconds = 43'200;

    UpcomingMeetingsStrip(const QList<CalendarEvent> &events, const QDateTime &now,
                          std::function<void(const CalendarEvent &)> onRecord,
                          QWidget *parent = nullptr);

    static QList<CalendarEvent> visible(QList<CalendarEvent> events, const QDateTime &now);
    // Hour and minute in the locale's clock: "14:05", "2:05 PM".
    static QString time(const QDateTime &date, const QLocale &locale, const QTimeZone &zone);
    static QString title(const CalendarEvent &event);

    QList<GlassButton *> recordButtons() const { return m_buttons; }

private:
    QList<GlassButton *> m_buttons;
};
