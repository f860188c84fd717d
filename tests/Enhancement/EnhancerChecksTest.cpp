/*
 * Runs the model check, the key check and the mode tester against a fake chat service and compares
 * both the errors they throw and the requests that reach the service. A case sets the route and
 * the reply, takes an enhancer from the fixture, runs one coroutine to its end and then reads the
 * last recorded request. errorOf() turns a thrown error into a value, so success and failure rows
 * share one comparison. The service keeps its requests from case to case, so counts are taken as
 * differences.
 */
#include "EnhancerTestSupport.h"

#include "Enhancement/BuiltInAIModes.h"
#include "Enhancement/CleanupPrompt.h"
#include "Enhancement/EnhancerError.h"
#include "Enhancement/ModeTester.h"
#include "support/Await.h"

#include <gtest/gtest.h>

#include <variant>

using namespace std::chrono_literals;

namespace {

using AnyError = std::variant<OpenRouterError, RelayRefusal, EnhancementFailure>;

// Runs `task` and returns the error it threw, or nothing.
template<typename T>
std::optional<AnyError> errorOf(QCoro::Task<T> task)
{
    // Only the three error types of AnyError become values. Anything else, such as an
    // EnhancementSkip, leaves this function as an exception and fails the calling test. The task's
    // result is dropped, so std::nullopt just means that nothing was thrown.
    try {
        TestAwait::run(std::move(task));
    } catch (const OpenRouterError &e) {
        return e;
    } catch (const RelayRefusal &e) {
        return e;
    } catch (const EnhancementFailure &e) {
        return e;
    }
    return std::nullopt;
}

std::string okReply()
{
    // A null content cut off by the token limit is a likely reply to a check that allows one
    // token. It has to count as success, since the check asks whether the model answers, not what
    // it says.
    return R"({"choices":[{"message":{"content":null},"finish_reason":"length"}]})";
}

class ModelTestTest : public EnhancerFixture
{};

TEST_F(ModelTestTest, Results)
{
    const struct
    {
        const char *name;
        Route route;
        int status;
        std::string body;
        std::optional<AnyError> error;
        size_t requests;
    } cases[] = {
        {"success with empty answer", Route::own, 200, okReply(), std::nullopt, 1},
        {"relay success", Route::relay, 200, okReply(), std::nullopt, 1},
        {"unreadable body", Route::own, 200, "[]", OpenRouterError::decoding(), 1},
        {"own key refused", Route::own, 401, "{}", OpenRouterError::unauthorized(), 1},
        {"own key 402", Route::own, 402, "{}", OpenRouterError::server(402), 1},
        {"rate limited", Route::own, 429, "{}", OpenRouterError::rateLimited(), 1},
        {"relay refused", Route::relay, 403, "{}",
         RelayRefusal(
             QStringLiteral("Brak dostępu do AI. Dodaj własny klucz w Modele > Zaawansowane.")),
         1},
        {"relay monthly limit", Route::relay, 402, "{}",
         RelayRefusal(QStringLiteral("Limit AI w tym miesiącu jest wyczerpany.")), 1},
        {"no route", Route::none, 200, okReply(), OpenRouterError::missingKey(), 0},
        {"empty key", Route::emptyKey, 200, okReply(), OpenRouterError::missingKey(), 0},
        // A keychain that does not answer is reported as such, not as a missing key.
        {"keychain silent", Route::timedOut, 200, okReply(), EnhancementFailure::keychainTimeout(),
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        route = c.route;
        service.reply(c.status, c.body);
        const size_t before = service.requestCount();
        auto enhancer = makeEnhancer();
        EXPECT_EQ(errorOf(enhancer->test(QStringLiteral("asked/model"))), c.error);
        EXPECT_EQ(service.requestCount() - before, c.requests);
        // With nothing sent, the last recorded request belongs to an earlier row, so the checks
        // below would look at the wrong one.
        if (c.requests == 0) {
            continue;
        }
        const auto request = service.requests().back();
        expectWellFormedChat(request, c.route == Route::relay ? "relay-token" : "sk-own");
        const QJsonObject body = json(request.body);
        EXPECT_EQ(body.value("model").toString(), c.route == Route::relay
                                                      ? QStringLiteral("velmora-ai")
                                                      : QStringLiteral("asked/model"));
        EXPECT_EQ(body.value("max_tokens").toInt(), 1);
        EXPECT_EQ(body.value("reasoning").toObject(), (QJsonObject{{"enabled", false}}));
        const QJsonArray messages = body.value("messages").toArray();
        EXPECT_EQ(messages[0].toObject().value("content").toString(),
                  QStringLiteral("Reply with the word ok."));
        EXPECT_EQ(messages[1].toObject().value("content").toString(), QStringLiteral("ok"));
    }
}

TEST_F(ModelTestTest, MandatoryReasoningAndTransportFailure)
{
    modelCache = QByteArray(R"([{"id":"asked/model","name":"A","supportsReasoning":true,
        "reasoningMandatory":true,"reasoningEfforts":["max","minimal"]}])");
    service.reply(200, okReply());
    auto enhancer = makeEnhancer();
    const qint64 ms = TestAwait::run(enhancer->test(QStringLiteral("asked/model")));
    EXPECT_GE(ms, 0);
    const QJsonObject body = json(service.requests().back().body);
    // The single answer token plus 1024 for reasoning that cannot be switched off: 1 + 1024 =
    // 1025. Of the listed efforts the lesser one, minimal, is sent, although max stands first.
    EXPECT_EQ(body.value("max_tokens").toInt(), 1025);
    EXPECT_EQ(body.value("reasoning").toObject(),
              (QJsonObject{{"effort", "minimal"}, {"exclude", true}}));

