#include "Enhancement/EnhancementLog.h"

namespace Log {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(enhancement, "com.velmora.app.enhancement", QtInfoMsg)
} // namespace Log
