// The engine's arithmetic against plain loops written out here in double.
#include "KernelChoices.h"
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/Int8Choice.h"
#include "Transcription/Whisper/MelSpectrogram.h"
#include "Transcription/Whisper/WhisperCompute.h"
#include "Transcription/Whisper/WhisperModel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <numeric>

using namespace Whisper;

namespace {

// The scale is linear up to 1000 Hz and logarithmic above it. The two parts meet at 15 mel, since
// 1000 * 3 / 200 = 15 and the logarithm of 1 is 0. 8000 Hz gives 15 + 27 * ln 8 / ln 6.4, about
// 45.2.
double slaneyMel(double hz)
{
    return hz < 1000 ? hz * 3.0 / 200.0 : 15.0 + 27.0 * std::log(hz / 1000.0) / std::log(6.4);
}

// Inverse of slaneyMel, with the branch taken at 15 mel, where 1000 Hz lands. A change to one
// function's constants needs the same change in the other, or the band edges drift.
double slaneyHz(double mel)
{
    return mel < 15 ? mel * 200.0 / 3.0 : 1000.0 * std::pow(6.4, (mel - 15.0) / 27.0);
}

// log10 mel powers by the book: reflect padding, a DFT per frame, triangles
// of equal area.
std::vector<double> referenceLogPower(const std::vector<float> &x, int bands)
{
    // Integer division drops a partial last hop: 8000 samples make 50 frames, and so do 8100.
    const int n = static_cast<int>(x.size()), frames = n / 160;
    std::vector<double> padded;
    // Reflection leaves out the edge sample itself, so the padding runs x[200] down to x[1]. It
    // reads 200 samples past the edge, so the input needs at least 201 samples. With 200 in front,
    // frame t is centred on sample t * 160.
    for (int i = 200; i > 0; --i)
        padded.push_back(x[i]);
    padded.insert(padded.end(), x.begin(), x.end());
    // The mirror of the front padding: it starts at the sample before the last one and goes back
    // 200 samples.
    for (int i = n - 2; i >= n - 201; --i)
        padded.push_back(x[i]);
    // The edges are evenly spaced in mel, not in Hz. Band m rises from edge m to edge m + 1 and
    // falls to edge m + 2, so `bands` triangles need two more edges than there are bands.
    std::vector<double> edges;
    for (int i = 0; i < bands + 2; ++i)
        edges.push_back(slaneyHz(slaneyMel(8000.0) * i / (bands + 1)));
    // The window is multiplied into the DFT tables once, so the frame loop below is left with
    // plain multiply-adds on the samples.
    std::vector<double> cosine(201 * 400), sine(201 * 400);
    for (int k = 0; k <= 200; ++k)
        for (int j = 0; j < 400; ++j) {
            // A periodic Hann window: the divisor is 400, not 399, so the window is 0 at j = 0 and
            // reaches 1 at j = 200.
            const double w = 0.5 * (1 - std::cos(2 * std::numbers::pi * j / 400));
            cosine[k * 400 + j] = w * std::cos(2 * std::numbers::pi * k * j / 400);
            sine[k * 400 + j] = w * std::sin(2 * std::numbers::pi * k * j / 400);
        }
    std::vector<double> out(static_cast<std::size_t>(frames) * bands);
    for (int t = 0; t < frames; ++t) {
        std::vector<double> power(201);
        for (int k = 0; k <= 200; ++k) {
            double re = 0, im = 0;
            for (int j = 0; j < 400; ++j) {
                re += cosine[k * 400 + j] * padded[t * 160 + j];
                im -= sine[k * 400 + j] * padded[t * 160 + j];
            }
            // The squared magnitude, with no square root: the features are built on power, not
            // amplitude.
            power[k] = re * re + im * im;
        }
        for (int m = 0; m < bands; ++m) {
            double sum = 0;
            for (int k = 0; k <= 200; ++k) {
                // Bins are 16000 / 400 = 40 Hz apart, so the last one, k = 200, sits at 8000 Hz.
                const double hz = k * 40.0;
                double weight = 0;
                // A bin exactly on the middle edge belongs to the rising side and gets weight 1.
                // The strict and non-strict comparisons together keep it from being missed or
                // counted twice.
                if (hz > edges[m] && hz <= edges[m + 1])
                    weight = (hz - edges[m]) / (edges[m + 1] - edges[m]);
                else if (hz > edges[m + 1] && hz < edges[m + 2])
                    weight = (edges[m + 2] - hz) / (edges[m + 2] - edges[m + 1]);
                // The factor 2 / width gives each triangle an area of 1, so the wide high bands
                // don't come out louder just for covering more bins.
                sum += weight * 2.0 / (edges[m + 2] - edges[m]) * power[k];
            }
            // The floor keeps the logarithm finite for silence: a sum of 0 becomes log10(1e-10) =
            // -10.
            out[static_cast<std::size_t>(t) * bands + m] = std::log10(std::max(sum, 1e-10));
        }
    }
    return out;
}

// The whole of `x`'s log-mel, clamped once, 8 below its peak.
std::vector<double> referenceLogMel(const std::vector<float> &x, int bands)
{
    std::vector<double> out = referenceLogPower(x, bands);
    // The peak is taken over all frames and bands together, so one loud frame raises the floor for
    // the entire input. That is why the length of `x` matters to the result, and not just its
    // content near a frame.
    const double peak = *std::max_element(out.begin(), out.end());
    // With a peak of 2, the floor is -6: the loudest value becomes (2 + 4) / 4 = 1.5 and
    // everything at or below the floor (-6 + 4) / 4 = -0.5. The output thus spans at most 2.
    for (double &v : out)
        v = (std::max(v, peak - 8.0) + 4.0) / 4.0;
    return out;
}

// A sine of amplitude 0.5 sampled at 16 kHz, the rate that the 40 Hz bins of the reference assume.
std::vector<float> tone(double hz, int samples)
{
    std::vector<float> x(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        x[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * i / 16000.0));
    return x;
}

using Matrix = std::vector<double>; // row major

// Multiplies n rows of `x` by the weight, one output per weight row, and adds the bias if there is
// one. A null `b` means a layer without bias.
Matrix linearRef(const Matrix &x, int n, const TinyWhisper::Tensor &w, const TinyWhisper::Tensor *b)
{
    const int out = static_cast<int>(w.shape[0]);
    // The input width comes from the number of values, not from shape[1]. A convolution weight of
    // shape (out, in, 3) is therefore read as rows of in * 3 values, which lets the encoder run
    // its convolutions through this function.
    const int in = static_cast<int>(w.values.size()) / out;
    Matrix y(static_cast<std::size_t>(n) * out);
    for (int i = 0; i < n; ++i)
        for (int o = 0; o < out; ++o) {
            double sum = b ? b->values[o] : 0.0;
            for (int c = 0; c < in; ++c)
                sum += x[static_cast<std::size_t>(i) * in + c] *
                       w.values[static_cast<std::size_t>(o) * in + c];
            y[static_cast<std::size_t>(i) * out + o] = sum;
        }
    return y;
}

// The exact GELU through erf, applied in place; callers that still need the input must keep a
// copy.
void geluRef(Matrix &x)
{
    for (double &v : x)
        v = 0.5 * v * (1 + std::erf(v / std::sqrt(2.0)));
}

// Normalises each row on its own, then applies the gain `g` and the bias `b` per channel. Rows
// don't influence one another, which ReferenceDecoder relies on when it normalises just its last
// row.
Matrix layerNormRef(const Matrix &x, int n, int d, const TinyWhisper::Tensor &g,
                    const TinyWhisper::Tensor &b)
{
    Matrix y(x.size());
    for (int i = 0; i < n; ++i) {
        double mean = 0, var = 0;
        for (int j = 0; j < d; ++j)
            mean += x[static_cast<std::size_t>(i) * d + j] / d;
        // The variance divides by d, not d - 1, and the 1e-5 is added inside the square root
        // below. A row of equal values has variance 0 and would otherwise divide by zero; with it,
        // such a row comes out as just the bias.
        for (int j = 0; j < d; ++j)
            var += std::pow(x[static_cast<std::size_t>(i) * d + j] - mean, 2) / d;
        for (int j = 0; j < d; ++j)
            y[static_cast<std::size_t>(i) * d + j] =
                (x[static_cast<std::size_t>(i) * d + j] - mean) / std::sqrt(var + 1e-5) *
                    g.values[j] +
                b.values[j];
    }
    return y;
}

// The inputs of one encoder layer's products, for looking at each.
struct LayerInputs
{
    int layer = 0;
    // These pointers refer to local matrices of referenceEncode, so they are valid only during the
    // callback. A watcher that needs the values later must copy them.
    const Matrix *attentionInput = nullptr; // the norm's output: q, k and v
    const Matrix *mixed = nullptr;          // out_proj
    const Matrix *mlpInput = nullptr;       // fc1
    const Matrix *hidden = nullptr;         // fc2, after the GELU
};
using LayerWatch = std::function<void(const LayerInputs &)>;

// The encoder by the book in double, every layer of `dims`.
Matrix referenceEncode(const TinyWhisper::Weights &weights, const TinyWhisper::Dimensions &dims,
                       const std::vector<float> &mel, int frames, const LayerWatch &watch = {})
{
    // The explicit return type keeps this a reference. A deduced one would copy the tensor at each
    // call and leave `&w(...)` below without an object to point to. A misspelt name throws from
    // at().
    const auto w = [&](const std::string &name) -> const TinyWhisper::Tensor & {
        return weights.at(name);
    };
    // The second convolution moves two frames per output, so 40 mel frames become 20 positions.
    // The frame count has to be even for the halves to fit.
    const int t = frames / 2, d = dims.dModel, bands = dims.melBins, heads = dims.heads,
              hd = d / heads;
    // Lays out each frame with its two neighbours so that a convolution of width 3 becomes a plain
    // matrix product. The order is channel first, then the three taps, to match a flattened weight
    // row. Neighbours before the first or after the last frame keep the initial 0, which is the
    // padding.
    Matrix cols(static_cast<std::size_t>(frames) * bands * 3, 0.0);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < bands; ++c)
            for (int k = 0; k < 3; ++k)
                if (f + k - 1 >= 0 && f + k - 1 < frames)
                    cols[(static_cast<std::size_t>(f) * bands + c) * 3 + k] =
                        mel[static_cast<std::size_t>(f + k - 1) * bands + c];
    Matrix c1 =
        linearRef(cols, frames, w("model.encoder.conv1.weight"), &w("model.encoder.conv1.bias"));
    geluRef(c1);
    // The same layout with a stride of two: output 1 reads frames 1, 2 and 3, output 2 reads
    // frames 3, 4 and 5. Output 0 has no frame before it and keeps a 0 there.
    Matrix cols2(static_cast<std::size_t>(t) * d * 3, 0.0);
    for (int o = 0; o < t; ++o)
        for (int c = 0; c < d; ++c)
            for (int k = 0; k < 3; ++k)
                if (2 * o + k - 1 >= 0 && 2 * o + k - 1 < frames)
                    cols2[(static_cast<std::size_t>(o) * d + c) * 3 + k] =
                        c1[static_cast<std::size_t>(2 * o + k - 1) * d + c];
    Matrix x = linearRef(cols2, t, w("model.encoder.conv2.weight"), &w("model.encoder.conv2.bias"));
    geluRef(x);
    // `x` holds t * d values, so a short input takes the first t rows of the position table and
    // ignores the rest.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += w("model.encoder.embed_positions.weight").values[i];

