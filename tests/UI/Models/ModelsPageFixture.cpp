/*
 * Builds the services behind the models page on top of local fakes, an in-memory key store and a
 * settings file in the fixture's own directory. Chat requests pass from the Enhancer through a
 * route that CloudRouter picks anew for each call, from the keys, the account and the current
 * settings. Tests prepare settings, cached models or a sign-in first, then put a widget into the
 * shared window with show().
 */
#include "ModelsPageFixture.h"

#include "support/Await.h"

#include <QCoreApplication>

using namespace std::chrono_literals;

ModelsPageFixture::ModelsPageFixture()
    : defaults(UserDefaults::atPath(dir.file(QStringLiteral("settings.json"))))
    , settings(defaults)
    , keys(KeyStore::inMemory())
    , llm(HTTP::llmSession())
    , accountHttp(std::make_shared<HttpSession>(HTTP::accountSession()))
    , detector([]() -> QCoro::Task<void> { co_return; })
    , layout(new QVBoxLayout(&window))
{
    // Runs here and again in the destructor, so no test inherits engine files from another.
    WhisperEngine::deleteFiles();
    account =
        std::make_unique<AccountStore>(AccountClient(accountService.base(), accountHttp), keys,
                                       std::make_shared<UserDefaultsAccountSettings>(defaults));
    // The router's lambda holds this plain pointer, so the account store has to outlive the router
    // and its copies.
    AccountStore *accountStore = account.get();
    cloudRouter = std::make_unique<CloudRouter>(
        keys,
        [accountStore](CloudRouter::Budget budget) { return accountStore->relayToken(budget); },
        accountService.base(), ai.baseURL(), speech.baseURL("/v1"));
    // The Enhancer and the speech client each capture their own copy of the router, but reach the
    // settings by pointer. A setting changed after construction therefore takes effect on the next
    // request.
    const CloudRouter copy = *cloudRouter;
    AppSettings *shared = &settings;
    enhancer = std::make_unique<Enhancer>(
        OpenRouterClient(ai.baseURL()),
        [copy, shared](Enhancer::Duration budget) {
            return copy.aiRoute(budget, shared->aiModel(), shared->aiVelmora());
        },
        Enhancer::ReasoningProvider{}, &llm, 3s, 2048);
    stt = std::make_unique<ElevenLabsSTT>(
        std::make_shared<HttpSession>(HTTP::uploadSession()),
        [copy, shared] { return copy.sttCredential(3s, shared->sttVelmora()); },
        [] { return std::make_shared<HttpSession>(HTTP::uploadSession()); },
        ElevenLabsSTT::defaultDeadline, speech.baseURL("/v1"));
    models = std::make_unique<OpenRouterModels>(settings, OpenRouterClient(ai.baseURL()), &llm);
    store = std::make_unique<LocalModelStore>(engine, std::nullopt, LocalModelStore::Download{},
                                              LocalModelStore::Clock{},
                                              legacyRoot.file(QStringLiteral("parakeet")));
    layout->setContentsMargins(0, 0, 0, 0);
    GlassEnvironment::install(&window);
}

// Only direct children are collected, because deleting them deletes their descendants too; listing
// those as well would delete them twice.
ModelsPageFixture::~ModelsPageFixture()
{
    // Widgets go before the services they hold.
    qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    WhisperEngine::deleteFiles();
}

ModelsPageServices ModelsPageFixture::services()
{
    return {*account, *keys, *store, detector, *stt, *models, *enhancer, {}};
}

PageContext ModelsPageFixture::context()
{
    return {settings, mainRouter, toasts, [this](const QUrl &url) { opened.append(url); }, [] {},
            false};
}

// The code has to be requested before it can be verified. A failed ASSERT returns from this helper
// only, not from the calling test.
void ModelsPageFixture::signIn()
{
    TestAwait::run(account->requestCode(QStringLiteral("anna@example.com")));
    TestAwait::run(account->verify(QString::fromLatin1(FakeAccountService::code)));
    ASSERT_EQ(account->state().kind, AccountStore::State::Kind::signedIn);
}

// Ids and names go into the JSON unescaped, so they must not contain quotes or backslashes. An
// empty vector gives {"data":[]}.
std::string
ModelsPageFixture::modelList(const std::vector<std::array<const char *, 2>> &idsAndNames)
{
    std::string body = R"({"data":[)";
    bool first = true;
    for (const auto &[id, name] : idsAndNames) {
        body += std::string(first ? "" : ",") + R"({"id":")" + id + R"(","name":")" + name +
                R"(","architecture":{"input_modalities":["text"],"output_modalities":["text"]},)" +
                R"("pricing":{"prompt":"0.00000015","completion":"0.0000006"}})";
        first = false;
    }
    return body + "]}";
}

// The time stamp is written along with the list, so the cache counts as just fetched.
void ModelsPageFixture::cacheModels(const QList<OpenRouterModel> &list)
{
    settings.setOpenRouterModelsCache(OpenRouterModelCoding::encodeList(list));
    settings.setOpenRouterModelsCachedAt(QDateTime::currentDateTimeUtc());
}

// Activating the layout and processing events settles geometry and visibility before the test
// looks at the widget.
void ModelsPageFixture::show(QWidget *widget, QSize size)
{
    layout->addWidget(widget);
    window.resize(size);
    window.show();
    layout->activate();
    QCoreApplication::processEvents();
}
