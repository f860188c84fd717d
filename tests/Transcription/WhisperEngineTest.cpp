// The engine's contract over the tiny generated model.
#include "EngineTestSupport.h"

#include "Dictation/DictationError.h"
#include "Support/Cancellation.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/WhisperEngine.h"
#include "Transcription/WhisperModelFiles.h"

#include "support/Await.h"
#include "support/TestSupport.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>

using namespace EngineTestSupport;
using Kind = WhisperEngine::State::Kind;

namespace {

// Starts a task now and records how it ended.
template<typename T>
struct Outcome
{
    // Set after value or error has been stored, and on failure too, so whoever sees it true can
    // read the other two.
    bool done = false;
    // Empty both while the task runs and after it failed; done and error tell the two apart.
    std::optional<T> value;
    std::exception_ptr error;
};

// The order in which tasks ended; shared with them, since a task may end
// after a test that gave up on it.
using Order = std::shared_ptr<std::vector<QString>>;

// A debug build's passes on a machine with every core busy were seen to take
// minutes: the waits on the engine's work are bounds, never the expected time.
constexpr int passBound = 300000;

// Watches a task without blocking, so that a test can have several under way and step between
// them. A QCoro task runs as soon as it is created, so the work has already begun when it is
// handed in here; this only awaits its end.
template<typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task, Order order = nullptr, QString name = {})
{
    auto outcome = std::make_shared<Outcome<T>>();
    // Everything the coroutine needs is passed as a parameter and so lives in its frame. Shared
    // ownership of the outcome and the log lets it finish after the test has returned.
    [](QCoro::Task<T> t, std::shared_ptr<Outcome<T>> out, Order log,
       QString tag) -> QCoro::Task<void> {
        try {
            out->value = co_await std::move(t);
        } catch (...) {
            out->error = std::current_exception();
        }
        // A failed task is logged like a successful one, so the order also shows where a refused
        // pass ended.
        out->done = true;
        if (log)
            log->push_back(tag);
    }(std::move(task), outcome, order, name);
    return outcome;
}

// An optional cannot hold void, so a task without a result is wrapped in one that gives true. An
// exception passes through the wrapper to the outcome unchanged.
std::shared_ptr<Outcome<bool>> startVoid(QCoro::Task<void> task, Order order = nullptr,
                                         QString name = {})
{
    return start(
        [](QCoro::Task<void> t) -> QCoro::Task<bool> {
            co_await std::move(t);
            co_return true;
        }(std::move(task)),
        order, name);
}

// Only E has to be named at the call; T follows from the outcome. A task that succeeded, is still
// running or failed with another type gives false, while a type derived from E counts as E.
template<typename E, typename T>
bool failedWith(const Outcome<T> &outcome)
{
    try {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } catch (const E &) {
        return true;
    } catch (...) {
    }
    return false;
}

// The pointer must not be null, as rethrow_exception requires an exception to throw.
bool isNotReady(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DictationError &e) {
        return e.kind() == DictationError::Kind::modelNotReady;
    } catch (...) {
        return false;
    }
}

// Each test starts without a model and installs the one it needs, because some need it missing or
// damaged. gatedEngine() builds an engine whose pipelines all go through the test's one gate,
// which can hold a pass inside the model and records what reached it. The counts therefore add up
// over all engines a test makes.
class WhisperEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WhisperEngine::deleteFiles();
        gate = std::make_shared<Gate>();
    }
    void TearDown() override { WhisperEngine::deleteFiles(); }

    std::unique_ptr<WhisperEngine> gatedEngine()
    {
        // The factory captures the fixture, so an engine made here must not create a pipeline
        // after the test object is gone.
        return std::make_unique<WhisperEngine>(
            [this](const Whisper::PipelineConfiguration &configuration) {
                // Counted before the pipeline is built, so that an attempt that throws counts as
                // well.
                ++creations;
                return std::make_shared<GatedPipeline>(Whisper::createPipeline(configuration),
                                                       gate);
            });
    }

    std::shared_ptr<Gate> gate;
    std::atomic<int> creations{0};
};

} // namespace

