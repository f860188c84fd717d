// Every kernel set this CPU runs against plain loops in double, on shapes that
// are not multiples of any vector or tile width and on F16 special values.
#include "KernelChoices.h"
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/HugePages.h"
#include "Transcription/Whisper/OneDnnProducts.h"
#include "Transcription/Whisper/WeightForms.h"
#include "Transcription/Whisper/WhisperCompute.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/Whisper/WhisperKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sched.h>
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

// Entries of y [n x out] worth comparing: all of a small product; of a big
// one its last row, its last column and a random sample.
std::vector<std::pair<int, int>> checkedEntries(const ProductShape &s, std::mt19937 &random)
{
    std::vector<std::pair<int, int>> checked;
    if (static_cast<double>(s.n) * s.out * s.in < 5e7) {
        for (int i = 0; i < s.n; ++i)
            for (int o = 0; o < s.out; ++o)
                checked.emplace_back(i, o);
        return checked;
    }
    std::uniform_int_distribution<int> row(0, s.n - 1), column(0, s.out - 1);
    for (int o = 0; o < s.out; ++o)
        checked.emplace_back(s.n - 1, o);
    for (int i = 0; i < s.n; ++i)
        checked.emplace_back(i, s.out - 1);
    for (int k = 0; k < 2000; ++k)
        checked.emplace_back(row(random), column(random));
    return checked;
}

// Shapes across the vector widths, panel and tile sizes, the depth of one
// pass, the 8-bit block, and the encoder's and output layer's real sizes;
// rows, panels and depths that no micro-tile, task tile or pass divides
// (203 x 161 x 515, 700 x 40 x 3001); weights widened in more than one
// block (1500 x 1280 x 5120).
const std::vector<ProductShape> &oddShapes()
{
    static const std::vector<ProductShape> shapes{
        {1, 1, 1},       {1, 51866, 40},  {3, 37, 45},       {8, 33, 1283},
        {9, 33, 17},     {13, 100, 257},  {97, 65, 300},     {31, 47, 33},
        {203, 161, 515}, {700, 40, 3001}, {1500, 1280, 5120}};
    return shapes;
}

// The index of the first entry whose bits differ, or -1.
long firstDifference(const std::vector<float> &a, const std::vector<float> &b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i]))
            return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

struct ProductOperands
{
    std::vector<std::uint16_t> w; // [out x in]
    std::vector<float> x, bias;   // [n x in], [out]
};

// Random F16 weights, input and bias of one shape.
ProductOperands operandsOf(const ProductShape &s, std::mt19937 &random)
{
    ProductOperands o;
    o.w = halfValues(static_cast<std::size_t>(s.out) * s.in, random);
    o.x = floatValues(static_cast<std::size_t>(s.n) * s.in, random);
    o.bias = floatValues(static_cast<std::size_t>(s.out), random);
    return o;
}

// Rows of F16 specials: the smallest and largest subnormal, a negative
// subnormal, +inf, -inf, NaN, one.
constexpr std::uint16_t specialRows[] = {0x0001, 0x03ff, 0x8200, 0x7c00, 0xfc00, 0x7e00, 0x3c00};

std::vector<std::uint16_t> withSpecialRows(int out, int in, std::mt19937 &random)
{
    std::vector<std::uint16_t> w = halfValues(static_cast<std::size_t>(out) * in, random);
    for (std::size_t r = 0; r < std::size(specialRows); ++r)
        for (int c = 0; c < in; ++c)
            w[r * in + c] = specialRows[r];
    return w;
}

// The special rows' results for positive inputs: subnormals stay positive
// (or negative), infinities keep their sign, NaN stays NaN.
void expectSpecialRows(const std::vector<float> &y, int out, int n)
{
    for (int i = 0; i < n; ++i) {
        const float *row = y.data() + static_cast<std::size_t>(i) * out;
        EXPECT_GT(row[0], 0.0f) << "subnormal weights are not flushed to zero";
        EXPECT_GT(row[1], 0.0f);
        EXPECT_LT(row[2], 0.0f);
        EXPECT_EQ(row[3], std::numeric_limits<float>::infinity());
        EXPECT_EQ(row[4], -std::numeric_limits<float>::infinity());
        EXPECT_TRUE(std::isnan(row[5])) << "a NaN row gives NaN";
    }
}

struct AttentionShape
{
    int t, d, heads;
};

// One position; odd positions past every panel and tile width; heads of
// 16, 64 and an odd 15 channels.
const std::vector<AttentionShape> &attentionShapes()
{
    static const std::vector<AttentionShape> shapes{
        {1, 16, 1}, {37, 48, 3}, {131, 128, 2}, {37, 45, 3}};
    return shapes;
}

struct AttentionInputs
{
    AttentionInputs(const AttentionShape &shape, std::mt19937 &random)
        : s(shape)
        , q(floatValues(static_cast<std::size_t>(s.t) * s.d, random, -2, 2))
        , k(floatValues(q.size(), random, -2, 2))
        , v(floatValues(q.size(), random))
    {}
    double at(const std::vector<float> &m, int position, int head, int c) const
    {
        return m[static_cast<std::size_t>(position) * s.d + head * (s.d / s.heads) + c];
    }

    AttentionShape s;
    std::vector<float> q, k, v;
};

// softmax(q k^T / sqrt(hd)) v per head, in double.
std::vector<double> referenceAttention(const AttentionInputs &in)
{
    const AttentionShape &s = in.s;
    const int hd = s.d / s.heads;
    std::vector<double> out(in.q.size());
    for (int h = 0; h < s.heads; ++h)
        for (int i = 0; i < s.t; ++i) {
            std::vector<double> weights(static_cast<std::size_t>(s.t));
            double peak = -1e300, total = 0;
            for (int j = 0; j < s.t; ++j) {
                double dot = 0;
                for (int c = 0; c < hd; ++c)
                    dot += in.at(in.q, i, h, c) * in.at(in.k, j, h, c);
                weights[j] = dot / std::sqrt(static_cast<double>(hd));
                peak = std::max(peak, weights[j]);
            }
            for (double &w : weights)
                total += (w = std::exp(w - peak));
            for (int c = 0; c < hd; ++c) {
                double mixed = 0;
                for (int j = 0; j < s.t; ++j)
                    mixed += weights[j] / total * in.at(in.v, j, h, c);
                out[static_cast<std::size_t>(i) * s.d + h * hd + c] = mixed;
            }
        }
    return out;
}

class KernelTest : public ::testing::TestWithParam<Isa>
{
protected:
    ComputePool pool{4, GetParam()};
    std::mt19937 random{42};
};

} // namespace

TEST_P(KernelTest, ProductsMatchThePlainSumOnOddShapes)
{
    // Few rows take the matrix-vector kernel, more the blocked product.
    std::vector<std::uint16_t> scratch;
    for (const ProductShape &s : oddShapes()) {
        SCOPED_TRACE(testing::Message() << s.n << " x " << s.out << " x " << s.in);
        const auto [w, x, bias] = operandsOf(s, random);
        std::vector<float> y(static_cast<std::size_t>(s.n) * s.out);
        linear(pool, x.data(), s.n, {w.data(), s.out, s.in}, bias.data(), y.data(), scratch);
        for (const auto &[i, o] : checkedEntries(s, random))
            expectClose(y[static_cast<std::size_t>(i) * s.out + o],
                        referenceDot(x.data() + static_cast<std::size_t>(i) * s.in,
                                     w.data() + static_cast<std::size_t>(o) * s.in, s.in, bias[o]),
                        "at " + std::to_string(i) + ", " + std::to_string(o));
    }
}

TEST_P(KernelTest, ProductsGiveTheSameBitsOnAnyNumberOfThreads)
{
    // Each count of threads splits the output into other tasks; the sums of
    // an output run in one order all the same. The last shape's weights are
    // packed in two blocks.
    const ProductShape shapes[] = {
        {203, 161, 515}, {700, 40, 3001}, {250, 300, 130}, {24, 2080, 3100}};
    for (const ProductShape &s : shapes) {
        SCOPED_TRACE(testing::Message() << s.n << " x " << s.out << " x " << s.in);
        const auto [w, x, bias] = operandsOf(s, random);
        std::vector<float> single;
        for (const int threads : {1, 2, 3, 7, 15}) {
            ComputePool sized{threads, GetParam()};
            std::vector<float> y(static_cast<std::size_t>(s.n) * s.out);
            std::vector<std::uint16_t> scratch;
            linear(sized, x.data(), s.n, {w.data(), s.out, s.in}, bias.data(), y.data(), scratch,
                   Epilogue::gelu);
            if (threads == 1)
                single = y;
            else
                EXPECT_EQ(firstDifference(y, single), -1) << threads << " threads";
        }
    }
}

