#pragma once

#include "Support/Cancellation.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Race {

namespace detail {

// The first of several outcomes wins; later ones are dropped.
template<typename T>
class Settlement
{
public:
    Settlement() { m_promise.start(); }
    QFuture<T> future() { return m_promise.future(); }

    void resolve(T value)
    {
        if (!m_done.exchange(true)) {
            m_promise.addResult(std::move(value));
            m_promise.finish();
        }
    }
    void fail(std::exception_ptr error)
    {
        if (!m_done.exchange(true)) {
            m_promise.setException(error);
            m_promise.finish();
        }
    }

private:
    std::atomic<bool> m_done = false;
    QPromise<T> m_promise;
};

template<typename T>
QCoro::Task<> settleWith(QCoro::Task<T> work, std::shared_ptr<Settlement<T>> settlement,
                         std::shared_ptr<void> keepAlive)
{
    try {
        T value = co_await work;
        settlement->resolve(std::move(value));
    } catch (...) {
        settlement->fail(std::current_exception());
    }
    keepAlive.reset();
}

} // namespace detail

// Awaits `work`, but gives up when `limit` passes (failing with what
// `onLimit` makes) or when `token` is cancelled (CancelledError), whichever
// comes first. Work that lost keeps running detached until it ends; its
// result is dropped. `keepAlive` is held until then (e.g. its session).
template<typename T>
QCoro::Task<T> within(QCoro::Task<T> work, std::optional<std::chrono::milliseconds> limit,
                      std::function<std::exception_ptr()> onLimit, std::stop_token token,
                      std::shared_ptr<void> keepAlive = {})
{
    auto settlement = std::make_shared<detail::Settlement<T>>();
    QFuture<T> future = settlement->future();
    auto runner = detail::settleWith(std::move(work), settlement, std::move(keepAlive));
    QTimer timer;
    if (limit) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout,
                         [settlement, onLimit] { settlement->fail(onLimit()); });
        timer.start(*limit);
    }
    const std::stop_callback onStop(
        token, [settlement] { settlement->fail(std::make_exception_ptr(CancelledError())); });
    T value = co_await future;
    co_return value;
}

} // namespace Race
