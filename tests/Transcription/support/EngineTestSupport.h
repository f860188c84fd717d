#pragma once

#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/WhisperPipeline.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace EngineTestSupport {

// Writes the tiny model where the engine looks for it, with its marker.
void installTinyModel(TinyWhisper::Damage damage = TinyWhisper::Damage::none);

// Lets a test hold passes inside the library and see what reached it.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool passThrough = true; // false: answer no segments without running the model
    int entered = 0;
    bool earlyStopDeclined = false;
    std::vector<std::size_t> sampleCounts;
    std::vector<Whisper::DecodingOptions> options;

    void hold();
    void open();
    // Blocks the calling thread until `count` passes have entered.
    bool waitEntered(int count, int timeoutMs = 20000);
};

class GatedPipeline : public Whisper::Pipeline
{
public:
    GatedPipeline(std::shared_ptr<Whisper::Pipeline> real, std::shared_ptr<Gate> gate)
        : m_real(std::move(real))
        , m_gate(std::move(gate))
    {}
    std::vector<Whisper::TranscriptionResult>
    transcribe(std::span<const float> samples, const Whisper::DecodingOptions &options,
               const Whisper::EarlyStop &earlyStop) override;
    void unload() override { m_real->unload(); }

private:
    std::shared_ptr<Whisper::Pipeline> m_real;
    std::shared_ptr<Gate> m_gate;
};

// Speech-like test audio: a few tones with pauses between them.
std::vector<float> syllables(double seconds);

} // namespace EngineTestSupport
