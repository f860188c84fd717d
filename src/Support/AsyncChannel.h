#pragma once

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

// A queue from any number of writer threads to one reading coroutine,
// which resumes on its own thread. Past `capacity` unread values the oldest
// are dropped. Once finished, writes are refused and the reader gets what
// is left, then nothing.
template<typename T>
class AsyncChannel
{
public:
    explicit AsyncChannel(size_t capacity = std::numeric_limits<size_t>::max())
        : m_capacity(capacity)
    {}

    // False when the channel was finished: the value was not taken.
    bool push(T value)
    {
        std::lock_guard guard(m_lock);
        if (m_finished)
            return false;
        m_pending.push_back(std::move(value));
        while (m_pending.size() > m_capacity)
            m_pending.pop_front();
        wakeLocked();
        return true;
    }

    void finish()
    {
        std::lock_guard guard(m_lock);
        m_finished = true;
        wakeLocked();
    }

    bool isFinished() const
    {
        std::lock_guard guard(m_lock);
        return m_finished;
    }

    // The next value, or nothing once finished and drained.
    QCoro::Task<std::optional<T>> next()
    {
        for (;;) {
            QFuture<void> arrival;
            {
                std::lock_guard guard(m_lock);
                if (!m_pending.empty()) {
                    std::optional<T> value(std::move(m_pending.front()));
                    m_pending.pop_front();
                    co_return value;
                }
                if (m_finished)
                    co_return std::nullopt;
                m_waiter = std::make_shared<QPromise<void>>();
                m_waiter->start();
                arrival = m_waiter->future();
            }
            co_await arrival;
        }
    }

private:
    void wakeLocked()
    {
        if (m_waiter) {
            m_waiter->finish();
            m_waiter.reset();
        }
    }

    const size_t m_capacity;
    mutable std::mutex m_lock;
    std::deque<T> m_pending;
    bool m_finished = false;
    std::shared_ptr<QPromise<void>> m_waiter;
};
