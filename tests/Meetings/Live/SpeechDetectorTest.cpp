/*
 * Tests speech detection from single frames up to the shared detector and its status. A scripted
 * classifier replaces the real one, so the detector's counting of voiced and quiet frames can be
 * checked exactly, chunk by chunk, with the stream state passed from one `detect` call to the
 * next. The cache and status tests hold a load open on purpose, to see what callers get while it
 * runs, after it fails and after it succeeds. The last test runs the real classifier over
 * generated speech.
 */
#include "Meetings/SpeechDetectorCache.h"
#include "Meetings/SpeechDetectorStatus.h"
#include "Meetings/VadSpeechDetector.h"
#include "Platform/Audio/WebRtcVoiceActivity.h"

#include "support/Await.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTextStream>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <atomic>
#include <thread>

namespace {

// Frame decisions read from a script: frame i is voiced when script[i] is true.
class ScriptedFrames final : public VoiceActivityManager
{
public:
    explicit ScriptedFrames(std::vector<bool> script)
        : m_script(std::make_shared<std::vector<bool>>(std::move(script)))
    {}
    // Each classifier counts frames from 0 by itself but shares the script, which the shared
    // pointer keeps alive even if this manager goes first.
    std::unique_ptr<VoiceFrameClassifier> makeClassifier() override
    {
        struct Classifier final : VoiceFrameClassifier
        {
            std::shared_ptr<std::vector<bool>> script;
            size_t next = 0;
            bool hasVoice(const float *) override
            {
                const size_t i = next++;
                // Frames past the end of the script are quiet, so a script may be shorter than the
                // audio.
                return i < script->size() && (*script)[i];
            }
        };
        auto classifier = std::make_unique<Classifier>();
        classifier->script = m_script;
        return classifier;
    }

private:
    std::shared_ptr<std::vector<bool>> m_script;
};

std::vector<bool> frames(std::initializer_list<std::pair<bool, int>> runs)
{
    std::vector<bool> out;
    for (const auto &[voiced, count] : runs)
        out.insert(out.end(), size_t(count), voiced);
    return out;
}

// The events per 4,096-sample chunk: 'S', 'E' or '.'.
std::string eventsOver(VadSpeechDetector &detector, size_t chunks)
{
    auto state = TestAwait::run(detector.startStream());
    std::string events;
    for (size_t i = 0; i < chunks; ++i) {
        // The samples are zeros because the scripted classifier ignores them; just the number of
        // frames matters. The returned state must go into the next call, or the counts would not
        // carry over between chunks.
        const auto detection = TestAwait::run(detector.detect(std::vector<float>(4096), state));
        state = detection.state;
        if (!detection.event)
            events += '.';
        else
            events +=
                detection.event->kind == SpeechDetecting::Event::Kind::speechStart ? 'S' : 'E';
    }
    return events;
}

} // namespace

