/*
 * Forwards each call to the channel, which does the queueing and waiting; updates are moved in, so
 * the caller's copy is given up.
 */
#include "Meetings/MeetingUpdateStream.h"

MeetingUpdateStream::MeetingUpdateStream(size_t capacity)
    : m_channel(capacity)
{}

void MeetingUpdateStream::push(MeetingLiveUpdate update)
{
    m_channel.push(std::move(update));
}

void MeetingUpdateStream::finish()
{
    m_channel.finish();
}

bool MeetingUpdateStream::isFinished() const
{
    return m_channel.isFinished();
}

QCoro::Task<std::optional<MeetingLiveUpdate>> MeetingUpdateStream::next()
{
    return m_channel.next();
}
