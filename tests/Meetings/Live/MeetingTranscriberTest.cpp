/*
 * Drives a MeetingTranscriber from fed samples to stored segments, with a scripted engine that
 * turns tone pitches into fixed phrases and a scripted detector. Rig wires these together and
 * collects what is saved; HeldRig also keeps the engine's passes from ending, so that utterances
 * pile up until release(). Samples go in through feed() or a MeetingTrackFeed, are handled in
 * chunks of 4096, and come out as live updates, saved records and the result of finish(). Tests
 * call start() before feeding audio they want transcribed, and drain() after finish().
 */
#include "Meetings/MeetingTranscriber.h"
#include "Meetings/MeetingTrackFeed.h"

#include "LiveFakes.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t second = 16000;

UtteranceSegmenter::Config liveConfig()
{
    // Expected values below are worked out from these numbers, such as the shortest utterance of
    // 6400 samples and the pre-roll of 4000; a change here means recomputing them.
    return {224000, 6400, 4000, 16000, 32000};
}

// A transcriber over the scripted engine and detector; the detector of a
// track in `failing` fails to load until that track has been asked
// `failuresLeft` times.
struct Rig
{
    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    // Both tracks get this same object, so its chunk count covers the two together.
    std::shared_ptr<ScriptedDetector> detector = std::make_shared<ScriptedDetector>();
    std::set<MeetingTrack> failing;
    int failuresLeft = 1;
    std::vector<int64_t> attemptsAt;
    QList<MeetingSegmentRecord> saved;
    // Declared last and so released first, while the members that its callbacks reach through the
    // captured this are still alive.
    std::shared_ptr<MeetingTranscriber> transcriber;

    Rig()
    {
        // Keyed by the pitch of the tone. The phrases for 500 and 800 share their first four
        // words, which the echo test needs for its trimming.
        engine->phrases = {{300, "alfa beta gamma delta"},
                           {500, "the plan is fine for everyone here today"},
                           {800, "the plan is fine and I agree with it"}};
        transcriber = std::make_shared<MeetingTranscriber>(
            QUuid::createUuid(), std::nullopt, engine,
            [this](MeetingTrack track) -> QCoro::Task<std::shared_ptr<SpeechDetecting>> {
                // The && stops at a track outside the set, so healthy tracks do not use up
                // failures. With failuresLeft at 1, the first request of a failing track throws
                // and the second gets the detector.
                if (failing.contains(track) && failuresLeft-- > 0)
                    throw std::runtime_error("no model");
                std::shared_ptr<SpeechDetecting> shared = detector;
                co_return shared;
            },
            [this](MeetingSegmentRecord segment) -> QCoro::Task<void> {
                saved.append(segment);
                co_return;
            },
            liveConfig());
    }

    // Every update so far; the stream must have finished.
    std::vector<MeetingLiveUpdate> drain()
    {
        std::vector<MeetingLiveUpdate> all;
        for (;;) {
            auto next = TestAwait::run(transcriber->updates().next());
            if (!next)
                return all;
            all.push_back(*next);
        }
    }

    void feedAndWait(const std::vector<float> &samples, MeetingTrack track)
    {
        transcriber->feed(samples, track);
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return transcriber->backlog(track) == 0; }, 30000));
    }
};

std::vector<float> silence(int64_t count)
{
    return std::vector<float>(size_t(count), 0.0f);
}

std::vector<float> concat(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::optional<MeetingLiveUpdate::Problem>>
problems(const std::vector<MeetingLiveUpdate> &updates)
{
    std::vector<std::optional<MeetingLiveUpdate::Problem>> out;
    for (const auto &u : updates) {
        // A change with an empty problem is kept too: it marks the return to normal, which the
        // expected list writes as std::nullopt.
        if (const auto *p = std::get_if<MeetingLiveUpdate::ProblemChange>(&u.value))
            out.push_back(p->problem);
    }
    return out;
}

} // namespace

