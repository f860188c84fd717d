#pragma once

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

// An unbounded queue from any number of writer threads to one reading
// coroutine, which resumes on its own thread. Once finished, writes are
// refused and the reader gets what is left, then nothing.
template<typename T>
class AsyncChannel
{
public:
    // False when the channel was finished: the value was not taken.
    bool push(T value)
    {
        std::lock_guard guard(m_lock);
        if (m_finished)
            return false;
        m_pending.push_back(std::move(value));
        wakeLocked();
        return true;
    }

    void finish()
    {
        std::lock_guard guard(m_lock);
        m_finished = true;
        wakeLocked();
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

    std::mutex m_lock;
    std::deque<T> m_pending;
    bool m_finished = false;
    std::shared_ptr<QPromise<void>> m_waiter;
};
