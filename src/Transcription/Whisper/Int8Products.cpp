/*
 * Multiplies float rows by half-precision weights through 8-bit levels and 32-bit integer sums.
 * Int8Matrix::quantize prepares a weight matrix once, packed in panels for one kernel set;
 * linearEach then turns the input rows into levels, cuts the work into tiles and lets the kernels'
 * tile function write floats. Both sides must use the same kernel set, as it fixes the level
 * ranges, the input offset and the panel layout. The input levels live in the caller's scratch, so
 * calls running at the same time need one each. smoothingScales and smoothNorm move outlier
 * channels from a norm into the weights before these are quantized.
 */
#include "Transcription/Whisper/Int8Products.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace Whisper {
namespace {

// The words kinds need the same instructions as their byte counterparts, so they share a case.
bool cpuHas(Int8Kind kind)
{
    switch (kind) {
    case Int8Kind::portable:
        return true;
    case Int8Kind::avx2Pairs:
    case Int8Kind::avx2Quads:
    case Int8Kind::avx2Words:
        return isaSupported(Isa::avx2);
    case Int8Kind::avxVnni:
    case Int8Kind::avxVnniWords:
        // A processor capped at AVX2 is measured as one without VNNI.
        return isaSupported(Isa::avx2) && isaCeiling() == Isa::avx512 &&
               __builtin_cpu_supports("avxvnni");
    case Int8Kind::avx512Vnni:
    case Int8Kind::avx512VnniWords:
        return isaSupported(Isa::avx512) && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vnni");
    }
    return false;
}

// The reference for the tile contract: lda steps through the input in bytes, ldy through the
// output in floats, and panel, scales, corrections and bias already point at this panel's first
// row.
void portableTile(const Int8Tile &t)
{
    for (int i = 0; i < t.rows; ++i) {
        const std::uint8_t *a = t.a + static_cast<std::size_t>(i) * t.lda;
        float *y = t.y + static_cast<std::size_t>(i) * t.ldy;
        for (int j = 0; j < t.cols; ++j) {
            // Cannot overflow, because quantize refuses a depth above largestDepth.
            std::int32_t sum = 0;
            // Runs over the padded depth; the padding's weights are zero, so whatever input level
            // stands there adds nothing.
            for (int c = 0; c < t.depth; ++c)
                sum += a[c] * t.panel[int8PanelIndex(4, j, c)];
            // The input levels carry an offset, and the correction takes out what it added. With
            // an offset of 128, input level 3 and weight level 2 give 131 * 2 = 262; minus the
            // correction 2 * 128 = 256 that leaves 6. A NaN scale makes the value NaN, which is
            // how a row with inf or NaN shows in the output.
            const float value =
                static_cast<float>(sum - t.corrections[j]) * (t.xScales[i] * t.wScales[j]) +
                t.bias[j];
            y[j] = t.accumulate ? y[j] + value : value;
        }
    }
}

// Rounds up to whole depth steps: with a step of 64, 1280 stays as it is and 1281 becomes 1344.
int paddedDepth(int cols)
{
    return (cols + int8DepthStep - 1) / int8DepthStep * int8DepthStep;
}

// A row to levels within +-largest of the scale of its largest magnitude,
// returned; NaN for a row holding inf or NaN.
template<class Level>
float quantizeRow(const float *x, int cols, int largest, int offset, Level *levels)
{
    float peak = 0;
    bool finite = true;
    for (int c = 0; c < cols; ++c) {
        // The flag is needed because std::max passes over a NaN, so the peak alone would hide it.
        finite = finite && std::isfinite(x[c]);
        peak = std::max(peak, std::fabs(x[c]));
    }
    // Returns before any level is written: the caller's buffer still holds what was there.
    if (!finite)
        return std::numeric_limits<float>::quiet_NaN();
    const float scale = peak / static_cast<float>(largest);
    // A row of zeros has scale 0; the inverse is set to 0 rather than divided out, and each level
    // becomes the bare offset.
    const float inverse = scale > 0 ? 1.0f / scale : 0.0f;
    for (int c = 0; c < cols; ++c) {
        // With a peak of 2.54 and largest 127 the scale is 0.02, so 1.0 becomes level 50 and -2.54
        // becomes -127. The clamp catches a product that rounds past the end.
        const long level = std::clamp(std::lrint(x[c] * inverse), -long(largest), long(largest));
        levels[c] = static_cast<Level>(level + offset);
    }
    return scale;
}

} // namespace

