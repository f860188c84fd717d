// Every kernel set this CPU runs against plain loops in double, on shapes that
// are not multiples of any vector or tile width and on F16 special values.
#include "KernelChoices.h"
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/WhisperCompute.h"
#include "Transcription/Whisper/WhisperKernels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

using namespace Whisper;

namespace {

std::vector<std::uint16_t> halfValues(std::size_t count, std::mt19937 &random, float spread = 1.0f)
{
    std::uniform_real_distribution<float> value(-spread, spread);
    std::vector<std::uint16_t> halves(count);
    for (auto &h : halves)
        h = TinyWhisper::floatToHalf(value(random));
    return halves;
}

std::vector<float> floatValues(std::size_t count, std::mt19937 &random, float low = -1.0f,
                               float high = 1.0f)
{
    std::uniform_real_distribution<float> value(low, high);
    std::vector<float> values(count);
    for (auto &v : values)
        v = value(random);
    return values;
}

// One output of x W^T + b in double, with the sum of magnitudes that bounds
// the rounding of any summation order.
struct Expected
{
    double value = 0;
    double magnitude = 0;
};

Expected referenceDot(const float *x, const std::uint16_t *row, int cols, double bias)
{
    Expected e{bias, std::fabs(bias)};
    for (int c = 0; c < cols; ++c) {
        const double term = static_cast<double>(x[c]) * halfToFloat(row[c]);
        e.value += term;
        e.magnitude += std::fabs(term);
    }
    return e;
}

double geluReference(double v)
{
    return 0.5 * v * (1 + std::erf(v / std::sqrt(2.0)));
}

// Single-precision products agree with double within a few units of the
// summed magnitudes: 2e-6 of it, plus 1e-6 absolute.
void expectClose(float actual, const Expected &e, const std::string &where)
{
    if (std::isnan(e.value)) {
        EXPECT_TRUE(std::isnan(actual)) << where;
    } else if (std::isinf(e.value)) {
        EXPECT_EQ(actual, static_cast<float>(e.value)) << where;
    } else {
        ASSERT_NEAR(actual, e.value, 2e-6 * e.magnitude + 1e-6) << where;
    }
}

struct ProductShape
{
    int n, out, in;
};

class KernelTest : public ::testing::TestWithParam<Isa>
{
protected:
    ComputePool pool{4, GetParam()};
    std::mt19937 random{42};
};

} // namespace

TEST_P(KernelTest, ProductsMatchThePlainSumOnOddShapes)
{
    // Few rows take the matrix-vector kernel, more the blocked product; the
    // shapes cross the vector width, the panel and tile sizes and the depth
    // of one pass.
    const ProductShape shapes[] = {{1, 1, 1},   {1, 51866, 40}, {3, 37, 45},   {8, 33, 1283},
                                   {9, 33, 17}, {13, 100, 257}, {97, 65, 300}, {1500, 1280, 5120}};
    std::vector<float> scratch;
    for (const ProductShape &s : shapes) {
        SCOPED_TRACE(testing::Message() << s.n << " x " << s.out << " x " << s.in);
        const std::vector<std::uint16_t> w =
            halfValues(static_cast<std::size_t>(s.out) * s.in, random);
        const std::vector<float> x = floatValues(static_cast<std::size_t>(s.n) * s.in, random);
        const std::vector<float> bias = floatValues(static_cast<std::size_t>(s.out), random);
        std::vector<float> y(static_cast<std::size_t>(s.n) * s.out);
        linear(pool, x.data(), s.n, {w.data(), s.out, s.in}, bias.data(), y.data(), scratch);
        // Every entry of small products; the borders and a sample of the big ones.
        const bool all = static_cast<double>(s.n) * s.out * s.in < 5e7;
        std::uniform_int_distribution<int> row(0, s.n - 1), column(0, s.out - 1);
        std::vector<std::pair<int, int>> checked;
        if (all) {
            for (int i = 0; i < s.n; ++i)
                for (int o = 0; o < s.out; ++o)
                    checked.emplace_back(i, o);
        } else {
            for (int o = 0; o < s.out; ++o)
                checked.emplace_back(s.n - 1, o);
            for (int i = 0; i < s.n; ++i)
                checked.emplace_back(i, s.out - 1);
            for (int k = 0; k < 2000; ++k)
                checked.emplace_back(row(random), column(random));
        }
        for (const auto &[i, o] : checked)
            expectClose(y[static_cast<std::size_t>(i) * s.out + o],
                        referenceDot(x.data() + static_cast<std::size_t>(i) * s.in,
                                     w.data() + static_cast<std::size_t>(o) * s.in, s.in, bias[o]),
                        "at " + std::to_string(i) + ", " + std::to_string(o));
    }
}

