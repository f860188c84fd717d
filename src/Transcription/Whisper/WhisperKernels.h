#pragma once

#include <cstddef>
#include <cstdint>

namespace Whisper {

// The instruction sets the engine has kernels for, slowest first.
enum class Isa { portable, avx2, avx512 };

// The fastest set this CPU runs (AVX-512F; AVX2 with FMA and F16C; plain C++)
// under the ceiling of isaCeiling().
Isa bestIsa();
bool isaSupported(Isa isa);
const char *isaName(Isa isa);
// Raised whenever our kernels change how fast they run, so that what was
// measured and kept on older kernels (the thread count, the product choice)
// is measured again.
inline constexpr int kernelsRevision = 8;
// The highest set VELMORA_WHISPER_ISA lets the engine use: "avx2" (AVX2 +
// FMA + F16C, so that processor's figures can be taken on a newer one),
// "avx512" or "portable"; unset or empty, none. Throws Whisper::Error for an
// unknown value.
Isa isaCeiling();

// The engine's inner loops for one instruction set. All are single-threaded;
// the compute pool splits the work. Matrices are row major.
struct Kernels
{
    Isa isa = Isa::portable;
    // Columns of one packed panel of the right-hand matrix; also the rows of
    // the output tiles are a multiple of `microRows`.
    int panelWidth = 0;
    int microRows = 0;