TEST(MeetingTranscriberTest, FinishBeforeAudioAndTwiceGivesTheSameEmptyResult)
{
    Rig rig;
    // There is no start() here: finish() has to work on a transcriber that never ran, and must
    // also end the update stream, or drain() would not return.
    const MeetingTranscription first = TestAwait::run(rig.transcriber->finish());
    const MeetingTranscription second = TestAwait::run(rig.transcriber->finish());
    EXPECT_TRUE(first.segments.isEmpty());
    EXPECT_TRUE(first.echoChanges.isEmpty());
    EXPECT_EQ(second.segments, first.segments);
    EXPECT_TRUE(rig.drain().empty());
    // Fed after the end: dropped, nothing waits.
    rig.transcriber->feed(toneOf(300, 8000), MeetingTrack::me);
    EXPECT_EQ(rig.transcriber->backlog(MeetingTrack::me), 0);
}

TEST(MeetingTranscriberTest, SilenceFillPutsSegmentsOnMeetingTime)
{
    Rig rig;
    TestAwait::run(rig.transcriber->start());
    // The feed counts from 1000, and the last argument of deliver() is the time at which the
    // buffer ended. Two seconds ending at 1005 began at 1003, so 3 s or 48,000 samples of silence
    // go in first.
    MeetingTrackFeed feed(MeetingTrack::them, nullptr, rig.transcriber, 1000);
    // The track's first audio arrives 3 s after the meeting was created.
    feed.deliver(toneOf(500, 2 * second), 0, 1005);
    feed.deliver(silence(second), 0, 1006);
    const MeetingTranscription result = TestAwait::run(rig.transcriber->finish());
    ASSERT_EQ(result.segments.size(), 1);
    const MeetingSegmentRecord &segment = result.segments.first();
    EXPECT_EQ(segment.track, MeetingTrack::them);
    EXPECT_EQ(segment.text, "the plan is fine for everyone here today");
    // The utterance opens in the chunk holding sample 48,000, moved back by
    // the pre-roll: (45,056 − 4,000) / 16,000 s.
    EXPECT_DOUBLE_EQ(segment.start, 41056.0 / 16000.0);
    EXPECT_GT(segment.end, 5.0);
    ASSERT_FALSE(segment.words.isEmpty());
    // Words are timed by the tone itself, so they start at 3.0 although the segment, with its
    // pre-roll, opens at 2.566.
    EXPECT_NEAR(segment.words.first().start, 3.0, 0.01); // meeting time
    EXPECT_EQ(rig.saved.size(), 1);
}

TEST(MeetingTranscriberTest, UtteranceAtFinishNeedsSixThousandFourHundredSamples)
{
    const struct
    {
        int64_t length;
        bool transcribed;
    } cases[] = {{6400, true}, {6399, false}};
    // 6400 samples are one chunk of 4096 plus 2304 that do not fill another; finish() must add
    // that rest before it judges the length, or the first case would fall short as well.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        Rig rig;
        TestAwait::run(rig.transcriber->start());
        // Speech from the first sample: no pre-roll; the rest of the last
        // chunk is still in the accumulator when finish() comes.
        rig.feedAndWait(toneOf(300, size_t(c.length)), MeetingTrack::me);
        const MeetingTranscription result = TestAwait::run(rig.transcriber->finish());
        ASSERT_EQ(rig.engine->finals.size(), c.transcribed ? 1u : 0u);
        if (c.transcribed) {
            EXPECT_EQ(rig.engine->finals.front(), size_t(c.length));
            EXPECT_EQ(result.segments.size(), 1);
        }
    }
}

