/*
 * Converts F16 weight matrices into BF16 panels or 8-bit and 6-bit blocks, and multiplies rows of
 * activations by whichever form a matrix has. The overloads of linear taking LinearWeights pick
 * the product by form, and linearEach joins several products of the same input where their forms
 * allow. Few rows go through streamBlocks and blockRows on quantized inputs; many rows have their
 * blocks widened to F32 panels first. Weight rows holding inf or NaN are listed in nonFiniteRows
 * when the blocks are made, and the products take those rows from the F16 weights. Temporary
 * buffers live in the caller's scratch, so calls that may overlap need separate ones.
 */
#include "Transcription/Whisper/WeightForms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace Whisper {
namespace {

// The multiply-adds below which streamBlocks stays on the calling thread. One input row of 1280
// columns against 51 weight rows makes 65280, just under this 65536.
constexpr std::size_t matrixVectorSharing = 1 << 16;

// Rounded up, so a last block that is only partly filled still counts.
int blocksOf(int cols)
{
    return (cols + blockSize - 1) / blockSize;
}

// A row holding inf or NaN gets NaN scales: every product with it is NaN.
// Returns whether the row was finite.
bool quantizeFormRow(const Kernels &k, const float *row, int cols, std::int8_t *values,
                     float *scales)
{
    if (k.quantizeBlocks(row, cols, values, scales))
        return true;
    std::fill(values, values + blocksOf(cols) * blockSize, std::int8_t(0));
    std::fill(scales, scales + blocksOf(cols), std::numeric_limits<float>::quiet_NaN());
    return false;
}

// Rows [begin, end) of y = x W^T + bias, finished by the epilogue, from x
// quantized into `scratch`: the rows between the non-finite ones in blocks,
// those in F16.
void blockRows(const Kernels &k, const float *x, int n, const ProductScratch &scratch,
               const BlockMatrix &w, const float *bias, float *y, Epilogue epilogue, int begin,
               int end)
{
    const bool accumulate = epilogue == Epilogue::addTo;
    // nonFiniteRows is in ascending order, which this search and the walk below rely on. For rows
    // 0 to 9 with row 3 special, the turns are rows 0 to 2 in blocks, row 3 in F16, then rows 4 to
    // 9 in blocks.
    auto special = std::lower_bound(w.nonFiniteRows.begin(), w.nonFiniteRows.end(), begin);
    for (int r = begin; r < end;) {
        const int stop = special != w.nonFiniteRows.end() ? std::min(*special, end) : end;
        if (r < stop && w.bits == 6)
            k.matvecSixBit(scratch.blocks.data(), scratch.blockScales.data(), n, w.blocks,
                           w.packed.data(), w.scales.data(), r, stop, y, w.rows, accumulate);
        else if (r < stop)
            k.matvecBlocks(scratch.blocks.data(), scratch.blockScales.data(), n, w.blocks,
                           w.values.data(), w.scales.data(), r, stop, y, w.rows, accumulate);
        if (stop < end) {
            k.matvecHalf(x, n, w.cols, w.half.data, stop, stop + 1, y, w.rows, accumulate);
            ++special;
        }
        r = stop + 1;
    }
    // Bias and epilogue are applied once over the whole range, after both kinds of rows have their
    // products. With addTo the kernels have already accumulated into y.
    finishRows(y, w.rows, n, begin, end, bias, epilogue, k);
}

// One matrix's share of a joint product. The pointers are borrowed and must stay valid until
// streamBlocks returns.
struct StreamedProduct
{
    const BlockMatrix *w;
    const float *bias;
    float *y;
    Epilogue epilogue;
};

// Products of the same few rows x by 8-bit matrices of the same width: x
// quantized once, and the rows of all of them shared out in one region.
void streamBlocks(ComputePool &pool, const float *x, int n,
                  std::span<const StreamedProduct> products, ProductScratch &scratch)
{
    const Kernels &k = pool.kernels();
    const int cols = products.front().w->cols;
    // x is quantized before the rows are shared out, so the workers only read the scratch. The
    // width of the first matrix is used for all, so callers must pass matrices of equal width.
    quantizeBlocks(k, x, n, cols, scratch.blocks, scratch.blockScales);
    int total = 0;
    for (const StreamedProduct &p : products)
        total += p.w->rows;
    // The matrices' rows are numbered one after another, and a chunk may span several. With
    // matrices of 100 and 50 rows, the chunk [80, 120) covers rows 80 to 99 of the first and 0 to
    // 19 of the second.
    const auto rows = [&](int begin, int end) {
        int first = 0;
        for (const StreamedProduct &p : products) {
            const int b = std::max(begin, first), e = std::min(end, first + p.w->rows);
            if (b < e)
                blockRows(k, x, n, scratch, *p.w, p.bias, p.y, p.epilogue, b - first, e - first);
            first += p.w->rows;
        }
    };
    // The cast comes first so that the whole product is formed in size_t, not in int.
    if (static_cast<std::size_t>(total) * cols * n < matrixVectorSharing)
        rows(0, total);
    else
        forRowChunks(pool, total, rows);
}

} // namespace

