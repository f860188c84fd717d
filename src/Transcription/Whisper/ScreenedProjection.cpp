#include "Transcription/Whisper/ScreenedProjection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Whisper {
namespace {

constexpr float masked = -std::numeric_limits<float>::infinity();
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr int refineChunk = 64;
constexpr int inputLevels = 32767;

// One row as 8 bits and a scale, and the largest difference of any weight
// from its 8-bit form.
struct RowCode
{
    float scale = 0;
    double largest = 0;
    double error = 0;
};

RowCode encodeRow(const float *w, int cols, std::int8_t *q)
{
    RowCode code;
    bool finite = true;
    for (int c = 0; c < cols; ++c) {
        finite = finite && std::isfinite(w[c]);
        code.largest = std::max(code.largest, static_cast<double>(std::fabs(w[c])));
    }
    if (!finite) { // never trusted: always computed in F16
        std::fill(q, q + cols, std::int8_t(0));
        code.error = std::numeric_limits<double>::infinity();
        return code;
    }
    code.scale = static_cast<float>(code.largest / 127.0);
    for (int c = 0; c < cols; ++c) {
        const long level = code.scale > 0 ? std::lrint(w[c] / code.scale) : 0;
        q[c] = static_cast<std::int8_t>(std::clamp(level, -127L, 127L));
        // Exact in double: a float times a small integer.
        code.error = std::max(code.error, std::fabs(static_cast<double>(w[c]) -
                                                    static_cast<double>(code.scale) * q[c]));
    }
    return code;
}

float roundedUp(double value)
{
    return std::nextafter(static_cast<float>(value), infinity);
}

} // namespace

ScreenedProjection::ScreenedProjection(ComputePool &pool, const HalfMatrix &weights)
    : m_weights(weights)
    , m_values(static_cast<std::size_t>(weights.rows) * weights.cols)
    , m_scales(static_cast<std::size_t>(weights.rows))
    , m_errors(static_cast<std::size_t>(weights.rows))
    , m_largest(static_cast<std::size_t>(weights.rows))
{
    const int cols = weights.cols;
    pool.parallelFor(
        static_cast<std::size_t>(weights.rows),
        [&](std::size_t begin, std::size_t end) {
            std::vector<float> row(static_cast<std::size_t>(cols));
            for (std::size_t r = begin; r < end; ++r) {
                pool.kernels().widenHalf(weights.data + r * cols, row.data(), row.size());
                const RowCode code = encodeRow(row.data(), cols, m_values.data() + r * cols);
                m_scales[r] = code.scale;
                m_errors[r] = roundedUp(code.error);
                m_largest[r] = roundedUp(code.largest);
            }
        },
        static_cast<std::size_t>(cols));
}

void ScreenedProjection::approximate(const Kernels &k, const std::int16_t *x, const float *xWidened,
                                     float xScale, int begin, int end, float *y) const
{
    k.matvecInt8(x, xWidened, m_weights.cols, m_values.data(), m_scales.data(), xScale, begin, end,
                 y);
}

void ScreenedLogits::quantize(const float *x, int cols)
{
    m_x.assign(x, x + cols);
    double norm = 0, largest = 0;
    m_trusted = true;
    for (const float value : m_x) {
        m_trusted = m_trusted && std::isfinite(value);
        norm += std::fabs(static_cast<double>(value));
        largest = std::max(largest, static_cast<double>(std::fabs(value)));
    }
    m_xq.assign(m_x.size(), 0);
    m_xqWidened.assign(m_x.size(), 0.0f);
    m_xScale = m_trusted ? static_cast<float>(largest / inputLevels) : 0.0f;
    if (m_xScale > 0)
        for (std::size_t c = 0; c < m_x.size(); ++c) {
            const long level = std::lrint(m_x[c] / m_xScale);
            m_xq[c] =
                static_cast<std::int16_t>(std::clamp(level, -long(inputLevels), long(inputLevels)));
            m_xqWidened[c] = m_xq[c];
        }
    // With x_c = xScale * xq_c + d_c, |d_c| <= xScale / 2 (to a rounding):
    // |sum w x - s xScale sum q xq| <= error |x|_1 + largest cols xScale / 2,
    // and each product's float sums stray by under (cols + 4) 2^-24 of
    // largest (|x|_1 + cols xScale).
    const double inputRounding = cols * 0.51 * m_xScale;
    const double sums = (2.0 * cols + 8.0) * std::ldexp(1.0, -24) * (norm + cols * m_xScale);
    m_norm1 = roundedUp(norm * (1 + 1e-6));
    m_extra = roundedUp((inputRounding + sums) * (1 + 1e-6));
}

