/*
 * Sorts timed words by start and packs them greedily into groups. Before each word joins,
 * closesBefore() decides whether the open group ends first; a finished group becomes one segment
 * spanning its first word's start to its last word's end.
 */
#include "Meetings/Cloud/CloudTranscriptSegments.h"

#include <QStringList>

#include <algorithm>

namespace CloudTranscriptSegments {
namespace {

constexpr double pauseSeconds = 1.0;
constexpr double longestSeconds = 25.0;
constexpr double sentenceSeconds = 14.0;

using Group = std::vector<ElevenLabsSTT::Word>;

bool endsSentence(const QString &text)
{
    return !text.isEmpty() && QStringLiteral(".?!\u2026").contains(text.back());
}

bool closesBefore(const Group &group, const ElevenLabsSTT::Word &next)
{
    // Needs a non-empty group, which build() checks first. A group begun at 0 s whose last word
    // "tak." ends at 14.2 s closes; without the full stop it goes on until a pause or a word
    // ending after 25 s.
    const ElevenLabsSTT::Word &first = group.front();
    const ElevenLabsSTT::Word &last = group.back();
    return next.start - last.end >= pauseSeconds || next.end - first.start > longestSeconds ||
           (last.end - first.start >= sentenceSeconds && endsSentence(last.text));
}

MeetingSegmentRecord segment(const Group &group, const QUuid &meetingID, MeetingTrack track)
{
    MeetingSegmentRecord record;
    record.meetingID = meetingID;
    record.track = track;
    record.start = group.front().start;
    record.end = group.back().end;
    QStringList texts;
    for (const ElevenLabsSTT::Word &word : group) {
        texts.append(word.text);
        record.words.append(MeetingWord{word.text, word.start, word.end});
    }
    record.text = texts.join(QLatin1Char(' '));
    return record;
}

} // namespace

QList<MeetingSegmentRecord> build(std::vector<ElevenLabsSTT::Word> words, const QUuid &meetingID,
                                  MeetingTrack track)
{
    // Stable, so words with the same start keep the order they came in.
    std::stable_sort(words.begin(), words.end(),
                     [](const auto &a, const auto &b) { return a.start < b.start; });
    QList<MeetingSegmentRecord> result;
    Group group;
    for (const ElevenLabsSTT::Word &word : words) {
        if (!group.empty() && closesBefore(group, word)) {
            result.append(segment(group, meetingID, track));
            group.clear();
        }
        group.push_back(word);
    }
    // The loop closes a group only when another word follows, so the last one is added here.
    if (!group.empty())
        result.append(segment(group, meetingID, track));
    return result;
}

} // namespace CloudTranscriptSegments