// Lays the weights out in panels of panelWidth rows, with columns in pairs as the BF16 kernels
// take them. An odd width is rounded up to a whole pair: 5 columns and panels of 16 rows give 3 *
// 16 * 2 = 96 values a panel. The kernels are kept by address, so they must outlive the matrix,
// and the products use the same set that packed it.
Bf16Matrix Bf16Matrix::pack(ComputePool &pool, const HalfMatrix &w, const Bf16Kernels &kernels)
{
    Bf16Matrix m;
    m.kernels = &kernels;
    m.rows = w.rows;
    m.cols = w.cols;
    const int nr = kernels.panelWidth, panels = (w.rows + nr - 1) / nr;
    m.panelStride = static_cast<std::size_t>((w.cols + 1) / 2) * nr * 2;
    m.panels.resize(m.panelStride * static_cast<std::size_t>(panels));
    pool.parallelFor(
        static_cast<std::size_t>(panels),
        [&](std::size_t b, std::size_t e) {
            kernels.packHalf(w.data, w.rows, w.cols, static_cast<int>(b), static_cast<int>(e),
                             m.panels.data() + b * m.panelStride);
        },
        m.panelStride);
    return m;
}

namespace {

// One block's 6-bit levels and scale: of the scales from its largest
// magnitude / 31 to / 35 in steps of a half level, the one that leaves the
// least squared error (levels clamped to +-31). Returns that error.
double sixBitBlock(const float *v, int count, std::int8_t *levels, float &scale)
{
    float top = 0;
    for (int c = 0; c < count; ++c)
        top = std::max(top, std::fabs(v[c]));
    scale = top / sixBitLargest;
    std::fill(levels, levels + count, std::int8_t(0));
    // A block of zeros leaves here with scale 0, before the divisions by a candidate scale that
    // would be 0 as well.
    if (top == 0)
        return 0;
    double best = std::numeric_limits<double>::infinity();
    // A smaller scale clips the largest values but rounds the others more finely. With a top of
    // 3.5 the last candidate is 0.1: the top becomes level 31, or 3.1, while the rest land on
    // steps of 0.1 instead of about 0.113.
    for (int half = 0; half <= 8; ++half) {
        const float candidate = top / (sixBitLargest + 0.5f * static_cast<float>(half));
        double error = 0;
        for (int c = 0; c < count; ++c) {
            const float level = std::clamp(std::nearbyint(v[c] / candidate), -float(sixBitLargest),
                                           float(sixBitLargest));
            const double e = static_cast<double>(v[c]) - static_cast<double>(level * candidate);
            error += e * e;
        }
        // The strict comparison keeps the earlier, larger scale on a tie.
        if (error < best) {
            best = error;
            scale = candidate;
        }
    }
    for (int c = 0; c < count; ++c)
        levels[c] = static_cast<std::int8_t>(
            std::clamp(std::nearbyint(v[c] / scale), -float(sixBitLargest), float(sixBitLargest)));
    return best;
}

// Levels in blockValueIndex's order into units of 6-bit rows (sixBitLevel);
// `count` a multiple of 32, the half unit past it level 0.
void packSixBit(const std::int8_t *levels, int count, std::uint8_t *dst)
{
    for (int first = 0; first < count; first += sixBitUnit) {
        std::uint8_t u[sixBitUnit];
        // The offset makes the signed levels unsigned, so that the shifts and masks below split
        // them cleanly. Padding gets the stored form of level 0, not a zero byte.
        for (int j = 0; j < sixBitUnit; ++j)
            u[j] = static_cast<std::uint8_t>((first + j < count ? levels[first + j] : 0) +
                                             sixBitOffset);
        std::uint8_t *unit = dst + first / sixBitUnit * sixBitUnitBytes;
        // The low 4 bits of 64 levels fill 32 bytes, level j in the lower half of byte j and level
        // j + 32 in the upper half.
        for (int j = 0; j < 32; ++j)
            unit[j] = static_cast<std::uint8_t>((u[j] & 0xf) | (u[j + 32] & 0xf) << 4);
        // The top 2 bits follow in 16 bytes, four levels to a byte, which makes 48 bytes a unit. A
        // stored value of 45 at position 0 puts 13 in the low half of byte 0 and 2 in the lowest
        // two bits of byte 32.
        for (int j = 0; j < 16; ++j)
            unit[32 + j] = static_cast<std::uint8_t>(u[j] >> 4 | (u[j + 16] >> 4) << 2 |
                                                     (u[j + 32] >> 4) << 4 | (u[j + 48] >> 4) << 6);
    }
}

} // namespace

