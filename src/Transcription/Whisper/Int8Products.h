#pragma once

#include "Transcription/Whisper/WhisperCompute.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace Whisper {

// Products of 8-bit weights whose integer sums run over the whole depth of
// a row: one scale per weight row and one per input row, applied once per
// output. The input goes in as bytes, unsigned (its signed level plus
// `inputOffset`; the offset times each weight row's sum comes off once per
// output, exactly), or as 16-bit words of a finer level.
//
// A weight matrix lies in panels of int8PanelWidth rows, `group` columns of
// a row side by side (4 for byte input, 2 for words): element (r, c) of
// panel p at p * depth * int8PanelWidth + int8PanelIndex(group, r, c), the
// depth padded with zeros to a multiple of int8DepthStep.
constexpr int int8PanelWidth = 16;
constexpr int int8DepthStep = 8;
constexpr std::size_t int8PanelIndex(int group, int r, int c)
{
    return static_cast<std::size_t>((c / group * int8PanelWidth + r % int8PanelWidth) * group +
                                    c % group);
}
// Input rows one call of a tile kernel takes at most.
constexpr int int8MicroRows = 4;

// Calls body(std::integral_constant<int, R>{}) for R = rows (1 to
// int8MicroRows), so a kernel keeps its rows' sums in registers.
template<class Body>
void forTileRows(int rows, Body body)
{
    switch (rows) {
    case 4:
        return body(std::integral_constant<int, 4>{});
    case 3:
        return body(std::integral_constant<int, 3>{});
    case 2:
        return body(std::integral_constant<int, 2>{});
    default:
        return body(std::integral_constant<int, 1>{});
    }
}

// One tile: rows [0, rows) of the input levels (`lda` bytes apart) by the rows of
// one panel, finished as y[i * ldy + j] = (accumulate ? y : 0) +
// (sum_ij - corrections[j]) * xScales[i] * wScales[j] + bias[j] for the
// columns j < cols; wScales, corrections and bias hold a whole panel.
struct Int8Tile
{
    const std::uint8_t *a = nullptr;
    std::size_t lda = 0;
    int rows = 0;
    const std::int8_t *panel = nullptr;
    int depth = 0;
    const float *xScales = nullptr;
    const float *wScales = nullptr;
    const std::int32_t *corrections = nullptr;
    const float *bias = nullptr;
    float *y = nullptr;
    std::size_t ldy = 0;
    int cols = 0;
    bool accumulate = false;
};

// The 8-bit kernels of one kind, with the levels whose sums they keep
// exact: AVX2 adds two byte products in 16 bits (vpmaddubsw), so either
// operand keeps within 7 bits; the pairing kind adds two such pairs in 16
// bits again before widening (vpmaddwd), which holds only with both in 7
// bits, and saves a multiply of three on processors whose multipliers are
// the limit. The words kind takes the input in 12-bit levels against the
// weights widened to 16 bits (vpmaddwd): as many multiplies a product as
// the pairs, with the input's rounding all but gone. VNNI (vpdpbusd) sums
// four byte products into 32 bits, vpdpwssd two word products.
enum class Int8Kind {
    portable,
    avx2Pairs,
    avx2Quads,
    avx2Words,
    avxVnni,
    avxVnniWords,
    avx512Vnni,
    avx512VnniWords
};

struct Int8Kernels
{
    Int8Kind kind = Int8Kind::portable;
    const char *name = "";
    int inputLargest = 127;  // signed input levels within +-inputLargest
    int weightLargest = 127; // weight levels within +-weightLargest
    void (*tile)(const Int8Tile &tile) = nullptr;
    int inputBytes = 1; // 2: signed 16-bit words, no offset
    int group = 4;      // columns of a panel row side by side
    // How much of an outlier channel's range smoothing moves into the
    // weights (smoothingScales): half where both sides have 8 bits, less
    // where the input has more.
    float migration = 0.5f;

    int inputOffset() const { return inputBytes == 1 ? inputLargest + 1 : 0; }
    // The deepest rows whose sums stay within 32 bits.
    int largestDepth() const;
};

