/*
 * Lets parec write the null sink's monitor straight to a raw file and judges progress by that
 * file's size, so no samples pass through this process until stop() reads them back as floats. The
 * Tone functions then measure such interleaved samples, where frame i of a channel lies at i *
 * channels + channel. ownStreamFormat() stands apart: it asks pactl about the stream this process
 * plays.
 */
#include "support/SinkRecorder.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TestSupport {

SinkRecorder::SinkRecorder(const QString &rawPath, int sampleRate, int channels)
    : m_path(rawPath)
    , m_sampleRate(sampleRate)
    , m_channels(channels)
{
    // Has to come before start(), as QProcess applies the redirection when it launches the
    // program.
    m_parec.setStandardOutputFile(rawPath);
    m_parec.start(
        QStringLiteral("parec"),
        {QStringLiteral("-d"), QStringLiteral("velmora_null.monitor"), QStringLiteral("--raw"),
         QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(sampleRate),
         QStringLiteral("--channels=%1").arg(channels), QStringLiteral("--latency-msec=20")});
    m_parec.waitForStarted(5000);
}

SinkRecorder::~SinkRecorder()
{
    if (m_parec.state() != QProcess::NotRunning) {
        m_parec.terminate();
        m_parec.waitForFinished(5000);
    }
}

qint64 SinkRecorder::bytes() const
{
    return QFileInfo(m_path).size();
}

qint64 SinkRecorder::framesSoFar() const
{
    // Two bytes a sample: 4800 bytes of stereo are 1200 frames, and a half-written frame is
    // rounded away.
    return bytes() / (qint64(m_channels) * 2);
}

bool SinkRecorder::waitForMore(double seconds, int timeoutMs)
{
    // Rounded to whole frames before it becomes bytes: 0.5 s of stereo at 48000 Hz is 24000
    // frames, so 96000 bytes more.
    const qint64 wanted = bytes() + qint64(seconds * m_sampleRate) * m_channels * 2;
    return waitUntil([&] { return bytes() >= wanted; }, timeoutMs);
}

std::vector<float> SinkRecorder::stop()
{
    m_parec.terminate();
    // The file is read after this wait, so that it holds what parec still writes on its way out.
    m_parec.waitForFinished(5000);
    const QByteArray raw = readFile(m_path);
    const auto *pcm = reinterpret_cast<const qint16 *>(raw.constData());
    // An odd last byte is dropped. The division below maps -32768 to -1.0 and 32767 to just under
    // 1.0.
    std::vector<float> frames(size_t(raw.size() / 2));
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = float(pcm[i]) / 32768.0f;
    return frames;
}

std::optional<QString> ownStreamFormat()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(5000))
        return std::nullopt;
    const QString listing = QString::fromUtf8(pactl.readAllStandardOutput());
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // The text before the first header comes out as a block too; it names no process id and is
    // skipped.
    for (const QString &block : listing.split(QStringLiteral("Sink Input #"))) {
        if (!block.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)))
            continue;
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Sample Specification: ([^\\n]+)")).match(block);
        if (match.hasMatch())
            return match.captured(1).trimmed();
    }
    return std::nullopt;
}