// The blocked kernel called directly on whole blocks of rows, as a tile of
// the product gives it: A's rows a multiple of 4 KiB apart (copied aside
// before the panels read them), more rows than one copy holds, a last
// micro-tile and panel cut short, and sums added to what C held.
TEST_P(KernelTest, TheBlockedKernelSumsEveryBlockOfRowsIntoItsOutput)
{
    const Kernels &k = pool.kernels();
    const int nr = k.panelWidth;
    const struct
    {
        int m, n, depth, lda;
    } cases[] = {{250, 37, 600, 1024}, {97, 2 * 16 + 5, 513, 2048}, {5, 20, 300, 300}};
    std::uniform_real_distribution<float> value(-1, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << " x " << c.n << " x " << c.depth);
        std::vector<float> a(static_cast<std::size_t>(c.m) * c.lda),
            w(static_cast<std::size_t>(c.n) * c.depth);
        for (float &v : a)
            v = value(random);
        for (float &v : w)
            v = value(random);
        // The F16 panels hold the same weights, rounded.
        std::vector<std::uint16_t> halves(w.size());
        for (std::size_t i = 0; i < w.size(); ++i) {
            halves[i] = halfFromFloat(w[i]);
            w[i] = halfToFloat(halves[i]);
        }
        const int panels = (c.n + nr - 1) / nr;
        const std::size_t panelStride = static_cast<std::size_t>(c.depth) * nr;
        std::vector<float> packed(panels * panelStride);
        std::vector<std::uint16_t> packedHalves(packed.size());
        k.packPanels(w.data(), c.depth, c.n, c.depth, 0, panels, packed.data());
        k.packHalfPanels(halves.data(), c.n, c.depth, 0, panels, packedHalves.data());
        for (const auto &[accumulate, fromHalves] :
             {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
            std::vector<float> out(static_cast<std::size_t>(c.m) * c.n, 0.5f);
            if (fromHalves)
                k.gemmHalf(c.m, c.n, c.depth, a.data(), c.lda, packedHalves.data(), nr, panelStride,
                           out.data(), c.n, accumulate);
            else
                k.gemm(c.m, c.n, c.depth, a.data(), c.lda, packed.data(), nr, panelStride,
                       out.data(), c.n, accumulate);
            for (int i = 0; i < c.m; ++i)
                for (int j = 0; j < c.n; ++j) {
                    double sum = accumulate ? 0.5 : 0, magnitude = 0.5;
                    for (int kk = 0; kk < c.depth; ++kk) {
                        const double term =
                            static_cast<double>(a[static_cast<std::size_t>(i) * c.lda + kk]) *
                            w[static_cast<std::size_t>(j) * c.depth + kk];
                        sum += term;
                        magnitude += std::fabs(term);
                    }
                    ASSERT_NEAR(out[static_cast<std::size_t>(i) * c.n + j], sum,
                                2e-6 * magnitude + 1e-6)
                        << "at " << i << ", " << j << (accumulate ? " added" : "")
                        << (fromHalves ? " from F16 panels" : "");
                }
        }
    }
}

TEST_P(KernelTest, PanelsHoldTheirRowsColumnByColumnAndZerosPastTheMatrix)
{
    const Kernels &k = pool.kernels();
    const int nr = k.panelWidth;
    struct Case
    {
        int rows, cols, first, end;
    };
    // One value; a last panel partly past the rows; columns not a multiple of
    // any vector; panels from the middle of the matrix.
    const Case cases[] = {
        {1, 1, 0, 1}, {nr + 3, 13, 0, 2}, {3 * nr - 5, 8, 1, 3}, {2 * nr, 17, 1, 2}};
    constexpr float untouched = -7.0f;
    constexpr std::uint16_t untouchedHalf = 0xc700; // -7 in F16
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rows << " x " << c.cols << " panels " << c.first << ".." << c.end);
        const int ld = c.cols + 3;
        const std::vector<std::uint16_t> halves =
            halfValues(static_cast<std::size_t>(c.rows) * c.cols, random);
        const std::vector<float> floats =
            floatValues(static_cast<std::size_t>(c.rows) * ld, random);
        const std::size_t size = static_cast<std::size_t>(c.end - c.first) * c.cols * nr;
        std::vector<std::uint16_t> fromHalves(size + nr, untouchedHalf);
        std::vector<float> fromFloats(size + nr, untouched);
        k.packHalfPanels(halves.data(), c.rows, c.cols, c.first, c.end, fromHalves.data());
        k.packPanels(floats.data(), ld, c.rows, c.cols, c.first, c.end, fromFloats.data());
        for (int p = c.first; p < c.end; ++p)
            for (int col = 0; col < c.cols; ++col)
                for (int r = 0; r < nr; ++r) {
                    const int row = p * nr + r;
                    const std::size_t at =
                        (static_cast<std::size_t>(p - c.first) * c.cols + col) * nr + r;
                    const bool inside = row < c.rows;
                    ASSERT_EQ(fromHalves[at],
                              inside ? halves[static_cast<std::size_t>(row) * c.cols + col] : 0)
                        << "panel " << p << " column " << col << " row " << r;
                    ASSERT_EQ(fromFloats[at],
                              inside ? floats[static_cast<std::size_t>(row) * ld + col] : 0.0f)
                        << "panel " << p << " column " << col << " row " << r;
                }
        for (std::size_t at = size; at < size + nr; ++at) {
            ASSERT_EQ(fromHalves[at], untouchedHalf) << "written past the panels";
            ASSERT_EQ(fromFloats[at], untouched) << "written past the panels";
        }
    }
}

