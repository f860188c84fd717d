/*
 * Drives AccountStore through sign-in, refresh, sign-out, deep links and relay routing, with a
 * fake account service, a fake secret storage, in-memory settings and a clock the test sets. The
 * fixture hands the same collaborators to each store it builds, so a second store in one test
 * continues from the token, cached account and request counts left by the first. Tests either run
 * a task to its end with TestAwait::run or hold it in a variable to interleave another call. They
 * then compare state, last error, settings and requests per path. The plain TESTs check address
 * rules, link recognition and the stored form of the settings without the fixture.
 */
#include "Account/AccountStore.h"
#include "Account/AccountSettings.h"
#include "Account/CloudRouter.h"
#include "Account/FakeAccountService.h"
#include "Account/MemoryAccountSettings.h"
#include "Networking/FakeSecretStorage.h"
#include "Networking/HTTP.h"
#include "Networking/KeyStore.h"
#include "Platform/Keychain/QtKeychainStorage.h"
#include "Support/Settings/UserDefaults.h"
#include "support/Await.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using State = AccountStore::State;
using Kind = AccountError::Kind;

const QString tokenAccount = QString::fromLatin1(AccountStore::tokenAccount);
// Key stores built with this service name over the same storage see each other's entries, which
// lets a test look past one store's cache.
const QString service = QStringLiteral("com.velmora.app.test");

// The store exposes its last error as text, so tests compare against the description of the
// expected kind.
QString messageOf(Kind kind)
{
    return AccountError(kind).errorDescription();
}

// The figures match what the fake service reports, because tests compare a whole State with this
// value. Only aiTokens varies: it is the figure that fake.setUsage() changes, and 1 is its value
// before any such call.
AccountInfo accountFor(const QString &email, qint64 aiTokens = 1)
{
    return {email, {QStringLiteral("2026-12"), 5400, 36000, aiTokens, 3}};
}

struct AccountStoreTest : ::testing::Test
{
    // Lets go of reads held by holdReads(). It runs even when an ASSERT leaves the test body
    // early, so no held read outlasts the test.
    void TearDown() override { storage->release(); }

    std::unique_ptr<AccountStore>
    makeStore(std::shared_ptr<KeyStore> store = {}, std::optional<State> pinned = {},
              AccountStore::Delays delays = AccountStore::deepLinkDelays(),
              std::chrono::milliseconds period = AccountStore::refreshPeriod)
    {
        // A key store passed in also replaces the fixture's own, so later makeStore() calls and
        // checks through keys use it too. Passing none keeps the current one.
        keys = store ? store : keys;
        // The clock lambda reads the fixture's now on each call, so assigning now also moves time
        // for stores already built. It captures this, so a store must not outlive the fixture.
        return std::make_unique<AccountStore>(
            AccountClient(fake.base(), session), keys, settings, pinned, [this] { return now; },
            delays, period);
    }

    // A store signed in as `email` by the service, the token already kept.
    std::unique_ptr<AccountStore>
    signedInStore(const QString &email = QStringLiteral("anna@example.com"))
    {
        // The service and the key store get the same token, so a later refresh can be answered for
        // this address.
        fake.issue("tok-old", email.toStdString());
        keys->set(QStringLiteral("tok-old"), tokenAccount);
        // Cache and date must be in place before the store is built, since it takes its first
        // state from them without asking the service or the key store.
        settings->cache = AccountClient::encodeCache(accountFor(email));
        settings->refreshedAt = now;
        return makeStore();
    }

    // Checks nothing itself, so it also serves tests in which the sign-in is meant to fail. It
    // works from a signed-in store as well, where it replaces the account.
    void signIn(AccountStore &store, const QString &email)
    {
        TestAwait::run(store.requestCode(email));
        TestAwait::run(store.verify(QString::fromLatin1(FakeAccountService::code)));
    }

