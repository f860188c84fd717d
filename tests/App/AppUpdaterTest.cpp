/*
 * Drives AppUpdater against a real loopback HTTP server that hands out a JSON feed and its
 * detached signature, then judges it by what can be observed: the outcome signal, the toasts, the
 * opened pages, the log and the settings file. The fixture owns the collaborators; make() passes
 * them to an updater built from a map of bundle values, and checkNow() turns the asynchronous
 * check into a returned outcome. A test that needs another feed calls serve() before checking, and
 * an updater must be started before a manual check does anything. The table at the end needs no
 * network: it alters one bundle value at a time and looks at whether updates are configured and
 * which version text results.
 */
#include "App/AppUpdater.h"
#include "App/AppUpdaterConfiguration.h"
#include "Dictation/ToastPresenting.h"
#include "Networking/LocalServer.h"
#include "Support/Settings/UserDefaults.h"
#include "support/Await.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>
#include <sodium.h>

#include <mutex>

namespace {

using namespace std::chrono_literals;
using Outcome = AppUpdater::Outcome;
namespace Config = AppUpdaterConfiguration;

// A fresh signing key pair for each instance, so two instances stand for two unrelated signers.
// The buffers get their full size from the member initializers, and the constructor then has
// libsodium write into them in place.
struct KeyPair
{
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);
    KeyPair()
    {
        // sodium_init() returns 0 the first time and 1 when the library is already initialised;
        // only a negative value is a failure. That lets every KeyPair call it.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }
    // Signs the exact bytes given and returns the signature as base64 text, the form the server
    // sends: 64 raw bytes become 88 characters. The length argument is null because a detached
    // signature has a fixed size.
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             size_t(message.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature.toBase64();
    }
};

// Records toasts instead of showing them. Information, errors and actions all land in one list, so
// tests tell them apart by their text and by whether a button was stored.
class Toasts : public ToastPresenting
{
public:
    void showInfo(const QString &message) override { shown << message; }
    void showErrorMessage(const QString &message) override { shown << message; }
    // The second string and the optional number are dropped. The action is kept but not run, which
    // lets a test show that nothing happens until the button is pressed.
    void showAction(const QString &message, const QString &, std::optional<double>,
                    std::function<void()> action) override
    {
        shown << message;
        button = std::move(action);
    }
    QStringList shown;
    std::function<void()> button;
};

// Only the build number varies; the version stays 2.0.1. Equal arguments give identical bytes, so
// signing one call's result matches the feed served from another.
QByteArray release(qint64 build)
{
    return QStringLiteral(
               R"({"version":"2.0.1","build":%1,"url":"https://velmora.example/wydanie","notes":"Poprawki"})")
        .arg(build)
        .toUtf8();
}

// A feed and its signature on a loopback server; either may be replaced.
class AppUpdaterTest : public testing::Test
{
protected:
    AppUpdaterTest()
    {
        LogCapture::clear();
        // The daily check stays out of the way unless a test switches it on.
        defaults.set(QLatin1String(AppUpdater::automaticChecksKey), false);
        // The default feed offers build 58 against the 57 that info() claims, so a test that
        // changes nothing sees an update.
        serve(release(58), keys.sign(release(58)));
        // The handlers read the members at request time, so serve() can replace the content after
        // the server has started.
        server.server.Get("/feed.json", [this](const httplib::Request &, httplib::Response &res) {
            std::lock_guard lock(m_lock);
            res.set_content(m_feed.toStdString(), "application/json");
        });
        server.server.Get("/feed.json.sig",
                          [this](const httplib::Request &, httplib::Response &res) {
                              std::lock_guard lock(m_lock);
                              // No signature is answered with 404, which is different from serving
                              // an empty one.
                              if (m_signature)
                                  res.set_content(m_signature->toStdString(), "text/plain");
                              else
                                  res.status = 404;
                          });
        server.start();
    }

    // Requests are handled on the server's own threads, so both values are replaced under the lock
    // that the handlers take.
    void serve(QByteArray feed, std::optional<QByteArray> signature)
    {
        std::lock_guard lock(m_lock);
        m_feed = std::move(feed);
        m_signature = std::move(signature);
    }
    // A complete bundle whose public key matches the fixture's signatures, so a check against it
    // succeeds unless the test spoils the feed or the address.
    QVariantMap info(const QUrl &feed, const char *build = "57") const
    {
        return {{QString::fromLatin1(Config::feedURLKey), feed.toString()},
                {QString::fromLatin1(Config::publicKeyKey),
                 QString::fromLatin1(keys.publicKey.toBase64())},
                {QString::fromLatin1(Config::buildNumberKey), QString::fromLatin1(build)},
                {QString::fromLatin1(Config::versionKey), QStringLiteral("2.0.0")}};
    }
    // The services point at fixture members, so the updater must not outlive the fixture; tests
    // keep it in a local variable for that reason. The short timeout bounds the tests whose peer
    // never answers.
    std::unique_ptr<AppUpdater> make(QVariantMap bundle, bool enabled = true)
    {
        AppUpdater::Services services;
        services.toasts = &toasts;
        services.defaults = &defaults;
        services.openPage = [this](const QUrl &page) { opened << page; };
        services.timeout = 1500ms;
        return std::make_unique<AppUpdater>(std::move(bundle), enabled, services);
    }
    // The spy is attached before the check begins so that no signal can be missed. Without a
    // signal the expectation has already failed the test, and the returned value only avoids
    // reading an empty spy.
    Outcome checkNow(AppUpdater &updater)
    {
        QSignalSpy checked(&updater, &AppUpdater::checked);
        updater.checkNow();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return checked.count() == 1; }, 60000));
        return checked.isEmpty() ? Outcome::failed : checked[0][0].value<Outcome>();
    }

    const LogCapture log;
    KeyPair keys;
    LocalServer server;
    TestSupport::ScratchDir scratch;
    // Must be declared after the scratch directory, since members are initialised in order and
    // this one takes its path from it.
    UserDefaults defaults = UserDefaults::atPath(scratch.file("settings.json"));
    Toasts toasts;
    QList<QUrl> opened;

