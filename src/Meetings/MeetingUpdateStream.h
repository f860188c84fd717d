#pragma once

#include "Meetings/MeetingLiveUpdate.h"
#include "Support/AsyncChannel.h"

#include <qcoro/qcorotask.h>

#include <optional>

// The stream of live updates from a transcriber to its one reader. Written
// from any thread; read by one coroutine at a time, which resumes on its own
// thread. A slow reader finds only the newest `capacity` updates.
class MeetingUpdateStream
{
public:
    explicit MeetingUpdateStream(size_t capacity = 256);

    void push(MeetingLiveUpdate update);
    // No more updates; the reader gets nothing once it has read the rest.
    void finish();
    bool isFinished() const;

    // The next update, or nothing when the stream finished and is empty.
    QCoro::Task<std::optional<MeetingLiveUpdate>> next();

private:
    AsyncChannel<MeetingLiveUpdate> m_channel;
};