    FakeAccountService fake;
    std::shared_ptr<HttpSession> session = std::make_shared<HttpSession>(HTTP::accountSession());
    // Must stay declared before keys: members are initialised in declaration order, and the
    // initialiser of keys copies this pointer.
    std::shared_ptr<FakeSecretStorage> storage = std::make_shared<FakeSecretStorage>();
    std::shared_ptr<KeyStore> keys =
        std::make_shared<KeyStore>(service, QHash<QString, QString>{}, storage, true);
    std::shared_ptr<MemoryAccountSettings> settings = std::make_shared<MemoryAccountSettings>();
    // Fixed and in UTC, so refresh dates can be compared exactly and do not depend on the
    // machine's clock or time zone.
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
};

// The whole sign-in road: code, verification, token kept, account read,
// sign-out; and no log line carries the token, the code or the address.
void signInRoad(AccountStoreTest &t, const std::function<std::shared_ptr<KeyStore>()> &freshKeys)
{
    // Capture starts before the store exists, so the scan at the end covers everything from
    // construction to sign-out.
    LogCapture log;
    auto store = t.makeStore(freshKeys());

    TestAwait::run(store->requestCode(QStringLiteral("  Anna.Nowak@Example.COM \n")));
    EXPECT_EQ(store->state(), State::codeSent(QStringLiteral("anna.nowak@example.com")));
    EXPECT_EQ(store->lastError(), std::nullopt);

    // White space is dropped inside the code as well as around it, so " 482 913\n" is verified as
    // 482913.
    TestAwait::run(store->verify(QStringLiteral(" 482 913\n")));
    EXPECT_EQ(store->state(),
              State::signedIn(accountFor(QStringLiteral("anna.nowak@example.com"))));
    EXPECT_FALSE(store->isBusy());
    const QString token = QString::fromStdString(t.fake.lastToken());
    // Kept in the key store's backing store, not just in a cache.
    EXPECT_EQ(freshKeys()->read(tokenAccount).value, token);
    EXPECT_EQ(t.settings->cache, AccountClient::encodeCache(accountFor("anna.nowak@example.com")));
    // The date comes from the injected clock, hence exact equality.
    EXPECT_EQ(t.settings->refreshedAt, t.now);

    // Changes the figure that the next account read returns; the store keeps showing 1 until
    // refresh() has fetched it.
    t.fake.setUsage(2);
    TestAwait::run(store->refresh());
    EXPECT_EQ(store->state().account->usage.aiTokens, 2);
    EXPECT_EQ(TestAwait::run(store->relayToken(5s)), KeyLookup<QString>::of(token));

    TestAwait::run(store->signOut());
    EXPECT_EQ(store->state(), State::signedOut());
    EXPECT_EQ(t.settings->cache, std::nullopt);
    EXPECT_EQ(t.settings->refreshedAt, std::nullopt);
    EXPECT_EQ(t.fake.count("/v1/auth/logout"), 1);
    // relayToken() has to answer "nothing" as soon as signOut() has finished, even if the stored
    // token is still being removed.
    EXPECT_EQ(TestAwait::run(store->relayToken(5s)), KeyLookup<QString>::nothing());
    // Removal from the backing store may complete later than signOut(), so it is polled. Each try
    // builds a new key store, because a cached answer would prove nothing about the storage.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !freshKeys()->read(tokenAccount).value.has_value(); }, 20000));

    // The code is searched for in both spellings, joined and as typed. The address is searched for
    // by its domain without regard to case, so the mixed-case input would be caught as well as the
    // normalised form.
    for (const QString &line : LogCapture::all()) {
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("482913")) ||
                     line.contains(QLatin1String("482 913")))
            << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("example.com"), Qt::CaseInsensitive))
            << line.toStdString();
    }
    // These two lines also prove that capturing worked: with an empty log the scan above would
    // pass without checking anything.
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Login code requested")));
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Signed out")));
}