private:
    std::mutex m_lock;
    QByteArray m_feed;
    std::optional<QByteArray> m_signature;
};

TEST_F(AppUpdaterTest, HigherBuildIsANoticeWhoseButtonOpensThePage)
{
    auto updater = make(info(server.url("/feed.json")));
    ASSERT_TRUE(updater->isConfigured());
    updater->start();
    EXPECT_EQ(checkNow(*updater), Outcome::newer);
    EXPECT_EQ(toasts.shown, QStringList{"Dostępna jest nowa wersja: 2.0.1."});
    EXPECT_TRUE(opened.isEmpty()) << "nothing opens by itself";
    ASSERT_TRUE(toasts.button);
    toasts.button();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://velmora.example/wydanie")});
    EXPECT_TRUE(updater->lastCheckAt().has_value());
    EXPECT_TRUE(updater->canCheckNow());
}

TEST_F(AppUpdaterTest, SameBuildIsTheLatest)
{
    // The feed still says version 2.0.1 while the bundle says 2.0.0, yet the result is "latest":
    // builds are compared, 57 with 57, not version texts.
    serve(release(57), keys.sign(release(57)));
    auto updater = make(info(server.url("/feed.json")));
    updater->start();
    EXPECT_EQ(checkNow(*updater), Outcome::latest);
    EXPECT_EQ(toasts.shown, QStringList{"Masz najnowszą wersję."});
}

struct BadFeed
{
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char *name;
    // A function rather than ready bytes, because the parameters exist before any fixture does and
    // each fixture makes its own keys.
    std::function<std::pair<QByteArray, std::optional<QByteArray>>(const KeyPair &)> make;
};

class AppUpdaterBadFeed : public AppUpdaterTest, public testing::WithParamInterface<BadFeed>
{};