TEST_F(WhisperEngineTest, LoadsTranscribesAndTimesWords)
{
    installTinyModel();
    WhisperEngine engine;
    // The files are installed, yet the state does not follow the disk by itself; it takes a load
    // to leave missing.
    EXPECT_EQ(engine.state(), WhisperEngine::State::missing());
    TestAwait::run(engine.load());
    EXPECT_EQ(engine.state(), WhisperEngine::State::ready());

    const std::vector<float> audio = syllables(2.0);
    const QString text = TestAwait::run(engine.transcribe(audio, QStringLiteral("pl")));
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text, text.trimmed());

    const TimedTranscript timed = TestAwait::run(engine.transcribeTimed(audio, std::nullopt));
    ASSERT_FALSE(timed.words.isEmpty());
    // Each start is compared with the previous start, not the previous end: words may overlap but
    // not go backwards. No word may end after the two seconds of audio.
    double previous = 0;
    for (const MeetingWord &word : timed.words) {
        EXPECT_FALSE(word.text.isEmpty());
        EXPECT_GE(word.start, previous);
        EXPECT_LE(word.start, word.end);
        EXPECT_LE(word.end, 2.0);
        previous = word.start;
    }
}

TEST_F(WhisperEngineTest, PassesBelowTheShortestLengthNeverReachTheModel)
{
    installTinyModel();
    // The test looks only at what reaches the pipeline, and the gate records that with passThrough
    // off too.
    gate->passThrough = false;
    auto engine = gatedEngine();
    TestAwait::run(engine->load());
    EXPECT_EQ(TestAwait::run(engine->transcribe(std::vector<float>(4799, 0.1f), std::nullopt)),
              QString());
    const TimedTranscript timed =
        TestAwait::run(engine->transcribeTimed(std::vector<float>(4799, 0.1f), std::nullopt));
    EXPECT_TRUE(timed.text.isEmpty());
    EXPECT_TRUE(timed.words.isEmpty());
    // The empty answers above came from the engine itself, without a call to the pipeline.
    EXPECT_EQ(gate->entered, 0);

    // The boundaries of a pass: shortest, longest preview, chunking.
    TestAwait::run(engine->transcribe(std::vector<float>(4800, 0.1f), std::nullopt));
    // At Whisper's 16 kHz the shortest pass of 4800 samples is 0.3 s, the longest preview of
    // 464000 is 29 s, and 480000 is the model's window of 30 s.
    TestAwait::run(engine->preview(std::vector<float>(464000, 0.1f), std::nullopt));
    TestAwait::run(engine->preview(std::vector<float>(464001, 0.1f), std::nullopt));
    TestAwait::run(engine->transcribe(std::vector<float>(480000, 0.1f), QStringLiteral("pl")));
    TestAwait::run(engine->transcribe(std::vector<float>(480001, 0.1f), QStringLiteral("pl")));
    ASSERT_EQ(gate->entered, 5);
    // The preview of 464001 samples arrives cut to 464000, while the final pass of 480001 arrives
    // whole.
    EXPECT_EQ(gate->sampleCounts, (std::vector<std::size_t>{4800, 464000, 464000, 480000, 480001}));
    // Exactly 30 s still fits one window; a single sample more switches to chunking by voice
    // activity.
    EXPECT_FALSE(gate->options[3].chunkByVoiceActivity);
    EXPECT_TRUE(gate->options[4].chunkByVoiceActivity);
    // Finals decode without the no-speech rule, previews with it; a language skips detection.
    EXPECT_FALSE(gate->options[0].noSpeechThreshold.has_value());
    EXPECT_TRUE(gate->options[0].detectLanguage);
    // A missing threshold becomes 0 here and fails the comparison instead of throwing.
    EXPECT_FLOAT_EQ(gate->options[1].noSpeechThreshold.value_or(0), 0.6f);
    EXPECT_FALSE(gate->options[3].detectLanguage);
}

