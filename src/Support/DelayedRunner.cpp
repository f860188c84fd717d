#include "Support/DelayedRunner.h"

DelayedRunner::DelayedRunner()
    : m_thread([this] { loop(); })
{}

DelayedRunner::~DelayedRunner()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void DelayedRunner::after(std::chrono::milliseconds delay, std::function<void()> job)
{
    {
        std::lock_guard guard(m_lock);
        m_jobs.emplace(Clock::now() + delay, std::move(job));
    }
    m_wake.notify_all();
}

void DelayedRunner::loop()
{
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        if (m_jobs.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_jobs.begin()->first;
        if (Clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        std::function<void()> job = std::move(m_jobs.begin()->second);
        m_jobs.erase(m_jobs.begin());
        lock.unlock();
        job();
        lock.lock();
    }
}
