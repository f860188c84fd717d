// Meeting recording against the private sound server of the test services:
// a null output sink and a microphone fed from a FIFO.
#include "AudioTestSupport.h"

#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Audio/MeetingMicCapture.h"
#include "Meetings/Audio/SystemAudioCheck.h"
#include "Meetings/Audio/SystemAudioTap.h"
#include "Meetings/MeetingRecorder.h"
#include "Platform/Audio/PulseAudioServer.h"
#include "support/Await.h"
#include "support/ProcessRunner.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"

#include "support/LogCapture.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <mutex>
#include <thread>

using namespace AudioTestSupport;
using namespace std::chrono_literals;

namespace {

// Wall clock, so that it can be subtracted from the recorder's startedAt.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Expects a mono file: the buffer has one float per frame. An unreadable file gives an empty
// vector, which the length and onset checks then reject.
std::vector<float> readTrack(const QString &path, SF_INFO *info = nullptr)
{
    SF_INFO local{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &local);
    if (!file)
        return {};
    std::vector<float> samples(size_t(local.frames));
    sf_readf_float(file, samples.data(), local.frames);
    sf_close(file);
    if (info)
        *info = local;
    return samples;
}

// The first time (s) after `from` at which 20 ms windows carry sound.
std::optional<double> onsetAfter(const std::vector<float> &samples, double from,
                                 double threshold = 0.02)
{
    const size_t window = 320;
    // Steps by 320 samples, 20 ms at 16 kHz, and ignores an incomplete last window. The answer is
    // the start of the loud window: from 0.5 s the search begins at sample 8000, and a first loud
    // window at 8320 gives 0.52.
    for (size_t at = size_t(std::max(0.0, from) * 16000); at + window <= samples.size();
         at += window) {
        const std::vector<float> part(samples.begin() + std::ptrdiff_t(at),
                                      samples.begin() + std::ptrdiff_t(at + window));
        if (rms(part) > threshold)
            return double(at) / 16000;
    }
    return std::nullopt;
}

// `sox --i` of a file: rate, channels, bits.
QString soxInfo(const QString &path, const char *flag)
{
    QByteArray out;
    if (!run("sox", {"--i", flag, path}, &out))
        return {};
    return QString::fromUtf8(out).trimmed();
}

// 48 kHz stereo on purpose unlike the 16 kHz mono expected of the tracks, so the sound has to be
// converted on its way into them.
QString makeTone(const QString &folder, double seconds)
{
    const QString path = folder + "/tone.wav";
    run("sox", {"-n", "-r", "48000", "-c", "2", path, "synth", QString::number(seconds), "sine",
                "440", "vol", "0.5"});
    return path;
}

// Writes the microphone FIFO in real time from a script of speech and
// silence, noting when each phrase began to be written.
class PacedMic
{
public:
    PacedMic(std::vector<QByteArray> parts)
        : m_thread([this, parts = std::move(parts)] { write(parts); })
    {}
    // The thread uses this object's members, so it must have ended before they go.
    ~PacedMic()
    {
        m_stop = true;
        m_thread.join();
    }
    // Returns a copy taken under the lock, since the writer may still be adding to the list. The
    // entries follow the order of the parts.
    std::vector<qint64> startedAt()
    {
        std::lock_guard guard(m_lock);
        return m_started;
    }
    // Sets the flag without waiting; the thread is joined in the destructor.
    void stop() { m_stop = true; }

private:
    void write(const std::vector<QByteArray> &parts)
    {
        TestSupport::TestMicrophone fifo;
        if (!fifo.isOpen())
            return;
        const auto begin = std::chrono::steady_clock::now();
        qint64 bytes = 0;
        for (const QByteArray &part : parts) {
            {
                std::lock_guard guard(m_lock);
                // Taken before the first byte of the part, silence included. A test adds the
                // phrase's own lead to get the moment it becomes audible.
                m_started.push_back(nowMs());
            }
            // 1600 bytes are 800 samples of 16 bits, or 50 ms. The last chunk of a part may be
            // shorter and is counted by its real size: 4000 bytes go out as 1600, 1600 and 800.
            for (qsizetype offset = 0; offset < part.size() && !m_stop; offset += 1600) {
                if (!fifo.write(part.mid(offset, 1600), std::chrono::seconds(30)))
                    return;
                bytes += std::min<qsizetype>(1600, part.size() - offset);
                // Paced by the bytes written: 32,000 per second.
                std::this_thread::sleep_until(begin +
                                              std::chrono::microseconds(bytes * 1000000 / 32000));
            }
        }
        // Silence until told to stop, so the source keeps delivering.
        const QByteArray quiet(1600, '\0');
        while (!m_stop) {
            fifo.write(quiet, std::chrono::milliseconds(0));
            // Counted whatever became of the write, so the loop keeps its 50 ms step even when the
            // pipe takes nothing.
            bytes += 1600;
            std::this_thread::sleep_until(begin +
                                          std::chrono::microseconds(bytes * 1000000 / 32000));
        }
    }

    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<qint64> m_started;
    // Declared last because the thread starts in the constructor: the flag, the lock and the list
    // it uses must exist by then.
    std::thread m_thread;
};

QByteArray silencePcm(double seconds)
{
    // Rounds to whole samples before doubling, so the byte count is even and the parts after it
    // stay aligned. 0.5 s gives 8000 samples, 16,000 bytes.
    return QByteArray(qsizetype(seconds * 16000) * 2, '\0');
}

} // namespace

