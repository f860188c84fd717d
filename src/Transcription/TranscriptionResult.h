#pragma once

#include "Transcription/STTError.h"

#include <QString>

#include <optional>

// The outcome of one transcription.
struct TranscriptionResult
{
    QString text;
    QString modelName;
    qint64 ms = 0;
    bool usedFallback = false;
    std::optional<STTError> fallbackError;
    bool cloudWhileLocalPrepares = false;

    // What to tell the user when the chosen engine did not produce the text.
    std::optional<QString> fallbackNotice() const;

    bool operator==(const TranscriptionResult &) const = default;
};
