// Accuracy of the meeting voice detector on a labelled recording.
//   bench_vad_accuracy FILE.wav LABELS.txt
// LABELS holds one "start end" line (seconds) per stretch of speech.
// Prints frames=<n> accuracy=<percent> starts=<count>: the share of the
// engine's own 10 ms decisions (before hysteresis) that agree with the
// labels, and the speech starts the detector reports over 4,096-sample chunks.
#include "BenchAudio.h"
#include "Meetings/VadSpeechDetector.h"
#include "Platform/Audio/WebRtcVoiceActivity.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <vector>

namespace {

// Reads pairs in file order. A file that can't be opened yields an empty list, which main reports
// the same way as a file with no usable labels.
std::vector<std::pair<double, double>> readLabels(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    std::vector<std::pair<double, double>> labels;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return labels;
    QTextStream in(&file);
    double start = 0, end = 0;
    while (!in.atEnd()) {
        in >> start >> end;
        // Text that isn't a number ends the reading but keeps the earlier pairs. This check also
        // stops a trailing newline from adding a bogus 0, 0 pair, since atEnd() is still false
        // before it.
        if (in.status() != QTextStream::Ok)
            break;
        labels.emplace_back(start, end);
    }
    return labels;
}

// Both parameters are taken by value so that the coroutine owns them across its suspensions.
QCoro::Task<int> countStarts(std::shared_ptr<VoiceActivityManager> manager,
                             std::vector<float> samples)
{
    VadSpeechDetector detector(std::move(manager));
    auto starting = detector.startStream();
    std::shared_ptr<SpeechStreamState> state = co_await starting;
    int starts = 0;
    // Only full chunks are fed, so a shorter tail is dropped: 10,000 samples give chunks at 0 and
    // 4,096, and the last 1,808 go unheard.
    for (size_t at = 0; at + 4096 <= samples.size(); at += 4096) {
        auto detecting =
            detector.detect(std::vector<float>(samples.begin() + std::ptrdiff_t(at),
                                               samples.begin() + std::ptrdiff_t(at + 4096)),
                            state);
        const SpeechDetecting::Detection detection = co_await detecting;
        // Each chunk must continue from the state the previous one returned.
        state = detection.state;
        if (detection.event && detection.event->kind == SpeechDetecting::Event::Kind::speechStart)
            ++starts;
    }
    co_return starts;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE.wav LABELS.txt\n", argv[0]);
        return 2;
    }
    const std::vector<float> samples = BenchAudio::readMono16k(argv[1]);
    const auto labels = readLabels(argv[2]);
    if (samples.empty() || labels.empty()) {
        std::fprintf(stderr, "need a 16 kHz mono WAV and a non-empty labels file\n");
        return 2;
    }
    auto manager = std::make_shared<WebRtcVoiceActivity>();
    const std::vector<bool> decisions = VadSpeechDetector::frameDecisions(*manager, samples);
    size_t agree = 0;
    for (size_t i = 0; i < decisions.size(); ++i) {
        // A frame is judged by its midpoint: frame 150 sits at 1.505 s, so a label of 1.5 to 2.0
        // covers frames 150 to 199.
        const double middle = (double(i) + 0.5) * 0.01;
        bool speech = false;
        for (const auto &[start, end] : labels)
            speech = speech || (middle >= start && middle < end);
        // Matching silence counts too: with 200 speech frames in 1,000, answering "no speech"
        // throughout would still score 80.0.
        agree += decisions[i] == speech ? 1 : 0;
    }
    // Blocks here, running an event loop until the coroutine finishes, which relies on the
    // application object created above.
    const int starts = QCoro::waitFor(countStarts(manager, samples));
    std::printf("frames=%zu accuracy=%.1f starts=%d\n", decisions.size(),
                100.0 * double(agree) / double(decisions.size()), starts);
    return 0;
}