// Records real meetings with the sound server of the test services and a store in a scratch
// folder. A test builds its recorder with makeRecorder, feeds the microphone through PacedMic and
// the output through paplay, then stops the recorder and compares the track files with wall clock
// times noted along the way.
class MeetingAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping returns from here with server and database still null. The test body is then
        // not run, but TearDown is.
        if (!haveTestServices())
            GTEST_SKIP() << "needs scripts/with-test-services";
        server = std::make_shared<PulseAudioServer>();
        database = std::make_shared<Database>(Store::openContainer(dir.file("Velmora.store")));
        // Tests here move the defaults to other devices, so both are set again before and after
        // each one.
        run("pactl", {"set-default-sink", "velmora_null"});
        run("pactl", {"set-default-source", "velmora_mic"});
    }
    void TearDown() override
    {
        // The recorder goes first, so that it is no longer there to follow the defaults being put
        // back. It is null when the test was skipped or did not make one.
        recorder.reset();
        run("pactl", {"set-default-sink", "velmora_null"});
        run("pactl", {"set-default-source", "velmora_mic"});
    }
    // Replaces an earlier recorder. The environment's functions hold a pointer to the fixture, so
    // the recorder must not outlive it.
    MeetingRecorder &makeRecorder()
    {
        auto processes = server->processes();
        MeetingEnvironment env;
        env.makeMic = [this] { return std::make_unique<MeetingMicCapture>(server, false); };
        env.makeSystem = [this] { return std::make_unique<SystemAudioTap>(server); };
        env.database = database;
        env.trackURL = [this](QUuid id, MeetingTrack track) { return track_(id, track); };
        env.expectingSystemAudio = [processes] { return processes->anyOtherProcessPlaying(); };
        // Answers yes whatever is installed on the machine.
        env.speechModelReady = [] { return true; };
        recorder = std::make_unique<MeetingRecorder>(env);
        return *recorder;
    }
    // The crash tests use this path for files written by the child process, so it has to match the
    // layout used there.
    QString track_(const QUuid &id, MeetingTrack track) const
    {
        return dir.file("Meetings/" + id.toString(QUuid::WithoutBraces) +
                        (track == MeetingTrack::me ? "/me.caf" : "/them.caf"));
    }
    // Waits until some other program plays; the moment it began, in ms.
    qint64 waitForPlayback()
    {
        auto processes = server->processes();
        // The result is not looked at: if nothing plays within 10 s the current time is returned
        // all the same, and the checks that follow have to notice.
        TestSupport::waitUntil([&] { return processes->anyOtherProcessPlaying(); }, 10000);
        return nowMs();
    }

    TestSupport::ScratchDir dir;
    std::shared_ptr<PulseAudioServer> server;
    std::shared_ptr<Database> database;
    std::unique_ptr<MeetingRecorder> recorder;
};

