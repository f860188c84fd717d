// Speaker diarization against a reference: the diarization error rate, the
// time taken and the peak memory of one run of the on-device engine.
//
// usage: bench_diarization AUDIO REFERENCE
// REFERENCE holds one "start end speaker" line per turn. Prints
// "peak_mib=<MiB>", then last "der=<percent> audio_s=<s> time_s=<s>".
// DER = (missed + false alarm + confusion) / reference speech, scored in
// 10 ms steps outside a 0.25 s collar around every reference boundary, with
// the best one-to-one mapping of the engine's voices onto the reference's.
// Fixtures: bench/Meetings/make-diarization-mix VOICES MINUTES OUT.

#include "Meetings/Audio/TrackUploadEncoder.h"
#include "Meetings/Speakers/DiarizationEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double step = 0.01;
constexpr double collar = 0.25;

struct Labelled
{
    double start;
    double end;
    int speaker;
};

std::vector<Labelled> readReference(const QString &path, QHash<QString, int> &names)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read the reference");
    std::vector<Labelled> turns;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() != 3)
            continue;
        const int speaker = int(names.size());
        turns.push_back(
            {fields[0].toDouble(), fields[1].toDouble(),
             names.contains(fields[2]) ? names[fields[2]] : (names[fields[2]] = speaker)});
    }
    return turns;
}

// Speaker per 10 ms step, -1 for none.
std::vector<int> raster(const std::vector<Labelled> &turns, std::size_t steps)
{
    std::vector<int> result(steps, -1);
    for (const Labelled &turn : turns) {
        const auto from = std::size_t(std::max(0.0, std::round(turn.start / step)));
        const auto to = std::min(steps, std::size_t(std::max(0.0, std::round(turn.end / step))));
        for (std::size_t i = from; i < to; ++i)
            result[i] = turn.speaker;
    }
    return result;
}

// The largest total agreement over one-to-one mappings of hypothesis
// voices onto reference voices (exhaustive: voices are few).
double bestAgreement(const std::vector<std::vector<double>> &overlap, std::size_t hyp,
                     std::vector<char> &taken)
{
    if (hyp == overlap.size())
        return 0;
    double best = bestAgreement(overlap, hyp + 1, taken); // left unmapped
    for (std::size_t ref = 0; ref < taken.size(); ++ref) {
        if (taken[ref])
            continue;
        taken[ref] = 1;
        best = std::max(best, overlap[hyp][ref] + bestAgreement(overlap, hyp + 1, taken));
        taken[ref] = 0;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_diarization AUDIO REFERENCE\n");
        return 2;
    }
    const QString audio = QString::fromLocal8Bit(argv[1]);
    QHash<QString, int> names;
    const std::vector<Labelled> reference = readReference(QString::fromLocal8Bit(argv[2]), names);
    const double seconds = TrackUploadEncoder::duration(audio);

    QElapsedTimer clock;
    clock.start();
    DiarizationConfiguration configuration;
    // For tuning: another clustering threshold.
    if (const QByteArray threshold = qgetenv("DIARIZATION_THRESHOLD"); !threshold.isEmpty())
        configuration.threshold = threshold.toFloat();
    if (const QByteArray block = qgetenv("DIARIZATION_BLOCK"); !block.isEmpty())
        configuration.blockWindows = block.toULongLong();
    const std::vector<SpeakerTurn> turns = DiarizationEngine::prepare(configuration).process(audio);
    const double elapsed = double(clock.elapsed()) / 1000.0;

    QHash<QString, int> voices;
    std::vector<Labelled> hypothesis;
    for (const SpeakerTurn &turn : turns) {
        if (!voices.contains(turn.speaker))
            voices.insert(turn.speaker, int(voices.size()));
        hypothesis.push_back({turn.start, turn.end, voices[turn.speaker]});
    }
    const auto steps = std::size_t(std::ceil(seconds / step)) + 1;
    const std::vector<int> ref = raster(reference, steps);
    const std::vector<int> hyp = raster(hypothesis, steps);
    std::vector<char> scored(steps, 1);
    for (const Labelled &turn : reference) {
        for (const double edge : {turn.start, turn.end}) {
            const auto from = std::size_t(std::max(0.0, std::round((edge - collar) / step)));
            const auto to = std::min(steps, std::size_t(std::round((edge + collar) / step)));
            for (std::size_t i = from; i < to; ++i)
                scored[i] = 0;
        }
    }
    double speech = 0, missed = 0, falseAlarm = 0, both = 0;
    std::vector<std::vector<double>> overlap(std::size_t(voices.size()),
                                             std::vector<double>(std::size_t(names.size()), 0));
    for (std::size_t i = 0; i < steps; ++i) {
        if (!scored[i])
            continue;
        speech += ref[i] >= 0;
        missed += ref[i] >= 0 && hyp[i] < 0;
        falseAlarm += ref[i] < 0 && hyp[i] >= 0;
        if (ref[i] >= 0 && hyp[i] >= 0) {
            ++both;
            overlap[std::size_t(hyp[i])][std::size_t(ref[i])] += 1;
        }
    }
    std::vector<char> taken(std::size_t(names.size()), 0);
    const double confusion = both - bestAgreement(overlap, 0, taken);
    const double der = speech > 0 ? 100.0 * (missed + falseAlarm + confusion) / speech : 0.0;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("voices=%lld missed=%.2f false_alarm=%.2f confusion=%.2f\n",
                static_cast<long long>(voices.size()), 100 * missed / std::max(speech, 1.0),
                100 * falseAlarm / std::max(speech, 1.0), 100 * confusion / std::max(speech, 1.0));
    std::printf("peak_mib=%.1f\n", double(usage.ru_maxrss) / 1024.0);
    std::printf("der=%.2f audio_s=%.1f time_s=%.2f\n", der, seconds, elapsed);
    return 0;
}
