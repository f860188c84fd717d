#include "Support/WorkerPool.h"
#include "Support/FutureResult.h"
#include "Support/WorkerPriority.h"

#include <QCoroTask>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>

namespace {

struct Seen
{
    bool onQtsPool = true;
    bool onOwnPool = false;
    bool onCaller = true;
    int nice = 0;
};

Seen look(QThread *caller)
{
    QThread *here = QThread::currentThread();
    return {QThreadPool::globalInstance()->contains(here), WorkerPool::shared().contains(here),
            here == caller, WorkerPriority::currentNice()};
}

// Work sent off the interface thread never waits in the pool Qt's painting
// splits its fills into, and runs nicer than the interface thread.
TEST(WorkerPool, RunsOffQtsPoolAtTheWorkersPriority)
{
    QThread *caller = QThread::currentThread();
    const int callerNice = WorkerPriority::currentNice();
    const Seen ran = WorkerPool::run([caller] { return look(caller); }).result();
    const Seen detached = QCoro::waitFor(FutureResult::detached([caller] { return look(caller); }));
    for (const Seen &seen : {ran, detached}) {
        EXPECT_FALSE(seen.onQtsPool);
        EXPECT_TRUE(seen.onOwnPool);
        EXPECT_FALSE(seen.onCaller);
        EXPECT_GE(seen.nice, std::max(callerNice, WorkerPriority::backgroundNice));
    }
    EXPECT_EQ(WorkerPriority::currentNice(), callerNice);
}

// A thread already nicer than the workers' level is left where it is.
TEST(WorkerPriority, NeverRaisesAThread)
{
    const int nice = WorkerPool::run([] {
                         WorkerPriority::lowerCurrentThread();
                         ::setpriority(PRIO_PROCESS, 0, WorkerPriority::backgroundNice + 3);
                         WorkerPriority::lowerCurrentThread();
                         return WorkerPriority::currentNice();
                     }).result();
    EXPECT_EQ(nice, WorkerPriority::backgroundNice + 3);
}

} // namespace