TEST_F(AccountStoreTest, signInRoadWithTheKeyStore)
{
    signInRoad(*this, [this] {
        // A fresh store on the same backing store answers from it, not from a cache.
        return std::make_shared<KeyStore>(service, QHash<QString, QString>{}, storage, true);
    });
}

TEST_F(AccountStoreTest, signInRoadWithTheSecretService)
{
    // This variant talks to the real secret service of the session, so it runs only where the
    // environment variable announces one.
    if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES")) {
        GTEST_SKIP() << "needs the Secret Service of scripts/with-test-services";
    }
    // A random suffix gives each run its own service name, so entries left by an interrupted run,
    // or written by a parallel one, are not read here.
    const QString realService = QStringLiteral("com.velmora.app.test-") +
                                QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto secrets = std::make_shared<QtKeychainStorage>();
    signInRoad(*this, [=] {
        return std::make_shared<KeyStore>(realService, QHash<QString, QString>{}, secrets, true);
    });
}

TEST(AccountStoreRules, addressPlausibility)
{
    // "@example.com" has 12 characters, so 242 letters before it make exactly 254, the longest
    // accepted address. The second case adds one more "a" and is refused at 255.
    const QString local(254 - 12, QLatin1Char('a'));
    struct Case
    {
        QString address;
        bool accepted;
    };
    // A domain needs a dot with characters on both sides. In ".example" the only dot comes first
    // and in "example." it comes last, so both fail. ".example.com" passes because its second dot
    // lies inside.
    const Case cases[] = {
        {local + QStringLiteral("@example.com"), true},   // 254 characters
        {local + QStringLiteral("a@example.com"), false}, // 255
        {QStringLiteral("an na@example.com"), false},
        {QStringLiteral("anna.example.com"), false},
        {QStringLiteral("an@na@example.com"), false},
        {QStringLiteral("@example.com"), false},
        {QStringLiteral("anna@example"), false},
        {QStringLiteral("anna@.example"), false},
        {QStringLiteral("anna@example."), false},
        {QStringLiteral("anna@.example.com"), true},
        {QStringLiteral("a@b.c"), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AccountStore::looksLikeEmail(c.address), c.accepted) << c.address.toStdString();
    }
}

TEST_F(AccountStoreTest, refusedAddressesAndCodesSendNothing)
{
    auto store = makeStore();
    TestAwait::run(store->requestCode(QStringLiteral("anna@example")));
    EXPECT_EQ(store->lastError(), messageOf(Kind::invalidEmail));
    EXPECT_EQ(store->state(), State::signedOut());

    TestAwait::run(store->requestCode(QStringLiteral("anna@example.com")));
    // Five digits, seven digits, a letter among six characters, and six full-width digits. The
    // last one shows that only ASCII digits count, although Unicode classes the others as digits
    // too.
    for (const QString &code : {QStringLiteral("48291"), QStringLiteral("4829131"),
                                QStringLiteral("48291a"), QStringLiteral("４８２９１３")}) {
        TestAwait::run(store->verify(code));
        EXPECT_EQ(store->lastError(), messageOf(Kind::invalidCode)) << code.toStdString();
        // A refused code leaves the code step open, so the user can type it again without asking
        // for a new one.
        EXPECT_EQ(store->state(), State::codeSent(QStringLiteral("anna@example.com")));
    }
    // The single request belongs to the valid address; the refused address and the four refused
    // codes add none.
    EXPECT_EQ(fake.count("/v1/auth/code"), 1);
    EXPECT_EQ(fake.count("/v1/auth/verify"), 0);
}