// Whether this process may run the kind (CPUID, under isaCeiling()).
bool int8Supported(Int8Kind kind);
const Int8Kernels &int8Kernels(Int8Kind kind);
// The kinds this processor runs, best first, the portable one last.
std::vector<Int8Kind> int8Candidates();
const char *int8KindName(Int8Kind kind);

// One set per instruction set, each in its own file built for it.
const Int8Kernels &portableInt8Kernels();
const Int8Kernels &avx2PairsInt8Kernels();
const Int8Kernels &avx2QuadsInt8Kernels();
const Int8Kernels &avx2WordsInt8Kernels();
const Int8Kernels &avxVnniInt8Kernels();
const Int8Kernels &avxVnniWordsInt8Kernels();
const Int8Kernels &avx512VnniInt8Kernels();
const Int8Kernels &avx512VnniWordsInt8Kernels();

// A weight matrix [rows x cols] (one output per row) in 8-bit panels for
// one kind of kernels, each row with the scale of its largest magnitude.
// A row holding inf or NaN gets a NaN scale, so its outputs are NaN.
struct Int8Matrix
{
    const Int8Kernels *kernels = nullptr;
    int rows = 0;
    int cols = 0;
    int depth = 0; // cols padded to int8DepthStep
    int panels = 0;
    std::vector<std::int8_t> levels;       // panels * depth * int8PanelWidth
    std::vector<float> scales;             // panels * int8PanelWidth, 0 past rows
    std::vector<std::int32_t> corrections; // inputOffset * the row's level sum

    // From F16 rows, each column c multiplied by columnScales[c] first
    // (null: by one), as smoothing moves an input channel's range into it.
    // Throws std::invalid_argument past the kernels' largestDepth.
    static Int8Matrix quantize(ComputePool &pool, const HalfMatrix &w, const Int8Kernels &kernels,
                               const float *columnScales = nullptr);
    std::int8_t level(int row, int col) const;
    // The weight the products see at (row, col).
    float weight(int row, int col) const { return scales[row] * level(row, col); }
    std::size_t bytes() const { return levels.size(); }
};

// Buffers a product reuses from call to call.
struct Int8Scratch
{
    std::vector<std::uint8_t> levels;
    std::vector<float> scales;
    std::vector<float> bias;
};

// Rows of x [n x cols] to levels [n x depth] of inputBytes each (zero past
// cols) with a scale each (the row's largest magnitude / inputLargest):
// level = round(x / scale) + inputOffset. A row holding inf or NaN gets a
// NaN scale.
void quantizeInputRows(ComputePool &pool, const Int8Kernels &kernels, const float *x, int n,
                       int cols, int depth, std::uint8_t *levels, float *scales);

// y = x W^T + bias, finished by `epilogue`, in 8-bit sums over W's depth.
void linear(ComputePool &pool, const float *x, int n, const Int8Matrix &w, const float *bias,
            float *y, Int8Scratch &scratch, Epilogue epilogue = Epilogue::store);

struct Int8Target
{
    const Int8Matrix *weights = nullptr;
    const float *bias = nullptr;
    float *y = nullptr;
    Epilogue epilogue = Epilogue::store;
};
// The products of x [n x cols] by matrices of the same kernels and width,
// each as `linear` gives it to the bit: the input quantized once, and the
// matrices' panels side by side in one region, so that threads done with
// one matrix's tiles go on to the next instead of waiting at its end.
void linearEach(ComputePool &pool, const float *x, int n, std::span<const Int8Target> targets,
                Int8Scratch &scratch);

// Smoothing of a LayerNorm's outlier channels into the products it feeds:
// channel c of its output is divided by scales[c] (its gain and bias are)
// and every weight column c multiplied by it, which leaves the products'
// results as they were while the input's range per row evens out. A
// channel's reach is estimated from the norm (|gain| times a normalized
// value's usual largest magnitude, plus |bias|) and the weights' from their
// columns' largest magnitudes over all the products: scales[c] =
// reach^m / weights' reach^(1 - m) for the kernels' migration m (a half:
// the even split between the two).
std::vector<float> smoothingScales(ComputePool &pool, const float *gamma, const float *beta, int d,
                                   const std::vector<HalfMatrix> &consumers, float migration);
// gamma and beta divided by the scales.
void smoothNorm(float *gamma, float *beta, const std::vector<float> &scales);

} // namespace Whisper
