#pragma once

#include <QLoggingCategory>

namespace Log {
// "com.velmora.app.ui": windows and what they open.
Q_DECLARE_LOGGING_CATEGORY(ui)
} // namespace Log
