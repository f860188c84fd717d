#pragma once

#include <QDateTime>

// From `start` (included) up to `end` (left out).
struct DateInterval
{
    QDateTime start;
    QDateTime end;

    bool operator==(const DateInterval &) const = default;
};