void ScreenedLogits::start(ComputePool &pool, const ScreenedProjection &projection, const float *x,
                           std::vector<float> &logits)
{
    const HalfMatrix &w = projection.weights();
    m_projection = &projection;
    quantize(x, w.cols);
    m_bounds.resize(static_cast<std::size_t>(w.rows));
    m_exact.assign(static_cast<std::size_t>(w.rows), 0);
    m_exactRows = 0;
    logits.resize(static_cast<std::size_t>(w.rows));
    // The bounds beside the products: a serial pass over the vocabulary would
    // hold the other threads back.
    forRowChunks(pool, w.rows, [&](int begin, int end) {
        projection.approximate(pool.kernels(), m_xq.data(), m_xqWidened.data(), m_xScale, begin,
                               end, logits.data());
        for (int r = begin; r < end; ++r)
            m_bounds[static_cast<std::size_t>(r)] = rowBound(r);
    });
}

float ScreenedLogits::bound(int row) const
{
    return m_projection ? m_bounds[static_cast<std::size_t>(row)] : infinity;
}

float ScreenedLogits::rowBound(int row) const
{
    if (!m_trusted)
        return infinity;
    const float error = m_projection->rowError(row);
    if (std::isinf(error))
        return infinity;
    // The float products here are rounded up by the last factor.
    return (error * m_norm1 + m_projection->rowLargest(row) * m_extra) * (1.0f + 0x1p-20f);
}

void ScreenedLogits::refine(ComputePool &pool, std::vector<float> &logits)
{
    if (!m_projection || logits.size() != m_exact.size())
        return;
    // Both scans over the vocabulary split across the threads, each part's
    // findings kept apart and joined in order.
    const int rows = static_cast<int>(logits.size());
    const int parts = pool.threads();
    const auto partBegin = [&](int part) {
        return static_cast<int>(static_cast<long>(rows) * part / parts);
    };
    // The best value an unmasked logit is sure to reach.
    std::vector<float> bests(static_cast<std::size_t>(parts), masked);
    pool.runTasks(static_cast<std::size_t>(parts), [&](std::size_t part, int) {
        float best = masked;
        for (int r = partBegin(static_cast<int>(part)); r < partBegin(static_cast<int>(part) + 1);
             ++r) {
            const float value = logits[static_cast<std::size_t>(r)];
            if (value == masked)
                continue;
            const float low = m_exact[static_cast<std::size_t>(r)]
                                  ? value
                                  : value - m_bounds[static_cast<std::size_t>(r)];
            if (low > best)
                best = low;
        }
        bests[part] = best;
    });
    const float threshold = *std::max_element(bests.begin(), bests.end()) - exactWindow;
    std::vector<std::vector<int>> found(static_cast<std::size_t>(parts));
    pool.runTasks(static_cast<std::size_t>(parts), [&](std::size_t part, int) {
        for (int r = partBegin(static_cast<int>(part)); r < partBegin(static_cast<int>(part) + 1);
             ++r) {
            const float value = logits[static_cast<std::size_t>(r)];
            if (value == masked || m_exact[static_cast<std::size_t>(r)])
                continue;
            if (!(value + m_bounds[static_cast<std::size_t>(r)] < threshold))
                found[part].push_back(r);
        }
    });
    std::vector<int> candidates;
    for (const std::vector<int> &part : found)
        candidates.insert(candidates.end(), part.begin(), part.end());
    computeExact(pool, candidates, logits);
}

void ScreenedLogits::computeExact(ComputePool &pool, const std::vector<int> &rows,
                                  std::vector<float> &logits)
{
    if (rows.empty())
        return;
    const Kernels &k = pool.kernels();
    const HalfMatrix &w = m_projection->weights();
    const auto chunks = (rows.size() + refineChunk - 1) / refineChunk;
    pool.runTasks(chunks, [&](std::size_t task, int) {
        const std::size_t end = std::min(rows.size(), (task + 1) * refineChunk);
        for (std::size_t i = task * refineChunk; i < end; ++i)
            k.matvecHalf(m_x.data(), 1, w.cols, w.data, rows[i], rows[i] + 1, logits.data(), w.rows,
                         false);
    });
    for (const int r : rows)
        m_exact[static_cast<std::size_t>(r)] = 1;
    m_exactRows += rows.size();
}

} // namespace Whisper
