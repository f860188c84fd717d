#pragma once

#include <QString>

// The outcome of one transcription.
struct TranscriptionResult
{
    QString text;
    QString modelName;
    qint64 ms = 0;

    bool operator==(const TranscriptionResult &) const = default;
};