namespace Tone {

namespace {

// Calls `loud` with the index of every 10 ms frame of `channel` louder than
// -40 dB.
template<typename Loud>
void forEachLoudFrame(const std::vector<float> &frames, int sampleRate, int channels, int channel,
                      Loud loud)
{
    // At 48000 Hz a window is 480 frames; a shorter rest at the end is not judged. The 0.01 below
    // is -40 dB of full scale.
    const qint64 window = sampleRate / 100;
    const qint64 count = qint64(frames.size()) / channels;
    for (qint64 start = 0, index = 0; start + window <= count; start += window, ++index) {
        double sum = 0;
        for (qint64 i = start; i < start + window; ++i) {
            const float s = frames[size_t(i * channels + channel)];
            sum += double(s) * s;
        }
        if (std::sqrt(sum / double(window)) > 0.01)
            loud(index);
    }
}

} // namespace

double loudSeconds(const std::vector<float> &frames, int sampleRate, int channels, int channel)
{
    qint64 loud = 0;
    forEachLoudFrame(frames, sampleRate, channels, channel, [&](qint64) { ++loud; });
    // A hundred windows make a second, so 37 loud ones give 0.37.
    return double(loud) / 100.0;
}

int silentGaps(const std::vector<float> &frames, int sampleRate, int channels, int channel,
               double minimumMs)
{
    const qint64 first = firstLoudFrame(frames, channels, channel);
    const qint64 last = lastLoudFrame(frames, channels, channel);
    // A recording without a loud frame has no tone to be interrupted, hence no gaps.
    if (first < 0)
        return 0;
    // Windows of 2.5 ms: a tone's period or more, a gap's half or less.
    const qint64 window = std::max<qint64>(1, sampleRate / 400);
    // Rounded up, so that a run is not counted short of the minimum: 5 ms needs 2 windows, 6 ms
    // needs 3.
    const auto minimumWindows = qint64(std::ceil(minimumMs / 2.5));
    int gaps = 0;
    qint64 quietRun = 0;
    for (qint64 start = first; start + window <= last; start += window) {
        double energy = 0;
        for (qint64 i = start; i < start + window; ++i) {
            const float sample = frames[size_t(i * channels + channel)];
            energy += double(sample) * sample;
        }
        const bool quiet = std::sqrt(energy / double(window)) < 0.01;
        quietRun = quiet ? quietRun + 1 : 0;
        // Equality counts a run once, as it reaches the minimum length; further quiet windows of
        // the same run add nothing.
        if (quietRun == minimumWindows)
            ++gaps;
    }
    return gaps;
}

qint64 firstLoudFrame(const std::vector<float> &frames, int channels, int channel, float level)
{
    // Walks the samples of one channel; dividing by the channel count gives the frame, so sample 7
    // of a stereo recording is frame 3.
    for (size_t i = size_t(channel); i < frames.size(); i += size_t(channels)) {
        if (std::abs(frames[i]) > level)
            return qint64(i) / channels;
    }
    return -1;
}

qint64 lastLoudFrame(const std::vector<float> &frames, int channels, int channel, float level)
{
    const qint64 count = qint64(frames.size()) / channels;
    for (qint64 i = count - 1; i >= 0; --i) {
        if (std::abs(frames[size_t(i * channels + channel)]) > level)
            return i;
    }
    return -1;
}

double peakFrequency(const std::vector<float> &frames, int sampleRate, int channels, int channel,
                     qint64 startFrame, double low, double high)
{
    const qint64 count = qint64(frames.size()) / channels;
    // One second at most, which makes the 1 Hz steps below as fine as the resolution. A start past
    // the end gives 0 frames; the powers are then all 0 and `low` is returned.
    const qint64 n = std::clamp<qint64>(count - startFrame, 0, sampleRate);
    double best = 0;
    double bestPower = -1;
    // Goertzel's recurrence: one pass over the samples per candidate yields the power at that
    // frequency without a whole transform.
    for (double f = low; f <= high; f += 1) {
        const double w = 2 * std::numbers::pi * f / sampleRate;
        const double coefficient = 2 * std::cos(w);
        double s1 = 0;
        double s2 = 0;
        for (qint64 i = 0; i < n; ++i) {
            const double s0 =
                frames[size_t((startFrame + i) * channels + channel)] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        // A strict comparison, so the lower of two equally strong frequencies wins.
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

double rms(const std::vector<float> &frames)
{
    double sum = 0;
    for (const float s : frames)
        sum += double(s) * s;
    return frames.empty() ? 0 : std::sqrt(sum / double(frames.size()));
}

} // namespace Tone

} // namespace TestSupport
