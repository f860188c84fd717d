#pragma once

#include "Transcription/Whisper/HugePages.h"
#include "Transcription/Whisper/WhisperArithmetic.h"
#include "Transcription/Whisper/WhisperCompute.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Whisper {

// An 8-bit copy of a large F16 projection (the tokens' output layer), kept
// as planes of its levels' bits, most significant first. A decoder step
// reads the screen's planes of every row, at most half the bytes, then more
// planes, and at last the F16 weights, only of the rows that could matter
// (ScreenedLogits).
class ScreenedProjection
{
public:
    // The levels' planes: 4 + 4 bits, or 4 + 2 + 2 where the screen reads 6.
    static constexpr int maxPlanes = 3;

    ScreenedProjection(ComputePool &pool, const HalfMatrix &weights, ProjectionScreen screen);

    const HalfMatrix &weights() const { return m_weights; }
    int planes() const { return static_cast<int>(m_planes.size()); }
    // The planes every row's screened product reads.
    int screenPlanes() const { return m_screenPlanes; }
    // The length of the input products take: the columns, padded with zeros
    // to whole groups of every plane.
    int paddedColumns() const { return m_paddedColumns; }
    // The bytes of one row of a plane.
    std::size_t planeRowBytes(int plane) const;

    // With y[r] the product of the planes before `plane` for the rows r in
    // [begin, end) (nothing before the first), adds that of `plane`: then
    // y[r] = scale_r * xScale * (u_r . x - 128 xSum), the levels u_r + 128
    // known to their first planes and the unknown bits taken at their middle.
    // `xSum` is the sum of x's integers.
    void addPlane(const Kernels &k, int plane, const std::int16_t *x, float xScale, float xSum,
                  int begin, int end, float *y) const;
    // The largest distance of a weight of `row` from its form with its first
    // `known` planes (infinite for a row holding inf or NaN), the root of
    // the sum of their squares, and its largest magnitude.
    float rowError(int known, int row) const { return m_errors[index(known, row)]; }
    float rowErrorNorm(int known, int row) const { return m_errorNorms[index(known, row)]; }
    float rowLargest(int row) const { return m_largest[static_cast<std::size_t>(row)]; }

private:
    struct Plane
    {
        int bits = 0;
        int shift = 0;    // of its digits in the level
        float offset = 0; // what its unknown digits stood for, per unit of xSum
        StreamedArray<std::uint8_t> digits;
    };

    std::size_t index(int known, int row) const
    {
        return static_cast<std::size_t>(known - 1) * static_cast<std::size_t>(m_weights.rows) +
               static_cast<std::size_t>(row);
    }
    void encodeRow(const float *w, int row, std::vector<int> &levels);

    HalfMatrix m_weights;
    std::vector<Plane> m_planes;
    int m_screenPlanes = 0;
    int m_paddedColumns = 0;
    std::vector<float> m_scales;
    std::vector<float> m_errors;     // [known - 1][row]
    std::vector<float> m_errorNorms; // likewise
    std::vector<float> m_largest;
};

// The logits of one decoder step over a screened projection: approximate at
// first, each within a known bound of its F16 value, and made finer, and at
// last exact, where the decoding needs them.
class ScreenedLogits
{
public:
    // Every logit exact whose exact value could lie within this many nats of
    // the best one not masked: the pick is exact, and what lies below
    // weighs too little in the softmax's sum to move it.
    static constexpr float exactWindow = 12.0f;

    // Fills `logits` with the screened products of `x` [cols].
    void start(ComputePool &pool, const ScreenedProjection &projection, const float *x,
               std::vector<float> &logits);
    // Nothing left to refine: the last step was computed exactly.
    void clear() { m_projection = nullptr; }

    // Makes exact, in place, every unmasked (not -inf) logit whose exact value
    // could lie within `exactWindow` of the best unmasked one. Exact values
    // are those of the F16 product, bit for bit. Logits masked since the
    // last call stay masked.
    void refine(ComputePool &pool, std::vector<float> &logits);

    // How far the logit of `row` can be from the F16 one (0 once exact).
    float bound(int row) const;
    // Since the last start: how many rows read `plane` after the screen,
    // how many were computed in F16, and the bytes of the projection read.
    std::size_t refinedRows(int plane) const { return m_refinedRows[plane]; }
    std::size_t exactRows() const { return m_exactRows; }
    std::size_t bytesRead() const { return m_bytesRead; }

private:
    void quantize(const float *x, int cols, int padded);
    float rowBound(int known, int row) const;
    void addPlane(ComputePool &pool, int plane, const std::vector<int> &rows,
                  std::vector<float> &logits);
    void computeExact(ComputePool &pool, const std::vector<int> &rows, std::vector<float> &logits);

    const ScreenedProjection *m_projection = nullptr;
    std::vector<float> m_x;
    std::vector<std::int16_t> m_xq;
    float m_xScale = 0;
    float m_xSum = 0;       // of xq
    bool m_trusted = false; // x finite: the bounds hold
    float m_norm1 = 0;      // |x|_1, rounded up
    float m_norm2 = 0;      // |x|_2, rounded up
    float m_extra = 0;      // what the bound adds per unit of a row's largest weight
    std::vector<float> m_bounds;
    std::vector<char> m_known; // planes read of each row; planes() + 1 once exact
    std::size_t m_refinedRows[ScreenedProjection::maxPlanes] = {};
    std::size_t m_exactRows = 0;
    std::size_t m_bytesRead = 0;
};

} // namespace Whisper
