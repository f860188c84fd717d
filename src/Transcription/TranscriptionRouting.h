#pragma once

#include "Dictation/CapturedAudio.h"
#include "Transcription/STTEngine.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

// What the dictation reads of one transcription.
struct TranscriptionResult
{
    QString text;
    QString modelName;
    qint64 ms = 0;
    // Shown as an info toast when the cloud fell back to the device.
    std::optional<QString> fallbackNotice;
    bool operator==(const TranscriptionResult &) const = default;
};

// Speech to text for one take; failures are thrown and shown unchanged.
class TranscriptionRouting
{
public:
    virtual ~TranscriptionRouting() = default;
    virtual QCoro::Task<TranscriptionResult> transcribe(CapturedAudio audio, STTEngine engine,
                                                        std::optional<QString> language,
                                                        QStringList vocabulary) = 0;
};
