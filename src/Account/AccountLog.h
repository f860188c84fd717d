#pragma once

#include <QLoggingCategory>

namespace Log {
// "com.velmora.app.account": the Velmora account and its session.
Q_DECLARE_LOGGING_CATEGORY(account)
} // namespace Log