BlockMatrix BlockMatrix::quantizeSixBit(ComputePool &pool, const HalfMatrix &w)
{
    BlockMatrix m;
    // The F16 form is kept beside the packed one, because the products of rows holding inf or NaN
    // are taken from it.
    m.half = w;
    m.rows = w.rows;
    m.cols = w.cols;
    m.bits = 6;
    m.blocks = blocksOf(w.cols);
    const std::size_t rowBytes = sixBitRowBytes(m.blocks);
    m.packed.resize(rowBytes * static_cast<std::size_t>(w.rows));
    m.scales.resize(static_cast<std::size_t>(m.blocks) * w.rows);
    // One char per row, not vector<bool>: workers set neighbouring rows at the same time, and
    // packed bits would share a byte.
    std::vector<char> special(static_cast<std::size_t>(w.rows), 0);
    std::vector<double> error(static_cast<std::size_t>(w.rows)), size(error.size());
    pool.parallelFor(
        static_cast<std::size_t>(w.rows),
        [&](std::size_t begin, std::size_t end) {
            // Whole blocks long, so that the columns past the last weight are zeros and the last
            // block is quantized like the others.
            std::vector<float> row(static_cast<std::size_t>(m.blocks) * blockSize);
            std::vector<std::int8_t> levels(row.size());
            std::int8_t block[blockSize];
            for (std::size_t r = begin; r < end; ++r) {
                std::fill(row.begin(), row.end(), 0.0f);
                pool.kernels().widenHalf(w.data + r * w.cols, row.data(),
                                         static_cast<std::size_t>(w.cols));
                float *scales = m.scales.data() + r * m.blocks;
                for (int c = 0; c < w.cols; ++c)
                    size[r] += static_cast<double>(row[c]) * row[c];
                // The squares of finite F16 values are far too small to overflow a double, so the
                // sum is non-finite exactly when the row holds an inf or NaN. Such a row is then
                // left out of both error sums, as it is not computed from its levels.
                if (!std::isfinite(size[r])) {
                    special[r] = 1;
                    std::fill(levels.begin(), levels.end(), std::int8_t(0));
                    std::fill(scales, scales + m.blocks, std::numeric_limits<float>::quiet_NaN());
                    size[r] = 0;
                } else {
                    for (int b = 0; b < m.blocks; ++b) {
                        error[r] +=
                            sixBitBlock(row.data() + b * blockSize, blockSize, block, scales[b]);
                        // Levels are stored in the kernels' interleaved order, not by column;
                        // weight() goes through the same index to find them again.
                        for (int c = 0; c < blockSize; ++c)
                            levels[blockValueIndex(m.blocks, b * blockSize + c)] = block[c];
                    }
                }
                packSixBit(levels.data(), static_cast<int>(levels.size()),
                           m.packed.data() + r * rowBytes);
            }
        },
        static_cast<std::size_t>(w.cols) * 16);
    // Gathered on one thread after the parallel part, which puts nonFiniteRows in ascending order
    // for the searches and gives sums that do not depend on how the rows were shared out.
    double totalError = 0, totalSize = 0;
    for (int r = 0; r < w.rows; ++r) {
        if (special[static_cast<std::size_t>(r)])
            m.nonFiniteRows.push_back(r);
        totalError += error[static_cast<std::size_t>(r)];
        totalSize += size[static_cast<std::size_t>(r)];
    }
    // The root of the squared error over the squared weights: an error sum of 0.04 against a size
    // of 400 gives 0.01. A matrix with nothing but zeros gives 0.
    m.relativeError = totalSize > 0 ? std::sqrt(totalError / totalSize) : 0;
    return m;
}

