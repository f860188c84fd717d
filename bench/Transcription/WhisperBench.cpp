// The on-device engine at the real large-v3 turbo dimensions (generated
// weights), every arithmetic path this machine has, one after another in one
// run, each in a process of its own (so each peak RSS is its own):
// encoder time per 30 s window against the peak its instructions reach
// (probed in the same run: F32 FMA, BF16 dot products, AMX tiles), decoder
// time per token against the time its bytes take at the probed memory read
// rate, peak memory; then the encoder's product shapes in the default
// path's arithmetic through our kernels and through oneDNN.
//
//   bench_whisper [--threads=N]
//                 [--paths=default,f32,bf16,amx,int8[/8bit|/6bit][-ours][-screen4|6|8],...]
//                 [--exact-logits] [--short-audio] [--encoder-only] [--decoder-only]
//                 [--products-only] [--passes]
//
// "default" is what the program runs on this machine; "f32", "bf16", "amx"
// and "int8" the forced paths; "-ours" the same with our kernels in place of
// oneDNN's (the 8-bit encoder products are oneDNN's alone). VELMORA_WHISPER_ISA=avx2 caps the
// engine (ours and oneDNN's dispatch) at AVX2, as on a processor without AVX-512; the kernels the
// run used are printed first.
// "-screen4", "-screen6" and "-screen8" set how many bits of its 8-bit levels
// the vocabulary projection's screen reads for every row (the rest read only
// by the rows it cannot rule out); the bench prints the rows that read each
// part per token and the bytes.
// --exact-logits computes every output row in F16 instead of screening them; --short-audio adds the
// encoder and decoder over the 300 and 500 positions of 5 s and 10 s of audio (not used by the
// engine);
// Each path also times a 5 s take's log-mel and convolutions, for the whole
// window and for what is left at the key's release of a take fed as it recorded.
// --encoder-only times the encoder alone (the best of five), for quick
// comparisons; --decoder-only runs the decoder alone, over generated encoder
// output, and leaves out the product shapes: quick turns on the decoder;
// --products-only times the product shapes of the paths' encoder arithmetic
// alone, without the model: quick turns on the products.
// --passes times one encoder layer at the real dimensions pass by pass (the
// norms, each product with its epilogue, attention), in F32 by our kernels,
// against each pass's operations and bytes, and the products' tiles' busy
// share of their regions: where a window's time goes.
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/Int8Choice.h"
#include "Transcription/Whisper/MelSpectrogram.h"
#include "Transcription/Whisper/OneDnnProducts.h"
#include "Transcription/Whisper/StreamedFrontEnd.h"
#include "Transcription/Whisper/WeightForms.h"
#include "Transcription/Whisper/WhisperArithmetic.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/Whisper/WhisperKernels.h"
#include "Transcription/Whisper/WhisperModel.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <immintrin.h>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Whisper::EncoderArithmetic;
constexpr int decodedTokens = 128; // a typical 30 s of speech
constexpr int promptTokens = 3;    // <|startoftranscript|>, the language, <|transcribe|>
// Tokens a decoded token's self-attention reads, on average.
constexpr double averageVisible = promptTokens + (decodedTokens + 1) / 2.0;
constexpr double windowSeconds = 30.0;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs `body` in a child so that its memory and its packed weights do not
// count towards this process; returns what the child wrote back.
template<class Result, class Body>
bool inChild(Body body, Result &result)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Result value{};
        body(value);
        const ssize_t written = write(pipeEnds[1], &value, sizeof value);
        _exit(written == static_cast<ssize_t>(sizeof value) ? 0 : 1);
    }
    close(pipeEnds[1]);
    const ssize_t got = read(pipeEnds[0], &result, sizeof result);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got == static_cast<ssize_t>(sizeof result) && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// ---- Probes of the machine, run on `threads` threads at once ----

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

// Each burst: independent chains of one instruction, kept in registers
// (the unrolled inner loop; a loop over an array of sums would spill them
// and time the stores instead), enough chains to fill the pipes.
constexpr int burstRounds = 4096;

template<typename Burst>
double burstRate(double duration, double operationsPerBurst, Burst burst)
{
    long bursts = 0;
    const auto begin = Clock::now();
    double elapsed = 0;
    while (elapsed < duration) {
        burst();
        ++bursts;
        elapsed = seconds(begin);
    }
    return static_cast<double>(bursts) * operationsPerBurst / elapsed;
}

__attribute__((target("avx512f"))) void fmaBurstAvx512()
{
    __m512 acc[16];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i)
        acc[i] = _mm512_set1_ps(static_cast<float>(i) * 1e-3f);
    const __m512 a = _mm512_set1_ps(0.999999f), b = _mm512_set1_ps(1e-7f);
    for (int r = 0; r < burstRounds; ++r)
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i)
            acc[i] = _mm512_fmadd_ps(acc[i], a, b);
    float sink = 0;
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i)
        sink += _mm512_reduce_add_ps(acc[i]);
    __asm__ volatile("" : : "x"(sink));
}

__attribute__((target("avx2,fma"))) void fmaBurstAvx2()
{
    __m256 acc[12];
#pragma GCC unroll 12
    for (int i = 0; i < 12; ++i)
        acc[i] = _mm256_set1_ps(static_cast<float>(i) * 1e-3f);
    const __m256 a = _mm256_set1_ps(0.999999f), b = _mm256_set1_ps(1e-7f);
    for (int r = 0; r < burstRounds; ++r)
#pragma GCC unroll 12
        for (int i = 0; i < 12; ++i)
            acc[i] = _mm256_fmadd_ps(acc[i], a, b);
    __m256 total = acc[0];
#pragma GCC unroll 12
    for (int i = 1; i < 12; ++i)
        total = _mm256_add_ps(total, acc[i]);
    __asm__ volatile("" : : "x"(total));
}

// vdpbf16ps: 16 lanes of two products each, 64 operations an instruction.
// The chains start apart: equal chains would be folded into one by the
// compiler, and the probe would time one chain's latency for sixteen.
__attribute__((target("avx512f,avx512bf16"))) void bf16Burst()
{
    __m512 acc[16];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i)
        acc[i] = _mm512_set1_ps(static_cast<float>(i) * 1e-3f);
    const __m512bh a = reinterpret_cast<__m512bh>(_mm512_set1_epi32(0x3f803f80)); // 1.0, 1.0
    const __m512bh b = reinterpret_cast<__m512bh>(_mm512_set1_epi32(0x33d633d6)); // 1e-7
    for (int r = 0; r < burstRounds; ++r)
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i)
            acc[i] = _mm512_dpbf16_ps(acc[i], a, b);
    float sink = 0;
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i)
        sink += _mm512_reduce_add_ps(acc[i]);
    __asm__ volatile("" : : "x"(sink));
}

double fmaRateAvx512(double duration)
{
    return burstRate(duration, double(burstRounds) * 16 * 16 * 2, fmaBurstAvx512);
}

double fmaRateAvx2(double duration)
{
    return burstRate(duration, double(burstRounds) * 12 * 8 * 2, fmaBurstAvx2);
}

// vpdpbusd: 16 lanes of four 8-bit products each, 128 operations an
// instruction.
__attribute__((target("avx512f,avx512vnni"))) void int8BurstVnni()
{
    __m512i acc[16];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i)
        acc[i] = _mm512_set1_epi32(i);
    const __m512i a = _mm512_set1_epi8(3), b = _mm512_set1_epi8(5);
    for (int r = 0; r < burstRounds; ++r)
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i)
            acc[i] = _mm512_dpbusd_epi32(acc[i], a, b);
    __m512i total = acc[0];
