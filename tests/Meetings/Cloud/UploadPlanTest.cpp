/*
 * Checks the arithmetic behind speech-only uploads on plain numbers, without touching audio. A
 * table of cases covers the choice between sending a whole track, parts of it or nothing, based on
 * the live segments. The time map tests then move times in the joined upload back to times in the
 * track. The last group turns timed words, the same type the map returns, into transcript
 * segments.
 */
#include "Meetings/Cloud/CloudTranscriptSegments.h"
#include "Meetings/Cloud/SpeechOnlyUpload.h"
#include "Meetings/Cloud/UploadTimeMap.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Plan = SpeechOnlyUpload::Plan;
using Word = ElevenLabsSTT::Word;

// An aggregate with defaults, so a case can write {1, 2} and get a segment that counts as heard
// speech: its text is not blank and it is no echo.
struct Live
{
    double start;
    double end;
    const char *text = "słowo";
    bool isEcho = false;
};

QList<MeetingSegmentRecord> segments(const std::vector<Live> &lives)
{
    QList<MeetingSegmentRecord> result;
    for (const Live &live : lives) {
        MeetingSegmentRecord segment;
        segment.track = MeetingTrack::them;
        segment.start = live.start;
        segment.end = live.end;
        segment.text = QString::fromUtf8(live.text);
        segment.isEcho = live.isEcho;
        result.append(segment);
    }
    return result;
}

Plan ranges(std::vector<TimeRange> list)
{
    return Plan{Plan::Kind::ranges, std::move(list)};
}
// Expected when the live segments give nothing to cut by (none at all, blank texts, all past the
// end), when the duration is zero or not a number, and when speech covers at least 85 % of the
// track. It carries no ranges, and the test checks that too.
const Plan whole{Plan::Kind::whole, {}};
// Expected when all segments are echoes. A single heard segment among echoes is enough to get
// ranges, and these cover that segment alone.
const Plan skip{Plan::Kind::skip, {}};

struct PlanCase
{
    const char *name;
    std::vector<Live> live;
    double duration;
    Plan expected;
};

// Lets GoogleTest print the case name in its messages instead of the raw bytes of the struct. It
// must stay in the namespace of PlanCase to be found.
std::ostream &operator<<(std::ostream &out, const PlanCase &c)
{
    return out << c.name;
}

class UploadPlan : public ::testing::TestWithParam<PlanCase>
{};

TEST_P(UploadPlan, matchesTheRule)
{
    const PlanCase &c = GetParam();
    const Plan plan = SpeechOnlyUpload::plan(segments(c.live), c.duration);
    EXPECT_EQ(plan.kind, c.expected.kind);
    // Stops the test on a different count, since the loop would otherwise index past the end of
    // the expected list.
    ASSERT_EQ(plan.ranges.size(), c.expected.ranges.size());
    for (std::size_t i = 0; i < plan.ranges.size(); ++i) {
        EXPECT_NEAR(plan.ranges[i].lower, c.expected.ranges[i].lower, 1e-9) << i;
        EXPECT_NEAR(plan.ranges[i].upper, c.expected.ranges[i].upper, 1e-9) << i;
    }
}

// 85 s of merged speech out of 100: one padded segment of 84 s plus 1 s.
const std::vector<Live> coverage85{{10.5, 94.5}};
// Padding makes this 10 to 94.9, or 84.9 s of 100, just under the limit. The 85 s above already
// count as whole, so the limit itself is included.
const std::vector<Live> coverage849{{10.5, 94.4}};

