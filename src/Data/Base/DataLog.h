#pragma once

#include <QLoggingCategory>

namespace Log {
// "com.velmora.app.data": the store, its files and the settings file.
Q_DECLARE_LOGGING_CATEGORY(data)
} // namespace Log
