// A two-track meeting through the live transcriber in real time, with the
// real voice detector and the on-device engine at large-v3 turbo dimensions
// (generated weights, the small synthetic vocabulary). Random weights
// never stop decoding, so every pass is
// held to a fixed number of decoder steps per second of audio and decodes
// once (no temperature fall-back).
//
//   bench_live_transcription ME.wav THEM.wav [--steps-per-second=N] [--threads=N]
//
// The engine runs the fastest arithmetic of this machine unless
// VELMORA_WHISPER_KERNELS names one.
//
// make-conversation builds the two tracks. Prints the real-time factor of
// the final passes (their wait for the engine included), previews run, the
// share of the meeting the engine was busy, the peak backlog per track
// (seconds, MiB), each line's delay after its utterance's end and the time
// from the last sample to the last stored line.
#include "BenchAudio.h"
#include "CappedPipeline.h"
#include "support/TinyWhisperModel.h"

#include "Meetings/MeetingTranscriber.h"
#include "Meetings/VadSpeechDetector.h"
#include "Platform/Audio/WebRtcVoiceActivity.h"
#include "Transcription/Whisper/WhisperArithmetic.h"
#include "Transcription/WhisperEngine.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// Plays two recordings into a MeetingTranscriber at the pace of a real call and measures how far
// transcription falls behind. A source thread feeds the blocks while the run coroutine polls the
// backlog from the Qt event loop. The transcriber calls TimedEngine, which forwards to a
// WhisperEngine whose pipeline is a step cap around a busy timer around the real one. The model is
// generated and loaded before the first block, and the totals are printed after finish has been
// awaited. Positions are counted in samples and divided by this rate to give seconds.
constexpr int rate = 16000;

// The engine as the transcriber sees it, with the time of its final passes.
class TimedEngine final : public MeetingSpeechTranscribing
{
public:
    explicit TimedEngine(std::shared_ptr<WhisperEngine> engine)
        : m_engine(std::move(engine))
    {}
    QCoro::Task<TimedTranscript> transcribeTimed(std::vector<float> samples,
                                                 std::optional<QString> language,
                                                 std::stop_token cancel) override
    {
        const auto begun = Clock::now();
        // Counted before the samples are moved into the engine, after which their number can no
        // longer be read here. A pass over 80,000 samples adds 5 s.
        audioSeconds += double(samples.size()) / rate;
        auto passing = m_engine->transcribeTimed(std::move(samples), language, cancel);
        TimedTranscript transcript = co_await passing;
        passSeconds += std::chrono::duration<double>(Clock::now() - begun).count();
        ++finals;
        co_return transcript;
    }
    QCoro::Task<QString> preview(std::vector<float> samples,
                                 std::optional<QString> language) override
    {
        auto previewing = m_engine->preview(std::move(samples), language);
        QString text = co_await previewing;
        // Empty text is the only sign of a skipped preview, so one that ran and heard nothing is
        // counted as skipped too.
        ++(text.isEmpty() ? previewsSkipped : previewsRun);
        co_return text;
    }

    double audioSeconds = 0;
    double passSeconds = 0;
    int finals = 0;
    int previewsRun = 0;
    int previewsSkipped = 0;

private:
    std::shared_ptr<WhisperEngine> m_engine;
};

// The time the engine spends in its pipeline, previews included.
class BusyPipeline final : public Whisper::Pipeline
{
public:
    // Owns the wrapped pipeline but shares the total with run, which reads it during the meeting
    // and may outlive the pipeline. The time covers the inner transcribe call alone, without any
    // wait before it.
    BusyPipeline(std::unique_ptr<Whisper::Pipeline> inner,
                 std::shared_ptr<std::atomic<double>> busy)
        : m_inner(std::move(inner))
        , m_busy(std::move(busy))
    {}
    std::vector<Whisper::TranscriptionResult>
    transcribe(std::span<const float> samples, const Whisper::DecodingOptions &options,
               const Whisper::EarlyStop &earlyStop) override
    {
        const auto begun = Clock::now();
        auto results = m_inner->transcribe(samples, options, earlyStop);
        *m_busy = *m_busy + std::chrono::duration<double>(Clock::now() - begun).count();
        return results;
    }
    void unload() override { m_inner->unload(); }

private:
    std::unique_ptr<Whisper::Pipeline> m_inner;
    std::shared_ptr<std::atomic<double>> m_busy;
};

// Nearest-rank percentile over a sorted copy, so the caller's order stays as it was. With 21
// values a share of 0.95 gives 0.95 * 20 + 0.5 = 19.5, cut to index 19; a share of 1.0 gives the
// largest.
double percentile(std::vector<double> values, double share)
{
    // Without this, size() - 1 would wrap around to a huge index.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = size_t(share * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// The first argument that starts with --name= wins. Text that is not a number reads as 0, not as
// the fallback, which stands in only when the option is absent.
double option(int argc, char **argv, const char *name, double fallback)
{
    const QString prefix = QStringLiteral("--%1=").arg(QString::fromLatin1(name));
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size()).toDouble();
    }
    return fallback;
}