#pragma GCC unroll 16
    for (int i = 1; i < 16; ++i)
        total = _mm512_add_epi32(total, acc[i]);
    __asm__ volatile("" : : "x"(total));
}

// Without VNNI: vpmaddubsw (pairs into 16 bits), vpmaddwd (into 32 bits),
// vpaddd: 32 products, 64 operations, the three instructions.
__attribute__((target("avx2"))) void int8BurstAvx2()
{
    __m256i acc[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        acc[i] = _mm256_set1_epi32(i);
    const __m256i a = _mm256_set1_epi8(3), ones = _mm256_set1_epi16(1);
    __m256i b[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        b[i] = _mm256_set1_epi8(static_cast<char>(i + 1));
    for (int r = 0; r < burstRounds; ++r)
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            __asm__ volatile("" : "+x"(b[i])); // a fresh product each round
            acc[i] =
                _mm256_add_epi32(acc[i], _mm256_madd_epi16(_mm256_maddubs_epi16(a, b[i]), ones));
        }
    __m256i total = acc[0];
#pragma GCC unroll 8
    for (int i = 1; i < 8; ++i)
        total = _mm256_add_epi32(total, acc[i]);
    __asm__ volatile("" : : "x"(total));
}

double int8RateVnni(double duration)
{
    return burstRate(duration, double(burstRounds) * 16 * 128, int8BurstVnni);
}

double int8RateAvx2(double duration)
{
    return burstRate(duration, double(burstRounds) * 8 * 64, int8BurstAvx2);
}

double bf16Rate(double duration)
{
    return burstRate(duration, double(burstRounds) * 16 * 64, bf16Burst);
}

// tdpbf16ps on 16 x 16 F32 tiles from 16 x 32 BF16 ones: 16,384 operations.
__attribute__((target("amx-tile,amx-bf16"))) double amxRate(double duration)
{
    const Whisper::AmxTileConfig config;
    alignas(64) static thread_local std::uint16_t operand[16 * 32];
    for (auto &v : operand)
        v = 0x3c00; // small BF16 values; they only need to be finite
    _tile_loadconfig(&config);
    _tile_zero(0);
    _tile_zero(1);
    _tile_zero(2);
    _tile_zero(3);
    _tile_loadd(4, operand, 64);
    _tile_loadd(5, operand, 64);
    _tile_loadd(6, operand, 64);
    _tile_loadd(7, operand, 64);
    long rounds = 0;
    const auto begin = Clock::now();
    double elapsed = 0;
    while (elapsed < duration) {
        for (int r = 0; r < 1024; ++r) {
            _tile_dpbf16ps(0, 4, 6);
            _tile_dpbf16ps(1, 4, 7);
            _tile_dpbf16ps(2, 5, 6);
            _tile_dpbf16ps(3, 5, 7);
        }
        rounds += 1024;
        elapsed = seconds(begin);
    }
    alignas(64) float out[16 * 16];
    _tile_stored(0, out, 64);
    _tile_release();
    __asm__ volatile("" : : "x"(out[0]));
    return static_cast<double>(rounds) * 4 * 16 * 16 * 32 * 2 / elapsed;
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
        // Eight sums of four floats kept in registers, so the loads are the
        // only limit: an array of sums went to the stack, and a load, an add
        // and a store per float held one thread near 8 GB/s, under what the
        // decoder reads.
        __m128 sums[8];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k)
            sums[k] = _mm_setzero_ps();
        const std::size_t count = part.size() / 32 * 32;
        const auto begin = Clock::now();
        for (int pass = 0; pass < passes; ++pass)
            for (std::size_t j = 0; j < count; j += 32)
#pragma GCC unroll 8
                for (int k = 0; k < 8; ++k)
                    sums[k] = _mm_add_ps(sums[k], _mm_loadu_ps(part.data() + j + 4 * k));
        const double elapsed = seconds(begin);
        __m128 total = sums[0];
#pragma GCC unroll 8
        for (int k = 1; k < 8; ++k)
            total = _mm_add_ps(total, sums[k]);
        __asm__ volatile("" : : "x"(total));
        return static_cast<double>(count * sizeof(float)) * passes / elapsed;
    });
}

struct Probes
{
    double fma = 0;  // F32 operations per second
    double bf16 = 0; // BF16 dot-product operations per second, 0 when absent
    double amx = 0;
    double int8 = 0; // 8-bit dot-product operations per second (VNNI or AVX2 pairs)
    double read = 0; // bytes per second
};

Probes probe(int threads)
{
    Probes p;
    const Whisper::Isa isa = Whisper::bestIsa();
    p.fma = onAllThreads(threads, [isa](int) {
        return isa == Whisper::Isa::avx512 ? fmaRateAvx512(0.5)
               : isa == Whisper::Isa::avx2 ? fmaRateAvx2(0.5)
                                           : 0.0;
    });
    if (Whisper::encoderAvailable(EncoderArithmetic::bf16))
        p.bf16 = onAllThreads(threads, [](int) { return bf16Rate(0.5); });
    if (Whisper::encoderAvailable(EncoderArithmetic::amx))
        p.amx = onAllThreads(threads, [](int) { return amxRate(0.5); });
    const bool vnni = isa == Whisper::Isa::avx512 && __builtin_cpu_supports("avx512vnni");
    if (isa != Whisper::Isa::portable)
        p.int8 = onAllThreads(threads,
                              [vnni](int) { return vnni ? int8RateVnni(0.5) : int8RateAvx2(0.5); });
    p.read = readRate(threads);
    return p;
}

// ---- The engine ----

TinyWhisper::Dimensions turbo()
{
    return TinyWhisper::turboDimensions();
}

double encoderFlops(const TinyWhisper::Dimensions &d, double t)
{
    const double frames = 2 * t, w = d.dModel, ffn = d.ffn;
    const double conv = 2 * frames * d.melBins * 3 * w + 2 * t * w * 3 * w;
    const double layer = 2 * t * w * w * 4 + 2 * t * w * ffn * 2 + 2 * 2 * t * t * w;
    return conv + layer * d.encoderLayers;
}

// What one decoder step reads: the layers' matrices (`layerBytes`, as the
// model holds them: F16, or 8-bit or 6-bit blocks with a 4-byte scale per
// 32), the output projection (`projectionBytes`, as the screen counted them:
// the planes it read of every row, those the rows it could not rule out read
// after, the F16 rows it made exact, and what each row's bound reads; 0: all
// of it in F16), the cross-attention keys and values of the window (F32, or
// 8 bits beside 8-bit layers) and the self-attention cache (F32) over
// `visible` tokens on average.
double decoderBytes(const TinyWhisper::Dimensions &d, double layerBytes, bool int8,
                    double projectionBytes, int positions, double visible)
{
    const double w = d.dModel, vocab = d.vocabSize;
    const double output = projectionBytes > 0 ? projectionBytes : 2 * vocab * w;
    // 8-bit: a scale per key row of a head (the value rows' scales are a few KB).
    const double cross =
        int8 ? 2.0 * positions * w + 4.0 * positions * d.heads : 2.0 * positions * w * 4;
    const double cache = 2.0 * visible * w * 4;
    return layerBytes + (cross + cache) * d.decoderLayers + output;
}

