/*
 * Checks which credential or route CloudRouter chooses between the user's own API key and the
 * account's session token, and how it shares one time budget among the lookups. One table of cases
 * runs twice, for speech credentials and for AI routes, and also fixes how often the token is
 * asked for, so a needless or skipped lookup fails as well. RouterFixture prepares the key storage
 * and the scripted token answers, then builds a router that calls back into that script through a
 * pointer, so the fixture must outlive its routers. The remaining tests cover the model, the
 * budget, the relay-only route and credential equality.
 */
#include "Account/CloudRouter.h"
#include "Networking/FakeSecretStorage.h"
#include "Networking/KeyStore.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>

using namespace std::chrono_literals;

namespace {

// Three different bases, so the address in a result already tells which way the router went.
const QUrl relayBase(QStringLiteral("https://relay.example/v1"));
const QUrl aiBase(QStringLiteral("https://chat.example/api/v1"));
const QUrl sttBase(QStringLiteral("https://speech.example/v1"));
const QString service = QStringLiteral("com.velmora.app.test");

// "blank" is an entry of white space only, "unreadable" an entry whose read fails with a status,
// and "timedOut" an entry whose read is held until the fixture goes.
enum class Key { present, blank, absent, unreadable, timedOut };
enum class Token { present, blank, absent, timedOut };
enum class Expect { own, relay, nothing, timedOut };

// Answers the account token from a script, one entry per ask, and records
// the budgets it was given.
struct ScriptedToken
{
    std::deque<Token> script;
    std::vector<CloudRouter::Budget> budgets;

    // An ask beyond the end of the script is answered "absent" instead of failing here. It is
    // still recorded in budgets, so the count of asks gives it away.
    KeyLookup<QString> next(CloudRouter::Budget budget)
    {
        budgets.push_back(budget);
        const Token answer = script.empty() ? Token::absent : script.front();
        if (!script.empty()) {
            script.pop_front();
        }
        switch (answer) {
        case Token::present:
            // The white space around the token is deliberate: the expected results hold plain
            // "tok-1", so the router has to trim it.
            return KeyLookup<QString>::of(QStringLiteral(" tok-1\n"));
        case Token::blank:
            return KeyLookup<QString>::of(QStringLiteral(" \n"));
        case Token::absent:
            return KeyLookup<QString>::nothing();
        case Token::timedOut:
            break;
        }
        return KeyLookup<QString>::timedOut();
    }
};

struct RouterFixture
{
    explicit RouterFixture(Key key, std::deque<Token> tokens = {})
    {
        token.script = std::move(tokens);
        const QString secret =
            key == Key::blank ? QStringLiteral("  \n ") : QStringLiteral(" sk-own \n");
        // Both accounts get the same key and the same fault, so one fixture serves the speech
        // lookup and the AI lookup alike.
        for (const char *account : {KeyStore::openRouterAccount, KeyStore::elevenLabsAccount}) {
            if (key != Key::absent) {
                storage->put(service, QString::fromLatin1(account), secret);
            }
            if (key == Key::unreadable) {
                storage->readStatus.insert(QString::fromLatin1(account), 4);
            }
        }
        if (key == Key::timedOut) {
            storage->holdReads();
        }
    }
    // Releases the reads held for Key::timedOut, so none stays blocked after the case.
    ~RouterFixture() { storage->release(); }

    CloudRouter router(CloudRouter::Clock clock = {})
    {
        // Each router gets a new key store, so the key really is read from the storage and the
        // prepared faults take effect.
        const auto keys =
            std::make_shared<KeyStore>(service, QHash<QString, QString>{}, storage, true);
        auto *script = &token;
        // The lambda's body has no co_await, so it finishes within the call and does not touch its
        // captures afterwards.
        return CloudRouter(
            keys,
            [script](CloudRouter::Budget budget) -> QCoro::Task<KeyLookup<QString>> {
                co_return script->next(budget);
            },
            relayBase, aiBase, sttBase, std::move(clock));
    }