TEST_F(AccountStoreTest, serviceErrorsShowTheirMessageAndKeepTheState)
{
    auto store = makeStore();
    // The forced answer stays in force until unforce(). Its path is given without the "/v1/" that
    // fake.count() expects.
    fake.force("auth/code", {502, R"({"error":"mail_failed"})"});
    TestAwait::run(store->requestCode(QStringLiteral("anna@example.com")));
    EXPECT_EQ(store->lastError(), messageOf(Kind::mailFailed));
    EXPECT_EQ(store->state(), State::signedOut());

    fake.unforce("auth/code");
    TestAwait::run(store->requestCode(QStringLiteral("anna@example.com")));
    // A request that succeeds clears the error left by the one before.
    EXPECT_EQ(store->lastError(), std::nullopt);
    // Six digits pass the check of the code's form, so this is a wrong code rather than a
    // malformed one. Both give the same message.
    TestAwait::run(store->verify(QStringLiteral("111111")));
    EXPECT_EQ(store->lastError(), messageOf(Kind::invalidCode));
    EXPECT_EQ(store->state(), State::codeSent(QStringLiteral("anna@example.com")));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(AccountStoreTest, failedTokenWriteLeavesTheUserSignedOut)
{
    auto store = makeStore();
    // The service accepts the code, but keeping the token fails with status 4. The same 4 appears
    // in the expected message below.
    storage->writeStatus = 4;
    signIn(*store, QStringLiteral("anna@example.com"));
    EXPECT_EQ(store->state(), State::codeSent(QStringLiteral("anna@example.com")));
    EXPECT_EQ(store->lastError(), KeyStoreError(4, {}).message());
    // The cache must stay empty, because the next store would otherwise start signed in from it
    // with no token to use.
    EXPECT_EQ(settings->cache, std::nullopt);
}

TEST_F(AccountStoreTest, codeStepTransitions)
{
    auto store = makeStore();
    TestAwait::run(store->verify(QStringLiteral("482913"))); // signed out: nothing happens
    EXPECT_EQ(fake.count("/v1/auth/verify"), 0);

    TestAwait::run(store->requestCode(QStringLiteral("anna@example.com")));
    // A request made from the code step replaces the pending address; there is no need to cancel
    // first.
    TestAwait::run(store->requestCode(QStringLiteral("ola@example.com"))); // send again elsewhere
    EXPECT_EQ(store->state(), State::codeSent(QStringLiteral("ola@example.com")));
    store->cancelCode();
    EXPECT_EQ(store->state(), State::signedOut());
    // After a cancel the right code is ignored just as it is before any request, so nothing is
    // sent.
    TestAwait::run(store->verify(QStringLiteral("482913")));
    EXPECT_EQ(fake.count("/v1/auth/verify"), 0);
}

TEST_F(AccountStoreTest, aSecondRequestWhileBusyIsIgnored)
{
    auto store = makeStore();
    // A QCoro task runs on its own up to its first suspension, so the store is busy before anyone
    // awaits it. The task is kept in a variable so that the second request falls in between.
    auto first = store->requestCode(QStringLiteral("anna@example.com"));
    EXPECT_TRUE(store->isBusy());
    TestAwait::run(store->requestCode(QStringLiteral("ola@example.com")));
    // The ignored call finishes normally and sets no error; the state and count below show that
    // only the first address was sent.
    EXPECT_EQ(store->lastError(), std::nullopt);
    TestAwait::run(std::move(first));
    EXPECT_EQ(store->state(), State::codeSent(QStringLiteral("anna@example.com")));
    EXPECT_EQ(fake.count("/v1/auth/code"), 1);
}

TEST_F(AccountStoreTest, cancelDoesNotStopAVerificationUnderWay)
{
    auto store = makeStore();
    TestAwait::run(store->requestCode(QStringLiteral("anna@example.com")));
    auto verifying = store->verify(QString::fromLatin1(FakeAccountService::code));
    // The code is already on its way here. Cancelling must not discard the answer, so the sign-in
    // completes as if cancelCode() had not been called.
    store->cancelCode();
    TestAwait::run(std::move(verifying));
    EXPECT_EQ(store->state(), State::signedIn(accountFor(QStringLiteral("anna@example.com"))));
}

TEST_F(AccountStoreTest, revokedSessionSignsOut)
{
    auto store = signedInStore();
    // A token the service refuses is the case in which a failed refresh ends the session: account,
    // cache and stored token all go, and the user is told why.
    fake.revokeAll();
    LogCapture log;
    TestAwait::run(store->refresh());
    EXPECT_EQ(store->state(), State::signedOut());
    EXPECT_EQ(store->lastError(), messageOf(Kind::unauthorized));
    EXPECT_EQ(settings->cache, std::nullopt);
    EXPECT_EQ(keys->read(tokenAccount).value, std::nullopt);
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Session revoked, signed out")));
}

TEST_F(AccountStoreTest, otherRefreshFailuresKeepTheAccount)
{
    auto store = signedInStore();
    const State before = store->state();
    // A server error says nothing about the session, so both the shown account and its cache must
    // survive it.
    fake.force("me", {500, ""});
    TestAwait::run(store->refresh());
    EXPECT_EQ(store->state(), before);
    EXPECT_EQ(settings->cache, AccountClient::encodeCache(*before.account));

    fake.unforce("me");
    storage->readStatus.insert(tokenAccount, 9); // unreadable from now on
    // A new key store is needed because the fixture's current one has handled the token and may
    // answer from its cache without touching the storage.
    const auto unreadable =
        std::make_shared<KeyStore>(service, QHash<QString, QString>{}, storage, true);
    auto second = makeStore(unreadable);
    LogCapture log;
    // An unreadable token is not a missing one. Signing out here would throw away a session that
    // may be readable again later, so the failure is only logged.
    TestAwait::run(second->refresh());
    EXPECT_EQ(second->state(), before);
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("Account refresh: Keychain read failed (9), account kept")));
}

