#pragma once

#include "Transcription/TimedTranscript.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

// What the live meeting transcriber needs of a speech engine.
class MeetingSpeechTranscribing
{
public:
    virtual ~MeetingSpeechTranscribing() = default;
    // The final pass of one utterance, with word timings.
    virtual QCoro::Task<TimedTranscript> transcribeTimed(std::vector<float> samples,
                                                         std::optional<QString> language,
                                                         std::stop_token cancel = {}) = 0;
    // Partial text; "" when nothing could be run.
    virtual QCoro::Task<QString> preview(std::vector<float> samples,
                                         std::optional<QString> language) = 0;
};