    std::shared_ptr<FakeSecretStorage> storage = std::make_shared<FakeSecretStorage>();
    ScriptedToken token;
};

struct RouteCase
{
    const char *name;
    bool preferRelay;
    Key key;
    std::deque<Token> tokens;
    Expect expect;
    size_t tokenAsks;
};

// Without relay preference the own key is looked up first, and the token is asked for once if
// there is none. With preference the token comes first, then the key, then the token once more:
// answers absent and present with no key give the relay after 2 asks. A lookup that times out ends
// the search, even if the other source has an answer. A blank or unreadable key and a blank token
// count as none.
const RouteCase routeCases[] = {
    {"own key wins without relay preference",
     false,
     Key::present,
     {Token::present},
     Expect::own,
     0},
    {"own key timed out", false, Key::timedOut, {Token::present}, Expect::timedOut, 0},
    {"no key, signed in", false, Key::absent, {Token::present}, Expect::relay, 1},
    {"no key, signed out", false, Key::absent, {Token::absent}, Expect::nothing, 1},
    {"no key, token timed out", false, Key::absent, {Token::timedOut}, Expect::timedOut, 1},
    {"blank key counts as none", false, Key::blank, {Token::absent}, Expect::nothing, 1},
    {"unreadable key falls to the relay",
     false,
     Key::unreadable,
     {Token::present},
     Expect::relay,
     1},
    {"relay first when signed in", true, Key::present, {Token::present}, Expect::relay, 1},
    {"first token ask timed out", true, Key::present, {Token::timedOut}, Expect::timedOut, 1},
    {"signed out with own key", true, Key::present, {Token::absent}, Expect::own, 1},
    {"blank token counts as none", true, Key::present, {Token::blank}, Expect::own, 1},
    {"key timed out after no token", true, Key::timedOut, {Token::absent}, Expect::timedOut, 1},
    {"token on second ask", true, Key::absent, {Token::absent, Token::present}, Expect::relay, 2},
    {"nothing anywhere", true, Key::absent, {Token::absent, Token::absent}, Expect::nothing, 2},
    {"second token ask timed out",
     true,
     Key::absent,
     {Token::absent, Token::timedOut},
     Expect::timedOut,
     2},
};

// The own-key lookups that must time out get a small budget; the others a large one.
CloudRouter::Budget budgetFor(const RouteCase &c)
{
    // A held read uses up its whole budget, so 100 ms keeps those cases short, while 30 s keeps a
    // slow machine from timing out the others.
    return c.key == Key::timedOut ? 100ms : 30s;
}

TEST(CloudRouter, speechCredentialTable)
{
    for (const RouteCase &c : routeCases) {
        SCOPED_TRACE(c.name);
        RouterFixture fixture(c.key, c.tokens);
        // The temporary router lives until the end of this full expression, which includes
        // waitFor(), so it outlasts the task that runs on it.
        const auto result =
            QCoro::waitFor(fixture.router().sttCredential(budgetFor(c), c.preferRelay));
        switch (c.expect) {
        case Expect::own:
            EXPECT_EQ(result,
                      KeyLookup<CloudCredential>::of(CloudCredential{
                          sttBase, CloudCredential::Authorization::apiKey("sk-own"), false}));
            break;
        case Expect::relay:
            EXPECT_EQ(result,
                      KeyLookup<CloudCredential>::of(CloudCredential{
                          relayBase, CloudCredential::Authorization::bearer("tok-1"), true}));
            break;
        case Expect::nothing:
            EXPECT_EQ(result, KeyLookup<CloudCredential>::nothing());
            break;
        case Expect::timedOut:
            EXPECT_EQ(result, KeyLookup<CloudCredential>::timedOut());
            break;
        }
        // The exact count matters: "own key wins" must not ask for the token at all, even though
        // the script holds one.
        EXPECT_EQ(fixture.token.budgets.size(), c.tokenAsks);
    }
}

TEST(CloudRouter, aiRouteTable)
{
    for (const RouteCase &c : routeCases) {
        SCOPED_TRACE(c.name);
        RouterFixture fixture(c.key, c.tokens);
        const auto result = QCoro::waitFor(fixture.router().aiRoute(
            budgetFor(c), QStringLiteral("openai/gpt-4.1-mini"), c.preferRelay));
        switch (c.expect) {
        case Expect::own:
            EXPECT_EQ(result, KeyLookup<AIRoute>::of(AIRoute{
                                  aiBase, "sk-own", QStringLiteral("openai/gpt-4.1-mini")}));
            break;
        case Expect::relay:
            // A relay route names no model; the one passed in is used only with the own key.
            EXPECT_EQ(result, KeyLookup<AIRoute>::of(AIRoute{relayBase, "tok-1", std::nullopt}));
            break;
        case Expect::nothing:
            EXPECT_EQ(result, KeyLookup<AIRoute>::nothing());
            break;
        case Expect::timedOut:
            EXPECT_EQ(result, KeyLookup<AIRoute>::timedOut());
            break;
        }
        EXPECT_EQ(fixture.token.budgets.size(), c.tokenAsks);
    }
}

TEST(CloudRouter, ownRouteCarriesTheGivenModelEvenWhenEmpty)
{
    RouterFixture fixture(Key::present);
    const auto result = QCoro::waitFor(fixture.router().aiRoute(1s, QString(), false));
    ASSERT_TRUE(result.value());
    // An empty model is still a given model: the optional holds a value, unlike the std::nullopt
    // of a relay route.
    EXPECT_EQ(result.value()->model, QString());
    EXPECT_FALSE(result.value()->isRelay());
}

// The key lookup "takes" 2.5 s on a test clock; the token gets what is left.
TEST(CloudRouter, laterLookupsGetWhatIsLeftOfTheBudget)
{
    struct Case
    {
        CloudRouter::Budget budget;
        std::chrono::milliseconds keyTakes;
        CloudRouter::Budget tokenGets;
    };
    // With 3 s in all and 2.5 s spent on the key, 500 ms remain for the token. When the key takes
    // 4 s the rest is cut off at 0 ms instead of becoming negative, and the token is still asked
    // for.
    for (const Case c : {Case{3s, 2500ms, 500ms}, Case{3s, 4s, 0ms}}) {
        RouterFixture fixture(Key::absent, {Token::absent});
        auto now = std::make_shared<std::atomic<std::int64_t>>(0);
        // The read does not wait; it only moves the counter that the router's clock returns. The
        // test therefore takes no real seconds and the remainders are exact.
        fixture.storage->onRead = [now, c] {
            *now += std::chrono::nanoseconds(c.keyTakes).count();
        };
        const auto result =
            QCoro::waitFor(fixture.router([now] { return std::chrono::nanoseconds(now->load()); })
                               .sttCredential(c.budget, false));
        EXPECT_EQ(result, KeyLookup<CloudCredential>::nothing());
        ASSERT_EQ(fixture.token.budgets.size(), 1u);
        EXPECT_EQ(fixture.token.budgets.front(), c.tokenGets);
    }
}

TEST(CloudRouter, exhaustedBudgetStillAnswersFromTheKeyCache)
{
    RouterFixture fixture(Key::absent, {Token::absent});
    // This key store answers from memory, so it can still give the key once no time is left for
    // reading a storage.
    const auto keys = KeyStore::inMemory(
        {{QString::fromLatin1(KeyStore::openRouterAccount), QStringLiteral("sk-cached")}});
    auto *script = &fixture.token;
    const CloudRouter router(
        keys,
        [script](CloudRouter::Budget budget) -> QCoro::Task<KeyLookup<QString>> {
            co_return script->next(budget);
        },
        relayBase, aiBase, sttBase);
    const auto result = QCoro::waitFor(router.aiRoute(0ms, QStringLiteral("m"), true));
    EXPECT_EQ(result, KeyLookup<AIRoute>::of(AIRoute{aiBase, "sk-cached", QStringLiteral("m")}));
    // The token is asked for first, with the 0 ms it was given, and only after its "absent" is the
    // cached key used.
    EXPECT_EQ(fixture.token.budgets, std::vector<CloudRouter::Budget>{0ms});
}

TEST(CloudRouter, relayRouteForMeetingTasks)
{
    struct Case
    {
        Token token;
        std::optional<AIRoute> expected;
    };
    for (const Case &c : {Case{Token::present, AIRoute{relayBase, "tok-1", std::nullopt}},
                          Case{Token::blank, std::nullopt}, Case{Token::absent, std::nullopt},
                          Case{Token::timedOut, std::nullopt}}) {
        // An own key is present in each case and never used: without a usable token this call
        // gives no route. A timeout looks the same as no token here.
        RouterFixture fixture(Key::present, {c.token});
        EXPECT_EQ(QCoro::waitFor(fixture.router().relayRoute()), c.expected);
        // The caller passes no budget, so the token lookup gets a fixed 10 s.
        EXPECT_EQ(fixture.token.budgets, std::vector<CloudRouter::Budget>{10s});
    }
}

TEST(CloudCredential, equalityAndSecret)
{
    const CloudCredential own{relayBase, CloudCredential::Authorization::apiKey("x"), false};
    const CloudCredential relay{relayBase, CloudCredential::Authorization::bearer("x"), false};
    // Base, secret text and flag are the same in both; only the kind of authorization differs, and
    // that alone must make them unequal.
    EXPECT_NE(own, relay);
    EXPECT_EQ(own,
              (CloudCredential{relayBase, CloudCredential::Authorization::apiKey("x"), false}));
    EXPECT_EQ(
        (CloudCredential{relayBase, CloudCredential::Authorization::bearer(" t\n"), true}).secret(),
        QStringLiteral("t"));
    // A secret of white space only is reported as none rather than as an empty string.
    EXPECT_EQ(
        (CloudCredential{relayBase, CloudCredential::Authorization::bearer(" \n"), true}).secret(),
        std::nullopt);
}

} // namespace
