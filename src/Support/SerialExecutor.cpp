/*
 * Runs jobs one at a time on its own thread: post() appends to the queue under the mutex and wakes
 * loop(), which takes from the front. The destructor sets the stop flag and joins, so jobs already
 * queued still run.
 */
#include "Support/SerialExecutor.h"

#include "Support/WorkerPriority.h"

#include <pthread.h>

// m_thread is declared last, so the queue, mutex and flag exist before loop() touches them.
SerialExecutor::SerialExecutor(QString label, Priority priority)
    : m_label(std::move(label))
    , m_priority(priority)
    , m_thread([this] { loop(); })
{}

SerialExecutor::~SerialExecutor()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

bool SerialExecutor::isCurrent() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void SerialExecutor::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialExecutor::loop()
{
    // Thread names are limited to 15 bytes; keep the distinctive tail.
    const QByteArray name = m_label.toUtf8().right(15);
    pthread_setname_np(pthread_self(), name.constData());
    if (m_priority == Priority::background)
        WorkerPriority::lowerCurrentThread();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                return; // stopping, and everything queued has run
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs with the lock released, so a job can queue more work here.
        job();
    }
}