// One arithmetic the bench times: "default" is the program's own on this
// machine (Arithmetic::chosen), "f32", "bf16" and "amx" the forced ones as
// VELMORA_WHISPER_KERNELS forces them; "/8bit" or "/6bit" after any of them
// sets the decoder layers' form; "-ours" leaves oneDNN out; a last
// "-screen4", "-screen6" or "-screen8" sets how many bits of every row the
// vocabulary projection's screen reads.
struct BenchPath
{
    std::string name;
    Whisper::Arithmetic arithmetic;
};

// A path's name without its screen, and the screen it names.
std::pair<std::string, std::optional<Whisper::ProjectionScreen>> screenOf(const std::string &name)
{
    const std::pair<const char *, Whisper::ProjectionScreen> screens[] = {
        {"-screen4", Whisper::ProjectionScreen::bits4},
        {"-screen6", Whisper::ProjectionScreen::bits6},
        {"-screen8", Whisper::ProjectionScreen::bits8}};
    for (const auto &[suffix, screen] : screens)
        if (name.ends_with(suffix))
            return {name.substr(0, name.size() - std::strlen(suffix)), screen};
    return {name, std::nullopt};
}

std::optional<BenchPath> pathNamed(const std::string &name)
{
    const auto [unscreened, screen] = screenOf(name);
    const bool ours = unscreened.ends_with("-ours");
    const std::string base = ours ? unscreened.substr(0, unscreened.size() - 5) : unscreened;
    Whisper::Arithmetic arithmetic;
    if (base.starts_with("default")) {
        const auto forced =
            Whisper::Arithmetic::fromName(QString::fromStdString("f32" + base.substr(7)));
        if (base != "default" && (!forced || base[7] != '/'))
            return std::nullopt;
        arithmetic = Whisper::Arithmetic::chosen();
        if (base != "default")
            arithmetic.decoder = forced->decoder;
    } else if (const auto path = Whisper::Arithmetic::fromName(QString::fromStdString(base))) {
        arithmetic = *path;
    } else {
        return std::nullopt;
    }
    arithmetic.oneDnn = !ours;
    if (screen)
        arithmetic.screen = *screen;
    return BenchPath{name, arithmetic};
}

struct Options
{
    int threads = 0;
    bool screened = true;
    bool shortAudio = false;
    bool encoderOnly = false;
    bool decoderOnly = false;
    bool productsOnly = false;
    bool passes = false;
    // The default path measures its threads, products and 8-bit form on
    // this processor at load, as the program does at its first load.
    bool measured = false;
    std::vector<std::string> paths{"default", "default/8bit", "default/6bit", "default-ours",
                                   "f32",     "f32-ours",     "bf16",         "bf16-ours",
                                   "amx",     "amx-ours",     "int8"};
};

struct Timing
{
    double encoderSeconds = 0;
    double setupSeconds = 0; // cross-attention keys and values of the window
    double tokenMs = 0;
    // Per token, of the output projection: the rows that read each plane
    // after the screen, those made exact, and the bytes read.
    double refinedRows[Whisper::ScreenedProjection::maxPlanes] = {};
    double exactRows = 0;
    double projectionBytes = 0;
    double wakeUps = 0; // per token, of the pool's sleeping workers
};

struct PathRun
{
    double loadSeconds = 0;
    int threads = 0;
    Timing byPositions[3]; // 1500, 300, 500
    double rssMiB = 0;
    Whisper::WhisperModel::DecoderLayerForms layers;
    // A 5 s take's log-mel and convolutions: the whole window's, and what a
    // take fed while it recorded leaves to the key's release.
    double frontEndSeconds = 0, releaseFrontEndSeconds = 0;
    char byOneDnn[64] = {}; // the products oneDNN served, as ProductChoice::text names them
    char int8[64] = {};     // the encoder's 8-bit form, as Int8Choice::name names it
};

constexpr int positionsList[] = {1500, 300, 500};

Timing measure(const Whisper::WhisperModel &model, std::span<const float> mel, int positions,
               const Options &options)
{
    Timing timing;
    const std::span<const float> window = mel.first(static_cast<std::size_t>(positions) * 2 * 128);
    std::vector<float> encoded;
    if (options.decoderOnly) {
        // A stand-in for the encoder's normalised output.
        std::mt19937 random(7);
        std::normal_distribution<float> normal(0.0f, 1.0f);
        encoded.resize(static_cast<std::size_t>(positions) * turbo().dModel);
        for (float &value : encoded)
            value = normal(random);
    } else {
        timing.encoderSeconds = 1e30;
        // The best of two; of five alone, where the machine may be shared.
        for (int round = 0; round < (options.encoderOnly ? 5 : 2); ++round) {
            const auto begin = Clock::now();
            encoded = model.encode(window);
            timing.encoderSeconds = std::min(timing.encoderSeconds, seconds(begin));
        }
    }
    if (options.encoderOnly)
        return timing;
    const std::vector<int> prompt{TinyWhisper::specialId("<|startoftranscript|>"),
                                  TinyWhisper::specialId("<|pl|>"),
                                  TinyWhisper::specialId("<|transcribe|>")};
    const auto mode = options.screened ? Whisper::WhisperModel::Session::Logits::screened
                                       : Whisper::WhisperModel::Session::Logits::exact;
    const auto begin = Clock::now();
    Whisper::WhisperModel::Session session(model, encoded, turbo().alignmentHeads, mode);
    session.feed(prompt);
    timing.setupSeconds = seconds(begin);
    const std::uint64_t wakeUps = model.pool().wakeUps();
    const auto firstToken = Clock::now();
    const Whisper::ScreenedLogits &screened = session.screened();
    for (int i = 0; i < decodedTokens; ++i) {
        const int token = 100 + i % 50;
        std::vector<float> logits = session.feed(std::span<const int>(&token, 1));
        session.refine(logits); // what the greedy pick needs, no token masked
        for (int plane = 0; plane < Whisper::ScreenedProjection::maxPlanes; ++plane)
            timing.refinedRows[plane] += static_cast<double>(screened.refinedRows(plane));
        timing.exactRows += static_cast<double>(screened.exactRows());
        timing.projectionBytes += static_cast<double>(screened.bytesRead());
    }
    timing.tokenMs = seconds(firstToken) * 1e3 / decodedTokens;
    for (double &rows : timing.refinedRows)
        rows /= decodedTokens;
    timing.exactRows /= decodedTokens;
    timing.projectionBytes = options.screened ? timing.projectionBytes / decodedTokens : 0;
    timing.wakeUps = static_cast<double>(model.pool().wakeUps() - wakeUps) / decodedTokens;
    return timing;
}

void measureFrontEnd(const Whisper::WhisperModel &model, const std::vector<float> &audio,
                     PathRun &run)
{
    constexpr std::size_t takeSamples = 80'000, piece = 1'600; // 5 s, in the feeder's 100 ms
    const std::span<const float> take = std::span(audio).first(takeSamples);
    std::vector<float> window(Whisper::StreamedFrontEnd::windowSamples, 0.0f);
    std::copy(take.begin(), take.end(), window.begin());
    const Whisper::MelSpectrogram spectrogram(model.dims().melBins);
    const int frames = Whisper::StreamedFrontEnd::windowSamples / Whisper::MelSpectrogram::hop;
    const auto width = static_cast<std::size_t>(model.dims().dModel);
    std::vector<float> conv1(frames * width), conv2(frames / 2 * width), unfolded;
    Whisper::ProductScratch scratch;
    // Not owned: the model outlives every take here.
    const std::shared_ptr<const Whisper::WhisperModel> shared(&model,
                                                              [](const Whisper::WhisperModel *) {});
    run.frontEndSeconds = run.releaseFrontEndSeconds = 1e30;
    for (int round = 0; round < 3; ++round) {
        auto begin = Clock::now();
        const std::vector<float> features = spectrogram.compute(window);
        model.convolveFirst(features, 0, frames, conv1.data(), unfolded, scratch);
        model.convolveSecond(conv1, 0, frames / 2, conv2.data(), unfolded, scratch);
        run.frontEndSeconds = std::min(run.frontEndSeconds, seconds(begin));

        Whisper::StreamedFrontEnd streamed(shared, spectrogram);
        for (std::size_t at = 0; at < takeSamples; at += piece)
            streamed.append(take.subspan(at, std::min(piece, takeSamples - at)));
        begin = Clock::now();
        const auto convolved = streamed.finish(take);
        run.releaseFrontEndSeconds = std::min(run.releaseFrontEndSeconds, seconds(begin));
        if (!convolved)
            run.releaseFrontEndSeconds = 0;
    }
}