// The level is found through the interleaved index, but its scale by plain block number. For a row
// in nonFiniteRows the NaN scale makes the result NaN, so callers wanting such a row's values must
// read the F16 weights.
float BlockMatrix::weight(int row, int col) const
{
    const int at = blockValueIndex(blocks, col);
    const std::size_t r = static_cast<std::size_t>(row);
    const int level = bits == 6 ? sixBitLevel(packed.data() + r * sixBitRowBytes(blocks), at)
                                : values[r * blocks * blockSize + at];
    return scales[r * blocks + col / blockSize] * static_cast<float>(level);
}

// Counts the levels and the block scales, but not the F16 weights or the list of non-finite rows.
std::size_t BlockMatrix::bytes() const
{
    const std::size_t perRow =
        bits == 6 ? sixBitRowBytes(blocks) : static_cast<std::size_t>(blocks) * blockSize;
    return static_cast<std::size_t>(rows) * (perRow + sizeof(float) * blocks);
}

// The 8-bit counterpart of quantizeSixBit: one byte a level, a single scale per block from the
// kernel, and no error measured. bits keeps its default here, and a value other than 6 sends the
// products and weight() to `values`.
BlockMatrix BlockMatrix::quantize(ComputePool &pool, const HalfMatrix &w)
{
    BlockMatrix m;
    m.half = w;
    m.rows = w.rows;
    m.cols = w.cols;
    m.blocks = blocksOf(w.cols);
    const std::size_t stride = static_cast<std::size_t>(m.blocks) * blockSize;
    m.values.resize(stride * static_cast<std::size_t>(w.rows));
    m.scales.resize(static_cast<std::size_t>(m.blocks) * w.rows);
    std::vector<char> special(static_cast<std::size_t>(w.rows), 0);
    pool.parallelFor(
        static_cast<std::size_t>(w.rows),
        [&](std::size_t begin, std::size_t end) {
            std::vector<float> row(static_cast<std::size_t>(w.cols));
            for (std::size_t r = begin; r < end; ++r) {
                pool.kernels().widenHalf(w.data + r * w.cols, row.data(), row.size());
                // The row is written even when it is not finite, as zeros under NaN scales, so the
                // arrays hold no unset values; the flag is what later sends its products to F16.
                special[r] =
                    !quantizeFormRow(pool.kernels(), row.data(), w.cols,
                                     m.values.data() + r * stride, m.scales.data() + r * m.blocks);
            }
        },
        static_cast<std::size_t>(w.cols));
    for (int r = 0; r < w.rows; ++r)
        if (special[static_cast<std::size_t>(r)])
            m.nonFiniteRows.push_back(r);
    return m;
}