TEST_P(KernelTest, EpiloguesApplyGeluOrAddToTheResidual)
{
    std::vector<std::uint16_t> scratch;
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

// A product's layer norm taken as its blocks of rows complete gives the bits
// of the product followed by layerNorm: streamed rows, odd tiles, and
// panels past one block (the norm must wait for the last block's columns).
TEST_P(KernelTest, ANormTakenInTheProductIsTheNormAfterIt)
{
    struct Shape
    {
        int n, out, in;
    };
    std::vector<std::uint16_t> scratch;
    for (const Shape s : {Shape{5, 70, 29}, Shape{37, 70, 45}, Shape{30, 6200, 1024}})
        for (const Epilogue epilogue : {Epilogue::store, Epilogue::addTo}) {
            SCOPED_TRACE(testing::Message() << s.n << " x " << s.out << " x " << s.in << ", "
                                            << (epilogue == Epilogue::addTo ? "added" : "stored"));
            const std::vector<std::uint16_t> w =
                halfValues(static_cast<std::size_t>(s.out) * s.in, random);
            const std::vector<float> x = floatValues(static_cast<std::size_t>(s.n) * s.in, random);
            const std::vector<float> bias = floatValues(static_cast<std::size_t>(s.out), random);
            const std::vector<float> gamma = floatValues(static_cast<std::size_t>(s.out), random);
            const std::vector<float> beta = floatValues(static_cast<std::size_t>(s.out), random);
            const std::vector<float> residual =
                floatValues(static_cast<std::size_t>(s.n) * s.out, random);
            std::vector<float> plain = residual, fused = residual;
            std::vector<float> plainNorm(residual.size()), fusedNorm(residual.size(), -1.0f);
            linear(pool, x.data(), s.n, {w.data(), s.out, s.in}, bias.data(), plain.data(), scratch,
                   epilogue);
            layerNorm(pool, plain.data(), s.n, s.out, gamma.data(), beta.data(), plainNorm.data());
            const RowNorm norm{gamma.data(), beta.data(), fusedNorm.data()};
            linear(pool, x.data(), s.n, {w.data(), s.out, s.in}, bias.data(), fused.data(), scratch,
                   epilogue, &norm);
            ASSERT_EQ(fused, plain);
            for (std::size_t i = 0; i < plainNorm.size(); ++i)
                ASSERT_EQ(fusedNorm[i], plainNorm[i]) << "at " << i;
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
    std::vector<std::uint16_t> scratch;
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

TEST_P(KernelTest, LayerNormAndAddMatchThePlainLoopsOnOddLengths)
{
    const Kernels &k = pool.kernels();
    for (const int d : {1, 7, 17, 33, 1283}) {
        SCOPED_TRACE(d);
        // An offset far from zero: the variance is taken about the mean.
        const std::vector<float> x = floatValues(static_cast<std::size_t>(d), random, 99, 101);
        const std::vector<float> gamma = floatValues(x.size(), random),
                                 beta = floatValues(x.size(), random);
        std::vector<float> out(x.size());
        k.layerNorm(x.data(), d, gamma.data(), beta.data(), out.data());
        double mean = 0, variance = 0;
        for (const float v : x)
            mean += v / static_cast<double>(d);
        for (const float v : x)
            variance += (v - mean) * (v - mean) / d;
        for (int j = 0; j < d; ++j)
            ASSERT_NEAR(out[j], (x[j] - mean) / std::sqrt(variance + 1e-5) * gamma[j] + beta[j],
                        2e-4)
                << j;

        std::vector<float> sum = x;
        k.add(sum.data(), gamma.data(), sum.size());
        for (int j = 0; j < d; ++j)
            ASSERT_EQ(sum[j], x[j] + gamma[j]) << j;
    }
}

// Over the keys at once and in blocks of one panel and of a few (a last
// block shorter than the rest): a later block's larger scores rescale what
// the earlier ones summed, to the plain softmax's result.
TEST_P(KernelTest, AttentionMatchesThePlainSoftmaxProduct)
{
    for (const AttentionShape s : attentionShapes()) {
        const AttentionInputs in(s, random);
        const std::vector<double> expected = referenceAttention(in);
        AttentionScratch scratch;
        for (const int keyBlock : {0, 1, 40}) {
            SCOPED_TRACE(testing::Message() << s.t << " positions, " << s.heads << " heads, keys "
                                            << keyBlock << " at a time");
            std::vector<float> out(in.q.size());
            attention(pool, in.q.data(), in.k.data(), in.v.data(), s.t, s.d, s.heads, out.data(),
                      scratch, keyBlock);
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR(out[i], expected[i], 1e-5) << "at " << i;
        }
    }
}

// The bound of an 8-bit block product: each weight and each input within
// half a step of its block's scale (largest / 127) from its 8-bit form, and
// the float sums' rounding.
double blockBound(const float *x, const std::uint16_t *row, int cols)
{
    double bound = 0, magnitude = 0;
    for (int b = 0; b * blockSize < cols; ++b) {
        const int first = b * blockSize, last = std::min(cols, first + blockSize);
        double wLargest = 0, xLargest = 0;
        for (int c = first; c < last; ++c) {
            wLargest = std::max(wLargest, std::fabs(static_cast<double>(halfToFloat(row[c]))));
            xLargest = std::max(xLargest, std::fabs(static_cast<double>(x[c])));
        }
        const double wStep = wLargest / 127, xStep = xLargest / 127;
        for (int c = first; c < last; ++c) {
            const double w = std::fabs(static_cast<double>(halfToFloat(row[c])));
            const double v = std::fabs(static_cast<double>(x[c]));
            bound += 0.501 * (v * wStep + w * xStep) + 0.26 * wStep * xStep;
            magnitude += (v + xStep) * (w + wStep);
        }
    }
    return bound + 4e-6 * magnitude + 1e-6;
}

TEST_P(KernelTest, BlockProductsStayWithinTheirQuantizationBound)
{
    // Up to eight rows quantize the inputs too and take the block kernel;
    // more widen the blocks into panels for the blocked product.
    ProductScratch scratch;
    for (const ProductShape &s : oddShapes()) {
        SCOPED_TRACE(testing::Message() << s.n << " x " << s.out << " x " << s.in);
        const auto [w, x, bias] = operandsOf(s, random);
        const BlockMatrix blocks = BlockMatrix::quantize(pool, {w.data(), s.out, s.in});
        std::vector<float> y(static_cast<std::size_t>(s.n) * s.out);
        linear(pool, x.data(), s.n, blocks, bias.data(), y.data(), scratch);
        for (const auto &[i, o] : checkedEntries(s, random)) {
            const float *xi = x.data() + static_cast<std::size_t>(i) * s.in;
            const std::uint16_t *row = w.data() + static_cast<std::size_t>(o) * s.in;
            ASSERT_NEAR(y[static_cast<std::size_t>(i) * s.out + o],
                        referenceDot(xi, row, s.in, bias[o]).value, blockBound(xi, row, s.in))
                << "at " << i << ", " << o;
        }
    }
}

// The bound of a product x W^T by a block matrix against the product by its
// own weights (BlockMatrix::weight): each input within half a step of its
// block's scale (largest / 127), and the float sums' rounding.
double inputBlockBound(const float *x, const BlockMatrix &m, int row)
{
    double bound = 0, magnitude = 0;
    for (int b = 0; b * blockSize < m.cols; ++b) {
        const int first = b * blockSize, last = std::min(m.cols, first + blockSize);
        double xLargest = 0;
        for (int c = first; c < last; ++c)
            xLargest = std::max(xLargest, std::fabs(static_cast<double>(x[c])));
        const double xStep = xLargest / 127;
        for (int c = first; c < last; ++c) {
            const double w = std::fabs(static_cast<double>(m.weight(row, c)));
            bound += 0.501 * w * xStep;
            magnitude += (std::fabs(static_cast<double>(x[c])) + xStep) * w;
        }
    }
    return bound + 4e-6 * magnitude + 1e-6;
}

TEST_P(KernelTest, SixBitBlocksRoundEachWeightAndMultiplyByTheirLevels)
{
    // Shapes whose rows end in a full group of 16 blocks, a group of 8 (a
    // row of 1280), other groups and a block cut short.
    const ProductShape shapes[] = {{1, 1, 1},   {1, 37, 1280}, {3, 13, 45}, {8, 1283, 300},
                                   {2, 7, 512}, {5, 9, 800},   {1, 6, 256}, {4, 21, 5120},
                                   {17, 5, 96}, {9, 33, 1283}, {1, 4, 2560}};
    const Kernels &plain = portableKernels();
    ProductScratch scratch;
    for (const ProductShape &s : shapes) {
        SCOPED_TRACE(testing::Message() << s.n << " x " << s.out << " x " << s.in);
        const auto [w, x, bias] = operandsOf(s, random);
        const BlockMatrix m = BlockMatrix::quantizeSixBit(pool, {w.data(), s.out, s.in});
        ASSERT_EQ(m.bits, 6);
        // Each weight the nearest level of a scale from its block's largest
        // magnitude / 31 to / 35, or clipped at level 31 past it.
        double error = 0, size = 0;
        for (int r = 0; r < s.out; ++r)
            for (int b = 0; b * blockSize < s.in; ++b) {
                const int first = b * blockSize, last = std::min(s.in, first + blockSize);
                double top = 0;
                for (int c = first; c < last; ++c)
                    top = std::max(top, std::fabs(double(halfToFloat(w[r * s.in + c]))));
                const double scale = m.scales[static_cast<std::size_t>(r) * m.blocks + b];
                ASSERT_LE(scale, top / 31 * (1 + 1e-6));
                ASSERT_GE(scale, top / 35 * (1 - 1e-6));
                for (int c = first; c < last; ++c) {
                    const double v = halfToFloat(w[r * s.in + c]), got = m.weight(r, c);
                    ASSERT_LE(std::fabs(v - got),
                              std::max(0.501 * scale, std::fabs(v) - 31 * scale) + 1e-7)
                        << r << ", " << c;
                    error += (v - got) * (v - got);
                    size += v * v;
                }
            }
        EXPECT_NEAR(m.relativeError, std::sqrt(error / size), 1e-6);

        std::vector<float> y(static_cast<std::size_t>(s.n) * s.out);
        linear(pool, x.data(), s.n, m, bias.data(), y.data(), scratch);
        for (int i = 0; i < s.n; ++i)
            for (int o = 0; o < s.out; ++o) {
                const float *xi = x.data() + static_cast<std::size_t>(i) * s.in;
                double want = bias[o];
                for (int c = 0; c < s.in; ++c)
                    want += static_cast<double>(xi[c]) * m.weight(o, c);
                ASSERT_NEAR(y[static_cast<std::size_t>(i) * s.out + o], want,
                            inputBlockBound(xi, m, o))
                    << "at " << i << ", " << o;
            }
        // The kernel itself against the plain one on the same quantized rows.
        if (s.n > fusedRowLimit)
            continue;
        quantizeBlocks(plain, x.data(), s.n, s.in, scratch.blocks, scratch.blockScales);
        std::vector<float> ours(y.size(), 1.0f), theirs(y.size(), 1.0f);
        const auto run = [&](const Kernels &k, std::vector<float> &out, int begin, int end) {
            k.matvecSixBit(scratch.blocks.data(), scratch.blockScales.data(), s.n, m.blocks,
                           m.packed.data(), m.scales.data(), begin, end, out.data(), s.out, true);
        };
        run(pool.kernels(), ours, 0, s.out / 2);
        run(pool.kernels(), ours, s.out / 2, s.out);
        run(plain, theirs, 0, s.out);
        for (std::size_t j = 0; j < ours.size(); ++j)
            ASSERT_NEAR(ours[j], theirs[j], 1e-5 * (1 + std::fabs(theirs[j]))) << j;
    }
}

TEST_P(KernelTest, BlockProductsKeepHalfSpecials)
{
    const int in = 45, out = static_cast<int>(std::size(specialRows)) + 30;
    const std::vector<std::uint16_t> w = withSpecialRows(out, in, random);
    for (const int bits : {8, 6})
        for (const int n : {1, 3, 17}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << n << " rows");
            const BlockMatrix blocks = bits == 6
                                           ? BlockMatrix::quantizeSixBit(pool, {w.data(), out, in})
                                           : BlockMatrix::quantize(pool, {w.data(), out, in});
            ProductScratch scratch;
            const std::vector<float> x =
                floatValues(static_cast<std::size_t>(n) * in, random, 0.5f, 2.0f);
            std::vector<float> y(static_cast<std::size_t>(n) * out);
            linear(pool, x.data(), n, blocks, nullptr, y.data(), scratch);
            expectSpecialRows(y, out, n);
            for (int i = 0; i < n; ++i)
                for (const int o : {0, 1, 2, 6, 7, 20}) {
                    const float *xi = x.data() + static_cast<std::size_t>(i) * in;
                    const std::uint16_t *row = w.data() + static_cast<std::size_t>(o) * in;
                    EXPECT_NEAR(y[static_cast<std::size_t>(i) * out + o],
                                referenceDot(xi, row, in, 0).value,
                                bits == 6 ? 0.05 * referenceDot(xi, row, in, 0).magnitude
                                          : blockBound(xi, row, in))
                        << "row " << o;
                }
        }
}

TEST_P(KernelTest, ProductsOfOneInputGiveWhatEachGivesAlone)
{
    // Block matrices (8- and 6-bit) of one width share one quantized input and one region,
    // whose chunks run across the matrices' ends (one holds special rows);
    // beside an F16 matrix each goes its own way. Of many rows, F16 matrices
    // share one region of tiles that run across the end of a panel short of
    // rows into the next matrix.
    const int in = 300;
    const int outs[] = {37, static_cast<int>(std::size(specialRows)) + 45, 1283, 50, 21};
    const Epilogue epilogues[] = {Epilogue::store, Epilogue::gelu, Epilogue::addTo, Epilogue::addTo,
                                  Epilogue::gelu};
    std::vector<std::vector<std::uint16_t>> halves;
    std::vector<LinearWeights> weights(std::size(outs));
    std::vector<std::vector<float>> biases;
    for (std::size_t t = 0; t < std::size(outs); ++t) {
        halves.push_back(t == 1 ? withSpecialRows(outs[t], in, random)
                                : halfValues(static_cast<std::size_t>(outs[t]) * in, random));
        weights[t].half = {halves[t].data(), outs[t], in};
        if (t < 3) { // the last of them in 6 bits
            weights[t].form = LinearWeights::Form::blocks;
            weights[t].int8 = t == 2 ? BlockMatrix::quantizeSixBit(pool, weights[t].half)
                                     : BlockMatrix::quantize(pool, weights[t].half);
        }
        biases.push_back(floatValues(static_cast<std::size_t>(outs[t]), random));
    }
    const struct
    {
        int n;
        std::vector<std::size_t> group;
    } cases[] = {{3, {0, 1, 2}}, {3, {2, 3}}, {97, {3, 4, 3}}, {97, {2, 4}}};
    for (const auto &[n, group] : cases) {
        SCOPED_TRACE(testing::Message() << n << " rows, " << group.size() << " matrices");
        const std::vector<float> x = floatValues(static_cast<std::size_t>(n) * in, random);
        std::vector<std::vector<float>> starts;
        for (const int out : outs)
            starts.push_back(floatValues(static_cast<std::size_t>(n) * out, random));
        std::vector<std::vector<float>> together, alone;
        std::vector<LinearTarget> targets;
        for (const std::size_t t : group) {
            together.push_back(starts[t]);
            alone.push_back(starts[t]);
        }
        for (std::size_t g = 0; g < group.size(); ++g)
            targets.push_back({&weights[group[g]], biases[group[g]].data(), together[g].data(),
                               epilogues[group[g]]});
        ProductScratch scratch;
        linearEach(pool, x.data(), n, targets, scratch);
        for (std::size_t g = 0; g < group.size(); ++g) {
            const std::size_t t = group[g];
            linear(pool, x.data(), n, weights[t], biases[t].data(), alone[g].data(), scratch,
                   epilogues[t]);
            for (std::size_t j = 0; j < alone[g].size(); ++j) {
                if (!(std::isnan(alone[g][j]) && std::isnan(together[g][j]))) {
                    ASSERT_EQ(together[g][j], alone[g][j]) << "matrix " << t << " at " << j;
                }
            }
        }
    }
}

TEST_P(KernelTest, NarrowingRoundsToTheNearestHalf)
{
    const Kernels &k = pool.kernels();
    // Every F16 value comes back as itself.
    std::vector<float> wide(65536 - 5);
    std::vector<std::uint16_t> bits(wide.size()), back(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = halfToFloat(bits[i] = static_cast<std::uint16_t>(i));
    k.narrowHalf(wide.data(), back.data(), wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i)
        if (std::isnan(wide[i])) {
            ASSERT_TRUE(std::isnan(halfToFloat(back[i]))) << i;
        } else {
            ASSERT_EQ(back[i], bits[i]) << i;
        }

    // Floats of every magnitude F16 spans, its halfway points and past its
    // largest value: the nearest F16, ties to an even last bit.
    std::vector<float> values{65504.0f,        65519.99f,        65520.0f,   1e9f,
                              -70000.0f,       0x1p-25f,         0x1.8p-24f, 0x1p-14f - 0x1p-26f,
                              1.0f + 0x1p-11f, 1.0f + 0x1.8p-10f};
    std::uniform_real_distribution<float> exponent(-27.0f, 17.0f), mantissa(1.0f, 2.0f);
    for (int i = 0; i < 200000; ++i)
        values.push_back((i % 2 ? -1.0f : 1.0f) *
                         std::ldexp(mantissa(random), static_cast<int>(exponent(random))));
    std::vector<std::uint16_t> narrowed(values.size());
    k.narrowHalf(values.data(), narrowed.data(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        const std::uint16_t h = narrowed[i];
        ASSERT_EQ(h, halfFromFloat(values[i])) << v;
        const double got = halfToFloat(h);
        if (std::fabs(v) >= 65520.0) {
            ASSERT_TRUE(std::isinf(got) && (got > 0) == (v > 0)) << v;
            continue;
        }
        // Neither neighbour of the same sign is nearer; a tie keeps the even one.
        for (const int step : {-1, 1}) {
            const auto neighbour = static_cast<std::uint16_t>(h + step);
            if ((neighbour & 0x7fffu) >= 0x7c00u || (neighbour ^ h) & 0x8000u)
                continue;
            const double other = halfToFloat(neighbour);
            ASSERT_LE(std::fabs(got - v), std::fabs(other - v)) << v;
            if (std::fabs(got - v) == std::fabs(other - v)) {
                ASSERT_EQ(h & 1u, 0u) << "tie at " << v;
            }
        }
    }
}

TEST_P(KernelTest, DigitProductsSumExactlyOnOddShapes)
{
    // Rows four at a time and one, a single group, odd group counts (the
    // wide kernels take two at a time), rows starting inside the matrix;
    // and the largest digits against the largest inputs over more columns
    // than a 32-bit sum holds.
    struct Shape
    {
        int bits, rows, groups, begin;
        bool extremes;
    };
    const Shape shapes[] = {{4, 1, 1, 0, false},  {4, 7, 3, 2, false}, {4, 9, 33, 0, false},
                            {2, 1, 1, 0, false},  {2, 6, 5, 1, false}, {2, 5, 17, 0, false},
                            {4, 3, 140, 0, true}, {2, 2, 140, 1, true}};
    const Kernels &k = kernels(GetParam());
    for (const auto &[bits, rows, groups, begin, extremes] : shapes) {
        SCOPED_TRACE(testing::Message() << bits << " bits, " << rows << " rows of " << groups
                                        << " groups from " << begin);
        const int cols = groups * digitGroupColumns(bits), top = (1 << bits) - 1;
        std::uniform_int_distribution<int> digit(0, top), input(-32767, 32767);
        std::vector<int> plain(static_cast<std::size_t>(rows) * cols);
        std::vector<std::int16_t> x(static_cast<std::size_t>(cols));
        for (int &d : plain)
            d = extremes ? top : digit(random);
        for (std::int16_t &v : x)
            v = static_cast<std::int16_t>(extremes ? 32767 : input(random));
        const std::size_t rowBytes = static_cast<std::size_t>(groups) * digitGroupBytes;
        std::vector<std::uint8_t> packed(static_cast<std::size_t>(rows) * rowBytes, 0);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const DigitIndex at = digitIndex(bits, c);
                packed[static_cast<std::size_t>(r) * rowBytes + at.byte] |=
                    static_cast<std::uint8_t>(plain[static_cast<std::size_t>(r) * cols + c]
                                              << at.shift);
            }
        const std::vector<float> scales =
            floatValues(static_cast<std::size_t>(rows), random, 0.5, 2);
        const float xScale = 3e-5f, shift = 1234.5f;
        std::vector<float> y(static_cast<std::size_t>(rows), -7.0f), summed(y);
        k.matvecDigits(x.data(), groups, bits, packed.data(), scales.data(), xScale, shift, begin,
                       rows, y.data(), false);
        k.matvecDigits(x.data(), groups, bits, packed.data(), scales.data(), xScale, shift, begin,
                       rows, summed.data(), true);
        for (int r = 0; r < rows; ++r) {
            if (r < begin) {
                ASSERT_EQ(y[r], -7.0f) << "row " << r << " is outside the range";
                continue;
            }
            long long dot = 0;
            for (int c = 0; c < cols; ++c)
                dot += static_cast<long long>(plain[static_cast<std::size_t>(r) * cols + c]) * x[c];
            const float expected = scales[r] * xScale * (static_cast<float>(dot) - shift);
            ASSERT_EQ(y[r], expected) << "row " << r;
            ASSERT_NEAR(summed[r], expected - 7.0f, 1e-6 * (std::fabs(expected) + 7))
                << "row " << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryInstructionSet, KernelTest,
                         ::testing::ValuesIn(KernelChoices::supported()), KernelChoices::label);

// Each pool test runs with its workers free to sleep between regions and
// again with them held in one region (ComputePool::Region) throughout.
class ComputePoolTest : public ::testing::TestWithParam<bool>
{
protected:
    static bool held() { return GetParam(); }
};

// One task per thread, each held until every thread has one: true when every
// worker left its sleep and took part within 30 s.
bool everyThreadJoins(ComputePool &pool)
{
    std::atomic<int> joined{0};
    std::atomic<bool> late{false};
    pool.runTasks(static_cast<std::size_t>(pool.threads()), [&](std::size_t, int) {
        joined.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (joined.load() < pool.threads())
            if (std::chrono::steady_clock::now() > deadline) {
                late = true;
                return;
            }
    });
    return !late.load();
}

TEST_P(ComputePoolTest, EveryTaskAndRangeRunsOnceAcrossSpinningAndSleepingWorkers)
{
    ComputePool pool(4);
    std::optional<ComputePool::Region> region;
    if (held())
        region.emplace(pool);
    for (int round = 0; round < 300; ++round) {
        const std::size_t count = 1 + static_cast<std::size_t>(round * 7 % 97);
        std::vector<std::atomic<int>> runs(count);
        std::atomic<bool> badWorker{false};
        pool.runTasks(
            count,
            [&](std::size_t task, int worker) {
                runs[task].fetch_add(1);
                if (worker < 0 || worker >= pool.threads())
                    badWorker = true;
            },
            round % 2 ? ComputePool::Shares::contiguous : ComputePool::Shares::ordered);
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

// Eight threads on one processor: most regions start while their workers
// wait for the processor, and some workers join a region only after the
// others did its work. Every task still runs once, each worker index has
// one thread at a time, and nothing a late worker does leaks into the next
// region.
TEST_P(ComputePoolTest, RegionsCompleteAndStayApartWhenTheWorkersHardlyRun)
{
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t *)> restore(
        &original, [](cpu_set_t *set) { sched_setaffinity(0, sizeof *set, set); });
    {
        ComputePool pool(8); // its workers inherit the single processor
        std::optional<ComputePool::Region> region;
        if (held())
            region.emplace(pool);
        std::vector<std::atomic<int>> busy(static_cast<std::size_t>(pool.threads()));
        std::atomic<bool> shared{false};
        for (int round = 0; round < 1000; ++round) {
            const std::size_t count = 2 + static_cast<std::size_t>(round % 61);
            std::vector<std::atomic<int>> runs(count);
            pool.runTasks(
                count,
                [&](std::size_t task, int worker) {
                    if (busy[static_cast<std::size_t>(worker)].fetch_add(1) != 0)
                        shared = true;
                    runs[task].fetch_add(1);
                    if (task % 7 == 0)
                        std::this_thread::yield(); // let another thread in mid-region
                    busy[static_cast<std::size_t>(worker)].fetch_sub(1);
                },
                round % 2 ? ComputePool::Shares::contiguous : ComputePool::Shares::ordered);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(runs[i].load(), 1) << "round " << round << " task " << i;
            std::vector<int> covered(count * 1000, 0);
            pool.parallelFor(
                covered.size(),
                [&](std::size_t b, std::size_t e) {
                    for (std::size_t i = b; i < e; ++i)
                        ++covered[i];
                },
                100);
            ASSERT_EQ(std::count(covered.begin(), covered.end(), 1),
                      static_cast<std::ptrdiff_t>(covered.size()))
                << "round " << round;
        }
        EXPECT_FALSE(shared.load()) << "two threads ran with one worker index";
    }
}

// Pauses far longer than the workers spin, between the steps of a region:
// while it is held they stay awake (no step wakes one); once it ends, they
// sleep again and the next region wakes them.
TEST_P(ComputePoolTest, HeldRegionKeepsItsWorkersAwakeThroughPauses)
{
    using namespace std::chrono_literals;
    ComputePool pool(4);
    const auto pause = [] { std::this_thread::sleep_for(5ms); };
    const auto everyoneJoins = [&] { return everyThreadJoins(pool); };
    std::optional<ComputePool::Region> region;
    if (held())
        region.emplace(pool);
    ASSERT_TRUE(everyoneJoins());
    const std::uint64_t awake = pool.wakeUps();
    for (int step = 0; step < 10; ++step) {
        pause();
        std::vector<std::atomic<int>> runs(64);
        pool.runTasks(runs.size(), [&](std::size_t task, int) { runs[task].fetch_add(1); });
        for (const auto &run : runs)
            ASSERT_EQ(run.load(), 1);
    }
    if (held())
        EXPECT_EQ(pool.wakeUps(), awake) << "a worker slept inside the held region";
    else
        EXPECT_GT(pool.wakeUps(), awake) << "the pauses should have let the workers sleep";
    region.reset();
    std::this_thread::sleep_for(50ms);
    const std::uint64_t released = pool.wakeUps();
    ASSERT_TRUE(everyoneJoins());
    EXPECT_GT(pool.wakeUps(), released) << "workers kept spinning after the region ended";
}

// A pool limited to some of its threads runs its regions on those alone,
// and on all of them again once the limit goes; the limit changes between
// regions many times, and every task still runs once.
TEST_P(ComputePoolTest, ALimitedPoolRunsOnItsFirstThreadsUntilTheOthersAreLetIn)
{
    using namespace std::chrono_literals;
    ComputePool pool(6);
    std::optional<ComputePool::Region> region;
    if (held())
        region.emplace(pool);
    for (int round = 0; round < 200; ++round) {
        const int limit = 1 + round % 6;
        const ComputePool::Limit limited(pool, limit);
        ASSERT_EQ(pool.activeThreads(), limit);
        const std::size_t count = 1 + static_cast<std::size_t>(round * 11 % 89);
        std::vector<std::atomic<int>> runs(count);
        std::atomic<int> outside{0};
        pool.runTasks(count, [&](std::size_t task, int worker) {
            runs[task].fetch_add(1);
            if (worker >= limit)
                outside.fetch_add(1);
        });
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(runs[i].load(), 1) << "round " << round << " task " << i;
        ASSERT_EQ(outside.load(), 0) << "round " << round << ": a thread past the limit took part";
        if (round % 40 == 0) // long enough for the workers to sleep
            std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(pool.activeThreads(), pool.threads());
    EXPECT_TRUE(everyThreadJoins(pool)) << "a thread let in again never joined";
}

// A large range is cut in many pieces: while one thread is held up in the
// first piece (as the system may pause it), the others do the rest, not only
// their own shares.
TEST_P(ComputePoolTest, OthersTakeTheRangesOfAThreadHeldUpInItsFirst)
{
    using namespace std::chrono_literals;
    ComputePool pool(4);
    std::optional<ComputePool::Region> region;
    if (held())
        region.emplace(pool);
    constexpr std::size_t items = 4000;
    std::vector<std::atomic<int>> covered(items);
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stalled{false};
    pool.parallelFor(
        items,
        [&](std::size_t b, std::size_t e) {
            if (b == 0) { // held until nine tenths of the work is done by the others
                const auto deadline = std::chrono::steady_clock::now() + 20s;
                while (done.load() < items * 9 / 10)
                    if (std::chrono::steady_clock::now() > deadline) {
                        stalled = true;
                        break;
                    }
            }
            for (std::size_t i = b; i < e; ++i)
                covered[i].fetch_add(1);
            done.fetch_add(e - b);
        },
        1000);
    for (std::size_t i = 0; i < items; ++i)
        ASSERT_EQ(covered[i].load(), 1) << "item " << i;
    EXPECT_FALSE(stalled.load()) << "the rest waited for the held thread's share";
}

// A pool of a thread for each processor the process may use runs each
// worker on a processor of its own, and the thread handing out the work on
// the first while an OwnerPin holds it, then on all it had again; a pool of
// fewer threads leaves the system to place them.
TEST(ComputePoolPlacementTest, APoolOfOneThreadPerProcessorKeepsEachOnItsOwn)
{
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE && processors.size() < 3; ++cpu)
        if (CPU_ISSET(cpu, &original))
            processors.push_back(cpu);
    if (processors.size() < 3)
        GTEST_SKIP() << "needs three processors, the process may use " << processors.size();
    cpu_set_t three;
    CPU_ZERO(&three);
    for (const int cpu : processors)
        CPU_SET(cpu, &three);
    ASSERT_EQ(sched_setaffinity(0, sizeof three, &three), 0);
    const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t *)> restore(
        &original, [](cpu_set_t *set) { sched_setaffinity(0, sizeof *set, set); });

    // The processors each worker index ran on over many regions, as bits of
    // their places in `processors` (bit 31 for any other).
    const auto place = [&] {
        const auto at = std::find(processors.begin(), processors.end(), sched_getcpu());
        return at == processors.end() ? 1u << 31 : 1u << (at - processors.begin());
    };
    const auto placements = [&](ComputePool &pool) {
        std::vector<std::atomic<unsigned>> seen(static_cast<std::size_t>(pool.threads()));
        for (int round = 0; round < 200; ++round)
            pool.runTasks(static_cast<std::size_t>(pool.threads()) * 4,
                          [&](std::size_t, int worker) {
                              const auto spinUntil =
                                  std::chrono::steady_clock::now() + std::chrono::microseconds(50);
                              while (std::chrono::steady_clock::now() < spinUntil) {
                              }
                              seen[static_cast<std::size_t>(worker)].fetch_or(place());
                          });
        std::vector<unsigned> bits;
        for (const auto &s : seen)
            bits.push_back(s.load());
        return bits;
    };
    {
        ComputePool pool(3);
        const ComputePool::OwnerPin pin(pool);
        const std::vector<unsigned> seen = placements(pool);
        for (std::size_t worker = 0; worker < seen.size(); ++worker)
            EXPECT_EQ(seen[worker], 1u << worker) << "worker " << worker;
    }
    cpu_set_t after;
    ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&after, &three)) << "the pin outlived its pass";

    ComputePool fewer(2);
    const ComputePool::OwnerPin pin(fewer);
    ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&after, &three)) << "a pool of fewer threads pinned its owner";
}

INSTANTIATE_TEST_SUITE_P(FreeAndHeld, ComputePoolTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Held" : "Free"; });

// Arrays grown across the 2 MB threshold and back: each on the allocation
// its size asks for (the sanitizer build checks each is freed as it was
// made), the large ones on a page boundary, every value kept.
TEST(HugePageAllocatorTest, ArraysKeepTheirValuesAcrossTheThresholdAndLargeOnesAreAligned)
{
    constexpr std::size_t page = HugePageAllocator<std::int8_t>::pageBytes;
    StreamedArray<std::int8_t> values;
    for (const std::size_t size :
         {std::size_t(1000), page - 1, page, 3 * page + 17, std::size_t(5)}) {
        SCOPED_TRACE(size);
        const std::size_t kept = std::min(size, values.size());
        values.resize(size);
        for (std::size_t i = 0; i < kept; ++i)
            ASSERT_EQ(values[i], static_cast<std::int8_t>(i * 7)) << i;
        for (std::size_t i = 0; i < size; ++i)
            values[i] = static_cast<std::int8_t>(i * 7);
        if (values.capacity() >= page) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % page, 0u);
        }
        StreamedArray<std::int8_t> copy = values;
        ASSERT_TRUE(std::equal(copy.begin(), copy.end(), values.begin()));
    }
    values.shrink_to_fit();
    EXPECT_EQ(values.size(), 5u);
}