TEST_P(AppUpdaterBadFeed, NoUpdateLoggedNothingWrittenNothingStarted)
{
    auto [feed, signature] = GetParam().make(keys);
    serve(feed, signature);
    // The settings file is left out of both listings because it may appear or change during a
    // check; any other new file makes them differ.
    QStringList before = QDir(scratch.path()).entryList(QDir::Files);
    before.removeAll(QStringLiteral("settings.json"));
    auto updater = make(info(server.url("/feed.json")));
    updater->start();
    EXPECT_EQ(checkNow(*updater), Outcome::failed);
    EXPECT_EQ(toasts.shown, QStringList{"Nie udało się sprawdzić aktualizacji."});
    EXPECT_FALSE(toasts.button);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_GE(LogCapture::count(QStringLiteral("Update")), 1);
    // Only the settings file may hold the time of the check.
    QStringList after = QDir(scratch.path()).entryList(QDir::Files);
    after.removeAll(QStringLiteral("settings.json"));
    EXPECT_EQ(after.join(u' ').toStdString(), before.join(u' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, AppUpdaterBadFeed,
    testing::Values(
        BadFeed{"MissingSignature",
                [](const KeyPair &) {
                    return std::pair{release(90), std::optional<QByteArray>()};
                }},
        BadFeed{"SignatureOfAnotherFeed",
                [](const KeyPair &k) {
                    // The signature is valid and from the right key, but covers build 91 while
                    // build 90 is served.
                    return std::pair{release(90), std::optional(k.sign(release(91)))};
                }},
        BadFeed{"SignedByAnotherKey",
                [](const KeyPair &) {
                    return std::pair{release(90), std::optional(KeyPair().sign(release(90)))};
                }},
        BadFeed{"GarbageSignature",
                [](const KeyPair &) {
                    return std::pair{release(90), std::optional(QByteArray("not base64 !!"))};
                }},
        BadFeed{"TruncatedFeed",
                [](const KeyPair &k) {
                    // The first 30 bytes end just after "build":90, so the higher build number is
                    // still readable, but the signature covers the whole feed.
                    return std::pair{release(90).left(30), std::optional(k.sign(release(90)))};
                }},
        BadFeed{"SignedGarbage",
                [](const KeyPair &k) {
                    // The signature matches here, so only reading the content as JSON can reject
                    // it.
                    const QByteArray junk("\x01\x02 definitely not json");
                    return std::pair{junk, std::optional(k.sign(junk))};
                }},
        BadFeed{"SignedPageThatIsNotHttps",
                [](const KeyPair &k) {
                    // Signature, JSON and the higher build 99 are all fine; the address scheme
                    // alone has to cause the failure, before any button could open it.
                    const QByteArray feed = R"({"version":"9","build":99,"url":"file:///bin/sh"})";
                    return std::pair{feed, std::optional(k.sign(feed))};
                }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppUpdaterTest, SilentPeerEndsInFailure)
{
    // Listens but never replies, so a connection succeeds and the check can end only through the
    // timeout. The system picks the port, which is known once listen() returns.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto updater =
        make(info(QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(silent.serverPort()))));
    updater->start();
    EXPECT_EQ(checkNow(*updater), Outcome::failed);
    EXPECT_EQ(toasts.shown, QStringList{"Nie udało się sprawdzić aktualizacji."});
}

TEST_F(AppUpdaterTest, QuitDuringACheckShowsNothing)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto updater =
        make(info(QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(silent.serverPort()))));
    updater->start();
    updater->checkNow();
    // The condition is never true, so this simply lets time pass, enough for the request to be
    // under way when the updater is destroyed.
    TestSupport::waitUntil([] { return false; }, 200);
    updater.reset();
    // Waits beyond the 1500 ms timeout, so a late result of the abandoned check would have shown
    // up by now.
    TestSupport::waitUntil([] { return false; }, 2500);
    EXPECT_TRUE(toasts.shown.isEmpty());
}

TEST_F(AppUpdaterTest, StartTwiceStartsOnceAndCheckNowFirstDoesNothing)
{
    auto updater = make(info(server.url("/feed.json")));
    QSignalSpy checked(updater.get(), &AppUpdater::checked);
    // Not started yet, so this must neither emit a signal now nor leave a check pending.
    updater->checkNow();
    TestSupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(checked.count(), 0);
    EXPECT_FALSE(updater->canCheckNow());

    QSignalSpy started(updater.get(), &AppUpdater::isStartedChanged);
    const LogCapture log;
    updater->start();
    updater->start();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(LogCapture::count(QStringLiteral("Updater started")), 1);
    EXPECT_TRUE(updater->canCheckNow());
}

TEST_F(AppUpdaterTest, NeverConfiguredWhenDisabledWhateverTheBuildSays)
{
    // The bundle is complete; the second argument alone keeps the updater unconfigured, and then
    // start() and checkNow() have no effect.
    auto updater = make(info(server.url("/feed.json")), false);
    EXPECT_FALSE(updater->isConfigured());
    EXPECT_FALSE(updater->automaticChecks());
    updater->start();
    EXPECT_FALSE(updater->isStarted());
    updater->checkNow();
    TestSupport::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(toasts.shown.isEmpty());
}

TEST_F(AppUpdaterTest, DailyChecksFollowTheSwitchInTheSettings)
{
    // Removes the false stored by the fixture, so that the default for a missing value is what
    // gets read.
    defaults.remove(QLatin1String(AppUpdater::automaticChecksKey));
    auto updater = make(info(server.url("/feed.json")));
    EXPECT_TRUE(updater->automaticChecks()) << "on by default";
    updater->setAutomaticChecks(false);
    EXPECT_FALSE(defaults.boolValue(QLatin1String(AppUpdater::automaticChecksKey)));
    // A second updater on the same settings sees the value, so the switch is stored and not just
    // held by the first one.
    EXPECT_FALSE(make(info(server.url("/feed.json")))->automaticChecks());

    // Switched on, a started updater that never checked checks at once.
    updater->setAutomaticChecks(true);
    // Attached before start(), because start() itself sets off the check here.
    QSignalSpy checked(updater.get(), &AppUpdater::checked);
    updater->start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return checked.count() == 1; }, 60000));
    EXPECT_EQ(toasts.shown, QStringList{"Dostępna jest nowa wersja: 2.0.1."});
    // The next one waits a day.
    TestSupport::waitUntil([] { return false; }, 500);
    EXPECT_EQ(checked.count(), 1);
}

