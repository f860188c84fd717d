/*
 * Runs one loop per updates() call: it sleeps until the next tick, checks how much the shared
 * buffer has grown and, if that is enough, awaits a preview pass and emits its text on the stream.
 * The caller owns the stream, while the loop holds it weakly and learns of its end through the
 * stop token. Engine and buffer are shared pointers, so a pass still running keeps both alive.
 */
#include "Transcription/LivePreview.h"

#include "Audio/SampleBuffer.h"
#include "Support/Cancellation.h"
#include "Transcription/ErrorMessage.h"
#include "Transcription/TranscriptionLog.h"

#include <QCoroTimer>
#include <QPointer>

namespace {

using Clock = std::chrono::steady_clock;

class Stream : public LivePreviewStream
{
public:
    Stream() = default;
    ~Stream() override { stop(); }
    void stop() override { m_cancel.request_stop(); }
    std::stop_token token() const { return m_cancel.get_token(); }

private:
    std::stop_source m_cancel;
};

struct Producer
{
    std::shared_ptr<LocalTranscribing> engine;
    std::shared_ptr<SampleBuffer> buffer;
    std::optional<QString> language;
    std::chrono::milliseconds tick;
    std::stop_token cancel;
    QPointer<Stream> stream;
};

QCoro::Task<> produce(Producer producer)
{
    auto next = Clock::now() + producer.tick;
    std::size_t lastCount = 0;
    while (!producer.cancel.stop_requested()) {
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
        auto sleep = QCoro::sleepFor(std::max(wait, std::chrono::milliseconds(0)));
        co_await sleep;
        if (producer.cancel.stop_requested()) {
            break;
        }
        const std::size_t count = producer.buffer->count();
        // At 16 kHz, 8000 samples are half a second: after a pass at 16000, a count of 23999 skips
        // the tick and 24000 runs one.
        if (count - lastCount >= LivePreview::minimumNewSamples) {
            try {
                auto pass = producer.engine->preview(producer.buffer->suffix(LivePreview::window),
                                                     producer.language);
                const QString text = co_await pass;
                if (!producer.cancel.stop_requested() && !text.isEmpty() && producer.stream) {
                    Q_EMIT producer.stream->update(text);
                }
            } catch (...) {
                qCCritical(Log::transcription(), "Live preview pass failed: %s",
                           qUtf8Printable(userMessage(std::current_exception())));
            }
            // Moves on even after a failed or empty pass, so silence in the buffer's growth never
            // repeats it. The count predates the pass, so audio that arrived meanwhile counts
            // towards the next.
            lastCount = count;
        }
        // Ticks missed during a slow pass are dropped, not made up: with 1500 ms ticks, a pass
        // begun at 1500 and done at 4000 continues at 4000, one done at 2000 waits for 3000.
        next = std::max(next + producer.tick, Clock::now());
    }
}

} // namespace

LivePreview::LivePreview(std::shared_ptr<LocalTranscribing> engine, std::chrono::milliseconds tick)
    : m_engine(std::move(engine))
    , m_tick(tick)
{}

std::unique_ptr<LivePreviewStream> LivePreview::updates(std::shared_ptr<SampleBuffer> buffer,
                                                        std::optional<QString> language)
{
    auto stream = std::make_unique<Stream>();
    Producer producer{m_engine, std::move(buffer), std::move(language),
                      m_tick,   stream->token(),   QPointer<Stream>(stream.get())};
    // Runs detached; it ends at its next check after the stream stops.
    produce(std::move(producer));
    return stream;
}
