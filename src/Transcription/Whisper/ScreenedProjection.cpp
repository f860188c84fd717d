#include "Transcription/Whisper/ScreenedProjection.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

namespace Whisper {
namespace {

constexpr float masked = -std::numeric_limits<float>::infinity();
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr int refineChunk = 64;
constexpr int planeChunk = 256;
constexpr int inputLevels = 32767;
// What the screen reads of a row beside its planes: its scale, largest
// weight, error and error norm; each finer stage again its error and norm.
constexpr std::size_t screenRowBytes = 16, stageRowBytes = 8;
// Columns are padded to whole groups of the 2-bit planes, the widest.
constexpr int paddedGroupColumns = 64;

std::vector<int> planeBitsOf(ProjectionScreen screen)
{
    if (screen == ProjectionScreen::bits6)
        return {4, 2, 2};
    return {4, 4};
}

int screenPlanesOf(ProjectionScreen screen)
{
    return screen == ProjectionScreen::bits4 ? 1 : 2;
}

float roundedUp(double value)
{
    return std::nextafter(static_cast<float>(value), infinity);
}

// Runs `body(part, begin, end)` over a share of [0, rows) on each thread.
void forParts(ComputePool &pool, int rows, const std::function<void(int, int, int)> &body)
{
    const int parts = pool.threads();
    pool.runTasks(static_cast<std::size_t>(parts), [&](std::size_t part, int) {
        const auto begin = [&](std::size_t p) {
            return static_cast<int>(static_cast<long>(rows) * static_cast<long>(p) / parts);
        };
        body(static_cast<int>(part), begin(part), begin(part + 1));
    });
}

} // namespace

ScreenedProjection::ScreenedProjection(ComputePool &pool, const HalfMatrix &weights,
                                       ProjectionScreen screen)
    : m_weights(weights)
    , m_screenPlanes(screenPlanesOf(screen))
    , m_paddedColumns((weights.cols + paddedGroupColumns - 1) / paddedGroupColumns *
                      paddedGroupColumns)
    , m_scales(static_cast<std::size_t>(weights.rows))
    , m_largest(static_cast<std::size_t>(weights.rows))
{
    int shift = 8;
    for (const int bits : planeBitsOf(screen)) {
        shift -= bits;
        Plane plane;
        plane.bits = bits;
        plane.shift = shift;
        // The first plane also carries the levels' offset of 128, less the
        // half a level of the middle of 256.
        plane.offset = static_cast<float>(((1 << bits) - 1) / 2.0 +
                                          (m_planes.empty() ? std::ldexp(0.5, -shift) : 0.0));
        m_planes.push_back(std::move(plane));
    }
    for (int p = 0; p < planes(); ++p)
        m_planes[static_cast<std::size_t>(p)].digits.assign(
            static_cast<std::size_t>(weights.rows) * planeRowBytes(p), 0);
    m_errors.resize(static_cast<std::size_t>(planes()) * weights.rows);
    m_errorNorms.resize(m_errors.size());
    const int cols = weights.cols;
    pool.parallelFor(
        static_cast<std::size_t>(weights.rows),
        [&](std::size_t begin, std::size_t end) {
            std::vector<float> row(static_cast<std::size_t>(cols));
            std::vector<int> levels(static_cast<std::size_t>(cols));
            for (std::size_t r = begin; r < end; ++r) {
                pool.kernels().widenHalf(weights.data + r * cols, row.data(), row.size());
                encodeRow(row.data(), static_cast<int>(r), levels);
            }
        },
        static_cast<std::size_t>(cols));
}

std::size_t ScreenedProjection::planeRowBytes(int plane) const
{
    const int bits = m_planes[static_cast<std::size_t>(plane)].bits;
    return static_cast<std::size_t>(m_paddedColumns / digitGroupColumns(bits)) * digitGroupBytes;
}

// The row's 8-bit levels q (a scale each), as u = q + 128 in [1, 255] split
// into the planes' digits; and for each count of known planes, how far the
// weights lie from their levels with the unknown bits at their middle.
void ScreenedProjection::encodeRow(const float *w, int row, std::vector<int> &levels)
{
    const int cols = m_weights.cols;
    const auto r = static_cast<std::size_t>(row);
    bool finite = true;
    double largest = 0;
    for (int c = 0; c < cols; ++c) {
        finite = finite && std::isfinite(w[c]);
        largest = std::max(largest, static_cast<double>(std::fabs(w[c])));
    }
    m_largest[r] = roundedUp(largest);
    if (!finite) { // never trusted: always computed in F16
        for (int known = 1; known <= planes(); ++known)
            m_errors[index(known, row)] = m_errorNorms[index(known, row)] = infinity;
        return;
    }
    const float scale = static_cast<float>(largest / 127.0);
    m_scales[r] = scale;
    for (int c = 0; c < cols; ++c) {
        const long level = scale > 0 ? std::lrint(w[c] / scale) : 0;
        levels[static_cast<std::size_t>(c)] =
            static_cast<int>(std::clamp(level, -127L, 127L)) + 128;
    }
    for (int p = 0; p < planes(); ++p) {
        const Plane &plane = m_planes[static_cast<std::size_t>(p)];
        std::uint8_t *digits =
            m_planes[static_cast<std::size_t>(p)].digits.data() + r * planeRowBytes(p);
        const int mask = (1 << plane.bits) - 1;
        for (int c = 0; c < cols; ++c) {
            const DigitIndex at = digitIndex(plane.bits, c);
            digits[at.byte] = static_cast<std::uint8_t>(
                digits[at.byte] | ((levels[static_cast<std::size_t>(c)] >> plane.shift) & mask)
                                      << at.shift);
        }
    }
    for (int known = 1; known <= planes(); ++known) {
        const int unknown = m_planes[static_cast<std::size_t>(known - 1)].shift;
        const double middle = ((1 << unknown) - 1) / 2.0 - 128;
        double error = 0, squares = 0;
        for (int c = 0; c < cols; ++c) {
            const int top = levels[static_cast<std::size_t>(c)] >> unknown << unknown;
            // Exact in double: a float times a multiple of a half below 256.
            const double e = w[c] - static_cast<double>(scale) * (top + middle);
            error = std::max(error, std::fabs(e));
            squares += e * e;
        }
        m_errors[index(known, row)] = roundedUp(error);
        m_errorNorms[index(known, row)] = roundedUp(std::sqrt(squares) * (1 + 1e-9));
    }
}

void ScreenedProjection::addPlane(const Kernels &k, int plane, const std::int16_t *x, float xScale,
                                  float xSum, int begin, int end, float *y) const
{
    const Plane &p = m_planes[static_cast<std::size_t>(plane)];
    k.matvecDigits(x, m_paddedColumns / digitGroupColumns(p.bits), p.bits, p.digits.data(),
                   m_scales.data(), std::ldexp(xScale, p.shift), p.offset * xSum, begin, end, y,
                   plane > 0);
}

void ScreenedLogits::quantize(const float *x, int cols, int padded)
{
    m_x.assign(x, x + cols);
    double norm = 0, squares = 0, largest = 0;
    m_trusted = true;
    for (const float value : m_x) {
        m_trusted = m_trusted && std::isfinite(value);
        norm += std::fabs(static_cast<double>(value));
        squares += static_cast<double>(value) * value;
        largest = std::max(largest, static_cast<double>(std::fabs(value)));
    }
    m_xq.assign(static_cast<std::size_t>(padded), 0);
    m_xScale = m_trusted ? static_cast<float>(largest / inputLevels) : 0.0f;
    long long sum = 0;
    if (m_xScale > 0)
        for (std::size_t c = 0; c < m_x.size(); ++c) {
            const long level = std::lrint(m_x[c] / m_xScale);
            m_xq[c] =
                static_cast<std::int16_t>(std::clamp(level, -long(inputLevels), long(inputLevels)));
            sum += m_xq[c];
        }
    m_xSum = static_cast<float>(sum);
    // With x_c = xScale * xq_c + d_c, |d_c| <= xScale / 2 (to a rounding),
    // and a row's screened form v (|v_c| <= 128 / 127 of its largest weight):
    // |sum w x - xScale sum v xq| <= min(|w - v|_inf |x|_1, |w - v|_2 |x|_2)
    // + largest cols xScale / 2 (1 + 1 %); the F16 product's float sums stray
    // by under (cols + 4) 2^-24 of largest (|x|_1 + cols xScale), the planes'
    // exact integer sums a few roundings each, far within another cols + 252.
    const double inputRounding = cols * 0.51 * 1.01 * m_xScale;
    const double sums = (2.0 * cols + 256.0) * std::ldexp(1.0, -24) * (norm + cols * m_xScale);
    m_norm1 = roundedUp(norm * (1 + 1e-6));
    m_norm2 = roundedUp(std::sqrt(squares) * (1 + 1e-6));
    m_extra = roundedUp((inputRounding + sums) * (1 + 1e-6));
}

void ScreenedLogits::start(ComputePool &pool, const ScreenedProjection &projection, const float *x,
                           std::vector<float> &logits)
{
    const HalfMatrix &w = projection.weights();
    m_projection = &projection;
    quantize(x, w.cols, projection.paddedColumns());
    const int screen = projection.screenPlanes();
    m_bounds.resize(static_cast<std::size_t>(w.rows));
    m_known.assign(static_cast<std::size_t>(w.rows), static_cast<char>(screen));
    std::fill(std::begin(m_refinedRows), std::end(m_refinedRows), 0);
    m_exactRows = 0;
    m_bytesRead = static_cast<std::size_t>(w.rows) * screenRowBytes;
    for (int p = 0; p < screen; ++p)
        m_bytesRead += static_cast<std::size_t>(w.rows) * projection.planeRowBytes(p);
    logits.resize(static_cast<std::size_t>(w.rows));
    // The bounds beside the products: a serial pass over the vocabulary would
    // hold the other threads back.
    forRowChunks(pool, w.rows, [&](int begin, int end) {
        for (int p = 0; p < screen; ++p)
            projection.addPlane(pool.kernels(), p, m_xq.data(), m_xScale, m_xSum, begin, end,
                                logits.data());
        for (int r = begin; r < end; ++r)
            m_bounds[static_cast<std::size_t>(r)] = rowBound(screen, r);
    });
}

float ScreenedLogits::bound(int row) const
{
    return m_projection ? m_bounds[static_cast<std::size_t>(row)] : infinity;
}

float ScreenedLogits::rowBound(int known, int row) const
{
    if (!m_trusted)
        return infinity;
    const float error = m_projection->rowError(known, row);
    if (std::isinf(error))
        return infinity;
    const float product =
        std::min(error * m_norm1, m_projection->rowErrorNorm(known, row) * m_norm2);
    // The float products here are rounded up by the last factor.
    return (product + m_projection->rowLargest(row) * m_extra) * (1.0f + 0x1p-20f);
}

void ScreenedLogits::refine(ComputePool &pool, std::vector<float> &logits)
{
    if (!m_projection || logits.size() != m_known.size())
        return;
    const int rows = static_cast<int>(logits.size());
    const int planes = m_projection->planes();
    // Each round reads one more plane, or the F16 weights, of the rows that
    // could still reach the window; their tighter bounds may rule out more
    // in the next. Each round's threshold holds for the rest, so it never
    // falls; and a round that read no plane leaves nothing new to find. Both
    // scans over the vocabulary split across the threads, each part's
    // findings kept apart and joined in order.
    float threshold = masked;
    for (bool planesRead = true; planesRead;) {
        std::vector<float> bests(static_cast<std::size_t>(pool.threads()), masked);
        forParts(pool, rows, [&](int part, int begin, int end) {
            float best = masked; // the best value an unmasked logit is sure to reach
            for (int r = begin; r < end; ++r) {
                const float value = logits[static_cast<std::size_t>(r)];
                if (value != masked && value - m_bounds[static_cast<std::size_t>(r)] > best)
                    best = value - m_bounds[static_cast<std::size_t>(r)];
            }
            bests[static_cast<std::size_t>(part)] = best;
        });
        threshold =
            std::max(threshold, *std::max_element(bests.begin(), bests.end()) - exactWindow);
        std::vector<std::vector<int>> found(bests.size() * (planes + 1));
        forParts(pool, rows, [&](int part, int begin, int end) {
            for (int r = begin; r < end; ++r) {
                const auto i = static_cast<std::size_t>(r);
                const float value = logits[i];
                if (value == masked || m_known[i] > planes || value + m_bounds[i] < threshold)
                    continue;
                // Where no plane can bound it, the F16 weights at once.
                const int next = std::isinf(m_bounds[i]) ? planes : m_known[i];
                found[static_cast<std::size_t>(part * (planes + 1) + next)].push_back(r);
            }
        });
        planesRead = false;
        for (int next = 0; next <= planes; ++next) {
            std::vector<int> candidates;
            for (std::size_t part = 0; part < bests.size(); ++part) {
                const std::vector<int> &list = found[part * (planes + 1) + next];
                candidates.insert(candidates.end(), list.begin(), list.end());
            }
            if (next < planes) {
                planesRead = planesRead || !candidates.empty();
                addPlane(pool, next, candidates, logits);
            } else {
                computeExact(pool, candidates, logits);
            }
        }
    }
}

void ScreenedLogits::addPlane(ComputePool &pool, int plane, const std::vector<int> &rows,
                              std::vector<float> &logits)
{
    if (rows.empty())
        return;
    const auto chunks = (rows.size() + planeChunk - 1) / planeChunk;
    pool.runTasks(chunks, [&](std::size_t task, int) {
        const std::size_t end = std::min(rows.size(), (task + 1) * planeChunk);
        // Runs of neighbouring rows in one call.
        for (std::size_t i = task * planeChunk, run; i < end; i = run) {
            for (run = i + 1; run < end && rows[run] == rows[run - 1] + 1; ++run) {
            }
            m_projection->addPlane(pool.kernels(), plane, m_xq.data(), m_xScale, m_xSum, rows[i],
                                   rows[run - 1] + 1, logits.data());
            for (std::size_t j = i; j < run; ++j) {
                const auto r = static_cast<std::size_t>(rows[j]);
                m_known[r] = static_cast<char>(plane + 1);
                m_bounds[r] = rowBound(plane + 1, rows[j]);
            }
        }
    });
    m_refinedRows[plane] += rows.size();
    m_bytesRead += rows.size() * (m_projection->planeRowBytes(plane) + stageRowBytes);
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
    for (const int r : rows) {
        m_known[static_cast<std::size_t>(r)] = static_cast<char>(m_projection->planes() + 1);
        m_bounds[static_cast<std::size_t>(r)] = 0;
    }
    m_exactRows += rows.size();
    m_bytesRead += rows.size() * static_cast<std::size_t>(w.cols) * 2;
}

} // namespace Whisper