void quantizeBlocks(const Kernels &k, const float *x, int n, int cols,
                    std::vector<std::int8_t> &values, std::vector<float> &scales)
{
    const int blocks = blocksOf(cols);
    const std::size_t stride = static_cast<std::size_t>(blocks) * blockSize;
    values.resize(stride * static_cast<std::size_t>(n));
    scales.resize(static_cast<std::size_t>(blocks) * n);
    // The returned flag is not needed for inputs: a non-finite row of x already carries NaN
    // scales, which pass on into its products.
    for (int i = 0; i < n; ++i)
        quantizeFormRow(k, x + static_cast<std::size_t>(i) * cols, cols, values.data() + i * stride,
                        scales.data() + static_cast<std::size_t>(i) * blocks);
}

void narrowRows(ComputePool &pool, const Bf16Kernels &kernels, const float *x, int n, int cols,
                std::vector<std::uint16_t> &narrowed)
{
    // The kernels read columns in pairs, so each narrowed row is lengthened to an even count: 5
    // columns take 6 values. The products assume this same stride.
    const int lda = 2 * ((cols + 1) / 2);
    narrowed.resize(static_cast<std::size_t>(n) * lda);
    pool.parallelFor(
        static_cast<std::size_t>(n),
        [&](std::size_t b, std::size_t e) {
            kernels.narrow(x + b * cols, static_cast<int>(e - b), cols, cols,
                           narrowed.data() + b * lda, lda);
        },
        static_cast<std::size_t>(cols));
}

void linear(ComputePool &pool, const float *x, int n, const Bf16Matrix &w, const float *bias,
            float *y, ProductScratch &scratch, Epilogue epilogue)
{
    if (n <= 0 || w.rows <= 0)
        return;
    narrowRows(pool, *w.kernels, x, n, w.cols, scratch.narrowed);
    linear(pool, scratch.narrowed.data(), n, w, bias, y, epilogue);
}

// Takes x already narrowed, with rows an even number of values apart as narrowRows leaves them.
// When narrowedY is given it receives y in that same layout, so it can be the x of a following
// product without another pass.
void linear(ComputePool &pool, const std::uint16_t *x, int n, const Bf16Matrix &w,
            const float *bias, float *y, Epilogue epilogue, std::uint16_t *narrowedY)
{
    if (n <= 0 || w.rows <= 0)
        return;
    const Bf16Kernels &bk = *w.kernels;
    const Kernels &k = pool.kernels();
    const int pairs = (w.cols + 1) / 2, lda = 2 * pairs, out = w.rows, nr = bk.panelWidth;
    const int ldy = 2 * ((out + 1) / 2);
    // Tiles of whole 16-row blocks, the AMX tiles' rows.
    const TileShape shape{16, nr};
    forTiles(pool, n, out, w.cols, shape, [&](const Tile &tile, int) {
        const int i0 = tile.row, rows = tile.rows, j0 = tile.column, cols = tile.columns;
        float *c = y + static_cast<std::size_t>(i0) * out;
        bk.gemm(rows, cols, pairs, x + static_cast<std::size_t>(i0) * lda, lda,
                w.panels.data() + static_cast<std::size_t>(j0 / nr) * w.panelStride, w.panelStride,
                c + j0, out, epilogue == Epilogue::addTo);
        // The bias and epilogue come before the narrowing below, so narrowedY holds finished
        // values. Each tile finishes only its own columns, while their values are still at hand.
        finishRows(c, out, rows, j0, j0 + cols, bias, epilogue, k);
        if (!narrowedY)
            return;
        // While the tile is in cache; the last one also zeroes the padding.
        const int width = j0 + cols == out ? ldy - j0 : cols;
        for (int i = 0; i < rows; ++i)
            bk.narrow(c + static_cast<std::size_t>(i) * out + j0, 1, cols, cols,
                      narrowedY + static_cast<std::size_t>(i0 + i) * ldy + j0, width);
    });
}

