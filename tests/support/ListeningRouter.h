#pragma once

#include "Transcription/TranscriptionRouting.h"

#include <QString>

#include <chrono>
#include <vector>

// Hears a take in place of a speech engine (AppStateOverrides::router): it
// keeps how loud each take was and answers with `spokenText` as the raw
// transcript, or fails a take that is silent. Main thread only.
class ListeningRouter : public TranscriptionRouting
{
public:
    // Peaks below it are silence.
    static constexpr float silence = 0.05f;

    explicit ListeningRouter(QString spokenText);

    QCoro::Task<TranscriptionResult> transcribe(CapturedAudio audio, STTEngine engine,
                                                std::optional<QString> language,
                                                QStringList vocabulary,
                                                std::stop_token cancel) override;

    QString spokenText;
    // The loudest sample of each take heard, in order.
    std::vector<float> peaks;
    int started = 0;
    // How long it takes to answer.
    std::chrono::milliseconds delay{0};
};
