#pragma once

#include <QUuid>

// A request to show one transcript segment. Every request has its own id,
// so opening the same hit twice jumps twice.
struct MeetingTranscriptJump
{
    QUuid id;
    QUuid meetingID;
    QUuid segmentID;

    static MeetingTranscriptJump make(QUuid meetingID, QUuid segmentID)
    {
        return {QUuid::createUuid(), meetingID, segmentID};
    }

    bool operator==(const MeetingTranscriptJump &) const = default;
};
