/*
 * Lets a synchronous test wait for a coroutine or a future. run() passes the task to collect(),
 * which puts the value or the exception into an Outcome on run()'s stack and sets done last; run()
 * polls done for up to 120000 ms, then rethrows or returns. The QFuture overload wraps the future
 * in a task and takes the same path.
 */
#pragma once

#include "support/TestSupport.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>

#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to its end on the event loop and hands back its value or
// rethrows its error (QCoro::waitFor never returns from a failed task).
namespace TestAwait {

namespace detail {

template<typename T>
struct Outcome
{
    // An optional cannot hold void, so a bool stands in.
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<> collect(QCoro::Task<T> task, Outcome<T> *outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = true;
        } else {
            auto value = co_await task;
            outcome->value = std::move(value);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace detail

template<typename T>
T run(QCoro::Task<T> task)
{
    detail::Outcome<T> outcome;
    auto collecting = detail::collect(std::move(task), &outcome);
    if (!TestSupport::waitUntil([&outcome] { return outcome.done; }, 120000)) {
        throw std::runtime_error("task did not end");
    }
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome.value);
    }
}

template<typename T>
T run(QFuture<T> future)
{
    // The future is a parameter, not a capture: parameters live in the coroutine's frame, while
    // captures would die with the temporary lambda.
    auto task = [](QFuture<T> f) -> QCoro::Task<T> {
        if constexpr (std::is_void_v<T>) {
            co_await f;
        } else {
            auto value = co_await f;
            co_return value;
        }
    }(std::move(future));
    return run(std::move(task));
}

} // namespace TestAwait