// Highest backlog seen per track, in samples. It is polled about every 100 ms, so a shorter spike
// between two polls is missed.
struct Peak
{
    std::atomic<int64_t> me = 0;
    std::atomic<int64_t> them = 0;
};

QCoro::Task<int> run(int argc, char **argv)
{
    const std::vector<float> me = BenchAudio::readMono16k(argv[1]);
    const std::vector<float> them = BenchAudio::readMono16k(argv[2]);
    // The reader returns nothing for a stereo file or another sample rate as well as for one it
    // cannot open.
    if (me.empty() || them.empty()) {
        std::fprintf(stderr, "need two 16 kHz mono WAV files\n");
        co_return 2;
    }
    const double stepsPerSecond = option(argc, argv, "steps-per-second", 4);
    const int threads = int(option(argc, argv, "threads", 0));
    const Whisper::Arithmetic arithmetic = Whisper::Arithmetic::chosen();
    std::printf("arithmetic: %s (VELMORA_WHISPER_KERNELS=f32|bf16|amx forces one, "
                "VELMORA_WHISPER_ISA=avx2 caps it)\n",
                Whisper::describe(arithmetic).c_str());
    std::printf("generating the model files at large-v3 turbo dimensions...\n");
    std::fflush(stdout);
    // The synthetic tokenizer is small: the output projection has its size
    // rather than the real vocabulary's.
    TinyWhisper::Dimensions dims = TinyWhisper::turboDimensions();
    dims.vocabSize = 0;
    TinyWhisper::install(dims);

    const auto busy = std::make_shared<std::atomic<double>>(0.0);
    auto whisper = std::make_shared<WhisperEngine>(
        [stepsPerSecond, threads, busy](const Whisper::PipelineConfiguration &configuration) {
            // The engine's configuration is const, so a copy carries the thread count, which is 0
            // when the option is not given.
            Whisper::PipelineConfiguration withThreads = configuration;
            withThreads.threads = threads;
            return std::make_shared<CappedPipeline>(
                std::make_unique<BusyPipeline>(Whisper::createPipeline(withThreads), busy),
                [stepsPerSecond](std::size_t samples) {
                    // The step limit grows with the audio passed in: at 4 steps per second, 80,000
                    // samples are 5 s and allow 20 steps. The fraction is dropped.
                    return int(stepsPerSecond * double(samples) / rate);
                });
        });
    auto loading = whisper->load();
    co_await loading;
    auto engine = std::make_shared<TimedEngine>(whisper);
    auto detector = std::make_shared<VadSpeechDetector>(std::make_shared<WebRtcVoiceActivity>());

    std::atomic<int> lines = 0;
    std::atomic<int64_t> lastLineAt = 0; // ns on the steady clock
    // Guards the additions to delays. The percentiles at the end read the list without it, which
    // relies on no line being stored once finish has completed.
    std::mutex delaysLock;
    std::vector<double> delays; // s from an utterance's end to its stored line
    // The line callback captures this by reference, so it must be set before the first block is
    // fed.
    Clock::time_point begun;
    auto transcriber = std::make_shared<MeetingTranscriber>(
        QUuid::createUuid(), QStringLiteral("pl"), engine,
        [detector](MeetingTrack) -> QCoro::Task<std::shared_ptr<SpeechDetecting>> {
            // Both tracks get the same detector object.
            std::shared_ptr<SpeechDetecting> shared = detector;
            co_return shared;
        },
        [&](MeetingSegmentRecord segment) -> QCoro::Task<void> {
            ++lines;
            const auto now = Clock::now();
            lastLineAt = now.time_since_epoch().count();
            std::lock_guard guard(delaysLock);
            // Blocks arrive in real time, so begun + segment.end is the moment the utterance
            // ended. One that ends at 12.0 s and is stored 14.5 s after begun has a delay of 2.5
            // s.
            delays.push_back(std::chrono::duration<double>(now - begun).count() - segment.end);
            co_return;
        },
        UtteranceSegmenter::Config{224000, 6400, 4000, 16000, 32000});
    auto starting = transcriber->start();
    co_await starting;

    // The two sources deliver 100 ms blocks in real time from a thread of their own.
    const size_t length = std::min(me.size(), them.size());
    begun = Clock::now();
    // Subtracted later, so pipeline time spent before the meeting does not count as busy.
    const double busyBefore = *busy;
    // 0 means the source is still feeding; the polling loop below ends on the first other value.
    std::atomic<int64_t> lastSampleAt = 0;
    std::thread source([&] {
        constexpr size_t block = rate / 10;
        for (size_t at = 0; at < length; at += block) {
            // A block is released when its last sample would have been recorded: the third, at
            // sample 3,200, goes out 300 ms after begun. Deadlines are absolute, so one late
            // wake-up does not push back the blocks after it.
            std::this_thread::sleep_until(begun +
                                          std::chrono::milliseconds(100 * (at / block + 1)));
            const size_t end = std::min(at + block, length);
            transcriber->feed(std::vector<float>(me.begin() + std::ptrdiff_t(at),
                                                 me.begin() + std::ptrdiff_t(end)),
                              MeetingTrack::me);
            transcriber->feed(std::vector<float>(them.begin() + std::ptrdiff_t(at),
                                                 them.begin() + std::ptrdiff_t(end)),
                              MeetingTrack::them);
        }
        lastSampleAt = Clock::now().time_since_epoch().count();
    });
    Peak peak;
    int64_t reportedSecond = 0;
    while (lastSampleAt == 0) {
        // Awaiting the timer gives the thread back to the event loop, where a blocking sleep would
        // hold up whatever the transcriber has to do there.
        auto sleeping = QCoro::sleepFor(std::chrono::milliseconds(100));
        co_await sleeping;
        peak.me = std::max<int64_t>(peak.me, transcriber->backlog(MeetingTrack::me));
        peak.them = std::max<int64_t>(peak.them, transcriber->backlog(MeetingTrack::them));
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - begun).count();
        // True once per minute: going from 59 to 60 compares 1 with 0, from 60 to 61 compares 1
        // with 1.
        if (elapsed / 60 > reportedSecond / 60) {
            std::printf("  %ld s: %d lines, backlog me %.1f s, them %.1f s\n", long(elapsed),
                        int(lines), double(transcriber->backlog(MeetingTrack::me)) / rate,
                        double(transcriber->backlog(MeetingTrack::them)) / rate);
            std::fflush(stdout);
        }
        reportedSecond = elapsed;
    }
    // The thread uses locals of this coroutine by reference, so it has to end before they do.
    source.join();
    // Taken before finish, as is the busy time below, so the work left over after the last sample
    // does not enter the busy share.
    const double meetingSeconds = std::chrono::duration<double>(Clock::now() - begun).count();
    const double busyDuring = *busy - busyBefore;
    auto finishing = transcriber->finish();
    const MeetingTranscription result = co_await finishing;

    // Both are steady-clock nanoseconds. The difference is negative when the last line was stored
    // before the sound ended, and then counts as 0.
    const double toLastLine = double(std::max<int64_t>(0, lastLineAt - lastSampleAt)) / 1e9;
    const double audio = double(length) / rate;
    // A sample is a 4-byte float: a minute of backlog, 960,000 samples, is about 3.66 MiB.
    const auto mib = [](int64_t samples) { return double(samples) * 4 / (1024.0 * 1024.0); };
    std::printf("audio=%.0f s lines=%lld finals=%d previews=%d skipped-previews=%d\n", audio,
                static_cast<long long>(result.segments.size()), engine->finals, engine->previewsRun,
                engine->previewsSkipped);
    std::printf("rtf=%.3f (final passes %.1f s for %.1f s of utterances)\n",
                engine->passSeconds / std::max(1e-9, engine->audioSeconds), engine->passSeconds,
                engine->audioSeconds);
    std::printf("peak-backlog me=%.1f s (%.2f MiB) them=%.1f s (%.2f MiB)\n",
                double(peak.me) / rate, mib(peak.me), double(peak.them) / rate, mib(peak.them));
    std::printf("engine-busy=%.0f %% of the meeting (%.1f s of %.1f s)\n",
                100 * busyDuring / meetingSeconds, busyDuring, meetingSeconds);
    std::printf("line-delay p50=%.1f s p95=%.1f s max=%.1f s\n", percentile(delays, 0.5),
                percentile(delays, 0.95), percentile(delays, 1.0));
    std::printf("last-line-after-stop=%.1f s\n", toLastLine);
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application, so it is destroyed after it and takes the generated files
    // with it.
    QTemporaryDir data;
    qputenv("VELMORA_DATA_DIR", data.path().toUtf8());
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ME.wav THEM.wav [--steps-per-second=N] [--threads=N]\n",
                     argv[0]);
        return 2;
    }
    int status = 1;
    // Takes its values as parameters, which are copied into the coroutine's frame. Captures would
    // live in the temporary lambda, which is gone once this statement ends, while the coroutine
    // still runs.
    auto running = [](int argc, char **argv, int *status) -> QCoro::Task<void> {
        try {
            auto inner = run(argc, argv);
            *status = co_await inner;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "failed: %s\n", error.what());
        }
        QCoreApplication::quit();
    }(argc, argv, &status);
    Q_UNUSED(running);
    app.exec();
    return status;
}
