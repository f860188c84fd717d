#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Runs a blocking job on another thread (handed to `post`) and resumes the
// caller on its own thread with the job's result, or with none when
// `deadline` passes first. A job that loses keeps running to its end and its
// result is dropped; nothing waits for it.
namespace WorkerDeadline {

using Post = std::function<void(std::function<void()>)>;

template<typename T>
QCoro::Task<std::optional<T>> run(const Post &post, std::chrono::milliseconds deadline,
                                  std::function<T()> job)
{
    struct Gate
    {
        std::atomic<bool> done = false;
        QPromise<std::optional<T>> promise;
        void settle(std::optional<T> value)
        {
            if (done.exchange(true))
                return;
            promise.addResult(std::move(value));
            promise.finish();
        }
    };
    auto gate = std::make_shared<Gate>();
    gate->promise.start();
    QFuture<std::optional<T>> future = gate->promise.future();
    QTimer::singleShot(deadline, [gate] { gate->settle(std::nullopt); });
    post([gate, job = std::move(job)] { gate->settle(job()); });
    std::optional<T> result = co_await future;
    co_return result;
}

} // namespace WorkerDeadline
