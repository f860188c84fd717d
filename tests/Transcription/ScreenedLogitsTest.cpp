// The 8-bit screen of the output projection: its products stay within their
// bounds, and refining makes exact, bit for bit, every logit the decoding
// can pick or weigh, whatever was masked.
#include "KernelChoices.h"
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/ScreenedProjection.h"
#include "Transcription/Whisper/WhisperCompute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace Whisper;

namespace {

constexpr float masked = -std::numeric_limits<float>::infinity();

// A projection whose rows have very different scales, with a few rows that
// line up with `x` and so stand out, as a trained model's likely tokens do.
struct Fixture
{
    int rows, cols;
    std::vector<std::uint16_t> weights;
    std::vector<float> x;

    Fixture(int rows_, int cols_, std::mt19937 &random, std::vector<int> standouts = {})
        : rows(rows_)
        , cols(cols_)
        , weights(static_cast<std::size_t>(rows_) * cols_)
        , x(static_cast<std::size_t>(cols_))
    {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (float &v : x)
            v = unit(random);
        for (int r = 0; r < rows; ++r) {
            const float spread = r % 7 == 0 ? 1e-3f : (r % 5 == 0 ? 2.0f : 0.05f);
            for (int c = 0; c < cols; ++c)
                at(r, c) = TinyWhisper::floatToHalf(spread * unit(random));
        }
        for (std::size_t i = 0; i < standouts.size(); ++i)
            for (int c = 0; c < cols; ++c) // 1.0, 0.9, 0.8, ... of x
                at(standouts[i], c) = TinyWhisper::floatToHalf(
                    (1.0f - 0.1f * static_cast<float>(i)) * x[static_cast<std::size_t>(c)]);
    }
    std::uint16_t &at(int r, int c) { return weights[static_cast<std::size_t>(r) * cols + c]; }
    HalfMatrix matrix() const { return {weights.data(), rows, cols}; }

    std::vector<float> exact(ComputePool &pool) const
    {
        std::vector<float> y(static_cast<std::size_t>(rows)), scratch;
        linear(pool, x.data(), 1, matrix(), nullptr, y.data(), scratch);
        return y;
    }
};

float bestUnmasked(const std::vector<float> &values, const std::vector<float> &mask)
{
    float best = masked;
    for (std::size_t r = 0; r < values.size(); ++r)
        if (mask[r] != masked)
            best = std::max(best, values[r]);
    return best;
}

// After a refine: masked entries stay masked, every unmasked entry within the
// window of the best exact one is exact to the bit, the rest within bounds.
void expectRefined(const std::vector<float> &logits, const std::vector<float> &exact,
                   const ScreenedLogits &screened)
{
    const float best = bestUnmasked(exact, logits);
    for (std::size_t r = 0; r < logits.size(); ++r) {
        if (logits[r] == masked)
            continue;
        if (exact[r] >= best - ScreenedLogits::exactWindow) {
            ASSERT_EQ(logits[r], exact[r]) << "row " << r;
        } else {
            ASSERT_LE(std::fabs(logits[r] - exact[r]), screened.bound(static_cast<int>(r)))
                << "row " << r;
        }
    }
}

class ScreenedLogitsTest : public ::testing::TestWithParam<Isa>
{
protected:
    ComputePool pool{4, GetParam()};
    std::mt19937 random{7};
};

} // namespace

TEST_P(ScreenedLogitsTest, EightBitProductsStayWithinTheirBounds)
{
    // Shapes across the vector widths, the four-row groups and the task chunks;
    // and rows of ones against ones, long enough that integer sums kept in
    // 32-bit lanes without carrying them on would overflow.
    struct Shape
    {
        int rows, cols;
        bool ones;
    };
    const Shape shapes[] = {{1, 1, false},     {3, 17, false},      {37, 45, false},
                            {1283, 33, false}, {5000, 1280, false}, {5, 20000, true}};
    for (const auto &[rows, cols, ones] : shapes) {
        SCOPED_TRACE(testing::Message() << rows << " x " << cols);
        Fixture f(rows, cols, random);
        if (ones) {
            std::fill(f.weights.begin(), f.weights.end(), TinyWhisper::floatToHalf(1.0f));
            std::fill(f.x.begin(), f.x.end(), 1.0f);
        } else {
            f.x[0] = 37.5f; // hidden states have outliers: the rest gets coarser steps
        }
        const ScreenedProjection projection(pool, f.matrix());
        ScreenedLogits screened;
        std::vector<float> logits;
        screened.start(pool, projection, f.x.data(), logits);
        const std::vector<float> exact = f.exact(pool);
        ASSERT_EQ(logits.size(), exact.size());
        double slackUsed = 0;
        for (int r = 0; r < rows; ++r) {
            const float bound = screened.bound(r);
            const float error =
                std::fabs(logits[static_cast<std::size_t>(r)] - exact[static_cast<std::size_t>(r)]);
            ASSERT_LE(error, bound) << "row " << r;
            slackUsed = std::max(slackUsed, static_cast<double>(error / bound));
        }
        // The bound is a bound, not a guess far above every error.
        if (rows > 1000) {
            EXPECT_GT(slackUsed, 0.01);
        }
    }
}