TEST(MeetingTranscriberTest, ProblemsArePublishedOncePerChangeAndBeforeTheSegment)
{
    Rig rig;
    rig.failing = {MeetingTrack::them};
    rig.engine->failNextPasses = 1;
    TestAwait::run(rig.transcriber->start());
    rig.feedAndWait(silence(second), MeetingTrack::them); // no detector for "them"
    // Two utterances of "me": the first pass fails, the second works.
    const auto utterance = concat({toneOf(300, 2 * second), silence(second)});
    rig.feedAndWait(utterance, MeetingTrack::me);
    rig.feedAndWait(utterance, MeetingTrack::me);
    // "them" retries after 160,000 more samples and then has its detector.
    rig.feedAndWait(silence(9 * second), MeetingTrack::them);
    // Both feeds together give 144,000 + 20,096 = 164,096 samples, enough to pass the 160,000
    // before a retry.
    rig.feedAndWait(silence(second + 4096), MeetingTrack::them);
    TestAwait::run(rig.transcriber->finish());
    const auto updates = rig.drain();

    using P = MeetingLiveUpdate::Problem;
    // One problem shows at a time. The failed pass replaces speechDetector with speechModel; the
    // pass that works removes it, and the detector problem, still unsolved, comes back until the
    // retry ends it.
    EXPECT_EQ(problems(updates), (std::vector<std::optional<P>>{P::speechDetector, P::speechModel,
                                                                P::speechDetector, std::nullopt}));
    // The problem of a pass comes before its segment, the segment before
    // the cleared preview.
    qsizetype segmentAt = -1, clearedAt = -1, recoveredAt = -1;
    for (size_t i = 0; i < updates.size(); ++i) {
        if (std::holds_alternative<MeetingSegmentRecord>(updates[i].value))
            segmentAt = qsizetype(i);
        if (const auto *p = std::get_if<MeetingLiveUpdate::Partial>(&updates[i].value)) {
            if (p->text.isEmpty() && segmentAt >= 0 && clearedAt < 0)
                clearedAt = qsizetype(i);
        }
        if (const auto *c = std::get_if<MeetingLiveUpdate::ProblemChange>(&updates[i].value)) {
            if (c->problem == P::speechDetector && i > 1 && recoveredAt < 0)
                recoveredAt = qsizetype(i);
        }
    }
    ASSERT_GE(segmentAt, 0);
    EXPECT_LT(recoveredAt, segmentAt);
    EXPECT_GT(clearedAt, segmentAt);
    EXPECT_EQ(rig.saved.size(), 1);
}

TEST(MeetingTranscriberTest, NoPreviewWhileMoreThanOneSecondWaits)
{
    Rig rig;
    TestAwait::run(rig.transcriber->start());
    // Twenty chunks of speech in one buffer: partials fall due at 4, 8, 12,
    // 16 and 20 chunks, but only the last has at most 1 s behind it.
    rig.feedAndWait(toneOf(300, 20 * 4096), MeetingTrack::me);
    // At 16 chunks there are still 4 * 4096 = 16,384 samples behind, just over the 16,000 of one
    // second, so even that preview is skipped. A preview covers the utterance from its start,
    // hence 20 chunks and not 4.
    EXPECT_EQ(rig.engine->previews, (std::vector<size_t>{20 * 4096}));
    // Chunk by chunk, nothing waits: the next partial is previewed.
    for (int i = 0; i < 4; ++i)
        rig.feedAndWait(toneOf(300, 4096), MeetingTrack::me);
    EXPECT_EQ(rig.engine->previews, (std::vector<size_t>{20 * 4096, 24 * 4096}));
    TestAwait::run(rig.transcriber->finish());
}