TEST_F(MeetingAudioTest, BothTracksHoldTheMeetingOnItsClock)
{
    const QByteArray hello = speechPcm("dzień dobry wszystkim");
    const QByteArray second = speechPcm("zaczynamy spotkanie");
    ASSERT_FALSE(hello.isEmpty());
    // The silence at the head of the synthesized phrase. It is added later to the time the phrase
    // was written, because a track shows when sound starts, not when the part does.
    const double helloLead = *onsetAfter(floatsFromPcm16(hello), 0);
    const double secondLead = *onsetAfter(floatsFromPcm16(second), 0);
    const QString tone = makeTone(dir.path(), 1.0);

    // The writer begins once the meeting listens: a pipe that nobody reads
    // would hand the new stream its backlog at once.
    TestAwait::run(makeRecorder().start(QString("clock")));
    // The times are looked up by position below: 2 is the first phrase, 3 the pause after it, 4
    // the second phrase.
    PacedMic mic({silencePcm(0.5), silencePcm(1.0), hello, silencePcm(1.5), second});
    ASSERT_EQ(recorder->phase().kind, MeetingRecorder::Phase::Kind::recording);
    const QUuid id = recorder->phase().meetingID;
    // Zero of the meeting's clock; the expected times below are seconds after it.
    const qint64 start = recorder->phase().startedAt.toMSecsSinceEpoch();

    QTest::qWait(2500);
    QProcess player;
    // Calls play with short buffers; so does the tone.
    player.start("paplay", {"--latency-msec=40", tone});
    const qint64 toneAt = waitForPlayback();
    QTest::qWait(4500);
    TestAwait::run(recorder->stop());
    const double duration = TestAwait::run(database->meeting(id))->duration;
    mic.stop();
    player.waitForFinished(5000);

    for (const MeetingTrack track : {MeetingTrack::me, MeetingTrack::them}) {
        const QString path = track_(id, track);
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(soxInfo(path, "-r"), "16000");
        EXPECT_EQ(soxInfo(path, "-c"), "1");
        EXPECT_EQ(soxInfo(path, "-b"), "16");
        const auto samples = readTrack(path);
        // Both tracks must be as long as the stored meeting, including the one that was silent
        // most of the time, so silence has to be written and not left out.
        EXPECT_NEAR(double(samples.size()) / 16000, duration, 0.3);
    }
    const auto me = readTrack(track_(id, MeetingTrack::me));
    const std::vector<qint64> phrases = mic.startedAt();
    ASSERT_GE(phrases.size(), 5u);
    // If the phrase was written 1600 ms after the start and has a lead of 0.1 s, sound is expected
    // at 1.7 s.
    const double helloAt = double(phrases[2] - start) / 1000 + helloLead;
    const double secondAt = double(phrases[4] - start) / 1000 + secondLead;
    // A track without sound yields -1, which is too far from a time after the start to pass.
    EXPECT_NEAR(onsetAfter(me, 0).value_or(-1), helloAt, 0.25);
    // Begins 0.3 s into the pause, so the tail of the first phrase, which arrives a little late,
    // is not taken for the second.
    const double afterHello = double(phrases[3] - start) / 1000 + 0.3;
    EXPECT_NEAR(onsetAfter(me, afterHello).value_or(-1), secondAt, 0.25);
    const auto them = readTrack(track_(id, MeetingTrack::them));
    EXPECT_NEAR(onsetAfter(them, 0).value_or(-1), double(toneAt - start) / 1000, 0.25);
}

