// The 8-bit products: each kind's integer sums against plain loops, the
// whole product against its dequantized values, the smoothing fold, and the
// choice of whether 8 bits pay on a processor.
#include "KernelChoices.h"

#include "Transcription/Whisper/Int8Choice.h"
#include "Transcription/Whisper/Int8Products.h"
#include "Transcription/Whisper/KeptMeasure.h"
#include "Transcription/Whisper/WhisperArithmetic.h"
#include "Transcription/Whisper/WhisperError.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace Whisper;

namespace {

// Lists the kinds whether or not this processor has them, so that a missing one shows up as
// skipped instead of going unnoticed. A kind left out of this list gets none of the tests below.
constexpr Int8Kind allKinds[] = {
    Int8Kind::portable, Int8Kind::avx2Pairs,    Int8Kind::avx2Quads,  Int8Kind::avx2Words,
    Int8Kind::avxVnni,  Int8Kind::avxVnniWords, Int8Kind::avx512Vnni, Int8Kind::avx512VnniWords};

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so the hyphens of
// a form's name are replaced.
std::string kindLabel(const ::testing::TestParamInfo<Int8Kind> &info)
{
    std::string name = Int8Choice::name(Int8Choice::Form{false, info.param});
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class Int8KindTest : public ::testing::TestWithParam<Int8Kind>
{
protected:
    // A skip raised here keeps the test's body from running, so kernels() is asked only for a kind
    // the processor can execute.
    void SetUp() override
    {
        // VNNI has no processor here to run on everywhere: such a kind is
        // reported skipped, never passed.
        if (!int8Supported(GetParam()))
            GTEST_SKIP() << int8KindName(GetParam()) << " not run here: the processor lacks it";
    }
    const Int8Kernels &kernels() const { return int8Kernels(GetParam()); }
};

// A panel as Int8Matrix lays one out, from levels [16 x depth].
std::vector<std::int8_t> panelOf(const std::vector<std::int8_t> &levels, int depth, int group)
{
    // The panel holds the same levels in another order, with no padding added; the depths passed
    // in are multiples of 8. The group decides which neighbouring depths lie side by side in
    // memory.
    std::vector<std::int8_t> panel(levels.size());
    for (int r = 0; r < int8PanelWidth; ++r)
        for (int c = 0; c < depth; ++c)
            panel[int8PanelIndex(group, r, c)] = levels[static_cast<std::size_t>(r) * depth + c];
    return panel;
}

// The last two fills push sums to their ends: inputs stay at their highest level, with weights all
// at the highest (largest) or all at the lowest (opposed).
enum class Fill { random, largest, opposed };

} // namespace

TEST_P(Int8KindTest, TilesSumExactlyOverTheWholeDepthAtTheLevelsTheyHold)
{
    const Int8Kernels &k = kernels();
    // The stored inputs are centred on the offset, not on zero. With an offset of 64 and a largest
    // of 63, for example, they would run from 1 to 127. The plain loop below sums these stored
    // values, offset included, because the tile gets zero corrections.
    const int inputHigh = k.inputOffset() + k.inputLargest,
              inputLow = k.inputOffset() - k.inputLargest;
    std::mt19937 random(11);
    const struct
    {
        int rows, cols, depth;
        Fill fill;
    } cases[] = {
        {1, 1, 8, Fill::random},     {2, 5, 8, Fill::random},     {3, 16, 16, Fill::random},
        {4, 16, 64, Fill::random},   {4, 9, 1288, Fill::random},  {1, 16, 5120, Fill::random},
        {4, 16, 512, Fill::largest}, {3, 13, 512, Fill::opposed}, {4, 16, 5120, Fill::largest},
        {2, 7, 40, Fill::opposed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << " x " << c.depth);
        std::uniform_int_distribution<int> input(inputLow, inputHigh),
            weight(-k.weightLargest, k.weightLargest);
        std::vector<int> a(static_cast<std::size_t>(c.rows) * c.depth);
        // Room for a full panel of 16 whatever the case's columns; the rows past them stay zero.
        std::vector<std::int8_t> w(static_cast<std::size_t>(int8PanelWidth) * c.depth, 0);
        for (int &level : a)
            level = c.fill == Fill::random ? input(random) : inputHigh;
        // As the kernels read them: bytes, or 16-bit words.
        std::vector<std::uint8_t> bytes(a.size() * k.inputBytes);
        // The index counts levels, not bytes: with 2-byte inputs, level i is written at byte 2 *
        // i.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (k.inputBytes == 2)
                reinterpret_cast<std::int16_t *>(bytes.data())[i] = static_cast<std::int16_t>(a[i]);
            else
                bytes[i] = static_cast<std::uint8_t>(a[i]);
        for (int r = 0; r < c.cols; ++r)
            for (int j = 0; j < c.depth; ++j)
                // Opposed: every pair of products at the 16-bit sum's far end, of one sign.
                w[static_cast<std::size_t>(r) * c.depth + j] =
                    static_cast<std::int8_t>(c.fill == Fill::random    ? weight(random)
                                             : c.fill == Fill::largest ? k.weightLargest
                                                                       : -k.weightLargest);
        const std::vector<std::int8_t> panel = panelOf(w, c.depth, k.group);
        // Scales of one with no bias and no corrections leave the bare integer sum as the tile's
        // output, so it can be compared exactly.
        const std::vector<float> ones(int8PanelWidth, 1.0f), zeros(int8PanelWidth, 0.0f);
        const std::vector<std::int32_t> none(int8PanelWidth, 0);
        // Marks outputs the tile must leave alone. The weights past the last column are zero, so a
        // stray write there would give 0 and not this value.
        constexpr float untouched = -12345.0f;
        std::vector<float> y(static_cast<std::size_t>(c.rows) * int8PanelWidth, untouched);
        Int8Tile t;
        t.a = bytes.data();
        // The input stride is in bytes: a depth of 8 gives 8 for byte inputs and 16 for 16-bit
        // ones. The output stride below counts floats and stays 16 even when fewer columns are
        // asked for.
        t.lda = static_cast<std::size_t>(c.depth) * k.inputBytes;
        t.rows = c.rows;
        t.panel = panel.data();
        t.depth = c.depth;
        t.xScales = ones.data();
        t.wScales = ones.data();
        t.corrections = none.data();
        t.bias = zeros.data();
        t.y = y.data();
        t.ldy = int8PanelWidth;
        t.cols = c.cols;
        k.tile(t);
        for (int i = 0; i < c.rows; ++i)
            for (int j = 0; j < int8PanelWidth; ++j) {
                // For byte inputs the sum reaches at most 5120 * 255 * 127 = 165,811,200. That
                // fits 32 bits but lies past 2^24, where floats stop holding every integer, so the
                // expected sum is converted to float before the comparison too.
                std::int64_t sum = 0;
                for (int l = 0; l < c.depth; ++l)
                    sum += a[static_cast<std::size_t>(i) * c.depth + l] *
                           w[static_cast<std::size_t>(j) * c.depth + l];
                const float got = y[static_cast<std::size_t>(i) * int8PanelWidth + j];
                if (j < c.cols)
                    ASSERT_EQ(got, static_cast<float>(sum)) << "row " << i << " column " << j;
                else
                    ASSERT_EQ(got, untouched) << "column " << j << " past the tile's written";
            }
    }
}

TEST_P(Int8KindTest, ProductsMatchTheirDequantizedValuesOnOddShapes)
{
    const Int8Kernels &k = kernels();
    ComputePool pool(3);
    std::mt19937 random(3);
    std::normal_distribution<float> value(0.0f, 1.0f);
    const struct
    {
        // The shapes leave remainders: 17 outputs are one panel of 16 and one more, 161 are ten
        // panels and one, and input widths such as 9, 77 and 1283 are not multiples of 8.
        int n, out, in;
        Epilogue epilogue;
    } cases[] = {
        {1, 1, 1, Epilogue::store},       {3, 17, 9, Epilogue::store},
        {5, 33, 130, Epilogue::gelu},     {13, 50, 301, Epilogue::addTo},
        {97, 45, 77, Epilogue::store},    {6, 16, 1283, Epilogue::gelu},
        {203, 161, 515, Epilogue::addTo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " x " << c.out << " x " << c.in);
        std::vector<std::uint16_t> w(static_cast<std::size_t>(c.out) * c.in);
        for (auto &h : w)
            h = halfFromFloat(value(random));
        std::vector<float> x(static_cast<std::size_t>(c.n) * c.in), bias(c.out);
        for (float &v : x)
            v = value(random);
        for (float &b : bias)
            b = value(random);
        const Int8Matrix m = Int8Matrix::quantize(pool, {w.data(), c.out, c.in}, k);
        // Starting from 0.5 instead of zero gives addTo something to add to, and shows that the
        // other epilogues overwrite what was there.
        std::vector<float> y(static_cast<std::size_t>(c.n) * c.out, 0.5f);
        const std::vector<float> before = y;
        Int8Scratch scratch;
        linear(pool, x.data(), c.n, m, bias.data(), y.data(), scratch, c.epilogue);
        double error = 0, size = 0;
        for (int i = 0; i < c.n; ++i) {
            const float *row = x.data() + static_cast<std::size_t>(i) * c.in;
            // Each input row has its own scale, set by its largest magnitude. With a peak of 3.0
            // and 127 levels, an input of 1.0 becomes level 42 (42.33 rounded) and reads back as
            // about 0.992.
            float peak = 0;
            for (int l = 0; l < c.in; ++l)
                peak = std::max(peak, std::fabs(row[l]));
            // As the kernels round: by the inverse of the row's scale.
            const float scale = peak / static_cast<float>(k.inputLargest);
            // A row of zeros has scale 0. An inverse of 0 then avoids the division, and the
            // expected output is the bias alone.
            const float inverse = scale > 0 ? 1.0f / scale : 0.0f;
            for (int o = 0; o < c.out; ++o) {
                // Two references are built side by side: one from the rounded inputs and weights,
                // which the kernel should reproduce closely, and one from the unrounded values,
                // which shows what the rounding costs.
                double levels = bias[o], exact = bias[o];
                for (int l = 0; l < c.in; ++l) {
                    levels += double(scale) * std::lrint(row[l] * inverse) * m.weight(o, l);
                    exact +=
                        double(row[l]) * halfToFloat(w[static_cast<std::size_t>(o) * c.in + l]);
                }
                // Applies the case's epilogue to a reference sum: GELU in its exact form with erf,
                // or the addition of what y held before the call. Both references go through it,
                // so errors are measured on the finished output.
                const auto finish = [&](double v) {
                    if (c.epilogue == Epilogue::gelu)
                        v = 0.5 * v * (1 + std::erf(v / std::sqrt(2.0)));
                    if (c.epilogue == Epilogue::addTo)
                        v += before[static_cast<std::size_t>(i) * c.out + o];
                    return v;
                };
                const double got = y[static_cast<std::size_t>(i) * c.out + o];
                // The tolerance is part absolute and part relative: it is 1e-4 around zero and
                // 1e-3 for an expected value of 9.
                ASSERT_NEAR(got, finish(levels), 1e-4 * (1 + std::fabs(finish(levels))))
                    << "row " << i << " output " << o;
                // The rounding error is gathered over the whole product, since a single output
                // near zero could have a large relative error without meaning anything.
                error += std::pow(got - finish(exact), 2);
                size += std::pow(finish(exact), 2);
            }
        }
        // Rounding to the levels: about 1 % of the product at 8 bits a side,
        // twice that with one side in 7 bits, never near 10 %.
        const double bound = k.inputLargest >= 127 && k.weightLargest == 127 ? 2e-2 : 4e-2;
        // The root of the summed squares' ratio is the relative error of the whole product: 0.02
        // means an error 2 % of the product's own size.
        EXPECT_LE(std::sqrt(error / size), bound);
    }
}

TEST_P(Int8KindTest, ProductsSideBySideGiveEachProductToTheBit)
{
    const Int8Kernels &k = kernels();
    ComputePool pool(3);
    std::mt19937 random(5);
    std::normal_distribution<float> value(0.0f, 1.0f);
    // Outputs not a whole panel, and one of fewer rows than a panel, between others.
    const int n = 61, in = 200;
    const struct
    {
        int out;
        Epilogue epilogue;
        // False passes a null bias, so the side-by-side call has to handle targets with and
        // without one together.
        bool bias;
    } products[] = {{40, Epilogue::store, true},
                    {9, Epilogue::gelu, true},
                    {64, Epilogue::addTo, false},
                    {100, Epilogue::gelu, false}};
    // One input serves all four products, which is what lets them share its levels.
    std::vector<float> x(static_cast<std::size_t>(n) * in);
    for (float &v : x)
        v = value(random);
    std::vector<Int8Matrix> matrices;
    std::vector<std::vector<float>> biases, alone, together;
    for (const auto &p : products) {
        std::vector<std::uint16_t> w(static_cast<std::size_t>(p.out) * in);
        for (auto &h : w)
            h = halfFromFloat(value(random));
        matrices.push_back(Int8Matrix::quantize(pool, {w.data(), p.out, in}, k));
        biases.emplace_back(p.out);
        for (float &b : biases.back())
            b = value(random);
        // Both copies start with the same contents, because the addTo product depends on what was
        // there before.
        alone.emplace_back(static_cast<std::size_t>(n) * p.out, 0.25f);
        together.push_back(alone.back());
    }
    std::vector<Int8Target> targets;
    Int8Scratch scratch;
    // The targets are collected only after the vectors have stopped growing. They hold pointers to
    // the matrices, and a later push_back to that vector could move its elements and leave the
    // pointers dangling.
    for (std::size_t m = 0; m < std::size(products); ++m) {
        const float *bias = products[m].bias ? biases[m].data() : nullptr;
        // The same scratch goes from product to product and then to linearEach, so no result may
        // depend on what an earlier call left in it.
        linear(pool, x.data(), n, matrices[m], bias, alone[m].data(), scratch,
               products[m].epilogue);
        targets.push_back({&matrices[m], bias, together[m].data(), products[m].epilogue});
    }
    linearEach(pool, x.data(), n, targets, scratch);
    // Compared without a tolerance: running side by side may change the order of the work but not
    // a single result.
    for (std::size_t m = 0; m < std::size(products); ++m)
        EXPECT_EQ(together[m], alone[m]) << "product " << m;

    // Matrices of another width cannot share the input's levels.
    std::vector<std::uint16_t> narrow(static_cast<std::size_t>(16) * 100, halfFromFloat(0.5f));
    // This matrix takes 100 inputs where the others take 200. One such target among valid ones has
    // to fail the whole call.
    const Int8Matrix other = Int8Matrix::quantize(pool, {narrow.data(), 16, 100}, k);
    targets.push_back({&other, nullptr, together[0].data(), Epilogue::store});
    EXPECT_THROW(linearEach(pool, x.data(), n, targets, scratch), std::invalid_argument);
}

TEST_P(Int8KindTest, ARowHoldingNanSpoilsOnlyItsOwnOutputs)
{
    ComputePool pool(2);
    const int n = 6, out = 20, in = 24;
    // With weights of 0.5 and inputs of 0.25, each of the 24 products is 0.125, so an unspoiled
    // output is 3.0.
    std::vector<std::uint16_t> w(static_cast<std::size_t>(out) * in, halfFromFloat(0.5f));
    w[3 * in + 5] = 0x7e00; // NaN in weight row 3
    std::vector<float> x(static_cast<std::size_t>(n) * in, 0.25f);
    // The plain product would be infinite in this row. In 8 bits an infinite peak gives no usable
    // scale, so the row is expected to come out as NaN.
    x[4 * in + 2] = std::numeric_limits<float>::infinity(); // input row 4
    const Int8Matrix m = Int8Matrix::quantize(pool, {w.data(), out, in}, kernels());
    std::vector<float> y(static_cast<std::size_t>(n) * out);
    Int8Scratch scratch;
    linear(pool, x.data(), n, m, nullptr, y.data(), scratch);
    for (int i = 0; i < n; ++i)
        for (int o = 0; o < out; ++o) {
            const float got = y[static_cast<std::size_t>(i) * out + o];
            // Row 4 spoils its 20 outputs and weight row 3 spoils one in each of the other 5 rows:
            // 25 NaNs among 120 outputs, and the other 95 must still be right.
            if (i == 4 || o == 3)
                EXPECT_TRUE(std::isnan(got)) << i << ", " << o;
            else
                EXPECT_NEAR(got, in * 0.125f, 1e-4) << i << ", " << o;
        }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Int8KindTest, ::testing::ValuesIn(allKinds), kindLabel);

// Smoothing moves a channel's range from the norm's output into the
// weights: the product is the same, and in 8 bits the rest of each row
// keeps its precision.
TEST(Int8Smoothing, TheFoldLeavesTheProductAndEvensTheInputRows)
{
    ComputePool pool(3);
    const int n = 64, d = 96, out = 80;
    std::mt19937 random(9);
    std::normal_distribution<float> value(0.0f, 1.0f);
    std::vector<float> gamma(d), beta(d), x(static_cast<std::size_t>(n) * d);
    for (int c = 0; c < d; ++c) {
        gamma[c] = 1.0f + 0.1f * value(random);
        beta[c] = 0.1f * value(random);
    }
    // An input row's step follows its peak, so one outlier coarsens the whole row: with 127
    // levels, a peak of 3 gives steps of about 0.024 and a peak of 50 gives about 0.39.
    for (const int c : {5, 41, 77}) // outlier channels, as trained norms have
        gamma[c] *= 25.0f;
    for (float &v : x)
        v = value(random);
    std::vector<std::uint16_t> w(static_cast<std::size_t>(out) * d);
    // The matrix is stored output by output, so i % d is the channel. The outlier channels get
    // weights a fifth as large: 25 * 0.2 still makes them weigh about five times an ordinary
    // channel.
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] =
            halfFromFloat(value(random) * (i % d == 5 || i % d == 41 || i % d == 77 ? 0.2f : 1.0f));
    const HalfMatrix half{w.data(), out, d};
    // There is one scale per channel, and it has to be applied on both sides: to the norm through
    // smoothNorm and to the weights when they are quantized. Using it on one side only would
    // change the product.
    const std::vector<float> scales =
        smoothingScales(pool, gamma.data(), beta.data(), d, {half}, 0.5f);
    // smoothNorm changes its arguments in place, and the plain norm is still needed for the exact
    // product, so it works on copies.
    std::vector<float> smoothGamma = gamma, smoothBeta = beta;
    smoothNorm(smoothGamma.data(), smoothBeta.data(), scales);

