// Which passes encode a take's own frames alone.
#include "Transcription/TakeFrames.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

class TakeFramesTest : public ::testing::Test
{
protected:
    // The environment belongs to the whole process, so a value forced by one test would still be
    // set in the next; there "window" or "audio" would decide checks that expect the length to
    // decide.
    void TearDown() override { qunsetenv("VELMORA_WHISPER_TAKE_FRAMES"); }
};

} // namespace

TEST_F(TakeFramesTest, TheMeetingsPassesKeepTheWholeWindowWhateverIsForced)
{
    for (const char *forced : {"", "audio", "window"}) {
        SCOPED_TRACE(forced);
        qputenv("VELMORA_WHISPER_TAKE_FRAMES", forced);
        for (const double seconds : {0.5, 5.0, 29.0})
            EXPECT_FALSE(TakeFrames::audioOnly(TakeFrames::Pass::meeting, seconds));
    }
}

TEST_F(TakeFramesTest, DictationAndPreviewsFollowTheLengthUnlessForced)
{
    for (const TakeFrames::Pass pass : {TakeFrames::Pass::dictation, TakeFrames::Pass::preview}) {
        SCOPED_TRACE(static_cast<int>(pass));
        qputenv("VELMORA_WHISPER_TAKE_FRAMES", "audio");
        EXPECT_TRUE(TakeFrames::audioOnly(pass, 29.0));
        qputenv("VELMORA_WHISPER_TAKE_FRAMES", "window");
        EXPECT_FALSE(TakeFrames::audioOnly(pass, 0.5));
        qunsetenv("VELMORA_WHISPER_TAKE_FRAMES");
        // The limit is inclusive: a take of exactly longestAudioOnly is encoded by its own frames,
        // one 0.1 s longer gets the window. The variable has to be unset first, or "window" would
        // still decide both.
        EXPECT_TRUE(TakeFrames::audioOnly(pass, TakeFrames::longestAudioOnly));
        EXPECT_FALSE(TakeFrames::audioOnly(pass, TakeFrames::longestAudioOnly + 0.1));
    }
}