TEST_F(MeetingAudioTest, TheSystemTrackFollowsANewDefaultOutput)
{
    QByteArray module;
    // pactl prints the number of the loaded module; it is kept for unloading the sink at the end.
    ASSERT_TRUE(
        run("pactl", {"load-module", "module-null-sink", "sink_name=velmora_second"}, &module));
    const QString tone = makeTone(dir.path(), 4.0);
    TestAwait::run(makeRecorder().start(QString("moved")));
    PacedMic mic({silencePcm(0.2)});
    const QUuid id = recorder->phase().meetingID;
    const qint64 start = recorder->phase().startedAt.toMSecsSinceEpoch();
    QProcess player;
    // Plays into the second sink while the first is still the default. The tone can therefore only
    // show up in the track once the recorder has followed the switch.
    player.start("paplay", {"--latency-msec=40", "--device=velmora_second", tone});
    waitForPlayback();
    QTest::qWait(1000);
    run("pactl", {"set-default-sink", "velmora_second"});
    const qint64 switchedAt = nowMs();
    player.waitForFinished(10000);
    const qint64 toneEnd = nowMs();
    QTest::qWait(500);
    TestAwait::run(recorder->stop());
    mic.stop();
    run("pactl", {"unload-module", QString::fromUtf8(module).trimmed()});

    // Following the output is normal operation: it may leave neither an issue on the recorder nor
    // an interruption in the stored meeting.
    EXPECT_FALSE(recorder->systemAudioIssue());
    EXPECT_TRUE(TestAwait::run(database->meeting(id))->interruptions.isEmpty());
    const auto them = readTrack(track_(id, MeetingTrack::them));
    // The new output's monitor takes up to a second to deliver; that time
    // is filled with silence, so the track stays on the clock.
    const double from = double(switchedAt - start) / 1000 + 1.5;
    // The end is noted when the player exits, so 0.4 s are taken off to stay inside the tone. Of
    // its 4 s about 1 passes before the switch and 1.5 are allowed for the new monitor, which
    // leaves roughly 1.1 s to check.
    const double to = double(toneEnd - start) / 1000 - 0.4;
    ASSERT_LT(from, to);
    // Sound throughout: no 100 ms without it between the switch and the tone's end.
    for (double at = from; at + 0.1 < to; at += 0.1) {
        const std::vector<float> part(them.begin() + std::ptrdiff_t(at * 16000),
                                      them.begin() + std::ptrdiff_t((at + 0.1) * 16000));
        ASSERT_GT(rms(part), 0.05) << "silent at " << at << " s";
    }
    const double duration = TestAwait::run(database->meeting(id))->duration;
    EXPECT_NEAR(double(them.size()) / 16000, duration, 0.3);
}

TEST_F(MeetingAudioTest, TheMicrophoneSurvivesItsDeviceBeingReplaced)
{
    // Must exist before the recording starts, since the test waits for a log line.
    LogCapture log;
    auto first = std::make_unique<VirtualSource>("velmora_first");
    ASSERT_TRUE(first->isLoaded());
    run("pactl", {"set-default-source", "velmora_first"});
    TestAwait::run(makeRecorder().start(QString("replaced")));
    const QUuid id = recorder->phase().meetingID;
    QTest::qWait(1000);
    // Takes the device away in the middle of the recording and leaves no replacement for 2.5 s.
    first->unload();
    QTest::qWait(2500);
    VirtualSource replacement("velmora_replacement");
    run("pactl", {"set-default-source", "velmora_replacement"});
    // The track can only be judged once the microphone is running again, so the test waits for the
    // log line instead of a fixed time.
    ASSERT_TRUE(
        TestSupport::waitUntil([] { return LogCapture::count("Meeting mic resumed") > 0; }, 15000));
    QTest::qWait(1000);
    const qint64 start = recorder->phase().startedAt.toMSecsSinceEpoch();
    // The microphone stops a moment after the stop began.
    const double stopBegan = double(nowMs() - start) / 1000;
    TestAwait::run(recorder->stop());
    const double stopEnded = double(nowMs() - start) / 1000;
    const double seconds = double(readTrack(track_(id, MeetingTrack::me)).size()) / 16000;
    // The time without a device must be in the file as well. If those 2.5 s were dropped, the
    // track would fall far below this bound; the upper bound catches a gap that was filled twice.
    EXPECT_GE(seconds, stopBegan - 0.2);
    EXPECT_LE(seconds, stopEnded + 0.2);
}