bool int8Supported(Int8Kind kind)
{
    return cpuHas(kind);
}

const char *int8KindName(Int8Kind kind)
{
    // This is the kernel set's own text, such as "8-bit portable", not the name Int8Choice keeps
    // in its file.
    return int8Kernels(kind).name;
}

// Does not ask whether the processor can run the kind; that is int8Supported's part. A value
// outside the enum gets the portable kernels.
const Int8Kernels &int8Kernels(Int8Kind kind)
{
    switch (kind) {
    case Int8Kind::avx2Pairs:
        return avx2PairsInt8Kernels();
    case Int8Kind::avx2Quads:
        return avx2QuadsInt8Kernels();
    case Int8Kind::avx2Words:
        return avx2WordsInt8Kernels();
    case Int8Kind::avxVnni:
        return avxVnniInt8Kernels();
    case Int8Kind::avxVnniWords:
        return avxVnniWordsInt8Kernels();
    case Int8Kind::avx512Vnni:
        return avx512VnniInt8Kernels();
    case Int8Kind::avx512VnniWords:
        return avx512VnniWordsInt8Kernels();
    case Int8Kind::portable:
        break;
    }
    return portableInt8Kernels();
}

std::vector<Int8Kind> int8Candidates()
{
    std::vector<Int8Kind> kinds;
    // The portable kind is supported everywhere, so the list is never empty.
    for (const Int8Kind kind : {Int8Kind::avx512VnniWords, Int8Kind::avx512Vnni,
                                Int8Kind::avxVnniWords, Int8Kind::avxVnni, Int8Kind::avx2Words,
                                Int8Kind::avx2Quads, Int8Kind::avx2Pairs, Int8Kind::portable})
        if (int8Supported(kind))
            kinds.push_back(kind);
    return kinds;
}

// The deepest row whose sum fits 32 bits even if each column reaches its extreme. With offset 128
// and 127 on both sides a column adds at most 255 * 127 = 32385, which allows 66311 columns before
// rounding. It rounds down to whole steps, since the depth compared with it is padded.
int Int8Kernels::largestDepth() const
{
    const long long perColumn =
        static_cast<long long>(inputOffset() + inputLargest) * weightLargest;
    return static_cast<int>(
        std::min<long long>(std::numeric_limits<std::int32_t>::max() / perColumn,
                            std::numeric_limits<int>::max()) /
        int8DepthStep * int8DepthStep);
}

const Int8Kernels &portableInt8Kernels()
{
    // One object for the whole program: matrices keep its address, and linearEach compares kernel
    // sets by address.
    static const Int8Kernels k{Int8Kind::portable, "8-bit portable", 127, 127, &portableTile};
    return k;
}

