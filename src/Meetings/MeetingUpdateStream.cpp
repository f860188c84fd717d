#include "Meetings/MeetingUpdateStream.h"

#include <qcoro/qcorofuture.h>

MeetingUpdateStream::MeetingUpdateStream(size_t capacity)
    : m_capacity(capacity)
{}

void MeetingUpdateStream::wakeLocked()
{
    if (m_waiter) {
        m_waiter->finish();
        m_waiter.reset();
    }
}

void MeetingUpdateStream::push(MeetingLiveUpdate update)
{
    std::lock_guard guard(m_lock);
    if (m_finished)
        return;
    m_pending.push_back(std::move(update));
    while (m_pending.size() > m_capacity)
        m_pending.pop_front();
    wakeLocked();
}

void MeetingUpdateStream::finish()
{
    std::lock_guard guard(m_lock);
    m_finished = true;
    wakeLocked();
}

bool MeetingUpdateStream::isFinished() const
{
    std::lock_guard guard(m_lock);
    return m_finished;
}

QCoro::Task<std::optional<MeetingLiveUpdate>> MeetingUpdateStream::next()
{
    for (;;) {
        QFuture<void> arrival;
        {
            std::lock_guard guard(m_lock);
            if (!m_pending.empty()) {
                MeetingLiveUpdate update = std::move(m_pending.front());
                m_pending.pop_front();
                co_return update;
            }
            if (m_finished)
                co_return std::nullopt;
            m_waiter = std::make_shared<QPromise<void>>();
            m_waiter->start();
            arrival = m_waiter->future();
        }
        co_await arrival;
    }
}