TEST_F(MeetingAudioTest, SelfCheckOnTheRealMonitor)
{
    auto processes = server->processes();
    SerialExecutor queue(QStringLiteral("com.velmora.app.meeting.audio-check"));
    // Each check gets a tap of its own, so the second one does not inherit anything from the
    // first.
    const auto check = [&] {
        SystemAudioTap tap(server);
        return TestAwait::run(SystemAudioCheck::run(
            tap, 4000ms, [processes] { return processes->anyOtherProcessPlaying(); }, queue));
    };
    EXPECT_FALSE(processes->anyOtherProcessPlaying());
    // Silence while no program plays is not held against the tap; the outcome says that there was
    // nothing to hear.
    EXPECT_EQ(check().kind, SystemAudioCheck::Outcome::Kind::nothingPlaying);

    // Longer than the 4 s given to the check, so the tone does not run out during it.
    const QString tone = makeTone(dir.path(), 5.0);
    QProcess player;
    player.start("paplay", {"--latency-msec=40", tone});
    waitForPlayback();
    EXPECT_TRUE(processes->anyOtherProcessPlaying());
    EXPECT_EQ(check().kind, SystemAudioCheck::Outcome::Kind::works);
    player.kill();
    player.waitForFinished(5000);
    // The server's list of streams follows the player's end with a delay.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !processes->anyOtherProcessPlaying(); }));
}

// --- a recorder killed mid-meeting ---------------------------------------------------

class MeetingCrashTest : public MeetingAudioTest
{
protected:
    // The base class can only return from its own SetUp when it skips, so the skip has to be
    // looked up again here. The database is closed because the child process works on the same
    // store file; the tests open it again once the child is gone.
    void SetUp() override
    {
        MeetingAudioTest::SetUp();
        if (IsSkipped())
            return;
        database.reset();
        environment = QProcessEnvironment::systemEnvironment();
    }
    // Runs the recovery in a process of its own, to its end, with a limit of 60 s.
    ProcessRunner::Result recover()
    {
        return ProcessRunner::run(MEETING_CHILD, {"recover", dir.path()}, environment, 60000);
    }
    // One line for each step the child resumed, such as "correction" or "notes" followed by the
    // meeting's id.
    QStringList journal() const
    {
        return QString::fromUtf8(TestSupport::readFile(dir.file("journal.txt")))
            .split('\n', Qt::SkipEmptyParts);
    }
    QProcessEnvironment environment;
};

TEST_F(MeetingCrashTest, AKilledMeetingIsRecoveredWithItsAudioAndLines)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(MEETING_CHILD, {"record", dir.path()});
    // The child's microphone and monitor streams, then the writer.
    PulseAudioServer watcher;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return watcher.processes()->sourceOutputs().size() >= 2; }, 30000));
    PacedMic mic({silencePcm(0.2)});
    QByteArray out;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            // Each read returns only what is new, so the output is gathered before the saved lines
            // are counted.
            out += child.readAllStandardOutput();
            return out.count("SAVED") >= 4;
        },
        30000));
    // Noted just before the signal. SIGKILL cannot be handled, so the child has no chance to close
    // its files or its store.
    const qint64 killedAt = nowMs();
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(5000);
    // What the child printed before it died is still in the pipe, and those saved lines count too.
    out += child.readAllStandardOutput();
    mic.stop();

    const QList<QByteArray> words =
        out.mid(out.indexOf("RECORDING")).split('\n').first().split(' ');
    // The line holds the word RECORDING, the meeting's id and its start in milliseconds.
    ASSERT_EQ(words.size(), 3);
    const QUuid id(QString::fromUtf8(words[1]));
    const qint64 startedAt = words[2].toLongLong();
    const qsizetype saved = out.count("SAVED");

    const auto result = recover();
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    Database store(Store::openContainer(dir.file("Velmora.store")));
    const auto meeting = TestAwait::run(store.meeting(id));
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->status, MeetingStatus::interrupted);
    const double recorded = double(killedAt - startedAt) / 1000;
    double longest = 0;
    for (const MeetingTrack track : {MeetingTrack::me, MeetingTrack::them}) {
        const double seconds = double(readTrack(track_(id, track)).size()) / 16000;
        // The child prints its start once the live transcriber is up too, which
        // under the sanitizers and a loaded machine trails the first samples.
        EXPECT_GE(seconds, recorded - 0.5) << int(track);
        EXPECT_LE(seconds, recorded + 3.0) << int(track);
        longest = std::max(longest, seconds);
    }
    // The duration is the longer of the audio and the last saved line. Four saved lines reach to 3
    // + 0.9 = 3.9 s: with 3.5 s of audio the result is 3.9, with 6.2 s it is 6.2.
    EXPECT_NEAR(meeting->duration, std::max(longest, double(saved - 1) + 0.9), 0.01);
    // At least as many, because the child may be killed after storing a line but before reporting
    // it.
    EXPECT_GE(TestAwait::run(store.segments(id)).size(), saved);
    EXPECT_TRUE(journal().isEmpty()); // nothing was resumed for it
}

