// A take's front end computed while its audio arrives, against the whole
// window's.
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/MelSpectrogram.h"
#include "Transcription/Whisper/ModelDimensions.h"
#include "Transcription/Whisper/StreamedFrontEnd.h"
#include "Transcription/Whisper/WhisperModel.h"
#include "Transcription/Whisper/WhisperPipeline.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Whisper;

namespace {

enum class Loudness {
    rising,    // the peak grows to the end: rows keep being convolved again
    lateBurst, // quiet, then the loudest moment in the last tenth
    gapped,    // digital silence in the middle, far below any floor
};

// Builds the same samples on every run, so a failure can be repeated. The level follows the
// position as a fraction of the take, so the shape scales with count: a gapped take of 64,011
// samples is silent from sample 25,605 to 38,406.
std::vector<float> takeAudio(std::size_t count, Loudness loudness)
{
    std::vector<float> audio(count);
    unsigned noise = 12345u;
    for (std::size_t i = 0; i < count; ++i) {
        const double at = static_cast<double>(i) / static_cast<double>(count);
        double level = 0.05;
        switch (loudness) {
        case Loudness::rising:
            level = 0.01 + 0.6 * at;
            break;
        case Loudness::lateBurst:
            level = at > 0.9 ? 0.8 : 0.02;
            break;
        case Loudness::gapped:
            level = at > 0.4 && at < 0.6 ? 0.0 : 0.3;
            break;
        }
        // A linear congruential step that relies on unsigned wrap-around. It also advances through
        // the silent part, where its value goes unused.
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / 16000.0;
        // The shift keeps the top 24 of 32 bits and 16777216 is 2^24, so the quotient lies in [0,
        // 1) and the hiss within 0.0005 either side of zero.
        const double hiss = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 1e-3;
        // Two tones, at 220 Hz and 1870 Hz, scaled by the level. The hiss is dropped at level 0,
        // so that the gap is exactly zero and not merely quiet.
        audio[i] = static_cast<float>(level * (std::sin(2 * std::numbers::pi * 220 * t) +
                                               0.3 * std::sin(2 * std::numbers::pi * 1870 * t)) +
                                      (level > 0 ? hiss : 0.0));
    }
    return audio;
}

// Compares only the length both vectors share, so a difference in size does not show here and
// needs its own assertion.
double largestDifference(const std::vector<float> &a, const std::vector<float> &b)
{
    double largest = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(a[i]) - b[i]));
    return largest;
}

class StreamedFrontEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TinyWhisper::writeModel(scratch.file("model"), scratch.file("tokenizer.json"));
        model =
            std::make_shared<WhisperModel>(ModelDimensions::load(scratch.file("model/config.json")),
                                           scratch.file("model/model.safetensors"), 3);
        // The band count comes from the loaded model, so the features have the width its first
        // convolution expects; the model must therefore be loaded first.
        mel = std::make_unique<MelSpectrogram>(model->dims().melBins);
    }

    // The whole window's second convolution, as encode computes it.
    std::vector<float> wholeFrontEnd(const std::vector<float> &samples) const
    {
        // The take is padded with zeros to the full window. The copy below has no bound of its
        // own, so samples must not be longer than windowSamples.
        std::vector<float> window(StreamedFrontEnd::windowSamples, 0.0f);
        std::copy(samples.begin(), samples.end(), window.begin());
        const std::vector<float> features = mel->compute(window);
        const int frames = StreamedFrontEnd::windowSamples / MelSpectrogram::hop;
        const auto width = static_cast<std::size_t>(model->dims().dModel);
        // The second convolution has a stride of 2, so it yields half as many rows as there are
        // frames.
        std::vector<float> conv1(frames * width), conv2(frames / 2 * width), unfolded;
        ProductScratch products;
        // The first convolution must cover all the frames before the second runs, since the second
        // reads its rows.
        model->convolveFirst(features, 0, frames, conv1.data(), unfolded, products);
        model->convolveSecond(conv1, 0, frames / 2, conv2.data(), unfolded, products);
        return conv2;
    }

    // Declared first and so destroyed last: the model loaded from its files goes before it.
    TestSupport::ScratchDir scratch;
    std::shared_ptr<WhisperModel> model;
    std::unique_ptr<MelSpectrogram> mel;
};

} // namespace