// The BF16 products of the encoder paths against plain sums in double: each
// operand rounded to BF16 moves a product by at most 2^-8 of its size.
class Bf16ProductTest : public ::testing::TestWithParam<EncoderArithmetic>
{
protected:
    void SetUp() override { SKIP_UNLESS_AVAILABLE(GetParam()); }

    void expectWithinRounding(float actual, const Expected &e, const std::string &where)
    {
        if (std::isnan(e.value)) {
            ASSERT_TRUE(std::isnan(actual)) << where;
        } else if (std::isinf(e.value)) {
            ASSERT_EQ(actual, static_cast<float>(e.value)) << where;
        } else {
            ASSERT_NEAR(actual, e.value, (0x1p-8 + 4e-6) * e.magnitude + 1e-6) << where;
        }
    }

    ComputePool pool{4, Isa::avx512};
    std::mt19937 random{17};
};

TEST_P(Bf16ProductTest, ProductsStayWithinTheRoundingOfBothOperandsOnOddShapes)
{
    ProductScratch scratch;
    for (const ProductShape &s : oddShapes()) {
        SCOPED_TRACE(testing::Message() << s.n << " x " << s.out << " x " << s.in);
        const auto [w, x, bias] = operandsOf(s, random);
        const Bf16Matrix packed =
            Bf16Matrix::pack(pool, {w.data(), s.out, s.in}, bf16KernelsFor(GetParam()));
        for (const Epilogue epilogue : {Epilogue::store, Epilogue::addTo}) {
            std::vector<float> y(static_cast<std::size_t>(s.n) * s.out, 0.5f);
            linear(pool, x.data(), s.n, packed, bias.data(), y.data(), scratch, epilogue);
            const double base = epilogue == Epilogue::addTo ? 0.5 : 0.0;
            for (const auto &[i, o] : checkedEntries(s, random))
                expectWithinRounding(y[static_cast<std::size_t>(i) * s.out + o],
                                     referenceDot(x.data() + static_cast<std::size_t>(i) * s.in,
                                                  w.data() + static_cast<std::size_t>(o) * s.in,
                                                  s.in, bias[o] + base),
                                     "at " + std::to_string(i) + ", " + std::to_string(o));
        }
    }
}

