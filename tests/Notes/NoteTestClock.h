/*
 * Replaces real sleeping in tests: each sleep parks its coroutine on a promise in a list, and
 * advancing the time finishes those promises in order of their due time. After each one the event
 * loop runs for a moment, so woken code can go on and even add new sleeps that the same advance
 * will reach.
 */
#pragma once

#include "Notes/NoteDraft.h"
#include "support/TestSupport.h"

#include <QCoroFuture>
#include <QFuture>
#include <QList>
#include <QPromise>

#include <algorithm>
#include <chrono>
#include <memory>

// Time that moves only when the test moves it; sleeps end when it passes them.
class TestClock
{
public:
    // The returned function keeps a pointer to this clock, so the clock has to outlive it.
    NoteDraft::Sleep sleep()
    {
        return [this](std::chrono::milliseconds duration) { return wait(this, duration); };
    }
    std::chrono::milliseconds now() const { return m_now; }
    void advance(std::chrono::milliseconds by)
    {
        const auto end = m_now + by;
        // Wake each sleeper at its own time, in order.
        for (;;) {
            auto next =
                std::min_element(m_sleepers.begin(), m_sleepers.end(),
                                 [](const Sleeper &a, const Sleeper &b) { return a.due < b.due; });
            if (next == m_sleepers.end() || next->due > end) {
                break;
            }
            // Set before waking, so woken code reads its own due time: going from 1000 to 6000
            // with a sleeper due at 1400, it sees 1400.
            m_now = next->due;
            const auto promise = next->promise;
            // Removed before it is finished, because woken code may append to this list.
            m_sleepers.erase(next);
            promise->finish();
            settle();
        }
        m_now = end;
        settle();
    }
    static void settle()
    {
        // The condition never holds, so events are handled until the time limit runs out.
        TestSupport::waitUntil([] { return false; }, 20);
    }

private:
    struct Sleeper
    {
        std::chrono::milliseconds due;
        std::shared_ptr<QPromise<void>> promise;
    };
    static QCoro::Task<> wait(TestClock *self, std::chrono::milliseconds duration)
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        self->m_sleepers.append({self->m_now + duration, promise});
        QFuture<void> future = promise->future();
        co_await future;
    }

    std::chrono::milliseconds m_now{0};
    QList<Sleeper> m_sleepers;
};
