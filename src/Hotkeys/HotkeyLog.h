#pragma once

#include <QLoggingCategory>

namespace Log {
// "com.velmora.app.hotkey": the dictation shortcut, its key tap and the global shortcuts.
Q_DECLARE_LOGGING_CATEGORY(hotkey)
} // namespace Log
