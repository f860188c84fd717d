// The on-device engine at the real large-v3 turbo dimensions (generated
// weights): encoder time per 30 s window, decoder time per token, their
// rates against two probes of this machine taken in the same run (the FMA
// peak of all threads and the memory read rate), peak memory, and the
// short-audio encoding for 5 s and 10 s of audio.
//
//   bench_whisper [--threads=N] [--exact-logits] [Google Benchmark flags]
//
// --exact-logits computes every output row in F16 instead of screening them
// by the 8-bit copy.
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/MelSpectrogram.h"
#include "Transcription/Whisper/WhisperKernels.h"
#include "Transcription/Whisper/WhisperModel.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <immintrin.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int decodedTokens = 128; // a typical 30 s of speech
constexpr double windowSeconds = 30.0;

TinyWhisper::Dimensions turbo()
{
    return TinyWhisper::turboDimensions();
}

struct Timing
{
    double encoderSeconds = 0;
    double setupSeconds = 0; // cross-attention keys and values of the window
    double tokenMs = 0;
    double exactRows = 0; // per token, of the output projection
};

struct Fixture
{
    QTemporaryDir folder;
    int threads = 0;
    Whisper::WhisperModel::Session::Logits logits =
        Whisper::WhisperModel::Session::Logits::screened;
    std::unique_ptr<Whisper::WhisperModel> model;
    std::vector<float> mel;
    std::map<int, Timing> byPositions; // encoder positions -> timing
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

double encoderFlops(const TinyWhisper::Dimensions &d, double t)
{
    const double frames = 2 * t, w = d.dModel, ffn = d.ffn;
    const double conv = 2 * frames * d.melBins * 3 * w + 2 * t * w * 3 * w;
    const double layer = 2 * t * w * w * 4 + 2 * t * w * ffn * 2 + 2 * 2 * t * t * w;
    return conv + layer * d.encoderLayers;
}

// Weight bytes one decoder step streams: every decoder matrix in F16, and
// the token embedding as the output projection: its 8-bit copy and the F16
// rows the step made exact, or all of it in F16.
double decoderWeightBytes(const TinyWhisper::Dimensions &d, bool screened, double exactRows)
{
    const double w = d.dModel, ffn = d.ffn, vocab = d.vocabSize;
    const double layer = 6 * w * w + 2 * w * ffn;
    const double output = screened ? vocab * w + 2 * exactRows * w : 2 * vocab * w;
    return 2 * layer * d.decoderLayers + output;
}

double crossCacheBytes(const TinyWhisper::Dimensions &d, int positions)
{
    return 2.0 * d.decoderLayers * positions * d.dModel * sizeof(float);
}

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_Encoder(benchmark::State &state)
{
    Fixture &f = fixture();
    const int positions = static_cast<int>(state.range(0));
    const std::span<const float> mel =
        std::span<const float>(f.mel).first(static_cast<std::size_t>(positions) * 2 * 128);
    Timing &timing = f.byPositions[positions];
    for (auto _ : state) {
        const auto begin = Clock::now();
        const std::vector<float> encoded = f.model->encode(mel);
        timing.encoderSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.counters["GFLOP/s"] = encoderFlops(turbo(), positions) / timing.encoderSeconds / 1e9;
    state.counters["peak_RSS_MiB"] = peakRssMiB();
}

void BM_Decoder(benchmark::State &state)
{
    Fixture &f = fixture();
    const int positions = static_cast<int>(state.range(0));
    const std::vector<float> encoded = f.model->encode(
        std::span<const float>(f.mel).first(static_cast<std::size_t>(positions) * 2 * 128));
    const std::vector<int> prompt{TinyWhisper::specialId("<|startoftranscript|>"),
                                  TinyWhisper::specialId("<|pl|>"),
                                  TinyWhisper::specialId("<|transcribe|>")};
    Timing &timing = f.byPositions[positions];
    for (auto _ : state) {
        const auto begin = Clock::now();
        Whisper::WhisperModel::Session session(*f.model, encoded, turbo().alignmentHeads, f.logits);
        session.feed(prompt);
        const auto firstToken = Clock::now();
        double exactRows = 0;
        for (int i = 0; i < decodedTokens; ++i) {
            const int token = 100 + i % 50;
            std::vector<float> logits = session.feed(std::span<const int>(&token, 1));
            session.refine(logits); // what the greedy pick needs, no token masked
            exactRows += static_cast<double>(session.exactRows());
            benchmark::DoNotOptimize(logits.data());
        }
        const auto end = Clock::now();
        timing.exactRows = exactRows / decodedTokens;
        timing.setupSeconds = std::chrono::duration<double>(firstToken - begin).count();
        timing.tokenMs =
            std::chrono::duration<double, std::milli>(end - firstToken).count() / decodedTokens;
    }
    state.counters["ms_per_token"] = timing.tokenMs;
    state.counters["peak_RSS_MiB"] = peakRssMiB();
}

// 30 s, then the short-audio encoding of 5 s and 10 s (whole 2 s blocks).
BENCHMARK(BM_Encoder)->Arg(1500)->Arg(300)->Arg(500)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decoder)->Arg(1500)->Arg(300)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

// Probes of the machine, run on `threads` threads at once.
template<class Body>
double onAllThreads(int threads, Body body)
{
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    std::vector<double> results(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < threads) {
            }
            results[static_cast<std::size_t>(i)] = body(i);
        });
    for (auto &worker : workers)
        worker.join();
    double total = 0;
    for (const double r : results)
        total += r;
    return total;
}

