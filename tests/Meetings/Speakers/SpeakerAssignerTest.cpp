/*
 * Feeds SpeakerAssigner::assign hand-made speaker turns and meeting segments and checks which
 * segments come back and with which label. Each table row is turned into records, and every
 * returned record is matched by id to the one that went in, so order, untouched fields and labels
 * are checked in one pass.
 */
#include "Meetings/Speakers/SpeakerAssigner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Seg
{
    double start;
    double end;
    MeetingTrack track = MeetingTrack::them;
    bool isEcho = false;
};

struct AssignCase
{
    const char *name;
    std::vector<SpeakerTurn> turns;
    std::vector<Seg> segments;
    // Per segment in the given order: its label, or "" when not returned.
    std::vector<QString> labels;
};

// GoogleTest prints a parameter through this; without it a failure would show raw bytes.
std::ostream &operator<<(std::ostream &out, const AssignCase &c)
{
    return out << c.name;
}

SpeakerTurn turn(const char *speaker, double start, double end)
{
    return {QString::fromLatin1(speaker), start, end};
}

class SpeakerAssignerTest : public ::testing::TestWithParam<AssignCase>
{};

TEST_P(SpeakerAssignerTest, labelsByOverlapThenNearness)
{
    const AssignCase &c = GetParam();
    QList<MeetingSegmentRecord> segments;
    for (const Seg &s : c.segments) {
        MeetingSegmentRecord record;
        record.track = s.track;
        record.start = s.start;
        record.end = s.end;
        record.isEcho = s.isEcho;
        record.text = QStringLiteral("tekst");
        // An earlier label on each segment, so a record that comes back must have had it replaced
        // to match the table.
        record.speaker = QStringLiteral("stary");
        segments.append(record);
    }
    const QList<MeetingSegmentRecord> labelled = SpeakerAssigner::assign(segments, c.turns);
    // Segments that are not returned keep a null QString, which compares equal to the "" in the
    // table.
    std::vector<QString> got(segments.size());
    double previousStart = -1;
    for (const MeetingSegmentRecord &record : labelled) {
        EXPECT_GE(record.start, previousStart) << "returned in start order";
        previousStart = record.start;
        // No id is set above, so this relies on each new record having one of its own.
        const auto original = std::find_if(segments.begin(), segments.end(),
                                           [&](const auto &s) { return s.id == record.id; });
        ASSERT_NE(original, segments.end());
        MeetingSegmentRecord expected = *original;
        // With the new label taken over, the comparison fails only if another field has changed.
        expected.speaker = record.speaker;
        EXPECT_EQ(record, expected) << "only the speaker changes";
        got[std::size_t(original - segments.begin())] = record.speaker.value_or(QString());
    }
    EXPECT_EQ(got, c.labels);
}

// Some rows worked out: {8, 13} overlaps A by 2 and B by 3, so B wins, and as the first voice
// among the segments it becomes "1". For {30, 31} the midpoint 30.5 lies 1.0 from a turn ending at
// 29.5, which labels it, and 1.1 from one ending at 29.4, which does not. In
// labelsFollowFirstAppearance the segment starting at 1 comes first in time, so its voice B is "1"
// although A heads the list of turns.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeakerAssignerTest,
    ::testing::Values(
        AssignCase{"oneVoiceLabelsNothing",
                   {turn("A", 0, 10), turn("A", 12, 20)},
                   {{1, 2}, {13, 14}},
                   {"", ""}},
        AssignCase{"largestOverlapWins", {turn("A", 0, 10), turn("B", 10, 20)}, {{8, 13}}, {"1"}},
        AssignCase{"equalOverlapsGoToTheEarlierTurn",
                   {turn("A", 0, 10), turn("B", 5, 15)},
                   {{6, 9}},
                   {"1"}},
        AssignCase{"nearestTurnFartherThanASecondLabelsNothing",
                   {turn("A", 0, 10), turn("B", 20, 29.4)},
                   {{30, 31}},
                   {""}},
        AssignCase{"nearestTurnAtExactlyASecondLabels",
                   {turn("A", 0, 10), turn("B", 20, 29.5)},
                   {{30, 31}},
                   {"1"}},
        AssignCase{"zeroLengthSegmentInsideATurn",
                   {turn("A", 0, 10), turn("B", 10, 20)},
                   {{15, 15}},
                   {"1"}},
        AssignCase{"labelsFollowFirstAppearance",
                   {turn("A", 10, 20), turn("B", 0, 10), turn("A", 30, 40)},
                   {{31, 35}, {1, 5}, {11, 15}},
                   {"2", "1", "2"}},
        AssignCase{"meAndEchoSegmentsAreNeverReturned",
                   {turn("A", 0, 10), turn("B", 10, 20)},
                   {{1, 5, MeetingTrack::me}, {2, 6, MeetingTrack::them, true}, {11, 15}},
                   {"", "", "1"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
