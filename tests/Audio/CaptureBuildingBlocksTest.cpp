/*
 * Tests three parts of audio capture one by one, without a device: the level meter, the buffer
 * shared between a writing and a reading thread, and the conversion to the target format. The
 * meter tests pass times in by hand, so results follow from arithmetic and not from the clock.
 * Most conversion tests synthesise tones with sine() and push them through convertAll(), which
 * feeds one pipeline block after block.
 */
#include "Audio/AudioConversionPipeline.h"
#include "Audio/LevelMeter.h"
#include "Audio/SampleBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

namespace {

// --- level meter ---------------------------------------------------------------

TEST(LevelMeterTest, ScalesDecibelsAndSmooths)
{
    struct Case
    {
        const char *what;
        float db;
        float expected;
    };
    const Case cases[] = {
        {"-30 dB is half", -30, 0.5f}, {"0 dB is full", 0, 1}, {"+3 dB is full", 3, 1},
        {"-60 dB is nothing", -60, 0}, {"below -60", -90, 0},  {"not a number", NAN, 0},
        {"infinite", -INFINITY, 0},
    };
    for (const auto &c : cases) {
        // A new meter per case, since a used one would smooth from its earlier value. The scale is
        // (dB + 60) / 60 held to 0..1: -30 gives 30 / 60 = 0.5.
        LevelMeter meter;
        meter.record(c.db, 10.0);
        // The first read after a reset jumps straight to the target.
        EXPECT_FLOAT_EQ(meter.read(10.0), c.expected) << c.what;
    }
}

TEST(LevelMeterTest, ApproachesWithAnEightyMillisecondTimeConstant)
{
    LevelMeter meter;
    // This read sets the starting point, value 0 at time 5.0; without it the next read would be
    // the first and jump to 0.5.
    EXPECT_EQ(meter.read(5.0), 0.0f);
    meter.record(-30, 5.08);
    // 0.08 s is one time constant, so the gap to 0.5 shrinks to 1/e of itself: 0.5 * (1 - 0.368) =
    // 0.316.
    EXPECT_NEAR(meter.read(5.08), 0.5 * (1 - std::exp(-1.0)), 1e-5);
    const float held = meter.read(5.08);
    EXPECT_NEAR(held, 0.5 * (1 - std::exp(-1.0)), 1e-5) << "same time, no change";
}

TEST(LevelMeterTest, StaleLevelsDecayAndResetClears)
{
    LevelMeter meter;
    meter.record(0, 1.0);
    EXPECT_FLOAT_EQ(meter.read(1.0), 1);
    // This read also matters for the next one: the decay at 1.2 runs over the 0.1 s since 1.1, not
    // since the level was recorded, and gives exp(-1.25) = 0.287.
    EXPECT_FLOAT_EQ(meter.read(1.1), 1) << "still fresh";
    // Older than 0.15 s: the target is 0 and the value falls towards it.
    EXPECT_NEAR(meter.read(1.2), std::exp(-0.1 / 0.08), 1e-5);
    EXPECT_LT(meter.read(3.0), 0.001f) << "no level for two seconds";
    meter.record(0, 4.0);
    // A level kept across the reset would show as 1 below, because the first read jumps to its
    // target.
    meter.reset();
    EXPECT_EQ(meter.read(4.0), 0.0f);
}

// --- sample buffer ---------------------------------------------------------------

TEST(SampleBufferTest, AppendsAndCopies)
{
    SampleBuffer buffer(16);
    const float first[] = {1, 2, 3};
    const float second[] = {4, 5};
    buffer.append(first, 3);
    buffer.append(second, 2);
    EXPECT_EQ(buffer.count(), 5u);
    EXPECT_EQ(buffer.snapshot(), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(buffer.suffix(2), (std::vector<float>{4, 5}));
    EXPECT_EQ(buffer.suffix(99), buffer.snapshot());
    EXPECT_TRUE(SampleBuffer().suffix(3).empty());
}

TEST(SampleBufferTest, ReadersSeeWholeAppends)
{
    SampleBuffer buffer;
    std::thread writer([&] {
        const std::vector<float> block(160, 1.0f);
        for (int i = 0; i < 2000; ++i)
            buffer.append(block.data(), block.size());
    });
    // Each append adds 160 samples, so a size such as 200 would expose a half-finished one. The
    // loop ends once all 320000 have arrived.
    while (buffer.count() < 2000 * 160)
        EXPECT_EQ(buffer.snapshot().size() % 160, 0u);
    writer.join();
}

// --- conversion pipeline -----------------------------------------------------

std::vector<float> sine(int frames, double rate, double frequency, float amplitude)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] =
            amplitude * float(std::sin(2 * std::numbers::pi * frequency * i / rate));
    return samples;
}

AudioFormat planarFloat(double rate, int channels)
{
    return {rate, channels, AudioFormat::Sample::Float32, false};
}

// Feeds equally long channels block by block and joins the results. 48000 frames in blocks of 2048
// make 23 full blocks and a last one of 896.
std::vector<float> convertAll(AudioConversionPipeline &pipeline,
                              const std::vector<std::vector<float>> &channels, int chunk)
{
    std::vector<float> out;
    const int frames = int(channels[0].size());
    for (int offset = 0; offset < frames; offset += chunk) {
        std::vector<const void *> pointers;
        for (const auto &channel : channels)
            pointers.push_back(channel.data() + offset);
        const auto converted =
            pipeline.convert({pointers.data(), std::min(chunk, frames - offset)});
        EXPECT_TRUE(converted);
        if (converted)
            out.insert(out.end(), converted->begin(), converted->end());
    }
    return out;
}

