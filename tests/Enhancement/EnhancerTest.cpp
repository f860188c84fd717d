/*
 * Drives whole enhancement runs against a fake chat service and checks the outcome together with
 * the requests that were sent. Tests set the fixture's route, model and model cache, script the
 * service's replies, build an enhancer and await it; the fixture's clock can be moved to stand for
 * time spent. Tables cover outcomes, token budgets, retries and time limits, and separate tests
 * cover cancellation and the warm-up request. Since the service numbers and keeps requests for a
 * whole test, each table that counts them notes the count before a run and compares the
 * difference.
 */
#include "EnhancerTestSupport.h"

#include "Enhancement/EnhancerError.h"
#include "Support/Cancellation.h"

#include "support/Await.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// One word more than cleanup skips as too short, so runs with this text get past the word check.
// At 19 characters it is also below the length check.
const QString fourWords = QStringLiteral("ala ma kota dzisiaj");
// 100 characters, 20 words: the length check applies.
const QString hundred = QStringLiteral("abcd ").repeated(20);
// 40 characters: below the length check.
const QString forty = QStringLiteral("abc ").repeated(10);

// A finish of "length" marks the answer as cut off by the token limit, "stop" as complete.
std::string chat(const QString &content, const char *finish = "stop")
{
    return FakeChatService::chatBody(content.toStdString(), finish);
}

// The outcome with its milliseconds cleared, to compare the rest.
EnhancementOutcome withoutTime(EnhancementOutcome outcome)
{
    // The requires test picks the alternatives that have an ms member, so a skipped outcome, which
    // carries no time, passes through unchanged and a new alternative needs no change here.
    std::visit(
        [](auto &v) {
            if constexpr (requires { v.ms; }) {
                v.ms = 0;
            }
        },
        outcome.value);
    return outcome;
}

// A skipped outcome has no time of its own and yields 0, which lets the time checks in the outcome
// table run on every row.
qint64 msOf(const EnhancementOutcome &outcome)
{
    if (const auto *e = outcome.asEnhanced()) {
        return e->ms;
    }
    if (const auto *f = outcome.asFailed()) {
        return f->ms;
    }
    return 0;
}

using Outcome = EnhancementOutcome;
using Failure = EnhancementFailure;

class EnhancerTest : public EnhancerFixture
{};

