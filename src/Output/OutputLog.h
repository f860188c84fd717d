#pragma once

#include <QLoggingCategory>

namespace Log {
// "com.velmora.app.output": pasting and key synthesis.
Q_DECLARE_LOGGING_CATEGORY(output)
} // namespace Log