// Each weight row, one output, gets its own scale. columnScales may be null; otherwise it holds
// one factor per column, applied before the row's peak is taken, and the norm feeding the product
// must be divided by the same factors.
Int8Matrix Int8Matrix::quantize(ComputePool &pool, const HalfMatrix &w, const Int8Kernels &kernels,
                                const float *columnScales)
{
    Int8Matrix m;
    m.kernels = &kernels;
    m.rows = w.rows;
    m.cols = w.cols;
    m.depth = paddedDepth(w.cols);
    if (m.depth > kernels.largestDepth())
        throw std::invalid_argument("rows too deep for the 8-bit sums");
    m.panels = (w.rows + int8PanelWidth - 1) / int8PanelWidth;
    const std::size_t panelBytes = static_cast<std::size_t>(m.depth) * int8PanelWidth;
    // Zeros fill the padded columns and the unused rows of the last panel, so neither adds to a
    // sum. At a panel width of 16, 20 rows take 2 panels, the second with 12 unused rows.
    m.levels.assign(panelBytes * m.panels, 0);
    m.scales.assign(static_cast<std::size_t>(m.panels) * int8PanelWidth, 0.0f);
    m.corrections.assign(m.scales.size(), 0);
    const Kernels &k = pool.kernels();
    // Needs no lock: rows of one panel interleave, but each writes its own bytes, scale and
    // correction.
    pool.parallelFor(
        static_cast<std::size_t>(w.rows),
        [&](std::size_t begin, std::size_t end) {
            std::vector<float> row(static_cast<std::size_t>(w.cols));
            std::vector<std::int8_t> levels(static_cast<std::size_t>(w.cols));
            for (std::size_t r = begin; r < end; ++r) {
                k.widenHalf(w.data + r * w.cols, row.data(), row.size());
                if (columnScales)
                    for (int c = 0; c < w.cols; ++c)
                        row[c] *= columnScales[c];
                m.scales[r] =
                    quantizeRow(row.data(), w.cols, kernels.weightLargest, 0, levels.data());
                // The levels would otherwise be left from the row before. The NaN scale stays, so
                // this output is NaN for any input.
                if (std::isnan(m.scales[r]))
                    std::fill(levels.begin(), levels.end(), std::int8_t(0));
                std::int32_t sum = 0;
                std::int8_t *panel = m.levels.data() + r / int8PanelWidth * panelBytes;
                for (int c = 0; c < w.cols; ++c) {
                    // The group size sets the order of bytes in the panel, so the packed matrix
                    // suits only these kernels.
                    panel[int8PanelIndex(kernels.group, static_cast<int>(r), c)] = levels[c];
                    sum += levels[c];
                }
                // Worked out once per row, so the kernels subtract one number instead of removing
                // the offset from each level. For kernels with two-byte input the offset has to be
                // 0, as quantizeInputRows adds none there.
                m.corrections[r] = sum * kernels.inputOffset();
            }
        },
        static_cast<std::size_t>(w.cols) * 4);
    return m;
}

// Finds a level through the same index as the packing in quantize; the two must change together.
std::int8_t Int8Matrix::level(int row, int col) const
{
    const std::size_t panelBytes = static_cast<std::size_t>(depth) * int8PanelWidth;
    return levels[row / int8PanelWidth * panelBytes + int8PanelIndex(kernels->group, row, col)];
}

// depth counts levels, not bytes, so levels must have room for n * depth * inputBytes bytes. A row
// with inf or NaN keeps stale levels, but its NaN scale carries through to its outputs.
void quantizeInputRows(ComputePool &pool, const Int8Kernels &kernels, const float *x, int n,
                       int cols, int depth, std::uint8_t *levels, float *scales)
{
    pool.parallelFor(
        static_cast<std::size_t>(n),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                if (kernels.inputBytes == 2) {
                    auto *row = reinterpret_cast<std::int16_t *>(levels) + i * depth;
                    scales[i] = quantizeRow(x + i * cols, cols, kernels.inputLargest, 0, row);
                    std::fill(row + cols, row + depth, std::int16_t(0));
                    continue;
                }
                std::uint8_t *row = levels + i * depth;
                scales[i] = quantizeRow(x + i * cols, cols, kernels.inputLargest,
                                        kernels.inputOffset(), row);
                // The padding gets plain 0 rather than the offset; that is enough, since the
                // weights there are zero and the corrections count none of it.
                std::fill(row + cols, row + depth, std::uint8_t(0));
            }
        },
        static_cast<std::size_t>(cols) * 3);
}