    for (int layer = 0; layer < dims.encoderLayers; ++layer) {
        const std::string p = "model.encoder.layers." + std::to_string(layer) + ".";
        // The norm comes before the attention, and the attention's result is added to the
        // un-normalised `x`. This matrix stays const to the end of the layer because the watcher
        // is shown it there.
        const Matrix attentionInput = layerNormRef(x, t, d, w(p + "self_attn_layer_norm.weight"),
                                                   w(p + "self_attn_layer_norm.bias"));
        Matrix h = attentionInput;
        const Matrix q =
            linearRef(h, t, w(p + "self_attn.q_proj.weight"), &w(p + "self_attn.q_proj.bias"));
        // The key projection has no bias, so none is looked up; asking for one by name would
        // throw.
        const Matrix k = linearRef(h, t, w(p + "self_attn.k_proj.weight"), nullptr);
        const Matrix v =
            linearRef(h, t, w(p + "self_attn.v_proj.weight"), &w(p + "self_attn.v_proj.bias"));
        // Starts at zero because the loops below add into it. Each head writes its own slice of hd
        // channels, beginning at head * hd.
        Matrix mixed(x.size(), 0.0);
        for (int head = 0; head < heads; ++head)
            for (int i = 0; i < t; ++i) {
                std::vector<double> s(static_cast<std::size_t>(t));
                // The largest score is subtracted before the exponential. The softmax is
                // unchanged, as the common factor cancels in s[j] / total, but the largest
                // exponent is now 0 and can't overflow.
                double peak = -1e300, total = 0;
                for (int j = 0; j < t; ++j) {
                    double dot = 0;
                    for (int c = 0; c < hd; ++c)
                        dot += q[static_cast<std::size_t>(i) * d + head * hd + c] *
                               k[static_cast<std::size_t>(j) * d + head * hd + c];
                    // The scale uses the width of one head, not the model's: with d = 128 and 4
                    // heads the divisor is the root of 32.
                    s[j] = dot / std::sqrt(double(hd));
                    peak = std::max(peak, s[j]);
                }
                // Does two things in one pass: replaces each score with its exponential and sums
                // them. The division by `total` waits until the sum is complete.
                for (double &e : s)
                    total += (e = std::exp(e - peak));
                for (int j = 0; j < t; ++j)
                    for (int c = 0; c < hd; ++c)
                        mixed[static_cast<std::size_t>(i) * d + head * hd + c] +=
                            s[j] / total * v[static_cast<std::size_t>(j) * d + head * hd + c];
            }
        const Matrix attended = linearRef(mixed, t, w(p + "self_attn.out_proj.weight"),
                                          &w(p + "self_attn.out_proj.bias"));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += attended[i];
        // `h` is reused here and now holds the feed-forward input, normalised after the attention
        // was added to `x`. The watcher below receives this value as mlpInput.
        h = layerNormRef(x, t, d, w(p + "final_layer_norm.weight"), w(p + "final_layer_norm.bias"));
        Matrix hidden = linearRef(h, t, w(p + "fc1.weight"), &w(p + "fc1.bias"));
        geluRef(hidden);
        const Matrix mlp = linearRef(hidden, t, w(p + "fc2.weight"), &w(p + "fc2.bias"));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += mlp[i];
        // Called once the layer is finished but before its matrices go out of scope. None of the
        // pointers is to `x`, which has already been updated for the next layer. An empty function
        // tests false and is skipped.
        if (watch)
            watch({layer, &attentionInput, &mixed, &h, &hidden});
    }
    return layerNormRef(x, t, d, w("model.encoder.layer_norm.weight"),
                        w("model.encoder.layer_norm.bias"));
}

