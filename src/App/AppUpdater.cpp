/*
 * Fetches a small JSON release feed and its detached signature, verifies one against the other,
 * and compares the release's build with the running one. The constructor stores a feed only when
 * the bundle is configured, and start(), checkNow() and check() return early without it. start()
 * must run before checkNow() does anything; it also arms a single-shot timer that check() re-arms
 * after each finished check. check() is a coroutine: fetch() brings in both bodies, readFeed()
 * turns them into a release or a reason for rejection, and tell() chooses the toast.
 */
#include "App/AppUpdater.h"

#include "App/AppUpdaterConfiguration.h"
#include "App/Base/Log.h"
#include "Dictation/ToastPresenting.h"
#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>

#include <QCoroNetworkReply>

#include <sodium.h>

namespace {

// The build of a JSON number that is a whole, positive 64-bit value.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Above 2^53 a double can no longer hold every integer, so larger values are refused. The cast
    // back catches fractions: 12.5 becomes 12, which differs from 12.5, so there is no build.
    if (number < 1 || number > 9007199254740992.0 || number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

} // namespace

AppUpdater::AppUpdater(QVariantMap bundleInfo, bool enabled, Services services, QObject *parent)
    : QObject(parent)
    , m_bundleInfo(std::move(bundleInfo))
    , m_enabled(enabled)
    , m_services(std::move(services))
{
    // The version line is set before the early return below, so it is available even when updates
    // are not configured.
    m_isConfigured = enabled && AppUpdaterConfiguration::isConfigured(m_bundleInfo);
    m_versionLine = QCoreApplication::translate("AppUpdater", "Wersja %1")
                        .arg(AppUpdaterConfiguration::versionString(m_bundleInfo));
    m_daily.setSingleShot(true);
    connect(&m_daily, &QTimer::timeout, this, [this] {
        // Dropping the task does not cancel it: a QCoro coroutine starts at once and keeps running
        // after its Task object is gone.
        auto task = check(false);
        Q_UNUSED(task);
    });
    if (!m_isConfigured)
        return;
    const QString raw =
        m_bundleInfo.value(QLatin1String(AppUpdaterConfiguration::feedURLKey)).toString();
    // These dereferences rely on isConfigured() having accepted the same bundle info. The build
    // stays optional and is resolved when builds are compared.
    m_feed = Feed{*AppUpdaterConfiguration::webURL(raw),
                  *AppUpdaterConfiguration::publicKeyBytes(m_bundleInfo),
                  AppUpdaterConfiguration::buildNumber(m_bundleInfo)};
    m_network = std::make_unique<QNetworkAccessManager>();
    m_automaticChecks = storedAutomaticChecks();
}

bool AppUpdater::storedAutomaticChecks() const
{
    // On until the user switches them off.
    const QString key = QLatin1String(automaticChecksKey);
    return m_services.defaults &&
           (!m_services.defaults->contains(key) || m_services.defaults->boolValue(key));
}

AppUpdater::AppUpdater(QVariantMap bundleInfo, bool enabled)
    : AppUpdater(std::move(bundleInfo), enabled, Services())
{}

AppUpdater::~AppUpdater()
{
    // A check in flight ends now, quietly, instead of waiting on a reply
    // that goes with the network manager.
    m_ending = true;
    // The flag has to be set before this loop, because abort() finishes the reply and can resume
    // check() while the destructor is still running.
    if (m_network) {
        for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>())
            reply->abort();
    }
}

std::optional<QDateTime> AppUpdater::lastCheckAt() const
{
    if (!m_services.defaults)
        return std::nullopt;
    return m_services.defaults->date(QLatin1String(lastCheckAtKey));
}

void AppUpdater::setAutomaticChecks(bool on)
{
    if (on == m_automaticChecks)
        return;
    m_automaticChecks = on;
    // Writes only when the stored answer would differ. With no stored key the answer is already
    // "on", so switching on leaves the settings untouched.
    if (m_feed && m_services.defaults && storedAutomaticChecks() != on)
        m_services.defaults->set(QLatin1String(automaticChecksKey), on);
    if (m_isStarted)
        scheduleAutomaticCheck();
    Q_EMIT automaticChecksChanged();
}