TEST_P(KernelTest, EpiloguesApplyGeluOrAddToTheResidual)
{
    std::vector<float> scratch;
    for (const int n : {2, 40}) {
        SCOPED_TRACE(n);
        const int out = 70, in = 29;
        const std::vector<std::uint16_t> w = halfValues(static_cast<std::size_t>(out) * in, random);
        const std::vector<float> x = floatValues(static_cast<std::size_t>(n) * in, random);
        const std::vector<float> bias = floatValues(static_cast<std::size_t>(out), random);
        const std::vector<float> residual = floatValues(static_cast<std::size_t>(n) * out, random);
        std::vector<float> activated(residual.size()), added = residual;
        linear(pool, x.data(), n, {w.data(), out, in}, bias.data(), activated.data(), scratch,
               Epilogue::gelu);
        linear(pool, x.data(), n, {w.data(), out, in}, bias.data(), added.data(), scratch,
               Epilogue::addTo);
        for (int i = 0; i < n; ++i)
            for (int o = 0; o < out; ++o) {
                const std::size_t at = static_cast<std::size_t>(i) * out + o;
                const Expected dot =
                    referenceDot(x.data() + static_cast<std::size_t>(i) * in,
                                 w.data() + static_cast<std::size_t>(o) * in, in, bias[o]);
                ASSERT_NEAR(activated[at], geluReference(dot.value), 1e-5);
                ASSERT_NEAR(added[at], residual[at] + dot.value, 1e-5);
            }
    }
}

TEST_P(KernelTest, HalfSpecialsWidenExactlyAndPropagate)
{
    // Every F16 bit pattern widens as the plain conversion does.
    std::vector<std::uint16_t> all(65536);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint16_t>(i);
    std::vector<float> wide(all.size() - 3); // not a multiple of any width
    pool.kernels().widenHalf(all.data(), wide.data(), wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const float plain = halfToFloat(all[i]);
        if (std::isnan(plain))
            ASSERT_TRUE(std::isnan(wide[i])) << i;
        else
            ASSERT_EQ(wide[i], plain) << i;
    }

    // Rows of subnormals, +inf, -inf and NaN through both product paths.
    const int in = 21;
    const std::uint16_t rowPatterns[] = {0x0001, 0x03ff, 0x8200, 0x7c00, 0xfc00, 0x7e00, 0x3c00};
    const int out = static_cast<int>(std::size(rowPatterns)) + 30;
    std::vector<std::uint16_t> w = halfValues(static_cast<std::size_t>(out) * in, random);
    for (std::size_t r = 0; r < std::size(rowPatterns); ++r)
        for (int c = 0; c < in; ++c)
            w[r * in + c] = rowPatterns[r];
    std::vector<float> scratch;
    for (const int n : {1, 3, 17}) {
        SCOPED_TRACE(n);
        // Positive inputs: an infinite row sums to an infinity of its sign.
        const std::vector<float> x =
            floatValues(static_cast<std::size_t>(n) * in, random, 0.5f, 2.0f);
        std::vector<float> y(static_cast<std::size_t>(n) * out);
        linear(pool, x.data(), n, {w.data(), out, in}, nullptr, y.data(), scratch);
        for (int i = 0; i < n; ++i)
            for (int o = 0; o < out; ++o)
                expectClose(y[static_cast<std::size_t>(i) * out + o],
                            referenceDot(x.data() + static_cast<std::size_t>(i) * in,
                                         w.data() + static_cast<std::size_t>(o) * in, in, 0.0),
                            "at " + std::to_string(i) + ", " + std::to_string(o));
        EXPECT_TRUE(std::isnan(y[5])) << "a NaN row gives NaN";
        EXPECT_GT(y[0], 0.0f) << "subnormal weights are not flushed to zero";
    }
}