    std::vector<float> normed(x.size()), smoothed(x.size());
    layerNorm(pool, x.data(), n, d, gamma.data(), beta.data(), normed.data());
    layerNorm(pool, x.data(), n, d, smoothGamma.data(), smoothBeta.data(), smoothed.data());
    // The exact product, and the smoothed weights' in F32 from their levels' own form.
    std::vector<double> exact(static_cast<std::size_t>(n) * out, 0.0), folded(exact.size(), 0.0);
    for (int i = 0; i < n; ++i)
        for (int o = 0; o < out; ++o)
            for (int c = 0; c < d; ++c) {
                const double weight = halfToFloat(w[static_cast<std::size_t>(o) * d + c]);
                exact[static_cast<std::size_t>(i) * out + o] +=
                    normed[static_cast<std::size_t>(i) * d + c] * weight;
                // The weight is multiplied by the channel's scale, so the smoothed norm must have
                // divided by it. With a scale of 4, an input of 2.0 becomes 0.5 and a weight of
                // 0.1 becomes 0.4: the product stays 0.2.
                folded[static_cast<std::size_t>(i) * out + o] +=
                    smoothed[static_cast<std::size_t>(i) * d + c] * weight * scales[c];
            }
    // Takes any indexable result, since the folded product is in doubles and the kernels' output
    // in floats. Both are measured against the same exact product.
    const auto relative = [&](const auto &got) {
        double error = 0, size = 0;
        for (std::size_t i = 0; i < exact.size(); ++i) {
            error += std::pow(got[i] - exact[i], 2);
            size += exact[i] * exact[i];
        }
        return std::sqrt(error / size);
    };
    // Smoothing by itself loses nothing but float rounding in the norm, hence a bound far below
    // any 8-bit error.
    EXPECT_LE(relative(folded), 1e-5);

