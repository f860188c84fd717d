#pragma once

#include <QString>

// One timed word of a transcript segment; seconds from the start of the audio passed.
struct MeetingWord
{
    QString text;
    double start = 0;
    double end = 0;
    bool operator==(const MeetingWord &) const = default;
};
