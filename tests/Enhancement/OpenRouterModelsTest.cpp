/*
 * Tests the model list against the fake service and a settings file in a scratch directory. A
 * typical test plants a cache or a server reply, runs `refresh` to its end, and compares the shown
 * models, the stored cache and the number of requests. The list's clock is fixed, so the age of a
 * cache depends only on the date a test writes. The remaining tests cover overlapping refreshes,
 * searching and price labels.
 */
#include "EnhancerTestSupport.h"

#include "App/Settings/AppSettings.h"
#include "Enhancement/OpenRouterModels.h"
#include "Support/Settings/UserDefaults.h"

#include "support/Await.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Cache dates are written as offsets from this moment, so the age limits can be tested to the
// minute.
const QDateTime fixedNow = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// Joins strings without escaping, so IDs and names must not contain quotes or backslashes. A null
// name leaves the field out, and `text` = false gives an image model that the parser drops.
std::string modelEntry(const char *id, const char *name, bool text = true)
{
    std::string entry = std::string(R"({"id":")") + id + "\"";
    if (name) {
        entry += std::string(R"(,"name":")") + name + "\"";
    }
    entry += std::string(R"(,"architecture":{"input_modalities":["text"],"output_modalities":[")") +
             (text ? "text" : "image") + "\"]}";
    entry += R"(,"pricing":{"prompt":"0.00000015","completion":"0.0000006"}})";
    return entry;
}

std::string listBody(std::initializer_list<std::string> entries)
{
    std::string body = R"({"data":[)";
    bool first = true;
    for (const std::string &entry : entries) {
        // The comma goes before each entry but the first, so an empty list still gives valid JSON.
        body += (first ? "" : ",") + entry;
        first = false;
    }
    return body + "]}";
}

OpenRouterModel model(const char *id, const char *name)
{
    OpenRouterModel m;
    m.id = QString::fromLatin1(id);
    m.name = QString::fromUtf8(name);
    return m;
}

class OpenRouterModelsTest : public ::testing::Test
{
protected:
    // Members are built in this order: `defaults` needs `dir`, `settings` needs `defaults`, and
    // `list` needs the service's port, the settings and the session. Destruction runs in reverse,
    // so `list` goes first.
    FakeChatService service;
    TestSupport::ScratchDir dir;
    UserDefaults defaults = UserDefaults::atPath(dir.file(QStringLiteral("settings.json")));
    AppSettings settings{defaults};
    HttpSession session{HTTP::llmSession()};
    OpenRouterModels list{settings, OpenRouterClient(service.baseURL()), &session,
                          [] { return fixedNow; }};

    // The image model sits between two text models, and the second text model has no name, so one
    // reply tests both filtering and the fallback to the ID.
    const std::string twoModels =
        listBody({modelEntry("b/beta", "Beta"), modelEntry("x/image", "Obraz", false),
                  modelEntry("a/alpha", nullptr)});

    // Writes straight to the settings, so the list meets the data as if an earlier run had saved
    // it. Nothing is shown until a refresh.
    void cache(const QList<OpenRouterModel> &models, std::optional<QDateTime> at)
    {
        settings.setOpenRouterModelsCache(OpenRouterModelCoding::encodeList(models));
        settings.setOpenRouterModelsCachedAt(at);
    }
    void refresh(bool force) { TestAwait::run(list.refresh(force)); }
};

TEST_F(OpenRouterModelsTest, FetchKeepsTextModelsAndCachesThem)
{
    service.reply(200, twoModels);
    // The spies must be attached before the refresh, or they would miss its signals.
    QSignalSpy modelsChanged(&list, &OpenRouterModels::modelsChanged);
    QSignalSpy loadingChanged(&list, &OpenRouterModels::isLoadingChanged);
    refresh(false);

    ASSERT_EQ(list.models().size(), 2);
    EXPECT_EQ(list.models()[0].id, QStringLiteral("b/beta"));
    EXPECT_EQ(list.models()[1].name, QStringLiteral("a/alpha"));
    EXPECT_EQ(list.models()[0].promptPrice, 0.00000015);
    EXPECT_FALSE(list.errorMessage());
    EXPECT_FALSE(list.isLoading());
    EXPECT_EQ(modelsChanged.count(), 1);
    // One signal for the start of loading and one for its end.
    EXPECT_EQ(loadingChanged.count(), 2);
    // Decoding the stored text must give back the shown models, so a later start can show the same
    // list.
    EXPECT_EQ(OpenRouterModelCoding::decodeList(*settings.openRouterModelsCache()), list.models());
    EXPECT_EQ(settings.openRouterModelsCachedAt(), fixedNow);

    const auto request = service.requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/v1/models");
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_EQ(request.header("X-Title"), "Velmora");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_FALSE(request.header("HTTP-Referer").empty());

    // The same list again notifies nothing.
    refresh(true);
    EXPECT_EQ(modelsChanged.count(), 1);
}