    Int8Scratch scratch;
    std::vector<float> y(exact.size());
    for (const Int8Kind kind : int8Candidates()) {
        SCOPED_TRACE(int8KindName(kind));
        const Int8Kernels &k = int8Kernels(kind);
        // The temporary matrix lives until the end of the full expression, so it outlasts the call
        // that reads it.
        linear(pool, normed.data(), n, Int8Matrix::quantize(pool, half, k), nullptr, y.data(),
               scratch);
        const double plainError = relative(y);
        // The weights are passed unsmoothed along with the scales, which quantize folds in itself.
        // Scaling them beforehand as well would apply the fold twice.
        linear(pool, smoothed.data(), n, Int8Matrix::quantize(pool, half, k, scales.data()),
               nullptr, y.data(), scratch);
        const double smoothedError = relative(y);
        std::printf("[ measured ] %s: 8-bit product on outlier channels %.2e, smoothed %.2e\n",
                    k.name, plainError, smoothedError);
        // Two conditions: smoothing must at least halve the error, so a plain error of 4e-2 needs
        // less than 2e-2, and the result must also stay under a fixed bound for the kind's levels.
        EXPECT_LT(smoothedError, plainError / 2);
        EXPECT_LE(smoothedError, k.inputLargest >= 127 && k.weightLargest == 127 ? 1.5e-2 : 3e-2);
    }
}