void linear(ComputePool &pool, const float *x, int n, const BlockMatrix &w, const float *bias,
            float *y, ProductScratch &scratch, Epilogue epilogue)
{
    if (n <= 0 || w.rows <= 0)
        return;
    const Kernels &k = pool.kernels();
    // On this path x stays in F32 and only the weights carry the rounding of their blocks, so
    // results differ slightly from those of the few-row path, which quantizes x too.
    if (n > fusedRowLimit) {
        // Many rows: the blocks widened to F32 panels for the blocked product.
        panelProduct(
            pool, x, n, w.rows, w.cols,
            [&](int first, int end, float *dst) {
                const int nr = k.panelWidth;
                std::vector<float> rows(static_cast<std::size_t>(nr) * w.cols);
                for (int p = first; p < end; ++p) {
                    // The last panel may have fewer rows than the panel width: 20 rows in panels
                    // of 16 leave 4 for the second.
                    const int valid = std::min(nr, w.rows - p * nr);
                    for (int r = 0; r < valid; ++r) {
                        const int row = p * nr + r;
                        float *dstRow = rows.data() + static_cast<std::size_t>(r) * w.cols;
                        // weight() would give NaN across the whole row, so its F16 values are
                        // widened instead and the product keeps its true infinities and NaNs.
                        if (std::binary_search(w.nonFiniteRows.begin(), w.nonFiniteRows.end(),
                                               row)) {
                            k.widenHalf(w.half.data + static_cast<std::size_t>(row) * w.cols,
                                        dstRow, static_cast<std::size_t>(w.cols));
                            continue;
                        }
                        for (int c = 0; c < w.cols; ++c)
                            dstRow[c] = w.weight(row, c);
                    }
                    k.packPanels(rows.data(), w.cols, valid, w.cols, 0, 1,
                                 dst + static_cast<std::size_t>(p - first) * w.cols * nr);
                }
            },
            bias, y, scratch.floats, epilogue);
        return;
    }
    const StreamedProduct product{&w, bias, y, epilogue};
    streamBlocks(pool, x, n, std::span(&product, 1), scratch);
}

