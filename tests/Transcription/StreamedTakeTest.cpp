// A recording take handed to the engine while it records.
#include "EngineTestSupport.h"

#include "Audio/SampleBuffer.h"
#include "Transcription/WhisperEngine.h"

#include "support/Await.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace EngineTestSupport;

namespace {

constexpr int takeBound = 300000; // a busy debug build's passes: a bound, never the time

// The real take, counting what reaches it.
class CountedTake : public Whisper::TakeFrontEnd
{
public:
    explicit CountedTake(std::shared_ptr<Whisper::TakeFrontEnd> inner)
        : inner(std::move(inner))
    {}
    void append(std::span<const float> samples) override
    {
        inner->append(samples);
        appended += samples.size();
    }
    std::shared_ptr<Whisper::TakeFrontEnd> inner;
    std::atomic<std::size_t> appended{0};
};

// The real pipeline, keeping sight of the takes it began and those its
// passes were given.
class TakeWatchingPipeline : public Whisper::Pipeline
{
public:
    explicit TakeWatchingPipeline(std::shared_ptr<Whisper::Pipeline> real)
        : m_real(std::move(real))
    {}
    std::vector<Whisper::TranscriptionResult>
    transcribe(std::span<const float> samples, const Whisper::DecodingOptions &options,
               const Whisper::EarlyStop &earlyStop) override
    {
        return transcribeTake(samples, options, earlyStop, nullptr);
    }
    std::shared_ptr<Whisper::TakeFrontEnd> beginTake() override
    {
        auto take = std::make_shared<CountedTake>(m_real->beginTake());
        began = take;
        return take;
    }
    std::vector<Whisper::TranscriptionResult>
    transcribeTake(std::span<const float> samples, const Whisper::DecodingOptions &options,
                   const Whisper::EarlyStop &earlyStop, Whisper::TakeFrontEnd *take) override
    {
        auto *counted = dynamic_cast<CountedTake *>(take);
        passTakes.push_back(counted);
        return m_real->transcribeTake(samples, options, earlyStop,
                                      counted ? counted->inner.get() : nullptr);
    }
    void unload() override { m_real->unload(); }

    std::weak_ptr<CountedTake> began;
    std::vector<const CountedTake *> passTakes; // written on the engine's thread, read after
private:
    std::shared_ptr<Whisper::Pipeline> m_real;
};

class StreamedTakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The streamed rows equal the whole audio's in F32; an 8-bit input's
        // rounding can turn a last-bit difference of a product chosen for its
        // speed into another token, so these passes keep the F32 products.
        qputenv("VELMORA_WHISPER_INT8_PRODUCTS", "none");
        WhisperEngine::deleteFiles();
        installTinyModel();
        engine = std::make_unique<WhisperEngine>(
            [this](const Whisper::PipelineConfiguration &configuration) {
                auto watching =
                    std::make_shared<TakeWatchingPipeline>(Whisper::createPipeline(configuration));
                pipeline = watching;
                return watching;
            });
    }
    void TearDown() override
    {
        engine.reset();
        WhisperEngine::deleteFiles();
        qunsetenv("VELMORA_WHISPER_INT8_PRODUCTS");
    }

    std::unique_ptr<WhisperEngine> engine;
    std::shared_ptr<TakeWatchingPipeline> pipeline;
};

} // namespace

TEST_F(StreamedTakeTest, AFedTakeGivesItsPassTheTextOfTheWholeAudio)
{
    auto buffer = std::make_shared<SampleBuffer>();
    EXPECT_FALSE(engine->prepareTake(buffer)) << "no model loaded yet";
    TestAwait::run(engine->load());

    const std::vector<float> audio = syllables(3.0);
    std::unique_ptr<QObject> feed = engine->prepareTake(buffer);
    ASSERT_TRUE(feed);
    const std::shared_ptr<CountedTake> take = pipeline->began.lock();
    ASSERT_TRUE(take);
    for (std::size_t at = 0; at < audio.size(); at += 12'345) {
        const std::size_t count = std::min<std::size_t>(12'345, audio.size() - at);
        buffer->append(audio.data() + at, count);
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return take->appended == at + count; }, takeBound));
    }
    const QString streamed =
        TestAwait::run(engine->transcribe(buffer->snapshot(), QStringLiteral("pl")));
    // Each engine's first pass: a fallback's sampling starts alike in both.
    WhisperEngine plain;
    TestAwait::run(plain.load());
    const QString whole = TestAwait::run(plain.transcribe(audio, QStringLiteral("pl")));
    EXPECT_FALSE(whole.isEmpty());
    EXPECT_EQ(streamed, whole);
    // The take went to its pass alone, not to the next.
    TestAwait::run(engine->transcribe(audio, QStringLiteral("pl")));
    EXPECT_EQ(pipeline->passTakes, (std::vector<const CountedTake *>{take.get(), nullptr}));
}

TEST_F(StreamedTakeTest, ATakeGivenUpLetsGoOfItsWork)
{
    TestAwait::run(engine->load());
    const std::vector<float> audio = syllables(2.0);
    for (const bool transcribed : {false, true}) {
        SCOPED_TRACE(transcribed ? "after its pass" : "cancelled while recording");
        auto buffer = std::make_shared<SampleBuffer>();
        std::unique_ptr<QObject> feed = engine->prepareTake(buffer);
        ASSERT_TRUE(feed);
        std::weak_ptr<CountedTake> began = pipeline->began;
        buffer->append(audio.data(), audio.size());
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                const auto take = began.lock();
                return take && take->appended == audio.size();
            },
            takeBound));
        if (transcribed)
            TestAwait::run(engine->transcribe(audio, QStringLiteral("pl")));
        feed.reset();
        // Whatever the engine still had queued for it ends too.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return began.expired(); }, takeBound));
    }
    // A take given up never reaches a later pass.
    TestAwait::run(engine->transcribe(audio, QStringLiteral("pl")));
    EXPECT_EQ(pipeline->passTakes.back(), nullptr);
}