namespace {

// A timer that takes the given times in turn, then the last one again.
Int8Choice::Timer timesOf(std::vector<double> times)
{
    // The position lives in the closure, so each timer built here counts its own calls. {9.0, 0.5}
    // gives 9.0, then 0.5 for every later call. The list needs at least one time, as size() - 1
    // would wrap around on an empty one.
    return [times = std::move(times), next = std::size_t(0)]() mutable {
        const double t = times[std::min(next, times.size() - 1)];
        ++next;
        return t;
    };
}

} // namespace

// Real speech decides which forms may run; of those the fastest runs where
// it beats F32 by more than a tie.
TEST(Int8ChoiceTest, EightBitsRunWhereTheyAreFaster)
{
    using Form = Int8Choice::Form;
    const Form quads{false, Int8Kind::avx2Quads}, pairs{false, Int8Kind::avx2Pairs},
        oneDnn{true, Int8Kind::portable};
    const struct
    {
        const char *what;
        // The first time in each list is the warm-up run; the rounds that count follow it.
        std::vector<double> f32;
        std::vector<std::vector<double>> candidates; // quads, pairs, oneDNN
        // Empty means that F32 stays.
        std::optional<Form> chosen;
    } cases[] = {
        {"a tie", {1.0}, {{0.99}, {1.0}, {1.01}}, std::nullopt},
        {"barely faster", {1.0}, {{0.96}, {0.97}, {0.99}}, quads},
        {"at the paying share", {1.0}, {{0.98}, {0.99}, {0.995}}, quads},
        {"twice as fast", {1.0}, {{0.55}, {0.5}, {0.6}}, pairs},
        {"oneDNN the fastest", {1.0}, {{0.7}, {0.75}, {0.4}}, oneDnn},
        {"slower", {1.0}, {{1.3}, {1.2}, {1.1}}, std::nullopt},
        // The warm-up run is not timed; the best of the rounds counts.
        {"a slow warm-up", {1.0}, {{9.0, 0.5, 0.6, 0.7}, {1.0}, {1.0}}, quads},
        {"one slow round", {1.0, 1.0, 3.0, 1.0}, {{0.9, 2.0, 0.7, 0.9}, {1.0}, {1.0}}, quads},
        {"F32 slowed in one round only",
         {1.0, 0.6, 0.6, 0.6},
         {{0.59}, {1.0}, {1.0}},
         std::nullopt},
    };
    // Two cases worked through: with one slow round, F32's best is 1.0 and the quads' best 0.7, so
    // the quads win. With F32 slow only at first, its best is 0.6, and 0.59 is above 0.98 * 0.6 =
    // 0.588, so it counts as a tie and F32 stays.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Int8Choice::Candidate> candidates{{quads, timesOf(c.candidates[0])},
                                                      {pairs, timesOf(c.candidates[1])},
                                                      {oneDnn, timesOf(c.candidates[2])}};
        EXPECT_EQ(Int8Choice::fastest(timesOf(c.f32), candidates), c.chosen);
    }
    // Forced to 8 bits, with no F32 to beat: the fastest form, even if slow.
    const std::vector<Int8Choice::Candidate> slow{{quads, timesOf({1.4})}, {pairs, timesOf({1.3})}};
    // An empty timer stands for no F32 to compare with, so 1.3 wins over 1.4 although both are
    // slower than F32's 1.0 in the table. With no candidates there is nothing to choose.
    EXPECT_EQ(Int8Choice::fastest({}, slow), pairs);
    EXPECT_EQ(Int8Choice::fastest({}, {}), std::nullopt);
}