// Speech starts at the 15th voiced frame and ends at the 60th quiet one. In the first case these
// are frames 44 and 104: 44 * 160 / 4096 is 1.7, so 'S' is in chunk 1, and 104 gives 4.06, so 'E'
// is in chunk 4.
TEST(VadSpeechDetectorTest, HysteresisTurnsFramesIntoOneEventPerChunk)
{
    // A chunk is 25.6 frames; frame n lies in chunk floor(n * 160 / 4096).
    const struct
    {
        const char *name;
        // Ten voiced frames after 59 quiet ones restart the quiet count, moving the end to frame
        // 148 in chunk 5. Five voiced frames do not: the end still falls in chunk 3, where a
        // restart would give chunk 4.
        std::vector<bool> script;
        // In the last case the end (frame 103) and the next start (frame 118) both fall in chunk
        // 4. A detection carries at most one event, so 'S' comes in chunk 5.
        std::string events;
    } cases[] = {
        {"15 voiced frames start speech", frames({{false, 30}, {true, 15}, {false, 200}}),
         ".S..E........."},
        {"a 14-frame blip does not", frames({{false, 30}, {true, 14}, {false, 200}}),
         ".............."},
        {"59 quiet frames do not end it",
         frames({{true, 20}, {false, 59}, {true, 10}, {false, 100}}), "S....E........"},
        {"stray voiced frames do not hold a pause open",
         frames({{true, 20}, {false, 30}, {true, 5}, {false, 100}}), "S..E.........."},
        {"an end and a start in one chunk: the start waits a chunk",
         frames({{false, 29}, {true, 15}, {false, 60}, {true, 15}, {false, 100}}),
         ".S..ESE......."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VadSpeechDetector detector(std::make_shared<ScriptedFrames>(c.script));
        EXPECT_EQ(eventsOver(detector, c.events.size()), c.events);
    }
}

TEST(VadSpeechDetectorTest, EachStreamKeepsItsOwnState)
{
    VadSpeechDetector detector(
        std::make_shared<ScriptedFrames>(frames({{true, 20}, {false, 100}})));
    EXPECT_EQ(eventsOver(detector, 6), "S..E..");
    // Six chunks use up about 153 frames of a 120-frame script, so a frame counter shared between
    // streams would give no events here.
    EXPECT_EQ(eventsOver(detector, 6), "S..E..");
}

TEST(SpeechDetectorCacheTest, LoadsOnceForEveryoneAndForgetsAFailure)
{
    // Atomic because the loader runs on a thread other than the test's.
    std::atomic<int> loads = 0;
    std::atomic<bool> failing = true;
    std::atomic<bool> release = false;
    SpeechDetectorCache cache([&]() -> std::shared_ptr<SpeechDetecting> {
        ++loads;
        // Holds the load open until the calls are made. `tryThree` sets `release` after its third
        // call, so a loader run on the calling thread would hang here.
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (failing)
            throw std::runtime_error("model missing");
        return std::make_shared<VadSpeechDetector>(
            std::make_shared<ScriptedFrames>(std::vector<bool>{}));
    });
    const auto tryThree = [&] {
        // The calls are all made before the load may finish, so they have to join the same one.
        std::vector<QCoro::Task<std::shared_ptr<SpeechDetecting>>> calls;
        for (int i = 0; i < 3; ++i)
            calls.push_back(cache.detector());
        release = true;
        std::vector<std::shared_ptr<SpeechDetecting>> got;
        int errors = 0;
        for (auto &call : calls) {
            try {
                got.push_back(TestAwait::run(std::move(call)));
            } catch (const std::runtime_error &) {
                ++errors;
            }
        }
        // Closed again so that the next round's load waits as well.
        release = false;
        return std::make_pair(got, errors);
    };
    auto [none, errors] = tryThree();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(errors, 3);
    EXPECT_TRUE(none.empty());

    failing = false;
    auto [detectors, noErrors] = tryThree();
    // The failure was not kept: one more load ran, again for three callers.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(noErrors, 0);
    ASSERT_EQ(detectors.size(), 3u);
    EXPECT_EQ(detectors[0], detectors[1]);
    EXPECT_EQ(detectors[1], detectors[2]);
    // Nothing should load now, but if something did, an open gate lets the count below report it
    // instead of hanging.
    release = true;
    EXPECT_EQ(TestAwait::run(cache.detector()), detectors[0]);
    EXPECT_EQ(loads, 2);
}

TEST(SpeechDetectorStatusTest, PrewarmMovesThroughLoadingToReadyOrFailed)
{
    using State = SpeechDetectorStatus::State;
    int loads = 0;
    std::optional<QString> failWith = QStringLiteral("not downloaded");
    std::shared_ptr<QPromise<void>> gate;
    SpeechDetectorStatus status([&]() -> QCoro::Task<void> {
        ++loads;
        // Every load gets a new gate, so a test must have called `prewarm` before it finishes
        // `gate`.
        gate = std::make_shared<QPromise<void>>();
        gate->start();
        QFuture<void> opened = gate->future();
        co_await opened;
        // Read after the gate opens, so the value at that moment decides the outcome.
        if (failWith)
            throw std::runtime_error(failWith->toStdString());
    });
    QSignalSpy changes(&status, &SpeechDetectorStatus::stateChanged);
    EXPECT_EQ(status.state(), State::missing());

    // The task runs at once up to the gate, so the state is already loading when `prewarm`
    // returns.
    auto first = status.prewarm();
    EXPECT_EQ(status.state(), State::loading());
    TestAwait::run(status.prewarm()); // returns at once while loading
    EXPECT_EQ(loads, 1);
    gate->finish();
    TestAwait::run(std::move(first));
    EXPECT_EQ(status.state(), State::failed("not downloaded"));

    failWith.reset();
    auto second = status.prewarm();
    gate->finish();
    TestAwait::run(std::move(second));
    EXPECT_EQ(status.state(), State::ready());
    EXPECT_EQ(changes.count(), 4); // loading, failed, loading, ready
    TestAwait::run(status.prewarm());
    EXPECT_EQ(loads, 2);

    // A status built with a fixed state ignores `prewarm`: the loader is not called and `loads`
    // stays at 2.
    SpeechDetectorStatus pinned(
        [&]() -> QCoro::Task<void> {
            ++loads;
            co_return;
        },
        State::failed("fixed"));
    TestAwait::run(pinned.prewarm());
    EXPECT_TRUE(pinned.isPinned());
    EXPECT_EQ(pinned.state(), State::failed("fixed"));
    EXPECT_EQ(loads, 2);
}

// The real detector on spoken phrases with known gaps, made by the fixture
// script with espeak-ng and sox: one speech start per phrase, at most one
// more with pink noise at 10 dB SNR.
TEST(VadSpeechDetectorTest, FindsEachSpokenPhraseOnce)
{
    TestSupport::ScratchDir dir;
    const QString script =
        QStringLiteral(VELMORA_FIXTURES "/../../bench/Meetings/make-vad-fixture");
    const ProcessRunner::Result made =
        ProcessRunner::run(script, {dir.path()}, QProcessEnvironment::systemEnvironment(), 120000);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    QFile labelsFile(dir.file("labels.txt"));
    ASSERT_TRUE(labelsFile.open(QIODevice::ReadOnly));
    const int phrases = int(labelsFile.readAll().count('\n'));
    // With no labels, the bounds below would pass for a detector that finds nothing.
    ASSERT_GT(phrases, 3);

    const struct
    {
        const char *file;
        int extraAllowed;
    } cases[] = {{"clean.wav", 0}, {"noisy.wav", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        SF_INFO info{};
        SNDFILE *file = sf_open(qPrintable(dir.file(c.file)), SFM_READ, &info);
        ASSERT_TRUE(file);
        // One float per frame, so the files must have a single channel.
        std::vector<float> samples(size_t(info.frames));
        sf_readf_float(file, samples.data(), info.frames);
        sf_close(file);

        VadSpeechDetector detector(std::make_shared<WebRtcVoiceActivity>());
        auto state = TestAwait::run(detector.startStream());
        int starts = 0;
        // A tail shorter than 4096 samples is left out.
        for (size_t at = 0; at + 4096 <= samples.size(); at += 4096) {
            const auto detection = TestAwait::run(
                detector.detect(std::vector<float>(samples.begin() + std::ptrdiff_t(at),
                                                   samples.begin() + std::ptrdiff_t(at + 4096)),
                                state));
            state = detection.state;
            if (detection.event &&
                detection.event->kind == SpeechDetecting::Event::Kind::speechStart)
                ++starts;
        }
        EXPECT_GE(starts, phrases);
        EXPECT_LE(starts, phrases + c.extraAllowed);
    }
}
