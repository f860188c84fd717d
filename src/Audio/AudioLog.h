#pragma once

#include <QLoggingCategory>

namespace Log {
// "com.velmora.app.audio": the sound server, capture, decoding and cues.
Q_DECLARE_LOGGING_CATEGORY(audio)
} // namespace Log
