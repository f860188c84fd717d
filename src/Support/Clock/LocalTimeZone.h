#pragma once

#include "App/Base/Log.h"

#include <QTimeZone>

#include <atomic>

// The zone local times are shown and read in: the system's, or UTC when
// the system names a zone that does not exist (TZ=Nowhere/Invalid, an
// offset out of range), as the C library falls back to UTC, instead of an
// invalid zone that turns every date into nothing. Said once in the log.
inline QTimeZone localTimeZone()
{
    QTimeZone zone = QTimeZone::systemTimeZone();
    if (zone.isValid())
        return zone;
    static std::atomic<bool> told = false;
    if (!told.exchange(true)) {
        qCWarning(Log::app(), "The system time zone \"%s\" is unknown: local times are in UTC",
                  qgetenv("TZ").constData());
    }
    return QTimeZone::utc();
}
