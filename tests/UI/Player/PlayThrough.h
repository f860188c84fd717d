#pragma once

// Playback through the real player on the test sound server, as the pages
// that embed it are tested: the sound is recorded back from the null sink.

#include "Meetings/MeetingTime.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Main/Player/AudioPlayerModel.h"
#include "UI/Main/Player/AudioPlayerView.h"

#include <QAbstractButton>
#include <QTest>

#include "support/SinkRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

namespace PlayThrough {

inline bool haveSoundServer()
{
    return qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES");
}

// Qt Multimedia's sound engine can abort at static destruction: a program
// that played ends as the application's window runs do.
class ExitWithoutStaticDestruction : public ::testing::EmptyTestEventListener
{
    void OnTestProgramEnd(const ::testing::UnitTest &unit) override
    {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(unit.Passed() ? 0 : 1);
    }
};

inline void exitWithoutStaticDestruction()
{
    static const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new ExitWithoutStaticDestruction);
        return true;
    }();
    Q_UNUSED(listening);
}

// 16 kHz mono samples of a tone at half scale.
inline std::vector<float> tone(double seconds, double hz = 440)
{
    std::vector<float> samples(size_t(seconds * 16000));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * float(std::sin(2 * std::numbers::pi * hz * double(i) / 16000));
    return samples;
}

// The bar's own play button, once its file is loaded.
inline std::function<void()> pressPlay(AudioPlayerView &bar)
{
    return [&bar] {
        ASSERT_TRUE(TestSupport::waitUntil([&] { return bar.model().isLoaded(); }, 10000));
        QTest::mouseClick(bar.playButton(), Qt::LeftButton);
    };
}

// Runs `start`, which begins playback through a page, then waits until the
// bar `bar` finds has played its file to the end: the bar shows the whole
// length twice, and the sound that reached the sink lasts as long (silence
// a starved stream inserts on a loaded machine aside).
inline void expectPlaysToTheEnd(const QString &monitorFile, const std::function<void()> &start,
                                const std::function<AudioPlayerView *()> &bar)
{
    exitWithoutStaticDestruction();
    TestSupport::SinkRecorder recorder(monitorFile, 16000, 1);
    ASSERT_TRUE(recorder.waitForMore(0.2)) << "the monitor records nothing";
    start();
    AudioPlayerView *view = bar();
    ASSERT_NE(view, nullptr);
    AudioPlayerModel &model = view->model();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model.isPlaying(); }, 10000));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model.isPlaying(); }, 20000));
    EXPECT_DOUBLE_EQ(model.currentTime(), model.duration());
    const QString length = MeetingTime::clock(model.duration());
    EXPECT_EQ(view->timeLabel()->text(), length + QStringLiteral(" / ") + length);
    EXPECT_TRUE(recorder.waitForMore(0.4));
    const std::vector<float> heard = recorder.stop();
    EXPECT_NEAR(TestSupport::Tone::loudSeconds(heard, 16000), model.duration(),
                0.1 * model.duration());
}

} // namespace PlayThrough
