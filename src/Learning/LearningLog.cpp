#include "Learning/LearningLog.h"

namespace Log {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(learning, "com.velmora.app.learning", QtInfoMsg)
} // namespace Log