void runPath(const BenchPath &path, const QString &modelFolder, const Options &options,
             PathRun &run)
{
    const auto begin = Clock::now();
    const QString choiceFile = options.measured && path.name.starts_with("default")
                                   ? QDir(modelFolder).filePath("encoder-products.json")
                                   : QString();
    const Whisper::WhisperModel model(
        Whisper::ModelDimensions::load(QDir(modelFolder).filePath("config.json")),
        QDir(modelFolder).filePath("model.safetensors"), options.threads, Whisper::bestIsa(),
        path.arithmetic, choiceFile);
    run.loadSeconds = seconds(begin);
    std::snprintf(run.int8, sizeof run.int8, "%s",
                  Whisper::Int8Choice::name(model.int8Products()
                                                ? std::optional(model.int8Products()->form)
                                                : std::nullopt)
                      .c_str());
    run.threads = model.pool().threads();
    run.layers = model.decoderLayerForms();
    std::snprintf(run.byOneDnn, sizeof run.byOneDnn, "%s",
                  Whisper::ProductChoice::text(model.oneDnnProducts()).c_str());
    std::vector<float> audio(480000);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<float>(0.1 * std::sin(0.05 * static_cast<double>(i)));
    const std::vector<float> mel = Whisper::MelSpectrogram(128).compute(audio);
    for (int i = 0; i < (options.shortAudio ? 3 : 1); ++i)
        run.byPositions[i] = measure(model, mel, positionsList[i], options);
    measureFrontEnd(model, audio, run);
    run.rssMiB = peakRssMiB();
}

// The peak of the instruction the path's encoder products run on.
double peakOf(EncoderArithmetic path, const Probes &probes)
{
    switch (path) {
    case EncoderArithmetic::bf16:
        return probes.bf16;
    case EncoderArithmetic::amx:
        return probes.amx;
    case EncoderArithmetic::int8:
        return probes.int8;
    case EncoderArithmetic::f32:
        break;
    }
    return probes.fma;
}

const char *peakNameOf(EncoderArithmetic path)
{
    switch (path) {
    case EncoderArithmetic::bf16:
        return "BF16 dot-product";
    case EncoderArithmetic::amx:
        return "AMX BF16";
    case EncoderArithmetic::int8:
        return "8-bit dot-product";
    case EncoderArithmetic::f32:
        break;
    }
    return "F32 FMA";
}

const char *productsName(EncoderArithmetic path)
{
    switch (path) {
    case EncoderArithmetic::bf16:
    case EncoderArithmetic::amx:
        return "BF16 with F32 sums";
    case EncoderArithmetic::int8:
        return "8-bit with integer sums";
    case EncoderArithmetic::f32:
        break;
    }
    return "F32";
}

void printPath(const BenchPath &benchPath, const PathRun &run, const Probes &probes,
               const Options &options, double f32EncoderSeconds, double halfTokenMs)
{
    const TinyWhisper::Dimensions dims = turbo();
    const Timing &full = run.byPositions[0];
    const EncoderArithmetic path = benchPath.arithmetic.encoder;
    const bool int8 = benchPath.arithmetic.decoder != Whisper::DecoderWeights::half;
    const double gflops = encoderFlops(dims, 1500) / full.encoderSeconds / 1e9;
    const double peak = peakOf(path, probes) / 1e9;
    const char *peakName = peakNameOf(path);
    const double bytes = decoderBytes(dims, static_cast<double>(run.layers.bytes), int8,
                                      full.projectionBytes, 1500, averageVisible);
    const double boundMs = bytes / probes.read * 1e3;
    // What served the products, as the model chose them, not as the path allows.
    const std::string byOneDnn = run.byOneDnn;
    const std::string products = !benchPath.arithmetic.oneDnn || byOneDnn == "none"
                                     ? "our kernels"
                                     : "oneDNN for " + byOneDnn + ", ours for the rest";
    std::printf("\n== path %s: encoder %s, products by %s, 8-bit form %s, decoder layers %s (%d "
                "of %d matrices 6-bit, %.0f MB), cross-attention %s (load %.1f s, %d threads)\n",
                benchPath.name.c_str(), productsName(path), products.c_str(), run.int8,
                Whisper::decoderName(benchPath.arithmetic.decoder), run.layers.sixBit,
                run.layers.matrices, static_cast<double>(run.layers.bytes) / 1e6,
                int8 ? "8-bit" : "F32", run.loadSeconds, run.threads);
    if (full.encoderSeconds > 0) {
        std::printf("encoder per 30 s window   %.2f s   %.0f GFLOP/s = %.0f %% of the %s peak",
                    full.encoderSeconds, gflops, 100 * gflops / peak, peakName);
        if (f32EncoderSeconds > 0 && benchPath.name != "f32")
            std::printf("; %.2f of the f32 path's time", full.encoderSeconds / f32EncoderSeconds);
        std::printf("\n");
    }
    std::printf("front end of a 5 s take   %.0f ms for the whole window, %.0f ms left at the "
                "key's release when fed while it recorded\n",
                run.frontEndSeconds * 1e3, run.releaseFrontEndSeconds * 1e3);
    if (options.encoderOnly) {
        std::printf("peak RSS                  %.0f MiB\n", run.rssMiB);
        return;
    }
    std::printf("decoder per token         %.2f ms  (%.0f MB read per token: memory-bound "
                "%.2f ms, decoder at %.0f %% of it",
                full.tokenMs, bytes / 1e6, boundMs, 100 * boundMs / full.tokenMs);
    if (halfTokenMs > 0 && int8)
        std::printf("; %.2f of the F16 decoder's time", full.tokenMs / halfTokenMs);
    std::printf(
        ")\n                          window setup %.0f ms; %.2f wake-ups of the pool's workers "
        "per token\n",
        full.setupSeconds * 1e3, full.wakeUps);
    if (options.screened) {
        const Whisper::ProjectionScreen screen = benchPath.arithmetic.screen;
        const bool sixBits = screen == Whisper::ProjectionScreen::bits6;
        std::printf("vocabulary projection     screen of %s bits a weight, %.1f MB per token; "
                    "rows of %d per token reading ",
                    sixBits ? "6" : (screen == Whisper::ProjectionScreen::bits4 ? "4" : "8"),
                    full.projectionBytes / 1e6, dims.vocabSize);
        // The planes after the screen: 4 + 4 bits, or 4 + 2 + 2.
        const char *planeNames[] = {"bits 1-4", sixBits ? "bits 5-6" : "bits 5-8", "bits 7-8"};
        for (int plane = 1; plane < (sixBits ? 3 : 2); ++plane)
            std::printf("%s %.0f, ", planeNames[plane], full.refinedRows[plane]);
        std::printf("F16 %.0f\n", full.exactRows);
    }
    if (full.encoderSeconds > 0)
        std::printf("real-time factor          %.3f (encoder + setup + %d tokens per 30 s)\n",
                    (full.encoderSeconds + full.setupSeconds + full.tokenMs * decodedTokens / 1e3) /
                        windowSeconds,
                    decodedTokens);
    for (int i = 1; i < (options.shortAudio ? 3 : 1); ++i) {
        const Timing &t = run.byPositions[i];
        std::printf("short audio (%d positions): encoder %.2f s, decoder %.2f ms/token, setup "
                    "%.0f ms\n",
                    positionsList[i], t.encoderSeconds, t.tokenMs, t.setupSeconds * 1e3);
    }
    std::printf("peak RSS                  %.0f MiB (target <= 2048 MiB)\n", run.rssMiB);
}

