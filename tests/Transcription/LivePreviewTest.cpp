/*
 * Runs the live preview against a fake engine with scripted answers and checks when passes start,
 * which samples they see and which texts reach the listener. Each test fills a shared buffer,
 * starts the stream and waits on the engine's counters of running and ended passes. Waits on a
 * condition that stays false just let time go by, to show that no further pass comes.
 */
#include "Audio/SampleBuffer.h"
#include "FakeLocalEngine.h"
#include "Transcription/LivePreview.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Each sample's value is its index plus the start, so a test can read from the values which part
// of the buffer a pass got.
void appendRamp(SampleBuffer &buffer, std::size_t count, float from = 0)
{
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = from + static_cast<float>(i);
    }
    buffer.append(samples.data(), samples.size());
}

struct Fixture
{
    explicit Fixture(std::chrono::milliseconds tick = 100ms)
        : engine(std::make_shared<FakeLocalEngine>())
        , preview(engine, tick)
        , buffer(std::make_shared<SampleBuffer>())
    {}

    void start()
    {
        stream = preview.updates(buffer, QStringLiteral("pl"));
        // The handler captures this, so the fixture must stay where it is while the stream lives.
        QObject::connect(stream.get(), &LivePreviewStream::update,
                         [this](const QString &text) { updates.append(text); });
    }

    // Declared before the preview, whose constructor takes it: members are initialised in the
    // order of declaration.
    std::shared_ptr<FakeLocalEngine> engine;
    LivePreview preview;
    std::shared_ptr<SampleBuffer> buffer;
    std::unique_ptr<LivePreviewStream> stream;
    QStringList updates;
};

TEST(LivePreview, ticksOverNewAudioAndSkipsEmptyOrFailedPasses)
{
    Fixture f;
    f.engine->previewAnswers = {{QStringLiteral("raz")},
                                {QString()},
                                {QString(), 0ms, [] { throw std::runtime_error("decode"); }},
                                {QStringLiteral("raz dwa trzy")}};
    appendRamp(*f.buffer, 24000);
    QElapsedTimer clock;
    clock.start();
    f.start();
    EXPECT_TRUE(f.engine->previewSamples.empty()); // nothing before the first tick
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.engine->previewsEnded == 1; }));
    // Leaves 10 ms of slack below the 100 ms tick.
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_EQ(f.engine->previewSamples.at(0).size(), 24000u);
    EXPECT_EQ(f.engine->lastLanguage, QStringLiteral("pl"));

    // Fewer than 8,000 new samples: several ticks pass without a pass.
    appendRamp(*f.buffer, 7999);
    TestSupport::waitUntil([] { return false; }, 450);
    EXPECT_EQ(f.engine->previewsEnded, 1);

    appendRamp(*f.buffer, 1); // now 8,000 new
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.engine->previewsEnded == 2; }));
    // New samples add up across skipped ticks: 7,999 + 1 reach the 8,000 needed, and the pass sees
    // 24,000 + 8,000.
    EXPECT_EQ(f.engine->previewSamples.at(1).size(), 32000u);

    appendRamp(*f.buffer, 8000); // the failing pass
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.engine->previewsEnded == 3; }));
    appendRamp(*f.buffer, 8000);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.engine->previewsEnded == 4; }));
    EXPECT_EQ(f.updates, (QStringList{QStringLiteral("raz"), QStringLiteral("raz dwa trzy")}));
}

TEST(LivePreview, passSeesOnlyTheLastFifteenSeconds)
{
    Fixture f;
    appendRamp(*f.buffer, 300000);
    f.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.engine->previewsEnded == 1; }));
    const std::vector<float> &seen = f.engine->previewSamples.at(0);
    ASSERT_EQ(seen.size(), LivePreview::window);
    // 300,000 samples less the window of 240,000 leave 60,000 as the first one seen.
    EXPECT_EQ(seen.front(), 60000.0f);
    EXPECT_EQ(seen.back(), 299999.0f);
}

TEST(LivePreview, slowPassIsFollowedByOneCheckNotACatchUp)
{
    Fixture f(300ms);
    f.engine->previewAnswers = {{QStringLiteral("wolno"), 1200ms}, {QStringLiteral("szybko")}};
    appendRamp(*f.buffer, 8000);
    f.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.engine->previewsRunning == 1; }));
    // Added while the pass runs, so that the check after it finds enough new audio.
    appendRamp(*f.buffer, 8000);
    QElapsedTimer clock;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.engine->previewsEnded == 1; }));
    clock.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.engine->previewsEnded == 2; }));
    // Less than the 300 ms tick, so waiting for a whole new tick would fail here.
    EXPECT_LT(clock.elapsed(), 250); // the check right after the slow pass
    appendRamp(*f.buffer, 8000);
    TestSupport::waitUntil([] { return false; }, 120);
    EXPECT_EQ(f.engine->previewsEnded, 2); // and no burst of missed ticks after it
}

TEST(LivePreview, stoppingEndsTheProducerAndDropsTheRunningPass)
{
    Fixture f;
    f.engine->previewAnswers = {{QStringLiteral("za późno"), 300ms}};
    appendRamp(*f.buffer, 16000);
    f.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.engine->previewsRunning == 1; }));
    f.stream.reset(); // the take ended
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.engine->previewsEnded == 1; }));
    // Ample new audio: a producer still alive would start another pass within the four ticks
    // waited.
    appendRamp(*f.buffer, 50000);
    TestSupport::waitUntil([] { return false; }, 400);
    EXPECT_TRUE(f.updates.isEmpty());
    EXPECT_EQ(f.engine->previewSamples.size(), 1u);
}

} // namespace
