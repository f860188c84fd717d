// Decoding and converting a 60-minute file to 16 kHz mono, reported as the
// real-time factor (processing time / audio time; lower is faster).
#include "Audio/AudioDecoder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Has to match duration=3600 in sourceFile's noise arguments: the length check and the real-time
// factor both rest on it.
constexpr double fileSeconds = 3600;

// Pink noise, stereo 44.1 kHz: made once per run.
const QString &sourceFile(const QString &format)
{
    // Static, so the folder and its files outlive the call and later runs of the same format find
    // them.
    static QTemporaryDir dir;
    static QHash<QString, QString> made;
    if (!made.contains(format)) {
        const QString path = dir.filePath("hour." + format);
        QStringList arguments{"-loglevel",
                              "error",
                              "-y",
                              "-f",
                              "lavfi",
                              "-i",
                              "anoisesrc=color=pink:amplitude=0.2:sample_rate=44100:duration=3600",
                              "-ac",
                              "2"};
        if (format == "mp3")
            arguments += {"-c:a", "libmp3lame", "-b:a", "128k"};
        arguments += path;
        QProcess::execute("ffmpeg", arguments);
        made.insert(format, path);
    }
    return made[format];
}

// The file is fetched before the loop, so making it is not timed. The function keeps its own sum
// of seconds because the counter needs the decoding time alone, without the length check.
void decodeHour(benchmark::State &state, const char *format)
{
    const QString path = sourceFile(format);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto decoded = AudioDecoder::decode16kMonoBlocking(path);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(decoded.samples.data());
        // Half a second of slack leaves room for codec padding: 3600.4 s passes, 3600.6 s marks
        // the run as failed.
        if (std::abs(decoded.duration - fileSeconds) > 0.5)
            state.SkipWithError("decoded length is wrong");
    }
    // Three passes taking 54 s in all give 54 / (3600 * 3) = 0.005.
    state.counters["real_time_factor"] = seconds / (fileSeconds * double(state.iterations()));
}

BENCHMARK_CAPTURE(decodeHour, wav_44k_stereo, "wav")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(decodeHour, mp3_44k_stereo, "mp3")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