TEST_P(Bf16ProductTest, HalfSpecialsKeepTheirMeaning)
{
    const int in = 21, out = static_cast<int>(std::size(specialRows)) + 30;
    const std::vector<std::uint16_t> w = withSpecialRows(out, in, random);
    const Bf16Matrix packed =
        Bf16Matrix::pack(pool, {w.data(), out, in}, bf16KernelsFor(GetParam()));
    ProductScratch scratch;
    for (const int n : {1, 3, 17}) {
        SCOPED_TRACE(n);
        const std::vector<float> x =
            floatValues(static_cast<std::size_t>(n) * in, random, 0.5f, 2.0f);
        std::vector<float> y(static_cast<std::size_t>(n) * out);
        linear(pool, x.data(), n, packed, nullptr, y.data(), scratch);
        expectSpecialRows(y, out, n);
        for (int i = 0; i < n; ++i)
            for (int o = 0; o < out; ++o)
                expectWithinRounding(y[static_cast<std::size_t>(i) * out + o],
                                     referenceDot(x.data() + static_cast<std::size_t>(i) * in,
                                                  w.data() + static_cast<std::size_t>(o) * in, in,
                                                  0.0),
                                     "at " + std::to_string(i) + ", " + std::to_string(o));
    }
}

TEST_P(Bf16ProductTest, ANarrowedInputAndANarrowedResultAreThoseOfTheFloatForms)
{
    // Odd widths: the narrowed rows are padded to pairs, the padding zero.
    const int n = 13, in = 45, out = 37;
    const std::vector<std::uint16_t> w = halfValues(static_cast<std::size_t>(out) * in, random);
    const std::vector<float> x = floatValues(static_cast<std::size_t>(n) * in, random);
    const std::vector<float> bias = floatValues(static_cast<std::size_t>(out), random);
    const Bf16Matrix packed =
        Bf16Matrix::pack(pool, {w.data(), out, in}, bf16KernelsFor(GetParam()));
    ProductScratch scratch;
    std::vector<float> plain(static_cast<std::size_t>(n) * out);
    linear(pool, x.data(), n, packed, bias.data(), plain.data(), scratch, Epilogue::gelu);

    std::vector<std::uint16_t> narrowedX, expectedY;
    narrowRows(pool, *packed.kernels, x.data(), n, in, narrowedX);
    std::vector<float> y(plain.size());
    std::vector<std::uint16_t> narrowedY(static_cast<std::size_t>(n) * (out + 1), 0xffff);
    linear(pool, narrowedX.data(), n, packed, bias.data(), y.data(), Epilogue::gelu,
           narrowedY.data());
    EXPECT_EQ(y, plain);
    narrowRows(pool, *packed.kernels, plain.data(), n, out, expectedY);
    EXPECT_EQ(narrowedY, expectedY);
}

