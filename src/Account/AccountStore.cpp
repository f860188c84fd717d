/*
 * Moves the account between signed out, code sent and signed in, and keeps the key store and the
 * settings copy in step with it. A confirmed account goes through apply() and a lost one through
 * forget(), while both the periodic loop and the deep-link sequence end up in refresh(). Requests
 * are coroutines, so the store can change or be destroyed while one waits: a QPointer guards
 * against the second, and m_generation marks answers that belong to an earlier identity. A pinned
 * store returns early from these paths.
 */
#include "Account/AccountStore.h"

#include "Account/AccountError.h"
#include "Account/AccountLog.h"
#include "Account/AccountSettings.h"
#include "Networking/KeyStore.h"
#include "Support/Clock/ContinuousClock.h"

#include <QPointer>
#include <QTextBoundaryFinder>

namespace {

QString tokenAccountName()
{
    return QString::fromLatin1(AccountStore::tokenAccount);
}

QCoro::Task<KeyLookup<QString>> noToken()
{
    co_return KeyLookup<QString>::nothing();
}

// Counts user-visible characters, not UTF-16 units: a letter followed by a combining accent is two
// units but counts as one. The finder starts at position 0, so each boundary it reaches closes one
// character, and empty text gives 0.
int characterCount(const QString &text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

} // namespace

// Each wait begins when the refresh before it has ended. If a refresh takes 1 s, they start at 0
// s, 4 s and 12 s.
AccountStore::Delays AccountStore::deepLinkDelays()
{
    using namespace std::chrono_literals;
    return {0ms, 3s, 7s};
}

AccountStore::AccountStore(AccountClient client, std::shared_ptr<KeyStore> keyStore,
                           std::shared_ptr<AccountSettings> settings, std::optional<State> pinned,
                           Clock now, Delays delays, std::chrono::milliseconds period,
                           QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_keyStore(std::move(keyStore))
    , m_settings(std::move(settings))
    , m_pinned(std::move(pinned))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_delays(std::move(delays))
    , m_period(period)
    , m_loopTimer(std::make_unique<ContinuousTimer>())
    , m_deepLinkTimer(std::make_unique<ContinuousTimer>())
{
    // m_state is assigned directly here, without setState(), so no signal is sent. A cached text
    // that does not decode leaves the store signed out with no refresh time.
    if (m_pinned) {
        m_state = *m_pinned;
        m_refreshedAt = m_now();
    } else if (const auto cached = m_settings->accountCache()) {
        if (const auto account = AccountClient::decodeCache(*cached)) {
            m_state = State::signedIn(*account);
            m_refreshedAt = m_settings->accountRefreshedAt();
        }
    }
    // Needed because the assignments above bypass setState(), which otherwise keeps this flag
    // equal to the state.
    m_signedInForRelay = m_state.kind == State::Kind::signedIn;
    connect(m_loopTimer.get(), &ContinuousTimer::timeout, this, &AccountStore::runLoopRefresh);
    connect(m_deepLinkTimer.get(), &ContinuousTimer::timeout, this,
            [this] { refreshThenNextStep(m_deepLinkSequence); });
}

// Defined here because the header only forward-declares ContinuousTimer, and unique_ptr needs the
// complete type to delete it.
AccountStore::~AccountStore() = default;

void AccountStore::setState(State state)
{
    if (state == m_state) {
        return;
    }
    m_state = std::move(state);
    // relayToken() may run on another thread and must not read m_state, so it reads this atomic
    // copy. It is updated before the signal, so listeners find both in agreement.
    m_signedInForRelay = m_state.kind == State::Kind::signedIn;
    Q_EMIT stateChanged();
}

void AccountStore::setBusy(bool busy)
{
    if (busy != m_isBusy) {
        m_isBusy = busy;
        Q_EMIT isBusyChanged();
    }
}

void AccountStore::setLastError(std::optional<QString> error)
{
    if (error != m_lastError) {
        m_lastError = std::move(error);
        Q_EMIT lastErrorChanged();
    }
}

void AccountStore::setRefreshedAt(std::optional<QDateTime> date)
{
    if (date != m_refreshedAt) {
        m_refreshedAt = std::move(date);
        Q_EMIT refreshedAtChanged();
    }
}

// Rethrows the stored exception to select the text by its type. The pointer must not be null;
// callers check that first. Any unknown exception is reported as an unavailable server.
QString AccountStore::message(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AccountError &accountError) {
        return accountError.errorDescription();
    } catch (const KeyStoreError &keyError) {
        return keyError.message();
    } catch (...) {
        return AccountError(AccountError::Kind::serverUnavailable).errorDescription();
    }
}

QCoro::Task<void> AccountStore::requestCode(QString email)
{
    if (m_pinned || m_isBusy) {
        co_return;
    }
    const QString normalised = email.trimmed().toLower();
    if (!looksLikeEmail(normalised)) {
        setLastError(AccountError(AccountError::Kind::invalidEmail).errorDescription());
        co_return;
    }
    setBusy(true);
    QPointer<AccountStore> self(this);
    std::exception_ptr failure;
    try {
        co_await m_client.requestCode(normalised);
    } catch (...) {
        failure = std::current_exception();
    }
    // The store may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self) {
        co_return;
    }
    if (failure) {
        setLastError(message(failure));
    } else {
        setState(State::codeSent(normalised));
        setLastError(std::nullopt);
        qCInfo(Log::account(), "Login code requested");
    }
    // Cleared last, so a listener to isBusyChanged already sees the final state and error.
    setBusy(false);
}