TEST_F(OpenRouterModelsTest, CacheAgeRule)
{
    const QList<OpenRouterModel> cached{model("c/cached", "Z pamięci")};
    // The limit is 24 hours, and reaching it counts as too old: 24 * 3600 - 60 = 86,340 seconds is
    // served from the cache, while 86,400 is fetched. A future or missing date also leads to a
    // fetch, and `force` overrides a fresh cache.
    const struct
    {
        const char *name;
        std::optional<QDateTime> cachedAt;
        bool force;
        bool fetches;
    } cases[] = {
        {"23 h 59 min old", fixedNow.addSecs(-(24 * 3600 - 60)), false, false},
        {"just written", fixedNow, false, false},
        {"24 h old", fixedNow.addSecs(-24 * 3600), false, true},
        {"dated in the future", fixedNow.addSecs(3600), false, true},
        {"without a date", std::nullopt, false, true},
        {"fresh but forced", fixedNow.addSecs(-60), true, true},
    };
    service.reply(200, twoModels);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cache(cached, c.cachedAt);
        // The service is shared by all rows, so only the difference in the count belongs to this
        // one.
        const size_t before = service.requestCount();
        refresh(c.force);
        EXPECT_EQ(service.requestCount() - before, c.fetches ? 1u : 0u);
        EXPECT_EQ(list.models().first().id,
                  c.fetches ? QStringLiteral("b/beta") : QStringLiteral("c/cached"));
    }
}

