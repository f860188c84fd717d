#pragma once

#include "Data/MeetingSegmentRecord.h"
#include "Meetings/MeetingWord.h"

#include <QList>
#include <QString>

#include <optional>

// Echo marking of microphone segments: a "me" segment that mostly repeats
// what the "them" track said around the same time is an echo; a genuine one
// loses its repeated stretches of four or more words. Pure functions, safe
// on any thread; "them" segments are only read, never changed.
namespace EchoFilter {

inline constexpr double window = 1.5;
inline constexpr double threshold = 0.6;

// Lower-case runs of letters, marks and digits, case and diacritics folded
// without a locale, "ł" as "l".
QList<QString> tokens(const QString &text);

// Whether `segment` repeats the "them" segments of `list` that lie within
// `window` seconds of it, by at least `threshold` of its tokens.
bool isEcho(const MeetingSegmentRecord &segment, const QList<MeetingSegmentRecord> &list,
            double window, double threshold);

// The segment's words without runs of four or more repeated by "them";
// nothing when none is removed or none would be left.
std::optional<QList<MeetingWord>> wordsWithoutEchoRuns(const MeetingSegmentRecord &segment,
                                                       const QList<MeetingSegmentRecord> &list);

// The changed copies of the microphone segments, in input order; callers
// apply them by id.
QList<MeetingSegmentRecord> mark(const QList<MeetingSegmentRecord> &segments);

} // namespace EchoFilter
