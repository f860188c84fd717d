#include "Account/AccountLog.h"

namespace Log {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(account, "com.velmora.app.account", QtInfoMsg)
} // namespace Log
