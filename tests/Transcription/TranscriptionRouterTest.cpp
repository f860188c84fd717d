/*
 * Runs the router against a scripted cloud and a fake local engine and checks which of them
 * answers, how failures travel and what is uploaded. A Fixture wires both fakes, two readiness
 * answers and a 300 ms wait into one router; its run() turns a result or one of three exceptions
 * into an Outcome that a table can compare. The cloud callback records requests and can cancel the
 * caller through the fixture's own members. The last tests cover the filter that empties invented
 * phrases on quiet audio, directly and through the router.
 */
#include "Transcription/TranscriptionRouter.h"
#include "Dictation/DictationError.h"
#include "FakeLocalEngine.h"
#include "support/TestSupport.h"

#include <QCoroTask>

#include "support/Await.h"

#include <gtest/gtest.h>

#include <variant>

using namespace std::chrono_literals;

namespace {

// A failure that is neither an STTError nor a DictationError; the router is expected to hand it on
// unchanged instead of falling back.
struct OtherError : std::exception
{};

// What the fake cloud does with a request.
struct Cloud
{
    // Dereferenced without a check when neither error is set, so a Cloud without an error must
    // carry a text.
    std::optional<QString> text;
    std::optional<STTError> error;
    bool otherError = false;
    // Requests a stop on the caller's token before the cloud answers or throws, so it can be
    // combined with the fields above.
    bool cancelsCaller = false;
};

const Cloud cloudAnswers{QStringLiteral("tekst z chmury"), std::nullopt, false, false};
Cloud cloudFails(STTError error)
{
    return Cloud{std::nullopt, error, false, false};
}

struct Local
{
    QString text = QStringLiteral("tekst lokalny");
    std::chrono::milliseconds delay{0};
    bool fails = false;
};

using Outcome = std::variant<TranscriptionResult, DictationError, CancelledError, OtherError>;

// Builds an expected result. The text follows from the model name: scribe_v2 gives the cloud's
// text, any other name the local one. The time is 0, so a result under test must have its ms
// cleared before the two are compared.
TranscriptionResult result(const char *model, bool fallback = false,
                           std::optional<STTError> error = {}, bool lent = false)
{
    const QString text = QLatin1String(model) == QLatin1String("scribe_v2")
                             ? QStringLiteral("tekst z chmury")
                             : QStringLiteral("tekst lokalny");
    return {text, QLatin1String(model), 0, fallback, error, lent};
}

struct Fixture
{
    // The cloud callback keeps this fixture's address, so a Fixture must stay where it was built.
    // requests and cancel are declared before router, so they exist before it and outlive it.
    Fixture(const Cloud &cloud, const Local &local, bool installed, bool ready)
        : engine(std::make_shared<FakeLocalEngine>())
        , router(
              engine, [installed] { return installed; }, [ready] { return ready; },
              [this, cloud](STTRequest request, std::stop_token) -> QCoro::Task<QString> {
                  // Recorded before any throw, so the request count includes failed attempts.
                  requests.push_back(request);
                  if (cloud.cancelsCaller) {
                      cancel.request_stop();
                  }
                  if (cloud.otherError) {
                      throw OtherError();
                  }
                  if (cloud.error) {
                      throw *cloud.error;
                  }
                  co_return *cloud.text;
              },
              300ms)
    {
        // The callback stays empty unless the engine should fail; one that throws makes the local
        // transcription end in OtherError.
        engine->finalAnswer = {local.text, local.delay,
                               local.fails ? std::function<void()>([] { throw OtherError(); })
                                           : std::function<void()>()};
        audio.id = QUuid::fromString(QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000abcd}"));
        audio.fileURL = scratch.file(QStringLiteral("take.wav"));
        TestSupport::writeFile(audio.fileURL, QByteArray("RIFF-take-bytes"));
        // 0.1 lies well above the quiet level tested further down, so the silence filter leaves
        // the fixture's texts alone unless a test overwrites the samples.
        audio.samples.assign(16000, 0.1f);
        audio.duration = 1.0;
    }