TEST(MeetingTranscriberTest, EchoOfTheOtherSideIsMarkedAndRepeatsTrimmedAtFinish)
{
    Rig rig;
    TestAwait::run(rig.transcriber->start());
    // "them" says A at 1 s and B at 8 s; the microphone hears A again at
    // −12 dB, 80 ms late, and the user says C at 8.5 s, which repeats four
    // words of B.
    const int64_t late = second * 80 / 1000;
    const auto them = concat({silence(second), toneOf(300, 3 * second), silence(4 * second),
                              toneOf(500, 3 * second), silence(3 * second)});
    const auto me = concat({silence(second + late), toneOf(300, 3 * second, 0.5f / 4),
                            silence(4 * second + second / 2 - late), toneOf(800, 3 * second),
                            silence(2 * second + second / 2)});
    // Buffers of 0.1 s alternate so that the tracks advance together. The loop runs on the length
    // of them alone, so me must be as long: both hold 224,000 samples.
    for (size_t at = 0; at < them.size(); at += 1600) {
        rig.transcriber->feed(
            std::vector<float>(them.begin() + std::ptrdiff_t(at),
                               them.begin() + std::ptrdiff_t(std::min(at + 1600, them.size()))),
            MeetingTrack::them);
        rig.transcriber->feed(
            std::vector<float>(me.begin() + std::ptrdiff_t(at),
                               me.begin() + std::ptrdiff_t(std::min(at + 1600, me.size()))),
            MeetingTrack::me);
    }
    const MeetingTranscription result = TestAwait::run(rig.transcriber->finish());
    ASSERT_EQ(result.segments.size(), 4);
    ASSERT_EQ(result.echoChanges.size(), 2);
    const MeetingSegmentRecord &echo = result.echoChanges[0];
    EXPECT_EQ(echo.track, MeetingTrack::me);
    EXPECT_TRUE(echo.isEcho);
    EXPECT_EQ(echo.text, "alfa beta gamma delta");
    // The nine words of C lose the four that B also says, leaving five; the segment is shortened,
    // not flagged as echo.
    const MeetingSegmentRecord &trimmed = result.echoChanges[1];
    EXPECT_FALSE(trimmed.isEcho);
    EXPECT_EQ(trimmed.text, "and I agree with it");
    EXPECT_EQ(trimmed.words.size(), 5);
    // The result carries the changes, sorted by start.
    for (qsizetype i = 1; i < result.segments.size(); ++i)
        EXPECT_LE(result.segments[i - 1].start, result.segments[i].start);
    for (const MeetingSegmentRecord &s : result.segments) {
        if (s.id == echo.id) {
            EXPECT_TRUE(s.isEcho);
        }
        if (s.id == trimmed.id) {
            EXPECT_EQ(s.text, trimmed.text);
        }
    }
}

TEST(MeetingTranscriberTest, ALateBufferOfTheOldSessionMovesTheTimelineBack)
{
    Rig rig;
    TestAwait::run(rig.transcriber->start());
    MeetingTrackFeed feed(MeetingTrack::them, nullptr, rig.transcriber, 1000);
    feed.deliver(toneOf(300, second), 0, 1001);
    feed.deliver(silence(second), 1, 1003);       // a new run: 1 s of silence first
    feed.deliver(silence(second / 2), 0, 1001.5); // late, of the old run: no silence
    // The next block of the new run starts 1.5 s after that late one ended.
    feed.deliver(toneOf(500, 2 * second), 1, 1005);
    feed.deliver(silence(second), 1, 1006);
    EXPECT_EQ(feed.delivered(), 16000 + 16000 + 16000 + 8000 + 24000 + 32000 + 16000);
    const MeetingTranscription result = TestAwait::run(rig.transcriber->finish());
    ASSERT_EQ(result.segments.size(), 2);
    const MeetingSegmentRecord &later = result.segments.last();
    EXPECT_EQ(later.text, "the plan is fine for everyone here today");
    ASSERT_FALSE(later.words.isEmpty());
    // The position follows the samples delivered: 80,000 come before this tone, which makes 5.0 s,
    // though by the clock its buffer began 3 s after the start.
    EXPECT_NEAR(later.words.first().start, 5.0, 0.01);
}

namespace {

// Utterances of tone, each followed by 1 s of silence.
std::vector<float> utterances(std::initializer_list<double> pitches)
{
    std::vector<float> out;
    for (const double pitch : pitches) {
        const std::vector<float> tone = toneOf(pitch, size_t(2 * second));
        out.insert(out.end(), tone.begin(), tone.end());
        out.insert(out.end(), size_t(second), 0.0f);
    }
    return out;
}

struct HeldRig : Rig
{
    int chunksFed = 0;

    HeldRig()
    {
        engine->phrases[1100] = "one one";
        engine->phrases[1400] = "four four four";
        engine->phrases[1700] = "seven";
        // From here a pass does not end until release(), and utterances that close meanwhile have
        // to wait.
        engine->held = true;
        TestAwait::run(transcriber->start());
    }

