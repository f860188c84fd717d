#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One event of the user's calendar, as the meeting side sees it.
struct CalendarEvent
{
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    QString calendarTitle;
    QList<QString> participants;
    // The call application the event's text points to.
    std::optional<QString> callApp;

    bool operator==(const CalendarEvent &) const = default;
};