TEST_F(EnhancerTest, Outcomes)
{
    using Setup = std::function<void(FakeChatService &)>;
    // The inner lambdas copy what they use, because the setup runs later, after these arguments
    // are gone.
    const auto chatReply = [](QString content, const char *finish = "stop") -> Setup {
        return [=](FakeChatService &s) { s.reply(200, chat(content, finish)); };
    };
    const auto status = [](int code, std::string body = "{}") -> Setup {
        return [=](FakeChatService &s) { s.reply(code, body); };
    };
    // The handler holds its answer for up to 10 s, far beyond the 300 ms deadline of the row that
    // uses it, so the deadline has to end the run. The loop calls release() after each row so that
    // the handler does not linger into the next one.
    const Setup slow = [](FakeChatService &s) {
        s.setHandler([&s](size_t, const httplib::Request &, httplib::Response &response) {
            s.holdUntilReleased(10s);
            response.set_content(chat(QStringLiteral("za późno")), "application/json");
        });
    };
    const Setup none = [](FakeChatService &) {};

    // Each row names one way a run can end. The same status can mean different things by route:
    // 402 is a plain HTTP failure with the user's own key but an exhausted quota on the relay, and
    // a 403 from the relay counts as having no key, which is a skip and not a failure. An error
    // object inside a 200 reply is treated like the status it names, so code 429 gives http(429).
    const struct Case
    {
        const char *name;
        Route route;
        Setup setup;
        AIModeKind kind;
        // The length check compares the answer with this text: for 100 characters, 40 and 250 are
        // accepted while 39 and 251 are rejected, which makes the bounds 0.4 and 2.5 inclusive.
        // With 40 characters, or in a rewrite, an answer of one character is accepted. The lone
        // 0xDC00 in one row is half of a surrogate pair and has no valid UTF-8 form.
        QString text;
        std::optional<std::chrono::milliseconds> deadline;
        // Times are written as 0 since withoutTime() clears them before comparing. An answer that
        // is both empty and cut is expected as empty, so the emptiness check has to come before
        // the one for truncation.
        Outcome expected;
        size_t requests;
    } cases[] = {
        {"enhanced, own key",
         Route::own,
         chatReply(QStringLiteral("  Ala ma kota dzisiaj.\n")),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::enhanced(QStringLiteral("Ala ma kota dzisiaj."), 0, QStringLiteral("test/model")),
         1},
        {"enhanced, relay",
         Route::relay,
         chatReply(QStringLiteral("Hello")),
         AIModeKind::rewrite,
         QStringLiteral("cześć"),
         {},
         Outcome::enhanced(QStringLiteral("Hello"), 0, QStringLiteral("velmora-ai")),
         1},
        {"reasoning block removed",
         Route::own,
         chatReply(QStringLiteral("<think>\nplan\n</think>\nAla ma kota dzisiaj.")),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::enhanced(QStringLiteral("Ala ma kota dzisiaj."), 0, QStringLiteral("test/model")),
         1},
        {"three words skipped",
         Route::own,
         none,
         AIModeKind::cleanup,
         QStringLiteral("ala ma kota — ..."),
         {},
         Outcome::skipped(EnhancementSkip::tooShort()),
         0},
        {"blank rewrite skipped",
         Route::own,
         none,
         AIModeKind::rewrite,
         QStringLiteral(" \n "),
         {},
         Outcome::skipped(EnhancementSkip::tooShort()),
         0},
        {"no route",
         Route::none,
         none,
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::skipped(EnhancementSkip::noKey()),
         0},
        {"empty key",
         Route::emptyKey,
         none,
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::skipped(EnhancementSkip::noKey()),
         0},
        {"keychain too slow", Route::timedOut, none, AIModeKind::cleanup, fourWords, 300ms,
         Outcome::failed(Failure::keychainTimeout(), 0), 0},
        {"deadline", Route::own, slow, AIModeKind::cleanup, fourWords, 300ms,
         Outcome::failed(Failure::deadline(0.3), 0), 1},
        {"server error",
         Route::own,
         status(500, R"({"error":"boom"})"),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::http(500), 0),
         1},
        {"own key refused",
         Route::own,
         status(401),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::http(401), 0),
         1},
        {"own key 402",
         Route::own,
         status(402),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::http(402), 0),
         1},
        {"relay refused",
         Route::relay,
         status(403),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::skipped(EnhancementSkip::noKey()),
         1},
        {"relay quota",
         Route::relay,
         status(402),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::quotaExceeded(), 0),
         1},
        {"error inside 2xx body",
         Route::own,
         status(200, R"({"error":{"code":429}})"),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::http(429), 0),
         1},
        {"invalid body",
         Route::own,
         status(200, "<html>oops</html>"),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::invalidResponse(), 0),
         1},
        {"no choices",
         Route::own,
         status(200, R"({"choices":[]})"),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::invalidResponse(), 0),
         1},
        {"empty answer",
         Route::own,
         chatReply(QStringLiteral(" \n")),
         AIModeKind::rewrite,
         fourWords,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::empty), 0),
         1},
        {"unclosed reasoning block",
         Route::own,
         chatReply(QStringLiteral("<THINK> still thinking about ala ma kota")),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::empty), 0),
         1},
        {"empty and cut",
         Route::own,
         chatReply(QString(), "length"),
         AIModeKind::rewrite,
         fourWords,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::empty), 0),
         1},
        {"cut",
         Route::own,
         chatReply(QStringLiteral("Ala ma"), "length"),
         AIModeKind::rewrite,
         fourWords,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::truncated), 0),
         1},
        {"answer too short",
         Route::own,
         chatReply(QString(39, u'x')),
         AIModeKind::cleanup,
         hundred,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::tooShort), 0),
         1},
        {"answer at 0.4",
         Route::own,
         chatReply(QString(40, u'x')),
         AIModeKind::cleanup,
         hundred,
         {},
         Outcome::enhanced(QString(40, u'x'), 0, QStringLiteral("test/model")),
         1},
        {"answer at 2.5",
         Route::own,
         chatReply(QString(250, u'x')),
         AIModeKind::cleanup,
         hundred,
         {},
         Outcome::enhanced(QString(250, u'x'), 0, QStringLiteral("test/model")),
         1},
        {"answer too long",
         Route::own,
         chatReply(QString(251, u'x')),
         AIModeKind::cleanup,
         hundred,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::tooLong), 0),
         1},
        {"no length check below 41",
         Route::own,
         chatReply(QStringLiteral("x")),
         AIModeKind::cleanup,
         forty,
         {},
         Outcome::enhanced(QStringLiteral("x"), 0, QStringLiteral("test/model")),
         1},
        // A text that cannot be written as JSON is never sent altered or without a body.
        {"unencodable text",
         Route::own,
         chatReply(QStringLiteral("x")),
         AIModeKind::rewrite,
         QStringLiteral("ala ") + QChar(0xDC00) + QStringLiteral(" kot"),
         {},
         Outcome::failed(
             Failure::network(QStringLiteral("Nie udało się przygotować zapytania do AI.")), 0),
         0},
        {"no length check for rewrite",
         Route::own,
         chatReply(QStringLiteral("x")),
         AIModeKind::rewrite,
         hundred,
         {},
         Outcome::enhanced(QStringLiteral("x"), 0, QStringLiteral("test/model")),
         1},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        route = c.route;
        auto enhancer = makeEnhancer();
        c.setup(service);
        const size_t before = service.requestCount();
        // Reset per row, because the check further down asks whether this run looked up the route
        // at all.
        routeCalls = 0;

        const EnhancementJob job{QStringLiteral("System prompt"), c.kind, c.deadline};
        const Outcome outcome = TestAwait::run(enhancer->enhance(c.text, job));

        EXPECT_EQ(withoutTime(outcome), c.expected);
        EXPECT_EQ(service.requestCount() - before, c.requests);
        // Without a deadline in the job, the limit of the enhancer applies, which this test takes
        // as 3 s.
        const auto limit = c.deadline.value_or(3s);
        const qint64 ms = msOf(outcome);
        EXPECT_GE(ms, 0);
        // The 2 s on top allow for a slow machine. For a 300 ms deadline the time must stay under
        // 2300 ms, still far less than the 10 s the slow handler may hold its answer.
        EXPECT_LT(ms, limit.count() + 2000);
        if (c.expected.asFailed() &&
            (c.expected.asFailed()->failure.failureCase() == Failure::Case::deadline ||
             c.expected.asFailed()->failure.failureCase() == Failure::Case::keychainTimeout)) {
            // Timers may fire a little early; the run still lasted about the limit.
            EXPECT_GE(ms, limit.count() * 9 / 10);
        }
        // A text that is too short must be turned away before the route is looked up, so that such
        // a run does not wait for the keychain.
        if (c.expected.asSkipped() &&
            c.expected.asSkipped()->skip.skipCase() == EnhancementSkip::Case::tooShort) {
            EXPECT_EQ(routeCalls, 0);
        }
        const auto recorded = service.requests();
        // Looks only at the requests of this row; the body does not run for rows that send
        // nothing.
        for (size_t i = before; i < recorded.size(); ++i) {
            expectWellFormedChat(recorded[i], c.route == Route::relay ? "relay-token" : "sk-own");
            const QJsonObject body = json(recorded[i].body);
            // The user message must be the dictated text exactly as given, and the system message
            // exactly the job's prompt.
            EXPECT_EQ(body.value("messages").toArray()[1].toObject().value("content").toString(),
                      c.text);
            EXPECT_EQ(body.value("messages").toArray()[0].toObject().value("content").toString(),
                      QStringLiteral("System prompt"));
            EXPECT_EQ(body.value("model").toString(),
                      c.route == Route::relay ? QStringLiteral("velmora-ai") : model);
            EXPECT_EQ(recorded[i].path, c.route == Route::relay ? "/relay/v1/chat/completions"
                                                                : "/api/v1/chat/completions");
        }
        service.release();
    }
}

} // namespace

