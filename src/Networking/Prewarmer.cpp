/*
 * Checks under a mutex whether the interval since the last warm-up has passed, then sends with the
 * lock already released, so the network calls never hold up another caller.
 */
#include "Networking/Prewarmer.h"

#include "Networking/HTTP.h"
#include "Support/Clock/ContinuousClock.h"

Prewarmer::Prewarmer(Clock clock)
    : m_clock(clock ? std::move(clock)
                    : Clock([] { return ContinuousClock::now().time_since_epoch(); }))
{}

bool Prewarmer::fire(const QNetworkRequest &request, HttpSession &session,
                     std::chrono::milliseconds minInterval)
{
    {
        std::lock_guard lock(m_mutex);
        const auto now = m_clock();
        // The first call passes, as m_lastFired is empty. With a minInterval of 1000 ms, a call
        // after 999 ms is refused and one after exactly 1000 ms goes out.
        if (m_lastFired && now - *m_lastFired < minInterval) {
            return false;
        }
        // Set before anything is sent, so that a failed warm-up counts too.
        m_lastFired = now;
    }
    session.preconnect(request.url());
    session.sendAndForget(request);
    return true;
}
