/*
 * Defines the calendar log category, with messages below info level off by default.
 */
#include "Meetings/Calendar/CalendarLog.h"

namespace Log {
Q_LOGGING_CATEGORY(calendar, "com.velmora.app.calendar", QtInfoMsg)
} // namespace Log
