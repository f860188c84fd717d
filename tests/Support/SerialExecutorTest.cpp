/*
 * Runs small lambdas through SerialExecutor and checks the order they run in, the thread they run
 * on, and how results and exceptions come back through a QFuture or co_await. The two coroutine
 * helpers are driven by QCoro::waitFor, which spins an event loop on the test thread until the
 * coroutine ends. Each test builds its own executors, so no worker is shared between tests.
 */
#include "Support/SerialExecutor.h"
#include "Support/WorkerPriority.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(SerialExecutorTest, RunsWorkInSubmissionOrderOnOneThread)
{
    SerialExecutor executor(QStringLiteral("com.velmora.app.test"));
    std::vector<int> order;
    std::vector<QFuture<Qt::HANDLE>> threads;
    for (int i = 0; i < 50; ++i) {
        threads.push_back(executor.run([&order, i] {
            order.push_back(i); // touched only on the executor
            return QThread::currentThreadId();
        }));
    }
    // Work runs in submission order, so once the last future has finished all fifty lambdas are
    // done and order can be read here without a lock.
    threads.back().waitForFinished();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
        EXPECT_EQ(threads[static_cast<size_t>(i)].result(), threads.front().result());
    }
    EXPECT_NE(threads.front().result(), QThread::currentThreadId());
}

TEST(SerialExecutorTest, DestructionRunsWhatWasQueued)
{
    // Declared outside the block because queued lambdas may still increment it while the
    // executor's destructor runs at the closing brace.
    std::atomic<int> ran = 0;
    {
        SerialExecutor executor(QStringLiteral("drain"));
        for (int i = 0; i < 20; ++i) {
            executor.run([&ran] { ++ran; });
        }
    }
    EXPECT_EQ(ran.load(), 20);
}

// Both handles refer to variables in the caller's frame. They stay valid because waitFor blocks
// there until the coroutine has finished.
QCoro::Task<int> awaitOnExecutor(SerialExecutor &executor, Qt::HANDLE &workThread,
                                 Qt::HANDLE &resumedThread)
{
    const int value = co_await executor.run([&workThread] {
        workThread = QThread::currentThreadId();
        return 42;
    });
    resumedThread = QThread::currentThreadId();
    co_return value;
}

TEST(SerialExecutorTest, CoroutineResumesOnTheAwaitingThread)
{
    SerialExecutor executor(QStringLiteral("await"));
    Qt::HANDLE workThread = nullptr;
    Qt::HANDLE resumedThread = nullptr;
    const int value = QCoro::waitFor(awaitOnExecutor(executor, workThread, resumedThread));
    EXPECT_EQ(value, 42);
    EXPECT_NE(workThread, QThread::currentThreadId());
    EXPECT_EQ(resumedThread, QThread::currentThreadId());
}

QCoro::Task<QString> catchFromExecutor(SerialExecutor &executor)
{
    try {
        // The explicit int return type is needed because a lambda that only throws would deduce
        // void.
        co_await executor.run([]() -> int { throw std::runtime_error("disk full"); });
    } catch (const std::runtime_error &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

TEST(SerialExecutorTest, ExceptionsCrossBackToTheAwaiter)
{
    SerialExecutor executor(QStringLiteral("throw"));
    EXPECT_EQ(QCoro::waitFor(catchFromExecutor(executor)), QStringLiteral("disk full"));
}

TEST(SerialExecutorTest, IsCurrentOnlyOnItsWorker)
{
    SerialExecutor executor(QStringLiteral("current"));
    EXPECT_FALSE(executor.isCurrent());
    EXPECT_TRUE(executor.run([&executor] { return executor.isCurrent(); }).result());
}

// A background executor's thread yields to the interface on a busy machine;
// a normal one (sound, capture) keeps the caller's priority.
TEST(SerialExecutorTest, BackgroundWorkRunsNicerThanTheCaller)
{
    const int caller = WorkerPriority::currentNice();
    SerialExecutor background(QStringLiteral("background"), SerialExecutor::Priority::background);
    SerialExecutor normal(QStringLiteral("normal"));
    // Nice values grow as priority falls. With a caller at 0 the worker must reach at least
    // backgroundNice; a caller already above that level sets the bound itself.
    EXPECT_GE(background.run([] { return WorkerPriority::currentNice(); }).result(),
              std::max(caller, WorkerPriority::backgroundNice));
    EXPECT_EQ(normal.run([] { return WorkerPriority::currentNice(); }).result(), caller);
    EXPECT_EQ(WorkerPriority::currentNice(), caller);
}

} // namespace
