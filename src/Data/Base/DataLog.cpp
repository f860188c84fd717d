#include "Data/Base/DataLog.h"

namespace Log {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(data, "com.velmora.app.data", QtInfoMsg)
} // namespace Log
