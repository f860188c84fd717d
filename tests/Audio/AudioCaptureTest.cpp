/*
 * Records from virtual sources on a test sound server and checks the samples, the level meter and
 * the finished WAV file. Synthesised speech is fed into the source while a take runs, and the file
 * is then measured with soxi instead of the code under test. A take goes from start() to stop(),
 * which yields its duration, or to an abort, which deletes the file; prepare() may bind the device
 * beforehand. Further tests cover a missing device, one that disappears, and files that cannot be
 * created or fully written.
 */
#include "Audio/AudioCapture.h"
#include "Audio/AudioCaptureError.h"
#include "Audio/LevelMeter.h"
#include "Audio/SampleBuffer.h"
#include "Platform/Audio/PulseAudioServer.h"

#include "AudioTestSupport.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QFile>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/resource.h>

using namespace AudioTestSupport;

namespace {

constexpr auto mic = "velmora_mic";

class AudioCaptureTest : public ::testing::Test
{
protected:
    // A skip here also skips the test body, so the tests never run with the null server and
    // capture left behind.
    void SetUp() override
    {
        if (!haveTestServices())
            GTEST_SKIP() << "needs scripts/with-test-services";
        server = PulseAudioServer::shared();
        // The capture shares this meter, which is how a test sees the level of a running take.
        capture = std::make_unique<AudioCapture>(meter, server);
    }

    // Highest level the meter shows while `done` does not hold yet.
    float watchLevelUntil(const std::function<bool()> &done, int timeoutMs = 20000)
    {
        // The level is read before the condition on each turn, so the last turn counts too. A
        // timeout is not reported here: the caller gets the highest level so far and its own
        // checks must fail.
        float highest = 0;
        TestSupport::waitUntil(
            [&] {
                highest = std::max(highest, meter->read(systemUptimeSeconds()));
                return done();
            },
            timeoutMs);
        return highest;
    }