TEST(AudioConversionPipelineTest, UsesTheLouderChannelOfPlanarFloat)
{
    const auto quiet = sine(48000, 48000, 300, 0.01f);
    const auto loud = sine(48000, 48000, 700, 0.5f);
    auto stereo = AudioConversionPipeline::create(planarFloat(48000, 2), AudioFormat::target());
    auto mono = AudioConversionPipeline::create(planarFloat(48000, 1), AudioFormat::target());
    ASSERT_TRUE(stereo && mono);
    EXPECT_TRUE(stereo->choosesLouderChannel());
    const auto fromStereo = convertAll(*stereo, {quiet, loud}, 2048);
    const auto fromLoud = convertAll(*mono, {loud}, 2048);
    // Exact equality needs the loud channel to win in every block; a block of the other one, or a
    // mix, would differ.
    EXPECT_EQ(fromStereo, fromLoud);
    EXPECT_NEAR(double(fromStereo.size()), 16000, 64);
}

TEST(AudioConversionPipelineTest, TiesGoToTheFirstChannel)
{
    const auto up = sine(4096, 16000, 440, 0.3f);
    std::vector<float> down(up.size());
    std::transform(up.begin(), up.end(), down.begin(), [](float s) { return -s; });
    const float *channels[] = {down.data(), up.data()};
    EXPECT_EQ(AudioConversionPipeline::louderChannel(channels, 2, 4096), 0);
    const std::vector<float> silence(4096, 0.0f);
    const float *silent[] = {silence.data(), silence.data(), silence.data()};
    EXPECT_EQ(AudioConversionPipeline::louderChannel(silent, 3, 4096), 0);

    auto pipeline = AudioConversionPipeline::create(planarFloat(16000, 2), AudioFormat::target());
    // down is up negated, so both are equally loud and only the sign tells which was taken: sample
    // 100 is 0.3 in down and -0.3 in up.
    const auto out = convertAll(*pipeline, {down, up}, 4096);
    ASSERT_FALSE(out.empty());
    // Same rate: the chosen channel passes through unchanged.
    EXPECT_NEAR(out[100], down[100], 1e-4);
}

TEST(AudioConversionPipelineTest, InterleavedOrIntegerInputIsMixedWhole)
{
    const AudioFormat formats[] = {
        {44100, 2, AudioFormat::Sample::Float32, true},
        {44100, 2, AudioFormat::Sample::Int16, false},
    };
    for (const auto &format : formats) {
        auto pipeline = AudioConversionPipeline::create(format, AudioFormat::target());
        ASSERT_TRUE(pipeline);
        EXPECT_FALSE(pipeline->choosesLouderChannel());
    }
    auto interleaved = AudioConversionPipeline::create(formats[0], AudioFormat::target());
    const auto left = sine(4410, 44100, 440, 0.5f);
    std::vector<float> frames(left.size() * 2, 0.0f);
    for (size_t i = 0; i < left.size(); ++i)
        frames[2 * i] = left[i];
    // Interleaved input is a single pointer, and the count is in frames: 4410, not the 8820
    // floats.
    const void *data = frames.data();
    const auto out = interleaved->convert({&data, int(left.size())});
    ASSERT_TRUE(out);
    // Both channels reach the output: less than the left alone, more than nothing.
    const float level = AudioConversionPipeline::rms(out->data(), int(out->size()));
    // The left tone has an RMS of 0.5 / sqrt(2) = 0.354; averaged with the silent right it is
    // about 0.177, between the two limits.
    EXPECT_GT(level, 0.05f);
    EXPECT_LT(level, 0.3f);
}

TEST(AudioConversionPipelineTest, SizesItsOutputForTheInput)
{
    auto pipeline = AudioConversionPipeline::create(planarFloat(48000, 1), AudioFormat::target());
    ASSERT_TRUE(pipeline);
    EXPECT_EQ(pipeline->outputCapacity(), 2795);
    const auto block = sine(2048, 48000, 440, 0.1f);
    convertAll(*pipeline, {block}, 2048);
    // 2048 frames become about 683, which fit, so the capacity stays.
    EXPECT_EQ(pipeline->outputCapacity(), 2795);
    const auto large = sine(10000, 48000, 440, 0.1f);
    convertAll(*pipeline, {large}, 10000);
    // 10000 frames become about 3334, more than 2795, so the output has to grow.
    EXPECT_EQ(pipeline->outputCapacity(), 3398);
}

TEST(AudioConversionPipelineTest, RefusesFormatsItCannotConvert)
{
    EXPECT_FALSE(AudioConversionPipeline::create(planarFloat(0, 1), AudioFormat::target()));
    EXPECT_FALSE(AudioConversionPipeline::create(planarFloat(48000, 0), AudioFormat::target()));
    auto pipeline = AudioConversionPipeline::create(planarFloat(48000, 1), AudioFormat::target());
    // A null channel array gives no result rather than being read.
    EXPECT_FALSE(pipeline->convert({nullptr, 10}));
}

} // namespace
