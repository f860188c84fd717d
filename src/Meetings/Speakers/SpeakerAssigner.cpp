/*
 * Each segment of the other side is matched to one diarizer turn, first by shared time and then by
 * closeness, and takes a number that stands for that turn's voice. Segments that match no turn are
 * left out of the result.
 */
#include "Meetings/Speakers/SpeakerAssigner.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace SpeakerAssigner {
namespace {

// In seconds, measured from the segment's middle and not from its edge.
constexpr double farthestTurn = 1.0;

const SpeakerTurn *largestOverlap(const MeetingSegmentRecord &segment,
                                  const std::vector<SpeakerTurn> &turns)
{
    const SpeakerTurn *chosen = nullptr;
    double best = 0;
    for (const SpeakerTurn &turn : turns) {
        if (!(turn.start < segment.end && segment.start < turn.end))
            continue;
        const double overlap =
            std::min(segment.end, turn.end) - std::max(segment.start, turn.start);
        // A segment from 2 to 5 shares 1 s with a turn 0-3 and 1.5 s with a turn 3-4.5, so the
        // second wins. Equal overlaps keep the earlier turn in the list. A segment of zero length
        // has no overlap above 0 and goes on to nearest.
        if (overlap > best) {
            best = overlap;
            chosen = &turn;
        }
    }
    return chosen;
}

const SpeakerTurn *nearest(const MeetingSegmentRecord &segment,
                           const std::vector<SpeakerTurn> &turns)
{
    const double middle = (segment.start + segment.end) / 2;
    const SpeakerTurn *chosen = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const SpeakerTurn &turn : turns) {
        const double distance = middle < turn.start ? turn.start - middle
                                : middle > turn.end ? middle - turn.end
                                                    : 0.0;
        if (distance < best) {
            best = distance;
            chosen = &turn;
        }
    }
    // A segment 10-12 has its middle at 11, so a turn ending at 9.5 is 1.5 away and is refused.
    return best <= farthestTurn ? chosen : nullptr;
}

} // namespace

QList<MeetingSegmentRecord> assign(QList<MeetingSegmentRecord> segments,
                                   const std::vector<SpeakerTurn> &turns)
{
    QSet<QString> voices;
    for (const SpeakerTurn &turn : turns)
        voices.insert(turn.speaker);
    if (voices.size() < 2)
        return {};
    // Labels are given out in this order, so sorting comes first; the stable sort keeps segments
    // with equal starts in their given order.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const auto &a, const auto &b) { return a.start < b.start; });
    QHash<QString, QString> labels;
    QList<MeetingSegmentRecord> labelled;
    for (const MeetingSegmentRecord &segment : segments) {
        if (segment.track != MeetingTrack::them || segment.isEcho)
            continue;
        const SpeakerTurn *turn = largestOverlap(segment, turns);
        if (!turn)
            turn = nearest(segment, turns);
        if (!turn)
            continue;
        auto label = labels.find(turn->speaker);
        // The size is read before the insertion, so the first voice gets "1". Voices whose turns
        // match no segment use up no number.
        if (label == labels.end())
            label = labels.insert(turn->speaker, QString::number(labels.size() + 1));
        MeetingSegmentRecord copy = segment;
        copy.speaker = *label;
        labelled.append(copy);
    }
    return labelled;
}

} // namespace SpeakerAssigner
