#include "Support/WorkerPool.h"

#include <QCoreApplication>

namespace WorkerPool {

QThreadPool &shared()
{
    static QThreadPool pool;
    // Drained with the application object, as Qt drains its own pool: left
    // to the end of the process, the work would outlive objects of the
    // process made after the pool (the accessibility bus's thread), and
    // wait on them for ever.
    static const bool drainedWithTheApplication = [] {
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    Q_UNUSED(drainedWithTheApplication);
    return pool;
}

} // namespace WorkerPool
