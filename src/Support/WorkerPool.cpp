#include "Support/WorkerPool.h"

namespace WorkerPool {

QThreadPool &shared()
{
    static QThreadPool pool;
    return pool;
}

} // namespace WorkerPool
