#pragma once

#include "Data/Stats.h"

#include <QDateTime>
#include <QList>
#include <QLocale>

#include <functional>

// The history's day panels: runs of consecutive entries of one calendar day,
// and the panel titles.
namespace HistoryDays {

template<typename Item>
struct Day
{
    // The first instant of the day.
    QDateTime id;
    QList<Item> items;
};

template<typename Item>
QList<Day<Item>> group(const QList<Item> &items, const std::function<QDateTime(const Item &)> &date,
                       const Calendar &calendar)
{
    QList<Day<Item>> days;
    for (const Item &item : items) {
        const QDateTime start = calendar.startOfDay(date(item));
        if (days.isEmpty() || days.last().id != start)
            days.append(Day<Item>{start, {}});
        days.last().items.append(item);
    }
    return days;
}

// "Dzisiaj", "Wczoraj", else the day and the full month name, with the
// year only when it is not the year of `now`.
QString title(const QDateTime &day, const QDateTime &now, const Calendar &calendar,
              const QLocale &locale);

} // namespace HistoryDays
