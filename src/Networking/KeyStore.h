#pragma once

#include "Networking/KeyLookup.h"
#include "Networking/SecretStorage.h"
#include "Support/UserError.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

// The answer of lookup(): found, unreadable (with the store's status),
// absent, or no answer within the time-out.
struct KeyPresence
{
    enum class Kind { found, unreadable, absent, timedOut };

    static KeyPresence found(QString secret) { return {Kind::found, std::move(secret), 0}; }
    static KeyPresence unreadable(int status) { return {Kind::unreadable, {}, status}; }
    static KeyPresence absent() { return {Kind::absent, {}, 0}; }
    static KeyPresence timedOut() { return {Kind::timedOut, {}, 0}; }

    Kind kind = Kind::absent;
    QString secret;
    int status = 0;

    bool operator==(const KeyPresence &) const = default;
};

// A failed write or delete of a secret; what() is the Polish user message.
class KeyStoreError : public std::exception, public UserError
{
public:
    KeyStoreError(int status, QString systemMessage);

    int status() const { return m_status; }
    QString message() const;
    QString userMessage() const override { return message(); }
    QString logName() const override { return QString::fromUtf8(what()); }
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const KeyStoreError &other) const { return m_status == other.m_status; }

private:
    int m_status;
    QString m_systemMessage;
    QByteArray m_what;
};

// Owner of the program's secrets: the user's API keys and the account
// session token. Every answer is kept in an in-memory cache; reads that
// callers wait for run on one serial keychain queue under a time-out. Safe
// to use from any thread; awaiting load()/lookup() needs an event loop on
// the awaiting thread. Always held by a shared_ptr (queued work keeps it alive).
class KeyStore : public std::enable_shared_from_this<KeyStore>
{
public:
    template<typename T>
    using Lookup = KeyLookup<T>;
    using ReadResult = SecretReadResult;
    using Timeout = std::optional<std::chrono::milliseconds>;

    static constexpr const char *applicationService = "com.velmora.app";
    static constexpr const char *openRouterAccount = "openrouter";
    static constexpr const char *elevenLabsAccount = "elevenlabs";
    static constexpr const char *velmoraAccount = "velmora-account";

    // `storage` null means a store that always answers "not found".
    KeyStore(QString service, const QHash<QString, QString> &seed,
             std::shared_ptr<SecretStorage> storage, bool writesKeychain);

    // Nothing reaches a real keychain; writes change only the cache.
    static std::shared_ptr<KeyStore> inMemory(const QHash<QString, QString> &seed = {},
                                              const QString &service = inMemoryService());
    static QString inMemoryService() { return QStringLiteral("com.velmora.app.in-memory"); }
    // The application's store over `keychain` (the desktop's Secret
    // Service), or the in-memory store on a test host (VELMORA_TEST_HOST).
    static std::shared_ptr<KeyStore> forApplication(std::shared_ptr<SecretStorage> keychain);

    const QString &service() const { return m_service; }

    // Synchronous: answers from the cache or asks the storage on the
    // caller's thread.
    ReadResult read(const QString &account);
    // For callers that need only the secret; an unreadable item gives nothing.
    QCoro::Task<Lookup<QString>> load(QString account, Timeout timeout);
    // For callers that must tell absent from unreadable.
    QCoro::Task<KeyPresence> lookup(QString account, Timeout timeout);
    // Reads the accounts in the background, in order, to fill the cache.
    void preload(const QStringList &accounts);

    // Both wait for the keychain queue, so they are ordered with the
    // background deletes; they throw KeyStoreError.
    void set(const QString &secret, const QString &account);
    void remove(const QString &account);
    // Forgets the secret now and deletes the item in the background.
    void removeInBackground(const QString &account);

private:
    using CacheEntry = std::optional<QString>; // empty: known absent

    std::optional<CacheEntry> cached(const QString &account) const;
    void store(const QString &account, CacheEntry entry);
    void storeIfUnread(const QString &account, CacheEntry entry);
    void setOnQueue(const QString &secret, const QString &account);
    void removeOnQueue(const QString &account);
    QCoro::Task<std::optional<ReadResult>> readOnQueue(QString account, Timeout timeout);

    const QString m_service;
    const std::shared_ptr<SecretStorage> m_storage;
    const bool m_writesKeychain;
    mutable std::mutex m_cacheMutex;
    QHash<QString, CacheEntry> m_cache;
};