// Each segment is widened by 0.5 s on both sides, and gaps are measured after that. {1, 2} and {4,
// 5} become 0.5 to 2.5 and 3.5 to 5.5, 1 s apart, and merge; {10, 11} and {15, 16} end up exactly
// 3 s apart and stay separate. An end before the start is replaced by the start, so {7, 6} becomes
// 6.5 to 7.5. The case names become part of the test names, so they must be unique and hold just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UploadPlan,
    ::testing::Values(
        PlanCase{"gapOfOneSecondMerges", {{1, 2}, {4, 5}}, 100, ranges({{0.5, 5.5}})},
        PlanCase{"gapOfExactlyThreeSecondsStaysApart",
                 {{10, 11}, {15, 16}},
                 100,
                 ranges({{9.5, 11.5}, {14.5, 16.5}})},
        PlanCase{"startNearZeroClampsToZero", {{0.2, 1}}, 100, ranges({{0, 1.5}})},
        PlanCase{"endNearTheEndClampsToDuration", {{98, 99.8}}, 100, ranges({{97.5, 100}})},
        PlanCase{"endBeforeStartUsesTheStart", {{7, 6}}, 100, ranges({{6.5, 7.5}})},
        PlanCase{"onlyBlankTextsGoWhole", {{1, 2, "  \n"}, {5, 6, ""}}, 100, whole},
        PlanCase{"noSegmentsGoWhole", {}, 100, whole},
        PlanCase{"zeroDurationGoesWhole", {{1, 2}}, 0, whole},
        PlanCase{"notANumberDurationGoesWhole", {{1, 2}}, std::nan(""), whole},
        PlanCase{"allEchoSkips", {{1, 2, "a", true}, {8, 9, "b", true}}, 100, skip},
        PlanCase{
            "oneHeardAmongEchoes", {{1, 2, "a", true}, {20, 21, "b"}}, 100, ranges({{19.5, 21.5}})},
        PlanCase{"coverageOf85GoesWhole", coverage85, 100, whole},
        PlanCase{"coverageOf84point9IsCut", coverage849, 100, ranges({{10, 94.9}})},
        PlanCase{"outOfOrderComesOutSorted",
                 {{50, 51}, {10, 11}, {30, 31}},
                 100,
                 ranges({{9.5, 11.5}, {29.5, 31.5}, {49.5, 51.5}})},
        // Its padded start lies past the file's end: left out, no empty range.
        PlanCase{"segmentPastTheEndIsLeftOut", {{10, 11}, {60.6, 62}}, 60, ranges({{9.5, 11.5}})},
        PlanCase{"onlySegmentsPastTheEndGoWhole", {{70, 71}}, 60, whole}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UploadTimeMapTest, piecesFollowTheRangesAndSeparators)
{
    const UploadTimeMap map({{10, 20}, {50, 55}}, 0.6);
    // A piece is its start in the upload, its start in the track and its length. The second one
    // starts at 10 + 0.6 = 10.6 s.
    const std::vector<UploadTimeMap::Piece> expected{{0, 10, 10}, {10.6, 50, 5}};
    ASSERT_EQ(map.pieces().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(map.pieces()[i].upload, expected[i].upload, 1e-9);
        EXPECT_EQ(map.pieces()[i].original, expected[i].original);
        EXPECT_EQ(map.pieces()[i].length, expected[i].length);
    }
    EXPECT_TRUE(UploadTimeMap({}, 0.6).pieces().empty());
}

TEST(UploadTimeMapTest, originalTimes)
{
    const UploadTimeMap map({{10, 20}, {50, 55}}, 0.6);
    // Inside a piece the offset is carried over: 12 is 1.4 s into the second piece, so 51.4. A
    // time in a separator, such as 10.3, goes to the end of the range before it, and times outside
    // the upload go to the nearest end, 10 or 55.
    const std::vector<std::pair<double, double>> cases{{5, 15},    {10.3, 20}, {10.6, 50},
                                                       {12, 51.4}, {100, 55},  {-1, 10}};
    for (const auto &[upload, meeting] : cases) {
        SCOPED_TRACE(upload);
        EXPECT_NEAR(map.original(upload), meeting, 1e-9);
    }
    // A map without pieces returns times unchanged, which suits a track uploaded whole.
    EXPECT_EQ(UploadTimeMap().original(7.25), 7.25);
}

TEST(UploadTimeMapTest, wordsAcrossSeparatorsAreMovedAndKept)
{
    const UploadTimeMap map({{10, 20}, {50, 55}}, 0.6);
    const std::vector<Word> words{{QStringLiteral("w separatorze"), 10.2, 10.4},
                                  {QStringLiteral("przez"), 9.9, 10.7},
                                  {QStringLiteral("odwrócone"), 12, 11}};
    const std::vector<Word> moved = map.mapped(words);
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0].text, QStringLiteral("w separatorze"));
    // Both ends of this word lie in the separator, so it shrinks to zero length at 20 s but is
    // kept.
    EXPECT_NEAR(moved[0].start, 20.0, 1e-9);
    EXPECT_NEAR(moved[0].end, 20.0, 1e-9);
    // Each end is mapped on its own, so a word of 0.8 s in the upload stretches from 19.9 to 50.1
    // s in the track.
    EXPECT_NEAR(moved[1].start, 19.9, 1e-9);
    EXPECT_NEAR(moved[1].end, 50.1, 1e-9);
    EXPECT_NEAR(moved[2].start, 51.4, 1e-9);
    // The end at 11 would map to 50.4, before the start, and is raised to the start.
    EXPECT_NEAR(moved[2].end, 51.4, 1e-9);
    EXPECT_EQ(UploadTimeMap().mapped(words), words);
}

