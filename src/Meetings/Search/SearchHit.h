#pragma once

#include "Meetings/Base/MeetingTrack.h"

#include <QUuid>

#include <optional>

// One matching meeting row of the index.
struct SearchHit
{
    enum class Kind { title, notes, segment };

    QUuid meetingID;
    std::optional<QUuid> segmentID;
    Kind kind = Kind::title;
    double start = 0;
    std::optional<MeetingTrack> track;
    double rank = 0; // lower is better

    bool operator==(const SearchHit &) const = default;
};

// One matching note and its best score.
struct NoteHit
{
    QUuid noteID;
    double rank = 0;

    bool operator==(const NoteHit &) const = default;
};