    std::shared_ptr<LevelMeter> meter = std::make_shared<LevelMeter>();
    std::shared_ptr<AudioServer> server;
    std::unique_ptr<AudioCapture> capture;
    TestSupport::ScratchDir dir;
};

// If a soxi call fails, its field keeps an empty text or -1 seconds, which matches no expected
// value.
struct SoxInfo
{
    QString rate, channels, bits;
    double seconds = -1;
};

SoxInfo soxInfo(const QString &path)
{
    SoxInfo info;
    QByteArray out;
    if (run("soxi", {"-r", path}, &out))
        info.rate = QString::fromUtf8(out).trimmed();
    if (run("soxi", {"-c", path}, &out))
        info.channels = QString::fromUtf8(out).trimmed();
    if (run("soxi", {"-b", path}, &out))
        info.bits = QString::fromUtf8(out).trimmed();
    if (run("soxi", {"-D", path}, &out))
        info.seconds = QString::fromUtf8(out).trimmed().toDouble();
    return info;
}

TEST_F(AudioCaptureTest, RecordsSpeechFromTheMicrophone)
{
    const QByteArray speech = speechPcm("Dzień dobry, to jest próba nagrania mowy.");
    ASSERT_GT(speech.size(), 16000);
    // Samples are 16-bit, two bytes each. At 16000 Hz, 32000 bytes would be 16000 samples, or one
    // second.
    const size_t speechSamples = size_t(speech.size()) / 2;

    TestAwait::run(capture->prepare(mic));
    auto buffer = std::make_shared<SampleBuffer>(960000);
    const QString file = dir.file("take.wav");
    TestAwait::run(capture->start(mic, file, buffer));
    // Read before the feeder starts, so it shows the level of a take that has heard no speech yet.
    const float levelBefore = meter->read(systemUptimeSeconds());

    MicFeeder feeder(speech);
    // Waits for samples, not for the clock, so a slow machine only makes the test longer. Silence
    // before the speech counts as samples too.
    const float highest = watchLevelUntil([&] { return buffer->count() >= speechSamples; });
    feeder.wait();
    const double duration = TestAwait::run(capture->stop());

    EXPECT_LT(levelBefore, 0.1f);
    EXPECT_GT(highest, 0.4f) << "the level meter did not rise while speech played";
    // The duration has to follow from the samples kept: 24000 of them give 1.5 seconds.
    EXPECT_NEAR(duration, double(buffer->count()) / 16000, 0.001);
    EXPECT_GE(duration + 0.05, double(speechSamples) / 16000);
    EXPECT_GT(rms(buffer->snapshot()), 0.02) << "the take holds silence";

    const SoxInfo info = soxInfo(file);
    EXPECT_EQ(info.rate, "16000");
    EXPECT_EQ(info.channels, "1");
    EXPECT_EQ(info.bits, "16");
    EXPECT_NEAR(info.seconds, duration, 0.05);
    // A level that was merely fading would not do: the reading must be exactly zero.
    EXPECT_EQ(meter->read(systemUptimeSeconds() + 1), 0.0f) << "the meter is reset after a take";
}

TEST_F(AudioCaptureTest, PausedSamplesAreDroppedWhileTheMeterMoves)
{
    const QByteArray speech = speechPcm("Pauza w nagraniu.");
    auto buffer = std::make_shared<SampleBuffer>();
    const QString file = dir.file("paused.wav");
    TestAwait::run(capture->start(mic, file, buffer));
    // Paused before any speech is fed, so none of it may reach the buffer.
    capture->setPaused(true);
    const size_t atPause = buffer->count();

    MicFeeder feeder(speech);
    // The sample count stands still during a pause, so the wait depends on the meter instead.
    const float highest =
        watchLevelUntil([&] { return meter->read(systemUptimeSeconds()) > 0.4f; });
    feeder.wait();
    // Taken after the speech has ended but before the pause is lifted, since samples are kept
    // again from then on.
    const size_t afterSpeech = buffer->count();
    capture->setPaused(false);
    const double duration = TestAwait::run(capture->stop());

    EXPECT_GT(highest, 0.4f);
    EXPECT_EQ(afterSpeech, atPause);
    EXPECT_NEAR(duration, double(buffer->count()) / 16000, 0.001);
    EXPECT_LT(duration, double(speech.size()) / 2 / 16000);
    EXPECT_NEAR(soxInfo(file).seconds, duration, 0.05);
}

TEST_F(AudioCaptureTest, StopOrAbortWithoutATakeTouchesNothing)
{
    const QString bystander = dir.file("bystander.wav");
    TestSupport::writeFile(bystander, "x");
    // With no take active, stop() returns a duration of 0 instead of throwing. Both forms of abort
    // must be harmless as well.
    EXPECT_EQ(TestAwait::run(capture->stop()), 0.0);
    TestAwait::run(capture->abort());
    capture->abortSynchronously();
    EXPECT_TRUE(QFile::exists(bystander));
}

TEST_F(AudioCaptureTest, AbortDeletesTheTakeFile)
{
    const QString file = dir.file("aborted.wav");
    TestAwait::run(capture->start(mic, file, std::make_shared<SampleBuffer>()));
    // The file exists as soon as start() completes, so its absence later is the work of abort().
    ASSERT_TRUE(QFile::exists(file));
    TestAwait::run(capture->abort());
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(AudioCaptureTest, FileThatCannotBeCreatedFailsTheStart)
{
    const QString file = dir.file("missing-folder-is-a-file/take.wav");
    // A regular file stands where the folder should be, so creating the take below it fails
    // whatever the user's rights.
    TestSupport::writeFile(dir.file("missing-folder-is-a-file"), "not a folder");
    try {
        TestAwait::run(capture->start(mic, file, std::make_shared<SampleBuffer>()));
        FAIL() << "started";
    } catch (const AudioCaptureError &e) {
        EXPECT_EQ(e.kind(), AudioCaptureError::Kind::FileCreation);
        EXPECT_TRUE(e.message().startsWith("Nie udało się utworzyć pliku nagrania: "));
    }
    EXPECT_EQ(TestAwait::run(capture->stop()), 0.0) << "no take is active";
    // The engine stays bound: the next take works.
    TestAwait::run(capture->start(mic, dir.file("ok.wav"), std::make_shared<SampleBuffer>()));
    TestAwait::run(capture->stop());
    EXPECT_TRUE(QFile::exists(dir.file("ok.wav")));
}

// Kept outside the fixture because a Qt message handler is a plain function and cannot capture a
// test object.
QStringList logLines;
void collectLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logLines.append(message);
}

TEST_F(AudioCaptureTest, StaysBoundToThePreparedDevice)
{
    VirtualSource other("velmora_capture_other");
    ASSERT_TRUE(other.isLoaded());
    logLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectLog);
    TestAwait::run(capture->prepare(mic));
    // Repeating prepare() and then starting on the same source must reuse the binding. These three
    // calls give one configuration line, and the switch to the other source gives the second.
    TestAwait::run(capture->prepare(mic));
    TestAwait::run(capture->start(mic, dir.file("warm.wav"), std::make_shared<SampleBuffer>()));
    TestAwait::run(capture->stop());
    TestAwait::run(capture->start("velmora_capture_other", dir.file("other.wav"),
                                  std::make_shared<SampleBuffer>()));
    TestAwait::run(capture->stop());
    // Put back before the first ASSERT that follows the takes, so a failed count cannot leave the
    // collector installed for later tests.
    qInstallMessageHandler(previous);
    const QStringList configured = logLines.filter("Capture engine configured");
    ASSERT_EQ(configured.size(), 2) << logLines.join('\n').toStdString();
    EXPECT_TRUE(configured[0].contains("velmora_mic, 16000 Hz, 1 ch"));
    // The null source is stereo 44.1 kHz: converted like any device.
    EXPECT_TRUE(configured[1].contains("velmora_capture_other, 44100 Hz, 2 ch"));
    // The bound format describes the device, not the take, which is why it has two channels.
    EXPECT_EQ(capture->boundFormat()->channels, 2);
}