// FMAs on registers only: enough independent chains to fill both pipes.
__attribute__((target("avx512f"))) double fmaRateAvx512(double seconds)
{
    __m512 acc[16];
    for (int i = 0; i < 16; ++i)
        acc[i] = _mm512_set1_ps(static_cast<float>(i) * 1e-3f);
    const __m512 a = _mm512_set1_ps(0.999999f), b = _mm512_set1_ps(1e-7f);
    long rounds = 0;
    const auto begin = Clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        for (int r = 0; r < 4096; ++r)
            for (int i = 0; i < 16; ++i)
                acc[i] = _mm512_fmadd_ps(acc[i], a, b);
        rounds += 4096;
        elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    }
    alignas(64) float lanes[16];
    float sink = 0;
    for (int i = 0; i < 16; ++i) {
        _mm512_store_ps(lanes, acc[i]);
        sink += lanes[0];
    }
    benchmark::DoNotOptimize(sink);
    return static_cast<double>(rounds) * 16 * 16 * 2 / elapsed;
}

__attribute__((target("avx2,fma"))) double fmaRateAvx2(double seconds)
{
    __m256 acc[12];
    for (int i = 0; i < 12; ++i)
        acc[i] = _mm256_set1_ps(static_cast<float>(i) * 1e-3f);
    const __m256 a = _mm256_set1_ps(0.999999f), b = _mm256_set1_ps(1e-7f);
    long rounds = 0;
    const auto begin = Clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        for (int r = 0; r < 4096; ++r)
            for (int i = 0; i < 12; ++i)
                acc[i] = _mm256_fmadd_ps(acc[i], a, b);
        rounds += 4096;
        elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    }
    alignas(32) float lanes[8];
    float sink = 0;
    for (int i = 0; i < 12; ++i) {
        _mm256_store_ps(lanes, acc[i]);
        sink += lanes[0];
    }
    benchmark::DoNotOptimize(sink);
    return static_cast<double>(rounds) * 12 * 8 * 2 / elapsed;
}

double fmaPeak(int threads)
{
    const Whisper::Isa isa = Whisper::bestIsa();
    return onAllThreads(threads, [isa](int) {
        if (isa == Whisper::Isa::avx512)
            return fmaRateAvx512(0.5);
        if (isa == Whisper::Isa::avx2)
            return fmaRateAvx2(0.5);
        return 0.0;
    });
}

// Bytes per second read by all threads at once from a buffer far larger than
// the caches, each thread its own part.
double readRate(int threads)
{
    const std::size_t perThread = (std::size_t(1) << 30) / static_cast<std::size_t>(threads);
    std::vector<std::vector<float>> parts(static_cast<std::size_t>(threads));
    for (auto &part : parts)
        part.assign(perThread / sizeof(float), 1.0f);
    constexpr int passes = 4;
    return onAllThreads(threads, [&](int i) {
        const std::vector<float> &part = parts[static_cast<std::size_t>(i)];
        float sums[16] = {};
        const auto begin = Clock::now();
        for (int pass = 0; pass < passes; ++pass)
            for (std::size_t j = 0; j + 16 <= part.size(); j += 16)
                for (int k = 0; k < 16; ++k)
                    sums[k] += part[j + k];
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        benchmark::DoNotOptimize(sums);
        return static_cast<double>(part.size() * sizeof(float)) * passes / elapsed;
    });
}

