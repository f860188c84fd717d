#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

class QSocketNotifier;

// The clock that keeps counting while the computer is suspended
// (CLOCK_BOOTTIME). Budgets and periodic waits are measured on it, so a
// six-hour wait is six hours of wall time even across a suspend.
struct ContinuousClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ContinuousClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept;
};

// A one-shot timer on the continuous clock (a timerfd on CLOCK_BOOTTIME),
// delivered on the thread that owns the object. Qt's own timers stop
// counting during a suspend.
class ContinuousTimer : public QObject
{
    Q_OBJECT
public:
    explicit ContinuousTimer(QObject *parent = nullptr);
    ~ContinuousTimer() override;

    // Arms the timer to fire once after `interval`; re-arming replaces the
    // pending shot. A zero or negative interval fires on the next event loop turn.
    void start(std::chrono::nanoseconds interval);
    void stop();
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void timeout();

private:
    void onReadable();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_active = false;
};

// Suspends the calling coroutine for `interval` on the continuous clock.
QCoro::Task<> continuousSleep(std::chrono::nanoseconds interval);
