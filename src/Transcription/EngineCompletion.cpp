/*
 * Suspends coroutines until a one-time event finishes and resumes them through the context's event
 * loop. wait puts a Waiter with the suspended handle into a shared list; finish or a stop request
 * posts a queued call that resumes it. Both may post for the same waiter, so its resumed flag lets
 * just the first through.
 */
#include "Transcription/EngineCompletion.h"

#include "Support/Cancellation.h"

#include <QMetaObject>

// Shared with the posted calls, which may still run after the list has dropped it.
struct EngineCompletion::Waiter
{
    std::coroutine_handle<> handle;
    bool resumed = false;
};

void EngineCompletion::resumeLater(const std::shared_ptr<Waiter> &waiter)
{
    QMetaObject::invokeMethod(
        m_context.data(),
        [waiter] {
            if (!waiter->resumed) {
                waiter->resumed = true;
                waiter->handle.resume();
            }
        },
        Qt::QueuedConnection);
}

void EngineCompletion::finish(std::exception_ptr error)
{
    if (m_finished)
        return;
    // Set before waiters wake, because wait reads it to tell completion from a stop.
    m_finished = true;
    m_error = std::move(error);
    for (const auto &waiter : m_waiters)
        resumeLater(waiter);
    m_waiters.clear();
}

QCoro::Task<void> EngineCompletion::wait(std::shared_ptr<EngineCompletion> completion,
                                         std::stop_token cancel)
{
    if (!completion->m_finished) {
        auto waiter = std::make_shared<Waiter>();
        // Plain pointers only: the awaiter is a temporary of the co_await.
        struct Suspend
        {
            EngineCompletion *completion;
            std::shared_ptr<Waiter> *waiter;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle)
            {
                (*waiter)->handle = handle;
                completion->m_waiters.push_back(*waiter);
            }
            void await_resume() const noexcept {}
        };
        // A stop request may come from any thread; the wake-up is posted to ours.
        QPointer<QObject> context = completion->m_context;
        // If a stop was already requested, this runs at once, before the handle is set; queueing
        // puts the resume after the suspension.
        const std::stop_callback onCancel(cancel, [context, waiter] {
            QMetaObject::invokeMethod(
                context.data(),
                [waiter] {
                    if (waiter->handle && !waiter->resumed) {
                        waiter->resumed = true;
                        waiter->handle.resume();
                    }
                },
                Qt::QueuedConnection);
        });
        co_await Suspend{completion.get(), &waiter};
        // Woken unfinished means stopped. The waiter leaves the list so that a later finish posts
        // nothing for it.
        if (!completion->m_finished) {
            auto &list = completion->m_waiters;
            list.erase(std::remove(list.begin(), list.end(), waiter), list.end());
            throw CancelledError();
        }
    }
    if (completion->m_error)
        std::rethrow_exception(completion->m_error);
}
