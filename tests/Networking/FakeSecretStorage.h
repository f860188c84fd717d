/*
 * Keeps secrets in a map guarded by one mutex. Each read, write or remove first raises its
 * counter; a read or remove then waits while held, and only after that locks the map, so another
 * thread can still call release. To test a call in flight, hold first, start the call on another
 * thread, wait for `waiting` to rise, then release.
 */
#pragma once

#include "Networking/SecretStorage.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// A secret store in memory whose answers a test can shape: a failing status
// per account, reads or removes held until released, and counters.
class FakeSecretStorage : public SecretStorage
{
public:
    SecretReadResult read(const QString &service, const QString &account) override
    {
        ++reads;
        waitIfHeld(m_holdReads);
        // Called without the mutex held, so the callback may itself use put, item or release.
        if (onRead) {
            onRead();
        }
        std::lock_guard lock(m_mutex);
        // Looked up by account alone, whatever the service; an account without an entry reads
        // normally.
        if (const auto status = readStatus.value(account, 0); status != 0) {
            return {std::nullopt, status};
        }
        const auto it = m_items.constFind(key(service, account));
        if (it == m_items.constEnd()) {
            return {std::nullopt, SecretStatus::notFound};
        }
        return {*it, SecretStatus::success};
    }

    SecretWriteResult write(const QString &service, const QString &account,
                            const QString &secret) override
    {
        ++writes;
        std::lock_guard lock(m_mutex);
        // A failing write is counted but stores nothing.
        if (writeStatus != 0) {
            return {writeStatus, writeMessage};
        }
        m_items.insert(key(service, account), secret);
        return {};
    }

    SecretWriteResult remove(const QString &service, const QString &account) override
    {
        ++removes;
        // This has to come before the lock: waitIfHeld takes the same mutex, which is not
        // recursive.
        waitIfHeld(m_holdRemoves);
        std::lock_guard lock(m_mutex);
        m_items.remove(key(service, account));
        return {};
    }

    std::optional<QString> item(const QString &service, const QString &account) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_items.constFind(key(service, account));
        return it == m_items.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    void put(const QString &service, const QString &account, const QString &secret)
    {
        std::lock_guard lock(m_mutex);
        m_items.insert(key(service, account), secret);
    }

    void holdReads() { hold(m_holdReads); }
    void holdRemoves() { hold(m_holdRemoves); }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_holdReads = m_holdRemoves = false;
        }
        m_changed.notify_all();
    }
    // Number of calls waiting in a held read or remove.
    std::atomic<int> waiting{0};

    std::atomic<int> reads{0};
    std::atomic<int> writes{0};
    std::atomic<int> removes{0};
    QHash<QString, int> readStatus; // set before use
    int writeStatus = 0;
    QString writeMessage;
    std::function<void()> onRead;

private:
    static QString key(const QString &service, const QString &account)
    {
        // The line break keeps "ab" with "c" apart from "a" with "bc".
        return service + QLatin1Char('\n') + account;
    }
    void hold(bool &flag)
    {
        std::lock_guard lock(m_mutex);
        flag = true;
    }
    // The flag is passed by reference, so the wait sees the change that release makes to the
    // member.
    void waitIfHeld(const bool &flag)
    {
        std::unique_lock lock(m_mutex);
        if (!flag) {
            return;
        }
        // Raised under the mutex, which is let go only by the wait itself, so a test that sees the
        // count and calls release cannot have its wake-up missed.
        ++waiting;
        m_changed.wait(lock, [&] { return !flag; });
        --waiting;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holdReads = false;
    bool m_holdRemoves = false;
    QHash<QString, QString> m_items;
};
