/*
 * Wraps the WebRTC audio processor, which accepts only whole 10 ms frames, behind calls that take
 * any number of samples. Both directions work alike: append to a pending buffer, feed the full
 * frames, keep the rest for the next call. One lock covers the processor and both buffers, so the
 * two directions take turns.
 */
#include "Meetings/Audio/EchoCanceller.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

namespace {
constexpr int cancellerRate = 16000;
// 10 ms at the rate above: 16000 / 100 = 160 samples.
constexpr size_t cancellerFrame = 160;
} // namespace

struct EchoCanceller::Engine
{
    std::unique_ptr<webrtc::AudioProcessing> apm;
};

std::unique_ptr<EchoCanceller> EchoCanceller::create(QString *reason)
{
    auto engine = std::make_unique<Engine>();
    engine->apm.reset(webrtc::AudioProcessing::Create());
    if (!engine->apm) {
        if (reason)
            *reason = QStringLiteral("the echo canceller could not be created");
        return nullptr;
    }
    const int status = engine->apm->echo_cancellation()->Enable(true);
    if (status != webrtc::AudioProcessing::kNoError) {
        if (reason)
            *reason = QStringLiteral("the echo canceller refused to start (%1)").arg(status);
        return nullptr;
    }
    engine->apm->high_pass_filter()->Enable(true);
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<EchoCanceller>(new EchoCanceller(std::move(engine)));
}

EchoCanceller::EchoCanceller(std::unique_ptr<Engine> engine)
    : m_engine(std::move(engine))
{}

// Defined here because the header only declares Engine, and unique_ptr needs the complete type to
// delete it.
EchoCanceller::~EchoCanceller() = default;

void EchoCanceller::farEnd(const float *samples, size_t count)
{
    std::lock_guard guard(m_lock);
    m_farPending.insert(m_farPending.end(), samples, samples + count);
    size_t offset = 0;
    // With 100 samples pending and 250 new ones, 350 give two frames; offset ends at 320 and 30
    // samples stay for the next call.
    for (; offset + cancellerFrame <= m_farPending.size(); offset += cancellerFrame) {
        const float *channels[] = {m_farPending.data() + offset};
        m_engine->apm->AnalyzeReverseStream(channels, cancellerFrame, cancellerRate,
                                            webrtc::AudioProcessing::kMono);
    }
    m_farPending.erase(m_farPending.begin(), m_farPending.begin() + std::ptrdiff_t(offset));
}

std::vector<float> EchoCanceller::process(const std::vector<float> &samples)
{
    std::lock_guard guard(m_lock);
    m_nearPending.insert(m_nearPending.end(), samples.begin(), samples.end());
    std::vector<float> out;
    size_t offset = 0;
    for (; offset + cancellerFrame <= m_nearPending.size(); offset += cancellerFrame) {
        float *channels[] = {m_nearPending.data() + offset};
        // The processor expects the delay to be set anew before each ProcessStream call while echo
        // cancellation is on.
        m_engine->apm->set_stream_delay_ms(50);
        // Input and output are the same channel array, so the frame is overwritten in
        // m_nearPending and copied out from there.
        m_engine->apm->ProcessStream(channels, cancellerFrame, cancellerRate,
                                     webrtc::AudioProcessing::kMono, cancellerRate,
                                     webrtc::AudioProcessing::kMono, channels);
        out.insert(out.end(), m_nearPending.begin() + std::ptrdiff_t(offset),
                   m_nearPending.begin() + std::ptrdiff_t(offset + cancellerFrame));
    }
    m_nearPending.erase(m_nearPending.begin(), m_nearPending.begin() + std::ptrdiff_t(offset));
    // Empty when the call completed no frame, which callers must expect.
    return out;
}
