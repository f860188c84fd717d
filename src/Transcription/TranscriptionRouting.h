#pragma once

#include "Dictation/CapturedAudio.h"
#include "Support/Cancellation.h"
#include "Transcription/STTEngine.h"
#include "Transcription/TranscriptionResult.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// Turns one finished take into text. Failures: DictationError (a cloud
// STTError only wrapped in its `stt` case), CancelledError, or the local
// engine's own errors unchanged.
class TranscriptionRouting
{
public:
    virtual ~TranscriptionRouting() = default;

    virtual QCoro::Task<TranscriptionResult> transcribe(CapturedAudio audio, STTEngine engine,
                                                        std::optional<QString> language,
                                                        QStringList vocabulary,
                                                        std::stop_token cancel = {}) = 0;
};