TEST_F(AppUpdaterTest, AutomaticCheckFindingNothingStaysQuiet)
{
    defaults.remove(QLatin1String(AppUpdater::automaticChecksKey));
    // The same feed makes a manual check say that the version is the latest; an automatic one
    // still emits its signal but shows no toast.
    serve(release(57), keys.sign(release(57)));
    auto updater = make(info(server.url("/feed.json")));
    QSignalSpy checked(updater.get(), &AppUpdater::checked);
    updater->start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return checked.count() == 1; }, 60000));
    EXPECT_TRUE(toasts.shown.isEmpty());
}

QString feedKey()
{
    return QString::fromLatin1(Config::feedURLKey);
}
QString keyKey()
{
    return QString::fromLatin1(Config::publicKeyKey);
}
QString buildKey()
{
    return QString::fromLatin1(Config::buildNumberKey);
}
QString versionKey()
{
    return QString::fromLatin1(Config::versionKey);
}
// One bundle value changed; an invalid value removes the key.
QVariantMap with(const QString &key, const char *value)
{
    // Null and "" differ: null gives an invalid value, which removes the key, while "" keeps the
    // key with an empty text.
    return {{key, value ? QVariant(QString::fromUtf8(value)) : QVariant()}};
}

struct ConfigCase
{
    const char *name;
    QVariantMap change;
    bool configured;
    // Expected even when the bundle is not configured, since the version text does not depend on
    // the feed or the key.
    const char *version;
};

class AppUpdaterConfigurationTest : public testing::TestWithParam<ConfigCase>
{};

