#pragma once

#include "Dictation/CapturedAudio.h"
#include "Transcription/STTEngine.h"
#include "Transcription/TranscriptionResult.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// Turns one finished take into text. Failures are thrown with a Polish
// message for the user.
class TranscriptionRouting
{
public:
    virtual ~TranscriptionRouting() = default;

    virtual QCoro::Task<TranscriptionResult> transcribe(CapturedAudio audio, STTEngine engine,
                                                        std::optional<QString> language,
                                                        QStringList vocabulary) = 0;
};