// ---- The encoder's products: ours and oneDNN's, as the engine runs them ----

struct ProductShape
{
    const char *what;
    int m, n, k; // [m x k] times [k x n]
};

constexpr ProductShape encoderShapes[] = {
    {"q/k/v/out 1500x1280 . 1280x1280", 1500, 1280, 1280},
    {"fc1       1500x1280 . 1280x5120", 1500, 5120, 1280},
    {"fc2       1500x5120 . 5120x1280", 1500, 1280, 5120},
    {"conv2     1500x3840 . 3840x1280", 1500, 1280, 3840},
    {"conv1     3000x384  . 384x1280 ", 3000, 1280, 384},
};
constexpr int shapeCount = static_cast<int>(std::size(encoderShapes));

struct ProductTimes
{
    double ours[shapeCount] = {};
    double library[shapeCount] = {}; // 0: it failed
};

template<class F>
double bestOf(int rounds, F f)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto begin = Clock::now();
        f();
        best = std::min(best, seconds(begin));
    }
    return best;
}

// Each shape through the engine's own product, from F32 input as the
// encoder has it: our form of the path's weights, then oneDNN's.
void runProducts(EncoderArithmetic path, int threads, ProductTimes &times)
{
    Whisper::ComputePool pool(threads);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1, 1);
    const bool bf16 = Whisper::encoderInBf16(path);
    const Whisper::OneDnnMatrix::Type libraryType = bf16 ? Whisper::OneDnnMatrix::Type::bf16
                                                    : path == EncoderArithmetic::int8
                                                        ? Whisper::OneDnnMatrix::Type::int8
                                                        : Whisper::OneDnnMatrix::Type::f32;
    for (int i = 0; i < shapeCount; ++i) {
        const ProductShape &s = encoderShapes[i];
        std::vector<std::uint16_t> w(static_cast<std::size_t>(s.n) * s.k);
        for (auto &h : w)
            h = Whisper::halfFromFloat(value(random));
        std::vector<float> x(static_cast<std::size_t>(s.m) * s.k),
            y(static_cast<std::size_t>(s.m) * s.n);
        for (float &v : x)
            v = value(random);
        Whisper::LinearWeights ours;
        ours.half = {w.data(), s.n, s.k};
        if (bf16) {
            ours.form = Whisper::LinearWeights::Form::bf16;
            ours.bf16 = Whisper::Bf16Matrix::pack(pool, ours.half, Whisper::bf16KernelsFor(path));
        }
        Whisper::ProductScratch scratch;
        times.ours[i] = bestOf(
            5, [&] { Whisper::linear(pool, x.data(), s.m, ours, nullptr, y.data(), scratch); });
        try {
            Whisper::LinearWeights library;
            library.half = ours.half;
            library.form = Whisper::LinearWeights::Form::oneDnn;
            library.oneDnn = Whisper::OneDnnMatrix::prepare(pool, library.half, libraryType, s.m);
            times.library[i] = bestOf(5, [&] {
                Whisper::linear(pool, x.data(), s.m, library, nullptr, y.data(), scratch);
            });
        } catch (const std::exception &error) {
            std::fprintf(stderr, "oneDNN: %s\n", error.what());
        }
    }
}

void printProducts(EncoderArithmetic path, const ProductTimes &times, double peak)
{
    std::printf("\n== the encoder's products, %s (%s path; ours %s; from F32 input; best of "
                "5; %% of the %s peak)\n",
                productsName(path), Whisper::encoderName(path),
                path == EncoderArithmetic::int8 ? "in F32" : "in the same arithmetic",
                peakNameOf(path));
    for (int i = 0; i < shapeCount; ++i) {
        const ProductShape &s = encoderShapes[i];
        const double flops = 2.0 * s.m * s.n * s.k;
        std::printf("%s   ours %6.2f ms %5.0f GFLOP/s (%3.0f %% of peak)", s.what,
                    times.ours[i] * 1e3, flops / times.ours[i] / 1e9,
                    100 * flops / times.ours[i] / peak);
        if (times.library[i] > 0)
            std::printf("   oneDNN %6.2f ms %5.0f GFLOP/s (%3.0f %%)", times.library[i] * 1e3,
                        flops / times.library[i] / 1e9, 100 * flops / times.library[i] / peak);
        std::printf("\n");
    }
}

// The linear shapes in 8 bits: each of our kinds this processor runs and
// oneDNN's u8s8s32, beside our F32 product, from F32 input as the encoder
// has it (the input's quantization included). Times in ms, 0 where none.
constexpr int int8Shapes = 3; // q/k/v/out, fc1, fc2
constexpr Whisper::Int8Kind int8Kinds[] = {
    Whisper::Int8Kind::avx2Pairs,      Whisper::Int8Kind::avx2Quads,
    Whisper::Int8Kind::avx2Words,      Whisper::Int8Kind::avxVnni,
    Whisper::Int8Kind::avxVnniWords,   Whisper::Int8Kind::avx512Vnni,
    Whisper::Int8Kind::avx512VnniWords};
constexpr int int8KindCount = static_cast<int>(std::size(int8Kinds));

struct Int8Times
{
    double f32[int8Shapes] = {};
    double kinds[int8KindCount][int8Shapes] = {};
    double oneDnn[int8Shapes] = {};
};

void runInt8Products(int threads, Int8Times &times)
{
    Whisper::ComputePool pool(threads);
    std::mt19937 random(5);
    std::normal_distribution<float> value(0, 1);
    for (int i = 0; i < int8Shapes; ++i) {
        const ProductShape &s = encoderShapes[i];
        std::vector<std::uint16_t> w(static_cast<std::size_t>(s.n) * s.k);
        for (auto &h : w)
            h = Whisper::halfFromFloat(value(random) * 0.03f);
        std::vector<float> x(static_cast<std::size_t>(s.m) * s.k),
            y(static_cast<std::size_t>(s.m) * s.n);
        for (float &v : x)
            v = value(random);
        Whisper::LinearWeights f32;
        f32.half = {w.data(), s.n, s.k};
        Whisper::ProductScratch scratch;
        const auto time = [&](const Whisper::LinearWeights &weights) {
            return bestOf(5, [&] {
                Whisper::linear(pool, x.data(), s.m, weights, nullptr, y.data(), scratch);
            });
        };
        times.f32[i] = time(f32);
        for (int k = 0; k < int8KindCount; ++k) {
            if (!Whisper::int8Supported(int8Kinds[k]))
                continue;
            Whisper::LinearWeights ours;
            ours.half = f32.half;
            ours.form = Whisper::LinearWeights::Form::rowsInt8;
            ours.rowsInt8 =
                Whisper::Int8Matrix::quantize(pool, ours.half, Whisper::int8Kernels(int8Kinds[k]));
            times.kinds[k][i] = time(ours);
        }
        try {
            Whisper::LinearWeights library;
            library.half = f32.half;
            library.form = Whisper::LinearWeights::Form::oneDnn;
            library.oneDnn = Whisper::OneDnnMatrix::prepare(pool, library.half,
                                                            Whisper::OneDnnMatrix::Type::int8, s.m);
            times.oneDnn[i] = time(library);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "oneDNN: %s\n", error.what());
        }
    }
}

