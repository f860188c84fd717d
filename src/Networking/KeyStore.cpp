/*
 * Serves secrets from a memory cache backed by slower keychain storage. Asynchronous reads, and
 * the writes and deletes of a keychain-backed store, go through one serial queue, which fixes
 * their order. load() and lookup() try the cache first, then queue a read that races a timer. A
 * write reaches the cache only after the storage has accepted it, while a background delete
 * empties the cache first and the storage later. The cache has its own mutex, which is not held
 * during storage calls.
 */
#include "Networking/KeyStore.h"

#include "App/Base/Log.h"
#include "Support/SerialExecutor.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTimer>

namespace {

// One queue for every key store of the process: keychain calls run one at a time.
SerialExecutor &keychainQueue()
{
    static SerialExecutor queue(QStringLiteral("com.velmora.app.keychain"));
    return queue;
}

// Whichever of the work and the time-out answers first resumes the waiter;
// the other answer is dropped.
template<typename R>
class FirstAnswer
{
public:
    FirstAnswer() { m_promise.start(); }

    // An empty answer stands for the time-out. The work answers on the queue and the timer on the
    // waiter's thread, hence the mutex; the flag keeps a promise that is already finished from
    // being finished twice.
    void deliver(std::optional<R> answer)
    {
        std::lock_guard lock(m_mutex);
        if (m_delivered) {
            return;
        }
        m_delivered = true;
        m_promise.addResult(std::move(answer));
        m_promise.finish();
    }

    QFuture<std::optional<R>> future() { return m_promise.future(); }

private:
    std::mutex m_mutex;
    QPromise<std::optional<R>> m_promise;
    bool m_delivered = false;
};

} // namespace

// m_what is built from message(), which reads the other two members, so it must stay declared
// after them. Keeping the bytes here lets what() return a pointer that lives as long as the
// exception.
KeyStoreError::KeyStoreError(int status, QString systemMessage)
    : m_status(status)
    , m_systemMessage(std::move(systemMessage))
    , m_what(message().toUtf8())
{}

QString KeyStoreError::message() const
{
    // A blank system message would leave a hole in the sentence, so the text with only the code is
    // used.
    if (!m_systemMessage.trimmed().isEmpty()) {
        return QCoreApplication::translate(
                   "KeyStore", "Nie udało się zapisać klucza w pęku kluczy: %1 (kod %2).")
            .arg(m_systemMessage)
            .arg(m_status);
    }
    return QCoreApplication::translate("KeyStore",
                                       "Nie udało się zapisać klucza w pęku kluczy (kod %1).")
        .arg(m_status);
}

// Without storage m_writesKeychain is false whatever the caller asked, so the write and delete
// paths may use m_storage unchecked. This needs m_storage to be declared before it.
KeyStore::KeyStore(QString service, const QHash<QString, QString> &seed,
                   std::shared_ptr<SecretStorage> storage, bool writesKeychain)
    : m_service(std::move(service))
    , m_storage(std::move(storage))
    , m_writesKeychain(writesKeychain && m_storage)
{
    // Seeded accounts count as already read, so the storage isn't asked for them.
    for (auto it = seed.begin(); it != seed.end(); ++it) {
        m_cache.insert(it.key(), it.value());
    }
}

std::shared_ptr<KeyStore> KeyStore::inMemory(const QHash<QString, QString> &seed,
                                             const QString &service)
{
    return std::make_shared<KeyStore>(service, seed, nullptr, false);
}

std::shared_ptr<KeyStore> KeyStore::forApplication(std::shared_ptr<SecretStorage> keychain)
{
    // Being set is enough; the variable's value doesn't matter.
    if (qEnvironmentVariableIsSet("VELMORA_TEST_HOST")) {
        return inMemory();
    }
    return std::make_shared<KeyStore>(QString::fromLatin1(applicationService),
                                      QHash<QString, QString>{}, std::move(keychain), true);
}

