#pragma once

#include <QLoggingCategory>

namespace Log {
// "com.velmora.app.network": where the remote services are reached.
Q_DECLARE_LOGGING_CATEGORY(network)
} // namespace Log
