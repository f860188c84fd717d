// Encoder and decoder time per 30 s window at the real model dimensions,
// the real-time factor, peak memory, and the machine's own sgemm rate on the
// encoder's shapes measured in the same run.
#include "TinyWhisperModel.h"

#include "Transcription/Whisper/MelSpectrogram.h"
#include "Transcription/Whisper/WhisperModel.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int decodedTokens = 128; // a typical 30 s of speech
constexpr double windowSeconds = 30.0;

TinyWhisper::Dimensions turbo()
{
    TinyWhisper::Dimensions dims;
    dims.dModel = 1280;
    dims.heads = 20;
    dims.encoderLayers = 32;
    dims.decoderLayers = 4;
    dims.ffn = 5120;
    dims.melBins = 128;
    dims.vocabSize = 51866;
    dims.alignmentHeads = {{2, 4}, {2, 11}, {3, 3}, {3, 6}, {3, 11}, {3, 14}};
    return dims;
}

struct Fixture
{
    QTemporaryDir folder;
    std::unique_ptr<Whisper::WhisperModel> model;
    std::vector<float> mel;
    std::vector<float> encoded;
    double encoderSeconds = 0, decoderSeconds = 0, sgemmRate = 0, encoderRate = 0;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

double encoderFlops(const TinyWhisper::Dimensions &d)
{
    const double t = 1500, frames = 3000, w = d.dModel, ffn = d.ffn;
    const double conv = 2 * frames * d.melBins * 3 * w + 2 * t * w * 3 * w;
    const double layer = 2 * t * w * w * 4 + 2 * t * w * ffn * 2 + 2 * 2 * t * t * w;
    return conv + layer * d.encoderLayers;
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
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        f.encoded = f.model->encode(f.mel);
        f.encoderSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(f.encoded.data());
    }
    f.encoderRate = encoderFlops(turbo()) / f.encoderSeconds / 1e9;
    state.counters["GFLOP/s"] = f.encoderRate;
    state.counters["peak_RSS_MiB"] = peakRssMiB();
}

void BM_DecoderWindow(benchmark::State &state)
{
    Fixture &f = fixture();
    if (f.encoded.empty())
        f.encoded = f.model->encode(f.mel);
    const std::vector<int> prompt{306 + 1, 306 + 12, 306 + 103};
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        Whisper::WhisperModel::Session session(*f.model, f.encoded, turbo().alignmentHeads);
        session.feed(prompt);
        for (int i = 0; i < decodedTokens; ++i) {
            const int token = 100 + i % 50;
            benchmark::DoNotOptimize(session.feed(std::span<const int>(&token, 1)).data());
        }
        f.decoderSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.counters["ms_per_token"] = f.decoderSeconds * 1000 / decodedTokens;
    state.counters["peak_RSS_MiB"] = peakRssMiB();
}

// The encoder's own matrix shapes, F32 all the way, weighted as it uses them.
void BM_SgemmEncoderShapes(benchmark::State &state)
{
    Fixture &f = fixture();
    const int t = 1500, d = 1280, ffn = 5120;
    std::vector<float> a(static_cast<std::size_t>(t) * ffn, 0.01f),
        b(static_cast<std::size_t>(ffn) * d, 0.02f), c(static_cast<std::size_t>(t) * ffn);
    double flops = 0, seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < 4; ++i) // q, k, v, out
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, t, d, d, 1, a.data(), d, b.data(),
                        d, 0, c.data(), d);
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, t, ffn, d, 1, a.data(), d, b.data(), d,
                    0, c.data(), ffn);
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, t, d, ffn, 1, a.data(), ffn, b.data(),
                    ffn, 0, c.data(), d);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        flops += 2.0 * t * d * d * 4 + 2.0 * t * d * ffn * 2;
    }
    f.sgemmRate = flops / seconds / 1e9;
    state.counters["GFLOP/s"] = f.sgemmRate;
}

BENCHMARK(BM_SgemmEncoderShapes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encoder)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecoderWindow)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    Fixture &f = fixture();
    const QString modelFolder = QDir(f.folder.path()).filePath("model");
    // The weights are generated in a child, so that making them does not
    // count towards this process's peak memory.
    const pid_t child = fork();
    if (child == 0) {
        TinyWhisper::writeConfigs(modelFolder, turbo());
        TinyWhisper::writeWeights(modelFolder, turbo());
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "could not generate the weights\n");
        return 1;
    }
    f.model = std::make_unique<Whisper::WhisperModel>(
        Whisper::ModelDimensions::load(QDir(modelFolder).filePath("config.json")),
        QDir(modelFolder).filePath("model.safetensors"));
    std::vector<float> audio(480000);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<float>(0.1 * std::sin(0.05 * static_cast<double>(i)));
    f.mel = Whisper::MelSpectrogram(128).compute(audio);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nthreads %d (matrix library and compute pool)\n", f.model->pool().threads());
    std::printf("encoder per 30 s window   %.2f s  (%.1f GFLOP/s)\n", f.encoderSeconds,
                f.encoderRate);
    std::printf("decoder per 30 s window   %.2f s  (%d tokens, %.1f ms/token)\n", f.decoderSeconds,
                decodedTokens, f.decoderSeconds * 1000 / decodedTokens);
    std::printf("real-time factor          %.3f\n",
                (f.encoderSeconds + f.decoderSeconds) / windowSeconds);
    std::printf(
        "sgemm on encoder shapes   %.1f GFLOP/s; encoder at %.0f %% of it (target >= 60 %%)\n",
        f.sgemmRate, 100.0 * f.encoderRate / f.sgemmRate);
    std::printf("peak RSS                  %.0f MiB (target <= 2560 MiB)\n", peakRssMiB());
    return 0;
}
