/*
 * Runs a step on its own thread between calls to poll(), which waits on the given descriptors plus
 * an eventfd added as the last entry. wake() and stop() write to that eventfd to end the wait; the
 * step sees only the entries before it.
 */
#include "Platform/Input/ReaderThread.h"

#include <cerrno>
#include <cstdint>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

ReaderThread::~ReaderThread()
{
    stop();
}

void ReaderThread::start(const char *name, const std::vector<int> &fds, Step step)
{
    // A thread whose step answered `end` stays joinable, so stop() has to run before a new start
    // takes effect.
    if (m_thread.joinable())
        return;
    std::vector<pollfd> polled;
    for (const int fd : fds)
        polled.push_back({fd, POLLIN, 0});
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_stop = false;
    m_thread = std::thread([this, name, polled = std::move(polled), step = std::move(step)] {
        run(name, polled, step);
    });
}

void ReaderThread::wake()
{
    const int fd = m_wakeFd;
    if (fd < 0)
        return;
    const std::uint64_t one = 1;
    (void)!write(fd, &one, sizeof one);
}

void ReaderThread::stop()
{
    if (!m_thread.joinable())
        return;
    // Set before the wake, so the loop finds it when poll() returns. The eventfd is closed only
    // after the join, as the thread polls it until then.
    m_stop = true;
    wake();
    m_thread.join();
    close(m_wakeFd.exchange(-1));
}

void ReaderThread::run(const char *name, std::vector<pollfd> polled, const Step &step)
{
    pthread_setname_np(pthread_self(), name);
    const int wakeFd = m_wakeFd;
    polled.push_back({wakeFd, POLLIN, 0});
    const std::span<pollfd> watched(polled.data(), polled.size() - 1);
    bool woken = true;
    while (!m_stop) {
        if (step(watched, woken) == Next::end)
            return;
        if (m_stop)
            return;
        if (poll(polled.data(), nfds_t(polled.size()), -1) < 0) {
            if (errno != EINTR)
                return;
            // A failed poll() leaves the old results in place; without this the step would take an
            // earlier readiness for a new one.
            for (pollfd &entry : polled)
                entry.revents = 0;
        }
        woken = polled.back().revents & POLLIN;
        if (woken) {
            // Reading resets the counter to 0, so several wakes before this point lead to one
            // step; left unread, it would make each poll() return at once.
            std::uint64_t count = 0;
            (void)!read(wakeFd, &count, sizeof count);
        }
    }
}
