// The short-audio study: encoding only the 2 s blocks that hold audio.
#include "EngineTestSupport.h"

#include "Transcription/WordErrorRate.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace Whisper;

namespace {

// Runs the segments' text together with nothing between them, so two passes can be compared
// however each split its text into results and segments. No segments give an empty string.
QString joined(const std::vector<TranscriptionResult> &results)
{
    QString text;
    for (const TranscriptionResult &result : results)
        for (const Segment &segment : result.segments)
            text += segment.text;
    return text;
}

// Takes the maximum over all segments instead of the last one's end, so nothing rests on their
// order. It starts at 0, which is what a pass without segments returns.
float lastEnd(const std::vector<TranscriptionResult> &results)
{
    float end = 0;
    for (const TranscriptionResult &result : results)
        for (const Segment &segment : result.segments)
            end = std::max(end, segment.end);
    return end;
}

} // namespace

TEST(ShortAudioStudyTest, OffByDefaultWholeWindowsUnchangedShortOnesStayInTheirBlocks)
{
    EXPECT_FALSE(DecodingOptions{}.encodeAudioOnly);
    TestSupport::ScratchDir scratch;
    TinyWhisper::writeModel(scratch.file("model"), scratch.file("tokenizer.json"));
    const auto pipeline =
        createPipeline({scratch.file("model"), scratch.file("tokenizer.json"), 2});
    for (const double seconds : {5.0, 10.0, 30.0}) {
        SCOPED_TRACE(seconds);
        const std::vector<float> audio = EngineTestSupport::syllables(seconds);
        DecodingOptions full;
        full.language = QStringLiteral("pl");
        full.sampleLength = 24;
        full.temperatureFallbacks = 0; // greedy alone: both runs see the same choices
        // A whole window without timestamps is consumed at once: one window.
        full.withoutTimestamps = seconds >= 30.0;
        // A copy with one flag changed, so the two passes differ in their options only by what is
        // encoded.
        DecodingOptions audioOnly = full;
        audioOnly.encodeAudioOnly = true;
        const auto wholeWindow = pipeline->transcribe(audio, full, nullptr);
        const auto blocks = pipeline->transcribe(audio, audioOnly, nullptr);
        const QString a = joined(wholeWindow), b = joined(blocks);
        // How far the study departs from the full window, for the record.
        const double departure = WordErrorRate::compute(a, b)->percent();
        // Printed and recorded but not bounded: for the takes under 30 s the only check is where
        // the last segment ends.
        std::printf("short-audio study, %.0f s: word departure %.1f %%\n", seconds, departure);
        RecordProperty("departure_percent_" + std::to_string(static_cast<int>(seconds)),
                       std::to_string(departure));
        if (seconds >= 30.0) {
            // Fifteen whole blocks are the window itself.
            EXPECT_EQ(a, b);
        } else {
            // The limit is the length rounded up to a whole 2 s block: 5 s gives ceil(2.5) * 2 = 6
            // s, while 10 s stays 10. The extra 1e-3 leaves room for float rounding in the times.
            EXPECT_LE(lastEnd(blocks), std::ceil(seconds / 2.0) * 2.0 + 1e-3);
        }
    }
}

TEST(ShortAudioStudyTest, ATakeFedWhileRecordingGivesTheSamePassOverItsOwnBlocks)
{
    TestSupport::ScratchDir scratch;
    TinyWhisper::writeModel(scratch.file("model"), scratch.file("tokenizer.json"));
    const auto pipeline =
        createPipeline({scratch.file("model"), scratch.file("tokenizer.json"), 2});
    DecodingOptions options;
    options.language = QStringLiteral("pl");
    options.sampleLength = 24;
    options.temperatureFallbacks = 0;
    options.encodeAudioOnly = true;
    // Within one block, across blocks, and a whole window's worth.
    for (const double seconds : {1.5, 5.0, 29.9}) {
        SCOPED_TRACE(seconds);
        const std::vector<float> audio = EngineTestSupport::syllables(seconds);
        const auto whole = pipeline->transcribe(audio, options, nullptr);
        const std::shared_ptr<TakeFrontEnd> take = pipeline->beginTake();
        ASSERT_TRUE(take);
        // Half-second pieces at 16 kHz. The min shortens the last one, since subspan must not
        // reach past the end of the audio.
        for (std::size_t at = 0; at < audio.size(); at += 8'000)
            take->append(
                std::span(audio).subspan(at, std::min<std::size_t>(8'000, audio.size() - at)));
        // The whole audio goes in again beside the take, which stays owned here and is lent as a
        // raw pointer for the call.
        const auto fed = pipeline->transcribeTake(audio, options, nullptr, take.get());
        EXPECT_EQ(joined(fed), joined(whole));
        // 1.5 s may end no later than 2 s, 5 s no later than 6 s, and 29.9 s no later than 30 s.
        EXPECT_LE(lastEnd(fed), std::ceil(seconds / 2.0) * 2.0 + 1e-3);
    }
}
