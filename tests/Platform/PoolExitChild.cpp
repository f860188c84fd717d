// Leaves the accessibility bus's last user to a pool job still running when
// the program returns, as a scan of the meeting detector may be at quit.
// Exits at once when the pool is drained in time; hangs otherwise.
#include "Platform/Accessibility/AtspiWorker.h"
#include "Support/WorkerPool.h"

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The pool first, then the bus, as the application makes them.
    WorkerPool::shared();
    auto worker = std::make_shared<AtspiWorker>();
    WorkerPool::run([worker = std::move(worker)]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        worker.reset();
    });
    return 0;
}