TEST_F(AccountStoreTest, keychainTimeOutDuringRefreshKeepsTheAccount)
{
    auto store = signedInStore();
    const State before = store->state();
    // Reads are held before the new key store is made, so its first read is already stuck.
    // TearDown() releases it.
    storage->holdReads();
    const auto slow = std::make_shared<KeyStore>(service, QHash<QString, QString>{}, storage, true);
    auto waiting = makeStore(slow);
    LogCapture log;
    TestAwait::run(waiting->refresh()); // waits out the 10 s budget
    EXPECT_EQ(waiting->state(), before);
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("Account refresh: Keychain read did not finish in time")));
    // The caller's own budget applies here, 50 ms rather than the refresh budget. The answer is
    // "timed out" and not "nothing", so a caller can tell a slow keychain from a signed-out user.
    EXPECT_EQ(TestAwait::run(waiting->relayToken(50ms)), KeyLookup<QString>::timedOut());
}

TEST_F(AccountStoreTest, missingTokenSignsOutOnlyWhenSignedIn)
{
    // An account is cached but no token was ever kept, so the store starts signed in and the first
    // refresh finds the contradiction.
    settings->cache = AccountClient::encodeCache(accountFor(QStringLiteral("anna@example.com")));
    auto store = makeStore();
    TestAwait::run(store->refresh());
    EXPECT_EQ(store->state(), State::signedOut());
    // Nothing was refused by the service, so this sign-out happens without a message.
    EXPECT_EQ(store->lastError(), std::nullopt);
    EXPECT_EQ(settings->cache, std::nullopt);

    TestAwait::run(store->requestCode(QStringLiteral("anna@example.com")));
    // During the code step a missing token is normal. The refresh must not close that step, or the
    // user could no longer enter the code.
    TestAwait::run(store->refresh());
    EXPECT_EQ(store->state(), State::codeSent(QStringLiteral("anna@example.com")));
}

TEST_F(AccountStoreTest, tokenWithoutCachedAccountSignsInOnRefresh)
{
    fake.issue("tok-kept", "anna@example.com");
    keys->set(QStringLiteral("tok-kept"), tokenAccount);
    auto store = makeStore();
    // The token alone does not show an account at start; refresh() has to find it and read the
    // account from the service.
    EXPECT_EQ(store->state(), State::signedOut());
    TestAwait::run(store->refresh());
    EXPECT_EQ(store->state(), State::signedIn(accountFor(QStringLiteral("anna@example.com"))));
}