TEST_F(AudioCaptureTest, UnknownDeviceIsADeviceSelectionError)
{
    try {
        TestAwait::run(capture->prepare("no_such_source"));
        FAIL() << "prepared";
    } catch (const AudioCaptureError &e) {
        EXPECT_EQ(e.kind(), AudioCaptureError::Kind::DeviceSelection);
    }
}

TEST_F(AudioCaptureTest, RemovedDeviceReportsDeathOncePerTake)
{
    VirtualSource source("velmora_capture_extra");
    ASSERT_TRUE(source.isLoaded());
    // Atomic, so the callback may count from another thread while the test polls.
    std::atomic<int> deaths = 0;
    capture->setOnDeviceDied([&] { ++deaths; });
    TestAwait::run(capture->start("velmora_capture_extra", dir.file("died.wav"),
                                  std::make_shared<SampleBuffer>()));
    // The source vanishes in the middle of a take, and the report has to arrive without any call
    // to the capture.
    source.unload();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return deaths > 0; }, 10000));
    TestAwait::run(capture->stop());
    // Checked after stop(), so a second report for the same take up to that point would show.
    EXPECT_EQ(deaths, 1);
    // Unlike a failed write, a lost device does not cost the user the take: what was recorded is
    // kept.
    EXPECT_TRUE(QFile::exists(dir.file("died.wav")));
    // The dead stream was dropped: a take on the microphone binds afresh.
    TestAwait::run(capture->start(mic, dir.file("next.wav"), std::make_shared<SampleBuffer>()));
    TestAwait::run(capture->stop());
    EXPECT_EQ(deaths, 1);
}

// Writes beyond a small file-size limit fail as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default this signal ends the process. Once it is ignored, a write past the limit
        // returns an error that the capture can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without extra rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    // A copy would restore the limit a second time, at the end of its own life.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
};

TEST_F(AudioCaptureTest, FailedWriteEndsTheTakeWithAnError)
{
    std::atomic<int> failures = 0;
    capture->setOnTakeFailed([&] { ++failures; });
    const QString file = dir.file("full.wav");
    auto buffer = std::make_shared<SampleBuffer>();
    // Made before the limit, which the synthesiser would inherit.
    const QByteArray speech = speechPcm("Dysk jest pełny.");
    {
        // At two bytes a sample, 4096 bytes hold at most 2048 samples, or 0.128 seconds at 16000
        // Hz, so the speech soon runs past it. The block lifts the limit again even when the
        // ASSERT inside returns early.
        FileSizeLimit limit(4096);
        TestAwait::run(capture->start(mic, file, buffer));
        MicFeeder feeder(speech);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return failures > 0; }, 20000));
        feeder.wait();
    }
    try {
        // The callback has already announced the failure, but stop() must still throw, so that a
        // caller waiting for a duration does not take the recording for complete.
        TestAwait::run(capture->stop());
        FAIL() << "a damaged take was saved as whole";
    } catch (const AudioCaptureError &e) {
        EXPECT_EQ(e.kind(), AudioCaptureError::Kind::FileWrite);
        EXPECT_TRUE(e.message().startsWith("Nie udało się zapisać nagrania: "));
    }
    EXPECT_EQ(failures, 1);
    // The partial file is removed, so no damaged recording is left behind.
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
