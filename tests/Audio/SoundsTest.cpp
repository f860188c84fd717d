/*
 * Checks the cue names and the player that sounds them. The playback test is skipped unless the
 * test services are announced; the others run without them. A missing file is staged with a
 * directory that lacks one cue, and the on/off switch is a function whose answer the test changes
 * between calls.
 */
#include "Platform/Audio/Sounds.h"

#include "AudioTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace AudioTestSupport;

namespace {

TEST(SoundCueTest, NamesRoundTrip)
{
    for (const SoundCue cue : allSoundCues)
        EXPECT_EQ(soundCueFromName(soundCueName(cue)), cue);
    EXPECT_EQ(soundCueName(SoundCue::Start), "start");
    EXPECT_EQ(soundCueName(SoundCue::Stop), "stop");
    EXPECT_EQ(soundCueName(SoundCue::Error), "error");
    // Names are matched with their case, and an unknown one gives no cue rather than a default.
    EXPECT_EQ(soundCueFromName("Start"), std::nullopt);
    EXPECT_EQ(soundCueFromName(""), std::nullopt);
}

// Global because a Qt message handler is a plain function and cannot carry state.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured.append(message);
}

TEST(SoundsTest, MissingCueIsLoggedAndSilencesOnlyItself)
{
    TestSupport::ScratchDir dir;
    for (const char *name : {"start", "stop"})
        QFile::copy(QStringLiteral(":/sounds/%1.wav").arg(name), dir.file(QString(name) + ".wav"));
    captured.clear();
    // Installed only around the constructor, so the expected message must come from there.
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    Sounds sounds([] { return true; }, dir.path());
    qInstallMessageHandler(previous);
    EXPECT_EQ(captured, QStringList{"Sound resource missing: error.wav"});
    EXPECT_TRUE(sounds.hasPlayer(SoundCue::Start));
    EXPECT_TRUE(sounds.hasPlayer(SoundCue::Stop));
    EXPECT_FALSE(sounds.hasPlayer(SoundCue::Error));
    sounds.play(SoundCue::Error); // silently skipped
}

class SoundsPlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveTestServices())
            GTEST_SKIP() << "needs scripts/with-test-services";
    }
};

TEST_F(SoundsPlaybackTest, PlaysBundledCuesOnlyWhenSoundsAreOn)
{
    bool enabled = false;
    Sounds sounds([&] { return enabled; });
    // Waited for first, so that the silence below is due to the switch and not to sounds still
    // loading.
    for (const SoundCue cue : allSoundCues)
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sounds.isReady(cue); }, 10000))
            << soundCueName(cue).toStdString();

    for (const SoundCue cue : allSoundCues)
        sounds.play(cue);
    // Gives a queued start the chance to show up before the check.
    QCoreApplication::processEvents();
    for (const SoundCue cue : allSoundCues)
        EXPECT_FALSE(sounds.isPlaying(cue));

    // The lambda holds a reference, so the same Sounds object sees the new value at its next
    // play().
    enabled = true;
    sounds.play(SoundCue::Start);
    ASSERT_TRUE(sounds.isPlaying(SoundCue::Start));
    // Started again while sounding: still one playing cue, which then ends.
    sounds.play(SoundCue::Start);
    EXPECT_TRUE(sounds.isPlaying(SoundCue::Start));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !sounds.isPlaying(SoundCue::Start); }, 10000));
}

} // namespace
