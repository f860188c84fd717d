#pragma once

#include "Support/FutureResult.h"
#include "Support/SerialExecutor.h"

// Runs `work` on `queue` and resumes the awaiting coroutine with its result,
// or rethrows its exception there.
template<typename Work>
auto onQueue(SerialExecutor &queue, Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    return FutureResult::carried([&queue](auto job) { return queue.run(std::move(job)); },
                                 std::move(work));
}
