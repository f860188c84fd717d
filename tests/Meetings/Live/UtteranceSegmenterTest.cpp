/*
 * Checks how a stream of chunks with speech-start and speech-end flags becomes utterances. While
 * idle, `push` keeps just the latest samples as pre-roll; a start flag opens an utterance that
 * begins with them. From then on it gives partials of the growing utterance, and finals when
 * speech ends or the utterance reaches its maximum length. `flush` closes whatever is still open.
 * Positions are absolute sample numbers from the start of the stream.
 */
#include "Meetings/UtteranceSegmenter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr size_t chunkSize = 4096;

// A tone whose loudness follows `gain`.
std::vector<float> tone(size_t count, int64_t offset, float gain = 0.5f)
{
    // The phase follows the absolute position, so consecutive chunks join without a jump and a
    // sample's value can be worked out from its position.
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = gain * std::sin(0.05f * float(offset + int64_t(i)));
    return out;
}

// Null when the output is a partial, which lets the tests use it as a check and as access.
const UtteranceSegmenter::Final *asFinal(const UtteranceSegmenter::Output &o)
{
    return std::get_if<UtteranceSegmenter::Final>(&o);
}
const UtteranceSegmenter::Partial *asPartial(const UtteranceSegmenter::Output &o)
{
    return std::get_if<UtteranceSegmenter::Partial>(&o);
}

} // namespace

TEST(UtteranceSegmenterTest, IdleChunksOnlyKeepThePreRoll)
{
    UtteranceSegmenter segmenter;
    for (int i = 0; i < 3; ++i) {
        // speechEnded while idle is ignored
        EXPECT_TRUE(segmenter.push(tone(chunkSize, i * 4096), false, i == 1).empty());
    }
    EXPECT_FALSE(segmenter.inUtterance());
    ASSERT_EQ(segmenter.preRoll().size(), 4000u);
    // Three chunks are 12288 samples, so the latest 4000 begin at 8288.
    EXPECT_EQ(segmenter.preRoll().front(), tone(1, 3 * 4096 - 4000)[0]);
    EXPECT_TRUE(segmenter.flush().empty());
}