TEST_P(Bf16ProductTest, AttentionStaysWithinTheRoundingOfItsOperands)
{
    // Queries and keys rounded to BF16 move a score by at most 2^-8 of the
    // sum of its products' magnitudes, which moves the weights by about as
    // much relative to each other; the weights and values rounded add 2^-8.
    for (const AttentionShape s : attentionShapes()) {
        SCOPED_TRACE(testing::Message() << s.t << " positions, " << s.heads << " heads");
        const AttentionInputs in(s, random);
        const int hd = s.d / s.heads;
        std::vector<float> out(in.q.size());
        AttentionScratch scratch;
        attention(pool, bf16KernelsFor(GetParam()), in.q.data(), in.k.data(), in.v.data(), s.t, s.d,
                  s.heads, out.data(), scratch);
        const std::vector<double> expected = referenceAttention(in);
        for (int h = 0; h < s.heads; ++h)
            for (int i = 0; i < s.t; ++i) {
                double scoreError = 0, value = 0;
                for (int j = 0; j < s.t; ++j) {
                    double magnitude = 0;
                    for (int c = 0; c < hd; ++c) {
                        magnitude += std::fabs(in.at(in.q, i, h, c) * in.at(in.k, j, h, c));
                        value = std::max(value, std::fabs(in.at(in.v, j, h, c)));
                    }
                    scoreError = std::max(scoreError, 0x1p-8 * magnitude / std::sqrt(double(hd)));
                }
                const double bound = (2.2 * scoreError + 0x1p-7) * value + 1e-5;
                for (int c = 0; c < hd; ++c) {
                    const std::size_t at = static_cast<std::size_t>(i) * s.d + h * hd + c;
                    ASSERT_NEAR(out[at], expected[at], bound) << "head " << h << ", row " << i;
                }
            }
        // The errors are those of rounding, not of a lost term: small on the whole.
        double error = 0, size = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            error += (out[i] - expected[i]) * (out[i] - expected[i]);
            size += expected[i] * expected[i];
        }
        EXPECT_LE(std::sqrt(error / size), 1e-2);
    }
}

INSTANTIATE_TEST_SUITE_P(BothBf16Paths, Bf16ProductTest,
                         ::testing::Values(EncoderArithmetic::bf16, EncoderArithmetic::amx),
                         KernelChoices::pathLabel);

