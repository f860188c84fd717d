#pragma once

#include "Support/WorkerPriority.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <type_traits>
#include <utility>

// The application's own pool for work off the interface thread. Qt's global
// pool is left to Qt: its raster engine splits large fills and image
// conversions into pieces there while the interface thread waits for them,
// so a job of ours queued in that pool holds up a frame.
namespace WorkerPool {

// The pool, made on first use and drained when the application object goes
// (or, without one, when the process ends).
QThreadPool &shared();

// Runs `work` on `pool`, a pool of the application's own, at the workers'
// lower priority.
template<typename Work>
auto run(QThreadPool &pool, Work work) -> QFuture<std::invoke_result_t<Work>>
{
    return QtConcurrent::run(&pool, [work = std::move(work)]() mutable {
        WorkerPriority::lowerCurrentThread();
        return work();
    });
}

// Runs `work` on the shared pool at the workers' lower priority.
template<typename Work>
auto run(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    return run(shared(), std::move(work));
}

} // namespace WorkerPool