TEST_P(ScreenedLogitsTest, RefiningMakesExactWhatThePickCanReachThroughEveryMask)
{
    const Fixture f(20000, 384, random, {4321, 777, 15000});
    const ScreenedProjection projection(pool, f.matrix());
    const std::vector<float> exact = f.exact(pool);
    ScreenedLogits screened;
    std::vector<float> logits;
    screened.start(pool, projection, f.x.data(), logits);
    EXPECT_EQ(screened.exactRows(), 0u);

    screened.refine(pool, logits);
    expectRefined(logits, exact, screened);
    EXPECT_EQ(std::max_element(logits.begin(), logits.end()) - logits.begin(), 4321);
    // The screen spares nearly all of the F16 rows when a few tokens stand out.
    EXPECT_LT(screened.exactRows(), 200u);

    // Masking the favourite hands the pick to the next one, exact again; the
    // masked entry stays masked.
    logits[4321] = masked;
    screened.refine(pool, logits);
    EXPECT_EQ(logits[4321], masked);
    expectRefined(logits, exact, screened);
    EXPECT_EQ(std::max_element(logits.begin(), logits.end()) - logits.begin(), 777);

    // With every standout and all the rows around them masked, as the
    // timestamp rules mask all text, the best of what is left is exact.
    std::fill(logits.begin(), logits.begin() + 16000, masked);
    screened.refine(pool, logits);
    expectRefined(logits, exact, screened);
    const auto best = std::max_element(logits.begin(), logits.end()) - logits.begin();
    EXPECT_EQ(best, std::max_element(exact.begin() + 16000, exact.end()) - exact.begin());
}

TEST_P(ScreenedLogitsTest, UntrustworthyRowsAndInputsAreAlwaysComputedInHalf)
{
    const float inf = std::numeric_limits<float>::infinity();
    Fixture f(300, 40, random, {10});
    for (int c = 0; c < f.cols; ++c)
        f.at(200, c) = TinyWhisper::floatToHalf(c == 3 ? inf : 0.0f); // an inf weight
    f.at(201, 5) = 0x7e00;                                            // a NaN weight
    const ScreenedProjection projection(pool, f.matrix());
    EXPECT_EQ(projection.rowError(200), inf);
    EXPECT_EQ(projection.rowError(201), inf);
    {
        ScreenedLogits screened;
        std::vector<float> logits;
        screened.start(pool, projection, f.x.data(), logits);
        screened.refine(pool, logits);
        const std::vector<float> exact = f.exact(pool);
        EXPECT_EQ(logits[200], exact[200]); // +-inf, as the F16 product gives
        EXPECT_TRUE(std::isnan(logits[201]));
        EXPECT_EQ(logits[10], exact[10]);
    }
    // An input that is not finite leaves nothing to screen by.
    f.x[7] = inf;
    ScreenedLogits screened;
    std::vector<float> logits;
    screened.start(pool, projection, f.x.data(), logits);
    logits[0] = masked;
    screened.refine(pool, logits);
    const std::vector<float> exact = f.exact(pool);
    EXPECT_EQ(logits[0], masked);
    for (std::size_t r = 1; r < logits.size(); ++r)
        ASSERT_TRUE(logits[r] == exact[r] || (std::isnan(logits[r]) && std::isnan(exact[r])))
            << "row " << r << ": " << logits[r] << " against " << exact[r];
}

INSTANTIATE_TEST_SUITE_P(EveryInstructionSet, ScreenedLogitsTest,
                         ::testing::ValuesIn(KernelChoices::supported()), KernelChoices::label);
