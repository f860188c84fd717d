#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

// A one-shot event the engine's operations wait for (a shared load, the
// handing over of the decode slot). Everything but cancellation happens on
// the engine's thread; waiters resume there through its event loop.
class EngineCompletion
{
public:
    explicit EngineCompletion(QObject *context)
        : m_context(context)
    {}

    bool isFinished() const { return m_finished; }
    void finish(std::exception_ptr error = {});

    // Waits until finished (rethrowing its failure) or until `cancel` is
    // requested (throwing CancelledError).
    static QCoro::Task<void> wait(std::shared_ptr<EngineCompletion> completion,
                                  std::stop_token cancel);

private:
    struct Waiter;
    void resumeLater(const std::shared_ptr<Waiter> &waiter);

    QPointer<QObject> m_context;
    bool m_finished = false;
    std::exception_ptr m_error;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
};