// A fixed sine over the flat index: the same values on each run, between -1 and 1, varying across
// both bands and frames.
std::vector<float> sampleMel(int frames, int bands)
{
    std::vector<float> mel(static_cast<std::size_t>(frames) * bands);
    for (std::size_t i = 0; i < mel.size(); ++i)
        mel[i] = static_cast<float>(std::sin(0.37 * static_cast<double>(i)));
    return mel;
}

// Each case runs on every kernel set of this CPU.
class WhisperNumerics : public ::testing::TestWithParam<Isa>
{
protected:
    void SetUp() override
    {
        // Has to be set before the model is written, since the files and the `weights` filled here
        // follow these dimensions. The reference reads the same `weights`, so both sides compute
        // with one set of numbers.
        dims.encoderLayers = 1;
        TinyWhisper::writeModel(scratch.file("model"), scratch.file("tokenizer.json"), dims,
                                TinyWhisper::Damage::none, &weights);
        model = load(GetParam(), false);
    }
    // Our kernels of that instruction set, or with the encoder's products by
    // oneDNN.
    std::unique_ptr<WhisperModel> load(Isa isa, bool oneDnn)
    {
        // Starts from the exact arithmetic and changes just who computes the products, so a
        // difference between the two loads comes from nothing else.
        Arithmetic arithmetic = Arithmetic::exact();
        arithmetic.oneDnn = oneDnn;
        return std::make_unique<WhisperModel>(
            ModelDimensions::load(scratch.file("model/config.json")),
            scratch.file("model/model.safetensors"), 2, isa, arithmetic);
    }
    const TinyWhisper::Tensor &w(const std::string &name) { return weights.at(name); }

    // Declared before the model, so it is destroyed after it: the directory outlives the model
    // loaded from its files.
    TestSupport::ScratchDir scratch;
    TinyWhisper::Dimensions dims;
    TinyWhisper::Weights weights;
    std::unique_ptr<WhisperModel> model;
};

} // namespace

TEST(MelSpectrogramTest, SilenceIsTheFloorEverywhere)
{
    const MelSpectrogram mel(128);
    const std::vector<float> features = mel.compute(std::vector<float>(16000, 0.0f));
    // 16000 samples at a hop of 160 make 100 frames. All of them sit at -10 before scaling, so the
    // peak is -10 too and the clamp at -18 changes nothing.
    ASSERT_EQ(features.size(), 100u * 128u);
    for (const float value : features)
        ASSERT_FLOAT_EQ(value, -1.5f); // (log10(1e-10) + 4) / 4
}

TEST(MelSpectrogramTest, ToneMatchesThePlainComputation)
{
    const int bands = 80;
    const std::vector<float> x = tone(1000.0, 8000);
    const std::vector<float> features = MelSpectrogram(bands).compute(x);
    const std::vector<double> reference = referenceLogMel(x, bands);
    ASSERT_EQ(features.size(), reference.size());
    for (std::size_t i = 0; i < features.size(); ++i)
        ASSERT_NEAR(features[i], reference[i], 2e-3) << "at " << i;
    // The loudest band of a middle frame is the one around 1 kHz.
    const float *frame = features.data() + 25 * bands;
    // Frame 25 is the middle of the 50 frames, far enough from both ends that no reflected sample
    // enters it.
    const int loudest = static_cast<int>(std::max_element(frame, frame + bands) - frame);
    // The position of 1 kHz counted in band edges: 15 / 45.2 * 81 is about 26.9. Band m peaks at
    // edge m + 1, hence the `loudest + 1` below, and band 25 or 26 passes.
    const double mel1k = slaneyMel(1000.0) / slaneyMel(8000.0) * (bands + 1);
    EXPECT_NEAR(loudest + 1, mel1k, 1.0);
}

// A long recording whose loud part lies in its first window: the second,
// quiet window is clamped by the whole recording's peak, as the recording's
// log-mel computed at once, not by its own.
TEST(MelSpectrogramTest, WindowsOfALongRecordingTakeItsWholePeak)
{
    // 32 seconds are 512,000 samples: one full window of 30 seconds and 32,000 samples of a second
    // one.
    const int bands = 80, window = 480'000, seconds = 32;
    std::vector<float> x = tone(440.0, seconds * 16000);
    // A factor of 0.01 in amplitude is 1e-4 in power, so the quiet part peaks about 4 log10 units
    // below the loud one.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] *= i < 32'000 ? 1.0f : 0.01f; // 40 dB quieter after 2 s
    const std::vector<double> whole = referenceLogMel(x, bands);

    const MelSpectrogram mel(bands);
    const RecordingMel recording(mel, x, window);
    EXPECT_FALSE(recording.ownPeak());
    // The second window is passed at full length, with zeros after its 32,000 samples of sound,
    // and so yields 3000 frames.
    std::vector<float> second(window, 0.0f);
    std::copy(x.begin() + window, x.end(), second.begin());
    const std::vector<float> features = recording.window(second);
    // The same samples scaled by the window's own peak, the result that must not come out. It
    // shows that the check below can tell the two apart.
    const std::vector<float> ownPeak = mel.compute(second);
    ASSERT_EQ(features.size(), 3000u * bands);
    // Frames 0-1 reflect at the window's start, the last content frames at
    // its padding: the rest read the same samples as the recording's.
    int differing = 0;
    // Frame f reads samples f * 160 - 200 to f * 160 + 199. Frame 1 thus begins 40 samples before
    // the window, while frame 2 begins at sample 120 and is the first that needs no reflection.
    for (int f = 2; f < (seconds - 30) * 100 - 2; ++f)
        for (int b = 0; b < bands; ++b) {
            const std::size_t i = static_cast<std::size_t>(f) * bands + b;
            // Window frame f is frame 3000 + f of the recording, because the first window holds
            // 3000 frames of 160 samples.
            ASSERT_NEAR(features[i], whole[(3000u + f) * bands + b], 2e-3)
                << "frame " << f << " band " << b;
            // The two floors lie about 4 log units apart, which is about 1.0 after the division by
            // 4. A difference above 0.1 is well beyond the 2e-3 tolerance and counts as a value
            // that the peak decided.
            differing += std::abs(ownPeak[i] - features[i]) > 0.1f;
        }
    // The window's own peak would floor it 4 log units lower.
    EXPECT_GT(differing, 100 * bands / 2);

    // A recording of one window keeps that window's own peak.
    const std::span<const float> take = std::span<const float>(x).first(window);
    const RecordingMel single(mel, take, window);
    EXPECT_TRUE(single.ownPeak());
    // Compared for equality, not nearness: with one window the result has to be the same floats
    // that compute() gives.
    EXPECT_EQ(single.window(take), mel.compute(take));
}