    // Packs rows [first * panelWidth, end * panelWidth) of an F16 matrix
    // [rows x cols] as panels for gemmHalf: dst[(p - first) * cols *
    // panelWidth + c * panelWidth + r] = w[p * panelWidth + r][c], rows past
    // the matrix as zeros.
    void (*packHalfPanels)(const std::uint16_t *w, int rows, int cols, int first, int end,
                           std::uint16_t *dst);
    // The same from an F32 matrix whose rows are `ld` apart, for gemm.
    void (*packPanels)(const float *src, int ld, int rows, int cols, int first, int end,
                       float *dst);
    // C[m x n] = (accumulate ? C : 0) + A[m x k] * B. B comes in column
    // panels of panelWidth: element (i, j) at b[(j / panelWidth) *
    // panelStride + i * ldb + j % panelWidth]. Packed panels have
    // ldb = panelWidth, panelStride = k * panelWidth; a plain row-major
    // matrix has ldb = its row length, panelStride = panelWidth.
    void (*gemm)(int m, int n, int k, const float *a, int lda, const float *b, int ldb,
                 std::size_t panelStride, float *c, int ldc, bool accumulate);
    // gemm with B in F16, widened as the kernel loads it: the panels cross
    // the caches at half the bytes of F32 ones.
    void (*gemmHalf)(int m, int n, int k, const float *a, int lda, const std::uint16_t *b, int ldb,
                     std::size_t panelStride, float *c, int ldc, bool accumulate);
    // y[i * ldy + r] = (accumulate ? y : 0) + x_i . w_r for the n <= 8 rows x_i
    // and the weight rows r in [rowBegin, rowEnd); w is F16 [? x cols].
    void (*matvecHalf)(const float *x, int n, int cols, const std::uint16_t *w, int rowBegin,
                       int rowEnd, float *y, int ldy, bool accumulate);
    // y[r] = scales[r] * xScale * (x . q_r) for the rows r in [rowBegin,
    // rowEnd) of an 8-bit matrix [? x cols], with x as integers of at most
    // 32,767 in magnitude; `xWidened` holds the same integers as floats.
    void (*matvecInt8)(const std::int16_t *x, const float *xWidened, int cols, const std::int8_t *q,
                       const float *scales, float xScale, int rowBegin, int rowEnd, float *y);
    // y[r] = (accumulate ? y[r] : 0) + scales[r] * xScale * (x . d_r - shift)
    // for the rows r in [rowBegin, rowEnd) of a matrix of `bits`-wide digits
    // (2 or 4) laid out as digitIndex says, `groups` groups a row; x holds
    // groups * digitGroupColumns(bits) integers of at most 32,767 in
    // magnitude. The product of a row sums exactly, in integers.
    void (*matvecDigits)(const std::int16_t *x, int groups, int bits, const std::uint8_t *digits,
                         const float *scales, float xScale, float shift, int rowBegin, int rowEnd,
                         float *y, bool accumulate);
    // y[i * ldy + r] = (accumulate ? y : 0) + x_i . w_r for n rows x_i and
    // the rows r in [rowBegin, rowEnd) of w, both in 8-bit blocks of
    // `blockSize` values with a scale each, laid out as blockValueIndex
    // says: x_i's values at xq + i * blocks * blockSize, its scales at
    // xScales + i * blocks; w's likewise at q and scales. Each product of a
    // block sums in integers.
    void (*matvecBlocks)(const std::int8_t *xq, const float *xScales, int n, int blocks,
                         const std::int8_t *q, const float *scales, int rowBegin, int rowEnd,
                         float *y, int ldy, bool accumulate);
    // The same product with w's levels in 6-bit blocks (sixBitLevel): x in
    // 8-bit blocks as above, w's packed rows sixBitRowBytes(blocks) apart.
    void (*matvecSixBit)(const std::int8_t *xq, const float *xScales, int n, int blocks,
                         const std::uint8_t *q, const float *scales, int rowBegin, int rowEnd,
                         float *y, int ldy, bool accumulate);
    // One row x [cols] to 8-bit blocks for matvecBlocks: scales[b] = the
    // block's largest magnitude / 127, each value rounded to the nearest
    // multiple of it (ties to even), the values past `cols` zero. False, with
    // values and scales undefined, when the row holds inf or NaN.
    bool (*quantizeBlocks)(const float *x, int cols, std::int8_t *values, float *scales);
    // F32 to F16, rounded to nearest even; beyond the F16 range to infinity.
    void (*narrowHalf)(const float *src, std::uint16_t *dst, std::size_t count);
    void (*widenHalf)(const std::uint16_t *src, float *dst, std::size_t count);
    // x = x * Phi(x) with the exact (erf) form, to 1e-6 relative.
    void (*gelu)(float *x, std::size_t count);
    // row[j] = exp(scale * (row[j] - max(row))); returns the sum of the row.
    float (*softmaxExp)(float *row, int len, float scale);
    // The same relative to the larger of *peak and the row's largest value,
    // which *peak becomes: a softmax taken over a row in parts.
    float (*softmaxExpFrom)(float *row, int len, float scale, float *peak);
    // x[j] = exp(x[j]).
    void (*exp)(float *x, std::size_t count);
    // y[j] += x[j].
    void (*add)(float *y, const float *x, std::size_t count);
    // out = (x - mean) / sqrt(variance + 1e-5) * gamma + beta, over one row.
    void (*layerNorm)(const float *x, int d, const float *gamma, const float *beta, float *out);
};

const Kernels &kernels(Isa isa);

// How far ahead of its reads a kernel streaming weights asks for them: the
// processor's own prefetching kept one core at about half the memory's rate.
constexpr std::uintptr_t prefetchDistance = 4096;

// Asks for the cache line prefetchDistance bytes after p. A prefetch never
// faults, so it may point past the end of the data.
inline void prefetchAhead(const void *p)
{
    __builtin_prefetch(
        reinterpret_cast<const void *>(reinterpret_cast<std::uintptr_t>(p) + prefetchDistance));
}

// The values of one 8-bit block and so the alignment of 8-bit rows.
constexpr int blockSize = 32;
// Blocks of a row lie interleaved in groups of this many, four values at a
// time, so that one 64-byte vector holds four values of each of 16 blocks
// and a byte dot product sums one block per lane.
constexpr int blockGroup = 16;

// Where value `c` of an 8-bit row of `blocks` blocks lies in it: in a group
// of g blocks, values 4s .. 4s + 3 of its block j at 4 (s g + j).
constexpr int blockValueIndex(int blocks, int c)
{
    const int block = c / blockSize, inBlock = c % blockSize;
    const int group = block / blockGroup, first = group * blockGroup;
    const int size = blocks - first < blockGroup ? blocks - first : blockGroup;
    return first * blockSize + 4 * (inBlock / 4 * size + block - first) + inBlock % 4;
}

// Rows of unsigned digits of 2 or 4 bits, packed in groups of 16 bytes: bits
// [j * bits, (j + 1) * bits) of byte i of group g hold the digit of column
// g * digitGroupColumns(bits) + 16 j + i, so that shifting and masking a
// group gives 16 consecutive columns at a time.
constexpr int digitGroupBytes = 16;
constexpr int digitGroupColumns(int bits)
{
    return digitGroupBytes * 8 / bits;
}
struct DigitIndex
{
    std::size_t byte;
    int shift;
};
constexpr DigitIndex digitIndex(int bits, int c)
{
    const int columns = digitGroupColumns(bits), inGroup = c % columns;
    return {static_cast<std::size_t>(c / columns * digitGroupBytes + inGroup % 16),
            inGroup / 16 * bits};
}

// 6-bit blocks: the levels of a row in blockValueIndex's order, each in
// [-sixBitLargest, sixBitLargest] and stored as level + 32, in units of 64
// values packed into 48 bytes: the low four bits of values j and j + 32 in
// byte j (j < 32), the high two bits of values j, j + 16, j + 32 and j + 48
// in byte 32 + j (j < 16), lowest first. A vector unpacks a unit with two
// loads, a few shifts and masks, and the level + 32 form is the unsigned
// operand of the byte dot products. A row's last unit may be half padding.
constexpr int sixBitUnit = 64;
constexpr int sixBitUnitBytes = 48;
constexpr int sixBitLargest = 31;
constexpr int sixBitOffset = 32;

constexpr std::size_t sixBitRowBytes(int blocks)
{
    return static_cast<std::size_t>((blocks * blockSize + sixBitUnit - 1) / sixBitUnit) *
           sixBitUnitBytes;
}

// The level of value `index` (blockValueIndex's order) of a 6-bit row.
inline int sixBitLevel(const std::uint8_t *row, int index)
{
    const std::uint8_t *unit = row + index / sixBitUnit * sixBitUnitBytes;
    const int j = index % sixBitUnit;
    const int low = (unit[j % 32] >> (j < 32 ? 0 : 4)) & 0xf;
    const int high = (unit[32 + j % 16] >> (2 * (j / 16))) & 0x3;
    return (low | high << 4) - sixBitOffset;
}

// Products in BF16 with F32 sums. The right-hand matrix (a weight matrix
// [rows x cols], one output per row) comes in panels of panelWidth rows;
// in a panel, the two values of a pair of columns (2c, 2c + 1) of one row
// lie side by side: element (r, k) of panel p at
// dst[p * panelStride + (k / 2 * panelWidth + r % panelWidth) * 2 + k % 2],
// panelStride = pairs * panelWidth * 2 with pairs = (cols + 1) / 2; a
// missing column or row is zero.
struct Bf16Kernels
{
    const char *name = "";
    int panelWidth = 0;
    // Packs panels [first, end) of an F16 matrix, each value rounded to the
    // nearest BF16 from its exact F32 widening.
    void (*packHalf)(const std::uint16_t *w, int rows, int cols, int first, int end,
                     std::uint16_t *dst);
    // Rows of F32 [rows x cols] (`ld` apart) to BF16 rows `ldDst` apart, the
    // columns from cols to ldDst zero.
    void (*narrow)(const float *src, int rows, int cols, int ld, std::uint16_t *dst, int ldDst);
    // Packs panels [first, end) of an F32 matrix [rows x cols] whose element
    // (r, k) lies at src[r * rowStep + k * colStep], one of the steps being 1
    // (rows or columns side by side), each value rounded to the nearest BF16.
    void (*packFloat)(const float *src, std::ptrdiff_t rowStep, std::ptrdiff_t colStep, int rows,
                      int cols, int first, int end, std::uint16_t *dst);
    // C[m x n] = (accumulate ? C : 0) + A[m x 2 pairs] * B^T: A BF16 rows
    // `lda` apart (even), B packed panels of n rows, `panelStride` apart.
    void (*gemm)(int m, int n, int pairs, const std::uint16_t *a, int lda, const std::uint16_t *b,
                 std::size_t panelStride, float *c, int ldc, bool accumulate);
};

// AVX512-BF16 (vdpbf16ps); only when the CPU has it.
bool bf16Supported();
const Bf16Kernels &bf16Kernels();
// The palette-1 tile configuration of the AMX products: tiles 0-7 of 16
// rows of 64 bytes (C: 16 x 16 F32; A: 16 x 32 BF16; B: 16 pairs x 16).
struct alignas(64) AmxTileConfig
{
    std::uint8_t palette = 1;
    std::uint8_t startRow = 0;
    std::uint8_t reserved[14] = {};
    std::uint16_t bytesPerRow[16] = {64, 64, 64, 64, 64, 64, 64, 64};
    std::uint8_t rows[16] = {16, 16, 16, 16, 16, 16, 16, 16};
};

// The same products on AMX tiles; only once the process holds the tile
// state (encoderAvailable). Each call configures the tiles of its thread.
const Bf16Kernels &amxKernels();

// One set per instruction set, each in its own file built for it.
const Kernels &portableKernels();
const Kernels &avx2Kernels();
const Kernels &avx512Kernels();

} // namespace Whisper