namespace {

// y = x W^T + bias through the engine's product of oneDNN's form, y first
// filled with `initial`.
std::vector<float> oneDnnProduct(ComputePool &pool, ProductScratch &scratch, const OneDnnMatrix &m,
                                 const std::vector<float> &x, int n, const float *bias,
                                 Epilogue epilogue, float initial)
{
    LinearWeights w;
    w.form = LinearWeights::Form::oneDnn;
    w.half = {nullptr, m.rows(), m.cols()};
    w.oneDnn = m;
    std::vector<float> y(static_cast<std::size_t>(n) * m.rows(), initial);
    linear(pool, x.data(), n, w, bias, y.data(), scratch, epilogue);
    return y;
}

} // namespace

// oneDNN's products as the encoder calls them, against plain sums in double:
// F32 within the rounding of single precision, BF16 within the rounding of
// both operands.
class OneDnnProductTest : public ::testing::TestWithParam<OneDnnMatrix::Type>
{
protected:
    void SetUp() override
    {
        if (bf16())
            SKIP_UNLESS_AVAILABLE(EncoderArithmetic::bf16);
    }
    bool bf16() const { return GetParam() == OneDnnMatrix::Type::bf16; }

    void expectWithin(float actual, const Expected &e, double slope, const std::string &where)
    {
        const double bound = slope * ((bf16() ? 0x1p-8 + 4e-6 : 2e-6) * e.magnitude + 1e-6);
        if (std::isnan(e.value)) {
            ASSERT_TRUE(std::isnan(actual)) << where;
        } else if (std::isinf(e.value)) {
            ASSERT_EQ(actual, static_cast<float>(e.value)) << where;
        } else {
            ASSERT_NEAR(actual, e.value, bound) << where;
        }
    }

    std::vector<float> multiply(const OneDnnMatrix &m, const std::vector<float> &x, int n,
                                const float *bias, Epilogue epilogue, float initial = 0.0f)
    {
        return oneDnnProduct(pool, scratch, m, x, n, bias, epilogue, initial);
    }

    ComputePool pool{4};
    ProductScratch scratch;
    std::mt19937 random{23};
};

TEST_P(OneDnnProductTest, ProductsAndTheirEpiloguesMatchThePlainSumOnOddShapes)
{
    for (const ProductShape &s : oddShapes()) {
        SCOPED_TRACE(testing::Message() << s.n << " x " << s.out << " x " << s.in);
        const auto [w, x, bias] = operandsOf(s, random);
        // Laid out for another row count than the one multiplied: any works.
        const OneDnnMatrix m =
            OneDnnMatrix::prepare(pool, {w.data(), s.out, s.in}, GetParam(), s.n == 1 ? 1500 : s.n);
        for (const Epilogue epilogue : {Epilogue::store, Epilogue::gelu, Epilogue::addTo}) {
            SCOPED_TRACE(static_cast<int>(epilogue));
            const float initial = epilogue == Epilogue::addTo ? 0.5f : 0.0f;
            const std::vector<float> y = multiply(m, x, s.n, bias.data(), epilogue, initial);
            for (const auto &[i, o] : checkedEntries(s, random)) {
                Expected e = referenceDot(x.data() + static_cast<std::size_t>(i) * s.in,
                                          w.data() + static_cast<std::size_t>(o) * s.in, s.in,
                                          bias[o] + initial);
                if (epilogue == Epilogue::gelu)
                    e.value = geluReference(e.value);
                expectWithin(y[static_cast<std::size_t>(i) * s.out + o], e,
                             epilogue == Epilogue::gelu ? 1.2 : 1.0,
                             "at " + std::to_string(i) + ", " + std::to_string(o));
            }
        }
    }
}

TEST_P(OneDnnProductTest, HalfSpecialsKeepTheirMeaning)
{
    const int in = 21, out = static_cast<int>(std::size(specialRows)) + 30;
    const std::vector<std::uint16_t> w = withSpecialRows(out, in, random);
    const OneDnnMatrix m = OneDnnMatrix::prepare(pool, {w.data(), out, in}, GetParam(), 17);
    for (const int n : {1, 3, 17}) {
        SCOPED_TRACE(n);
        const std::vector<float> x =
            floatValues(static_cast<std::size_t>(n) * in, random, 0.5f, 2.0f);
        const std::vector<float> y = multiply(m, x, n, nullptr, Epilogue::store);
        expectSpecialRows(y, out, n);
        for (int i = 0; i < n; ++i)
            for (int o = 0; o < out; ++o)
                expectWithin(y[static_cast<std::size_t>(i) * out + o],
                             referenceDot(x.data() + static_cast<std::size_t>(i) * in,
                                          w.data() + static_cast<std::size_t>(o) * in, in, 0.0),
                             1.0, "at " + std::to_string(i) + ", " + std::to_string(o));
    }
}

TEST_P(OneDnnProductTest, ANarrowedResultIsTheFloatOneNarrowed)
{
    if (!bf16())
        GTEST_SKIP() << "only the BF16 form leaves its result narrowed";
    // Odd widths: the narrowed rows are padded to pairs, the padding zero.
    const int n = 13, in = 45, out = 37;
    const std::vector<std::uint16_t> w = halfValues(static_cast<std::size_t>(out) * in, random);
    const std::vector<float> x = floatValues(static_cast<std::size_t>(n) * in, random);
    const std::vector<float> bias = floatValues(static_cast<std::size_t>(out), random);
    const OneDnnMatrix m = OneDnnMatrix::prepare(pool, {w.data(), out, in}, GetParam(), n);
    const std::vector<float> plain = multiply(m, x, n, bias.data(), Epilogue::gelu);

    std::vector<std::uint16_t> narrowedX, expectedY;
    narrowRows(pool, bf16Kernels(), x.data(), n, in, narrowedX);
    std::vector<float> unused(plain.size());
    std::vector<std::uint16_t> narrowedY(static_cast<std::size_t>(n) * (out + 1), 0xffff);
    m.multiply(pool, narrowedX.data(), in + 1, n, bias.data(), unused.data(), Epilogue::gelu,
               narrowedY.data());
    narrowRows(pool, bf16Kernels(), plain.data(), n, out, expectedY);
    ASSERT_EQ(narrowedY.size(), expectedY.size());
    for (std::size_t i = 0; i < narrowedY.size(); ++i) // at most one BF16 step apart
        ASSERT_LE(std::abs(int(narrowedY[i]) - int(expectedY[i])), 1) << "at " << i;
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(narrowedY[static_cast<std::size_t>(i) * (out + 1) + out], 0) << "padding";
}

INSTANTIATE_TEST_SUITE_P(BothTypes, OneDnnProductTest,
                         ::testing::Values(OneDnnMatrix::Type::f32, OneDnnMatrix::Type::bf16),
                         [](const ::testing::TestParamInfo<OneDnnMatrix::Type> &info) {
                             return info.param == OneDnnMatrix::Type::f32 ? "f32" : "bf16";
                         });

// oneDNN's 8-bit products against plain sums in double, within what the
// rounding of both operands to their levels allows: a weight row to 255
// levels of its largest magnitude, an input row to 128 from its least value
// (or zero) to its largest (or zero). A sum overflowing 16 bits inside the
// processor's pair products would break the bound by far.
class Int8ProductTest : public ::testing::Test
{
protected:
    static double int8Bound(const float *x, const std::uint16_t *row, int cols)
    {
        double wLargest = 0, low = 0, high = 0;
        for (int c = 0; c < cols; ++c) {
            wLargest = std::max(wLargest, std::fabs(static_cast<double>(halfToFloat(row[c]))));
            low = std::min(low, static_cast<double>(x[c]));
            high = std::max(high, static_cast<double>(x[c]));
        }
        const double wStep = wLargest / 127, xStep = (high - low) / 127;
        double bound = 0, magnitude = 0;
        for (int c = 0; c < cols; ++c) {
            const double w = std::fabs(static_cast<double>(halfToFloat(row[c])));
            const double v = std::fabs(static_cast<double>(x[c]));
            bound += 0.501 * (v * wStep + w * xStep) + 0.26 * wStep * xStep;
            magnitude += (v + xStep) * (w + wStep);
        }
        return bound + 4e-6 * magnitude + 1e-6;
    }

    std::vector<float> multiply(const OneDnnMatrix &m, const std::vector<float> &x, int n,
                                const float *bias, Epilogue epilogue, float initial = 0.0f)
    {
        return oneDnnProduct(pool, scratch, m, x, n, bias, epilogue, initial);
    }

    ComputePool pool{4};
    ProductScratch scratch;
    std::mt19937 random{29};
};

