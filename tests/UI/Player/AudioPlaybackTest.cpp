// The player on the test sound server: what reaches the null sink's
// monitor is recorded and checked for the tone, its length, its pitch, its
// channels and where a seek lands.
#include "UI/Main/Player/AudioPlayerModel.h"

#include "Meetings/Audio/TrackFileWriter.h"

#include <QFile>
#include <QProcess>

#include <functional>

#include "UI/Player/PlayThrough.h"
#include "support/SinkRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace TestSupport;

// Expected lengths for the plain tone are worked out from this: the 3 s last 2 s at 1.5x and 1.5 s
// at 2x.
constexpr double toneSeconds = 3.0;
// Peak searches for this tone run from 800 to 1200 Hz and allow 2 %, so 980 to 1020 Hz passes.
// Speeding up by plain resampling would turn it into 1500 Hz at 1.5x and fail.
constexpr double toneHz = 1000.0;

// Global because a Qt message handler is a plain function pointer and can capture nothing. Cleared
// before each path, so lines from one file cannot pass for another's.
QStringList loggedLines;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedLines.append(message);
}

// Every core spinning, and the interface thread stalled for 120 ms every
// 150 ms, longer than the stream holds: a player fed from that thread, or
// one that waits for the decoder on it, goes short.
class BusyMachine
{
public:
    // Starts the load at once. The spinners run on their own threads, but the timer belongs to the
    // thread that builds the object, so the stall strikes only while that thread processes events.
    BusyMachine()
    {
        // hardware_concurrency() may return 0 when the count is unknown; the maximum then still
        // gives one spinner.
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            m_spinners.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
        m_stall.setInterval(150);
        QObject::connect(&m_stall, &QTimer::timeout, [] {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 120) {
            }
        });
        m_stall.start();
    }
    ~BusyMachine()
    {
        m_stall.stop();
        // The flag must be set before the joins, or they would wait for loops that never end.
        // Without the joins the vector would destroy joinable threads, which calls std::terminate.
        m_stop.store(true);
        for (std::thread &spinner : m_spinners)
            spinner.join();
    }
    BusyMachine(const BusyMachine &) = delete;
    BusyMachine &operator=(const BusyMachine &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_spinners;
    QTimer m_stall;
};

class AudioPlayback : public ::testing::Test
{
protected:
    static constexpr int monitorRate = 16000;

    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so the line after it
        // is reached only with a sound server.
        if (!PlayThrough::haveSoundServer())
            GTEST_SKIP() << "needs the test sound server (scripts/with-test-services)";
        PlayThrough::exitWithoutStaticDestruction();
    }

    // A tone written by sox: `tones` holds one frequency a channel.
    QString soxTone(const QString &name, int rate, const std::vector<double> &tones)
    {
        const QString path = scratch.file(name);
        // For {1000, 1500} at 48000 this becomes: sox -n -r 48000 -c 2 -b 16 path synth 3 sine
        // 1000 sine 1500 vol 0.5. The -n input is empty, synth makes the sound, and the channel
        // count comes from the size of the list.
        QStringList arguments{QStringLiteral("-n"),          QStringLiteral("-r"),
                              QString::number(rate),         QStringLiteral("-c"),
                              QString::number(tones.size()), QStringLiteral("-b"),
                              QStringLiteral("16"),          path,
                              QStringLiteral("synth"),       QString::number(toneSeconds)};
        for (const double hz : tones)
            arguments << QStringLiteral("sine") << QString::number(hz);
        arguments << QStringLiteral("vol") << QStringLiteral("0.5");
        EXPECT_EQ(QProcess::execute(QStringLiteral("sox"), arguments), 0);
        return path;
    }

    // As a meeting writes its tracks: 16 kHz mono.
    QString trackFile(const QString &name, const std::vector<float> &samples)
    {
        const QString path = scratch.file(name);
        TrackFileWriter writer(path);
        writer.append(samples);
        writer.close();
        return path;
    }

    static bool waitLoaded(AudioPlayerModel &model)
    {
        return waitUntil([&] { return model.isLoaded(); }, 10000);
    }

    // Plays from where the model stands to the end while `recorder` runs.
    static void playToTheEnd(AudioPlayerModel &model, SinkRecorder &recorder)
    {
        // The recording has to be running before the sound starts, or the first part of the tone
        // would be missed. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(recorder.waitForMore(0.2)) << "the monitor records nothing";
        model.togglePlayback();
        EXPECT_TRUE(model.isPlaying());
        EXPECT_TRUE(waitUntil([&] { return !model.isPlaying(); }, 20000));
        // The end shows the whole length twice.
        EXPECT_DOUBLE_EQ(model.currentTime(), model.duration());
        // The stream's last frames reach the monitor.
        EXPECT_TRUE(recorder.waitForMore(0.4));
    }

    // Plays `path` at the rate index, recorded at 16 kHz mono.
    std::vector<float> playAndRecord(const QString &path, int rateIndex)
    {
        AudioPlayerModel model;
        // Set before the load: with no player only the index moves, and the load then hands the
        // speed to the backend. Index 2 takes two steps, 1x to 1.5x to 2x.
        for (int i = 0; i < rateIndex; ++i)
            model.cycleRate();
        model.load(path);
        EXPECT_TRUE(waitLoaded(model)) << "the backend never answered";
        EXPECT_NEAR(model.duration(), toneSeconds, 0.05);
        SinkRecorder recorder(scratch.file(QStringLiteral("monitor.raw")), monitorRate, 1);
        playToTheEnd(model, recorder);
        return recorder.stop();
    }

    ScratchDir scratch;
};