QCoro::Task<void> AccountStore::verify(QString code)
{
    if (m_pinned || m_isBusy || m_state.kind != State::Kind::codeSent) {
        co_return;
    }
    // Whitespace anywhere is dropped, so a code pasted as "123 456" passes as "123456".
    QString digits;
    for (const QChar c : code) {
        if (!c.isSpace()) {
            digits += c;
        }
    }
    // Compares with '0' to '9' because QChar::isDigit() would also accept digits of other scripts.
    const bool sixDigits =
        digits.size() == 6 && std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
    if (!sixDigits) {
        setLastError(AccountError(AccountError::Kind::invalidCode).errorDescription());
        co_return;
    }
    setBusy(true);
    // Copied before the wait, as m_state can change while the request runs.
    const QString email = m_state.email;
    QPointer<AccountStore> self(this);
    std::exception_ptr failure;
    std::optional<AccountClient::SignIn> signIn;
    try {
        signIn = co_await m_client.verify(email, digits);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // The token is stored before the account is shown as signed in. If storing fails, the state is
    // left as it was and the error is shown, so the store never claims a sign-in whose token it
    // could not save.
    if (signIn) {
        try {
            m_keyStore->set(signIn->token, tokenAccountName());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        setLastError(message(failure));
    } else {
        // Makes a refresh() that began before this sign-in discard its answer instead of
        // overwriting the new account.
        ++m_generation;
        apply(signIn->account);
        setLastError(std::nullopt);
        qCInfo(Log::account(), "Signed in to the account service");
    }
    setBusy(false);
}

void AccountStore::cancelCode()
{
    if (m_pinned || m_state.kind != State::Kind::codeSent) {
        return;
    }
    setState(State::signedOut());
    setLastError(std::nullopt);
}

QCoro::Task<void> AccountStore::signOut()
{
    if (m_pinned) {
        co_return;
    }
    QPointer<AccountStore> self(this);
    // The token is read before forget() removes it, since the logout call below still needs it.
    // The local sign-out goes ahead whatever this lookup returns.
    const KeyPresence presence = co_await m_keyStore->lookup(tokenAccountName(), keychainTimeout);
    if (!self) {
        co_return;
    }
    forget();
    setLastError(std::nullopt);
    qCInfo(Log::account(), "Signed out");
    if (presence.kind == KeyPresence::Kind::found) {
        // The local sign-out is complete; telling the service is best effort.
        const AccountClient client = m_client;
        try {
            // Works on local copies only and touches no member afterwards, so the store may be
            // destroyed while this call is pending.
            co_await client.logout(presence.secret);
        } catch (...) {
        }
    }
}

QCoro::Task<void> AccountStore::refresh()
{
    if (m_pinned) {
        co_return;
    }
    // Remembered to detect a change of identity during the waits: if this is 4 and a sign-out
    // raises m_generation to 5, the answer for 4 is dropped.
    const qint64 generation = m_generation;
    QPointer<AccountStore> self(this);
    const KeyPresence presence = co_await m_keyStore->lookup(tokenAccountName(), keychainTimeout);
    if (!self) {
        co_return;
    }
    switch (presence.kind) {
    case KeyPresence::Kind::found: {
        std::optional<AccountInfo> account;
        bool revoked = false;
        try {
            account = co_await m_client.me(presence.secret);
        } catch (const AccountError &error) {
            // Only an unauthorized answer ends the session. After any other failure the account
            // and its old refresh time stay, so being offline does not sign the user out.
            revoked = error.kind() == AccountError::Kind::unauthorized;
        } catch (...) {
        }
        if (!self || generation != m_generation) {
            co_return; // the identity changed meanwhile; this answer is stale
        }
        if (account) {
            apply(*account);
        } else if (revoked) {
            forget();
            setLastError(AccountError(AccountError::Kind::unauthorized).errorDescription());
            qCWarning(Log::account(), "Session revoked, signed out");
        }
        break;
    }
    // A failed or late read does not prove that the token is gone, so these two cases leave the
    // account alone.
    case KeyPresence::Kind::unreadable:
        qCCritical(Log::account(), "Account refresh: Keychain read failed (%d), account kept",
                   presence.status);
        break;
    case KeyPresence::Kind::timedOut:
        qCCritical(Log::account(), "Account refresh: Keychain read did not finish in time");
        break;
    case KeyPresence::Kind::absent:
        // Signed in without a token cannot last, so the account is dropped. The generation check
        // spares a sign-in that completed while the lookup was running.
        if (m_state.kind == State::Kind::signedIn && generation == m_generation) {
            forget();
        }
        break;
    }
}

QCoro::Task<void> AccountStore::refreshIfStale()
{
    if (m_pinned || m_state.kind != State::Kind::signedIn) {
        co_return;
    }
    // With staleAfter at 300 s, an age of 299999 ms is still fresh and 300000 ms triggers a
    // refresh. A missing time counts as stale.
    if (m_refreshedAt && m_refreshedAt->msecsTo(m_now()) < qint64(staleAfter.count()) * 1000) {
        co_return;
    }
    co_await refresh();
}

QCoro::Task<KeyLookup<QString>> AccountStore::relayToken(std::chrono::milliseconds timeout) const
{
    // Answers without a key store read when there can be no token to give.
    if (m_pinned || !m_signedInForRelay) {
        return noToken();
    }
    return m_keyStore->load(tokenAccountName(), timeout);
}

void AccountStore::apply(const AccountInfo &account)
{
    // Read once, so the shown time and the stored time are the same.
    const QDateTime now = m_now();
    setState(State::signedIn(account));
    setRefreshedAt(now);
    m_settings->setAccountCache(AccountClient::encodeCache(account));
    m_settings->setAccountRefreshedAt(now);
}

void AccountStore::forget()
{
    m_keyStore->removeInBackground(tokenAccountName());
    // Raised before the state changes, so a refresh still waiting for the service cannot bring the
    // account back.
    ++m_generation;
    setState(State::signedOut());
    setRefreshedAt(std::nullopt);
    m_settings->setAccountCache(std::nullopt);
    m_settings->setAccountRefreshedAt(std::nullopt);
}

void AccountStore::start()
{
    if (m_pinned || m_loopRunning) {
        return;
    }
    m_loopRunning = true;
    runLoopRefresh();
}

void AccountStore::runLoopRefresh()
{
    // The next wait starts when this refresh has ended.
    QCoro::connect(refresh(), this, [this] {
        // stop() may have been called during the refresh; without this check the loop would arm
        // its timer again.
        if (m_loopRunning) {
            m_loopTimer->start(m_period);
        }
    });
}

// Does not cancel a refresh already under way; its result still counts, but no further step
// follows. The raised sequence number makes a pending deep-link callback return early.
void AccountStore::stop()
{
    m_loopRunning = false;
    m_loopTimer->stop();
    m_deepLinkRunning = false;
    ++m_deepLinkSequence;
    m_deepLinkTimer->stop();
}

bool AccountStore::handleDeepLink(const QUrl &url)
{
    const auto kind = deepLinkKind(url);
    if (!kind) {
        return false;
    }
    qCInfo(Log::account(), "Deep link %s", "refresh");
    // A newer link starts the sequence again from its first wait.
    ++m_deepLinkSequence;
    m_deepLinkTimer->stop();
    m_deepLinkRunning = false;
    // The link is still claimed as the store's own, though a pinned store refreshes nothing.
    if (m_pinned) {
        return true;
    }
    m_deepLinkRunning = true;
    m_deepLinkStep = 0;
    runDeepLinkStep(m_deepLinkSequence);
    return true;
}

void AccountStore::runDeepLinkStep(quint64 sequence)
{
    if (sequence != m_deepLinkSequence) {
        return;
    }
    if (m_deepLinkStep >= m_delays.size()) {
        m_deepLinkRunning = false;
        return;
    }
    const auto delay = m_delays[m_deepLinkStep];
    if (delay > std::chrono::milliseconds(0)) {
        m_deepLinkTimer->start(delay);
    } else {
        // A zero wait skips the timer, so the first refresh starts within the handleDeepLink()
        // call.
        refreshThenNextStep(sequence);
    }
}

void AccountStore::refreshThenNextStep(quint64 sequence)
{
    QCoro::connect(refresh(), this, [this, sequence] {
        // A newer link or stop() raised the number during the refresh. Going on would advance the
        // step counter that the newer sequence now uses.
        if (sequence != m_deepLinkSequence) {
            return;
        }
        ++m_deepLinkStep;
        runDeepLinkStep(sequence);
    });
}

// A plausibility check, not full address syntax: at most 254 characters, no whitespace, exactly
// one '@' with text before it, and a dot inside the domain.
bool AccountStore::looksLikeEmail(const QString &address)
{
    if (characterCount(address) > 254) {
        return false;
    }
    if (std::any_of(address.begin(), address.end(), [](QChar c) { return c.isSpace(); })) {
        return false;
    }
    const QStringList halves = address.split(QLatin1Char('@'), Qt::KeepEmptyParts);
    if (halves.size() != 2 || halves.first().isEmpty()) {
        return false;
    }
    const QString &domain = halves.last();
    const qsizetype dot = domain.lastIndexOf(QLatin1Char('.'));
    // The last dot may be neither first nor last: "b.co" has it at 1 of 4 characters and passes,
    // while "b." and ".co" fail.
    return dot > 0 && dot < domain.size() - 1;
}

std::optional<AccountStore::DeepLinkKind> AccountStore::deepLinkKind(const QUrl &url)
{
    if (url.scheme().toLower() != QLatin1String("velmora")) {
        return std::nullopt;
    }
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty()) {
        return std::nullopt;
    }
    // Slashes at both ends are ignored, so "/refresh/" matches, but the path stays case-sensitive,
    // unlike scheme and host.
    QString path = url.path(QUrl::FullyEncoded);
    while (path.startsWith(QLatin1Char('/'))) {
        path.remove(0, 1);
    }
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    if (host == QLatin1String("account") && path == QLatin1String("refresh")) {
        return DeepLinkKind::refresh;
    }
    return std::nullopt;
}