TEST_P(AppUpdaterConfigurationTest, Table)
{
    const KeyPair keys;
    QVariantMap bundle{{feedKey(), QStringLiteral("https://velmora.example/feed.json")},
                       {keyKey(), QString::fromLatin1(keys.publicKey.toBase64())},
                       {buildKey(), QStringLiteral("57")},
                       {versionKey(), QStringLiteral("1.4.2")}};
    // Lays the case's change over a complete bundle, so whatever differs from the "Complete" case
    // is due to that one key.
    for (auto it = GetParam().change.begin(); it != GetParam().change.end(); ++it) {
        if (it.value().isValid())
            bundle.insert(it.key(), it.value());
        else
            bundle.remove(it.key());
    }
    EXPECT_EQ(Config::isConfigured(bundle), GetParam().configured);
    EXPECT_EQ(Config::versionString(bundle), QString::fromUtf8(GetParam().version));
    // No services are passed, as the updater is only queried and never started.
    AppUpdater updater(bundle, true);
    EXPECT_EQ(updater.isConfigured(), GetParam().configured);
    EXPECT_EQ(updater.versionLine(),
              QStringLiteral("Wersja ") + QString::fromUtf8(GetParam().version));
}

// Build 1 switches updates off, also with blanks around it, while 2 is enough to allow them. A
// build that is missing or not a plain number leaves updates on and just drops the parentheses:
// "1.0" gives "1.4.2", not "1.4.2 (1.0)". The twenty-digit build counts as such too, being beyond
// the 64-bit range. A missing version is shown as "?".
INSTANTIATE_TEST_SUITE_P(
    Bundles, AppUpdaterConfigurationTest,
    testing::Values(
        ConfigCase{"Complete", QVariantMap(), true, "1.4.2 (57)"},
        ConfigCase{"NoFeedURL", with(feedKey(), nullptr), false, "1.4.2 (57)"},
        ConfigCase{"FtpFeed", with(feedKey(), "ftp://velmora.example/feed"), false, "1.4.2 (57)"},
        ConfigCase{"FeedWithoutHost", with(feedKey(), "https:///feed.json"), false, "1.4.2 (57)"},
        ConfigCase{"FeedWithSpacesAround", with(feedKey(), " \thttps://velmora.example/f.json "),
                   true, "1.4.2 (57)"},
        ConfigCase{"UpperCaseScheme", with(feedKey(), "HTTPS://velmora.example/f.json"), true,
                   "1.4.2 (57)"},
        ConfigCase{"EmptyKey", with(keyKey(), ""), false, "1.4.2 (57)"},
        ConfigCase{"BlankKey", with(keyKey(), " \n\t "), false, "1.4.2 (57)"},
        ConfigCase{"PlaceholderKey", with(keyKey(), "REPLACE_ME"), false, "1.4.2 (57)"},
        ConfigCase{"UnfilledVariableKey", with(keyKey(), "$(UPDATE_KEY)"), false, "1.4.2 (57)"},
        ConfigCase{"KeyOfWrongLength", with(keyKey(), "c2hvcnQ="), false, "1.4.2 (57)"},
        ConfigCase{"BuildOne", with(buildKey(), "1"), false, "1.4.2 (1)"},
        ConfigCase{"BuildOneWithSpaces", with(buildKey(), "  1\t"), false, "1.4.2 (1)"},
        ConfigCase{"BuildTwo", with(buildKey(), "2"), true, "1.4.2 (2)"},
        ConfigCase{"DottedBuild", with(buildKey(), "1.0"), true, "1.4.2"},
        ConfigCase{"LetteredBuild", with(buildKey(), "12a"), true, "1.4.2"},
        ConfigCase{"BuildTooLarge", with(buildKey(), "99999999999999999999"), true, "1.4.2"},
        ConfigCase{"NoBuild", with(buildKey(), nullptr), true, "1.4.2"},
        ConfigCase{"NoVersion", with(versionKey(), nullptr), true, "? (57)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AppUpdaterConfigurationURL, TrimsOnlySpacesAndTabs)
{
    EXPECT_EQ(Config::webURL(QStringLiteral(" https://a.example/x\t")),
              QUrl(QStringLiteral("https://a.example/x")));
    // A leading line break is not trimmed away, so the whole text is refused; an address without a
    // scheme is refused as well, not completed.
    EXPECT_EQ(Config::webURL(QStringLiteral("\nhttps://a.example/x")), std::nullopt);
    EXPECT_EQ(Config::webURL(QStringLiteral("velmora.example")), std::nullopt);
}

} // namespace