void printInt8Products(const Int8Times &times, double f32Peak, double int8Peak)
{
    std::printf("\n== the linear products in 8 bits (from F32 input, the input's quantization "
                "included; best of 5; %% of the same-run 8-bit dot-product peak; x: F32's "
                "time over this one)\n");
    for (int i = 0; i < int8Shapes; ++i) {
        const ProductShape &s = encoderShapes[i];
        const double ops = 2.0 * s.m * s.n * s.k;
        std::printf("%s   ours F32 %6.2f ms (%3.0f %% of the F32 peak)\n", s.what,
                    times.f32[i] * 1e3, 100 * ops / times.f32[i] / f32Peak);
        const auto line = [&](const char *name, double t) {
            if (t > 0)
                std::printf("    %-48s %6.2f ms %5.0f GOP/s (%3.0f %%)  %.2fx\n", name, t * 1e3,
                            ops / t / 1e9, 100 * ops / t / int8Peak, times.f32[i] / t);
        };
        for (int k = 0; k < int8KindCount; ++k)
            line(Whisper::int8KindName(int8Kinds[k]), times.kinds[k][i]);
        line("oneDNN u8s8s32", times.oneDnn[i]);
    }
}

// ---- Where a window's time goes: one encoder layer pass by pass ----

// One pass of an encoder layer as the encoder runs it, with what it computes
// and moves: its floating-point operations and the bytes it reads and writes
// outside the caches, at the least.
struct Pass
{
    const char *name;
    double flops = 0, bytes = 0;
    std::function<void()> run;
    // Of a product: its weights and input; of attention: set.
    const Whisper::LinearWeights *weights = nullptr;
    const float *input = nullptr;
    bool attention = false;
    // Timed beside the layer, not in its sum or its whole: a product the
    // encoder runs together with others.
    bool aside = false;
};

constexpr int passLimit = 16;

struct PassTimes
{
    int count = 0;
    char names[passLimit][48] = {};
    double flops[passLimit] = {}, bytes[passLimit] = {};
    double best[passLimit] = {}, mean[passLimit] = {};
    bool aside[passLimit] = {};
    double layerBest = 0; // the same passes one after another, timed as a whole
    // Of each product's tiles on panels packed beforehand: the share of
    // the region's thread time spent in the tiles (the rest: waits for the
    // last tiles, region starts and ends), and the packing's own time.
    double busyShare[passLimit] = {};
    double packMs[passLimit] = {};
    // Attention's blocks (head by query rows) with their work cut short:
    // the scores alone, then with the softmax, then all (the value product
    // too); what attention takes beyond them packs the keys and values.
    double scoresMs = 0, softmaxMs = 0, blocksMs = 0, attentionMs = 0;
};

// The weights and buffers of one encoder layer at turbo's dimensions,
// filled with generated values as the bench's model is.
struct PassLayer
{
    int t = 1500, d = 1280, ffn = 5120, heads = 20;
    std::vector<std::uint16_t> wq, wk, wv, wout, wfc1, wfc2;
    std::vector<float> gamma, beta, bias, ffnBias;
    std::vector<float> x, normed, q, k, v, mixed, hidden;
    Whisper::LinearWeights qForm, kForm, vForm, outForm, fc1Form, fc2Form;

    explicit PassLayer(std::mt19937 &random)
    {
        const TinyWhisper::Dimensions dims = turbo();
        d = dims.dModel;
        ffn = dims.ffn;
        heads = dims.heads;
        std::normal_distribution<float> value(0, 1);
        const auto weights = [&](std::vector<std::uint16_t> &w, Whisper::LinearWeights &form,
                                 int rows, int cols) {
            w.resize(static_cast<std::size_t>(rows) * cols);
            for (auto &h : w)
                h = Whisper::halfFromFloat(value(random) * 0.03f);
            form.half = {w.data(), rows, cols};
        };
        weights(wq, qForm, d, d);
        weights(wk, kForm, d, d);
        weights(wv, vForm, d, d);
        weights(wout, outForm, d, d);
        weights(wfc1, fc1Form, ffn, d);
        weights(wfc2, fc2Form, d, ffn);
        const auto filled = [&](std::vector<float> &v, std::size_t size, float scale) {
            v.resize(size);
            for (float &e : v)
                e = value(random) * scale;
        };
        filled(gamma, static_cast<std::size_t>(d), 1.0f);
        filled(beta, static_cast<std::size_t>(d), 0.1f);
        filled(bias, static_cast<std::size_t>(d), 0.1f);
        filled(ffnBias, static_cast<std::size_t>(ffn), 0.1f);
        const std::size_t rows = static_cast<std::size_t>(t) * d;
        filled(x, rows, 1.0f);
        for (auto *buffer : {&normed, &q, &k, &v, &mixed})
            buffer->resize(rows);
        hidden.resize(static_cast<std::size_t>(t) * ffn);
    }
};

// The layer's passes in the encoder's order, through the engine's own calls.
std::vector<Pass> layerPasses(Whisper::ComputePool &pool, PassLayer &l,
                              Whisper::ProductScratch &scratch,
                              Whisper::AttentionScratch &attention)
{
    const double t = l.t, d = l.d, ffn = l.ffn, f = sizeof(float), h = 2;
    const auto product = [&](const char *name, const float *in, const Whisper::LinearWeights &w,
                             const float *bias, float *out, Whisper::Epilogue epilogue,
                             bool aside = false) {
        const double rows = w.rows(), cols = w.cols();
        const double outBytes = t * rows * f * (epilogue == Whisper::Epilogue::addTo ? 2 : 1);
        return Pass{name,
                    2 * t * rows * cols,
                    t * cols * f + rows * cols * h + outBytes,
                    [&pool, &scratch, in, &w, bias, out, epilogue, t = l.t] {
                        Whisper::linear(pool, in, t, w, bias, out, scratch, epilogue);
                    },
                    &w,
                    in,
                    false,
                    aside};
    };
    const auto norm = [&](const char *name) {
        return Pass{name, 8 * t * d, 2 * t * d * f, [&pool, &l] {
                        Whisper::layerNorm(pool, l.x.data(), l.t, l.d, l.gamma.data(),
                                           l.beta.data(), l.normed.data());
                    }};
    };
    using Whisper::Epilogue;
    return {
        norm("layer norm before attention"),
        product("q alone", l.normed.data(), l.qForm, l.bias.data(), l.q.data(), Epilogue::store,
                true),
        product("k alone", l.normed.data(), l.kForm, nullptr, l.k.data(), Epilogue::store, true),
        product("v alone", l.normed.data(), l.vForm, l.bias.data(), l.v.data(), Epilogue::store,
                true),
        // The three as the encoder runs them.
        Pass{"q, k, v in one region", 3 * 2 * t * d * d, 3 * (t * d * f + d * d * h + t * d * f),
             [&pool, &scratch, &l] {
                 const Whisper::LinearTarget targets[] = {{&l.qForm, l.bias.data(), l.q.data()},
                                                          {&l.kForm, nullptr, l.k.data()},
                                                          {&l.vForm, l.bias.data(), l.v.data()}};
                 Whisper::linearEach(pool, l.normed.data(), l.t, targets, scratch);
             }},
        Pass{"attention (QK, softmax, AV)", 4 * t * t * d, 4 * t * d * f,
             [&pool, &l, &attention] {
                 Whisper::attention(pool, l.q.data(), l.k.data(), l.v.data(), l.t, l.d, l.heads,
                                    l.mixed.data(), attention);
             },
             nullptr, nullptr, true},
        product("out + residual", l.mixed.data(), l.outForm, l.bias.data(), l.x.data(),
                Epilogue::addTo),
        norm("layer norm before the MLP"),
        product("fc1 + GELU", l.normed.data(), l.fc1Form, l.ffnBias.data(), l.hidden.data(),
                Epilogue::gelu),
        product("fc2 + residual", l.hidden.data(), l.fc2Form, l.bias.data(), l.x.data(),
                Epilogue::addTo),
    };
}