void attention(ComputePool &pool, const Bf16Kernels &kernels, const float *q, const float *k,
               const float *v, int t, int d, int heads, float *out, AttentionScratch &scratch)
{
    const int hd = d / heads;
    if (hd % 2 != 0) { // a pair of channels would straddle two heads
        attention(pool, q, k, v, t, d, heads, out, scratch);
        return;
    }
    const Kernels &kern = pool.kernels();
    const int nr = kernels.panelWidth;
    const float scale = 1.0f / std::sqrt(static_cast<float>(hd));
    // Keys as panels over positions (pairs of channels), values as panels
    // over channels (pairs of positions): the weights of a query row against
    // them are the two products.
    const int keyPairs = hd / 2, positionPairs = (t + 1) / 2;
    const int keyPanels = (t + nr - 1) / nr, valuePanels = (hd + nr - 1) / nr;
    const std::size_t keyStride = static_cast<std::size_t>(keyPairs) * nr * 2;
    const std::size_t valueStride = static_cast<std::size_t>(positionPairs) * nr * 2;
    const std::size_t keyHead = keyStride * keyPanels, valueHead = valueStride * valuePanels;
    scratch.narrowedQueries.resize(static_cast<std::size_t>(t) * d);
    scratch.packedKeys.resize(keyHead * heads);
    scratch.packedValues.resize(valueHead * heads);
    // Several chunks per active thread even out the load. With 1500 positions and 8 threads a
    // chunk has 1500 / 32 = 46 rows, which makes 33 chunks, the last one of 28 rows.
    const int queryChunk = std::max(1, t / (pool.activeThreads() * 4));
    const int queryChunks = (t + queryChunk - 1) / queryChunk;
    // One region does all the preparation: the first `heads` tasks pack a head's keys and values,
    // the rest narrow a chunk of queries. Each writes its own stretch of buffers sized beforehand.
    // It must end before the blocks below start, as they read all three.
    pool.runTasks(static_cast<std::size_t>(heads + queryChunks), [&](std::size_t task, int) {
        const int h = static_cast<int>(task);
        if (h < heads) {
            kernels.packFloat(k + h * hd, d, 1, t, hd, 0, keyPanels,
                              scratch.packedKeys.data() + h * keyHead);
            // The two strides are swapped compared with the keys, so the values are packed
            // transposed: channels as rows, positions as columns.
            kernels.packFloat(v + h * hd, 1, d, hd, t, 0, valuePanels,
                              scratch.packedValues.data() + h * valueHead);
            return;
        }
        const int i0 = (h - heads) * queryChunk, rows = std::min(queryChunk, t - i0);
        kernels.narrow(q + static_cast<std::size_t>(i0) * d, rows, d, d,
                       scratch.narrowedQueries.data() + static_cast<std::size_t>(i0) * d, d);
    });
    // An odd number of positions is rounded up to a whole pair, matching the values' panels: 7
    // positions take 8 weights a row.
    const int ldw = 2 * positionPairs;
    // Indexed by worker number, so there is one buffer for each thread of the pool, not just for
    // those now active. A worker resizes its own buffer and no other.
    scratch.narrowedWeights.resize(static_cast<std::size_t>(pool.threads()));
    forAttentionBlocks(
        pool, t, d, heads, out, scratch,
        [&](int h, int i0, int rows, int worker, float *scores, float *sums, float *dst) {
            std::vector<std::uint16_t> &weights =
                scratch.narrowedWeights[static_cast<std::size_t>(worker)];
            weights.resize(static_cast<std::size_t>(attentionRows) * ldw);
            // The first product gives each query row's scores against all positions. The head's
            // channels start at h * hd, an even offset because hd is even, so pairs line up with
            // those of the packed keys.
            kernels.gemm(rows, t, keyPairs,
                         scratch.narrowedQueries.data() + static_cast<std::size_t>(i0) * d + h * hd,
                         d, scratch.packedKeys.data() + h * keyHead, keyStride, scores, t, false);
            for (int i = 0; i < rows; ++i) { // each row narrowed while it is in L1
                float *row = scores + static_cast<std::size_t>(i) * t;
                sums[i] = kern.softmaxExp(row, t, scale);
                kernels.narrow(row, 1, t, t, weights.data() + static_cast<std::size_t>(i) * ldw,
                               ldw);
            }
            // The second product uses the narrowed weights and writes the head's channels straight
            // into the output, whose rows are d apart.
            kernels.gemm(rows, hd, positionPairs, weights.data(), ldw,
                         scratch.packedValues.data() + h * valueHead, valueStride, dst, d, false);
        });
}

namespace {

// Picks the product for a weight form when no norm is to be fused in. F16 leaves the switch and is
// handled after it.
void linearInItsForm(ComputePool &pool, const float *x, int n, const LinearWeights &w,
                     const float *bias, float *y, ProductScratch &scratch, Epilogue epilogue)
{
    switch (w.form) {
    case LinearWeights::Form::bf16:
        linear(pool, x, n, w.bf16, bias, y, scratch, epilogue);
        return;
    case LinearWeights::Form::blocks:
        linear(pool, x, n, w.int8, bias, y, scratch, epilogue);
        return;
    case LinearWeights::Form::oneDnn:
        // Some oneDNN weights take BF16 input. Their x is narrowed here and goes through the
        // overload for narrowed rows; the others get the floats as they are.
        if (w.narrowedInput()) {
            narrowRows(pool, bf16Kernels(), x, n, w.cols(), scratch.narrowed);
            linear(pool, scratch.narrowed.data(), n, w, bias, y, epilogue);
        } else {
            w.oneDnn.multiply(pool, x, n, bias, y, epilogue, scratch.oneDnn);
        }
        return;
    case LinearWeights::Form::rowsInt8:
        linear(pool, x, n, w.rowsInt8, bias, y, scratch.rowsInt8, epilogue);
        return;
    case LinearWeights::Form::half:
        break;
    }
    linear(pool, x, n, w.half, bias, y, scratch.halfPanels, epilogue);
}

} // namespace

