#pragma once

#include "Data/MeetingSegmentRecord.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

// A meeting's segments folded into display lines: close segments of one
// track and speaker join, echoes are left out, interruptions become gaps.
// Pure functions, any thread.
namespace MeetingTranscriptLines {

struct Line
{
    QUuid id; // the first segment's
    MeetingTrack track = MeetingTrack::me;
    std::optional<QString> speaker;
    double start = 0;
    double end = 0;
    QString text;
    QList<QUuid> segmentIDs;
    bool operator==(const Line &) const = default;
};

// A line, or a gap at an interruption time (seconds on the meeting clock).
struct Item
{
    std::variant<Line, double> value;

    // A line's id as upper-case UUID text; "gap-" and the time for a gap.
    QString id() const;
    bool operator==(const Item &) const = default;
};

QList<Item> items(const QList<MeetingSegmentRecord> &segments, const QList<double> &interruptions);
// The id of the first line that holds the segment.
std::optional<QUuid> lineID(const QUuid &containing, const QList<Item> &in);
// The colour slot 0…3 of a speaker of the other side; none for "me".
std::optional<int> tintSlot(MeetingTrack track, const std::optional<QString> &speaker);

} // namespace MeetingTranscriptLines
