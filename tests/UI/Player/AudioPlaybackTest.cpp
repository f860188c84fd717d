// The player on the test sound server: what reaches the null sink's
// monitor is recorded and checked for the tone, its length and its speed.
#include "UI/Main/Player/AudioPlayerModel.h"

#include "Meetings/Audio/TrackFileWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int sampleRate = 16000;
constexpr double toneSeconds = 3.0;
constexpr double toneHz = 1000.0;

// Qt Multimedia's sound engine can abort at static destruction: the
// program ends as the application's window runs do.
class ExitWithoutStaticDestruction : public ::testing::EmptyTestEventListener
{
    void OnTestProgramEnd(const ::testing::UnitTest &unit) override
    {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(unit.Passed() ? 0 : 1);
    }
};

const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ExitWithoutStaticDestruction);
    return true;
}();

QStringList loggedLines;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedLines.append(message);
}

struct Recording
{
    std::vector<float> samples;

    // Seconds from the first to the last 10 ms frame louder than -40 dB.
    double soundingSpan() const
    {
        constexpr int frame = sampleRate / 100;
        int first = -1;
        int last = -1;
        for (size_t start = 0, index = 0; start + frame <= samples.size();
             start += frame, ++index) {
            double sum = 0;
            for (int i = 0; i < frame; ++i)
                sum += samples[start + i] * samples[start + i];
            if (std::sqrt(sum / frame) > 0.01) {
                if (first < 0)
                    first = static_cast<int>(index);
                last = static_cast<int>(index);
            }
        }
        return first < 0 ? 0 : (last - first + 1) / 100.0;
    }

    double rms() const
    {
        double sum = 0;
        for (float s : samples)
            sum += s * s;
        return samples.empty() ? 0 : std::sqrt(sum / samples.size());
    }

    // The strongest frequency from 800 to 1200 Hz over the loud part.
    double peakFrequency() const
    {
        // One second from where the tone begins, whole, so that its
        // waveform is not cut apart.
        const auto start = std::find_if(samples.begin(), samples.end(),
                                        [](float s) { return std::abs(s) > 0.02f; });
        const std::vector<float> loud(start, samples.end());
        const size_t n = std::min<size_t>(loud.size(), sampleRate);
        double best = 0;
        double bestPower = -1;
        for (double f = 800; f <= 1200; f += 1) {
            const double w = 2 * std::numbers::pi * f / sampleRate;
            const double coefficient = 2 * std::cos(w);
            double s1 = 0, s2 = 0;
            for (size_t i = 0; i < n; ++i) {
                const double s0 = loud[i] + coefficient * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
            if (power > bestPower) {
                bestPower = power;
                best = f;
            }
        }
        return best;
    }
};

class AudioPlayback : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { qputenv("QT_MEDIA_BACKEND", "ffmpeg"); }

    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES"))
            GTEST_SKIP() << "needs the test sound server (scripts/with-test-services)";
    }

    QString wavTone()
    {
        const QString path = scratch.file(QStringLiteral("tone.wav"));
        const int status = QProcess::execute(
            QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
             QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
             path, QStringLiteral("synth"), QString::number(toneSeconds), QStringLiteral("sine"),
             QString::number(toneHz), QStringLiteral("vol"), QStringLiteral("0.5")});
        EXPECT_EQ(status, 0);
        return path;
    }

    // As a meeting writes its tracks.
    QString cafTone()
    {
        const QString path = scratch.file(QStringLiteral("tone.caf"));
        TrackFileWriter writer(path);
        std::vector<float> samples(static_cast<size_t>(toneSeconds * sampleRate));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] =
                0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * toneHz * i / sampleRate));
        writer.append(samples);
        writer.close();
        return path;
    }

    // Plays `path` at the rate index and records the monitor meanwhile.
    Recording playAndRecord(const QString &path, int rateIndex)
    {
        const QString raw = scratch.file(QStringLiteral("monitor.raw"));
        QProcess parec;
        parec.setStandardOutputFile(raw);
        parec.start(QStringLiteral("parec"),
                    {QStringLiteral("-d"), QStringLiteral("velmora_null.monitor"),
                     QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                     QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                     QStringLiteral("--latency-msec=20")});
        EXPECT_TRUE(parec.waitForStarted(5000));
        QThread::msleep(300);

        AudioPlayerModel model;
        for (int i = 0; i < rateIndex; ++i)
            model.cycleRate();
        model.load(path);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return model.isLoaded(); }, 5000))
            << "the backend never answered";
        EXPECT_NEAR(model.duration(), toneSeconds, 0.05);
        model.togglePlayback();
        EXPECT_TRUE(model.isPlaying());
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !model.isPlaying(); }, 10000));
        // The end shows the whole length twice.
        EXPECT_DOUBLE_EQ(model.currentTime(), model.duration());
        TestSupport::waitUntil([] { return false; }, 400);
        parec.terminate();
        parec.waitForFinished(5000);

        Recording recording;
        const QByteArray bytes = TestSupport::readFile(raw);
        const auto *pcm = reinterpret_cast<const qint16 *>(bytes.constData());
        for (qsizetype i = 0; i < bytes.size() / 2; ++i)
            recording.samples.push_back(pcm[i] / 32768.0f);
        return recording;
    }

    TestSupport::ScratchDir scratch;
};

TEST_F(AudioPlayback, ToneReachesTheSinkAtItsPitchAndSpeed)
{
    for (const QString &path : {wavTone(), cafTone()}) {
        SCOPED_TRACE(path.toStdString());
        const Recording normal = playAndRecord(path, 0);
        EXPECT_GT(normal.rms(), 0.05);
        EXPECT_NEAR(normal.peakFrequency(), toneHz, toneHz * 0.02);
        const double span = normal.soundingSpan();
        EXPECT_NEAR(span, toneSeconds, toneSeconds * 0.1);

        const Recording fast = playAndRecord(path, 2);
        ASSERT_GT(span, 0);
        EXPECT_NEAR(fast.soundingSpan() / span, 0.5, 0.05);
    }
}

TEST_F(AudioPlayback, UnreadableFilesAreReportedAndLogged)
{
    const QString garbage = scratch.file(QStringLiteral("garbage.wav"));
    QByteArray noise(8192, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919) % 251);
    TestSupport::writeFile(garbage, noise);
    const QString truncated = scratch.file(QStringLiteral("truncated.wav"));
    TestSupport::writeFile(truncated, TestSupport::readFile(wavTone()).left(20));

    for (const QString &path : {garbage, truncated}) {
        SCOPED_TRACE(path.toStdString());
        loggedLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        AudioPlayerModel model;
        model.load(path);
        const bool answered =
            TestSupport::waitUntil([&] { return model.errorText().has_value(); }, 5000);
        qInstallMessageHandler(previous);
        ASSERT_TRUE(answered);
        EXPECT_EQ(*model.errorText(), QStringLiteral("Nie udało się otworzyć nagrania."));
        EXPECT_FALSE(model.isLoaded());
        EXPECT_TRUE(std::any_of(loggedLines.begin(), loggedLines.end(), [](const QString &line) {
            return line.startsWith(QLatin1String("Audio player load failed: "));
        })) << loggedLines.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