void linear(ComputePool &pool, const float *x, int n, const LinearWeights &w, const float *bias,
            float *y, ProductScratch &scratch, Epilogue epilogue, const RowNorm *norm)
{
    // The F16 product takes the norm along with it. The other forms finish all of y first, and
    // then a separate pass reads y and writes the normalized rows to norm->out.
    if (w.form == LinearWeights::Form::half) {
        linear(pool, x, n, w.half, bias, y, scratch.halfPanels, epilogue, norm);
        return;
    }
    linearInItsForm(pool, x, n, w, bias, y, scratch, epilogue);
    if (norm)
        layerNorm(pool, y, n, w.rows(), norm->gamma, norm->beta, norm->out);
}

// For weights whose form takes narrowed input: whatever is not BF16 panels is handed to oneDNN, so
// callers must not pass the block, int8-row or F16 forms.
void linear(ComputePool &pool, const std::uint16_t *x, int n, const LinearWeights &w,
            const float *bias, float *y, Epilogue epilogue, std::uint16_t *narrowedY)
{
    if (w.form == LinearWeights::Form::bf16) {
        linear(pool, x, n, w.bf16, bias, y, epilogue, narrowedY);
        return;
    }
    w.oneDnn.multiply(pool, x, 2 * ((w.cols() + 1) / 2), n, bias, y, epilogue, narrowedY);
}

// Tries three joint products in turn, each needing the same form and width in all targets because
// they share one prepared x. F16 targets are joined for many rows and block targets for few, while
// the int8-row form is joined at either size but needs the same kernels throughout.
void linearEach(ComputePool &pool, const float *x, int n, std::span<const LinearTarget> targets,
                ProductScratch &scratch)
{
    if (targets.empty() || n <= 0)
        return;
    const int cols = targets.front().weights->cols();
    const bool halves =
        n > fusedRowLimit && std::all_of(targets.begin(), targets.end(), [&](const auto &t) {
            return t.weights->form == LinearWeights::Form::half && t.weights->cols() == cols;
        });
    if (halves) {
        std::vector<HalfProduct> products;
        for (const LinearTarget &t : targets)
            products.push_back({t.weights->half, t.bias, t.y, t.epilogue});
        linearEach(pool, x, n, products, scratch.halfPanels);
        return;
    }
    const bool rowsInt8 = std::all_of(targets.begin(), targets.end(), [&](const auto &t) {
        return t.weights->form == LinearWeights::Form::rowsInt8 &&
               t.weights->rowsInt8.kernels == targets.front().weights->rowsInt8.kernels &&
               t.weights->cols() == cols;
    });
    if (rowsInt8) {
        std::vector<Int8Target> products;
        for (const LinearTarget &t : targets)
            products.push_back({&t.weights->rowsInt8, t.bias, t.y, t.epilogue});
        linearEach(pool, x, n, products, scratch.rowsInt8);
        return;
    }
    const bool streamed =
        n <= fusedRowLimit && std::all_of(targets.begin(), targets.end(), [&](const auto &t) {
            return t.weights->form == LinearWeights::Form::blocks && t.weights->cols() == cols;
        });
    // Mixed forms, or a joinable form at the wrong number of rows, are multiplied one after
    // another in the order given, each preparing x for itself.
    if (!streamed) {
        for (const LinearTarget &t : targets)
            linear(pool, x, n, *t.weights, t.bias, t.y, scratch, t.epilogue);
        return;
    }
    std::vector<StreamedProduct> products;
    for (const LinearTarget &t : targets)
        products.push_back({&t.weights->int8, t.bias, t.y, t.epilogue});
    streamBlocks(pool, x, n, products, scratch);
}

} // namespace Whisper
