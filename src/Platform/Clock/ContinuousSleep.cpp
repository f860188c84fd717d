/*
 * Sleeps by awaiting the timeout signal of a timer that lives in the coroutine's own frame.
 */
#include "Platform/Clock/ContinuousSleep.h"

#include "Platform/Clock/ContinuousClock.h"

#include <qcoro/qcorosignal.h>

QCoro::Task<void> continuousSleep(std::chrono::nanoseconds interval)
{
    ContinuousTimer timer;
    auto fired = qCoro(&timer, &ContinuousTimer::timeout);
    timer.start(interval);
    co_await fired;
}
