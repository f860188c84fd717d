/*
 * Runs delayed work on the continuous clock and ties it to a handle. The timer's signal only
 * queues the work, and the handle's flag is checked just before it runs, so destroying the handle
 * cancels at either stage.
 */
#include "UI/Panels/PanelTimers.h"

#include "Support/Clock/ContinuousClock.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>

namespace {

// The work runs from the event loop after the timer's signal, so it may
// drop its own handle (or any other).
class ContinuousWork final : public PendingWork
{
public:
    ContinuousWork(double seconds, std::function<void()> work)
        : m_alive(std::make_shared<bool>(true))
    {
        // Only a weak reference is captured; a shared one would keep the flag alive after the
        // handle and defeat the cancelling.
        const std::weak_ptr<bool> alive = m_alive;
        QObject::connect(&m_timer, &ContinuousTimer::timeout, &m_timer,
                         [alive, work = std::move(work)] {
                             QMetaObject::invokeMethod(
                                 QCoreApplication::instance(),
                                 [alive, work] {
                                     if (!alive.expired())
                                         work();
                                 },
                                 Qt::QueuedConnection);
                         });
        // Negative, infinite and NaN waits become 0; 0.25 becomes 250,000,000 ns.
        const double clamped = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
        m_timer.start(std::chrono::nanoseconds(qint64(clamped * 1e9)));
    }

private:
    std::shared_ptr<bool> m_alive;
    ContinuousTimer m_timer;
};

class ContinuousTimers final : public PanelTimers
{
public:
    std::unique_ptr<PendingWork> after(double seconds, std::function<void()> work) override
    {
        return std::make_unique<ContinuousWork>(seconds, std::move(work));
    }
};

} // namespace

std::shared_ptr<PanelTimers> PanelTimers::continuous()
{
    return std::make_shared<ContinuousTimers>();
}
