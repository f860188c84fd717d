#pragma once

#include <QLoggingCategory>

namespace Log {
// "com.velmora.app.transcription": speech recognition, on the device and in the cloud.
Q_DECLARE_LOGGING_CATEGORY(transcription)
} // namespace Log
