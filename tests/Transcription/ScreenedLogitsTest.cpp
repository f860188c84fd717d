// The screens of the output projection (4, 6 or all 8 bits of its levels
// read for every row): their products stay within their bounds, and refining
// makes exact, bit for bit, every logit the decoding can pick or weigh,
// whatever was masked.
#include "KernelChoices.h"
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/ScreenedProjection.h"
#include "Transcription/Whisper/WhisperCompute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>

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
        std::vector<float> y(static_cast<std::size_t>(rows));
        std::vector<std::uint16_t> scratch;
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

class ScreenedLogitsTest : public ::testing::TestWithParam<std::tuple<Isa, ProjectionScreen>>
{
protected:
    ProjectionScreen screen() const { return std::get<1>(GetParam()); }

    ComputePool pool{4, std::get<0>(GetParam())};
    std::mt19937 random{7};
};

std::string label(const ::testing::TestParamInfo<std::tuple<Isa, ProjectionScreen>> &info)
{
    const char *bits[] = {"screen4", "screen6", "screen8"};
    return KernelChoices::label({std::get<0>(info.param), info.index}) + "_" +
           bits[static_cast<int>(std::get<1>(info.param))];
}

// Levels of a row against x of signs ±1 (`signs`, 0 for a column x leaves
// out) whose dot is `target` to within 16 levels, below it, with the low 4
// bits of every level at one end: the 4-bit form, which takes them at their
// middle, misses the dot by 7.5 levels a column, below it (`under`) or
// above, all the bound allows.
std::vector<int> leaningLevels(const std::vector<int> &signs, int target, bool under)
{
    // A column's part of the dot, x q, for the high digit h of q + 128.
    const auto part = [&](int sign, int h) {
        const int q = 16 * h - 128 + ((sign > 0) == under ? 15 : 0);
        return sign * q;
    };
    std::vector<int> highs(signs.size(), 8);
    int dot = 0;
    for (std::size_t c = 0; c < signs.size(); ++c)
        dot += signs[c] ? part(signs[c], 8) : 0;
    // Raise the columns' parts 16 levels at a time, round and round.
    for (bool moved = true; moved && dot + 16 <= target;) {
        moved = false;
        for (std::size_t c = 0; c < signs.size() && dot + 16 <= target; ++c) {
            const int h = highs[c] + signs[c];
            if (signs[c] == 0 || h < 1 || h > 14)
                continue;
            dot += part(signs[c], h) - part(signs[c], highs[c]);
            highs[c] = h;
            moved = true;
        }
    }
    std::vector<int> levels(signs.size(), 0);
    for (std::size_t c = 0; c < signs.size(); ++c)
        if (signs[c])
            levels[c] = signs[c] * part(signs[c], highs[c]);
    return levels;
}

} // namespace

TEST_P(ScreenedLogitsTest, ScreenedProductsStayWithinTheirBounds)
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
        const ScreenedProjection projection(pool, f.matrix(), screen());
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
    const ScreenedProjection projection(pool, f.matrix(), screen());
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
    std::size_t refined = 0;
    for (int plane = 0; plane < projection.planes(); ++plane)
        refined += screened.refinedRows(plane);
    EXPECT_EQ(refined == 0, screen() == ProjectionScreen::bits8);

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
    const ScreenedProjection projection(pool, f.matrix(), screen());
    for (int known = 1; known <= projection.planes(); ++known) {
        EXPECT_EQ(projection.rowError(known, 200), inf);
        EXPECT_EQ(projection.rowError(known, 201), inf);
    }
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