TEST_P(KernelTest, VectorFunctionsMatchTheLibrary)
{
    const Kernels &k = pool.kernels();
    // GELU to 1e-6 relative (absolute below 1), the exponential to 1e-6 relative.
    std::vector<float> x;
    for (double v = -12.0; v <= 12.0; v += 0.00173)
        x.push_back(static_cast<float>(v));
    std::vector<float> g = x;
    k.gelu(g.data(), g.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(g[i], geluReference(x[i]), 1e-6 * std::max(1.0, std::fabs(double(x[i]))))
            << x[i];
    std::vector<float> e;
    for (double v = -87.0; v <= 88.0; v += 0.0371)
        e.push_back(static_cast<float>(v));
    std::vector<float> exps = e;
    k.exp(exps.data(), exps.size());
    for (std::size_t i = 0; i < e.size(); ++i)
        ASSERT_NEAR(exps[i] / std::exp(static_cast<double>(e[i])), 1.0, 1e-6) << e[i];

    for (const int len : {1, 7, 17, 33, 1500}) {
        SCOPED_TRACE(len);
        std::vector<float> row = floatValues(static_cast<std::size_t>(len), random, -30.0f, 30.0f);
        const std::vector<float> original = row;
        const float scale = 0.125f;
        const float sum = k.softmaxExp(row.data(), len, scale);
        const double peak = *std::max_element(original.begin(), original.end());
        double expected = 0;
        for (int j = 0; j < len; ++j) {
            const double want = std::exp(scale * (original[j] - peak));
            expected += want;
            ASSERT_NEAR(row[j], want, 1e-6 * want + 1e-30);
        }
        EXPECT_NEAR(sum, expected, 1e-5 * expected);
    }
}

TEST_P(KernelTest, AttentionMatchesThePlainSoftmaxProduct)
{
    struct Shape
    {
        int t, d, heads;
    };
    for (const Shape s : {Shape{1, 16, 1}, Shape{37, 48, 3}, Shape{131, 128, 2}}) {
        SCOPED_TRACE(testing::Message() << s.t << " positions, " << s.heads << " heads");
        const std::size_t size = static_cast<std::size_t>(s.t) * s.d;
        const std::vector<float> q = floatValues(size, random, -2, 2),
                                 key = floatValues(size, random, -2, 2),
                                 v = floatValues(size, random);
        std::vector<float> out(size);
        AttentionScratch scratch;
        attention(pool, q.data(), key.data(), v.data(), s.t, s.d, s.heads, out.data(), scratch);
        const int hd = s.d / s.heads;
        for (int h = 0; h < s.heads; ++h)
            for (int i = 0; i < s.t; ++i) {
                std::vector<double> weights(static_cast<std::size_t>(s.t));
                double peak = -1e300, total = 0;
                for (int j = 0; j < s.t; ++j) {
                    double dot = 0;
                    for (int c = 0; c < hd; ++c)
                        dot +=
                            static_cast<double>(q[static_cast<std::size_t>(i) * s.d + h * hd + c]) *
                            key[static_cast<std::size_t>(j) * s.d + h * hd + c];
                    weights[j] = dot / std::sqrt(static_cast<double>(hd));
                    peak = std::max(peak, weights[j]);
                }
                for (double &w : weights)
                    total += (w = std::exp(w - peak));
                for (int c = 0; c < hd; ++c) {
                    double mixed = 0;
                    for (int j = 0; j < s.t; ++j)
                        mixed +=
                            weights[j] / total * v[static_cast<std::size_t>(j) * s.d + h * hd + c];
                    ASSERT_NEAR(out[static_cast<std::size_t>(i) * s.d + h * hd + c], mixed, 1e-5);
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryInstructionSet, KernelTest,
                         ::testing::ValuesIn(KernelChoices::supported()), KernelChoices::label);

TEST(ComputePoolTest, EveryTaskAndRangeRunsOnceAcrossSpinningAndSleepingWorkers)
{
    ComputePool pool(4);
    for (int round = 0; round < 300; ++round) {
        const std::size_t count = 1 + static_cast<std::size_t>(round * 7 % 97);
        std::vector<std::atomic<int>> runs(count);
        std::atomic<bool> badWorker{false};
        pool.runTasks(count, [&](std::size_t task, int worker) {
            runs[task].fetch_add(1);
            if (worker < 0 || worker >= pool.threads())
                badWorker = true;
        });
        std::vector<std::atomic<int>> covered(count * 1000);
        pool.parallelFor(count * 1000, [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i)
                covered[i].fetch_add(1);
        });
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(runs[i].load(), 1) << "round " << round << " task " << i;
        for (std::size_t i = 0; i < covered.size(); ++i)
            ASSERT_EQ(covered[i].load(), 1) << "round " << round << " item " << i;
        ASSERT_FALSE(badWorker.load());
        if (round % 50 == 0) // long enough for the workers to stop spinning and sleep
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