// The setups measured at load are those allowed that this process runs and
// that run something in 8 bits, as allowed unless a variable overrides them.
TEST(Int8ChoiceTest, TheCandidatesAreTheAllowedSetupsTheProcessorRuns)
{
    if (!isaSupported(Isa::avx2))
        GTEST_SKIP() << "the table's forms need AVX2";
    using Setup = Int8Choice::Setup;
    // The names carry their dots so that they match whole parts of a weight's name: \".fc1.\" is
    // found in \"layers.0.fc1.weight\".
    const std::vector<std::string> all{".q_proj.",   ".k_proj.", ".v_proj.",
                                       ".out_proj.", ".fc1.",    ".fc2."},
        qkv{".q_proj.", ".k_proj.", ".v_proj."};
    const Setup pairsRaw{{false, Int8Kind::avx2Pairs}, all, false},
        words{{false, Int8Kind::avx2Words}, qkv, true},
        oneDnn{{true, Int8Kind::portable}, all, true},
        portable{{false, Int8Kind::portable}, qkv, true},
        vnni{{false, Int8Kind::avx512Vnni}, qkv, true},
        empty{{false, Int8Kind::avx2Quads}, {}, true};
    const struct
    {
        // Empty variables leave a setup as allowed. Named products replace the list of every setup
        // but keep its form and smoothing, and \"off\" changes only the smoothing. The order of
        // the allowed setups is kept.
        const char *what;
        std::vector<Setup> allowed;
        const char *products; // VELMORA_WHISPER_INT8_PRODUCTS
        const char *smooth;   // VELMORA_WHISPER_INT8_SMOOTH
        std::vector<Setup> candidates;
    } cases[] = {
        {"none allowed", {}, "", "", {}},
        {"as allowed", {pairsRaw, words, oneDnn}, "", "", {pairsRaw, words, oneDnn}},
        {"the portable kind and VNNI (capped) are not run",
         {portable, vnni, words},
         "",
         "",
         {words}},
        {"a setup of no products", {empty, pairsRaw}, "", "", {pairsRaw}},
        {"products named",
         {pairsRaw, words},
         "fc1",
         "",
         {{pairsRaw.form, {".fc1."}, false}, {words.form, {".fc1."}, true}}},
        {"smoothing off", {words}, "", "off", {{words.form, qkv, false}}},
        {"no products named", {words, oneDnn}, "none", "", {}},
    };
    // The cap makes the table hold on every machine with AVX2, including those that have VNNI. It
    // lasts to the end of the test, so it covers the forced setups after the loop too.
    const KernelChoices::ScopedVariable capped("VELMORA_WHISPER_ISA", "avx2");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const KernelChoices::ScopedVariable products("VELMORA_WHISPER_INT8_PRODUCTS", c.products);
        const KernelChoices::ScopedVariable smooth("VELMORA_WHISPER_INT8_SMOOTH", c.smooth);
        const std::vector<Setup> got = Int8Choice::candidates(c.allowed);
        // The sizes must match before the loop indexes both lists, so a mismatch ends the test
        // here.
        ASSERT_EQ(got.size(), c.candidates.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.candidates[i]) << got[i].text();
    }
    // The int8 path, forced, measures the kinds by the guard's products:
    // capped at AVX2 with no VNNI the byte pairs run nothing.
    std::vector<Setup> forced;
    for (const Int8Kind kind : int8Candidates())
        forced.push_back(Int8Choice::forcedSetup({false, kind}));
    const std::vector<Setup> measured = Int8Choice::candidates(forced);
    // Setups with no products are dropped, which leaves the words kind alone. The size is asserted
    // first because front() needs an element.
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured.front().form, (Int8Choice::Form{false, Int8Kind::avx2Words}));
}

