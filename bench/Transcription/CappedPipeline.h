/*
 * Decorates a pipeline it owns: both transcribe calls meet in transcribeTake, which copies the
 * caller's options, switches off what would rerun a pass at another temperature, and puts a step
 * limit in front of the caller's early stop before handing over to the inner pipeline. Take front
 * ends come from the inner pipeline and go back to it unchanged.
 */
#pragma once

#include "Transcription/Whisper/WhisperPipeline.h"

#include <algorithm>
#include <functional>
#include <memory>

// The real pipeline, each pass held to a number of decoder steps that
// `stepsFor(samples)` gives, and to one temperature: random weights never
// stop decoding on their own.
class CappedPipeline final : public Whisper::Pipeline
{
public:
    CappedPipeline(std::unique_ptr<Whisper::Pipeline> inner,
                   std::function<int(std::size_t samples)> stepsFor)
        : m_inner(std::move(inner))
        , m_stepsFor(std::move(stepsFor))
    {}
    std::vector<Whisper::TranscriptionResult>
    transcribe(std::span<const float> samples, const Whisper::DecodingOptions &options,
               const Whisper::EarlyStop &earlyStop) override
    {
        return transcribeTake(samples, options, earlyStop, nullptr);
    }
    std::shared_ptr<Whisper::TakeFrontEnd> beginTake() override { return m_inner->beginTake(); }
    std::vector<Whisper::TranscriptionResult>
    transcribeTake(std::span<const float> samples, const Whisper::DecodingOptions &options,
                   const Whisper::EarlyStop &earlyStop, Whisper::TakeFrontEnd *take) override
    {
        Whisper::DecodingOptions capped = options;
        capped.temperatureFallbacks = 0;
        capped.compressionRatioThreshold.reset();
        capped.logProbThreshold.reset();
        // At least one step, even where m_stepsFor gives 0 or less.
        const int steps = std::max(1, m_stepsFor(samples.size()));
        return m_inner->transcribeTake(
            samples, capped,
            [earlyStop, steps](const Whisper::DecodingProgress &progress) {
                // False ends decoding. With steps at 3, progress of 2 tokens is left to the
                // caller's callback, and 3 stops without asking it.
                if (progress.tokens >= steps)
                    return false;
                return !earlyStop || earlyStop(progress);
            },
            take);
    }
    void unload() override { m_inner->unload(); }

private:
    std::unique_ptr<Whisper::Pipeline> m_inner;
    std::function<int(std::size_t)> m_stepsFor;
};