    // A bare STTError is not among the caught kinds: it would escape and fail the test, so a cloud
    // error must arrive either as fallbackError or wrapped in a DictationError.
    Outcome run(STTEngine choice)
    {
        try {
            auto task = router.transcribe(audio, choice, QStringLiteral("pl"),
                                          {QStringLiteral("Velmora")}, cancel.get_token());
            return TestAwait::run(std::move(task));
        } catch (const DictationError &error) {
            return error;
        } catch (const CancelledError &error) {
            return error;
        } catch (const OtherError &error) {
            return error;
        }
    }

    TestSupport::ScratchDir scratch;
    std::stop_source cancel;
    std::shared_ptr<FakeLocalEngine> engine;
    std::vector<STTRequest> requests;
    TranscriptionRouter router;
    CapturedAudio audio;
};

TEST(TranscriptionRouter, choosesFallsBackAndFails)
{
    using K = DictationError::Kind;
    const auto dictation = [](K kind) { return Outcome(DictationError::of(kind)); };
    struct Case
    {
        const char *name;
        STTEngine engine;
        bool installed, ready;
        Cloud cloud;
        Local local;
        Outcome expected;
        std::size_t cloudCalls;
        int localCalls;
    };
    const STTEngine local = STTEngine::local;
    const STTEngine cloud = STTEngine::elevenLabs;
    // Measured against the fixture's 300 ms wait for a loading model: 1500 ms overruns it, 50 ms
    // fits. With the model ready there is no such limit, and the slow engine still answers.
    const Local slow{QStringLiteral("tekst lokalny"), 1500ms};
    const Local prompt{QStringLiteral("tekst lokalny"), 50ms};
    // The engine chosen decides how the other one's answer is marked: a cloud text while the local
    // model loads is lent, a local text after a cloud failure is a fallback carrying its error.
    // With local chosen, a cloud failure leaves no mark on the local result, since that is the
    // engine asked for.
    const Case cases[] = {
        {"local ready: no upload even with a key",
         local,
         true,
         true,
         cloudAnswers,
         {},
         result("whisper-large-v3-turbo"),
         0,
         1},
        {"local ready, slow engine: no time limit", local, true, true, cloudAnswers, slow,
         result("whisper-large-v3-turbo"), 0, 1},
        {"local not installed: nothing runs",
         local,
         false,
         false,
         cloudAnswers,
         {},
         dictation(K::modelNotReady),
         0,
         0},
        {"local loading: cloud lent",
         local,
         true,
         false,
         cloudAnswers,
         {},
         result("scribe_v2", false, std::nullopt, true),
         1,
         0},
        {"local loading, no key: local within the wait, plain result", local, true, false,
         cloudFails(STTError::missingKey()), prompt, result("whisper-large-v3-turbo"), 1, 1},
        {"local loading, cloud down, wait runs out", local, true, false,
         cloudFails(STTError::network(QStringLiteral("down"))), slow, dictation(K::modelPreparing),
         1, 1},
        {"cloud chosen and answers",
         cloud,
         true,
         true,
         cloudAnswers,
         {},
         result("scribe_v2"),
         1,
         0},
        {"cloud chosen, model absent, cloud answers",
         cloud,
         false,
         false,
         cloudAnswers,
         {},
         result("scribe_v2"),
         1,
         0},
        {"cloud 429 falls back", cloud, true, true, cloudFails(STTError::rateLimited()), slow,
         result("whisper-large-v3-turbo", true, STTError::rateLimited()), 1, 1},
        {"cloud quota falls back",
         cloud,
         true,
         true,
         cloudFails(STTError::quotaExceeded()),
         {},
         result("whisper-large-v3-turbo", true, STTError::quotaExceeded()),
         1,
         1},
        {"cloud timeout, model loading, local in time", cloud, true, false,
         cloudFails(STTError::timeout()), prompt,
         result("whisper-large-v3-turbo", true, STTError::timeout()), 1, 1},
        {"cloud fails, model loading too long", cloud, true, false,
         cloudFails(STTError::server(500, QStringLiteral("x"))), slow, dictation(K::modelPreparing),
         1, 1},
        {"cloud fails, model absent: wrapped",
         cloud,
         false,
         false,
         cloudFails(STTError::network(QStringLiteral("offline"))),
         {},
         Outcome(DictationError::stt(STTError::network(QStringLiteral("offline")))),
         1,
         0},
        {"cloud refuses the key, model absent",
         cloud,
         false,
         false,
         cloudFails(STTError::unauthorized()),
         {},
         Outcome(DictationError::stt(STTError::unauthorized())),
         1,
         0},
        {"cloud fails while cancelled: no fall-back",
         cloud,
         true,
         true,
         Cloud{std::nullopt, STTError::timeout(), false, true},
         {},
         CancelledError(),
         1,
         0},
        {"cloud error of another kind: no fall-back",
         cloud,
         true,
         true,
         Cloud{std::nullopt, std::nullopt, true, false},
         {},
         OtherError(),
         1,
         0},
        {"local engine error passes through", local, true, true, cloudAnswers,
         Local{QString(), 0ms, true}, OtherError(), 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case starts the call counters, the stop source and the engine's
        // token anew.
        Fixture fixture(c.cloud, c.local, c.installed, c.ready);
        Outcome outcome = fixture.run(c.engine);
        if (auto *got = std::get_if<TranscriptionResult>(&outcome)) {
            // Elapsed time differs from run to run, while the expected results carry 0.
            got->ms = 0;
        }
        // Comes before the std::get calls, which would throw on another alternative. For
        // CancelledError and OtherError this index is the whole check of the outcome.
        ASSERT_EQ(outcome.index(), c.expected.index());
        if (const auto *got = std::get_if<TranscriptionResult>(&outcome)) {
            EXPECT_EQ(*got, std::get<TranscriptionResult>(c.expected));
        }
        if (const auto *got = std::get_if<DictationError>(&outcome)) {
            const auto &expected = std::get<DictationError>(c.expected);
            EXPECT_EQ(*got, expected);
            EXPECT_EQ(got->message(), expected.message());
        }
        EXPECT_EQ(fixture.requests.size(), c.cloudCalls);
        // A take that gave up on the model tells the engine to stop.
        const bool gaveUp = std::holds_alternative<DictationError>(outcome) &&
                            std::get<DictationError>(outcome).kind() == K::modelPreparing;
        // In the cancelled case the caller's stop was requested, but the engine was not called, so
        // its token is expected to stay unrequested there too.
        EXPECT_EQ(fixture.engine->stopToken.stop_requested(), gaveUp);
        EXPECT_EQ(fixture.engine->transcribeCalls, c.localCalls);
    }
}

TEST(TranscriptionRouter, polishMessagesOfTheEndings)
{
    EXPECT_EQ(
        DictationError::of(DictationError::Kind::modelPreparing).message(),
        QStringLiteral("Model lokalny jeszcze się przygotowuje (jednorazowo, do kilku minut). "
                       "Spróbuj ponownie za chwilę."));
    EXPECT_EQ(DictationError::of(DictationError::Kind::modelNotReady).message(),
              QStringLiteral("Model lokalny nie jest gotowy. Pobierz go w zakładce Modele."));
    // Wrapping adds nothing to the text: the cloud error's own message is what the user reads.
    EXPECT_EQ(DictationError::stt(STTError::rateLimited()).message(),
              STTError::rateLimited().message());
}

TEST(TranscriptionRouter, cloudRequestCarriesTheTake)
{
    Fixture fixture(cloudAnswers, {}, true, true);
    ASSERT_TRUE(std::holds_alternative<TranscriptionResult>(fixture.run(STTEngine::elevenLabs)));
    ASSERT_EQ(fixture.requests.size(), 1u);
    const STTRequest &sent = fixture.requests.front();
    EXPECT_EQ(sent.wav, QByteArray("RIFF-take-bytes"));
    // The name comes from the take's id, upper-cased and without braces, not from the file on
    // disk, which is take.wav.
    EXPECT_EQ(sent.fileName, QStringLiteral("0A1B2C3D-0000-4000-8000-00000000ABCD.wav"));
    EXPECT_EQ(sent.model, QStringLiteral("scribe_v2"));
    EXPECT_EQ(sent.language, QStringLiteral("pl"));
    EXPECT_EQ(sent.vocabulary, QStringList{QStringLiteral("Velmora")});
    EXPECT_DOUBLE_EQ(sent.audioSeconds, 1.0);
}

TEST(TranscriptionRouter, unreadableTakeFallsBackAsNetworkError)
{
    Fixture fixture(cloudAnswers, {}, true, true);
    // Nothing was written at this path, so reading the take fails before an upload: the request
    // list stays empty, yet the result is marked like a cloud network failure.
    fixture.audio.fileURL = fixture.scratch.file(QStringLiteral("missing.wav"));
    const Outcome outcome = fixture.run(STTEngine::elevenLabs);
    const auto *got = std::get_if<TranscriptionResult>(&outcome);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->usedFallback);
    ASSERT_TRUE(got->fallbackError);
    EXPECT_EQ(got->fallbackError->kind(), STTError::Kind::network);
    EXPECT_TRUE(fixture.requests.empty());
    EXPECT_EQ(got->fallbackNotice(),
              QStringLiteral("Chmura nie odpowiedziała, użyto modelu lokalnego."));
}

TEST(TranscriptionRouter, timeIncludesTheFailedCloudAttempt)
{
    Fixture fixture(cloudFails(STTError::timeout()), {QStringLiteral("tekst lokalny"), 120ms}, true,
                    true);
    const Outcome outcome = fixture.run(STTEngine::elevenLabs);
    ASSERT_TRUE(std::holds_alternative<TranscriptionResult>(outcome));
    EXPECT_GE(std::get<TranscriptionResult>(outcome).ms, 105); // timers may fire a little early
}

TEST(SilenceFilter, dropsInventedPhrasesOnlyOnQuietAudio)
{
    // Constant samples have equal peak, mean magnitude and RMS, so the quiet limit lies between
    // 0.002 and 0.003 whichever of them is measured. No samples at all count as quiet.
    const std::vector<float> quiet(16000, 0.002f);
    const std::vector<float> loud(16000, 0.003f);
    const std::vector<float> none;
    struct Case
    {
        const char *text;
        const std::vector<float> &samples;
        const char *expected;
    };
    // On quiet audio a known phrase empties the whole text, including the sentence before
    // "Dziękuję za uwagę", while "Dziękuję, do jutra." stays although it starts with a listed
    // word. Letter case and outer punctuation do not prevent a match. Text that is kept is trimmed
    // but retains its own case and punctuation.
    const Case cases[] = {
        {"Dziękuję.", quiet, ""},
        {"Dziękuję.", loud, "Dziękuję."},
        {"To był test. Dziękuję za uwagę.", quiet, ""},
        {"Dziękuję, do jutra.", quiet, "Dziękuję, do jutra."},
        {"  Thanks for watching!  ", quiet, ""},
        {"  Thanks for watching!  ", loud, "Thanks for watching!"},
        {"Napisy stworzone przez społeczność Amara.org", quiet, ""},
        {"SUBTITLES BY someone", quiet, ""},
        {"...DZIĘKUJĘ BARDZO!!!", none, ""},
        {"Dzięki", none, ""},
        {"Ala ma Kota, tak?", quiet, "Ala ma Kota, tak?"},
        {" \n\t ", quiet, ""},
        {"\n Zdanie.\n", loud, "Zdanie."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TranscriptionRouter::filterHallucination(QString::fromUtf8(c.text), c.samples),
                  QString::fromUtf8(c.expected));
    }
}

TEST(TranscriptionRouter, quietTakeThroughTheRouterIsEmptied)
{
    Fixture fixture(cloudAnswers, {QStringLiteral(" Dziękuję. ")}, true, true);
    // At the fixture's 0.1 the same answer would survive, merely trimmed to "Dziękuję."; zeros put
    // it under the limit.
    fixture.audio.samples.assign(16000, 0.0f);
    const Outcome outcome = fixture.run(STTEngine::local);
    ASSERT_TRUE(std::holds_alternative<TranscriptionResult>(outcome));
    EXPECT_EQ(std::get<TranscriptionResult>(outcome).text, QString());
}

} // namespace