// Of the decoder layers' forms real speech allows, the fastest.
TEST(Int8ChoiceTest, TheDecoderTakesTheFastestAllowedLayers)
{
    // With nothing allowed the decoder stays in half precision, and listing half does not let it
    // win over an 8-bit form. Six-bit layers are preferred to 8-bit ones where both are allowed.
    const struct
    {
        std::vector<DecoderWeights> allowed;
        DecoderWeights chosen;
    } cases[] = {
        {{}, DecoderWeights::half},
        {{DecoderWeights::int8}, DecoderWeights::int8},
        {{DecoderWeights::sixBit}, DecoderWeights::sixBit},
        {{DecoderWeights::int8, DecoderWeights::sixBit}, DecoderWeights::sixBit},
        {{DecoderWeights::half, DecoderWeights::int8}, DecoderWeights::int8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.allowed.size());
        EXPECT_EQ(fastestDecoder(c.allowed), c.chosen) << decoderName(fastestDecoder(c.allowed));
    }
    // The arithmetic the process picks as fastest has to agree with the rule tested above.
    EXPECT_EQ(Arithmetic::fastest().decoder, fastestDecoder(allowedDecoderWeights()));
}

// Which products each form takes to 8 bits, as the accuracy test measured.
TEST(Int8ChoiceTest, EachFormTakesOnlyTheProductsItKeepsWithinTheBound)
{
    // The order matters: inEightBits below is read by the same index.
    const char *products[] = {"self_attn.q_proj",
                              "self_attn.k_proj",
                              "self_attn.v_proj",
                              "self_attn.out_proj",
                              "fc1",
                              "fc2"};
    const struct
    {
        Int8Choice::Form form;
        std::vector<bool> inEightBits; // q, k, v, out, fc1, fc2
    } cases[] = {
        {{false, Int8Kind::avx2Words}, {true, true, true, false, true, false}},
        {{false, Int8Kind::avx512VnniWords}, {true, true, true, false, true, false}},
        {{false, Int8Kind::avx512Vnni}, {true, true, true, false, false, false}},
        {{false, Int8Kind::portable}, {true, true, true, false, false, false}},
        {{false, Int8Kind::avx2Pairs}, {false, false, false, false, false, false}},
        {{false, Int8Kind::avx2Quads}, {false, false, false, false, false, false}},
        {{true, Int8Kind::portable}, {false, false, false, false, false, false}},
    };
    for (const auto &c : cases)
        for (int i = 0; i < 6; ++i) {
            const std::string name =
                "model.encoder.layers.0." + std::string(products[i]) + ".weight";
            EXPECT_EQ(Int8Choice::inEightBits(c.form, name), c.inEightBits[i])
                << Int8Choice::name(c.form) << " " << products[i];
        }
    // Checked with a form that does take products to 8 bits, so the refusal comes from the name
    // and not from the form.
    EXPECT_FALSE(
        Int8Choice::inEightBits({false, Int8Kind::avx2Words}, "model.encoder.conv2.weight"));
}

