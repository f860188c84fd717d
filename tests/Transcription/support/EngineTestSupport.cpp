/*
 * Puts a lock-guarded gate in front of a real pipeline, so a test can stop passes on entry, count
 * them and read what they were given. A test calls hold, starts work on another thread, waits in
 * waitEntered and then calls open. The gate's one mutex guards the fields both sides touch, and
 * one condition variable carries both "a pass has entered" and "the gate is open".
 */
#include "EngineTestSupport.h"

#include "Transcription/WhisperModelFiles.h"

#include <QDir>

#include <chrono>
#include <cmath>
#include <numbers>

namespace EngineTestSupport {

void installTinyModel(TinyWhisper::Damage damage)
{
    TinyWhisper::install({}, damage);
}

void Gate::hold()
{
    std::lock_guard lock(mutex);
    holding = true;
}

void Gate::open()
{
    {
        std::lock_guard lock(mutex);
        holding = false;
    }
    changed.notify_all();
}

// The count is a running total since the gate was made, not the number of passes held now. Returns
// false when the time runs out first.
bool Gate::waitEntered(int count, int timeoutMs)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return entered >= count; });
}

std::vector<Whisper::TranscriptionResult>
GatedPipeline::transcribe(std::span<const float> samples, const Whisper::DecodingOptions &options,
                          const Whisper::EarlyStop &earlyStop)
{
    bool passThrough = true;
    {
        std::unique_lock lock(m_gate->mutex);
        ++m_gate->entered;
        m_gate->sampleCounts.push_back(samples.size());
        m_gate->options.push_back(options);
        // Announced before waiting, or a test blocked in waitEntered would not learn that this
        // pass has arrived.
        m_gate->changed.notify_all();
        m_gate->changed.wait(lock, [&] { return !m_gate->holding; });
        // Read under the lock, which ends with this block: the model then runs unlocked, and
        // watched can take the same mutex without a deadlock.
        passThrough = m_gate->passThrough;
    }
    const auto watched = [&](const Whisper::DecodingProgress &progress) {
        const bool go = !earlyStop || earlyStop(progress);
        if (!go) {
            std::lock_guard lock(m_gate->mutex);
            m_gate->earlyStopDeclined = true;
        }
        return go;
    };
    if (!passThrough) {
        // Asks earlyStop once even though no model runs, so a cancelled pass still sets
        // earlyStopDeclined.
        watched({});
        return {};
    }
    return m_real->transcribe(samples, options, watched);
}

std::vector<float> syllables(double seconds)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        // Sound fills the first 0.25 s of each 0.4 s: one second has tones from 0 to 0.25, 0.4 to
        // 0.65 and 0.8 to 1.0.
        const double envelope = std::fmod(t, 0.4) < 0.25 ? 1.0 : 0.0;
        // The peak stays within 0.3 * (1 + 0.5) = 0.45, well inside the -1 to 1 range of float
        // audio.
        samples[i] = static_cast<float>(
            envelope * 0.3 *
            (std::sin(2 * std::numbers::pi * 220 * t) +
             0.5 * std::sin(2 * std::numbers::pi * 660 * t * (1 + 0.1 * std::sin(t)))));
    }
    return samples;
}

} // namespace EngineTestSupport
