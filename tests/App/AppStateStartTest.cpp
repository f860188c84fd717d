/*
 * Builds the whole application state on scratch settings and checks what startServices() sets
 * going. One test points the account client at a fake server through an environment variable and
 * follows a token from a recording keychain to the request and on to the sign-out. The other
 * changes the X keyboard layout under a running state and waits for the hotkey tap to follow. Both
 * run the event loop to let the services work, and both end with stopServices().
 */
#include "Account/AccountClient.h"
#include "Account/AccountError.h"
#include "Account/AccountSettings.h"
#include "Account/AccountStore.h"
#include "App/AppState.h"
#include "App/Settings/AppSettings.h"
#include "Data/Store.h"
#include "Networking/KeyStore.h"
#include "Support/Settings/UserDefaults.h"

#include "Account/FakeAccountService.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// A keychain that hands out one session token and notes every account read.
class RecordingKeychain : public SecretStorage
{
public:
    SecretReadResult read(const QString &, const QString &account) override
    {
        // The lock lets a read come from another thread while the test looks at the list. The
        // account is noted before the answer is chosen, so a read that finds nothing counts too.
        std::lock_guard lock(m_mutex);
        m_reads.append(account);
        if (account == QLatin1String(KeyStore::velmoraAccount))
            return {QStringLiteral("tok-revoked"), SecretStatus::success};
        return {std::nullopt, SecretStatus::notFound};
    }
    SecretWriteResult write(const QString &, const QString &, const QString &) override
    {
        return {};
    }
    SecretWriteResult remove(const QString &, const QString &) override { return {}; }
    QStringList reads() const
    {
        // Returns a copy made under the lock, so the caller can go through it while further reads
        // are noted.
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_reads;
};

} // namespace

TEST(AppStateStartTest, PreloadsTheKeychainThenRefreshesTheAccountAndSignsOutARevokedOne)
{
    FakeAccountService service; // knows no session: "GET /v1/me" answers 401
    // Set before the state is built and unset right after it: the state keeps the address, and
    // later tests don't inherit it.
    qputenv("VELMORA_API_BASE", service.base().toString().toUtf8());
    const TestSupport::ScratchDir scratch;
    auto defaults =
        std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("settings.json")));
    // The cached account is what lets the state come up signed in before the keychain or the
    // server has been asked.
    UserDefaultsAccountSettings(*defaults).setAccountCache(AccountClient::encodeCache(
        {QStringLiteral("anna@example.com"), {QStringLiteral("2026-12"), 5400, 36000, 1, 3}}));
    AppSettings settings(defaults);
    const auto keychain = std::make_shared<RecordingKeychain>();

    AppStateOverrides overrides;
    overrides.modelContainer = Store::openContainer(scratch.file("Velmora.store"));
    overrides.dictionaryURL = scratch.file("dictionary.json");
    overrides.systemMuteDefaults = defaults;
    overrides.keyStore =
        std::make_shared<KeyStore>(QString::fromLatin1(KeyStore::applicationService),
                                   QHash<QString, QString>{}, keychain, true);
    overrides.pinnedAccessibilityTrust = false;
    AppState state(settings, overrides);
    qunsetenv("VELMORA_API_BASE");
    ASSERT_EQ(state.account().state().kind, AccountStore::State::Kind::signedIn);
    EXPECT_TRUE(keychain->reads().isEmpty()) << "nothing is read before the start";

    state.startServices();

    // Token read, request, 401 and sign-out follow one another through the event loop, hence a
    // wait instead of a direct check.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return state.account().state().kind == AccountStore::State::Kind::signedOut; },
        10000));
    EXPECT_EQ(state.account().lastError(),
              AccountError(AccountError::Kind::unauthorized).errorDescription());
    ASSERT_EQ(service.count("/v1/me"), 1);
    EXPECT_EQ(service.calls().front().method, "GET");
    EXPECT_EQ(service.calls().front().authorization, "Bearer tok-revoked");
    // The preload comes first and reads every account in order.
    EXPECT_EQ(keychain->reads().mid(0, 3), AppState::preloadedAccounts());
    state.stopServices();
}

namespace {

// Waits for the program to end. execute() gives -2 when it can't be started and -1 when it
// crashes, so both count as false.
bool setLayout(const QString &layout)
{
    return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout}) == 0;
}

} // namespace

// With no key chosen the dictation key is right Alt, or right Ctrl where the
// layout makes right Alt AltGr, following every layout change; a key the
// user chose stays.
TEST(AppStateStartTest, TheDictationKeyFitsTheKeyboardLayoutUntilTheUserChoosesOne)
{
    if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES"))
        GTEST_SKIP() << "needs scripts/with-test-services";
    struct Restore
    {
        // Runs on every way out of the test, a failed ASSERT included. Declared before the state,
        // it is destroyed after it.
        ~Restore() { setLayout(QStringLiteral("us")); }
    } restore;
    ASSERT_TRUE(setLayout(QStringLiteral("pl")));
    const TestSupport::ScratchDir scratch;
    auto defaults =
        std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("settings.json")));
    AppSettings settings(defaults);
    AppStateOverrides overrides;
    overrides.modelContainer = Store::makeInMemoryContainer();
    overrides.dictionaryURL = scratch.file("dictionary.json");
    overrides.systemMuteDefaults = defaults;
    overrides.keyStore = KeyStore::inMemory();
    overrides.pinnedAccessibilityTrust = false;
    AppState state(settings, overrides);
    const Hotkey rightCtrl{Hotkey::Kind::modifierOnly, 62, Hotkey::control};
    const Hotkey rightAlt{Hotkey::Kind::modifierOnly, 61, Hotkey::option};
    EXPECT_EQ(state.hotkeyTap().state().hotkey, rightCtrl) << "read when the state is built";
    state.startServices();

    ASSERT_TRUE(setLayout(QStringLiteral("us")));
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return state.hotkeyTap().state().hotkey == rightAlt; }));
    ASSERT_TRUE(setLayout(QStringLiteral("de")));
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return state.hotkeyTap().state().hotkey == rightCtrl; }));
    // The key that fits the layout is worked out, not stored: the getter returns it while "hotkey"
    // stays absent from the settings file.
    EXPECT_EQ(settings.hotkey(), rightCtrl);
    EXPECT_FALSE(defaults->contains(QStringLiteral("hotkey")));

    // This is the key "us" would give anyway, so the last layout has to be "pl": there a key that
    // followed the layout would be right Ctrl.
    const Hotkey chosen{Hotkey::Kind::modifierOnly, 61, Hotkey::option};
    settings.setHotkey(chosen);
    ASSERT_TRUE(setLayout(QStringLiteral("us")));
    ASSERT_TRUE(setLayout(QStringLiteral("pl")));
    // The condition is never true, so this runs the event loop for the full 500 ms and gives a
    // late reaction time to show.
    TestSupport::waitUntil([] { return false; }, 500);
    EXPECT_EQ(state.hotkeyTap().state().hotkey, chosen);
    EXPECT_EQ(settings.hotkey(), chosen);
    state.stopServices();
}
