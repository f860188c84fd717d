/*
 * Finds a usable secret for a cloud call and pairs it with the matching base URL. sttCredential()
 * and aiRoute() supply two small builders, one per source, and leave the order of lookups and the
 * time budget to resolve(). relayRoute() asks the token source alone. Secrets are trimmed first,
 * and a blank one counts as missing.
 */
#include "Account/CloudRouter.h"

#include "Enhancement/EnhancementLog.h"
#include "Networking/KeyStore.h"
#include "Support/Clock/ContinuousClock.h"

namespace {

std::optional<QString> usable(const std::optional<QString> &secret)
{
    if (!secret) {
        return std::nullopt;
    }
    const QString trimmed = secret->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::chrono::nanoseconds continuousNow()
{
    return ContinuousClock::now().time_since_epoch();
}

} // namespace

CloudRouter::CloudRouter(std::shared_ptr<KeyStore> keyStore, TokenSource accountToken,
                         QUrl relayBaseURL, QUrl aiBaseURL, QUrl sttBaseURL, Clock clock)
    : m_keyStore(std::move(keyStore))
    , m_accountToken(std::move(accountToken))
    , m_relayBaseURL(std::move(relayBaseURL))
    , m_aiBaseURL(std::move(aiBaseURL))
    , m_sttBaseURL(std::move(sttBaseURL))
    , m_clock(clock ? std::move(clock) : Clock(continuousNow))
{}

// Static, with the router taken by value: the coroutine owns its copy, so the caller's router may
// go away while a lookup is pending.
template<typename Result>
QCoro::Task<KeyLookup<Result>>
CloudRouter::resolve(CloudRouter self, QString account, Budget budget, bool preferRelay,
                     std::function<Result(QString)> ownKey, std::function<Result(QString)> relay)
{
    using Outcome = KeyLookup<Result>;
    const auto started = self.m_clock();
    // Every lookup after the first gets what is left of the one budget.
    const auto remaining = [&] {
        const auto spent = self.m_clock() - started;
        // Spent time is rounded up and the result held at zero or more: with a budget of 100 ms
        // and 30.2 ms spent, 69 ms remain.
        return std::max(Budget(0), budget - std::chrono::ceil<Budget>(spent));
    };

    // With preferRelay there are three steps, 0 to 2, otherwise two. The second token request
    // catches a token that became usable during the key lookup.
    const int tokenAsks = preferRelay ? 2 : 1;
    for (int step = 0; step < 1 + tokenAsks; ++step) {
        // preferRelay: token, own key, token again; otherwise own key, token.
        const bool askToken = preferRelay ? step != 1 : step == 1;
        if (askToken) {
            const KeyLookup<QString> token = co_await self.m_accountToken(remaining());
            // A timeout ends the whole search and is reported as such, without trying the other
            // source. A missing or blank secret only moves on to the next step.
            if (token.isTimedOut()) {
                co_return Outcome::timedOut();
            }
            if (const auto secret = usable(token.value())) {
                co_return Outcome::of(relay(*secret));
            }
        } else {
            const KeyLookup<QString> key = co_await self.m_keyStore->load(account, remaining());
            if (key.isTimedOut()) {
                co_return Outcome::timedOut();
            }
            if (const auto secret = usable(key.value())) {
                co_return Outcome::of(ownKey(*secret));
            }
        }
    }
    co_return Outcome::nothing();
}

QCoro::Task<KeyLookup<CloudCredential>> CloudRouter::sttCredential(Budget timeout,
                                                                   bool preferRelay) const
{
    // The builders capture copies of the URLs, not this, because they run after a wait.
    const QUrl stt = m_sttBaseURL;
    const QUrl relay = m_relayBaseURL;
    return resolve<CloudCredential>(
        *this, QString::fromLatin1(KeyStore::elevenLabsAccount), timeout, preferRelay,
        [stt](QString key) {
            return CloudCredential{stt, CloudCredential::Authorization::apiKey(key), false};
        },
        [relay](QString token) {
            return CloudCredential{relay, CloudCredential::Authorization::bearer(token), true};
        });
}

QCoro::Task<KeyLookup<AIRoute>> CloudRouter::aiRoute(Budget timeout, QString model,
                                                     bool preferRelay) const
{
    const QUrl ai = m_aiBaseURL;
    const QUrl relay = m_relayBaseURL;
    return resolve<AIRoute>(
        *this, QString::fromLatin1(KeyStore::openRouterAccount), timeout, preferRelay,
        [ai, model](QString key) {
            return AIRoute{ai, key, model};
        },
        [relay](QString token) {
            // The relay route carries no model; the caller's choice applies to the own-key route
            // only.
            return AIRoute{relay, token, std::nullopt};
        });
}

QCoro::Task<std::optional<AIRoute>> CloudRouter::relayRoute() const
{
    // Copied into the coroutine before the wait, so nothing below reads a member of the router.
    const TokenSource source = m_accountToken;
    const QUrl relay = m_relayBaseURL;
    const KeyLookup<QString> token = co_await source(std::chrono::seconds(10));
    if (token.isTimedOut()) {
        qCCritical(Log::enhancement(), "Meeting AI: the account token did not come in time");
        co_return std::nullopt;
    }
    if (const auto secret = usable(token.value())) {
        co_return AIRoute{relay, *secret, std::nullopt};
    }
    co_return std::nullopt;
}