void AppUpdater::start()
{
    if (!m_feed || m_isStarted)
        return;
    m_isStarted = true;
    qCInfo(Log::app(), "Updater started");
    Q_EMIT isStartedChanged();
    setCanCheckNow(true);
    scheduleAutomaticCheck();
}

void AppUpdater::checkNow()
{
    if (!m_feed || !m_isStarted || m_isChecking)
        return;
    auto task = check(true);
    Q_UNUSED(task);
}

void AppUpdater::scheduleAutomaticCheck()
{
    // Stopping first means that switching automatic checks off also cancels a check already
    // waiting.
    m_daily.stop();
    if (!m_automaticChecks)
        return;
    const std::optional<QDateTime> last = lastCheckAt();
    const qint64 interval = m_services.checkInterval.count();
    // With no recorded check a full interval counts as elapsed, so the first one is due
    // immediately.
    const qint64 since = last ? last->msecsTo(QDateTime::currentDateTimeUtc()) : interval;
    // With an interval of 1000 ms, 400 ms elapsed leaves 600, and 1500 elapsed gives 0, which
    // fires on the next event loop pass. If the clock was set back and the elapsed time is -200,
    // the clamp holds the wait at 1000 instead of 1200.
    m_daily.start(std::chrono::milliseconds(std::clamp<qint64>(interval - since, 0, interval)));
}

QCoro::Task<AppUpdater::Outcome> AppUpdater::check(bool userInitiated)
{
    // One check at a time; a daily one due meanwhile is simply skipped.
    if (!m_feed || m_isChecking)
        co_return Outcome::failed;
    // The updater may be destroyed during either co_await, so members are touched afterwards only
    // once this pointer has been tested. The feed is copied into the coroutine for the same
    // reason.
    const QPointer<AppUpdater> self(this);
    const Feed feed = *m_feed;
    m_isChecking = true;
    setCanCheckNow(false);
    QUrl signatureURL = feed.url;
    signatureURL.setPath(feed.url.path() + QStringLiteral(".sig"));
    auto fetchingFeed = fetch(feed.url);
    const std::optional<QByteArray> body = co_await fetchingFeed;
    std::optional<QByteArray> signature;
    if (self && !m_ending && body) {
        auto fetchingSignature = fetch(signatureURL);
        signature = co_await fetchingSignature;
    }
    // Both tests are needed: the pointer is cleared only in QObject's own destructor, so while
    // ~AppUpdater runs it is still set and m_ending is what stops the coroutine.
    if (!self || m_ending)
        co_return Outcome::failed;
    m_isChecking = false;
    setCanCheckNow(true);
    // The time is stored for failed checks too, so they also wait a full interval. It must be
    // written before scheduleAutomaticCheck(), which reads it back to work out the delay.
    if (m_services.defaults)
        m_services.defaults->set(QLatin1String(lastCheckAtKey), QDateTime::currentDateTimeUtc());
    Q_EMIT lastCheckAtChanged();
    scheduleAutomaticCheck();

    Outcome outcome = Outcome::failed;
    std::optional<Release> release;
    if (body && signature) {
        auto read = readFeed(*body, *signature, feed.publicKey);
        if (auto *found = std::get_if<Release>(&read)) {
            release = *found;
            // An unknown own build counts as 0, so any valid release is newer. Against build 41, a
            // feed with 42 is newer, while 41 or 40 gives latest.
            outcome = found->build > feed.build.value_or(0) ? Outcome::newer : Outcome::latest;
        } else {
            qCWarning(Log::app(), "Update feed rejected: %s",
                      qUtf8Printable(std::get<QString>(read)));
        }
    }
    tell(outcome, release, userInitiated);
    Q_EMIT checked(outcome);
    co_return outcome;
}

