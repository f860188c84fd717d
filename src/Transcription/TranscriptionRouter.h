#pragma once

#include "Transcription/LocalTranscribing.h"
#include "Transcription/STTRequest.h"
#include "Transcription/TranscriptionRouting.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Chooses the engine of each take, falls back from the cloud to the device,
// lends the cloud while the local model prepares, bounds the wait for that
// model and drops the phrases a model invents on silence. Keeps nothing
// between calls.
class TranscriptionRouter : public TranscriptionRouting
{
public:
    // The cloud engine: uploads and returns the trimmed text; fails with
    // STTError or CancelledError.
    using CloudTranscribe = std::function<QCoro::Task<QString>(STTRequest, std::stop_token)>;

    static constexpr const char *localModelName = "whisper-large-v3-turbo";
    static constexpr const char *cloudModelName = "scribe_v2";

    TranscriptionRouter(std::shared_ptr<LocalTranscribing> local,
                        std::function<bool()> localInstalled, std::function<bool()> localReady,
                        CloudTranscribe cloud,
                        std::chrono::milliseconds modelWait = std::chrono::seconds(90));

    QCoro::Task<TranscriptionResult> transcribe(CapturedAudio audio, STTEngine engine,
                                                std::optional<QString> language,
                                                QStringList vocabulary,
                                                std::stop_token cancel = {}) override;

    // The trimmed text, or empty when quiet audio produced a known phrase.
    static QString filterHallucination(const QString &text, const std::vector<float> &samples);

private:
    QCoro::Task<QString> transcribeCloud(const CapturedAudio &audio,
                                         std::optional<QString> language, QStringList vocabulary,
                                         std::stop_token cancel);
    QCoro::Task<QString> transcribeLocally(const CapturedAudio &audio,
                                           std::optional<QString> language, std::stop_token cancel);

    std::shared_ptr<LocalTranscribing> m_local;
    std::function<bool()> m_localInstalled;
    std::function<bool()> m_localReady;
    CloudTranscribe m_cloud;
    std::chrono::milliseconds m_modelWait;
};