// For measuring each on real speech, the products in 8 bits can be named,
// for every form, oneDNN's too; a name that is no product fails the load.
TEST(Int8ChoiceTest, NamedProductsRunInEightBitsByAnyForm)
{
    const std::string q = "model.encoder.layers.0.self_attn.q_proj.weight",
                      out = "model.encoder.layers.0.self_attn.out_proj.weight",
                      fc2 = "model.encoder.layers.0.fc2.weight",
                      conv = "model.encoder.conv2.weight";
    const Int8Choice::Form words{false, Int8Kind::avx2Words}, pairs{false, Int8Kind::avx2Pairs},
        oneDnn{true, Int8Kind::portable};
    {
        // A named list replaces the form's own choice in both directions: the words form loses q,
        // which it takes by default, and the pairs gain out and fc2, though they take nothing by
        // default. The space after the comma is accepted.
        const KernelChoices::ScopedVariable named("VELMORA_WHISPER_INT8_PRODUCTS", "out, fc2");
        for (const Int8Choice::Form &form : {words, pairs, oneDnn}) {
            SCOPED_TRACE(Int8Choice::name(form));
            EXPECT_FALSE(Int8Choice::inEightBits(form, q));
            EXPECT_TRUE(Int8Choice::inEightBits(form, out));
            EXPECT_TRUE(Int8Choice::inEightBits(form, fc2));
            EXPECT_FALSE(Int8Choice::inEightBits(form, conv));
        }
    }
    {
        const KernelChoices::ScopedVariable none("VELMORA_WHISPER_INT8_PRODUCTS", "none");
        EXPECT_FALSE(Int8Choice::inEightBits(words, q));
    }
    // One unknown name fails the whole list, even though q is valid and is the product being asked
    // about.
    const KernelChoices::ScopedVariable unknown("VELMORA_WHISPER_INT8_PRODUCTS", "q,conv2");
    EXPECT_THROW(Int8Choice::inEightBits(words, q), Error);
}