QCoro::Task<std::optional<QByteArray>> AppUpdater::fetch(QUrl url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(int(m_services.timeout.count()));
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // The manager owns the reply: it goes with the updater at quit.
    const QPointer<QNetworkReply> reply = m_network->get(request);
    co_await qCoro(reply.data()).waitForFinished();
    // The reply is gone if the network manager was destroyed during the wait.
    if (!reply)
        co_return std::nullopt;
    // Deletion happens later from the event loop, so the reply can still be read below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(Log::app(), "Update check failed for %s: %s",
                  qUtf8Printable(url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)),
                  qUtf8Printable(reply->errorString()));
        co_return std::nullopt;
    }
    // A feed is a few hundred bytes; anything huge is not ours.
    const QByteArray body = reply->read(1 << 20);
    co_return body;
}

std::variant<AppUpdater::Release, QString> AppUpdater::readFeed(const QByteArray &feed,
                                                                const QByteArray &signature,
                                                                const QByteArray &publicKey)
{
    // Calling this repeatedly is fine: sodium_init() returns 1 when already initialised and is
    // negative only on failure.
    if (sodium_init() < 0)
        return QStringLiteral("the signature library did not start");
    // Strict decoding would stop at a trailing newline, so surrounding whitespace is trimmed
    // first.
    const auto decoded = QByteArray::fromBase64Encoding(signature.trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // The verify call takes bare pointers and assumes fixed lengths, so both sizes must be checked
    // before it.
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES ||
        publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return QStringLiteral("no valid signature");
    // The signature covers the raw bytes as received, so even a whitespace change in the feed
    // breaks it. Nothing is parsed until it matches.
    if (crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
            reinterpret_cast<const unsigned char *>(feed.constData()), size_t(feed.size()),
            reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        return QStringLiteral("the signature does not match");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(feed, &error);
    if (!document.isObject())
        return QStringLiteral("the feed is no JSON object");
    const QJsonObject object = document.object();
    const QString version = object.value(QLatin1String("version")).toString();
    const std::optional<qint64> build = wholeNumber(object.value(QLatin1String("build")));
    const QUrl url(object.value(QLatin1String("url")).toString(), QUrl::StrictMode);
    if (version.isEmpty() || !build)
        return QStringLiteral("the feed has no version or build");
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QStringLiteral("the release page is no https URL");
    // Notes are optional: when missing they become an empty string and the release still counts.
    return Release{version, *build, url, object.value(QLatin1String("notes")).toString()};
}

// A newer release is announced for automatic checks too, while "latest" and "failed" show a toast
// only when the user asked. The release must be set for Outcome::newer, the one case that
// dereferences it.
void AppUpdater::tell(Outcome outcome, const std::optional<Release> &release, bool userInitiated)
{
    ToastPresenting *toasts = m_services.toasts;
    switch (outcome) {
    case Outcome::newer: {
        qCInfo(Log::app(), "Update available: %s (%lld)", qUtf8Printable(release->version),
               static_cast<long long>(release->build));
        if (!toasts)
            return;
        const QUrl page = release->url;
        // The callback holds its own copies of the function and the page, so it does not depend on
        // the updater still existing when the toast is clicked.
        const auto open = m_services.openPage;
        toasts->showAction(tr("Dostępna jest nowa wersja: %1.").arg(release->version),
                           tr("Otwórz stronę"), std::nullopt, [open, page] {
                               if (open)
                                   open(page);
                           });
        return;
    }
    case Outcome::latest:
        qCInfo(Log::app(), "No update: this is the newest build");
        if (toasts && userInitiated)
            toasts->showInfo(tr("Masz najnowszą wersję."));
        return;
    case Outcome::failed:
        if (toasts && userInitiated)
            toasts->showErrorMessage(tr("Nie udało się sprawdzić aktualizacji."));
        return;
    }
}

void AppUpdater::setCanCheckNow(bool value)
{
    if (value == m_canCheckNow)
        return;
    m_canCheckNow = value;
    Q_EMIT canCheckNowChanged();
}