// Two levels of optional: an empty outer one means the account was never read, an empty inner one
// that it is known to have no secret.
std::optional<KeyStore::CacheEntry> KeyStore::cached(const QString &account) const
{
    std::lock_guard lock(m_cacheMutex);
    const auto it = m_cache.constFind(account);
    if (it == m_cache.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

void KeyStore::store(const QString &account, CacheEntry entry)
{
    std::lock_guard lock(m_cacheMutex);
    m_cache.insert(account, std::move(entry));
}

void KeyStore::storeIfUnread(const QString &account, CacheEntry entry)
{
    std::lock_guard lock(m_cacheMutex);
    if (!m_cache.contains(account)) {
        m_cache.insert(account, std::move(entry));
    }
}

KeyStore::ReadResult KeyStore::read(const QString &account)
{
    if (const auto entry = cached(account)) {
        // A known absence is answered from the cache too, without asking the storage again.
        return entry->has_value() ? ReadResult{**entry, SecretStatus::success}
                                  : ReadResult{std::nullopt, SecretStatus::notFound};
    }
    const ReadResult result = m_storage ? m_storage->read(m_service, account)
                                        : ReadResult{std::nullopt, SecretStatus::notFound};
    // Other failures may pass, so they aren't cached and the next read asks the storage again.
    // Caching them would make a locked keychain look like a missing key.
    if (result.status != SecretStatus::success && result.status != SecretStatus::notFound) {
        qCCritical(Log::app(), "Keychain read failed for %s: %d, not cached",
                   qUtf8Printable(account), result.status);
        return result;
    }
    // A set or delete made meanwhile is newer than this read.
    storeIfUnread(account, result.value);
    return result;
}

QCoro::Task<std::optional<KeyStore::ReadResult>> KeyStore::readOnQueue(QString account,
                                                                       Timeout timeout)
{
    // Shared by the queued job, the timer and this coroutine, because the loser of the race may
    // answer long after the waiter has gone.
    auto answer = std::make_shared<FirstAnswer<ReadResult>>();
    auto self = shared_from_this();
    keychainQueue().run([answer, self, account] { answer->deliver(self->read(account)); });
    // Without a time-out the wait lasts until the read is done. The clock includes time spent in
    // the queue, and a negative value counts as 0. A time-out doesn't stop the read, which can
    // still fill the cache for the next caller.
    if (timeout) {
        QTimer::singleShot(std::max(*timeout, std::chrono::milliseconds(0)), Qt::PreciseTimer,
                           [answer] { answer->deliver(std::nullopt); });
    }
    co_return co_await answer->future();
}

QCoro::Task<KeyStore::Lookup<QString>> KeyStore::load(QString account, Timeout timeout)
{
    if (const auto entry = cached(account)) {
        co_return Lookup<QString>::of(*entry);
    }
    const auto result = co_await readOnQueue(account, timeout);
    if (!result) {
        co_return Lookup<QString>::timedOut();
    }
    // The status is dropped here; lookup() is the one that reports it.
    co_return Lookup<QString>::of(result->value);
}

QCoro::Task<KeyPresence> KeyStore::lookup(QString account, Timeout timeout)
{
    if (const auto entry = cached(account)) {
        co_return entry->has_value() ? KeyPresence::found(**entry) : KeyPresence::absent();
    }
    const auto result = co_await readOnQueue(account, timeout);
    if (!result) {
        co_return KeyPresence::timedOut();
    }
    if (result->value) {
        co_return KeyPresence::found(*result->value);
    }
    // Success without a value counts as absent; only a real failure becomes unreadable.
    if (result->status == SecretStatus::success || result->status == SecretStatus::notFound) {
        co_return KeyPresence::absent();
    }
    co_return KeyPresence::unreadable(result->status);
}

void KeyStore::preload(const QStringList &accounts)
{
    auto self = shared_from_this();
    // The whole list is one job, so a load() queued meanwhile waits behind all of it with its
    // time-out running. Accounts already cached are answered without the storage.
    keychainQueue().run([self, accounts] {
        for (const QString &account : accounts) {
            self->read(account);
        }
    });
}

// Blocks the calling thread until the write is done, which is why the job can hold a plain `this`.
void KeyStore::set(const QString &secret, const QString &account)
{
    if (!m_writesKeychain) {
        store(account, secret);
        return;
    }
    // On the queue, so that a background delete queued earlier has run and
    // one queued later sees this value in the cache.
    keychainQueue().run([this, secret, account] { setOnQueue(secret, account); }).waitForFinished();
}

void KeyStore::setOnQueue(const QString &secret, const QString &account)
{
    // The cache changes only after a successful write, so a failed one leaves the former answer in
    // place.
    const SecretWriteResult result = m_storage->write(m_service, account, secret);
    if (result.status != SecretStatus::success) {
        qCCritical(Log::app(), "Keychain set failed for %s: %d", qUtf8Printable(account),
                   result.status);
        throw KeyStoreError(result.status, result.message);
    }
    store(account, secret);
}

void KeyStore::remove(const QString &account)
{
    if (m_writesKeychain) {
        keychainQueue().run([this, account] { removeOnQueue(account); }).waitForFinished();
    }
    // Reached only when the delete didn't throw, so a secret the storage refused to delete stays
    // in the cache.
    store(account, std::nullopt);
}

void KeyStore::removeOnQueue(const QString &account)
{
    const SecretWriteResult result = m_storage->remove(m_service, account);
    // An item that was never there counts as deleted.
    if (result.status != SecretStatus::success && result.status != SecretStatus::notFound) {
        qCCritical(Log::app(), "Keychain delete failed for %s: %d", qUtf8Printable(account),
                   result.status);
        throw KeyStoreError(result.status, result.message);
    }
}

void KeyStore::removeInBackground(const QString &account)
{
    // Emptied before the job is queued: readers see the secret gone at once, and the job can tell
    // by this entry whether a newer one has come.
    store(account, std::nullopt);
    if (!m_writesKeychain) {
        return;
    }
    auto self = shared_from_this();
    keychainQueue().run([self, account] {
        // Compares with "known absent". If set() stored a new secret before this job ran, the
        // entry holds it and the delete is skipped.
        if (self->cached(account) != std::optional<CacheEntry>(CacheEntry{})) {
            return; // a new secret arrived since; it must survive
        }
        const SecretWriteResult result = self->m_storage->remove(self->m_service, account);
        if (result.status != SecretStatus::success && result.status != SecretStatus::notFound) {
            // No caller waits for this job, so a failure is logged and not thrown.
            qCCritical(Log::app(), "Keychain delete failed for %s: %d", qUtf8Printable(account),
                       result.status);
        }
    });
}
