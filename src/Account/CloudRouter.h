#pragma once

#include "Account/AIRoute.h"
#include "Account/CloudCredential.h"
#include "Networking/KeyLookup.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class KeyStore;

// Chooses, for every cloud call, between the user's own key and the account
// relay, within one time budget. Immutable and cheap to copy; safe to use
// from any thread that runs an event loop.
class CloudRouter
{
public:
    using Budget = std::chrono::milliseconds;
    // The account store's relay token within a budget: the token, nothing
    // when signed out, or timedOut.
    using TokenSource = std::function<QCoro::Task<KeyLookup<QString>>(Budget)>;
    // The monotonic clock the budget is measured on; the continuous clock by default.
    using Clock = std::function<std::chrono::nanoseconds()>;

    CloudRouter(std::shared_ptr<KeyStore> keyStore, TokenSource accountToken, QUrl relayBaseURL,
                QUrl aiBaseURL, QUrl sttBaseURL, Clock clock = {});

    // The credential of one speech-to-text call.
    QCoro::Task<KeyLookup<CloudCredential>> sttCredential(Budget timeout, bool preferRelay) const;
    // The route of one chat call; `model` is used for own-key routes only.
    QCoro::Task<KeyLookup<AIRoute>> aiRoute(Budget timeout, QString model, bool preferRelay) const;
    // The relay-only route of the meeting AI tasks and library questions:
    // asks for the token with a 10 s budget; nothing when there is no
    // usable token or it did not come in time (which is logged).
    QCoro::Task<std::optional<AIRoute>> relayRoute() const;

    const TokenSource &accountToken() const { return m_accountToken; }
    const QUrl &relayBaseURL() const { return m_relayBaseURL; }
    const QUrl &aiBaseURL() const { return m_aiBaseURL; }
    const QUrl &sttBaseURL() const { return m_sttBaseURL; }

private:
    template<typename Result>
    static QCoro::Task<KeyLookup<Result>>
    resolve(CloudRouter self, QString account, Budget budget, bool preferRelay,
            std::function<Result(QString)> ownKey, std::function<Result(QString)> relay);

    std::shared_ptr<KeyStore> m_keyStore;
    TokenSource m_accountToken;
    QUrl m_relayBaseURL;
    QUrl m_aiBaseURL;
    QUrl m_sttBaseURL;
    Clock m_clock;
};