TEST_F(MeetingCrashTest, ResumedMeetingsSurviveASecondKill)
{
    QList<QUuid> ids;
    {
        // The inner block closes the store before the child opens it.
        Database store(Store::openContainer(dir.file("Velmora.store")));
        for (int i = 0; i < 2; ++i) {
            MeetingRecord m;
            m.title = QStringLiteral("processing %1").arg(i);
            m.status = MeetingStatus::processing;
            // The first meeting is dated 10 s back and the second 9 s, which gives them a clear
            // order for the journal check.
            m.createdAt = QDateTime::currentDateTimeUtc().addSecs(i - 10);
            TestAwait::run(store.createMeeting(m));
            ids.append(m.id);
        }
    }
    {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(MEETING_CHILD, {"recover", dir.path()});
        // The first journal line shows that work on a meeting has begun; the kill then lands
        // before both are finished.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !journal().isEmpty(); }, 30000));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(5000);
    }
    {
        Database store(Store::openContainer(dir.file("Velmora.store")));
        // Neither meeting may have changed its status, since the next recovery has to find them as
        // still processing.
        for (const QUuid &id : ids)
            EXPECT_EQ(TestAwait::run(store.meeting(id))->status, MeetingStatus::processing);
    }
    // Drops the first run's lines, so that the list below describes the second run alone.
    QFile::remove(dir.file("journal.txt"));
    const auto result = recover();
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString a = ids[0].toString(QUuid::WithoutBraces);
    const QString b = ids[1].toString(QUuid::WithoutBraces);
    // The older meeting is done completely before the newer one, with correction ahead of notes.
    // The step begun before the kill is run again and not taken as done.
    EXPECT_EQ(journal(),
              (QStringList{"correction " + a, "notes " + a, "correction " + b, "notes " + b}));
    Database store(Store::openContainer(dir.file("Velmora.store")));
    for (const QUuid &id : ids)
        EXPECT_EQ(TestAwait::run(store.meeting(id))->status, MeetingStatus::completed);
}

TEST_F(MeetingAudioTest, VoiceProcessingCancelsAgainstTheOutputAndSaysSo)
{
    // The count at the end must be exactly 1, so lines left by earlier tests have to go.
    LogCapture::clear();
    LogCapture log;
    MeetingMicCapture capture(server, true);
    // Atomic because the callback may add to it on another thread while the test reads it.
    std::atomic<int64_t> samples{0};
    capture.start(
        [&samples](const std::vector<float> &block) { samples += int64_t(block.size()); });
    PacedMic mic({speechPcm("echo")});
    // Half a second of the microphone comes through the canceller; a busy
    // machine delivers it late.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return samples.load() > 8000; }, 30000))
        << samples.load() << " samples";
    // The callback refers to the counter, which is destroyed before the capture, so the capture
    // has to be stopped before the test ends.
    capture.stop();
    mic.stop();
    EXPECT_EQ(LogCapture::count("Meeting mic voice processing: on"), 1);
    // Stopping must bring the level back to zero, not leave the last measured value.
    EXPECT_EQ(capture.level(), 0.0f);
}
