/*
 * Checks how several finished utterances share one stretch of audio and get their words back.
 * `fitting` counts how many utterances from the front of a queue go into one window, `pack` joins
 * their samples with silence and records where each landed as a span, and `split` uses those spans
 * to give the timed words back. The spans are the link between the steps: they count samples of
 * the packed audio, while the words returned by `split` are on their own utterance's clock.
 */
#include "Meetings/PackedPass.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t secondOfAudio = 16000;

// The samples all hold `value`, so a test can tell from one sample which utterance it came from;
// silence reads as 0.
UtteranceSegmenter::Final finalOf(int64_t start, int64_t length, float value)
{
    UtteranceSegmenter::Final final;
    final.start = start;
    final.samples.assign(size_t(length), value);
    return final;
}

} // namespace

TEST(PackedPassTest, AsManyWholeUtterancesAsFitTheWindowWithTheirGaps)
{
    const struct
    {
        const char *name;
        std::vector<double> seconds;
        // The gaps count too. At 0.5 s a gap, 10 + 10 + 9 s comes to exactly 30 s and fits, while
        // 9.1 s comes to 30.1 s and leaves two. A 31 s utterance still counts as one, since a
        // count of 0 would leave it waiting at the front.
        size_t fitting;
    } cases[] = {
        {"three filling the window exactly", {10, 10, 9}, 3},
        {"the third would cross the window", {10, 10, 9.1}, 2},
        {"two of the longest", {14, 14, 1.5}, 2},
        {"one alone", {4}, 1},
        {"one longer than the window still goes", {31, 1}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<UtteranceSegmenter::Final> waiting;
        for (const double length : c.seconds)
            waiting.push_back(finalOf(0, int64_t(length * secondOfAudio), 1));
        EXPECT_EQ(PackedPass::fitting(waiting), c.fitting);
    }
}

TEST(PackedPassTest, PackKeepsTheOrderWithSilenceBetween)
{
    // The original starts of 5 s and 9 s must not show in the layout, whose spans count from 0.
    const PackedPass::Layout layout =
        PackedPass::pack({finalOf(5 * secondOfAudio, 100, 1), finalOf(9 * secondOfAudio, 50, 2)});
    ASSERT_EQ(layout.spans.size(), 2u);
    EXPECT_EQ(layout.spans[0], (PackedPass::Span{0, 100}));
    EXPECT_EQ(layout.spans[1], (PackedPass::Span{100 + PackedPass::gapSamples, 50}));
    ASSERT_EQ(layout.samples.size(), size_t(150 + PackedPass::gapSamples));
    // Both edges of the gap are checked: 99 is the last sample of the first utterance, 100 the
    // first of silence.
    EXPECT_EQ(layout.samples[99], 1.0f);
    EXPECT_EQ(layout.samples[100], 0.0f);
    EXPECT_EQ(layout.samples[size_t(99 + PackedPass::gapSamples)], 0.0f);
    EXPECT_EQ(layout.samples[size_t(100 + PackedPass::gapSamples)], 2.0f);
}

TEST(PackedPassTest, WordsGoToTheirUtteranceByTheirTimes)
{
    // Utterances of 2 s, 2 s, 1 s and 2.5 s with the gaps of 0.5 s: at
    // 0–2, 2.5–4.5, 5–6 and 6.5–9 s of the packed audio.
    const std::vector<PackedPass::Span> spans = {{0, 2 * secondOfAudio},
                                                 {5 * secondOfAudio / 2, 2 * secondOfAudio},
                                                 {5 * secondOfAudio, secondOfAudio},
                                                 {13 * secondOfAudio / 2, 5 * secondOfAudio / 2}};
    const struct
    {
        const char *name;
        double start, end;
        size_t utterance;
        // The span's start is subtracted and the result held between 0 and the span's length:
        // 8.8–9.6 s less 6.5 s is 2.3–3.1 s, cut to 2.5 s.
        double ownStart, ownEnd; // on the utterance's own clock
    } cases[] = {
        {"inside the first", 0.5, 0.9, 0, 0.5, 0.9},
        {"on the first's end", 1.9, 2.1, 0, 1.9, 2.0},
        {"in the gap, nearer the first", 2.02, 2.1, 0, 2.0, 2.0},
        {"in the gap, nearer the secondOfAudio", 2.3, 2.45, 1, 0.0, 0.0},
        {"across the secondOfAudio's start", 2.4, 2.8, 1, 0.0, 0.3},
        {"inside the secondOfAudio", 3.0, 3.5, 1, 0.5, 1.0},
        {"the last one's, running past the audio", 8.8, 9.6, 3, 2.3, 2.5},
        {"after the last, clamped into it", 9.7, 9.9, 3, 2.5, 2.5},
    };
    QList<MeetingWord> words;
    for (const auto &c : cases)
        words.append({QString::fromLatin1(c.name), c.start, c.end});

    const std::vector<QList<MeetingWord>> shares = PackedPass::split(words, spans);
    ASSERT_EQ(shares.size(), spans.size());
    EXPECT_TRUE(shares[2].isEmpty()); // the 1 s utterance has no words
    std::vector<qsizetype> next(spans.size(), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MeetingWord> &share = shares[c.utterance];
        const qsizetype at = next[c.utterance]++;
        ASSERT_LT(at, share.size());
        EXPECT_EQ(share[at].text, QString::fromLatin1(c.name)); // and in order
        EXPECT_NEAR(share[at].start, c.ownStart, 1e-9);
        EXPECT_NEAR(share[at].end, c.ownEnd, 1e-9);
    }
    // Catches a word given to an utterance beyond those the cases expect.
    for (size_t i = 0; i < spans.size(); ++i)
        EXPECT_EQ(next[i], shares[i].size());
    EXPECT_EQ(PackedPass::text(shares[1]), "in the gap, nearer the secondOfAudio across the "
                                           "secondOfAudio's start inside the secondOfAudio");
}
