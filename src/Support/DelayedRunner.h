#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// Runs jobs after a delay on a thread of its own, in due order. Jobs still
// waiting when the runner is destroyed are dropped; a running one is waited for.
class DelayedRunner
{
public:
    DelayedRunner();
    ~DelayedRunner();
    DelayedRunner(const DelayedRunner &) = delete;
    DelayedRunner &operator=(const DelayedRunner &) = delete;

    void after(std::chrono::milliseconds delay, std::function<void()> job);

private:
    using Clock = std::chrono::steady_clock;
    void loop();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};