TEST_F(AudioPlayback, AToneKeepsItsPitchAndLastsAsLongAsTheSpeedSays)
{
    const std::vector<QString> files{
        soxTone(QStringLiteral("tone48k.wav"), 48000, {toneHz}),
        trackFile(QStringLiteral("tone.caf"), PlayThrough::tone(toneSeconds, toneHz))};
    for (const QString &path : files) {
        for (int rateIndex = 0; rateIndex < 3; ++rateIndex) {
            const double rate = AudioPlayerModel::rates[size_t(rateIndex)];
            SCOPED_TRACE(path.toStdString() + " at " + std::to_string(rate));
            const std::vector<float> heard = playAndRecord(path, rateIndex);
            EXPECT_GT(Tone::rms(heard), 0.05);
            // The recording starts before playback does, so the search skips the silence up to the
            // first loud frame. A negative result means that nothing loud was found.
            const qint64 start = Tone::firstLoudFrame(heard, 1, 0);
            ASSERT_GE(start, 0);
            EXPECT_NEAR(Tone::peakFrequency(heard, monitorRate, 1, 0, start, 800, 1200), toneHz,
                        toneHz * 0.02);
            const double expected = toneSeconds / rate;
            // The sound's own length: a stream starved by a loaded machine
            // inserts silence, never sound.
            EXPECT_NEAR(Tone::loudSeconds(heard, monitorRate), expected, expected * 0.1);
        }
    }
}

TEST_F(AudioPlayback, NoGapAtAnySpeedWhileTheMachineAndTheInterfaceAreBusy)
{
    const QString path =
        trackFile(QStringLiteral("tone.caf"), PlayThrough::tone(toneSeconds, toneHz));
    for (int rateIndex = 0; rateIndex < 3; ++rateIndex) {
        const double rate = AudioPlayerModel::rates[size_t(rateIndex)];
        SCOPED_TRACE(rate);
        AudioPlayerModel model;
        for (int i = 0; i < rateIndex; ++i)
            model.cycleRate();
        model.load(path);
        ASSERT_TRUE(waitLoaded(model));
        SinkRecorder recorder(scratch.file(QStringLiteral("monitor.raw")), monitorRate, 1);
        {
            // The inner scope ends the spinners and the stall before the recording is stopped and
            // measured; the tail that playToTheEnd waits for is still recorded under load.
            const BusyMachine busy;
            playToTheEnd(model, recorder);
        }
        const std::vector<float> heard = recorder.stop();
        EXPECT_EQ(Tone::silentGaps(heard, monitorRate), 0);
        const double expected = toneSeconds / rate;
        EXPECT_NEAR(Tone::loudSeconds(heard, monitorRate), expected, expected * 0.1);
    }
}