TEST(UtteranceSegmenterTest, StartsAndEndsOnChunkBoundaries)
{
    const struct
    {
        const char *name;
        int64_t preRoll;
        int startChunk; // speech starts (and, with endsAtOnce, ends) in this chunk
        bool endsAtOnce;
        // The start reaches back over the pre-roll: chunk 2 begins at 8192, less 4000 is 4192. In
        // chunk 0 there is nothing to reach back to, so it stays 0.
        int64_t expectStart;
        size_t expectFinal; // 0: nothing
    } cases[] = {
        {"third chunk", 4000, 2, false, 8192 - 4000, 0},
        {"start and end in one chunk with pre-roll", 4000, 2, true, 4192, 4000 + 4096},
        {"first chunk alone is too short", 4000, 0, true, 0, 0},
        {"no pre-roll starts at the chunk", 0, 2, false, 8192, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UtteranceSegmenter::Config config;
        config.preRollSamples = c.preRoll;
        UtteranceSegmenter segmenter(config);
        std::vector<UtteranceSegmenter::Output> outputs;
        for (int i = 0; i <= c.startChunk; ++i) {
            const bool starts = i == c.startChunk;
            // Overwritten on each turn, so the checks below see what the last push returned.
            outputs = segmenter.push(tone(chunkSize, i * 4096), starts, starts && c.endsAtOnce);
        }
        if (c.expectFinal) {
            ASSERT_EQ(outputs.size(), 1u);
            ASSERT_TRUE(asFinal(outputs[0]));
            EXPECT_EQ(asFinal(outputs[0])->start, c.expectStart);
            EXPECT_EQ(asFinal(outputs[0])->samples.size(), c.expectFinal);
            EXPECT_FALSE(segmenter.inUtterance());
        } else if (c.endsAtOnce) {
            // 4096 samples without pre-roll are under the minimum, so the utterance is dropped,
            // yet the segmenter must still return to idle.
            EXPECT_TRUE(outputs.empty());
            EXPECT_FALSE(segmenter.inUtterance());
        } else {
            EXPECT_TRUE(outputs.empty());
            EXPECT_TRUE(segmenter.inUtterance());
            EXPECT_EQ(segmenter.utteranceStart(), c.expectStart);
            EXPECT_EQ(segmenter.utterance().size(), size_t(c.preRoll) + chunkSize);
        }
    }
}

TEST(UtteranceSegmenterTest, PartialsEverySecondCarryTheWholeUtterance)
{
    UtteranceSegmenter segmenter;
    std::vector<size_t> partialSizes;
    for (int i = 0; i < 12; ++i) {
        for (const auto &o : segmenter.push(tone(chunkSize, i * 4096), i == 0, false)) {
            ASSERT_TRUE(asPartial(o));
            // The start stays put while the sizes grow: a partial replaces the one before it and
            // is not an addition to it.
            EXPECT_EQ(asPartial(o)->start, 0);
            partialSizes.push_back(asPartial(o)->samples.size());
        }
    }
    // 4 chunks = 16,384 ≥ 16,000, then every further 4 chunks (16,384 more).
    EXPECT_EQ(partialSizes, (std::vector<size_t>{16384, 32768, 49152}));
}

TEST(UtteranceSegmenterTest, LongSpeechIsCutNearTheMaximum)
{
    const struct
    {
        const char *name;
        bool silentInput;
    } cases[] = {{"digital silence cuts at exactly the maximum", true},
                 {"speech cuts at its quietest moment", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UtteranceSegmenter segmenter;
        std::vector<UtteranceSegmenter::Final> finals;
        bool partialAfterCut = false;
        int64_t position = 0;
        // A quiet dip at 13 s into each 14 s stretch when the input is speech.
        const auto chunkAt = [&](int64_t at) {
            if (c.silentInput)
                return std::vector<float>(chunkSize, 0.0f);
            std::vector<float> out = tone(chunkSize, at);
            for (size_t i = 0; i < chunkSize; ++i) {
                // Counted from the start of the stream, not from the last cut, so the dips lie at
                // 208000 and 432000.
                const int64_t inPiece = (at + int64_t(i)) % 224000;
                if (inPiece >= 208000 && inPiece < 208600)
                    out[i] *= 0.01f;
            }
            return out;
        };
        // 130 chunks are 532480 samples, enough for the two cuts at 224000 and 448000 that silence
        // gives. The start flag comes once, so the segmenter must open the next utterance by
        // itself after a cut.
        for (int i = 0; i < 130; ++i) {
            const auto outputs = segmenter.push(chunkAt(position), i == 0, false);
            position += chunkSize;
            bool cutHere = false;
            for (const auto &o : outputs) {
                if (const auto *f = asFinal(o)) {
                    finals.push_back(*f);
                    cutHere = true;
                } else if (cutHere) {
                    partialAfterCut = true;
                }
            }
        }
        ASSERT_GE(finals.size(), 2u);
        int64_t expectedStart = 0;
        for (const auto &f : finals) {
            // A gap or an overlap at a cut would lose samples or repeat them.
            EXPECT_EQ(f.start, expectedStart); // contiguous
            EXPECT_GE(f.samples.size(), 192000u);
            EXPECT_LE(f.samples.size(), 224000u);
            if (c.silentInput) {
                EXPECT_EQ(f.samples.size(), 224000u);
            }
            expectedStart += int64_t(f.samples.size());
        }
        if (!c.silentInput) {
            // The quiet dip of the first piece ends at 208,600; the window of
            // 480 samples ending on the grid inside it wins.
            EXPECT_GT(finals[0].samples.size(), 208000u);
            EXPECT_LE(finals[0].samples.size(), 208600u);
            // The push that passes 224000 samples ends at 225280. A cut at 208600 or before leaves
            // at least 16680 samples for the next utterance, over the 16000 a partial needs, so
            // one follows in the same push. Silence leaves 1280, too few.
            EXPECT_TRUE(partialAfterCut);
        }
    }
}

TEST(UtteranceSegmenterTest, ClosingDropsShortUtterances)
{
    const struct
    {
        size_t length;
        // The minimum is 6400 samples, and that length itself is kept.
        bool kept;
    } cases[] = {{10000, true}, {5000, false}, {6400, true}, {6399, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        UtteranceSegmenter::Config config;
        // Without pre-roll the utterance is exactly as long as what is pushed.
        config.preRollSamples = 0;
        UtteranceSegmenter segmenter(config);
        EXPECT_TRUE(segmenter.push(tone(c.length, 0), true, false).empty());
        const auto flushed = segmenter.flush();
        EXPECT_EQ(flushed.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(asFinal(flushed[0])->samples.size(), c.length);
        }
        EXPECT_FALSE(segmenter.inUtterance());
        // The first flush has emptied the segmenter, so the utterance cannot come out twice.
        EXPECT_TRUE(segmenter.flush().empty());

        // Ending by the speech-end flag drops the same way.
        UtteranceSegmenter ending(config);
        EXPECT_EQ(ending.push(tone(c.length, 0), true, true).size(), c.kept ? 1u : 0u);
    }
}
