#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

// One worker thread that runs submitted work in submission order. An actor
// owns one executor and touches its state only from work run on it.
class SerialExecutor
{
public:
    // `background`: the thread runs at the workers' lower priority (reads and
    // writes nobody waits on frame by frame); `normal` keeps the process's
    // own, for work that feeds sound or capture.
    enum class Priority { normal, background };

    explicit SerialExecutor(QString label, Priority priority = Priority::normal);
    ~SerialExecutor();

    SerialExecutor(const SerialExecutor &) = delete;
    SerialExecutor &operator=(const SerialExecutor &) = delete;

    // Queues `work` and returns a future of its result; an exception thrown
    // by `work` is rethrown to whoever reads the result.
    template<typename Work>
    auto run(Work work) -> QFuture<std::invoke_result_t<Work>>;

    // True when called from this executor's worker thread.
    bool isCurrent() const;
    const QString &label() const { return m_label; }

private:
    void post(std::function<void()> job);
    void loop();

    QString m_label;
    Priority m_priority;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

template<typename Work>
auto SerialExecutor::run(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    // Started here, so that a reader waits for the result instead of finding none.
    promise->start();
    post([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
            } else {
                promise->addResult(work());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