// The tiles of a product on panels packed beforehand, each worker's time in
// them summed: the busy share of the region's threads, and the packing's
// time alone.
std::pair<double, double> tileOccupancy(Whisper::ComputePool &pool, const float *x, int n,
                                        const Whisper::HalfMatrix &w, float *y, int rounds)
{
    const Whisper::Kernels &k = pool.kernels();
    const int nr = k.panelWidth, panels = (w.rows + nr - 1) / nr;
    const std::size_t panelFloats = static_cast<std::size_t>(w.cols) * nr;
    std::vector<std::uint16_t> packed(panelFloats * panels);
    const double pack = bestOf(rounds, [&] {
        pool.parallelFor(
            static_cast<std::size_t>(panels),
            [&](std::size_t b, std::size_t e) {
                k.packHalfPanels(w.data, w.rows, w.cols, static_cast<int>(b), static_cast<int>(e),
                                 packed.data() + b * panelFloats);
            },
            panelFloats);
    });
    std::vector<double> busy(static_cast<std::size_t>(pool.threads()));
    double bestShare = 0;
    for (int round = 0; round < rounds; ++round) {
        std::fill(busy.begin(), busy.end(), 0.0);
        const auto begin = Clock::now();
        Whisper::forTiles(pool, n, w.rows, w.cols, Whisper::TileShape{k.microRows, nr},
                          [&](const Whisper::Tile &tile, int worker) {
                              const auto start = Clock::now();
                              k.gemmHalf(
                                  tile.rows, tile.columns, w.cols,
                                  x + static_cast<std::size_t>(tile.row) * w.cols, w.cols,
                                  packed.data() + tile.column / nr * panelFloats, nr, panelFloats,
                                  y + static_cast<std::size_t>(tile.row) * w.rows + tile.column,
                                  w.rows, false);
                              busy[static_cast<std::size_t>(worker)] += seconds(start);
                          });
        const double wall = seconds(begin);
        double total = 0;
        for (const double b : busy)
            total += b;
        bestShare = std::max(bestShare, total / (wall * pool.activeThreads()));
    }
    return {bestShare, pack};
}

// Attention's blocks as the encoder's attention runs them, on the keys and
// values it packed last, each part timed by leaving out the ones after it.
void attentionParts(Whisper::ComputePool &pool, PassLayer &l, Whisper::AttentionScratch &scratch,
                    int rounds, PassTimes &times)
{
    const Whisper::Kernels &k = pool.kernels();
    const int t = l.t, d = l.d, hd = d / l.heads, nr = k.panelWidth;
    const std::size_t panelFloats = static_cast<std::size_t>(hd) * nr;
    const std::size_t headFloats = panelFloats * static_cast<std::size_t>((t + nr - 1) / nr);
    const std::size_t valuePanelFloats = static_cast<std::size_t>(t) * nr;
    const std::size_t headValueFloats =
        valuePanelFloats * static_cast<std::size_t>((hd + nr - 1) / nr);
    const float scale = 1.0f / std::sqrt(static_cast<float>(hd));
    const auto timed = [&](int parts) {
        return bestOf(rounds,
                      [&] {
                          Whisper::forAttentionBlocks(
                              pool, t, d, l.heads, l.mixed.data(), scratch,
                              [&](int h, int i0, int rows, int, float *scores, float *sums,
                                  float *dst) {
                                  k.gemm(rows, t, hd,
                                         l.q.data() + static_cast<std::size_t>(i0) * d + h * hd, d,
                                         scratch.keys.data() + h * headFloats, nr, panelFloats,
                                         scores, t, false);
                                  for (int i = 0; i < rows; ++i)
                                      sums[i] = parts > 1
                                                    ? k.softmaxExp(
                                                          scores + static_cast<std::size_t>(i) * t,
                                                          t, scale)
                                                    : 1.0f;
                                  if (parts > 2)
                                      k.gemm(rows, hd, t, scores, t,
                                             scratch.values.data() + h * headValueFloats, nr,
                                             valuePanelFloats, dst, d, false);
                              });
                      }) *
               1e3;
    };
    times.scoresMs = timed(1);
    times.softmaxMs = timed(2);
    times.blocksMs = timed(3);
}

void runPasses(int threads, PassTimes &times)
{
    Whisper::ComputePool pool(threads);
    std::mt19937 random(11);
    PassLayer layer(random);
    Whisper::ProductScratch scratch;
    Whisper::AttentionScratch attention;
    const std::vector<Pass> passes = layerPasses(pool, layer, scratch, attention);
    times.count = static_cast<int>(std::min<std::size_t>(passes.size(), passLimit));
    constexpr int rounds = 6;
    for (int i = 0; i < times.count; ++i) {
        std::snprintf(times.names[i], sizeof times.names[i], "%s", passes[i].name);
        times.flops[i] = passes[i].flops;
        times.bytes[i] = passes[i].bytes;
        times.aside[i] = passes[i].aside;
        times.best[i] = 1e30;
    }
    for (const Pass &pass : passes) // the buffers and the pool warmed
        pass.run();
    times.layerBest = 1e30;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < times.count; ++i) {
            const auto begin = Clock::now();
            passes[i].run();
            const double elapsed = seconds(begin);
            times.best[i] = std::min(times.best[i], elapsed);
            times.mean[i] += elapsed / rounds;
        }
        times.layerBest = std::min(times.layerBest, bestOf(1, [&] {
                                       for (int i = 0; i < times.count; ++i)
                                           if (!passes[i].aside)
                                               passes[i].run();
                                   }));
    }
    attentionParts(pool, layer, attention, rounds, times);
    // The products again, their tiles alone on panels packed beforehand.
    for (int i = 0; i < times.count; ++i) {
        if (passes[i].attention)
            times.attentionMs = times.best[i] * 1e3;
        const Whisper::LinearWeights *w = passes[i].weights;
        if (!w)
            continue;
        std::vector<float> y(static_cast<std::size_t>(layer.t) * w->rows());
        const auto [share, pack] =
            tileOccupancy(pool, passes[i].input, layer.t, w->half, y.data(), rounds);
        times.busyShare[i] = share;
        times.packMs[i] = pack * 1e3;
    }
}

