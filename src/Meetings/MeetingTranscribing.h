#pragma once

#include "App/Base/AppPaths.h"
#include "Data/MeetingSegmentRecord.h"
#include "Meetings/MeetingUpdateStream.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

// The final transcript of a meeting and the segments whose echo mark changed.
struct MeetingTranscription
{
    QList<MeetingSegmentRecord> segments;
    QList<MeetingSegmentRecord> echoChanges;
};

// What the recorder uses of the live transcriber of one meeting. Calling
// order: start(), feed() for as long as the meeting records, finish() (a
// repeated call gives the same result). The update stream finishes when
// finish() has run.
class MeetingTranscribing
{
public:
    // Stores one final segment; runs in the transcriber's context.
    using Save = std::function<QCoro::Task<void>(MeetingSegmentRecord)>;

    virtual ~MeetingTranscribing() = default;

    // Any thread; never waits for the transcriber.
    virtual void feed(const std::vector<float> &samples, MeetingTrack track) = 0;
    virtual QCoro::Task<void> start() = 0;
    virtual QCoro::Task<MeetingTranscription> finish() = 0;
    virtual MeetingUpdateStream &updates() = 0;
};