void linear(ComputePool &pool, const float *x, int n, const Int8Matrix &w, const float *bias,
            float *y, Int8Scratch &scratch, Epilogue epilogue)
{
    const Int8Target target{&w, bias, y, epilogue};
    linearEach(pool, x, n, std::span(&target, 1), scratch);
}

// Quantizes the input once for several products, such as those fed by one norm. With no rows or no
// targets it returns and leaves the outputs untouched.
void linearEach(ComputePool &pool, const float *x, int n, std::span<const Int8Target> targets,
                Int8Scratch &scratch)
{
    if (n <= 0 || targets.empty())
        return;
    const Int8Matrix &first = *targets.front().weights;
    const Int8Kernels &kernels = *first.kernels;
    // The shared levels fit only matrices of the same kernel set and width; equal widths also mean
    // equal padded depths.
    for (const Int8Target &target : targets)
        if (target.weights->kernels != first.kernels || target.weights->cols != first.cols)
            throw std::invalid_argument("8-bit products side by side differ in kernels or width");
    const std::size_t rowBytes = static_cast<std::size_t>(first.depth) * kernels.inputBytes;
    scratch.levels.resize(static_cast<std::size_t>(n) * rowBytes);
    scratch.scales.resize(static_cast<std::size_t>(n));
    quantizeInputRows(pool, kernels, x, n, first.cols, first.depth, scratch.levels.data(),
                      scratch.scales.data());
    // The matrices' panels side by side: where each one's begin, and their biases.
    std::vector<int> firstPanels;
    int panels = 0;
    // Targets of 3 and 2 panels begin at 0 and 3, five panels in all.
    for (const Int8Target &target : targets) {
        firstPanels.push_back(panels);
        panels += target.weights->panels;
    }
    // Zeros stand in for a null bias and for the last panel's unused rows, so the kernels add a
    // bias without asking.
    scratch.bias.assign(static_cast<std::size_t>(panels) * int8PanelWidth, 0.0f);
    for (std::size_t m = 0; m < targets.size(); ++m)
        if (targets[m].bias)
            std::copy(targets[m].bias, targets[m].bias + targets[m].weights->rows,
                      scratch.bias.begin() + firstPanels[m] * int8PanelWidth);

    // A tile: a block of rows by a few panels; the rows' levels stay in L2
    // while each panel streams past them. Many small tiles that idle
    // threads take, so a thread the system holds back delays one.
    TileShape shape;
    shape.rowStep = int8MicroRows;
    shape.columnStep = int8PanelWidth;
    // A row of 1280 bytes gives 98304 / 1280 = 76 rows, cut to whole micro rows; rows of 512 bytes
    // stop at the cap of 96, rows of 8192 bytes are raised to 16.
    shape.rows =
        std::clamp((96 << 10) / static_cast<int>(rowBytes) / int8MicroRows * int8MicroRows, 16, 96);
    shape.columns = 4 * int8PanelWidth;
    const std::size_t panelBytes = static_cast<std::size_t>(first.depth) * int8PanelWidth;
    const Kernels &k = pool.kernels();
    forTiles(pool, n, panels * int8PanelWidth, first.depth, shape, [&](const Tile &tile, int) {
        const int i1 = tile.row + tile.rows;
        for (int p = tile.column / int8PanelWidth;
             p < (tile.column + tile.columns) / int8PanelWidth; ++p) {
            // The last target beginning at or before p. With beginnings 0 and 3, panel 4 finds the
            // end, index 2, and so target 1, where it is the second panel. A target without panels
            // shares its beginning with the next one and is passed over.
            const auto m = static_cast<std::size_t>(
                std::upper_bound(firstPanels.begin(), firstPanels.end(), p) - firstPanels.begin() -
                1);
            const Int8Target &target = targets[m];
            const Int8Matrix &w = *target.weights;
            const int j0 = (p - firstPanels[m]) * int8PanelWidth;
            Int8Tile t;
            t.lda = rowBytes;
            t.panel = w.levels.data() + static_cast<std::size_t>(j0 / int8PanelWidth) * panelBytes;
            t.depth = w.depth;
            t.wScales = w.scales.data() + j0;
            t.corrections = w.corrections.data() + j0;
            t.bias = scratch.bias.data() + static_cast<std::size_t>(p) * int8PanelWidth;
            t.ldy = static_cast<std::size_t>(w.rows);
            // Counts only real rows of the matrix: a full width in the last panel would run into
            // the next row of y.
            t.cols = std::min(int8PanelWidth, w.rows - j0);
            t.accumulate = target.epilogue == Epilogue::addTo;
            for (int i = tile.row; i < i1; i += int8MicroRows) {
                t.a = scratch.levels.data() + static_cast<std::size_t>(i) * rowBytes;
                t.rows = std::min(int8MicroRows, i1 - i);
                t.xScales = scratch.scales.data() + i;
                t.y = target.y + static_cast<std::size_t>(i) * w.rows + j0;
                kernels.tile(t);
            }
            // Safe to apply here once, because a tile call sums the full depth and these outputs
            // are final.
            if (target.epilogue == Epilogue::gelu)
                for (int i = tile.row; i < i1; ++i)
                    k.gelu(target.y + static_cast<std::size_t>(i) * w.rows + j0,
                           static_cast<std::size_t>(t.cols));
        }
    });
}