TEST_F(Int8ProductTest, ProductsAndTheirEpiloguesStayWithinTheRoundingOfTheirLevels)
{
    for (const ProductShape &s : oddShapes()) {
        SCOPED_TRACE(testing::Message() << s.n << " x " << s.out << " x " << s.in);
        auto [w, x, bias] = operandsOf(s, random);
        if (s.n > 2) // one-sided rows too, as after GELU
            for (int c = 0; c < s.in; ++c)
                x[static_cast<std::size_t>(s.in) + c] = std::fabs(x[c]) + 0.25f;
        const OneDnnMatrix m = OneDnnMatrix::prepare(
            pool, {w.data(), s.out, s.in}, OneDnnMatrix::Type::int8, s.n == 1 ? 1500 : s.n);
        ASSERT_EQ(m.type(), OneDnnMatrix::Type::int8);
        for (const Epilogue epilogue : {Epilogue::store, Epilogue::gelu, Epilogue::addTo}) {
            SCOPED_TRACE(static_cast<int>(epilogue));
            const float initial = epilogue == Epilogue::addTo ? 0.5f : 0.0f;
            const std::vector<float> y = multiply(m, x, s.n, bias.data(), epilogue, initial);
            for (const auto &[i, o] : checkedEntries(s, random)) {
                const float *xi = x.data() + static_cast<std::size_t>(i) * s.in;
                const std::uint16_t *row = w.data() + static_cast<std::size_t>(o) * s.in;
                double expected = referenceDot(xi, row, s.in, bias[o] + initial).value;
                if (epilogue == Epilogue::gelu)
                    expected = geluReference(expected);
                ASSERT_NEAR(y[static_cast<std::size_t>(i) * s.out + o], expected,
                            (epilogue == Epilogue::gelu ? 1.2 : 1.0) * int8Bound(xi, row, s.in))
                    << "at " << i << ", " << o;
            }
        }
    }
}

TEST_F(Int8ProductTest, TheLargestLevelsSumExactly)
{
    // Every input at the top level times every weight at +-127: the sums of
    // pairs the processor forms reach 2 * 127 * 127, just inside 16 bits.
    const int in = 1283, out = 3;
    std::vector<std::uint16_t> w(static_cast<std::size_t>(out) * in, halfFromFloat(1.0f));
    std::fill(w.begin() + in, w.begin() + 2 * in, halfFromFloat(-2.0f));
    for (int c = 0; c < in; ++c) // alternating signs: the pairs cancel
        w[2 * static_cast<std::size_t>(in) + c] = halfFromFloat(c % 2 ? 0.5f : -0.5f);
    const OneDnnMatrix m =
        OneDnnMatrix::prepare(pool, {w.data(), out, in}, OneDnnMatrix::Type::int8, 4);
    const std::vector<float> x(static_cast<std::size_t>(2) * in, 3.0f);
    const std::vector<float> y = multiply(m, x, 2, nullptr, Epilogue::store);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(y[i * out + 0], 3.0f * in);
        EXPECT_FLOAT_EQ(y[i * out + 1], -6.0f * in);
        EXPECT_NEAR(y[i * out + 2], -1.5f, 1e-4f);
    }
}

TEST_F(Int8ProductTest, SpecialsGiveNaNAndZeroRowsTheBias)
{
    const int in = 21, out = static_cast<int>(std::size(specialRows)) + 30;
    const std::vector<std::uint16_t> w = withSpecialRows(out, in, random);
    const std::vector<float> bias = floatValues(static_cast<std::size_t>(out), random);
    const OneDnnMatrix m =
        OneDnnMatrix::prepare(pool, {w.data(), out, in}, OneDnnMatrix::Type::int8, 17);
    const int n = 4;
    std::vector<float> x = floatValues(static_cast<std::size_t>(n) * in, random, 0.5f, 2.0f);
    std::fill(x.begin() + in, x.begin() + 2 * in, 0.0f); // row 1: zeros
    x[2 * in + 5] = std::numeric_limits<float>::quiet_NaN();
    x[3 * in + 7] = -std::numeric_limits<float>::infinity();
    const std::vector<float> y = multiply(m, x, n, bias.data(), Epilogue::store);
    // Subnormal rows keep their sign (their own scale is tiny, not zero);
    // a row holding inf or NaN has no levels: NaN.
    EXPECT_GT(y[0] - bias[0], 0.0f);
    EXPECT_GT(y[1] - bias[1], 0.0f);
    EXPECT_LT(y[2] - bias[2], 0.0f);
    for (const int o : {3, 4, 5})
        EXPECT_TRUE(std::isnan(y[o])) << "row " << o;
    EXPECT_NEAR(y[6], referenceDot(x.data(), w.data() + 6 * in, in, bias[6]).value,
                int8Bound(x.data(), w.data() + 6 * in, in));
    for (int o = 0; o < out; ++o) {
        if (o < 3 || o > 5) {
            EXPECT_EQ(y[out + o], bias[o]) << "a zero row gives the bias alone, at " << o;
        }
        EXPECT_TRUE(std::isnan(y[2 * out + o])) << "an input row holding NaN, at " << o;
        EXPECT_TRUE(std::isnan(y[3 * out + o])) << "an input row holding inf, at " << o;
    }
}

TEST(IsaCeilingTest, TheCeilingHoldsOurKernelsTheChoiceAndOneDnnOrFailsClearly)
{
    const QByteArray saved = qgetenv("VELMORA_WHISPER_ISA");
    qputenv("VELMORA_WHISPER_ISA", "avx2");
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
        __builtin_cpu_supports("f16c")) {
        EXPECT_EQ(bestIsa(), Isa::avx2);
        EXPECT_EQ(ComputePool(2).kernels().isa, Isa::avx2);
    }
    EXPECT_FALSE(isaSupported(Isa::avx512));
    EXPECT_EQ(Arithmetic::fastest().encoder, EncoderArithmetic::f32) << "no BF16 under AVX2";
    for (const EncoderArithmetic path : {EncoderArithmetic::bf16, EncoderArithmetic::amx}) {
        QString why;
        EXPECT_FALSE(encoderAvailable(path, &why));
        EXPECT_TRUE(why.contains("VELMORA_WHISPER_ISA")) << why.toStdString();
    }
    // oneDNN takes the ceiling when it starts; in a process started under
    // the cap (the core tests run once so) it never dispatches above it.
    if (saved == "avx2") {
        EXPECT_STREQ(oneDnnIsa(), "avx2");
    }

    for (const char *unknown : {"avx9", "AVX2", "sse"}) {
        SCOPED_TRACE(unknown);
        qputenv("VELMORA_WHISPER_ISA", unknown);
        try {
            Arithmetic::chosen();
            ADD_FAILURE() << "no error";
        } catch (const Whisper::Error &error) {
            EXPECT_TRUE(error.localizedDescription().contains(QString::fromLatin1(unknown)));
            EXPECT_NE(std::string(error.what()).find("VELMORA_WHISPER_ISA"), std::string::npos);
        }
        EXPECT_THROW(bestIsa(), Whisper::Error);
    }
    qputenv("VELMORA_WHISPER_ISA", saved);
    if (saved.isEmpty() && isaSupported(Isa::avx512)) {
        EXPECT_EQ(bestIsa(), Isa::avx512) << "no ceiling without the variable";
    }
}

TEST(ArithmeticChoiceTest, AForcedPathRunsAsNamedOrFailsClearly)
{
    struct Case
    {
        const char *value;
        std::optional<Arithmetic> expected; // none: an error naming the value
    };
    const auto forced = [](EncoderArithmetic path,
                           DecoderWeights decoder =
                               Arithmetic::fastest().decoder) -> std::optional<Arithmetic> {
        if (!encoderAvailable(path))
            return std::nullopt;
        return Arithmetic{path, decoder};
    };
    const Case cases[] = {
        {"", Arithmetic::fastest()},
        {"f32", Arithmetic::exact()},
        {" bf16 ", forced(EncoderArithmetic::bf16)},
        {"amx", forced(EncoderArithmetic::amx)},
        {"int8", forced(EncoderArithmetic::int8)},
        {"f32/8bit", forced(EncoderArithmetic::f32, DecoderWeights::int8)},
        {"bf16/6bit", forced(EncoderArithmetic::bf16, DecoderWeights::sixBit)},
        {"int8/8bit", forced(EncoderArithmetic::int8, DecoderWeights::int8)},
        {"int8/f16", forced(EncoderArithmetic::int8, DecoderWeights::half)},
        {"avx9", std::nullopt},
        {"BF16", std::nullopt},
        {"f32/4bit", std::nullopt},
        {"f32/", std::nullopt},
        {"f32/8bit/6bit", std::nullopt},
    };
    const QByteArray saved = qgetenv("VELMORA_WHISPER_KERNELS");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("VELMORA_WHISPER_KERNELS", c.value);
        if (c.expected) {
            EXPECT_EQ(Arithmetic::chosen(), *c.expected);
            continue;
        }
        try {
            Arithmetic::chosen();
            ADD_FAILURE() << "no error";
        } catch (const Whisper::Error &error) {
            EXPECT_TRUE(
                error.localizedDescription().contains(QString::fromLatin1(c.value).trimmed()));
            EXPECT_NE(std::string(error.what()).find("not available"), std::string::npos);
        }
    }
    qputenv("VELMORA_WHISPER_KERNELS", saved);
    // Without a forced path, the best this machine has, never one it lacks.
    const Arithmetic best = Arithmetic::fastest();
    EXPECT_TRUE(encoderAvailable(best.encoder));
    EXPECT_NE(best.decoder, DecoderWeights::half);
    EXPECT_EQ(encoderInBf16(best.encoder), encoderAvailable(EncoderArithmetic::bf16));
    if (!encoderAvailable(EncoderArithmetic::bf16)) {
        EXPECT_EQ(best.encoder, EncoderArithmetic::f32) << "F32 where there is no BF16";
    }
}
