#include "Networking/NetworkLog.h"

namespace Log {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(network, "com.velmora.app.network", QtInfoMsg)
} // namespace Log