    // The same enhancer is used again, so this also needs the route to be looked up per call and
    // not kept from the first one.
    route = Route::unreachable;
    const auto error = errorOf(enhancer->test(QStringLiteral("asked/model")));
    // std::get below throws on another type, so this check has to end the test first.
    ASSERT_TRUE(error && std::holds_alternative<OpenRouterError>(*error));
    const auto &network = std::get<OpenRouterError>(*error);
    EXPECT_EQ(network.errorCase(), OpenRouterError::Case::network);
    EXPECT_FALSE(network.message().isEmpty());
}

TEST_F(ModelTestTest, KeyCheck)
{
    // The key always goes to the provider, also while the relay is preferred.
    route = Route::relay;
    const struct
    {
        int status;
        std::optional<AnyError> error;
    } cases[] = {{200, std::nullopt},
                 {204, std::nullopt},
                 {401, OpenRouterError::unauthorized()},
                 {403, OpenRouterError::unauthorized()},
                 {429, OpenRouterError::rateLimited()},
                 {500, OpenRouterError::server(500)}};
    auto enhancer = makeEnhancer();
    for (const auto &c : cases) {
        service.reply(c.status, R"({"data":{"label":"x"}})");
        // The spaces and the line break around the typed key must be gone before it goes into the
        // header, which is compared in full below.
        EXPECT_EQ(errorOf(enhancer->verifyKey(QStringLiteral("  sk-typed\n"))), c.error)
            << c.status;
        const auto request = service.requests().back();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/api/v1/auth/key");
        EXPECT_EQ(request.header("Authorization"), "Bearer sk-typed");
        EXPECT_EQ(request.header("X-Title"), "Velmora");
        EXPECT_TRUE(request.body.empty());
    }
    const size_t before = service.requestCount();
    // A key of nothing but whitespace is empty after trimming, so it is reported as missing and no
    // request goes out.
    EXPECT_EQ(errorOf(enhancer->verifyKey(QStringLiteral(" \n\t "))),
              std::optional<AnyError>(OpenRouterError::missingKey()));
    EXPECT_EQ(service.requestCount(), before);
}

class ModeTesterTest : public EnhancerFixture
{
protected:
    ModeTester tester()
    {
        // The 15 s limit is well above the cleanup mode's 3 s, so a slow answer is still received
        // and can be reported as over the mode's deadline instead of ending in a timeout.
        std::shared_ptr<Enhancer> utility = makeEnhancer(15s, 8192);
        return ModeTester{utility, [] { return QStringList{QStringLiteral("Velmora")}; }};
    }
};

TEST_F(ModeTesterTest, ReportsWhetherTheModeLimitWasExceeded)
{
    const struct
    {
        std::chrono::milliseconds answerAfter;
        bool exceeds;
    } cases[] = {{3500ms, true}, {2000ms, false}}; // real time runs on top: leave it room
    AIMode mode = BuiltInAIModes::cleanup();
    // The answer times above lie on either side of 3000 ms, so they must move along if this
    // deadline changes.
    ASSERT_EQ(mode.deadline(), 3000ms);
    for (const auto &c : cases) {
        service.setHandler([&](size_t, const httplib::Request &, httplib::Response &response) {
            advanceClock(c.answerAfter);
            response.set_content(FakeChatService::chatBody("Ala ma kota w Velmora.", "stop"),
                                 "application/json");
        });
        const ModeTestResult result =
            TestAwait::run(tester().runDetailed(mode, QStringLiteral("ala ma kota w welmora")));
        EXPECT_EQ(result.text, QStringLiteral("Ala ma kota w Velmora."));
        EXPECT_EQ(result.model, QStringLiteral("test/model"));
        EXPECT_GE(result.ms, c.answerAfter.count());
        EXPECT_EQ(result.exceedsModeDeadline, c.exceeds) << result.ms;
        const QJsonObject body = json(service.requests().back().body);
        EXPECT_EQ(body.value("messages").toArray()[0].toObject().value("content").toString(),
                  CleanupPrompt::system(mode.prompt, {QStringLiteral("Velmora")},
                                        LearningPromptContext::none()));
    }
}

TEST_F(ModeTesterTest, SkipsAndFailuresAreErrors)
{
    // errorOf() does not cover EnhancementSkip, hence the separate try. ADD_FAILURE() keeps a run
    // that throws nothing from passing.
    try {
        TestAwait::run(tester().runDetailed(BuiltInAIModes::cleanup(), QStringLiteral("ok")));
        ADD_FAILURE() << "no error";
    } catch (const EnhancementSkip &skip) {
        EXPECT_EQ(skip, EnhancementSkip::tooShort());
    }
    EXPECT_EQ(service.requestCount(), 0u);

    service.reply(503, "{}");
    // One word gets as far as the service in this mode, while cleanup turned one word away above.
    // The HTTP status then comes out as a thrown EnhancementFailure.
    EXPECT_EQ(errorOf(tester().runDetailed(BuiltInAIModes::english(), QStringLiteral("cześć"))),
              std::optional<AnyError>(EnhancementFailure::http(503)));
}

} // namespace
