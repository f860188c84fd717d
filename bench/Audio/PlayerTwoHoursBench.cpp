// The player on a generated two-hour meeting track (16 kHz mono, as meetings
// write them): the time from "play" to the first sound on the sound server,
// at the start and an hour in, and how much the player adds to the
// program's peak memory while it plays. Targets: the first sound within
// 150 ms; memory bounded by the read-ahead (a few MB), not the file's length
// (the whole track as floats would be 460 MB).
//
// Needs the test sound server: scripts/with-test-services bench_PlayerTwoHours
#include "Meetings/Audio/TrackFileWriter.h"
#include "UI/Main/Player/AudioPlayerModel.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTimer>

#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>

namespace {

constexpr int rate = 16000;
constexpr int hours = 2;

void writeTrack(const QString &path)
{
    TrackFileWriter writer(path);
    std::vector<float> second(rate);
    for (int s = 0; s < hours * 3600; ++s) {
        // A tone that swells and fades twice a second, never silent.
        for (int i = 0; i < rate; ++i) {
            const double t = s + double(i) / rate;
            second[size_t(i)] = float((0.3 + 0.2 * std::sin(4 * std::numbers::pi * t)) *
                                      std::sin(2 * std::numbers::pi * 440 * t));
        }
        writer.append(second);
    }
    writer.close();
}

// Peak and current resident memory of this process, in kB.
long statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qsizetype(std::strlen(name))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Listens to the null sink's monitor and notes when sound first arrives.
class MonitorEar
{
public:
    MonitorEar()
    {
        QAudioFormat format;
        format.setSampleRate(rate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
            if (device.id() == QByteArrayLiteral("velmora_null.monitor"))
                m_source.emplace(device, format);
        }
        if (!m_source)
            return;
        m_source->setBufferSize(format.bytesForDuration(10'000));
        m_input = m_source->start();
        QObject::connect(m_input, &QIODevice::readyRead, [this] { listen(); });
    }
    bool isListening() const { return m_input != nullptr; }
    // From now on, the next sound is timed from `since`.
    void arm(const QElapsedTimer *since)
    {
        m_since = since;
        m_heardAfterMs.reset();
    }
    std::optional<qint64> heardAfterMs() const { return m_heardAfterMs; }

private:
    void listen()
    {
        const QByteArray bytes = m_input->readAll();
        if (!m_since || m_heardAfterMs)
            return;
        const auto *pcm = reinterpret_cast<const qint16 *>(bytes.constData());
        for (qsizetype i = 0; i < bytes.size() / 2; ++i) {
            if (std::abs(pcm[i]) > 300) {
                m_heardAfterMs = m_since->elapsed();
                return;
            }
        }
    }

    std::optional<QAudioSource> m_source;
    QIODevice *m_input = nullptr;
    const QElapsedTimer *m_since = nullptr;
    std::optional<qint64> m_heardAfterMs;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("me.caf"));
    std::printf("writing a %d-hour track...\n", hours);
    writeTrack(path);
    std::printf("track: %.0f MB\n", double(QFileInfo(path).size()) / 1e6);

    MonitorEar ear;
    if (!ear.isListening()) {
        std::fprintf(stderr, "no velmora_null.monitor: run under scripts/with-test-services\n");
        return 2;
    }
    const struct
    {
        const char *name;
        double from;
        int rateIndex;
    } cases[] = {{"from the start, 1x", 0, 0},
                 {"an hour in, 1x", 3600, 0},
                 {"an hour in, 2x", 3600, 2},
                 {"near the end, 1.5x", hours * 3600 - 30, 1}};
    int failures = 0;
    for (const auto &c : cases) {
        AudioPlayerModel model;
        for (int i = 0; i < c.rateIndex; ++i)
            model.cycleRate();
        const long before = statusField("VmRSS:");
        resetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        model.load(path);
        if (!waitFor([&] { return model.isLoaded(); }, 10000)) {
            std::printf("%s: never loaded\n", c.name);
            ++failures;
            continue;
        }
        const qint64 loadedMs = clock.elapsed();
        QElapsedTimer fromPlay;
        fromPlay.start();
        ear.arm(&fromPlay);
        model.play(path, c.from);
        const bool heard = waitFor([&] { return ear.heardAfterMs().has_value(); }, 5000);
        // Play on for a while, so that the read-ahead settles at its size.
        waitFor([] { return false; }, 8000);
        const long peak = statusField("VmHWM:");
        std::printf("%-20s length %.0f s known after %lld ms; first sound %s ms after play; "
                    "peak memory +%.1f MB over %.1f MB\n",
                    c.name, model.duration(), static_cast<long long>(loadedMs),
                    heard ? QByteArray::number(*ear.heardAfterMs()).constData() : "never",
                    double(peak - before) / 1024, double(before) / 1024);
        if (!heard)
            ++failures;
        model.stop();
    }
    std::fflush(stdout);
    // Qt Multimedia's engine may abort at static destruction.
    std::_Exit(failures == 0 ? 0 : 1);
}