TEST_F(WhisperEngineTest, ConcurrentLoadsShareOneCreation)
{
    installTinyModel();
    auto engine = gatedEngine();
    // Neither load is awaited before the other is asked for, so the second finds the first under
    // way and has to join it.
    auto first = startVoid(engine->load());
    auto second = startVoid(engine->load());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first->done && second->done; }, passBound));
    EXPECT_FALSE(first->error);
    EXPECT_FALSE(second->error);
    EXPECT_EQ(creations, 1);
    TestAwait::run(engine->load()); // ready: nothing is created again
    EXPECT_EQ(creations, 1);
}

// Passes asked for while the load is still running wait on it and then run,
// one withdrawn on the way; over and over on fresh engines, so that a waiter
// freed too early shows up.
TEST_F(WhisperEngineTest, PassesAskedForDuringTheLoadWaitForItAndRun)
{
    installTinyModel();
    gate->passThrough = false;
    constexpr int rounds = 12;
    for (int round = 1; round <= rounds; ++round) {
        // A fresh engine for each round starts unloaded again, which puts every round's passes
        // back into the time of the load.
        auto engine = gatedEngine();
        std::stop_source withdrawn;
        auto load = startVoid(engine->load());
        auto final = start(engine->transcribe(std::vector<float>(4800, 0.1f), std::nullopt));
        auto cancelled = start(engine->transcribe(std::vector<float>(4800, 0.1f), std::nullopt,
                                                  withdrawn.get_token()));
        auto timed = start(engine->transcribeTimed(std::vector<float>(4801, 0.1f), std::nullopt));
        // Withdrawn before the test waits for anything, so the pass is given up while it still
        // stands behind the load.
        withdrawn.request_stop();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return load->done && final->done && cancelled->done && timed->done; }, passBound))
            << "round " << round;
        EXPECT_FALSE(load->error) << "round " << round;
        EXPECT_FALSE(final->error) << "round " << round;
        EXPECT_FALSE(timed->error) << "round " << round;
        EXPECT_TRUE(failedWith<CancelledError>(*cancelled)) << "round " << round;
        EXPECT_EQ(engine->state(), WhisperEngine::State::ready());
        // Both counters run on through the rounds: after round 3 there are 3 creations and 6
        // passes. The withdrawn pass is not among them, as it must end without reaching the model.
        EXPECT_EQ(creations, round);
        EXPECT_EQ(gate->entered, 2 * round);
    }
}

TEST_F(WhisperEngineTest, AFailedSharedLoadReachesEveryCallerAndTheNextCallTriesAgain)
{
    // The files are in place but one tensor is missing, so the failure comes from creating the
    // pipeline and not from the check for files.
    installTinyModel(TinyWhisper::Damage::missingTensor);
    auto engine = gatedEngine();
    auto first = startVoid(engine->load());
    auto second = startVoid(engine->load());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first->done && second->done; }, passBound));
    EXPECT_TRUE(failedWith<Whisper::Error>(*first));
    EXPECT_TRUE(failedWith<Whisper::Error>(*second));
    // Both callers got the error of the same attempt; the second did not start one of its own.
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(engine->state().kind, Kind::failed);
    EXPECT_TRUE(
        engine->state().message.startsWith(QStringLiteral("W pliku modelu brakuje tensora")))
        << qPrintable(engine->state().message);
    // A failed state does not block a new load. The damage is still there, so it throws again, and
    // the count of 2 shows a real attempt rather than a remembered error.
    EXPECT_THROW(TestAwait::run(engine->load()), Whisper::Error);
    EXPECT_EQ(creations, 2);
}