TEST_P(ScreenedLogitsTest, RowsTheirScreenMisjudgesByAllItsBoundAreStillMadeExact)
{
    // Against x of ±1 and rows on exact levels of 2^-8, each row's 4-bit form
    // misses its dot by all the 4-bit bound allows: the best row looks 8
    // nats lower than it is, a rival 1 nat below it looks 7 nats higher, and
    // rows just inside the window of the best look 7.5 nats further out than
    // they are, beside rows just outside it (the dots fall within 16 levels
    // below their targets); a NaN row and rows of noise.
    constexpr int cols = 256, level = 256; // levels a nat
    std::vector<int> signs(cols);
    std::uniform_int_distribution<int> coin(0, 1);
    for (int c = 1; c < cols; ++c)
        signs[static_cast<std::size_t>(c)] = coin(random) ? 1 : -1;
    const int best = 64 * level, window = static_cast<int>(ScreenedLogits::exactWindow) * level;
    const struct
    {
        int target;
        bool under;
    } crafted[] = {{best, true},
                   {best - level, false},
                   {best - window + 16, true},
                   {best - window + 32, true},
                   {best - window - 17, true},
                   {best - window - 33, true},
                   {best - window - 17, false}};
    const int rows = 300, nanRow = 150, craftedFirst = 100;
    Fixture f(rows, cols, random);
    for (std::uint16_t &weight : f.weights) // noise a few nats wide
        weight = TinyWhisper::floatToHalf(0.1f * halfToFloat(weight));
    f.x.assign(cols, 0.0f);
    for (int c = 0; c < cols; ++c)
        f.x[static_cast<std::size_t>(c)] = static_cast<float>(signs[static_cast<std::size_t>(c)]);
    for (std::size_t i = 0; i < std::size(crafted); ++i) {
        const int r = craftedFirst + static_cast<int>(i);
        std::vector<int> levels = leaningLevels(signs, crafted[i].target, crafted[i].under);
        levels[0] = 127; // x leaves it out; it sets the row's scale to 2^-8
        for (int c = 0; c < cols; ++c)
            f.at(r, c) = TinyWhisper::floatToHalf(
                std::ldexp(static_cast<float>(levels[static_cast<std::size_t>(c)]), -8));
    }
    f.at(nanRow, 9) = 0x7e00;
    const ScreenedProjection projection(pool, f.matrix(), screen());
    const std::vector<float> exact = f.exact(pool);
    ScreenedLogits screened;
    std::vector<float> logits;
    screened.start(pool, projection, f.x.data(), logits);
    if (screen() == ProjectionScreen::bits4) { // the fixture leans on this screen's bound
        for (std::size_t i = 0; i < std::size(crafted); ++i) {
            const auto r = static_cast<std::size_t>(craftedFirst) + i;
            const float error = std::fabs(logits[r] - exact[r]);
            EXPECT_GT(error, 0.95f * screened.bound(static_cast<int>(r))) << "row " << r;
            EXPECT_LE(error, screened.bound(static_cast<int>(r))) << "row " << r;
        }
        EXPECT_GT(logits[craftedFirst + 1], logits[craftedFirst]); // the rival looks best
    }
    screened.refine(pool, logits);
    EXPECT_TRUE(std::isnan(logits[nanRow]));
    std::vector<float> finite = exact;
    finite[nanRow] = masked;
    logits[nanRow] = masked;
    expectRefined(logits, finite, screened);
    EXPECT_EQ(std::max_element(logits.begin(), logits.end()) - logits.begin(), craftedFirst);
    for (const int inside : {craftedFirst + 2, craftedFirst + 3})
        EXPECT_GE(exact[static_cast<std::size_t>(inside)],
                  exact[craftedFirst] - ScreenedLogits::exactWindow);
    for (const int outside : {craftedFirst + 4, craftedFirst + 5, craftedFirst + 6})
        EXPECT_LT(exact[static_cast<std::size_t>(outside)],
                  exact[craftedFirst] - ScreenedLogits::exactWindow);
}

INSTANTIATE_TEST_SUITE_P(EveryInstructionSetAndScreen, ScreenedLogitsTest,
                         ::testing::Combine(::testing::ValuesIn(KernelChoices::supported()),
                                            ::testing::Values(ProjectionScreen::bits4,
                                                              ProjectionScreen::bits6,
                                                              ProjectionScreen::bits8)),
                         label);
