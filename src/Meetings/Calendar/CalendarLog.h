#pragma once

#include <QLoggingCategory>

namespace Log {
// "com.velmora.app.calendar": calendar events, their links and reminders.
Q_DECLARE_LOGGING_CATEGORY(calendar)
} // namespace Log