// Word i runs from i * each to (i + 1) * each with no pause between words, so cuts in these runs
// come from length or sentence ends alone.
std::vector<Word> steadyWords(int count, double each, const char *last = "dalej")
{
    std::vector<Word> words;
    for (int i = 0; i < count; ++i) {
        const bool isLast = i == count - 1;
        words.push_back({QString::fromUtf8(isLast ? last : "dalej"), i * each, i * each + each});
    }
    return words;
}

TEST(CloudTranscriptSegmentsTest, splitsAtPauses)
{
    const QUuid meeting = QUuid::createUuid();
    const auto built = CloudTranscriptSegments::build({{QStringLiteral("Dzień"), 0.0, 0.4},
                                                       {QStringLiteral("dobry."), 0.5, 0.9},
                                                       {QStringLiteral("Witam"), 2.5, 3.0}},
                                                      meeting, MeetingTrack::them);
    // The gap of 0.1 s keeps the first two words together, while the 1.6 s from 0.9 to 2.5 starts
    // a new segment.
    ASSERT_EQ(built.size(), 2);
    EXPECT_EQ(built[0].text, QStringLiteral("Dzień dobry."));
    EXPECT_EQ(built[0].start, 0.0);
    EXPECT_EQ(built[0].end, 0.9);
    EXPECT_EQ(built[0].words.size(), 2);
    EXPECT_EQ(built[1].text, QStringLiteral("Witam"));
    EXPECT_EQ(built[1].start, 2.5);
    EXPECT_EQ(built[1].end, 3.0);
    for (const auto &segment : built) {
        EXPECT_EQ(segment.meetingID, meeting);
        EXPECT_EQ(segment.track, MeetingTrack::them);
        EXPECT_FALSE(segment.speaker);
        EXPECT_FALSE(segment.isEcho);
        EXPECT_FALSE(segment.originalText);
    }
    EXPECT_NE(built[0].id, built[1].id);
    EXPECT_TRUE(CloudTranscriptSegments::build({}, meeting, MeetingTrack::me).isEmpty());
}

TEST(CloudTranscriptSegmentsTest, longRunsAreCutAt25SecondsOrASentenceEndAfter14)
{
    // 80 words of 0.5 s make 40 s without a pause or a full stop, so the 25 s limit alone forces
    // the cut.
    const auto run = CloudTranscriptSegments::build(steadyWords(80, 0.5), {}, MeetingTrack::me);
    ASSERT_GE(run.size(), 2);
    for (const auto &segment : run)
        EXPECT_LE(segment.end - segment.start, 25.0);

    std::vector<Word> sentence = steadyWords(60, 0.5);
    sentence[29].text = QStringLiteral("koniec."); // ends at 15 s
    const auto cut = CloudTranscriptSegments::build(sentence, {}, MeetingTrack::me);
    // The 30 s run is cut after word 29, which ends at 30 * 0.5 = 15 s, past the 14 s mark. The
    // other 15 s fit into one segment.
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[0].end, 15.0);
    EXPECT_TRUE(cut[0].text.endsWith(QStringLiteral("koniec.")));

    std::vector<Word> early = steadyWords(40, 0.5);
    early[9].text = QStringLiteral("wcześnie."); // ends at 5 s: too soon to cut
    // The whole run lasts 20 s, below the 25 s limit, so the early full stop is the one thing that
    // could have split it.
    EXPECT_EQ(CloudTranscriptSegments::build(early, {}, MeetingTrack::me).size(), 1);
}

TEST(CloudTranscriptSegmentsTest, wordsOutOfOrderComeOutInStartOrder)
{
    const auto built = CloudTranscriptSegments::build({{QStringLiteral("trzy"), 1.0, 1.2},
                                                       {QStringLiteral("jeden"), 0.0, 0.2},
                                                       {QStringLiteral("dwa"), 0.5, 0.7}},
                                                      {}, MeetingTrack::me);
    // Sorted by start, the words are 0.3 s apart and form one segment. Grouped in the given order,
    // the text and the start time would be wrong.
    ASSERT_EQ(built.size(), 1);
    EXPECT_EQ(built[0].text, QStringLiteral("jeden dwa trzy"));
    EXPECT_EQ(built[0].start, 0.0);
    EXPECT_EQ(built[0].end, 1.2);
}

} // namespace