namespace {

// A text of exactly `bytes` UTF-8 bytes holding many words.
QString textOfBytes(int bytes)
{
    // Only ASCII is used, so characters and bytes are the same number. For 47 bytes this gives 15
    // groups, 45 bytes, and the next line adds two more.
    QString text = QStringLiteral("ab ").repeated(bytes / 3);
    text += QString(bytes % 3, u'c');
    return text;
}

// Neither low nor minimal is on offer here, so the least effort that can be chosen for this model
// is medium, although high is listed first.
const QByteArray mandatoryCache =
    R"([{"id":"think/model","name":"T","supportsReasoning":true,"reasoningMandatory":true,
         "reasoningEfforts":["high","medium"]}])";

TEST_F(EnhancerTest, TokenBudget)
{
    // In cleanup rows the budget does not go below 96, and from 48 to 300 bytes it grows by two
    // tokens per three bytes: 252 bytes more give 168 tokens more, 96 + 168 = 264. Long texts stop
    // at the token cap. A rewrite gets more for the same text, 556 for 300 bytes, and can reach
    // 4096 even when the cap is 2048; a cap of 8192 raises that limit too.
    const struct
    {
        AIModeKind kind;
        int bytes;
        int tokenCap;
        // The model can add room for reasoning on top of the budget. The GPT-OSS name, written in
        // mixed case, adds 512 and gives 776 with no effort sent, while a model whose cache entry
        // makes reasoning mandatory adds 1024 and gives 1288.
        const char *model;
        int maxTokens;
        const char *effort;
    } cases[] = {
        {AIModeKind::cleanup, 47, 2048, "test/model", 96, nullptr},
        {AIModeKind::cleanup, 48, 2048, "test/model", 96, nullptr},
        {AIModeKind::cleanup, 300, 2048, "test/model", 264, nullptr},
        {AIModeKind::cleanup, 100'000, 2048, "test/model", 2048, nullptr},
        {AIModeKind::cleanup, 100'000, 8192, "test/model", 8192, nullptr},
        {AIModeKind::rewrite, 300, 2048, "test/model", 556, nullptr},
        {AIModeKind::rewrite, 300, 8192, "test/model", 556, nullptr},
        {AIModeKind::rewrite, 30'000, 2048, "test/model", 4096, nullptr},
        {AIModeKind::rewrite, 30'000, 8192, "test/model", 8192, nullptr},
        {AIModeKind::cleanup, 300, 2048, "OpenAI/GPT-OSS-120b", 264 + 512, nullptr},
        {AIModeKind::cleanup, 300, 2048, "think/model", 264 + 1024, "medium"},
    };
    modelCache = mandatoryCache;
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.bytes << " bytes, cap " << c.tokenCap << ", " << c.model);
        model = QString::fromLatin1(c.model);
        // The reply repeats the input, so its length always fits. The outcome is not looked at,
        // only the request.
        service.replyChat(textOfBytes(c.bytes).toStdString());
        auto enhancer = makeEnhancer(3s, c.tokenCap);
        const QString text = textOfBytes(c.bytes);
        // The expected budgets are worked out from the byte count, so a text of another size would
        // make them meaningless.
        ASSERT_EQ(text.toUtf8().size(), c.bytes);
        TestAwait::run(enhancer->enhance(text, {QStringLiteral("S"), c.kind, {}}));
        const QJsonObject body = json(service.requests().back().body);
        EXPECT_EQ(body.value("max_tokens").toInt(), c.maxTokens);
        const QJsonObject reasoning = body.value("reasoning").toObject();
        // Comparing the whole object also shows that no other key is sent, for instance that
        // enabled and effort never appear together.
        if (c.effort) {
            EXPECT_EQ(reasoning, (QJsonObject{{"effort", c.effort}, {"exclude", true}}));
        } else {
            EXPECT_EQ(reasoning, (QJsonObject{{"enabled", false}}));
        }
    }
}

TEST_F(EnhancerTest, ReasoningRejectionIsRetriedOnceWithLowEffort)
{
    service.setHandler([](size_t index, const httplib::Request &, httplib::Response &response) {
        // The index counts the requests of the service from 0, so only the first attempt is
        // refused and any later one succeeds.
        if (index == 0) {
            response.status = 400;
            response.set_content(R"({"error":{"message":"Reasoning is mandatory"}})",
                                 "application/json");
        } else {
            response.set_content(chat(QStringLiteral("Ala ma kota dzisiaj.")), "application/json");
        }
    });
    auto enhancer = makeEnhancer();
    const Outcome outcome = TestAwait::run(
        enhancer->enhance(fourWords, {QStringLiteral("S"), AIModeKind::cleanup, {}}));
    EXPECT_EQ(withoutTime(outcome), Outcome::enhanced(QStringLiteral("Ala ma kota dzisiaj."), 0,
                                                      QStringLiteral("test/model")));
    const auto requests = service.requests();
    // Must end the test on failure, since the lines below read the second request.
    ASSERT_EQ(requests.size(), 2u);
    expectWellFormedChat(requests[1], "sk-own");
    const QJsonObject retry = json(requests[1].body);
    EXPECT_EQ(retry.value("reasoning").toObject(),
              (QJsonObject{{"effort", "low"}, {"exclude", true}}));
    // The short text gets the minimum budget of 96, and asking for an effort adds 1024 for the
    // reasoning itself: 1120 in all. Without that room the reasoning could use up the tokens meant
    // for the answer.
    EXPECT_EQ(retry.value("max_tokens").toInt(), 96 + 1024);
}

TEST_F(EnhancerTest, ReasoningRejectionIsNotRetriedOnRelayOrWithEffort)
{
    const struct
    {
        // Each row removes one condition for the retry. The relay is not asked a second time, and
        // think/model has already sent an effort with its first request, so there is nothing to
        // switch on.
        Route route;
        const char *model;
    } cases[] = {{Route::relay, "test/model"}, {Route::own, "think/model"}};
    modelCache = mandatoryCache;
    for (const auto &c : cases) {
        route = c.route;
        model = QString::fromLatin1(c.model);
        service.reply(400, R"({"error":{"message":"REASONING required"}})");
        const size_t before = service.requestCount();
        auto enhancer = makeEnhancer();
        const Outcome outcome = TestAwait::run(
            enhancer->enhance(fourWords, {QStringLiteral("S"), AIModeKind::cleanup, {}}));
        EXPECT_EQ(withoutTime(outcome), Outcome::failed(Failure::http(400), 0)) << c.model;
        EXPECT_EQ(service.requestCount() - before, 1u);
    }
}

TEST_F(EnhancerTest, LostConnectionIsRetriedOnlyWithTimeLeft)
{
    // With a limit of 2000 ms, a drop after 700 ms leaves at most 1300 ms and is worth a second
    // try, while a drop after 1250 ms leaves at most 750 ms and ends the run.
    const struct
    {
        std::chrono::milliseconds spentBeforeDrop;
        Outcome expected;
        size_t requests;
    } cases[] = {
        // Real time runs on top of the spent time: the retried case leaves room.
        {700ms,
         Outcome::enhanced(QStringLiteral("Ala ma kota dzisiaj."), 0, QStringLiteral("test/model")),
         2},
        {1250ms, Outcome::failed(Failure::network(QString()), 0), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spentBeforeDrop.count());
        const size_t first = service.requestCount();
        service.setHandler(
            [&, first](size_t index, const httplib::Request &, httplib::Response &response) {
                // The index runs on across rows, so the request to drop is found by the count
                // taken before the run, not by 0. A retry would be answered properly, so in the
                // second row an unwanted one would show up as a success.
                if (index == first) {
                    advanceClock(c.spentBeforeDrop);
                    FakeChatService::dropConnection(response);
                } else {
                    response.set_content(chat(QStringLiteral("Ala ma kota dzisiaj.")),
                                         "application/json");
                }
            });
        auto enhancer = makeEnhancer(2000ms);
        const Outcome outcome = TestAwait::run(
            enhancer->enhance(fourWords, {QStringLiteral("S"), AIModeKind::cleanup, {}}));
        EXPECT_EQ(service.requestCount() - first, c.requests);
        if (c.expected.asEnhanced()) {
            EXPECT_EQ(withoutTime(outcome), c.expected);
        } else {
            // The text of a network error is not fixed by the table, so only the kind of failure
            // is compared. The assertion comes first because asFailed() is dereferenced next.
            ASSERT_TRUE(outcome.asFailed());
            EXPECT_EQ(outcome.asFailed()->failure.failureCase(), Failure::Case::network)
                << outcome.asFailed()->failure.logName().toStdString();
        }
    }
}

TEST_F(EnhancerTest, AStoppedRunAbandonsItsRequestAndIsNeverRetried)
{
    route = Route::stalling;
    // The limit is long so that the stop, and not the deadline, is what ends the run.
    auto enhancer = makeEnhancer(20s);
    const struct
    {
        const char *when;
        bool beforeSending;
    } cases[] = {{"before sending", true}, {"while the model thinks", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        const int sent = stallingPeer.requests();
        const int closed = stallingPeer.closedByClient();
        // A stop request cannot be taken back, so each row needs a fresh source.
        std::stop_source stop;
        if (c.beforeSending)
            stop.request_stop();
        QTimer watch;
        // Runs inside the event loop while the enhancement is awaited and asks for the stop once
        // the peer has counted a new request. In the row stopped beforehand no request arrives, so
        // the timer changes nothing.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (stallingPeer.requests() > sent)
                stop.request_stop();
        });
        watch.start(10);
        const EnhancementJob job{QStringLiteral("S"), AIModeKind::cleanup, {}, stop.get_token()};
        // Cancellation leaves enhance() as an exception and is not reported as a failed or skipped
        // outcome.
        EXPECT_THROW(TestAwait::run(enhancer->enhance(fourWords, job)), CancelledError);
        watch.stop();
        EXPECT_EQ(stallingPeer.requests() - sent, c.beforeSending ? 0 : 1);
        if (!c.beforeSending) {
            // The peer notices the closed connection some time after the run has ended, so this
            // has to be waited for and cannot be compared at once.
            EXPECT_TRUE(TestSupport::waitUntil(
                [&] { return stallingPeer.closedByClient() == closed + 1; }, 10000))
                << "the server sees the connection closed";
        }
    }
    // No retry follows an abandoned request.
    TestSupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(stallingPeer.requests(), 1);
}

TEST_F(EnhancerTest, TimeLimitOfTheRun)
{
    // The job's limit replaces the enhancer's own in both directions and is not the smaller of the
    // two: 6 s shortens 15 s but also lengthens 3 s. Without one, the enhancer's limit holds.
    const struct
    {
        std::chrono::milliseconds instance;
        std::optional<std::chrono::milliseconds> job;
        long long limit;
    } cases[] = {
        {15s, {}, 15000},
        {15s, 6s, 6000},
        {3s, 6s, 6000},
        {3s, {}, 3000},
    };
    // With no route the run ends without a request, and the limit can be read from the timeout
    // that was handed to the route lookup.
    route = Route::none;
    for (const auto &c : cases) {
        auto enhancer = makeEnhancer(c.instance);
        TestAwait::run(
            enhancer->enhance(fourWords, {QStringLiteral("S"), AIModeKind::cleanup, c.job}));
        EXPECT_EQ(lastRouteTimeoutMs.load(), c.limit);
    }
}

TEST_F(EnhancerTest, PrewarmSendsOneWarmUpPerInterval)
{
    service.reply(200, "{}");
    const struct
    {
        // The two routes warm up different addresses. The relay's health address is called without
        // the token and without the title header.
        Route route;
        const char *path;
        bool authorized;
    } cases[] = {{Route::own, "/api/v1/auth/key", true}, {Route::relay, "/relay/v1/health", false}};
    for (const auto &c : cases) {
        route = c.route;
        // A new enhancer per route starts with no warm-up behind it, so its first call sends at
        // once.
        auto enhancer = makeEnhancer();
        const size_t before = service.requestCount();
        TestAwait::run(enhancer->prewarm());
        // prewarm() may return before its request has reached the service, so the count is polled.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return service.requestCount() == before + 1; }));
        advanceClock(19900ms);
        TestAwait::run(enhancer->prewarm());
        // The two steps add up to 20000 ms since the first warm-up, after which another one is
        // due. The three calls together lead to two requests.
        advanceClock(100ms);
        TestAwait::run(enhancer->prewarm());
        ASSERT_TRUE(TestSupport::waitUntil([&] { return service.requestCount() == before + 2; }));
        // Taken by index to get the first warm-up of this route, whatever has been recorded before
        // it.
        const auto warmUp = service.requests()[before];
        EXPECT_EQ(warmUp.method, "GET");
        EXPECT_EQ(warmUp.path, c.path);
        EXPECT_EQ(warmUp.hasHeader("Authorization"), c.authorized);
        EXPECT_EQ(warmUp.header("Accept"), "application/json");
        if (c.authorized) {
            EXPECT_EQ(warmUp.header("Authorization"), "Bearer sk-own");
            EXPECT_EQ(warmUp.header("X-Title"), "Velmora");
        } else {
            EXPECT_FALSE(warmUp.hasHeader("X-Title"));
        }
    }
    for (Route quiet : {Route::none, Route::emptyKey, Route::timedOut}) {
        route = quiet;
        auto enhancer = makeEnhancer();
        const size_t before = service.requestCount();
        if (quiet != Route::timedOut) {
            TestAwait::run(enhancer->prewarm());
        }
        EXPECT_EQ(service.requestCount(), before);
    }
}

} // namespace
