#include "Support/Clock/ContinuousClock.h"

#include <QCoroSignal>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

ContinuousClock::time_point ContinuousClock::now() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

ContinuousTimer::ContinuousTimer(QObject *parent)
    : QObject(parent)
    , m_fd(timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &ContinuousTimer::onReadable);
    }
}

ContinuousTimer::~ContinuousTimer()
{
    m_notifier.reset();
    if (m_fd >= 0) {
        close(m_fd);
    }
}

void ContinuousTimer::start(std::chrono::nanoseconds interval)
{
    m_active = true;
    // timerfd treats an all-zero value as "disarm"; the smallest interval fires at once.
    const auto due = std::max(interval, std::chrono::nanoseconds(1));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(due);
    itimerspec setting{};
    setting.it_value.tv_sec = static_cast<time_t>(seconds.count());
    setting.it_value.tv_nsec = static_cast<long>((due - seconds).count());
    if (m_fd < 0 || timerfd_settime(m_fd, 0, &setting, nullptr) != 0) {
        m_active = false;
    }
}

void ContinuousTimer::stop()
{
    m_active = false;
    if (m_fd >= 0) {
        itimerspec off{};
        timerfd_settime(m_fd, 0, &off, nullptr);
    }
}

void ContinuousTimer::onReadable()
{
    std::uint64_t expirations = 0;
    if (read(m_fd, &expirations, sizeof expirations) != sizeof expirations || !m_active) {
        return;
    }
    m_active = false;
    Q_EMIT timeout();
}

QCoro::Task<> continuousSleep(std::chrono::nanoseconds interval)
{
    ContinuousTimer timer;
    auto fired = qCoro(&timer, &ContinuousTimer::timeout);
    timer.start(interval);
    co_await fired;
}
