#pragma once

#include "Support/SerialExecutor.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

// Runs `work` on `queue` and resumes the awaiting coroutine with its result,
// or rethrows its exception there. The exception travels as a value: a
// future that finishes with an exception is not resumed reliably.
template<typename Work>
auto onQueue(SerialExecutor &queue, Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        auto future = queue.run([work = std::move(work)]() mutable -> std::exception_ptr {
            try {
                work();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
        const std::exception_ptr error = co_await future;
        if (error)
            std::rethrow_exception(error);
    } else {
        struct Outcome
        {
            std::optional<Result> value;
            std::exception_ptr error;
        };
        auto future = queue.run([work = std::move(work)]() mutable -> Outcome {
            try {
                return {work(), nullptr};
            } catch (...) {
                return {std::nullopt, std::current_exception()};
            }
        });
        Outcome outcome = co_await future;
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        co_return std::move(*outcome.value);
    }
}