TEST_F(WhisperEngineTest, StatesFollowTheLifecycle)
{
    auto engine = gatedEngine();
    // Missing files: the load fails as not ready and the state stays missing.
    try {
        // Caught by hand instead of with EXPECT_THROW, because the kind and the message are
        // checked too.
        TestAwait::run(engine->load());
        ADD_FAILURE() << "loaded without files";
    } catch (const DictationError &e) {
        EXPECT_EQ(e.kind(), DictationError::Kind::modelNotReady);
        EXPECT_EQ(e.errorDescription(),
                  QStringLiteral("Model lokalny nie jest gotowy. Pobierz go w zakładce Modele."));
    }
    EXPECT_EQ(engine->state(), WhisperEngine::State::missing());
    // 8000 samples are above the shortest length, so the pass cannot end early with an empty text
    // and has to report the missing model.
    EXPECT_THROW(TestAwait::run(engine->transcribe(std::vector<float>(8000, 0.0f), std::nullopt)),
                 DictationError);

    installTinyModel();
    auto load = startVoid(engine->load());
    // The state has changed by the time load() returns to its caller, before the test waits for
    // anything.
    EXPECT_EQ(engine->state(), WhisperEngine::State::loading());
    // A preview does not wait for the load as a final pass does: it would be out of date by then,
    // so it answers with an empty text and no error.
    EXPECT_EQ(TestAwait::run(engine->preview(std::vector<float>(8000, 0.1f), std::nullopt)),
              QString());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return load->done; }, passBound));
    EXPECT_EQ(engine->state(), WhisperEngine::State::ready());

    TestAwait::run(engine->deleteModel());
    EXPECT_EQ(engine->state(), WhisperEngine::State::missing());
    EXPECT_FALSE(WhisperEngine::isDownloaded());
    // The folder itself goes, not only the files that make the model count as downloaded.
    EXPECT_FALSE(QDir(WhisperModelFiles::modelRoot()).exists());
}

TEST_F(WhisperEngineTest, APreviewStopsEarlyWhenAFinalPassQueues)
{
    installTinyModel();
    auto engine = gatedEngine();
    TestAwait::run(engine->load());
    // Closed before the preview starts, so that it stops inside the model and keeps the slot while
    // the other passes arrive.
    gate->hold();
    const Order order = std::make_shared<std::vector<QString>>();
    auto preview = start(engine->preview(syllables(3.0), std::nullopt), order, "preview");
    ASSERT_TRUE(gate->waitEntered(1, passBound));
    // The slot is taken: another preview answers "" at once without the model.
    EXPECT_EQ(TestAwait::run(engine->preview(syllables(1.0), std::nullopt)), QString());
    auto final = start(engine->transcribe(syllables(1.0), QStringLiteral("pl")), order, "final");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return true; }, 10)); // let the final queue
    gate->open();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return preview->done && final->done; }, passBound));
    // The waiting final pass made the running preview stop before its natural end. The preview
    // then gives an empty text, not an error, and the final pass gets the slot.
    EXPECT_TRUE(gate->earlyStopDeclined);
    EXPECT_EQ(preview->value, QString());
    EXPECT_FALSE(final->error);
    EXPECT_EQ(*order, (std::vector<QString>{"preview", "final"}));
    // The held preview and the final pass; the second preview was turned away without reaching the
    // model.
    EXPECT_EQ(gate->entered, 2);
}

TEST_F(WhisperEngineTest, FinalPassesAndADeletionRunInTheOrderTheyAsked)
{
    installTinyModel();
    gate->passThrough = false;
    auto engine = gatedEngine();
    TestAwait::run(engine->load());
    gate->hold();
    const Order order = std::make_shared<std::vector<QString>>();
    // The passes differ by one sample each, so that sampleCounts tells which of them reached the
    // model.
    auto first =
        start(engine->transcribe(std::vector<float>(4800, 0.1f), std::nullopt), order, "first");
    ASSERT_TRUE(gate->waitEntered(1, passBound));
    auto second =
        start(engine->transcribe(std::vector<float>(4801, 0.1f), std::nullopt), order, "second");
    // The deletion takes its place in the same queue: the second pass, asked for earlier, still
    // finds the model, and the third, asked for later, does not.
    auto deletion = startVoid(engine->deleteModel(), order, "delete");
    auto third =
        start(engine->transcribe(std::vector<float>(4802, 0.1f), std::nullopt), order, "third");
    // The full 50 ms pass, giving a task that wrongly overtakes the held one time to end.
    TestSupport::waitUntil([] { return false; }, 50);
    EXPECT_FALSE(first->done || second->done || deletion->done || third->done);
    gate->open();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return third->done && deletion->done; }, passBound));
    EXPECT_EQ(*order, (std::vector<QString>{"first", "second", "delete", "third"}));
    // The third pass has ended but is not listed: when its turn came the model was gone, and it
    // was refused before the pipeline.
    EXPECT_EQ(gate->sampleCounts, (std::vector<std::size_t>{4800, 4801}));
    EXPECT_FALSE(first->error);
    EXPECT_FALSE(second->error);
    EXPECT_FALSE(deletion->error);
    EXPECT_TRUE(isNotReady(third->error));
    // Until the files return, every final pass is refused.
    EXPECT_THROW(TestAwait::run(engine->transcribe(std::vector<float>(4800, 0.1f), std::nullopt)),
                 DictationError);
}

