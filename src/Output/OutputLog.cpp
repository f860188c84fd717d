#include "Output/OutputLog.h"

namespace Log {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(output, "com.velmora.app.output", QtInfoMsg)
} // namespace Log