TEST_F(AccountStoreTest, lateRefreshAfterSignOutChangesNothing)
{
    auto store = signedInStore();
    // Holds the answer to the account read, so the sign-out starts and finishes while the refresh
    // is still waiting.
    fake.holdMe();
    auto refreshing = store->refresh();
    TestAwait::run(store->signOut());
    fake.releaseMe();
    TestAwait::run(std::move(refreshing));
    // The late answer is valid but belongs to the ended session. Applying it would bring back the
    // account and its cache after sign-out.
    EXPECT_EQ(store->state(), State::signedOut());
    EXPECT_EQ(settings->cache, std::nullopt);
}

TEST_F(AccountStoreTest, lateRefreshDoesNotReplaceANewSignIn)
{
    auto store = signedInStore(QStringLiteral("old@example.com"));
    fake.holdMe();
    auto refreshing = store->refresh(); // reads old@ once released
    // A waiting refresh does not block signing in, unlike a second code request while the first is
    // under way.
    signIn(*store, QStringLiteral("new@example.com"));
    fake.releaseMe();
    TestAwait::run(std::move(refreshing));
    // The refresh ends last, so a store that simply took the latest answer would show old@ here
    // with the token of new@.
    EXPECT_EQ(store->state(), State::signedIn(accountFor(QStringLiteral("new@example.com"))));
}

TEST_F(AccountStoreTest, refreshIfStaleAfterFiveMinutes)
{
    auto store = signedInStore();
    struct Case
    {
        std::chrono::seconds age;
        int reads;
    };
    // The fake's counter keeps running across cases, so expected adds up: 0 after the first case,
    // 1 after the second.
    int expected = 0;
    for (const Case c : {Case{299s, 0}, Case{300s, 1}}) {
        // Age is counted from the store's own refresh date. At 299 s nothing is read; at 300 s it
        // is, so the limit itself already counts as stale.
        now = *store->refreshedAt() + c.age;
        TestAwait::run(store->refreshIfStale());
        expected += c.reads;
        EXPECT_EQ(fake.count("/v1/me"), expected) << c.age.count();
    }
    // Without a date the age is unknown, and a signed-in store then reads at once.
    settings->refreshedAt.reset();
    auto noDate = makeStore();
    TestAwait::run(noDate->refreshIfStale());
    EXPECT_EQ(fake.count("/v1/me"), expected + 1);

    settings->cache.reset(); // starts signed out
    auto empty = makeStore();
    TestAwait::run(empty->refreshIfStale());
    EXPECT_EQ(fake.count("/v1/me"), expected + 1);
}

TEST_F(AccountStoreTest, startsFromTheCachedAccount)
{
    settings->cache = AccountClient::encodeCache(accountFor(QStringLiteral("anna@example.com")));
    // The cached account is shown however old it is; a date 30 days back does not stop the store
    // from starting signed in.
    settings->refreshedAt = now.addDays(-30);
    auto store = makeStore();
    EXPECT_EQ(store->state(), State::signedIn(accountFor(QStringLiteral("anna@example.com"))));
    EXPECT_EQ(store->refreshedAt(), now.addDays(-30));
    EXPECT_EQ(storage->reads, 0); // start-up never waits for the keychain

    settings->cache = QStringLiteral("{broken");
    auto broken = makeStore();
    EXPECT_EQ(broken->state(), State::signedOut());
    // Text that cannot be decoded means signed out, but building the store does not erase or
    // rewrite it.
    EXPECT_EQ(settings->cache, QStringLiteral("{broken"));
}

