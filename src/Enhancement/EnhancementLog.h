#pragma once

#include <QLoggingCategory>

namespace Log {
// "com.velmora.app.enhancement": the AI calls: clean-up, modes, meeting answers.
Q_DECLARE_LOGGING_CATEGORY(enhancement)
} // namespace Log