    // Feeds whole chunks and waits until the detector has seen all of them.
    void feedChunks(const std::vector<float> &samples, MeetingTrack track)
    {
        // The division drops a remainder, yet those samples would stay with the track and could
        // complete a chunk later, which would upset the count; so the input must be whole chunks.
        chunksFed += int(samples.size() / 4096);
        transcriber->feed(samples, track);
        // An empty backlog would not do as the condition: waiting utterances count towards it, so
        // it stays above zero while the engine is held.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return detector->chunks == chunksFed; }, 30000));
    }
};

std::vector<float> wholeChunks(std::vector<float> samples)
{
    // Rounds up to a multiple of 4096: one utterance of 48,000 samples becomes 12 chunks, or
    // 49,152. Exact multiples stay as they are.
    samples.resize((samples.size() + 4095) / 4096 * 4096, 0.0f);
    return samples;
}

} // namespace

TEST(MeetingTranscriberTest, WaitingUtterancesOfATrackShareOnePassInOrderAndTracksTakeTurns)
{
    HeldRig rig;
    rig.feedChunks(wholeChunks(utterances({300})), MeetingTrack::me);
    // Without this wait the utterances fed next might be packed into the first pass.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rig.engine->finals.size() == 1; }, 30000));
    // While that pass runs, both tracks' next utterances wait.
    rig.feedChunks(wholeChunks(utterances({500, 800})), MeetingTrack::me);
    rig.feedChunks(wholeChunks(utterances({1100, 1400, 1700})), MeetingTrack::them);
    EXPECT_EQ(rig.engine->finals.size(), 1u);
    EXPECT_GT(rig.transcriber->backlog(MeetingTrack::them), 6 * second);
    rig.engine->release();
    const MeetingTranscription result = TestAwait::run(rig.transcriber->finish());

    // The first pass went to me, so them comes next with its three utterances in one pass, then me
    // with its two.
    EXPECT_EQ(rig.engine->passes,
              (std::vector<QStringList>{{"alfa beta gamma delta"},
                                        {"one one", "four four four", "seven"},
                                        {"the plan is fine for everyone here today",
                                         "the plan is fine and I agree with it"}}));
    ASSERT_EQ(result.segments.size(), 6);
    const struct
    {
        MeetingTrack track;
        const char *text;
        double start; // the tone's first sample, on the meeting clock
    } expected[] = {
        {MeetingTrack::them, "one one", 0},
        {MeetingTrack::me, "alfa beta gamma delta", 0},
        {MeetingTrack::them, "four four four", 3},
        {MeetingTrack::me, "the plan is fine for everyone here today", 4096.0 * 12 / second},
        {MeetingTrack::them, "seven", 6},
        {MeetingTrack::me, "the plan is fine and I agree with it", 4096.0 * 12 / second + 3},
    };
    std::vector<MeetingSegmentRecord> sorted(result.segments.begin(), result.segments.end());
    // Ties need a rule. The last two tones begin at samples 96,000 and 97,152, both in the chunk
    // from 94,208, so with the pre-roll taken off both segments start at 90,208 / 16,000 s.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.start < b.start ||
               (a.start == b.start && a.track == MeetingTrack::them && b.track == MeetingTrack::me);
    });
    for (size_t i = 0; i < sorted.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        const MeetingSegmentRecord &segment = sorted[i];
        EXPECT_EQ(segment.track, expected[i].track);
        EXPECT_EQ(segment.text, expected[i].text);
        ASSERT_FALSE(segment.words.isEmpty());
        // Timing is checked through the words, because the segment start includes the pre-roll and
        // times from a packed pass have to be mapped back to the meeting clock. The padded first
        // feed puts the second tone of me at 49,152 / 16,000 = 3.072 s, which the tolerance tells
        // apart from 3.0.
        EXPECT_NEAR(segment.words.first().start, expected[i].start, 0.01);
        EXPECT_NEAR(segment.words.last().end, expected[i].start + 2, 0.01);
        EXPECT_LE(segment.words.last().end, segment.end);
        EXPECT_GE(segment.words.first().start, segment.start);
    }
    EXPECT_EQ(rig.saved.size(), 6);
}

