#pragma once

#include "Account/AccountClient.h"
#include "Account/AccountInfo.h"
#include "Networking/KeyLookup.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AccountSettings;
class ContinuousTimer;
class KeyStore;

// The one owner of the user's account with the account service: sign-in by
// an e-mailed code, the session token in the key store, the account shown
// at once from the settings copy, a refresh every 6 hours and on request,
// sign-out, the velmora://account/refresh link, and the token for relayed
// calls. Lives on the main thread; relayToken() may be called from any.
class AccountStore : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        enum class Kind { signedOut, codeSent, signedIn };

        static State signedOut() { return {Kind::signedOut, {}, std::nullopt}; }
        static State codeSent(QString email)
        {
            return {Kind::codeSent, std::move(email), std::nullopt};
        }
        static State signedIn(AccountInfo account)
        {
            return {Kind::signedIn, {}, std::move(account)};
        }

        Kind kind = Kind::signedOut;
        QString email;                      // codeSent: the normalised address
        std::optional<AccountInfo> account; // signedIn
        bool operator==(const State &) const = default;
    };

    enum class DeepLinkKind { refresh };

    using Clock = std::function<QDateTime()>;
    using Delays = std::vector<std::chrono::milliseconds>;

    static constexpr const char *tokenAccount = "velmora-account";
    static constexpr std::chrono::seconds keychainTimeout{10};
    static constexpr std::chrono::seconds refreshPeriod{21600};
    static constexpr std::chrono::seconds staleAfter{300};
    static Delays deepLinkDelays(); // 0 s, 3 s, 7 s

    // Reads the settings, never the keychain. With `pinned` set the store is
    // inert: it shows that state and reaches neither keychain nor service.
    AccountStore(AccountClient client, std::shared_ptr<KeyStore> keyStore,
                 std::shared_ptr<AccountSettings> settings, std::optional<State> pinned = {},
                 Clock now = {}, Delays delays = deepLinkDelays(),
                 std::chrono::milliseconds period = refreshPeriod, QObject *parent = nullptr);
    ~AccountStore() override;

    const State &state() const { return m_state; }
    bool isBusy() const { return m_isBusy; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    const std::optional<QDateTime> &refreshedAt() const { return m_refreshedAt; }

    QCoro::Task<void> requestCode(QString email);
    QCoro::Task<void> verify(QString code);
    void cancelCode();
    QCoro::Task<void> signOut();
    QCoro::Task<void> refresh();
    QCoro::Task<void> refreshIfStale();

    // The session token for relayed calls within `timeout`: the token,
    // nothing when not signed in, or timedOut. Safe from any thread.
    QCoro::Task<KeyLookup<QString>> relayToken(std::chrono::milliseconds timeout) const;

    void start();
    void stop();
    bool isDeepLinkSequenceRunning() const { return m_deepLinkRunning; }

    // True when the link is the store's own; it then refreshes at once and
    // twice more after the configured waits.
    bool handleDeepLink(const QUrl &url);

    static bool looksLikeEmail(const QString &address);
    static std::optional<DeepLinkKind> deepLinkKind(const QUrl &url);

Q_SIGNALS:
    void stateChanged();
    void isBusyChanged();
    void lastErrorChanged();
    void refreshedAtChanged();

private:
    void apply(const AccountInfo &account);
    void forget();
    static QString message(std::exception_ptr error);

    void setState(State state);
    void setBusy(bool busy);
    void setLastError(std::optional<QString> error);
    void setRefreshedAt(std::optional<QDateTime> date);

    void runLoopRefresh();
    void runDeepLinkStep(quint64 sequence);
    void refreshThenNextStep(quint64 sequence);

    AccountClient m_client;
    std::shared_ptr<KeyStore> m_keyStore;
    std::shared_ptr<AccountSettings> m_settings;
    const std::optional<State> m_pinned;
    Clock m_now;
    Delays m_delays;
    std::chrono::milliseconds m_period;

    State m_state;
    bool m_isBusy = false;
    std::optional<QString> m_lastError;
    std::optional<QDateTime> m_refreshedAt;
    std::atomic<bool> m_signedInForRelay{false};
    qint64 m_generation = 0;

    bool m_loopRunning = false;
    std::unique_ptr<ContinuousTimer> m_loopTimer;
    bool m_deepLinkRunning = false;
    quint64 m_deepLinkSequence = 0;
    size_t m_deepLinkStep = 0;
    std::unique_ptr<ContinuousTimer> m_deepLinkTimer;
};
