#include "Platform/Logging/UILog.h"

namespace Log {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(ui, "com.velmora.app.ui", QtInfoMsg)
} // namespace Log