TEST(MeetingTranscriberTest, WithoutPackingEveryWaitingUtteranceHasAPassOfItsOwn)
{
    HeldRig rig;
    rig.transcriber->setPacking(false);
    rig.feedChunks(wholeChunks(utterances({300})), MeetingTrack::me);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rig.engine->finals.size() == 1; }, 30000));
    rig.feedChunks(wholeChunks(utterances({500, 800})), MeetingTrack::me);
    rig.feedChunks(wholeChunks(utterances({1100, 1400})), MeetingTrack::them);
    rig.engine->release();
    const MeetingTranscription result = TestAwait::run(rig.transcriber->finish());

    // The tracks still alternate, now by one utterance a turn; me has three against two and so
    // also gets the last pass.
    EXPECT_EQ(rig.engine->passes,
              (std::vector<QStringList>{{"alfa beta gamma delta"},
                                        {"one one"},
                                        {"the plan is fine for everyone here today"},
                                        {"four four four"},
                                        {"the plan is fine and I agree with it"}}));
    EXPECT_EQ(result.segments.size(), 5);
}

TEST(MeetingTranscriberTest, NoPreviewOfATrackWhoseUtterancesWait)
{
    HeldRig rig;
    rig.feedChunks(wholeChunks(utterances({300})), MeetingTrack::me);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rig.engine->finals.size() == 1; }, 30000));
    // A long utterance on each track, chunk by chunk: partials fall due
    // every 4 chunks; only "them", which has nothing waiting, is previewed.
    for (int i = 0; i < 12; ++i) {
        rig.feedChunks(toneOf(500, 4096), MeetingTrack::me);
        rig.feedChunks(toneOf(800, 4096), MeetingTrack::them);
    }
    // Three previews, not six: the pass of me is still held, so its own partials due at 4, 8 and
    // 12 chunks are passed over.
    EXPECT_EQ(rig.engine->previews, (std::vector<size_t>{4 * 4096, 8 * 4096, 12 * 4096}));
    rig.engine->release();
    TestAwait::run(rig.transcriber->finish());
}

TEST(MeetingTranscriberTest, AStopWhileUtterancesWaitStoresEveryOne)
{
    HeldRig rig;
    rig.feedChunks(wholeChunks(utterances({300})), MeetingTrack::me);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rig.engine->finals.size() == 1; }, 30000));
    rig.feedChunks(wholeChunks(utterances({500, 800, 1100})), MeetingTrack::me);
    rig.feedChunks(wholeChunks(utterances({1400, 1700})), MeetingTrack::them);
    // The last utterance of "them" is still open at the stop.
    rig.transcriber->feed(toneOf(300, size_t(second)), MeetingTrack::them);
    // The task starts at once, so finish() meets a pass that is still held; releasing before this
    // call could let the queue drain first.
    QCoro::Task<MeetingTranscription> finishing = rig.transcriber->finish();
    rig.engine->release();
    const MeetingTranscription result = TestAwait::run(std::move(finishing));

    QStringList texts;
    for (const MeetingSegmentRecord &segment : result.segments)
        texts.append(segment.text);
    texts.sort();
    // One, three, two and the open one make seven; the pitch 300 occurs twice, so its phrase does
    // too. The texts are sorted because the order of the passes does not matter here.
    EXPECT_EQ(texts,
              (QStringList{"alfa beta gamma delta", "alfa beta gamma delta", "four four four",
                           "one one", "seven", "the plan is fine and I agree with it",
                           "the plan is fine for everyone here today"}));
    EXPECT_EQ(rig.saved.size(), 7);
    EXPECT_LT(rig.engine->finals.size(), 7u); // the waiting ones were packed
    EXPECT_EQ(rig.transcriber->backlog(MeetingTrack::me), 0);
    EXPECT_EQ(rig.transcriber->backlog(MeetingTrack::them), 0);
}