// The steps of playToTheEnd are written out here because the stream's format has to be read
// between the start and the end of playback.
TEST_F(AudioPlayback, A48kStereoFileReachesTheSinkAs48kStereoWithItsTwoChannels)
{
    constexpr int rate = 48000;
    const QString path = soxTone(QStringLiteral("stereo.wav"), rate, {1000, 1500});
    AudioPlayerModel model;
    model.load(path);
    ASSERT_TRUE(waitLoaded(model));
    SinkRecorder recorder(scratch.file(QStringLiteral("monitor.raw")), rate, 2);
    ASSERT_TRUE(recorder.waitForMore(0.2));
    model.togglePlayback();
    std::optional<QString> streamFormat;
    // Assigns and tests in one go: the stream may not exist right after play, so it asks until a
    // format comes back and keeps that one for the check below.
    EXPECT_TRUE(waitUntil([&] { return (streamFormat = ownStreamFormat()).has_value(); }, 10000));
    EXPECT_TRUE(streamFormat && streamFormat->endsWith(QStringLiteral("2ch 48000Hz")))
        << streamFormat.value_or(QStringLiteral("no stream")).toStdString();
    EXPECT_TRUE(waitUntil([&] { return !model.isPlaying(); }, 20000));
    EXPECT_TRUE(recorder.waitForMore(0.4));
    const std::vector<float> heard = recorder.stop();

    const struct
    {
        int channel;
        double hz;
    } channels[] = {{0, 1000}, {1, 1500}};
    for (const auto &expected : channels) {
        SCOPED_TRACE(expected.channel);
        const qint64 start = Tone::firstLoudFrame(heard, 2, expected.channel);
        ASSERT_GE(start, 0);
        // The band holds both tones, so swapped channels show up as the wrong peak. The 2 % allow
        // 20 Hz on the first channel and 30 Hz on the second.
        EXPECT_NEAR(Tone::peakFrequency(heard, rate, 2, expected.channel, start, 700, 1800),
                    expected.hz, expected.hz * 0.02);
        EXPECT_NEAR(Tone::loudSeconds(heard, rate, 2, expected.channel), toneSeconds,
                    toneSeconds * 0.1);
    }
}

TEST_F(AudioPlayback, AfterASeekWhilePausedTheFirstSoundIsFromTheNewPlace)
{
    // A low tone, a pause, then a high marker at 4 s.
    std::vector<float> samples = PlayThrough::tone(3.5, 600);
    // Pads 56000 samples to 64000, which is 0.5 s of silence up to the 4 s mark at 16 kHz.
    samples.resize(size_t(4.0 * 16000), 0.0f);
    const std::vector<float> marker = PlayThrough::tone(1.0, 1500);
    samples.insert(samples.end(), marker.begin(), marker.end());
    // One more second of silence after the marker, from 80000 to 96000 samples, so the file is 6 s
    // long and the sound ends before playback does.
    samples.resize(size_t(6.0 * 16000), 0.0f);
    const QString path = trackFile(QStringLiteral("marker.caf"), samples);

    AudioPlayerModel model;
    model.load(path);
    ASSERT_TRUE(waitLoaded(model));
    // The stream fills with the low tone, then pauses.
    model.togglePlayback();
    ASSERT_TRUE(waitUntil([&] { return model.currentTime() > 0.5; }, 10000));
    model.togglePlayback();
    ASSERT_FALSE(model.isPlaying());
    model.seek(4.0 / model.duration());
    EXPECT_NEAR(model.currentTime(), 4.0, 0.01);

    // Starts only after the pause, so the low tone played before is not on it. Any 600 Hz in this
    // recording would be left over in the stream from before the seek.
    SinkRecorder recorder(scratch.file(QStringLiteral("monitor.raw")), monitorRate, 1);
    playToTheEnd(model, recorder);
    const std::vector<float> heard = recorder.stop();
    const qint64 start = Tone::firstLoudFrame(heard, 1, 0);
    ASSERT_GE(start, 0);
    // Only the marker's one second sounds, and it sounds first.
    EXPECT_NEAR(Tone::peakFrequency(heard, monitorRate, 1, 0, start, 400, 1800), 1500, 30);
    EXPECT_NEAR(Tone::loudSeconds(heard, monitorRate), 1.0, 0.1);
}

