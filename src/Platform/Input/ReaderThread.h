#pragma once

#include <atomic>
#include <functional>
#include <poll.h>
#include <span>
#include <thread>
#include <vector>

// A thread of its own that waits for input on file descriptors and runs a
// step whenever one is ready or the thread is woken (an eventfd of its
// own); stop() wakes it for the last time and joins it. The key sources'
// readers are built on it. Started and stopped from one thread; the step
// runs on the reader's.
class ReaderThread
{
public:
    enum class Next { wait, end };
    // `fds` hold what poll() returned for each watched descriptor (a step
    // may set one to -1 to watch it no more); `woken` tells a wake() came.
    using Step = std::function<Next(std::span<pollfd> fds, bool woken)>;

    ReaderThread() = default;
    ~ReaderThread();
    ReaderThread(const ReaderThread &) = delete;
    ReaderThread &operator=(const ReaderThread &) = delete;

    // Starts the thread, named `name`, on `fds`. The step runs once at
    // once as if woken, then after every wait; it ends the thread by
    // answering `end`, as a failed wait does.
    void start(const char *name, const std::vector<int> &fds, Step step);
    // Has the step run again soon; any thread, a no-op while stopped.
    void wake();
    // Ends the thread and waits for it; its descriptors stay open.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

private:
    void run(const char *name, std::vector<pollfd> polled, const Step &step);

    std::atomic<int> m_wakeFd{-1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