TEST_F(AccountStoreTest, refreshLoopRunsOnceAndRepeats)
{
    auto store = signedInStore();
    store->start();
    // The second start() must not add a loop. Two loops would each make a first read, and the
    // count below would be 3 instead of 2.
    store->start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fake.count("/v1/me") >= 1; }));

    TestAwait::run(store->refresh());
    EXPECT_EQ(fake.count("/v1/me"), 2); // one loop's first read plus this one
    store->stop();
    store->start(); // a fresh loop reads at once
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fake.count("/v1/me") == 3; }));
    store->stop();

    // Counting goes on from 3, as the service is shared. Reaching 7 takes four more reads: the
    // immediate one and at least three after the 30 ms period. The test uses >= because further
    // reads may slip in between two polls.
    auto quick = makeStore({}, {}, AccountStore::deepLinkDelays(), 30ms);
    quick->start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fake.count("/v1/me") >= 7; }));

    quick->stop();
}

TEST(AccountStoreLinks, recognisesOnlyTheRefreshLink)
{
    struct Case
    {
        const char *url;
        bool handled;
    };
    for (const Case c :
         {Case{"velmora://account/refresh", true}, Case{"VELMORA://ACCOUNT/refresh", true},
          Case{"velmora://account//refresh//", true}, Case{"velmora://account/refresh?x=1#f", true},
          Case{"velmora://account/Refresh", false}, Case{"velmora://account", false},
          Case{"velmora://account/refresh/more", false}, Case{"velmora://other/refresh", false},
          Case{"https://account/refresh", false}, Case{"account/refresh", false}}) {
        EXPECT_EQ(AccountStore::deepLinkKind(QUrl(QString::fromLatin1(c.url))).has_value(),
                  c.handled)
            << c.url;
    }
}

TEST_F(AccountStoreTest, deepLinkReadsThreeTimesAndANewLinkStartsAgain)
{
    auto store = signedInStore();
    // One read per delay. The first comes at once, and the 300 ms gaps leave time for a second
    // link to arrive between reads.
    auto linked = makeStore({}, {}, {0ms, 300ms, 300ms});
    LogCapture log;
    EXPECT_FALSE(linked->handleDeepLink(QUrl(QStringLiteral("velmora://other/x"))));
    EXPECT_TRUE(linked->handleDeepLink(QUrl(QStringLiteral("velmora://account/refresh"))));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fake.count("/v1/me") == 1; }));
    // Sent during the pause after the first read. If the old sequence went on beside the new one,
    // there would be 3 + 3 = 6 reads instead of 1 + 3 = 4.
    EXPECT_TRUE(linked->handleDeepLink(QUrl(QStringLiteral("velmora://account/refresh"))));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !linked->isDeepLinkSequenceRunning(); }));
    // The first sequence stopped after its first read; the second read three times.
    EXPECT_EQ(fake.count("/v1/me"), 4);
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Deep link refresh")));
}

TEST_F(AccountStoreTest, pinnedStoreIsInert)
{
    const State pinned = State::signedIn(accountFor(QStringLiteral("preview@example.com")));
    // A pinned state fixes what the store shows: each call below returns normally but neither
    // changes the state nor reaches the service.
    auto store = makeStore(KeyStore::inMemory(), pinned);
    EXPECT_EQ(store->state(), pinned);
    EXPECT_EQ(store->refreshedAt(), now);
    TestAwait::run(store->requestCode(QStringLiteral("anna@example.com")));
    TestAwait::run(store->refresh());
    TestAwait::run(store->signOut());
    store->start();
    // The link is still reported as handled, so the caller does not look for another receiver, yet
    // no reads are started.
    EXPECT_TRUE(store->handleDeepLink(QUrl(QStringLiteral("velmora://account/refresh"))));
    EXPECT_FALSE(store->isDeepLinkSequenceRunning());
    EXPECT_EQ(TestAwait::run(store->relayToken(1s)), KeyLookup<QString>::nothing());
    EXPECT_EQ(store->state(), pinned);
    EXPECT_TRUE(fake.calls().empty());
}