TEST_F(AudioPlayback, SeeksWhilePlayingGoOnFromTheNewPlace)
{
    // As a drag does: several seeks in a row while the sound plays.
    std::vector<float> samples = PlayThrough::tone(3.5, 600);
    samples.resize(size_t(4.0 * 16000), 0.0f);
    const std::vector<float> marker = PlayThrough::tone(1.0, 1500);
    samples.insert(samples.end(), marker.begin(), marker.end());
    const QString path = trackFile(QStringLiteral("drag.caf"), samples);

    AudioPlayerModel model;
    model.load(path);
    ASSERT_TRUE(waitLoaded(model));
    SinkRecorder recorder(scratch.file(QStringLiteral("monitor.raw")), monitorRate, 1);
    ASSERT_TRUE(recorder.waitForMore(0.2));
    model.togglePlayback();
    ASSERT_TRUE(waitUntil([&] { return model.currentTime() > 0.3; }, 10000));
    // Taken right before the seeks, as it sets the expected length. With 0.32 s played, the low
    // tone, the 1 s marker and 0.05 s for the buffer make 1.37 s, accepted from 1.22 to 1.52.
    const double played = model.currentTime();
    // No wait stands between the seeks, so the places at 1 and 2 s, which lie in the low tone, get
    // next to no time to sound. The last one lands in the silence, 0.2 s before the marker.
    for (const double to : {1.0, 2.0, 3.8})
        model.seek(to / model.duration());
    EXPECT_TRUE(model.isPlaying());
    ASSERT_TRUE(waitUntil([&] { return !model.isPlaying(); }, 20000));
    EXPECT_DOUBLE_EQ(model.currentTime(), model.duration());
    EXPECT_TRUE(recorder.waitForMore(0.4));
    const std::vector<float> heard = recorder.stop();
    // The low tone up to the seeks, then the marker whole, and nothing else.
    const qint64 first = Tone::firstLoudFrame(heard, 1, 0);
    const qint64 last = Tone::lastLoudFrame(heard, 1, 0);
    ASSERT_GE(first, 0);
    // A fifth of a second is 3200 frames. One slice below starts at the first loud frame and one
    // ends at the last, so this distance keeps both inside the recording.
    ASSERT_GT(last, first + monitorRate / 5);
    const auto fifth = [&](qint64 from) {
        return std::vector<float>(heard.begin() + qptrdiff(from),
                                  heard.begin() + qptrdiff(from + monitorRate / 5));
    };
    EXPECT_NEAR(Tone::peakFrequency(fifth(first), monitorRate, 1, 0, 0, 400, 1800), 600, 15);
    EXPECT_NEAR(Tone::peakFrequency(fifth(last - monitorRate / 5), monitorRate, 1, 0, 0, 400, 1800),
                1500, 30);
    // What the stream held when the seeks came is heard too, at most its
    // buffer.
    EXPECT_NEAR(Tone::loudSeconds(heard, monitorRate), played + 1.0 + 0.05, 0.15);
}

TEST_F(AudioPlayback, ASeekToTheEndEndsPlaybackAndPlayThenStartsOver)
{
    const QString path =
        trackFile(QStringLiteral("tone.caf"), PlayThrough::tone(toneSeconds, toneHz));
    // 1.0 is the end itself; 0.999 of 3 s is 2.997 s, where 3 ms are left to play. Both must end
    // in the same state.
    for (const double near : {1.0, 0.999}) {
        SCOPED_TRACE(near);
        AudioPlayerModel model;
        model.load(path);
        ASSERT_TRUE(waitLoaded(model));
        model.togglePlayback();
        ASSERT_TRUE(waitUntil([&] { return model.currentTime() > 0.2; }, 10000));
        model.seek(near);
        ASSERT_TRUE(waitUntil([&] { return !model.isPlaying(); }, 10000));
        EXPECT_DOUBLE_EQ(model.currentTime(), model.duration());
        // Within 0.05 s of the end, pressing play goes back to 0 first. The upper bound of 2 s
        // below tells such a start from a position left at 3 s.
        model.togglePlayback();
        EXPECT_TRUE(model.isPlaying());
        // From the start again, not stuck at the end.
        EXPECT_TRUE(waitUntil(
            [&] { return model.currentTime() > 0.3 && model.currentTime() < 2.0; }, 10000));
        EXPECT_TRUE(model.isPlaying());
    }
}

