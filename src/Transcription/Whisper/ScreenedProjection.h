#pragma once

#include "Transcription/Whisper/HugePages.h"
#include "Transcription/Whisper/WhisperCompute.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Whisper {

// An 8-bit copy of a large F16 projection (the tokens' output layer). A
// decoder step reads the copy, half the bytes, and computes in F16 only the
// rows that could matter (ScreenedLogits).
class ScreenedProjection
{
public:
    ScreenedProjection(ComputePool &pool, const HalfMatrix &weights);

    const HalfMatrix &weights() const { return m_weights; }

    // y[r] = scale_r * xScale * (q_r . x) for the rows r in [begin, end).
    void approximate(const Kernels &k, const std::int16_t *x, const float *xWidened, float xScale,
                     int begin, int end, float *y) const;
    // The largest distance of a weight of `row` from its 8-bit form (infinite
    // for a row holding inf or NaN), and its largest magnitude.
    float rowError(int row) const { return m_errors[static_cast<std::size_t>(row)]; }
    float rowLargest(int row) const { return m_largest[static_cast<std::size_t>(row)]; }

private:
    HalfMatrix m_weights;
    StreamedArray<std::int8_t> m_values;
    std::vector<float> m_scales;
    std::vector<float> m_errors;
    std::vector<float> m_largest;
};

// The logits of one decoder step over a screened projection: approximate at
// first, each within a known bound of its F16 value, and made exact where
// the decoding needs them.
class ScreenedLogits
{
public:
    // Every logit exact whose exact value could lie within this many nats of
    // the best one not masked: the pick is exact, and what lies below
    // weighs too little in the softmax's sum to move it.
    static constexpr float exactWindow = 12.0f;

    // Fills `logits` with the approximate products of `x` [cols].
    void start(ComputePool &pool, const ScreenedProjection &projection, const float *x,
               std::vector<float> &logits);
    // Nothing left to refine: the last step was computed exactly.
    void clear() { m_projection = nullptr; }

    // Makes exact, in place, every unmasked (not -inf) logit whose exact value
    // could lie within `exactWindow` of the best unmasked one. Exact values
    // are those of the F16 product, bit for bit. Logits masked since the
    // last call stay masked.
    void refine(ComputePool &pool, std::vector<float> &logits);

    // How far the approximate logit of `row` can be from the F16 one.
    float bound(int row) const;
    // How many rows the last start has computed in F16 so far.
    std::size_t exactRows() const { return m_exactRows; }

private:
    void quantize(const float *x, int cols);
    float rowBound(int row) const;
    void computeExact(ComputePool &pool, const std::vector<int> &rows, std::vector<float> &logits);

    const ScreenedProjection *m_projection = nullptr;
    std::vector<float> m_x;
    std::vector<std::int16_t> m_xq;
    std::vector<float> m_xqWidened;
    float m_xScale = 0;
    bool m_trusted = false; // x finite: the bounds hold
    float m_norm1 = 0;      // |x|_1, rounded up
    float m_extra = 0;      // what the bound adds per unit of a row's largest weight
    std::vector<float> m_bounds;
    std::vector<char> m_exact;
    std::size_t m_exactRows = 0;
};

} // namespace Whisper