// Runs `body` in a child so that its memory does not count towards this
// process's peak; returns what the child wrote back.
template<class Body>
bool inChild(Body body, void *result, std::size_t size)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        body(result);
        const ssize_t written = write(pipeEnds[1], result, size);
        _exit(written == static_cast<ssize_t>(size) ? 0 : 1);
    }
    close(pipeEnds[1]);
    const ssize_t got = read(pipeEnds[0], result, size);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got == static_cast<ssize_t>(size) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes `--name=value` (or `--name`) out of the arguments; its value, or
// nothing when absent.
std::optional<std::string> takeArgument(int &argc, char **argv, const char *name)
{
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0 &&
            (argv[i][length] == '=' || argv[i][length] == '\0')) {
            std::string value = argv[i][length] == '=' ? argv[i] + length + 1 : "";
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return value;
        }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    Fixture &f = fixture();
    const auto threads = takeArgument(argc, argv, "--threads");
    const int requested = threads ? std::atoi(threads->c_str()) : 0;
    if (takeArgument(argc, argv, "--exact-logits"))
        f.logits = Whisper::WhisperModel::Session::Logits::exact;
    const QString modelFolder = QDir(f.folder.path()).filePath("model");
    int ok = 0;
    if (!inChild(
            [&](void *out) {
                TinyWhisper::writeConfigs(modelFolder, turbo());
                TinyWhisper::writeWeights(modelFolder, turbo());
                *static_cast<int *>(out) = 1;
            },
            &ok, sizeof ok)) {
        std::fprintf(stderr, "could not generate the weights\n");
        return 1;
    }
    f.model = std::make_unique<Whisper::WhisperModel>(
        Whisper::ModelDimensions::load(QDir(modelFolder).filePath("config.json")),
        QDir(modelFolder).filePath("model.safetensors"), requested);
    f.threads = f.model->pool().threads();
    std::vector<float> audio(480000);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<float>(0.1 * std::sin(0.05 * static_cast<double>(i)));
    f.mel = Whisper::MelSpectrogram(128).compute(audio);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double rssMiB = peakRssMiB();

    double probes[2] = {0, 0};
    inChild(
        [&](void *out) {
            auto *values = static_cast<double *>(out);
            values[0] = fmaPeak(f.threads);
            values[1] = readRate(f.threads);
        },
        probes, sizeof probes);
    const double peakGflops = probes[0] / 1e9, readGBs = probes[1] / 1e9;

    const TinyWhisper::Dimensions dims = turbo();
    const Timing full = f.byPositions[1500];
    const double encoderGflops = encoderFlops(dims, 1500) / full.encoderSeconds / 1e9;
    const double weightBytes = decoderWeightBytes(
        dims, f.logits == Whisper::WhisperModel::Session::Logits::screened, full.exactRows);
    const double boundMs = weightBytes / probes[1] * 1e3;
    std::printf("\nthreads %d, kernels %s\n", f.threads, Whisper::isaName(Whisper::bestIsa()));
    std::printf("machine: FMA peak %.0f GFLOP/s, memory read %.1f GB/s (same run, all threads)\n",
                peakGflops, readGBs);
    std::printf("encoder per 30 s window   %.2f s   %.0f GFLOP/s = %.0f %% of the FMA peak\n",
                full.encoderSeconds, encoderGflops, 100 * encoderGflops / peakGflops);
    std::printf("decoder per token         %.2f ms  (%.0f MB of weights read per token: "
                "memory-bound %.2f ms, decoder at %.0f %% of it)\n",
                full.tokenMs, weightBytes / 1e6, boundMs, 100 * boundMs / full.tokenMs);
    std::printf("                          (%.0f output rows of %d made exact per token)\n",
                full.exactRows, dims.vocabSize);
    std::printf("                          + %.0f MB of cross-attention keys and values per token; "
                "window setup %.0f ms\n",
                crossCacheBytes(dims, 1500) / 1e6, full.setupSeconds * 1e3);
    std::printf("real-time factor          %.3f (encoder + %d tokens per 30 s)\n",
                (full.encoderSeconds + full.setupSeconds + full.tokenMs * decodedTokens / 1e3) /
                    windowSeconds,
                decodedTokens);
    for (const auto &[seconds, positions] : {std::pair{5, 300}, std::pair{10, 500}}) {
        const Timing &t = f.byPositions[positions];
        if (t.encoderSeconds == 0 && t.tokenMs == 0)
            continue; // filtered out
        std::printf("short audio %2d s (%d positions): encoder %.2f s, decoder %.2f ms/token, "
                    "setup %.0f ms\n",
                    seconds, positions, t.encoderSeconds, t.tokenMs, t.setupSeconds * 1e3);
    }
    std::printf("peak RSS                  %.0f MiB (target <= 2048 MiB)\n", rssMiB);
    return 0;
}