void printPasses(const PassTimes &times, int threads, double peak, int layers)
{
    std::printf("\n== one encoder layer pass by pass (F32, our kernels, %d threads; best and mean "
                "of 6; %% of the same-run F32 FMA peak; MB: what the pass reads and writes at "
                "the least; busy: the tiles' share of the region's thread time, on panels "
                "packed beforehand)\n",
                threads);
    std::printf("%-30s %8s %8s %6s %8s %7s %6s %7s %7s %6s\n", "pass", "best ms", "mean ms",
                "share", "GFLOP", "GFLOP/s", "peak", "MB", "GB/s", "busy");
    double sum = 0;
    for (int i = 0; i < times.count; ++i)
        sum += times.aside[i] ? 0 : times.best[i];
    for (int i = 0; i < times.count; ++i) {
        const double best = times.best[i];
        std::printf("%-30s %8.2f %8.2f %5.1f%% %8.2f %7.0f %5.0f%% %7.1f %7.1f", times.names[i],
                    best * 1e3, times.mean[i] * 1e3, times.aside[i] ? 0 : 100 * best / sum,
                    times.flops[i] / 1e9, times.flops[i] / best / 1e9,
                    100 * times.flops[i] / best / peak, times.bytes[i] / 1e6,
                    times.bytes[i] / best / 1e9);
        if (times.busyShare[i] > 0)
            std::printf(" %5.0f%%  (packing its panels %.2f ms)", 100 * times.busyShare[i],
                        times.packMs[i]);
        std::printf("\n");
    }
    std::printf(
        "attention's blocks alone %.2f ms: scores %.2f ms, softmax %.2f ms, values' "
        "product %.2f ms; the rest of the pass (packing the keys and values, its region) %.2f ms\n",
        times.blocksMs, times.scoresMs, times.softmaxMs - times.scoresMs,
        times.blocksMs - times.softmaxMs, times.attentionMs - times.blocksMs);
    double flops = 0;
    for (int i = 0; i < times.count; ++i)
        flops += times.aside[i] ? 0 : times.flops[i];
    std::printf("sum of the passes' best %.2f ms; the layer timed whole %.2f ms (%.0f %% of the "
                "peak); times %d layers %.2f s\n",
                sum * 1e3, times.layerBest * 1e3, 100 * flops / times.layerBest / peak, layers,
                times.layerBest * layers);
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

bool parse(int argc, char **argv, Options &options)
{
    if (const auto threads = takeArgument(argc, argv, "--threads"))
        options.threads = std::atoi(threads->c_str());
    if (takeArgument(argc, argv, "--exact-logits"))
        options.screened = false;
    if (takeArgument(argc, argv, "--short-audio"))
        options.shortAudio = true;
    if (takeArgument(argc, argv, "--encoder-only"))
        options.encoderOnly = true;
    if (takeArgument(argc, argv, "--decoder-only"))
        options.decoderOnly = true;
    if (takeArgument(argc, argv, "--products-only"))
        options.productsOnly = true;
    if (takeArgument(argc, argv, "--passes"))
        options.passes = true;
    if (takeArgument(argc, argv, "--measured"))
        options.measured = true;
    if (const auto paths = takeArgument(argc, argv, "--paths")) {
        options.paths.clear();
        for (const QString &name : QString::fromStdString(*paths).split(',')) {
            const std::string path = name.trimmed().toStdString();
            if (!pathNamed(path)) {
                std::fprintf(stderr, "unknown path %s\n", path.c_str());
                return false;
            }
            options.paths.push_back(path);
        }
    }
    if (argc > 1) {
        std::fprintf(stderr,
                     "usage: %s [--threads=N] "
                     "[--paths=default,f32,bf16,amx,int8[/8bit|/6bit][-ours][-screen4|6|8],...] "
                     "[--exact-logits] "
                     "[--short-audio] [--encoder-only] [--decoder-only] [--products-only] "
                     "[--measured] [--passes]\n",
                     argv[0]);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        Whisper::Arithmetic::chosen(); // VELMORA_WHISPER_ISA and _KERNELS as the program takes them
    } catch (const Whisper::Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    const QTemporaryDir folder;
    const QString modelFolder = QDir(folder.path()).filePath("model");
    int generated = 0;
    const auto generate = [&](int &ok) {
        TinyWhisper::writeConfigs(modelFolder, turbo());
        TinyWhisper::writeWeights(modelFolder, turbo());
        ok = 1;
    };
    if (!options.productsOnly && !options.passes && !inChild(generate, generated)) {
        std::fprintf(stderr, "could not generate the weights\n");
        return 1;
    }
    const int threads = options.threads > 0 ? options.threads : Whisper::ComputePool().threads();
    Probes probes;
    inChild([&](Probes &p) { p = probe(threads); }, probes);
    std::printf("machine (same run, %d threads): F32 FMA peak %.0f GFLOP/s, BF16 dot-product "
                "peak %.0f GFLOP/s, AMX BF16 peak %.0f GFLOP/s, 8-bit dot-product peak %.0f "
                "GOP/s, memory read %.1f GB/s\n",
                threads, probes.fma / 1e9, probes.bf16 / 1e9, probes.amx / 1e9, probes.int8 / 1e9,
                probes.read / 1e9);
    std::printf("kernels %s, oneDNN %s (VELMORA_WHISPER_ISA=%s); 0 GFLOP/s: the machine lacks "
                "it\n",
                Whisper::isaName(Whisper::bestIsa()), Whisper::oneDnnIsa(),
                qEnvironmentVariableIsEmpty("VELMORA_WHISPER_ISA")
                    ? "unset"
                    : qPrintable(qEnvironmentVariable("VELMORA_WHISPER_ISA")));

    if (options.passes) {
        PassTimes times;
        if (!inChild([&](PassTimes &t) { runPasses(threads, t); }, times))
            return 1;
        printPasses(times, threads, probes.fma, turbo().encoderLayers);
        return 0;
    }

    double f32EncoderSeconds = 0, halfTokenMs = 0;
    std::vector<EncoderArithmetic> productPaths;
    for (const std::string &name : options.paths) {
        const std::optional<BenchPath> path = pathNamed(name);
        QString why;
        if (!Whisper::encoderAvailable(path->arithmetic.encoder, &why)) {
            std::printf("\n== path %s: skipped, %s\n", name.c_str(), qPrintable(why));
            continue;
        }
        if (std::find(productPaths.begin(), productPaths.end(), path->arithmetic.encoder) ==
            productPaths.end())
            productPaths.push_back(path->arithmetic.encoder);
        if (options.productsOnly)
            continue;
        PathRun run;
        if (!inChild([&](PathRun &r) { runPath(*path, modelFolder, options, r); }, run)) {
            std::printf("\n== path %s: failed\n", name.c_str());
            continue;
        }
        if (name == "f32")
            f32EncoderSeconds = run.byPositions[0].encoderSeconds;
        if (path->arithmetic.decoder == Whisper::DecoderWeights::half && halfTokenMs == 0)
            halfTokenMs = run.byPositions[0].tokenMs;
        printPath(*path, run, probes, options, f32EncoderSeconds, halfTokenMs);
    }

    if (std::find(productPaths.begin(), productPaths.end(), EncoderArithmetic::int8) !=
            productPaths.end() &&
        !options.encoderOnly && !options.decoderOnly) {
        Int8Times times;
        if (inChild([&](Int8Times &t) { runInt8Products(threads, t); }, times))
            printInt8Products(times, probes.fma, probes.int8);
    }

    // The products of each encoder arithmetic the paths ran, ours beside oneDNN's.
    for (const EncoderArithmetic encoder : productPaths) {
        if (options.encoderOnly || options.decoderOnly)
            break;
        ProductTimes times;
        const double peak = peakOf(encoder, probes);
        if (inChild([&](ProductTimes &t) { runProducts(encoder, threads, t); }, times))
            printProducts(encoder, times, peak);
    }
    return 0;
}
