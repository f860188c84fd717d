/*
 * Picks the stretches of a track worth sending: segments with text that are not echoes become
 * padded ranges, which are sorted, joined and summed. The sum decides between sending just those
 * ranges and sending the whole file. Nothing is kept between calls.
 */
#include "Meetings/Cloud/SpeechOnlyUpload.h"

#include <algorithm>

namespace SpeechOnlyUpload {
namespace {

constexpr double padding = 0.5;
constexpr double mergeGap = 3.0;
constexpr double wholeCoverage = 0.85;

// Nothing for a segment that starts past the file's end once padded: it
// would give a range whose lower bound lies beyond its upper one.
std::optional<TimeRange> padded(const MeetingSegmentRecord &segment, double duration)
{
    const double lower = std::max(segment.start - padding, 0.0);
    const double upper = std::min(std::max(segment.start, segment.end) + padding, duration);
    if (lower > upper)
        return std::nullopt;
    return TimeRange{lower, upper};
}

// The sort comes first because each range is compared with the last result alone. Gaps under 3 s
// close: 1–4 and 6.9–8 become 1–8, while 1–4 and 7–8 stay apart. The max keeps a short range
// inside a longer one from cutting it short.
std::vector<TimeRange> merged(std::vector<TimeRange> ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const TimeRange &a, const TimeRange &b) { return a.lower < b.lower; });
    std::vector<TimeRange> result;
    for (const TimeRange &range : ranges) {
        if (!result.empty() && range.lower - result.back().upper < mergeGap)
            result.back().upper = std::max(result.back().upper, range.upper);
        else
            result.push_back(range);
    }
    return result;
}

} // namespace

Plan plan(const QList<MeetingSegmentRecord> &segments, double duration)
{
    QList<MeetingSegmentRecord> spoken;
    for (const MeetingSegmentRecord &segment : segments) {
        if (!segment.text.trimmed().isEmpty())
            spoken.append(segment);
    }
    // Written as a negation so that a NaN duration also ends here.
    if (!(duration > 0) || spoken.isEmpty())
        return Plan{Plan::Kind::whole, {}};
    std::vector<TimeRange> ranges;
    bool anyHeard = false;
    for (const MeetingSegmentRecord &segment : spoken) {
        if (segment.isEcho)
            continue;
        anyHeard = true;
        if (const auto range = padded(segment, duration))
            ranges.push_back(*range);
    }
    if (!anyHeard)
        return Plan{Plan::Kind::skip, {}};
    ranges = merged(std::move(ranges));
    double covered = 0;
    for (const TimeRange &range : ranges)
        covered += range.upper - range.lower;
    // In a 100 s file, 85 s of ranges already means the whole file. No ranges are left when the
    // heard segments all start past the padded end; that also gives whole, not skip.
    if (ranges.empty() || covered >= wholeCoverage * duration)
        return Plan{Plan::Kind::whole, {}};
    return Plan{Plan::Kind::ranges, std::move(ranges)};
}

} // namespace SpeechOnlyUpload