TEST_F(OpenRouterModelsTest, OfflineServesTheCachedList)
{
    const QList<OpenRouterModel> cached{model("c/cached", "Z pamięci")};
    const struct
    {
        const char *name;
        std::optional<QDateTime> cachedAt;
        bool emptyCache;
        qsizetype shown;
    } cases[] = {
        {"stale cache", fixedNow.addDays(-3), false, 1},
        {"cache without a date", std::nullopt, false, 1},
        {"empty cache", fixedNow.addDays(-3), true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each row, so the models shown can only come from the cache and not from
        // an earlier row. It is built before the cache is written, so reading the cache at
        // construction would not be enough.
        OpenRouterModels fresh{settings,
                               OpenRouterClient(QUrl(QStringLiteral("http://127.0.0.1:1/api/v1"))),
                               &session, [] { return fixedNow; }};
        cache(c.emptyCache ? QList<OpenRouterModel>() : cached, c.cachedAt);
        const auto stored = settings.openRouterModelsCache();
        TestAwait::run(fresh.refresh(false));
        EXPECT_EQ(fresh.models().size(), c.shown);
        ASSERT_TRUE(fresh.errorMessage());
        EXPECT_TRUE(fresh.errorMessage()->startsWith(QStringLiteral("Błąd sieci: ")))
            << fresh.errorMessage()->toStdString();
        // The prefix "Błąd sieci: " is 12 characters long, so a longer message means that some
        // detail follows it.
        EXPECT_GT(fresh.errorMessage()->size(), 12);
        // A failed fetch must leave both the stored list and its date alone; a new date would make
        // an old list look fresh.
        EXPECT_EQ(settings.openRouterModelsCache(), stored);
        EXPECT_EQ(settings.openRouterModelsCachedAt(), c.cachedAt);
        EXPECT_FALSE(fresh.isLoading());
    }
}

TEST_F(OpenRouterModelsTest, FailedRefreshKeepsTheShownList)
{
    service.reply(200, twoModels);
    // Fills the list first, so that the failures below have something to lose.
    refresh(true);
    const QList<OpenRouterModel> shown = list.models();
    const auto stored = settings.openRouterModelsCache();
    // The 502 row has a body that is not JSON, yet the status decides the message. With status
    // 200, the unreadable body is itself the error.
    const struct
    {
        int status;
        std::string body;
        const char *message;
    } cases[] = {
        {401, "{}", "Nieprawidłowy klucz AI."},
        {403, "{}", "Nieprawidłowy klucz AI."},
        {429, "{}", "AI: przekroczono limit zapytań. Spróbuj za chwilę."},
        {502, "<html>", "AI: błąd serwera (kod 502)."},
        {200, R"({"data":[{"name":"no id"}]})", "Nieoczekiwana odpowiedź AI."},
        {200, "not json", "Nieoczekiwana odpowiedź AI."},
    };
    for (const auto &c : cases) {
        service.reply(c.status, c.body);
        refresh(true);
        EXPECT_EQ(list.errorMessage(), QString::fromUtf8(c.message)) << c.status;
        EXPECT_EQ(list.models(), shown);
        EXPECT_EQ(settings.openRouterModelsCache(), stored);
    }
    // A successful refresh clears the message.
    service.reply(200, twoModels);
    refresh(true);
    EXPECT_FALSE(list.errorMessage());
}

TEST_F(OpenRouterModelsTest, OneFetchAtATime)
{
    // Blocks on the server's side, which keeps the first fetch open while the test makes further
    // calls.
    service.setHandler([this](size_t, const httplib::Request &, httplib::Response &response) {
        service.holdUntilReleased(10s);
        response.set_content(twoModels, "application/json");
    });
    // Started but not awaited, so the test can go on while the request is under way. The task is
    // kept and run to its end below.
    QCoro::Task<> first = list.refresh(true);
    // Waits until the request has reached the server; otherwise the later count could not prove
    // that the second refresh sent none.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return service.requestCount() == 1; }));
    EXPECT_TRUE(list.isLoading());

    // This forced refresh must return while the first is still held, without a request of its own
    // and without clearing the loading state.
    refresh(true);
    EXPECT_TRUE(list.isLoading());
    // A fresh cache is served even while the fetch runs.
    cache({model("c/cached", "Z pamięci")}, fixedNow);
    refresh(false);
    EXPECT_EQ(list.models().first().id, QStringLiteral("c/cached"));

    service.release();
    TestAwait::run(std::move(first));
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_FALSE(list.isLoading());
    // The fetched list replaces the cached one that was shown in the meantime.
    EXPECT_EQ(list.models().first().id, QStringLiteral("b/beta"));
}

TEST_F(OpenRouterModelsTest, QuickPicksSearchAndKnownIDs)
{
    // The names mix upper and lower case and include a Polish letter, and one ID merely begins
    // like another model's, to test sorting and exact matching.
    cache({model("z/zeta", "zeta"), model("openai/gpt-oss-120b", "GPT OSS"),
           model("x/gpt-like", "Ćma"), model("anthropic/claude-haiku-4.5", "Haiku"),
           model("y/alpha", "Alpha"), model("openai/gpt-4.1-mini-extra", "Mini Extra"),
           model("m/beta", "beta"), model("m/beta2", "Beta")},
          fixedNow);
    refresh(false);

    const auto ids = [](const QList<OpenRouterModel> &models) {
        QStringList result;
        for (const auto &m : models) {
            result.append(m.id);
        }
        return result;
    };
    EXPECT_EQ(ids(list.quickPicks()),
              (QStringList{"openai/gpt-oss-120b", "anthropic/claude-haiku-4.5"}));
    // A blank query returns everything: the quick picks first, then the rest by name regardless of
    // case. "Ćma" sorts between "Beta" and "Mini Extra", whereas plain code point order would put
    // it after "zeta".
    EXPECT_EQ(ids(list.search(QStringLiteral(" \n"))),
              (QStringList{"openai/gpt-oss-120b", "anthropic/claude-haiku-4.5", "y/alpha", "m/beta",
                           "m/beta2", "x/gpt-like", "openai/gpt-4.1-mini-extra", "z/zeta"}));
    // The query is trimmed and compared without regard to case, against the ID as well as the
    // name: "x/gpt-like" is called "Ćma" and matches by its ID alone.
    EXPECT_EQ(ids(list.search(QStringLiteral("  GPT "))),
              (QStringList{"openai/gpt-oss-120b", "x/gpt-like", "openai/gpt-4.1-mini-extra"}));
    EXPECT_EQ(ids(list.search(QStringLiteral("ćMA"))), (QStringList{"x/gpt-like"}));
    // Only a complete ID with the same case is known; the beginning of a listed ID is not enough.
    EXPECT_TRUE(list.isKnown(QStringLiteral("m/beta")));
    EXPECT_FALSE(list.isKnown(QStringLiteral("M/beta")));
    EXPECT_FALSE(list.isKnown(QStringLiteral("openai/gpt-4.1-mini")));
}

// Prices per token are shown per million: 0.00000015 * 1,000,000 = 0.15, written "0,15". Labels
// have two decimals, a decimal comma and no thousands separator. One absent price becomes a dash,
// and two absent prices give a single dash without the unit.
TEST(OpenRouterModelsPriceTest, DisplayPrice)
{
    const struct
    {
        std::optional<double> prompt;
        std::optional<double> completion;
        const char *label;
    } cases[] = {
        {0.00000015, 0.0000006, "0,15 / 0,60 za 1M"},
        {0.0, 0.002, "0,00 / 2000,00 za 1M"},
        {std::nullopt, 0.0000006, "- / 0,60 za 1M"},
        {-0.000001, std::nullopt, "-1,00 / - za 1M"},
        {std::nullopt, std::nullopt, "-"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(OpenRouterModels::displayPrice(c.prompt, c.completion),
                  QString::fromUtf8(c.label));
    }
}

} // namespace
