#pragma once

#include "Support/WorkerPool.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QString>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace FutureResult {

// Runs `work` through `launch` (which starts it and returns its QFuture) and
// resumes the awaiter with its result, or rethrows its exception there. The
// exception travels as a value: a future that finishes with an exception is
// not resumed reliably.
template<typename Launch, typename Work>
auto carried(Launch launch, Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        auto future = launch([work = std::move(work)]() mutable -> std::exception_ptr {
            try {
                work();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
        const std::exception_ptr error = co_await future;
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        struct Outcome
        {
            std::optional<Result> value;
            std::exception_ptr error;
        };
        auto future = launch([work = std::move(work)]() mutable -> Outcome {
            try {
                return {work(), nullptr};
            } catch (...) {
                return {std::nullopt, std::current_exception()};
            }
        });
        Outcome outcome = co_await future;
        if (outcome.error) {
            std::rethrow_exception(outcome.error);
        }
        co_return std::move(*outcome.value);
    }
}

// `carried` on the application's worker pool.
template<typename Work>
auto detached(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    return carried([](auto job) { return WorkerPool::run(std::move(job)); }, std::move(work));
}

// The result of a future that may finish with an exception, awaited without
// blocking the awaiting thread.
template<typename T>
QCoro::Task<T> await(QFuture<T> future)
{
    if constexpr (std::is_void_v<T>) {
        auto task = detached([future]() mutable { future.waitForFinished(); });
        co_await task;
    } else {
        auto task = detached([future]() mutable { return future.result(); });
        co_return co_await task;
    }
}

// Calls `done` on `context`'s thread with the future's value, or with no
// value and the error's text when it failed or was cancelled; never once
// `context` is gone. (QFuture::then with a context asserts when the context
// goes first.)
template<typename T, typename Done>
void onFinished(QFuture<T> future, QObject *context, Done done)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> finished = watcher->future();
                         try {
                             finished.waitForFinished(); // rethrows a stored exception
                             if (finished.resultCount() == 0) {
                                 done(std::optional<T>(), QStringLiteral("cancelled"));
                                 return;
                             }
                             done(std::optional<T>(finished.result()), QString());
                         } catch (const std::exception &error) {
                             done(std::optional<T>(), QString::fromUtf8(error.what()));
                         } catch (...) {
                             done(std::optional<T>(), QStringLiteral("unknown error"));
                         }
                     });
    watcher->setFuture(std::move(future));
}

} // namespace FutureResult