TEST_P(WhisperNumerics, ConvolutionsHalveTheFramesAndRejectOddInput)
{
    // 40 frames at 128 bands give 20 positions of 32 channels.
    const std::vector<float> mel(40 * 128, 0.1f);
    EXPECT_EQ(model->encode(mel).size(), 20u * 32u);
    // 41 frames can't be halved evenly.
    EXPECT_THROW(model->encode(std::vector<float>(41 * 128, 0.1f)), std::invalid_argument);
    // 3002 is even, so this one is refused for its length: a full window has 3000 frames.
    EXPECT_THROW(model->encode(std::vector<float>(3002 * 128, 0.1f)), std::invalid_argument);
}

TEST_P(WhisperNumerics, EncoderBlockMatchesThePlainComputation)
{
    const int frames = 40;
    const std::vector<float> mel = sampleMel(frames, dims.melBins);
    const Matrix expected = referenceEncode(weights, dims, mel, frames);
    for (const bool oneDnn : {false, true}) {
        SCOPED_TRACE(oneDnn ? "oneDNN" : "ours");
        // The fixture already holds the model with our own kernels, so a second one is loaded for
        // oneDNN alone. The pointer is null in the other pass and isn't dereferenced there.
        const std::unique_ptr<WhisperModel> library = oneDnn ? load(GetParam(), true) : nullptr;
        const std::vector<float> encoded = (oneDnn ? *library : *model).encode(mel);
        ASSERT_EQ(encoded.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR(encoded[i], expected[i], 2e-3) << "at " << i;
    }
}

TEST_P(WhisperNumerics, DecoderStepWithCacheMatchesAFullRecomputation)
{
    // 1500 positions, the encoder output of a full window of 3000 frames, filled directly so that
    // no encoder error enters this test.
    std::vector<float> encoded(static_cast<std::size_t>(1500) * dims.dModel);
    for (std::size_t i = 0; i < encoded.size(); ++i)
        encoded[i] = static_cast<float>(std::cos(0.011 * static_cast<double>(i)));
    // The two letters are used directly as token ids. Five tokens in all, which the cached session
    // receives as 3, 1 and 1.
    const std::vector<int> tokens{TinyWhisper::specialId("<|startoftranscript|>"),
                                  TinyWhisper::specialId("<|pl|>"),
                                  TinyWhisper::specialId("<|transcribe|>"), 'a', 'b'};
    const std::size_t vocab = static_cast<std::size_t>(TinyWhisper::vocabularySize());

    WhisperModel::Session cached(*model, encoded, {{1, 0}});
    cached.feed(std::span(tokens).first(3));
    cached.feed(std::span(tokens).subspan(3, 1));
    // A feed of one token returns one row of logits, here that of the fifth token computed on top
    // of the cached four.
    const std::vector<float> stepped = cached.feed(std::span(tokens).subspan(4, 1));
    const std::vector<float> alignmentStepped = cached.lastAlignment();

    WhisperModel::Session fresh(*model, encoded, {{1, 0}});
    // Feeding all five at once returns five rows, so the row to compare with `stepped` starts at 4
    // * vocab.
    const std::vector<float> whole = fresh.feed(tokens);
    ASSERT_EQ(stepped.size(), vocab);
    ASSERT_EQ(whole.size(), vocab * tokens.size());
    for (std::size_t i = 0; i < vocab; ++i)
        ASSERT_NEAR(stepped[i], whole[4 * vocab + i], 1e-4) << "logit " << i;
    ASSERT_EQ(alignmentStepped.size(), 1500u);
    for (std::size_t i = 0; i < alignmentStepped.size(); ++i)
        ASSERT_NEAR(alignmentStepped[i], fresh.lastAlignment()[i], 1e-6);
    // The alignment is a distribution over the 1500 encoder positions, so it must sum to 1 as well
    // as agree between the sessions.
    EXPECT_NEAR(std::accumulate(alignmentStepped.begin(), alignmentStepped.end(), 0.0), 1.0, 1e-4);

    cached.reset();
    EXPECT_EQ(cached.length(), 0);
    // Whisper's decoder has 448 text positions, so 449 tokens would be too many even for an empty
    // session, and `fresh` already holds five.
    const std::vector<int> tooMany(449, 'a');
    EXPECT_THROW(fresh.feed(tooMany), std::length_error);
}

// The decoder by the book in double: every token recomputed from scratch.
class ReferenceDecoder
{
public:
    // Keeps a reference to `weights`, which must outlive this object, but its own copies of the
    // dimensions and of the encoder output, widened to double.
    ReferenceDecoder(const TinyWhisper::Weights &weights, const TinyWhisper::Dimensions &dims,
                     const std::vector<float> &encoded)
        : m_w(weights)
        , m_dims(dims)
        , m_source(encoded.begin(), encoded.end())
    {}

    // Logits of the last of `tokens`.
    std::vector<double> lastLogits(const std::vector<int> &tokens) const
    {
        const int n = static_cast<int>(tokens.size()), d = m_dims.dModel;
        // The number of source positions follows from the size of the encoder output, so the same
        // class serves a window of 100 positions and one of 1500.
        const int t = static_cast<int>(m_source.size()) / d;
        Matrix x(static_cast<std::size_t>(n) * d);
        // Each token's embedding plus that of its place in the sequence, counted from 0. There is
        // no cache, so positions are right only if `tokens` is the entire sequence from its start.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < d; ++c)
                x[static_cast<std::size_t>(i) * d + c] =
                    w("model.decoder.embed_tokens.weight")
                        .values[static_cast<std::size_t>(tokens[i]) * d + c] +
                    w("model.decoder.embed_positions.weight")
                        .values[static_cast<std::size_t>(i) * d + c];
        for (int layer = 0; layer < m_dims.decoderLayers; ++layer) {
            const std::string p = "model.decoder.layers." + std::to_string(layer) + ".";
            Matrix h = layerNormRef(x, n, d, w(p + "self_attn_layer_norm.weight"),
                                    w(p + "self_attn_layer_norm.bias"));
            // Self-attention: queries and source are the same rows, and the causal flag hides
            // later tokens. The result is added to the un-normalised `x`, so the norm must be
            // taken into `h` and not in place.
            add(x, attend(p + "self_attn", h, n, h, n, true));
            h = layerNormRef(x, n, d, w(p + "encoder_attn_layer_norm.weight"),
                             w(p + "encoder_attn_layer_norm.bias"));
            // Cross-attention takes its keys and values from the encoder output, with all t
            // positions visible. Just the queries go through this layer's norm.
            add(x, attend(p + "encoder_attn", h, n, m_source, t, false));
            h = layerNormRef(x, n, d, w(p + "final_layer_norm.weight"),
                             w(p + "final_layer_norm.bias"));
            Matrix hidden = linearRef(h, n, w(p + "fc1.weight"), &w(p + "fc1.bias"));
            geluRef(hidden);
            add(x, linearRef(hidden, n, w(p + "fc2.weight"), &w(p + "fc2.bias")));
        }
        // The layers needed all rows, since the last token attends to the earlier ones. From here
        // on rows are independent, so one is enough.
        const Matrix last(x.end() - d, x.end());
        const Matrix normed = layerNormRef(last, 1, d, w("model.decoder.layer_norm.weight"),
                                           w("model.decoder.layer_norm.bias"));
        // The token embedding serves again as the output projection, without bias: each logit is
        // the product of the final state and that token's embedding row.
        return linearRef(normed, 1, w("model.decoder.embed_tokens.weight"), nullptr);
    }

private:
    const TinyWhisper::Tensor &w(const std::string &name) const { return m_w.at(name); }
    static void add(Matrix &x, const Matrix &y)
    {
        // Adds a block's output onto its residual; `y` must have at least as many values as `x`.
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += y[i];
    }
    // Attention of n query rows over t source rows, with weights looked up under the prefix `p`.
    // It serves both kinds of attention; they differ in the source and in `causal`.
    Matrix attend(const std::string &p, const Matrix &queries, int n, const Matrix &source, int t,
                  bool causal) const
    {
        const int d = m_dims.dModel, heads = m_dims.heads, hd = d / heads;
        const Matrix q = linearRef(queries, n, w(p + ".q_proj.weight"), &w(p + ".q_proj.bias"));
        const Matrix k = linearRef(source, t, w(p + ".k_proj.weight"), nullptr);
        const Matrix v = linearRef(source, t, w(p + ".v_proj.weight"), &w(p + ".v_proj.bias"));
        Matrix mixed(static_cast<std::size_t>(n) * d, 0.0);
        for (int head = 0; head < heads; ++head)
            for (int i = 0; i < n; ++i) {
                // With `causal`, row i sees itself and the rows before it: row 0 sees one row, row
                // 3 sees four. Hidden rows are left out of the softmax altogether, so they need no
                // masking value.
                const int visible = causal ? i + 1 : t;
                std::vector<double> s(static_cast<std::size_t>(visible));
                double peak = -1e300, total = 0;
                for (int j = 0; j < visible; ++j) {
                    double dot = 0;
                    for (int c = 0; c < hd; ++c)
                        dot += q[static_cast<std::size_t>(i) * d + head * hd + c] *
                               k[static_cast<std::size_t>(j) * d + head * hd + c];
                    s[j] = dot / std::sqrt(double(hd));
                    peak = std::max(peak, s[j]);
                }
                for (double &e : s)
                    total += (e = std::exp(e - peak));
                for (int j = 0; j < visible; ++j)
                    for (int c = 0; c < hd; ++c)
                        mixed[static_cast<std::size_t>(i) * d + head * hd + c] +=
                            s[j] / total * v[static_cast<std::size_t>(j) * d + head * hd + c];
            }
        return linearRef(mixed, n, w(p + ".out_proj.weight"), &w(p + ".out_proj.bias"));
    }

    const TinyWhisper::Weights &m_w;
    TinyWhisper::Dimensions m_dims;
    Matrix m_source;
};

TEST_P(WhisperNumerics, DecoderLogitsAndGreedyTokensMatchThePlainComputation)
{
    using Logits = WhisperModel::Session::Logits;
    // Ids below this one are the text tokens. The test uses it as the end of the range when it
    // masks and picks.
    const int endOfText = TinyWhisper::specialId("<|endoftext|>");
    // A short window (the short-audio encoding) and a full one; the steps'
    // logits computed in F16, and screened and refined
    // among the text tokens as the decoding does.
    for (const auto &[t, mode] :
         {std::pair{100, Logits::exact}, std::pair{1500, Logits::exact},
          std::pair{100, Logits::screened}, std::pair{1500, Logits::screened}}) {
        SCOPED_TRACE(testing::Message() << t << (mode == Logits::exact ? " exact" : " screened"));
        std::vector<float> encoded(static_cast<std::size_t>(t) * dims.dModel);
        for (std::size_t i = 0; i < encoded.size(); ++i)
            encoded[i] = static_cast<float>(std::sin(0.013 * static_cast<double>(i)) * 1.5);
        const ReferenceDecoder reference(weights, dims, encoded);
        WhisperModel::Session session(*model, encoded, {}, mode);
        std::vector<int> tokens{
            TinyWhisper::specialId("<|startoftranscript|>"), TinyWhisper::specialId("<|pl|>"),
            TinyWhisper::specialId("<|transcribe|>"), TinyWhisper::specialId("<|notimestamps|>")};
        std::vector<float> logits = session.feed(tokens);
        // The prompt's feed returns a row for each of its four tokens. Only the last one predicts
        // the next token, so the others are dropped and `logits` has one row, as after the later
        // steps.
        logits.erase(logits.begin(), logits.end() - TinyWhisper::vocabularySize());
        // Greedy steps without timestamps: the same tokens, logits within 2e-3.
        for (int step = 0; step < 6; ++step) {
            const std::vector<double> expected = reference.lastLogits(tokens);
            ASSERT_EQ(logits.size(), expected.size());
            // Step 0 looks at the prompt's logits, which are compared in full in both modes.
            // Screening is taken into account from the first single-token feed on.
            const bool screened = mode == Logits::screened && step > 0;
            if (screened) {
                // The mask must be in place before refine(), so that the special tokens no longer
                // compete when it looks for the logits worth computing exactly.
                std::fill(logits.begin() + endOfText, logits.end(),
                          -std::numeric_limits<float>::infinity());
                session.refine(logits);
            }
            // Taken from the reference and over text tokens alone, the same range that is left
            // unmasked above.
            const double textBest =
                *std::max_element(expected.begin(), expected.begin() + endOfText);
            // Unmasked logits far below the best stay approximate.
            const std::size_t checked =
                screened ? static_cast<std::size_t>(endOfText) : expected.size();
            for (std::size_t i = 0; i < checked; ++i)
                if (!screened || expected[i] > textBest - ScreenedLogits::exactWindow + 0.01) {
                    ASSERT_NEAR(logits[i], expected[i], 2e-3) << "step " << step << " logit " << i;
                }
            // Searches text tokens only, so the end token can't be picked and all six steps run.
            // It takes either row type, float or double.
            const auto best = [endOfText](const auto &row) {
                return static_cast<int>(std::max_element(row.begin(), row.begin() + endOfText) -
                                        row.begin());
            };
            const int token = best(logits);
            ASSERT_EQ(token, best(expected)) << "step " << step;
            // The reference gets the growing list and recomputes it all; the session is fed just
            // the new token and relies on its cache. An error in the cache would show up as a
            // difference at a later step.
            tokens.push_back(token);
            logits = session.feed(std::span<const int>(&token, 1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryInstructionSet, WhisperNumerics,
                         ::testing::ValuesIn(KernelChoices::supported()), KernelChoices::label);

TEST(WhisperComputeTest, FusedAndBlockedProductsAgree)
{
    // A few rows take the fused path, many rows the widened sgemm path.
    const int out = 37, in = 45;
    std::vector<std::uint16_t> weights(static_cast<std::size_t>(out) * in);
    for (std::size_t i = 0; i < weights.size(); ++i)
        weights[i] =
            TinyWhisper::floatToHalf(static_cast<float>(std::sin(0.1 * static_cast<double>(i))));
    // Points into `weights`, which must not be resized while this is in use.
    const HalfMatrix w{weights.data(), out, in};
    std::vector<float> bias(out, 0.25f);
    ComputePool pool(3);
    // Shared by all the row counts below, so a later product finds the buffer as an earlier one
    // left it.
    std::vector<std::uint16_t> scratch;
    // The counts lie on both sides of 8 rows, to reach both paths and uneven groups of rows.
    for (const int n : {1, 3, 5, 8, 9, 20}) {
        std::vector<float> x(static_cast<std::size_t>(n) * in),
            y(static_cast<std::size_t>(n) * out);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float>(std::cos(0.3 * static_cast<double>(i)));
        linear(pool, x.data(), n, w, bias.data(), y.data(), scratch);
        for (int r = 0; r < n; ++r)
            for (int o = 0; o < out; ++o) {
                // The expected sum uses the weights after their rounding to half precision. That
                // rounding is therefore no part of the measured difference, and the tolerance can
                // be 1e-4.
                double sum = 0.25;
                for (int c = 0; c < in; ++c)
                    sum += halfToFloat(weights[static_cast<std::size_t>(o) * in + c]) *
                           x[static_cast<std::size_t>(r) * in + c];
                ASSERT_NEAR(y[static_cast<std::size_t>(r) * out + o], sum, 1e-4) << "n " << n;
            }
    }
}

namespace {

struct PathCase
{
    Arithmetic arithmetic;
    const char *label;
    // The 8-bit form forced (VELMORA_WHISPER_INT8), and whether the model's
    // norms have outlier channels.
    const char *int8 = nullptr;
    bool outliers = false;
};

std::ostream &operator<<(std::ostream &out, const PathCase &c)
{
    // GoogleTest prints a parameter through this operator when one exists, so a failure names the
    // case by its label.
    return out << c.label;
}

double relativeRms(const std::vector<double> &errors, const std::vector<double> &expected)
{
    double error = 0, size = 0;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        error += errors[i] * errors[i];
        size += expected[i] * expected[i];
    }
    return std::sqrt(error / size);
}

// The fast arithmetic against the plain reference on a generated model deep
// enough for errors to build up: several encoder layers, a window of 150
// positions, greedy steps.
class ArithmeticAccuracy : public ::testing::TestWithParam<PathCase>
{
protected:
    void SetUp() override
    {
        // Skipping during SetUp keeps the test body from running, so the body can assume that both
        // models are loaded.
        SKIP_UNLESS_AVAILABLE(GetParam().arithmetic.encoder);
        const char *int8 = GetParam().int8;
        bool known = false;
        const std::optional<Int8Choice::Form> form =
            int8 ? Int8Choice::fromName(int8, &known) : std::nullopt;
        // Only our own kernels are asked about here; a form that oneDNN computes passes through
        // without this check.
        if (form && !form->oneDnn && !int8Supported(form->kind))
            GTEST_SKIP() << int8KindName(form->kind) << " not run here: the processor lacks it";
        dims.dModel = 128;
        dims.heads = 4;
        dims.encoderLayers = 4;
        dims.decoderLayers = 2;
        dims.ffn = 512;
        // Like the sizes above, this has to be decided before the model is written. The outliers
        // end up in the stored weights, which the engine and the reference share.
        dims.outlierChannels = GetParam().outliers ? 3 : 0;
        TinyWhisper::writeModel(scratch.file("model"), scratch.file("tokenizer.json"), dims,
                                TinyWhisper::Damage::none, &weights);
        // Both models are read from the same files and differ in their arithmetic alone.
        const auto load = [&](Arithmetic arithmetic) {
            return std::make_unique<WhisperModel>(
                ModelDimensions::load(scratch.file("model/config.json")),
                scratch.file("model/model.safetensors"), 4, bestIsa(), arithmetic);
        };
        Arithmetic ours = Arithmetic::exact(); // the picks by our plain kernels alone
        ours.oneDnn = false;
        // Loaded before the 8-bit form is forced below, so the forced form can't affect the model
        // that picks the tokens.
        plain = load(ours);
        // Must stay ahead of the load on the next line, which is the one it is meant for.
        const KernelChoices::ScopedVariable forced("VELMORA_WHISPER_INT8", int8 ? int8 : "");
        model = load(GetParam().arithmetic);
    }

    TestSupport::ScratchDir scratch;
    TinyWhisper::Dimensions dims;
    TinyWhisper::Weights weights;
    std::unique_ptr<WhisperModel> plain, model;
};

} // namespace

TEST_P(ArithmeticAccuracy, EncoderLogitsAndConfidentTokensStayWithinBounds)
{
    // 300 mel frames become the 150 positions mentioned above.
    const int frames = 300;
    const std::vector<float> mel = sampleMel(frames, dims.melBins);
    const Matrix expected = referenceEncode(weights, dims, mel, frames);
    const std::vector<float> encoded = model->encode(mel);
    ASSERT_EQ(encoded.size(), expected.size());
    std::vector<double> errors(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        errors[i] = encoded[i] - expected[i];
    const double encoderError = relativeRms(errors, expected);
    // A bound on the error of the output as a whole, 1 % of its size; single values may be further
    // off.
    EXPECT_LE(encoderError, 1e-2);

    // The plain path picks the tokens; the path under test is fed the same
    // ones, and must pick the same wherever the plain pick leads by > 0.5.
    const std::vector<float> plainEncoded = plain->encode(mel);
    // The reference decoder runs on the reference encoder's output, while the session runs on its
    // own. The logit error below thus contains the encoder's error as well as the decoder's.
    const std::vector<float> referenceEncoded(expected.begin(), expected.end());
    const ReferenceDecoder reference(weights, dims, referenceEncoded);
    WhisperModel::Session session(*model, encoded, {});
    WhisperModel::Session plainSession(*plain, plainEncoded, {});
    std::vector<int> tokens{
        TinyWhisper::specialId("<|startoftranscript|>"), TinyWhisper::specialId("<|pl|>"),
        TinyWhisper::specialId("<|transcribe|>"), TinyWhisper::specialId("<|notimestamps|>")};
    const auto vocab = static_cast<std::size_t>(TinyWhisper::vocabularySize());
    std::vector<float> logits = session.feed(tokens), plainLogits = plainSession.feed(tokens);
    std::vector<double> logitErrors, logitsExpected;
    int confident = 0, differing = 0;
    for (int step = 0; step < 12; ++step) {
        const std::vector<double> want = reference.lastLogits(tokens);
        // The first feed returns a row per prompt token and the later ones a single row. Counting
        // back from the end finds the last row in both cases.
        const float *got = logits.data() + logits.size() - vocab;
        const float *plainGot = plainLogits.data() + plainLogits.size() - vocab;
        for (std::size_t i = 0; i < vocab; ++i) {
            // Errors of all the steps are gathered into one list, so the bound below applies to
            // the run as a whole and not to each step.
            logitErrors.push_back(got[i] - want[i]);
            logitsExpected.push_back(want[i]);
        }
        std::vector<int> order(vocab);
        std::iota(order.begin(), order.end(), 0);
        // Brings the ids of the two largest plain logits to the front and leaves the rest
        // unordered, which is enough to get the pick and its lead.
        std::partial_sort(order.begin(), order.begin() + 2, order.end(),
                          [&](int a, int b) { return plainGot[a] > plainGot[b]; });
        const int pick = order[0];
        // Where the two best are nearly level, a tiny error may swap them, and that says little. A
        // lead of 0.3 is passed over, while one of 0.8 must give the same pick.
        if (plainGot[order[0]] - plainGot[order[1]] > 0.5f) {
            ++confident;
            const auto picked = std::max_element(got, got + vocab) - got;
            differing += picked != pick;
            EXPECT_EQ(picked, pick) << "step " << step;
        }
        // The plain pick goes to both sessions and to the reference, even if the path under test
        // chose another. The sequences stay identical, so later steps remain comparable.
        tokens.push_back(pick);
        // This replaces the vectors that `got` and `plainGot` point into, so those pointers are
        // taken afresh at the start of each step.
        logits = session.feed(std::span<const int>(&pick, 1));
        plainLogits = plainSession.feed(std::span<const int>(&pick, 1));
    }
    const double logitError = relativeRms(logitErrors, logitsExpected);
    EXPECT_LE(logitError, 2e-2);
    // Without this check, a run in which no step had a clear lead would pass without having
    // compared a single pick.
    ASSERT_GT(confident, 0) << "no step to compare the picks at";
    std::printf("[ measured ] %s: encoder relative RMS error %.2e, logits %.2e; "
                "%d of 12 greedy steps led by > 0.5, %d of them picked otherwise\n",
                GetParam().label, encoderError, logitError, confident, differing);
    // Stores the figures in GoogleTest's report next to the result, in addition to the line
    // printed above.
    RecordProperty("encoderRelativeRms", std::to_string(encoderError));
    RecordProperty("logitsRelativeRms", std::to_string(logitError));
}

// The labels become part of the test names, so they must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryPath, ArithmeticAccuracy,
    ::testing::Values(
        PathCase{Arithmetic::exact(), "f32"},
        PathCase{{EncoderArithmetic::f32, DecoderWeights::int8}, "f32_int8"},
        PathCase{{EncoderArithmetic::f32, DecoderWeights::sixBit}, "f32_6bit"},
        PathCase{{EncoderArithmetic::bf16, DecoderWeights::sixBit}, "bf16_6bit"},
        PathCase{{EncoderArithmetic::bf16, DecoderWeights::int8}, "bf16_int8"},
        PathCase{{EncoderArithmetic::amx, DecoderWeights::int8}, "amx_int8"},
        PathCase{{EncoderArithmetic::int8, DecoderWeights::int8}, "int8_int8"},
        // The products each kind runs in 8 bits (Int8Choice::inEightBits),
        // on norms with outlier channels smoothed into the weights; the
        // portable kind has VNNI's levels. The kinds with a side in 7 bits
        // run none: their products' errors are in Int8Accuracy's table.
        PathCase{{EncoderArithmetic::int8, DecoderWeights::int8},
                 "int8_avx2_words_outliers",
                 "avx2-words",
                 true},
        PathCase{{EncoderArithmetic::int8, DecoderWeights::int8},
                 "int8_portable_outliers",
                 "portable",
                 true},
        PathCase{{EncoderArithmetic::int8, DecoderWeights::int8},
                 "int8_avx_vnni_outliers",
                 "avx-vnni",
                 true},
        PathCase{{EncoderArithmetic::int8, DecoderWeights::int8},
                 "int8_avx_vnni_words_outliers",
                 "avx-vnni-words",
                 true},
        PathCase{{EncoderArithmetic::int8, DecoderWeights::int8},
                 "int8_avx512_vnni_outliers",
                 "avx512-vnni",
                 true},
        PathCase{{EncoderArithmetic::int8, DecoderWeights::int8},
                 "int8_avx512_vnni_words_outliers",
                 "avx512-vnni-words",
                 true},
        PathCase{Arithmetic::exact(), "f32_outliers", nullptr, true},
        PathCase{{EncoderArithmetic::f32, DecoderWeights::int8, false}, "f32_int8_ours"},
        PathCase{{EncoderArithmetic::bf16, DecoderWeights::int8, false}, "bf16_int8_ours"},
        PathCase{{EncoderArithmetic::amx, DecoderWeights::int8, false}, "amx_int8_ours"}),
    [](const ::testing::TestParamInfo<PathCase> &info) { return std::string(info.param.label); });

namespace {

// The relative RMS error of `got` against `expected`.
double relativeRmsOf(const std::vector<float> &got, const Matrix &expected)
{
    std::vector<double> errors(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        errors[i] = got[i] - expected[i];
    return relativeRms(errors, expected);
}

} // namespace

// Each projection and feed-forward product of every encoder layer in 8 bits
// against the double reference's on the same input, on norms with outlier
// channels: smoothed into the weights as the engine folds them into the
// norms, and not. The end-to-end bound is ArithmeticAccuracy's; this is
// where each product's share of it comes from.
TEST(Int8Accuracy, EveryProductOfEveryLayerOnNormsWithOutliers)
{
    TinyWhisper::Dimensions dims;
    dims.dModel = 128;
    dims.heads = 4;
    dims.encoderLayers = 4;
    dims.decoderLayers = 1;
    dims.ffn = 512;
    dims.outlierChannels = 3;
    TestSupport::ScratchDir scratch;
    TinyWhisper::Weights weights;
    // Only the weights are written, since no engine model is loaded here: the products are called
    // directly on the reference's inputs.
    TinyWhisper::writeWeights(scratch.file("model"), dims, TinyWhisper::Damage::none, &weights);
    ComputePool pool(3);
    // The mel input has 2 * t frames, which the convolutions halve to these 150 rows.
    const int d = dims.dModel, t = 150;
    // Half-precision copies, made on first use and kept. A std::map doesn't move its entries when
    // others are added, so the pointers inside earlier HalfMatrix values stay valid while the
    // table grows.
    std::map<std::string, std::vector<std::uint16_t>> halves;
    const auto half = [&](const std::string &name) {
        std::vector<std::uint16_t> &h = halves[name];
        if (h.empty())
            for (const float v : weights.at(name).values)
                h.push_back(halfFromFloat(v));
        const auto rows = static_cast<int>(weights.at(name).shape[0]);
        return HalfMatrix{h.data(), rows, static_cast<int>(h.size()) / rows};
    };
    struct Row
    {
        const Int8Kernels *kernels;
        int layer;
        // The two errors of each product, indexed in the order of `names` below.
        double smoothed[6], plain[6];
    };
    std::vector<Row> table;
    const char *names[] = {"q", "k", "v", "out", "fc1", "fc2"};
    // The reference encoder runs again for each kind. Its own results don't depend on the kind, so
    // all kinds are measured on identical inputs.
    for (const Int8Kind kind : int8Candidates()) {
        const Int8Kernels &kernels = int8Kernels(kind);
        referenceEncode(
            weights, dims, sampleMel(2 * t, dims.melBins), 2 * t, [&](const LayerInputs &in) {
                const std::string p = "model.encoder.layers." + std::to_string(in.layer) + ".";
                // This list, `inputs` and `names` go together by index; the checks on i further
                // down rely on the same order.
                const std::string products[] = {"self_attn.q_proj",
                                                "self_attn.k_proj",
                                                "self_attn.v_proj",
                                                "self_attn.out_proj",
                                                "fc1",
                                                "fc2"};
                const Matrix *inputs[] = {in.attentionInput, in.attentionInput, in.attentionInput,
                                          in.mixed,          in.mlpInput,       in.hidden};
                // The query, key and value projections read the same norm output, so they share
                // one set of scales, worked out from all three weights together.
                const std::vector<float> attentionScales = smoothingScales(
                    pool, weights.at(p + "self_attn_layer_norm.weight").values.data(),
                    weights.at(p + "self_attn_layer_norm.bias").values.data(), d,
                    {half(p + products[0] + ".weight"), half(p + products[1] + ".weight"),
                     half(p + products[2] + ".weight")},
                    kernels.migration);
                const std::vector<float> mlpScales =
                    smoothingScales(pool, weights.at(p + "final_layer_norm.weight").values.data(),
                                    weights.at(p + "final_layer_norm.bias").values.data(), d,
                                    {half(p + "fc1.weight")}, kernels.migration);
                Row row{&kernels, in.layer, {}, {}};
                for (int i = 0; i < 6; ++i) {
                    const TinyWhisper::Tensor &w = weights.at(p + products[i] + ".weight");
                    // Index 1 is the key projection, which has no bias.
                    const TinyWhisper::Tensor *bias =
                        i == 1 ? nullptr : &weights.at(p + products[i] + ".bias");
                    // Computed from the float weights, while the 8-bit matrix is made from the
                    // half-precision copy. The measured error includes both roundings.
                    const Matrix expected = linearRef(*inputs[i], t, w, bias);
                    const HalfMatrix h = half(p + products[i] + ".weight");
                    // Scales exist just for products fed straight from a norm, which can absorb
                    // the division. The inputs of out_proj and fc2 come from the attention and the
                    // GELU, so those two have none.
                    const std::vector<float> *scales = i < 3    ? &attentionScales
                                                       : i == 4 ? &mlpScales
                                                                : nullptr;
                    std::vector<float> x(inputs[i]->begin(), inputs[i]->end()), y(expected.size());
                    Int8Scratch products8;
                    // The unsmoothed product has to run first, because the smoothing below divides
                    // `x` in place.
                    const Int8Matrix plain = Int8Matrix::quantize(pool, h, kernels);
                    linear(pool, x.data(), t, plain, bias ? bias->values.data() : nullptr, y.data(),
                           products8);
                    row.plain[i] = relativeRmsOf(y, expected);
                    if (scales) { // the norm's output divided, as its folded gain and bias give it
                        // `x` is stored row by row, so the remainder is the channel: with 128
                        // columns, value 130 is channel 2 of the second row.
                        for (std::size_t j = 0; j < x.size(); ++j)
                            x[j] /= (*scales)[j % static_cast<std::size_t>(h.cols)];
                        // The weights are given the same scales that the input was divided by, so
                        // the product is still to be compared with the unchanged `expected`.
                        const Int8Matrix smoothed =
                            Int8Matrix::quantize(pool, h, kernels, scales->data());
                        linear(pool, x.data(), t, smoothed, bias ? bias->values.data() : nullptr,
                               y.data(), products8);
                        row.smoothed[i] = relativeRmsOf(y, expected);
                    } else {
                        // Nothing to smooth here, so both columns of the table show the same
                        // figure.
                        row.smoothed[i] = row.plain[i];
                    }
                }
                table.push_back(row);
            });
    }
    std::printf("[ measured ] relative RMS error of each 8-bit product, smoothed (not smoothed)\n");
    for (const Row &row : table) {
        std::printf("[ measured ] %-46s layer %d:", row.kernels->name, row.layer);
        for (int i = 0; i < 6; ++i)
            std::printf("  %s %.2e (%.2e)", names[i], row.smoothed[i], row.plain[i]);
        std::printf("\n");
        // Judged by the smaller of the two largest values: if either side stops short of 127, the
        // looser bound applies, whatever range the other has.
        const bool sevenBits =
            std::min(row.kernels->inputLargest, row.kernels->weightLargest) < 127;
        for (int i = 0; i < 6; ++i) {
            // A side in 7 bits errs about twice as much as 8 bits a side;
            // 12-bit input about half.
            EXPECT_LE(row.smoothed[i], sevenBits ? 3e-2 : 1.5e-2)
                << row.kernels->name << " layer " << row.layer << " " << names[i];
            if (i < 3 || i == 4) { // smoothing must pay where the outliers are
                // The error must drop by more than 30 %: a plain error of 0.02 requires less than
                // 0.014 with smoothing.
                EXPECT_LT(row.smoothed[i], 0.7 * row.plain[i])
                    << row.kernels->name << " layer " << row.layer << " " << names[i];
            }
        }
    }
    // With no candidate kinds, the loops above would check nothing and the test would pass; this
    // makes it fail instead.
    ASSERT_FALSE(table.empty());
}