TEST_F(StreamedFrontEndTest, PiecesOfAnySizeGiveTheWholeWindowsFrontEnd)
{
    const struct
    {
        const char *name;
        std::size_t samples;
        Loudness loudness;
        std::size_t piece; // 0: nothing before the end
    } cases[] = {
        {"rising, pieces cutting frames and windows", 80'077, Loudness::rising, 1'601},
        {"rising, pieces shorter than a hop", 8'123, Loudness::rising, 37},
        {"the peak in the last tenth", 48'000, Loudness::lateBurst, 4'000},
        {"silence in the middle", 64'011, Loudness::gapped, 3'331},
        {"one piece", 80'000, Loudness::rising, 80'000},
        {"nothing before the end", 40'000, Loudness::rising, 0},
        {"shorter than a frame's half window", 150, Loudness::gapped, 50},
        {"nearly a whole window", 479'200, Loudness::gapped, 16'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> audio = takeAudio(c.samples, c.loudness);
        StreamedFrontEnd streamed(model, *mel);
        // The test on piece also keeps the loop finite, since a step of 0 would never advance.
        for (std::size_t at = 0; c.piece > 0 && at < audio.size(); at += c.piece)
            streamed.append(std::span(audio).subspan(at, std::min(c.piece, audio.size() - at)));
        // Sizes are unsigned, so for the take of 150 samples the subtraction of 200 below would
        // wrap to a huge count.
        if (c.piece > 0 && c.samples > 200) {
            // Every second-convolution row whose frames' blocks had all arrived is done.
            const std::size_t blocks =
                ((c.samples - 200) / 160 + 1) / StreamedFrontEnd::blockFrames;
            const std::size_t known = blocks * StreamedFrontEnd::blockFrames;
            // Both convolutions reach one row to each side, so row r of the second needs frames up
            // to 2r + 2. With 100 frames known, row 48 needs frame 98 and is ready, while row 49
            // needs frame 100: (100 - 1) / 2 = 49 rows. Zero is handled apart because known - 1
            // would wrap.
            EXPECT_EQ(streamed.readyRows(), known > 0 ? (known - 1) / 2 : 0);
        }
        // finish gets the whole take, not just the rest, and works out whatever the pieces left
        // open, including everything when nothing was appended.
        const std::optional<std::vector<float>> convolved = streamed.finish(audio);
        ASSERT_TRUE(convolved);
        const std::vector<float> whole = wholeFrontEnd(audio);
        ASSERT_EQ(convolved->size(), whole.size());
        double largest = 0;
        for (const float value : whole)
            largest = std::max(largest, std::fabs(static_cast<double>(value)));
        // The tolerance is relative to the largest value of the whole window's result, so it does
        // not depend on the model's scale.
        EXPECT_LE(largestDifference(*convolved, whole), 2e-5 * largest);

        // However the samples came, the same rows: the same result to the bit.
        StreamedFrontEnd together(model, *mel);
        together.append(audio);
        // Unlike the comparison with the whole window, this one has no tolerance: the size of the
        // pieces must not change a single bit.
        EXPECT_EQ(together.finish(audio), convolved);
    }
}

TEST_F(StreamedFrontEndTest, TheEncoderFromTheConvolvedRowsIsEncodesOwn)
{
    const std::vector<float> audio = takeAudio(32'000, Loudness::gapped);
    std::vector<float> window(StreamedFrontEnd::windowSamples, 0.0f);
    std::copy(audio.begin(), audio.end(), window.begin());
    StreamedFrontEnd streamed(model, *mel);
    // Only 20,000 of the 32,000 samples arrive early, so the encoder's input mixes streamed rows
    // with rows computed in finish.
    streamed.append(std::span(audio).first(20'000));
    const std::optional<std::vector<float>> convolved = streamed.finish(audio);
    ASSERT_TRUE(convolved);
    const std::vector<float> encoded = model->encode(mel->compute(window));
    EXPECT_LE(largestDifference(model->encodeConvolved(*convolved), encoded), 1e-4);
}

TEST_F(StreamedFrontEndTest, ATakesOwnPositionsEncodeAlikeFromTheWindowAndFromTheTake)
{
    const int width = model->dims().dModel, bands = model->dims().melBins;
    for (const std::size_t samples : {std::size_t{20'000}, std::size_t{64'000}}) {
        SCOPED_TRACE(samples);
        const std::vector<float> audio = takeAudio(samples, Loudness::rising);
        std::vector<float> window(StreamedFrontEnd::windowSamples, 0.0f);
        std::copy(audio.begin(), audio.end(), window.begin());
        // The 2 s blocks that hold the audio, as the pipeline rounds them.
        const int positions = static_cast<int>((samples + 31'999) / 32'000 * 100);
        StreamedFrontEnd streamed(model, *mel);
        streamed.append(std::span(audio).first(samples / 2));
        std::optional<std::vector<float>> convolved = streamed.finish(audio);
        ASSERT_TRUE(convolved);
        // finish returns rows for the whole window. Cutting them to the first positions is what
        // tells encodeConvolved how much to encode, as it takes no count.
        convolved->resize(static_cast<std::size_t>(positions) * width);
        const std::vector<float> fromTake = model->encodeConvolved(*convolved);
        const std::vector<float> fromWindow = model->encode(mel->compute(window), positions);
        ASSERT_EQ(fromWindow.size(), static_cast<std::size_t>(positions) * width);
        EXPECT_LE(largestDifference(fromTake, fromWindow), 1e-4);
    }
    const std::vector<float> features =
        mel->compute(std::vector<float>(StreamedFrontEnd::windowSamples, 0.1f));
    // Fewer frames than the positions need, and no positions.
    EXPECT_THROW(
        model->encode(std::span(features).first(static_cast<std::size_t>(199) * bands), 100),
        std::invalid_argument);
    EXPECT_THROW(model->encode(features, 0), std::invalid_argument);
}

TEST_F(StreamedFrontEndTest, SamplesThatDoNotContinueTheTakeOrOverflowTheWindowAreRefused)
{
    const std::vector<float> audio = takeAudio(20'000, Loudness::rising);
    std::vector<float> changed = audio;
    // Sample 777 lies within the 10,000 already appended, so finish has to notice that the take it
    // was fed is not the one it is given.
    changed[777] += 0.25f;
    // One sample more than the longest take accepted in the first test, 479,200.
    const std::vector<float> tooLong = takeAudio(479'201, Loudness::rising);
    const struct
    {
        const char *name;
        std::size_t appended;
        const std::vector<float> *finished;
        std::size_t finishedCount;
    } cases[] = {
        {"a sample differs", 10'000, &changed, changed.size()},
        {"fewer samples than were appended", 10'000, &audio, 9'999},
        {"past the window's padding", 0, &tooLong, tooLong.size()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StreamedFrontEnd streamed(model, *mel);
        streamed.append(std::span(audio).first(c.appended));
        // A refusal is an empty optional, not an exception, so a caller must check the result
        // before using it.
        EXPECT_FALSE(streamed.finish(std::span(*c.finished).first(c.finishedCount)));
    }
}

TEST_F(StreamedFrontEndTest, APipelinePassFromATakeGivesThePassOfTheWholeAudio)
{
    const std::unique_ptr<Pipeline> pipeline =
        createPipeline({scratch.file("model"), scratch.file("tokenizer.json"), 2});
    DecodingOptions options;
    options.language = QStringLiteral("pl");
    // No fallbacks to higher temperatures, so both passes decode greedily and can be compared
    // exactly.
    options.temperatureFallbacks = 0;
    options.sampleLength = 24;
    for (const Loudness loudness : {Loudness::rising, Loudness::gapped}) {
        const std::vector<float> audio = takeAudio(56'789, loudness);
        const std::vector<TranscriptionResult> whole = pipeline->transcribe(audio, options, {});

        const std::shared_ptr<TakeFrontEnd> take = pipeline->beginTake();
        ASSERT_TRUE(take);
        // The strict bound holds the tail back: 13 pieces make 56,173 of the 56,789 samples, and
        // the last 616 reach the pass only through the audio given to transcribeTake.
        for (std::size_t at = 0; at + 4'321 < audio.size(); at += 4'321)
            take->append(std::span(audio).subspan(at, 4'321));
        const std::vector<TranscriptionResult> streamed =
            pipeline->transcribeTake(audio, options, {}, take.get());

        // The sizes are asserted before the loops index both results side by side.
        ASSERT_EQ(streamed.size(), whole.size());
        for (std::size_t r = 0; r < whole.size(); ++r) {
            ASSERT_EQ(streamed[r].segments.size(), whole[r].segments.size());
            for (std::size_t s = 0; s < whole[r].segments.size(); ++s) {
                EXPECT_EQ(streamed[r].segments[s].text, whole[r].segments[s].text);
                // Times are compared exactly, with no tolerance: the small differences allowed in
                // the rows must not reach the decoded segments.
                EXPECT_EQ(streamed[r].segments[s].start, whole[r].segments[s].start);
                EXPECT_EQ(streamed[r].segments[s].end, whole[r].segments[s].end);
            }
        }
    }
}
