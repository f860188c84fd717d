/*
 * Builds an enhancer whose dependencies lead back into the fixture, and checks the chat requests
 * that the fake service recorded. The route, reasoning and clock lambdas read the fixture's fields
 * when they are called, so a test may change these after the enhancer is built. The fixture must
 * therefore outlive the enhancer, which also holds a pointer to its session.
 */
#include "EnhancerTestSupport.h"

#include <QCoroTimer>

std::unique_ptr<Enhancer> EnhancerFixture::makeEnhancer(std::chrono::milliseconds deadline,
                                                        int tokenCap)
{
    // Both counters change before the switch, so a lookup that ends in nothing or a time-out is
    // counted too.
    auto routeProvider = [this](Enhancer::Duration timeout) -> QCoro::Task<KeyLookup<AIRoute>> {
        ++routeCalls;
        lastRouteTimeoutMs = timeout.count();
        switch (route) {
        case Route::own:
            co_return KeyLookup<AIRoute>::of(AIRoute{service.baseURL(), ownKey(), model});
        case Route::relay:
            // This route has its own base path and token and carries no model, so a recorded path
            // and bearer show which route was taken.
            co_return KeyLookup<AIRoute>::of(
                AIRoute{service.baseURL("/relay/v1"), relayToken(), std::nullopt});
        case Route::none:
            co_return KeyLookup<AIRoute>::nothing();
        case Route::emptyKey:
            // The lookup succeeds here but yields an empty key, unlike `nothing()`, where there is
            // no route at all.
            co_return KeyLookup<AIRoute>::of(AIRoute{service.baseURL(), QString(), model});
        case Route::timedOut:
            // The keychain answers at the end of the time-out, but never
            // keeps a test waiting long.
            co_await QCoro::sleepFor(std::min(timeout, Enhancer::Duration(300)));
            co_return KeyLookup<AIRoute>::timedOut();
        case Route::stalling:
            co_return KeyLookup<AIRoute>::of(AIRoute{stallingPeer.baseURL(), ownKey(), model});
        case Route::unreachable:
            co_return KeyLookup<AIRoute>::of(
                AIRoute{QUrl(QStringLiteral("http://127.0.0.1:1/api/v1")), ownKey(), model});
        }
        co_return KeyLookup<AIRoute>::nothing();
    };
    auto reasoning = [this](const QString &id) { return ReasoningPolicy::lookup(id, modelCache); };
    // Adding an offset to the steady clock lets a test pass a deadline without sleeping:
    // advanceClock(2 s) adds 2,000,000,000 ns to the next reading.
    auto clock = [this] {
        return std::chrono::steady_clock::now().time_since_epoch() +
               std::chrono::nanoseconds(clockOffsetNs.load());
    };
    return std::make_unique<Enhancer>(OpenRouterClient(service.baseURL()), routeProvider, reasoning,
                                      &session, deadline, tokenCap, clock);
}

QJsonObject EnhancerFixture::json(const std::string &body)
{
    // Text that does not parse gives an empty object, so a bad body shows up as failed field
    // checks.
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

void EnhancerFixture::expectWellFormedChat(const FakeChatService::Recorded &request,
                                           const std::string &bearer) const
{
    EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(request.path.ends_with("/chat/completions")) << request.path;
    EXPECT_EQ(request.header("Authorization"), "Bearer " + bearer);
    EXPECT_EQ(request.header("X-Title"), "Velmora");
    EXPECT_FALSE(request.header("HTTP-Referer").empty());
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Content-Type"), "application/json");

    const QJsonObject body = json(request.body);
    // `keys()` returns sorted names, so the list must stay alphabetical. An extra field fails as
    // well as a missing one.
    EXPECT_EQ(body.keys(), (QStringList{"max_tokens", "messages", "model", "provider", "reasoning",
                                        "temperature"}));
    EXPECT_TRUE(body.value("model").isString());
    EXPECT_TRUE(body.value("max_tokens").isDouble());
    EXPECT_EQ(body.value("temperature").toDouble(-1), 0.0);
    EXPECT_EQ(body.value("provider").toObject(), (QJsonObject{{"sort", "latency"}}));
    const QJsonObject reasoning = body.value("reasoning").toObject();
    const bool off = reasoning == QJsonObject{{"enabled", false}};
    const bool effort = reasoning.keys() == QStringList{"effort", "exclude"} &&
                        reasoning.value("effort").isString() &&
                        reasoning.value("exclude") == QJsonValue(true);
    EXPECT_TRUE(off || effort) << QJsonDocument(reasoning).toJson().toStdString();
    const QJsonArray messages = body.value("messages").toArray();
    // Stops before the indexing below, but ends only this helper; the calling test carries on.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value("role").toString(), QStringLiteral("system"));
    EXPECT_EQ(messages[1].toObject().value("role").toString(), QStringLiteral("user"));
    EXPECT_EQ(messages[0].toObject().keys(), (QStringList{"content", "role"}));
}
