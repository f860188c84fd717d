#include "Transcription/TranscriptionLog.h"

namespace Log {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(transcription, "com.velmora.app.transcription", QtInfoMsg)
} // namespace Log
