/*
 * Checks the scripted recorder demo against a fake clock, so no test waits in real time. Once
 * start() has been called, the driver feeds phase, elapsed time and words into a RecorderModel as
 * the clock advances. The sample controls act on the same model and share the level source with
 * the driver, which is how a pause reaches the time, the words and the level together.
 */
#include "UI/Recorder/RecorderDemo.h"
#include "Enhancement/BuiltInAIModes.h"
#include "UI/FakePanelTimers.h"
#include "UI/Recorder/RecorderModel.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Declaration order matters: the model refers to *level and the controls are built from both, so
// level comes before model and model before controls.
struct Fixture
{
    std::shared_ptr<FakePanelTimers> clock = std::make_shared<FakePanelTimers>();
    std::shared_ptr<RecorderDemoLevelSource> level = std::make_shared<RecorderDemoLevelSource>();
    RecorderModel model{*level};
    std::shared_ptr<RecorderDemoControls> controls =
        std::make_shared<RecorderDemoControls>(model, level);

    explicit Fixture(bool withControls = true)
    {
        if (withControls)
            model.setControls(controls);
    }
    // Declare the result after the fixture, as the tests do, so that it is destroyed before the
    // model it drives.
    std::unique_ptr<RecorderDemoDriver> driver(WidgetDebugState state, double start, qint64 words)
    {
        return std::make_unique<RecorderDemoDriver>(model, level, state, start, words, clock);
    }
    int words() const
    {
        // Splitting an empty string yields one empty part, which would count as a word, so empty
        // text is handled apart.
        return model.partialText().isEmpty()
                   ? 0
                   : int(model.partialText().split(QLatin1Char(' ')).size());
    }
};

} // namespace

TEST(RecorderDemoTest, TheSentenceGrowsAWordEveryFourthTick)
{
    Fixture f;
    EXPECT_EQ(RecorderDemoDriver::sampleWords().size(), 16);
    auto driver = f.driver(WidgetDebugState::recording, 0, 0);
    driver->start();
    EXPECT_EQ(f.model.phase(), DictationPhase::recording);
    EXPECT_EQ(f.words(), 0);
    struct Tick
    {
        int ticks;
        int words;
    };
    int done = 0;
    // The ticks are totals since the start, so each pass advances by the difference: from 8 to 63
    // it moves 55 ticks, or 5.5 s, and finds 63 / 4 = 15 whole words. The row at 80 shows the
    // count staying at 16 once the sentence is complete.
    for (const Tick t : {Tick{3, 0}, Tick{4, 1}, Tick{7, 1}, Tick{8, 2}, Tick{63, 15}, Tick{64, 16},
                         Tick{80, 16}}) {
        f.clock->advance((t.ticks - done) * 0.1);
        done = t.ticks;
        EXPECT_EQ(f.words(), t.words) << t.ticks;
    }
    EXPECT_NEAR(f.model.elapsed(), 80 * 0.1, 1e-6) << "the clock keeps running";
}

TEST(RecorderDemoTest, PrefilledWordsAreClampedToTheSentence)
{
    for (const auto &[prefilled, expected] : {std::pair<qint64, int>{-4, 0},
                                              {5, 5},
                                              {16, 16},
                                              {std::numeric_limits<qint64>::max(), 16}}) {
        Fixture f;
        auto driver = f.driver(WidgetDebugState::recording, 15.6, prefilled);
        driver->start();
        EXPECT_EQ(f.words(), expected) << prefilled;
        EXPECT_EQ(f.model.elapsed(), 15.6);
    }
}

TEST(RecorderDemoTest, PauseFreezesTimeWordsAndLevel)
{
    Fixture f;
    auto driver = f.driver(WidgetDebugState::recording, 0, 0);
    driver->start();
    // 0.85 s falls between the eighth and ninth tick, so the pause comes with two words out and
    // not on a tick boundary.
    f.clock->advance(0.85);
    f.controls->togglePause();
    EXPECT_EQ(f.model.phase(), DictationPhase::paused);
    const double elapsed = f.model.elapsed();
    const int words = f.words();
    f.clock->advance(5);
    EXPECT_EQ(f.model.elapsed(), elapsed);
    EXPECT_EQ(f.words(), words);
    for (const double now : {0.0, 1.234, 99.9})
        EXPECT_EQ(f.level->read(now), 0.0f);
    f.controls->togglePause();
    f.clock->advance(0.1);
    EXPECT_GT(f.model.elapsed(), elapsed);
}

TEST(RecorderDemoTest, TheStillScriptsAndTheirMode)
{
    Fixture f;
    auto transcribing = f.driver(WidgetDebugState::transcribing, 15.6, 99);
    transcribing->start();
    EXPECT_EQ(f.model.phase(), DictationPhase::transcribing);
    // The transcribing script has its own elapsed time and no text: the 15.6 and 99 passed in do
    // not show.
    EXPECT_EQ(f.model.elapsed(), 18);
    EXPECT_TRUE(f.model.partialText().isEmpty());
    f.controls->togglePause();
    EXPECT_EQ(f.model.phase(), DictationPhase::transcribing);

    auto enhancing = f.driver(WidgetDebugState::enhancing, 0, 0);
    enhancing->start();
    EXPECT_EQ(f.model.statusText(),
              QStringLiteral("Poprawiam z AI · ") + BuiltInAIModes::organize().name);

    // The controls object still exists here but is not attached to the model, so there is no mode
    // name to append.
    Fixture bare(false);
    auto alone = bare.driver(WidgetDebugState::enhancing, 0, 0);
    alone->start();
    EXPECT_EQ(bare.model.phase(), DictationPhase::enhancing);
    EXPECT_EQ(bare.model.statusText(), QStringLiteral("Poprawiam z AI"));
}

TEST(RecorderDemoTest, TheSampleControls)
{
    Fixture f;
    EXPECT_EQ(f.controls->microphones().first().name, QStringLiteral("Mikrofon wbudowany"));
    f.controls->selectMicrophone(QStringLiteral("nie-ma"));
    EXPECT_EQ(f.controls->currentMicrophoneName(), QStringLiteral("Mikrofon wbudowany"));
    f.controls->selectMicrophone(QStringLiteral("demo-usb"));
    EXPECT_EQ(f.controls->currentMicrophoneName(), QStringLiteral("Shure MV7"));
    // Switching AI off first gives the next check its meaning: an unknown id must leave it off,
    // while a known one turns it on.
    f.controls->selectAIMode(std::nullopt);
    EXPECT_FALSE(f.controls->aiEnabled());
    f.controls->selectAIMode(QUuid::createUuid());
    EXPECT_FALSE(f.controls->aiEnabled()) << "an unknown mode changes nothing";
    f.controls->selectAIMode(BuiltInAIModes::emailID());
    EXPECT_TRUE(f.controls->aiEnabled());
    EXPECT_EQ(f.controls->activeAIMode().id, BuiltInAIModes::emailID());
}

TEST(RecorderDemoTest, TheLevelLooksLikeSpeechWithQuietStretches)
{
    RecorderDemoLevelSource level;
    int quiet = 0;
    const int samples = 3400;
    for (int i = 0; i < samples; ++i) {
        const float value = level.read(i * 0.001);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
        if (value <= 0.06f)
            ++quiet;
    }
    // About 31.5 % of each 3.4 s cycle is quiet; speech rarely dips as low.
    EXPECT_GT(quiet, samples * 0.25);
    // The 3400 samples, 1 ms apart, span one full cycle, so about 1071 should be quiet; the limits
    // are 850 and 1530.
    EXPECT_LT(quiet, samples * 0.45);
}
