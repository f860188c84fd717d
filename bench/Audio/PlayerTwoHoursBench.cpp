// The player on a generated two-hour meeting track (16 kHz mono, as meetings
// write them): the time from "play" to the first sound on the sound server,
// at the start and an hour in, and how much the player adds to the
// program's peak memory while it plays. Each case opens a new player, as a
// page that has just come up does. Targets: the first sound within 150 ms
// (300 ms beside `stress-ng --cpu $(nproc)`); memory bounded by the read-ahead (a few MB), not the
// file's length (the whole track as floats would be 460 MB).
//
// Needs the test sound server: scripts/with-test-services bench_PlayerTwoHours
#include "Meetings/Audio/TrackFileWriter.h"
#include "UI/Main/Player/AudioPlayerModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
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

// Listens to the null sink's monitor (parec, 10 ms pieces: its own delay is
// in the figure) and notes when sound first arrives.
class MonitorEar
{
public:
    MonitorEar()
    {
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("-d"), QStringLiteral("velmora_null.monitor"),
                       QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                       QStringLiteral("--latency-msec=10")});
        QObject::connect(&m_parec, &QProcess::readyReadStandardOutput, [this] { listen(); });
        m_parec.waitForStarted(5000);
        // Listening once data flows.
        waitFor([this] { return m_bytes > 0; }, 5000);
    }
    ~MonitorEar()
    {
        m_parec.terminate();
        m_parec.waitForFinished(5000);
    }
    bool isListening() const { return m_bytes > 0; }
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
        const QByteArray bytes = m_parec.readAllStandardOutput();
        m_bytes += bytes.size();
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

    QProcess m_parec;
    qint64 m_bytes = 0;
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
        dir.remove();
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
    const long before = statusField("VmRSS:");
    resetPeakMemory();
    for (const auto &c : cases) {
        AudioPlayerModel model;
        for (int i = 0; i < c.rateIndex; ++i)
            model.cycleRate();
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
        std::printf("%-20s length %.0f s known after %lld ms; first sound %s ms after play\n",
                    c.name, model.duration(), static_cast<long long>(loadedMs),
                    heard ? QByteArray::number(*ear.heardAfterMs()).constData() : "never");
        if (!heard)
            ++failures;
        model.stop();
        // The stream's tail fades from the monitor before the next case.
        waitFor([] { return false; }, 1000);
    }
    std::printf("peak memory while playing: +%.1f MB over %.1f MB before the first player\n",
                double(statusField("VmHWM:") - before) / 1024, double(before) / 1024);
    std::fflush(stdout);
    dir.remove();
    // Qt Multimedia's engine may abort at static destruction.
    std::_Exit(failures == 0 ? 0 : 1);
}
