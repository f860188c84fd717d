#include "Hotkeys/HotkeyLog.h"

namespace Log {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(hotkey, "com.velmora.app.hotkey", QtInfoMsg)
} // namespace Log