TEST(Int8ChoiceTest, KeptOnceAndReadBackByName)
{
    TestSupport::ScratchDir scratch;
    const QString file = scratch.file("encoder-products.json");
    const std::string key = Int8Choice::processorKey(bestIsa(), 4);
    // The result has two layers: the outer optional is empty when no usable measurement is kept,
    // and the inner one is empty when the measurement chose F32. Mixing them up would either
    // measure again at each load or take a missing record for F32.
    EXPECT_EQ(Int8Choice::kept(file, key), std::nullopt) << "nothing measured yet";
    // Covers F32, oneDNN and one of the own kinds. Each is kept under the same key, so a later one
    // has to replace the one before.
    for (const std::optional<Int8Choice::Form> &form :
         {std::optional<Int8Choice::Form>{}, std::optional{Int8Choice::Form{true}},
          std::optional{Int8Choice::Form{false, Int8Kind::portable}}}) {
        Int8Choice::keep(file, key, form);
        const auto kept = Int8Choice::kept(file, key);
        ASSERT_TRUE(kept.has_value()) << Int8Choice::name(form);
        EXPECT_EQ(*kept, form);
    }
    EXPECT_EQ(Int8Choice::kept(file, key + " other"), std::nullopt);
    // A name another version wrote is measured again, not taken for F32.
    KeptMeasure::write(file, key, QStringLiteral("avx1024-magic"));
    EXPECT_EQ(Int8Choice::kept(file, key), std::nullopt);
    // Can be checked only where the kind is missing: the name is known, but a form that cannot run
    // here must count as nothing kept.
    if (!int8Supported(Int8Kind::avx512Vnni)) {
        KeptMeasure::write(file, key, QStringLiteral("avx512-vnni"));
        EXPECT_EQ(Int8Choice::kept(file, key), std::nullopt) << "a kind this processor lacks";
    }
}

TEST(Int8ChoiceTest, AForcedFormMustBeKnownAndRunnable)
{
    {
        // An empty variable counts as unset: nothing is forced.
        const KernelChoices::ScopedVariable unset("VELMORA_WHISPER_INT8", "");
        EXPECT_EQ(Int8Choice::forced(), std::nullopt);
    }
    {
        const KernelChoices::ScopedVariable portable("VELMORA_WHISPER_INT8", "portable");
        EXPECT_EQ(Int8Choice::forced(), (Int8Choice::Form{false, Int8Kind::portable}));
    }
    // \"f32\" is refused just like an unknown word: the variable names 8-bit forms only.
    for (const char *bad : {"fast", "f32"}) {
        const KernelChoices::ScopedVariable unknown("VELMORA_WHISPER_INT8", bad);
        EXPECT_THROW(Int8Choice::forced(), Error) << bad;
    }
}
