#pragma once

#include "Transcription/LivePreviewing.h"
#include "Transcription/LocalTranscribing.h"

#include <chrono>

// Partial transcripts while a take records: every tick, once enough new
// audio has arrived, one on-device preview pass over the last 15 s.
class LivePreview : public LivePreviewing
{
public:
    static constexpr std::size_t minimumNewSamples = 8000;
    static constexpr std::size_t window = 240000;

    LivePreview(std::shared_ptr<LocalTranscribing> engine,
                std::chrono::milliseconds tick = std::chrono::milliseconds(1500));

    std::unique_ptr<LivePreviewStream> updates(std::shared_ptr<SampleBuffer> buffer,
                                               std::optional<QString> language) override;

private:
    std::shared_ptr<LocalTranscribing> m_engine;
    std::chrono::milliseconds m_tick;
};
