#pragma once

#include <QLoggingCategory>

namespace Log {
// "com.velmora.app.learning": learning from the user's corrections.
Q_DECLARE_LOGGING_CATEGORY(learning)
} // namespace Log
