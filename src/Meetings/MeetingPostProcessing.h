#pragma once

#include <QUuid>

#include <qcoro/qcorotask.h>

// One step run over a meeting after it stopped. It reads and stores through
// the Database, records its own failures in the meeting and never throws, so
// a chain always goes on with its next step. Main thread.
class MeetingPostProcessing
{
public:
    virtual ~MeetingPostProcessing() = default;
    virtual QCoro::Task<void> process(QUuid meetingID) = 0;
};