TEST_F(WhisperEngineTest, CancellationIsHonouredWhileWaitingAndWhileDecoding)
{
    installTinyModel();
    auto engine = gatedEngine();
    TestAwait::run(engine->load());
    gate->hold();
    std::stop_source running, waiting;
    auto first =
        start(engine->transcribe(syllables(1.0), QStringLiteral("pl"), running.get_token()));
    ASSERT_TRUE(gate->waitEntered(1, passBound));
    auto queued =
        start(engine->transcribe(syllables(1.0), QStringLiteral("pl"), waiting.get_token()));
    // The gate is still closed, so the queued pass has to end on its own token and not when the
    // slot becomes free.
    waiting.request_stop();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return queued->done; }, passBound));
    EXPECT_TRUE(failedWith<CancelledError>(*queued));
    EXPECT_FALSE(first->done);

    // Requested before the gate opens, so the decoder meets the stop as soon as it goes on. The
    // pass then ends as cancelled, where a preview that is stopped early gives an empty text.
    running.request_stop();
    gate->open();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first->done; }, passBound));
    EXPECT_TRUE(failedWith<CancelledError>(*first));
    EXPECT_TRUE(gate->earlyStopDeclined);
    // The slot is free again.
    EXPECT_NO_THROW(
        TestAwait::run(engine->transcribe(std::vector<float>(4800, 0.1f), QStringLiteral("pl"))));
}

TEST(WhisperEngineTextTest, CreditsAndSoundTagsAreRemoved)
{
    struct Case
    {
        std::vector<QString> segments;
        QString expected;
    };
    // With 41 characters between the brackets this is too long for a sound tag and stays as spoken
    // text.
    const QString tag41 = QStringLiteral("(") + QString(41, u'x') + QStringLiteral(")");
    // Segments are trimmed and joined by one space. A credit takes its whole segment along, in any
    // letter case: "Great talk." goes with the subtitles line. Punctuation left alone by a removed
    // tag goes too, so "(śmiech)." leaves nothing, and the gap left by "[szum]" closes to a single
    // space.
    const Case cases[] = {
        {{" Dzień dobry.", "  Jak się masz? "}, "Dzień dobry. Jak się masz?"},
        {{"[muzyka]", "(śmiech).", "*kaszel*!", " Tak."}, "Tak."},
        {{tag41}, tag41},
        {{"Great talk. Subtitles BY someone", "Dalej."}, "Dalej."},
        {{"Napisy wykonane przez społeczność Amara.org"}, ""},
        {{"Tłumaczenie i napisy: ktoś"}, ""},
        {{"... [muzyka] !"}, ""},
        {{"Ala  [szum]  ma kota"}, "Ala ma kota"},
    };
    for (const Case &c : cases) {
        std::vector<Whisper::Segment> segments;
        for (const QString &text : c.segments)
            segments.push_back({text, 0, 0, std::nullopt, {}});
        EXPECT_EQ(WhisperEngine::text(segments), c.expected) << qPrintable(c.segments.front());
    }
}