// Gives each channel a factor that shares its reach between the norm's output and the weights.
// With migration 0.5, an output reach of 16 and a weight reach of 0.25 the factor is 4 / 0.5 = 8,
// and both sides then reach 2. Each consumer must have d columns.
std::vector<float> smoothingScales(ComputePool &pool, const float *gamma, const float *beta, int d,
                                   const std::vector<HalfMatrix> &consumers, float migration)
{
    // A normalized value rarely passes about four in magnitude.
    constexpr float normalizedReach = 4.0f;
    std::vector<float> weightReach(static_cast<std::size_t>(d), 0.0f);
    std::mutex merging;
    const Kernels &k = pool.kernels();
    for (const HalfMatrix &w : consumers)
        pool.parallelFor(
            static_cast<std::size_t>(w.rows),
            [&](std::size_t begin, std::size_t end) {
                std::vector<float> row(static_cast<std::size_t>(d)), reach(row.size(), 0.0f);
                for (std::size_t r = begin; r < end; ++r) {
                    k.widenHalf(w.data + r * w.cols, row.data(), row.size());
                    for (int c = 0; c < d; ++c)
                        reach[c] = std::max(reach[c], std::fabs(row[c]));
                }
                // Each range gathers its own maxima first, so the lock is held only for one short
                // merge.
                const std::lock_guard lock(merging);
                for (int c = 0; c < d; ++c)
                    weightReach[c] = std::max(weightReach[c], reach[c]);
            },
            static_cast<std::size_t>(d) * 2);
    std::vector<float> scales(static_cast<std::size_t>(d), 1.0f);
    for (int c = 0; c < d; ++c) {
        const float reach = normalizedReach * std::fabs(gamma[c]) + std::fabs(beta[c]);
        // A channel with a zero or infinite reach keeps the factor 1, so neither the power below
        // nor smoothNorm divides by zero on its account.
        if (std::isfinite(reach) && reach > 0 && std::isfinite(weightReach[c]) &&
            weightReach[c] > 0)
            scales[c] = std::pow(reach, migration) / std::pow(weightReach[c], 1.0f - migration);
    }
    return scales;
}

// Divides in place, so it must run once per norm. Gain and shift both shrink, the output falls by
// the factor, and weights quantized with the same columnScales cancel it: (x / 8) * (w * 8) is x *
// w.
void smoothNorm(float *gamma, float *beta, const std::vector<float> &scales)
{
    for (std::size_t c = 0; c < scales.size(); ++c) {
        gamma[c] /= scales[c];
        beta[c] /= scales[c];
    }
}

} // namespace Whisper
