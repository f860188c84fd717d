/*
 * Cuts each track's samples into frames and turns the voice decisions into speech start and end
 * events. startStream() makes the state that the caller passes back with each chunk to detect(),
 * which runs take() on the executor. There judge() counts voiced and quiet frames and queues
 * events, and take() hands back the oldest. Event positions are samples since the stream began, so
 * chunks must arrive in order and without gaps.
 */
#include "Meetings/VadSpeechDetector.h"

#include "Support/FutureResult.h"

#include <deque>
#include <stdexcept>

namespace {

constexpr int frame = VoiceFrameClassifier::frameSamples;
// Tied to the frame length: 16000 samples a second divided by 160 per frame. Change both together.
constexpr double framesPerSecond = 100;

int frames(double seconds)
{
    // The cast truncates, so the added half rounds to the nearest frame: 0.15 s gives 15 frames,
    // 0.098 s gives 10.
    return int(seconds * framesPerSecond + 0.5);
}

// One track's running detection: the engine's classifier, the rest of the
// last chunk short of a frame, the hysteresis and an event still owed.
class VadStreamState final : public SpeechStreamState
{
public:
    explicit VadStreamState(std::unique_ptr<VoiceFrameClassifier> classifier)
        : m_classifier(std::move(classifier))
    {}

    // At most one event per chunk; a second one waits for the next chunk.
    std::optional<SpeechDetecting::Event> take(const std::vector<float> &chunk)
    {
        // Chunks need not be whole frames: 400 samples give two judged frames, and the last 80
        // wait here for the next chunk.
        m_rest.insert(m_rest.end(), chunk.begin(), chunk.end());
        size_t offset = 0;
        for (; offset + frame <= m_rest.size(); offset += frame) {
            judge(m_classifier->hasVoice(m_rest.data() + offset));
            // Advanced only after judge(), which therefore sees the position of the frame's first
            // sample.
            m_position += frame;
        }
        m_rest.erase(m_rest.begin(), m_rest.begin() + std::ptrdiff_t(offset));
        if (m_owed.empty())
            return std::nullopt;
        const SpeechDetecting::Event event = m_owed.front();
        m_owed.pop_front();
        return event;
    }

private:
    void judge(bool voiced)
    {
        const auto &s = VadSpeechDetector::segmentation;
        if (!m_speaking) {
            if (voiced) {
                // The first voiced frame marks where speech may have begun; later ones only add to
                // the count. Gaps under 10 quiet frames don't reset it, so the 15 voiced frames
                // need not be adjacent.
                if (m_voiced == 0)
                    m_candidate = m_position;
                ++m_voiced;
                m_quiet = 0;
                if (m_voiced >= frames(s.minSpeechSeconds)) {
                    m_speaking = true;
                    m_voiced = 0;
                    // The start is moved back by the padding, 10 frames or 1600 samples: a
                    // candidate at 16000 gives 14400. Near the beginning of the stream it stops at
                    // 0.
                    owe(SpeechDetecting::Event::Kind::speechStart,
                        std::max<int64_t>(0, m_candidate - frames(s.speechPadSeconds) * frame));
                }
            } else if (m_voiced > 0 && ++m_quiet >= frames(s.speechPadSeconds)) {
                // a blip shorter than the least speech: forget it
                m_voiced = 0;
                m_quiet = 0;
            }
            return;
        }
        // Noise gives stray voiced frames in a pause; only voice as long as
        // the padding ends the pause.
        if (voiced) {
            // During speech this counts voiced frames in a row, since a quiet one sets it back to
            // 0. A shorter run leaves the pause count as it was.
            if (++m_voiced >= frames(s.speechPadSeconds))
                m_quiet = 0;
            return;
        }
        m_voiced = 0;
        if (++m_quiet >= frames(s.minSilenceSeconds)) {
            m_speaking = false;
            m_quiet = 0;
            // The end lies 50 frames (60 of silence less 10 of padding) before the end of this
            // frame. With unbroken silence from sample 32000, the 60th quiet frame ends at 41600
            // and the event says 33600, which is 1600 samples after the voice stopped.
            owe(SpeechDetecting::Event::Kind::speechEnd,
                m_position + frame -
                    (frames(s.minSilenceSeconds) - frames(s.speechPadSeconds)) * frame);
        }
    }

    void owe(SpeechDetecting::Event::Kind kind, int64_t sample)
    {
        m_owed.push_back({kind, sample});
    }

    std::unique_ptr<VoiceFrameClassifier> m_classifier;
    std::vector<float> m_rest;
    int64_t m_position = 0;
    bool m_speaking = false;
    int m_voiced = 0;
    int m_quiet = 0;
    int64_t m_candidate = 0;
    std::deque<SpeechDetecting::Event> m_owed;
};

} // namespace

const VadSpeechDetector::Segmentation VadSpeechDetector::segmentation{};

VadSpeechDetector::VadSpeechDetector(std::shared_ptr<VoiceActivityManager> manager)
    : manager(std::move(manager))
{}

QCoro::Task<std::shared_ptr<SpeechStreamState>> VadSpeechDetector::startStream()
{
    // The job holds its own reference to the engine, which therefore lives until the classifier is
    // made.
    auto engine = manager;
    auto making =
        FutureResult::carried([this](auto job) { return m_executor.run(std::move(job)); },
                              [engine]() -> std::shared_ptr<SpeechStreamState> {
                                  return std::make_shared<VadStreamState>(engine->makeClassifier());
                              });
    std::shared_ptr<SpeechStreamState> state = co_await making;
    co_return state;
}

QCoro::Task<SpeechDetecting::Detection>
VadSpeechDetector::detect(std::vector<float> chunk, std::shared_ptr<SpeechStreamState> state)
{
    // A null state or one from another detector gives null here and is refused before any work is
    // queued.
    auto *stream = dynamic_cast<VadStreamState *>(state.get());
    if (!stream)
        throw std::invalid_argument("not a stream state of this detector");
    // The job captures `state` as well as the raw pointer, because the shared pointer keeps the
    // stream alive while the job runs.
    auto detecting = FutureResult::carried(
        [this](auto job) { return m_executor.run(std::move(job)); },
        [state, stream, chunk = std::move(chunk)] { return stream->take(chunk); });
    const std::optional<Event> event = co_await detecting;
    co_return Detection{state, event};
}

std::vector<bool> VadSpeechDetector::frameDecisions(VoiceActivityManager &manager,
                                                    const std::vector<float> &samples)
{
    // A new classifier for each call, so no filter state carries over from a live stream. This
    // runs on the caller's thread, not on the executor.
    const auto classifier = manager.makeClassifier();
    std::vector<bool> decisions;
    decisions.reserve(samples.size() / frame);
    for (size_t offset = 0; offset + frame <= samples.size(); offset += frame)
        decisions.push_back(classifier->hasVoice(samples.data() + offset));
    return decisions;
}
