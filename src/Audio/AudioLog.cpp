#include "Audio/AudioLog.h"

namespace Log {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(audio, "com.velmora.app.audio", QtInfoMsg)
} // namespace Log