TEST_F(AudioPlayback, PausesAndSpeedChangesInTheMiddleGoOnFromWhereTheSoundWas)
{
    const QString path =
        trackFile(QStringLiteral("tone.caf"), PlayThrough::tone(toneSeconds, toneHz));
    // The sound before the act counts in full and only the rest is divided by the new speed: 1 + 2
    // / 1.5 is 2.33 s, 1 + 2 / 2 is 2 s.
    const struct
    {
        const char *what;
        std::function<void(AudioPlayerModel &, SinkRecorder &)> act;
        // Of the tone's 3 s, 1 s plays before the act.
        double loudSeconds;
    } cases[] = {
        {"pause and play",
         [](AudioPlayerModel &model, SinkRecorder &recorder) {
             model.togglePlayback();
             // The pause takes at least 0.5 s of the recording, but it is silent and adds nothing
             // to the loud seconds, which stay at 3.
             EXPECT_TRUE(recorder.waitForMore(0.5));
             model.togglePlayback();
         },
         toneSeconds},
        {"to 1.5x", [](AudioPlayerModel &model, SinkRecorder &) { model.cycleRate(); },
         1 + 2 / 1.5},
        {"to 2x",
         [](AudioPlayerModel &model, SinkRecorder &) {
             model.cycleRate();
             model.cycleRate();
         },
         1 + 2 / 2.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AudioPlayerModel model;
        model.load(path);
        ASSERT_TRUE(waitLoaded(model));
        SinkRecorder recorder(scratch.file(QStringLiteral("monitor.raw")), monitorRate, 1);
        ASSERT_TRUE(recorder.waitForMore(0.2));
        model.togglePlayback();
        ASSERT_TRUE(waitUntil([&] { return model.currentTime() >= 1.0; }, 10000));
        c.act(model, recorder);
        ASSERT_TRUE(waitUntil([&] { return !model.isPlaying(); }, 20000));
        EXPECT_DOUBLE_EQ(model.currentTime(), model.duration());
        EXPECT_TRUE(recorder.waitForMore(0.4));
        const std::vector<float> heard = recorder.stop();
        EXPECT_NEAR(Tone::loudSeconds(heard, monitorRate), c.loudSeconds, c.loudSeconds * 0.1);
        const qint64 start = Tone::firstLoudFrame(heard, 1, 0);
        ASSERT_GE(start, 0);
        // Measured from 1.5 s after the first sound, so behind the act at about 1 s. In the
        // shortest case, 2 s of sound, half a second is left to measure.
        EXPECT_NEAR(Tone::peakFrequency(heard, monitorRate, 1, 0, start + qint64(1.5 * monitorRate),
                                        800, 1200),
                    toneHz, toneHz * 0.02);
    }
}

TEST_F(AudioPlayback, UnreadableFilesAreReportedAndLogged)
{
    const QString garbage = scratch.file(QStringLiteral("garbage.wav"));
    QByteArray noise(8192, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919) % 251);
    writeFile(garbage, noise);
    const QString truncated = scratch.file(QStringLiteral("truncated.wav"));
    // 20 bytes end inside the header of the WAV, before any sample.
    writeFile(truncated, readFile(soxTone(QStringLiteral("whole.wav"), 48000, {toneHz})).left(20));
    // Nobody ever writes into it: a reader that opened it would wait for good.
    const QString pipe = scratch.file(QStringLiteral("pipe.wav"));
    // Asserted, since without the pipe the path would just be a missing file and the case would
    // prove nothing about pipes.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    for (const QString &path : {garbage, truncated, pipe}) {
        SCOPED_TRACE(path.toStdString());
        loggedLines.clear();
        // Installed only around the load. It is put back before the first ASSERT, because a return
        // from there would leave collect in place for the tests that follow.
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        AudioPlayerModel model;
        model.load(path);
        const bool answered = waitUntil([&] { return model.errorText().has_value(); }, 10000);
        qInstallMessageHandler(previous);
        ASSERT_TRUE(answered);
        EXPECT_EQ(*model.errorText(), QStringLiteral("Nie udało się otworzyć nagrania."));
        EXPECT_FALSE(model.isLoaded());
        EXPECT_FALSE(model.isBuffering());
        EXPECT_TRUE(std::any_of(loggedLines.begin(), loggedLines.end(), [](const QString &line) {
            return line.startsWith(QLatin1String("Audio player load failed: "));
        })) << loggedLines.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