// A relayed chat call goes to the account service's base with the session
// token; after sign-out the route is gone and the old token is refused.
TEST_F(AccountStoreTest, relayRouteCarriesTheSessionToken)
{
    auto store = makeStore();
    // The router's lambda keeps this raw pointer. The store is declared before the router and so
    // is destroyed after it.
    AccountStore *account = store.get();
    const CloudRouter router(
        keys, [account](CloudRouter::Budget budget) { return account->relayToken(budget); },
        fake.base(), QUrl(QStringLiteral("https://chat.example/api/v1")),
        QUrl(QStringLiteral("https://speech.example/v1")));
    // Neither an own key nor a session token exists yet, so there is no route at all.
    EXPECT_EQ(TestAwait::run(router.aiRoute(3s, QStringLiteral("m"), true)),
              KeyLookup<AIRoute>::nothing());

    signIn(*store, QStringLiteral("anna@example.com"));
    const auto route = TestAwait::run(router.aiRoute(3s, QStringLiteral("m"), true));
    ASSERT_TRUE(route.value());
    EXPECT_TRUE(route.value()->isRelay());
    EXPECT_EQ(route.value()->baseURL, fake.base());

    // Sends a chat call the way a user of the route would: path appended to its base, its key as
    // bearer token. Taking the route as a parameter allows an old one to be used again after
    // sign-out.
    const auto chat = [&](const AIRoute &via) {
        QNetworkRequest request(QUrl(via.baseURL.toString() + QStringLiteral("/chat/completions")));
        request.setRawHeader("Authorization", "Bearer " + via.key.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        return TestAwait::run(session->send(request, "POST", R"({"messages":[]})"));
    };
    EXPECT_EQ(chat(*route.value()).status, 200);
    fake.setUsage(3);
    // The same route and token now get 402: the refusal comes from the service when the call is
    // made, not from the router.
    EXPECT_EQ(chat(*route.value()).status, 402);

    TestAwait::run(store->signOut());
    EXPECT_EQ(TestAwait::run(router.aiRoute(3s, QStringLiteral("m"), true)),
              KeyLookup<AIRoute>::nothing());
    // The copy of the route still holds the old token. The 401 shows that signing out ended the
    // session at the service and did not merely forget the token locally.
    EXPECT_EQ(chat(*route.value()).status, 401);
}

TEST(AccountSettingsStorage, keysAndForms)
{
    TestSupport::ScratchDir dir;
    UserDefaults defaults = UserDefaults::atPath(dir.file(QStringLiteral("s.json")));
    UserDefaultsAccountSettings settings(defaults);
    // The 250 ms part is deliberate: the date is stored as seconds in a double, 1700000000.25, and
    // a quarter is exact in binary, so reading it back gives the same instant.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, Qt::UTC);
    settings.setAccountCache(QStringLiteral("{}"));
    settings.setAccountRefreshedAt(at);
    EXPECT_EQ(defaults.string(QStringLiteral("account.cache")), QStringLiteral("{}"));
    EXPECT_DOUBLE_EQ(defaults.doubleValue(QStringLiteral("account.refreshedAt")), 1'700'000'000.25);
    EXPECT_EQ(settings.accountRefreshedAt(), at);
    // Setting nothing removes the key, so "no value" and "empty text" stay distinct in the file.
    settings.setAccountCache(std::nullopt);
    settings.setAccountRefreshedAt(std::nullopt);
    EXPECT_FALSE(defaults.contains(QStringLiteral("account.cache")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("account.refreshedAt")));

    MemoryAccountSettings target;
    // The view keeps no copy: what is set through it shows up in target at once.
    AccountSettingsView<MemoryAccountSettings> view(target);
    view.setAccountCache(QStringLiteral("x"));
    view.setAccountRefreshedAt(at);
    EXPECT_EQ(target.cache, QStringLiteral("x"));
    EXPECT_EQ(view.accountRefreshedAt(), at);
}

} // namespace
