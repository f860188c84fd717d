#pragma once

#include "Data/MeetingSegmentRecord.h"
#include "Meetings/Cloud/UploadTimeMap.h"

#include <QList>

#include <vector>

// Which stretches of one track go up for cloud re-transcription: the live
// transcript's speech, padded and merged, unless that saves too little.
// Pure; any thread.
namespace SpeechOnlyUpload {

struct Plan
{
    enum class Kind {
        ranges, // only `ranges`: sorted, disjoint, never empty, gaps of 3 s or more
        whole,  // the whole file; the cloud's times are meeting times already
        skip,   // nothing: everything heard on the track was an echo
    };
    Kind kind = Kind::whole;
    std::vector<TimeRange> ranges;

    bool operator==(const Plan &) const = default;
};

// `segments` are those of one track; `duration` is its file's length in seconds.
Plan plan(const QList<MeetingSegmentRecord> &segments, double duration);

} // namespace SpeechOnlyUpload
