#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>

// QCoro::waitFor() never returns when the task throws; these run a task to
// its end and hand its exception back to the test.
namespace Await {

template<typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> settle(QCoro::Task<T> task)
{
    try {
        co_return std::pair<std::optional<T>, std::exception_ptr>{co_await task, nullptr};
    } catch (...) {
        co_return std::pair<std::optional<T>, std::exception_ptr>{std::nullopt,
                                                                  std::current_exception()};
    }
}

// A task cannot return an exception_ptr itself.
struct Failure
{
    std::exception_ptr error;
};

inline QCoro::Task<Failure> settle(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}

// The task's result; its exception is rethrown here.
template<typename T>
T result(QCoro::Task<T> &&task)
{
    if constexpr (std::is_void_v<T>) {
        if (const Failure failure = QCoro::waitFor(settle(std::move(task))); failure.error) {
            std::rethrow_exception(failure.error);
        }
    } else {
        auto [value, error] = QCoro::waitFor(settle<T>(std::move(task)));
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*value);
    }
}

} // namespace Await
