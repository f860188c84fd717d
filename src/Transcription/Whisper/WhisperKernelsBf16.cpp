// The BF16 products of AVX512-BF16 (vdpbf16ps: pairs of BF16 products summed
// into F32); only called after the CPU was checked for it.
#include "Transcription/Whisper/WhisperKernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

// The engine's hot loops: optimised in every build, so that debug and
// sanitizer builds run the real-size products of the tests in seconds.
#pragma GCC optimize("O2")

#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512bf16,avx2,fma,f16c")

namespace Whisper {
namespace {

constexpr int nr = 32;          // panel rows: two vectors of sums
// Together with two slices of B and one broadcast pair of A, that fills 27 of the 32 vector
// registers, so no sum has to go to memory inside the loop over pairs.
constexpr int mr = 12;          // rows of A per micro tile: 24 sums in registers
constexpr int pairsDepth = 192; // pairs of one pass: the panel slice (24 KB) stays in L1

// Mask of the first `valid` of 16 lanes. Callers pass what is left of a row without clamping it,
// so zero or less gives the empty mask and 16 or more the full one: lanes(5) is 0x1f, lanes(-3) is
// 0.
__mmask16 lanes(int valid)
{
    return valid >= 16 ? __mmask16(0xffff)
                       : static_cast<__mmask16>((1u << (valid > 0 ? valid : 0)) - 1u);
}

// 16 F32 to 16 BF16, nearest even (NaN stays NaN).
__m256i toBf16(__m512 v)
{
    return reinterpret_cast<__m256i>(_mm512_cvtneps_pbh(v));
}

// The loop runs over ldDst, not cols, so a destination row wider than its source ends in zeros.
// With cols = 33 and ldDst = 34 the third step loads one value and stores two; the zero completes
// the last pair for the pairwise products.
void narrow(const float *src, int rows, int cols, int ld, std::uint16_t *dst, int ldDst)
{
    for (int i = 0; i < rows; ++i) {
        const float *row = src + static_cast<std::size_t>(i) * ld;
        std::uint16_t *out = dst + static_cast<std::size_t>(i) * ldDst;
        for (int c = 0; c < ldDst; c += 16) {
            const int valid = cols - c;
            const __m512 v = _mm512_maskz_loadu_ps(lanes(valid), row + c);
            const int room = ldDst - c < 16 ? ldDst - c : 16;
            _mm256_mask_storeu_epi16(out + c, lanes(room), toBf16(v));
        }
    }
}

// Writes panels [first, end) to dst, with panel `first` at its start, so separate ranges of panels
// can be packed independently. Within a panel, slice k holds pair k (columns 2k and 2k + 1) of nr
// rows side by side, one 32-bit pair per row.
void packHalf(const std::uint16_t *w, int rows, int cols, int first, int end, std::uint16_t *dst)
{
    const int pairs = (cols + 1) / 2;
    // Counted in 16-bit values, two to a pair.
    const std::size_t panelStride = static_cast<std::size_t>(pairs) * nr * 2;
    alignas(64) std::uint16_t line[16];
    for (int p = first; p < end; ++p) {
        auto *panel = reinterpret_cast<std::uint32_t *>(dst + (p - first) * panelStride);
        for (int r = 0; r < nr; ++r) {
            const int row = p * nr + r;
            // The last panel may have fewer than nr real rows. Its spare lanes are zeroed because
            // the micro kernel multiplies whole slices.
            if (row >= rows) {
                for (int k = 0; k < pairs; ++k)
                    panel[static_cast<std::size_t>(k) * nr + r] = 0;
                continue;
            }
            const std::uint16_t *src = w + static_cast<std::size_t>(row) * cols;
            for (int c = 0; c < 2 * pairs; c += 16) {
                // The halves are widened to F32 first and rounded to BF16 from there. The mask
                // stops at cols, so the missing partner of an odd last column is zero.
                const __m256i half = _mm256_maskz_loadu_epi16(lanes(cols - c), src + c);
                _mm256_store_si256(reinterpret_cast<__m256i *>(line),
                                   toBf16(_mm512_cvtph_ps(half)));
                for (int q = 0; q < 16 && c + q < 2 * pairs; q += 2) {
                    std::uint32_t pair;
                    std::memcpy(&pair, line + q, sizeof pair);
                    // Transposes row into lane: for r = 3, c = 16 and q = 2 the pair belongs to
                    // slice 9 and lands at 9 * 32 + 3 = 291.
                    panel[static_cast<std::size_t>((c + q) / 2) * nr + r] = pair;
                }
            }
        }
    }
}

// Packs F32 values into packHalf's layout from either orientation. One of the steps has to be 1:
// with colStep == 1 the rows are contiguous, otherwise the second branch loads 16 neighbouring
// floats as 16 rows, which holds only for rowStep == 1.
void packFloat(const float *src, std::ptrdiff_t rowStep, std::ptrdiff_t colStep, int rows, int cols,
               int first, int end, std::uint16_t *dst)
{
    const int pairs = (cols + 1) / 2;
    const std::size_t panelStride = static_cast<std::size_t>(pairs) * nr * 2;
    for (int p = first; p < end; ++p) {
        auto *panel = reinterpret_cast<std::uint32_t *>(dst + (p - first) * panelStride);
        if (colStep == 1) {
            // Rows side by side: each row's pairs go down one lane of the panel.
            alignas(64) std::uint32_t line[16];
            for (int r = 0; r < nr; ++r) {
                const int row = p * nr + r;
                const float *values = src + static_cast<std::ptrdiff_t>(row) * rowStep;
                for (int c = 0; c < 2 * pairs; c += 32) {
                    __m512i bits = _mm512_setzero_si512();
                    if (row < rows) {
                        const __m512 low = _mm512_maskz_loadu_ps(lanes(cols - c), values + c);
                        const __m512 high =
                            _mm512_maskz_loadu_ps(lanes(cols - c - 16), values + c + 16);
                        // The second argument fills the lower 16 words, so `low` comes last to
                        // keep the columns in order.
                        bits = reinterpret_cast<__m512i>(_mm512_cvtne2ps_pbh(high, low));
                    }
                    _mm512_store_si512(line, bits);
                    for (int q = 0; q < 16 && c / 2 + q < pairs; ++q)
                        panel[static_cast<std::size_t>(c / 2 + q) * nr + r] = line[q];
                }
            }
            continue;
        }
        // Columns side by side: a pair of columns gives one slice of the panel.
        for (int k = 0; k < pairs; ++k) {
            const float *even = src + static_cast<std::ptrdiff_t>(2 * k) * colStep;
            const float *odd = even + colStep;
            for (int v = 0; v < nr / 16; ++v) {
                const int r0 = p * nr + v * 16;
                const __mmask16 valid = lanes(rows - r0);
                // Each 32-bit lane takes its even column in the low half and its odd column,
                // shifted by 16, in the high half, the order in which pairOf reads A. A last even
                // column without a partner gets zero.
                const __m512i low = _mm512_cvtepu16_epi32(
                    toBf16(_mm512_maskz_loadu_ps(valid, even + r0 * rowStep)));
                const __m512i high =
                    2 * k + 1 < cols ? _mm512_cvtepu16_epi32(
                                           toBf16(_mm512_maskz_loadu_ps(valid, odd + r0 * rowStep)))
                                     : _mm512_setzero_si512();
                _mm512_storeu_si512(panel + static_cast<std::size_t>(k) * nr + v * 16,
                                    _mm512_or_si512(low, _mm512_slli_epi32(high, 16)));
            }
        }
    }
}

// Broadcasts two neighbouring BF16 values of A as one 32-bit unit, so that each lane multiplies
// the same pair of A with its own row of B. Both values are read, hence rows of A need an even,
// padded length.
__m512bh pairOf(const std::uint16_t *p)
{
    std::int32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return reinterpret_cast<__m512bh>(_mm512_set1_epi32(bits));
}

template<int M>
void micro(int pairs, const std::uint16_t *a, int lda, const std::uint16_t *b, float *c, int ldc,
           bool accumulate, int cols)
{
    // Unrolled throughout, so that the sums stay in registers.
    __m512 sum[M][2];
#pragma GCC unroll 16
    for (int i = 0; i < M; ++i)
        sum[i][0] = sum[i][1] = _mm512_setzero_ps();
    for (int k = 0; k < pairs; ++k) {
        const std::uint16_t *slice = b + static_cast<std::size_t>(k) * nr * 2;
        const __m512bh b0 = reinterpret_cast<__m512bh>(_mm512_loadu_si512(slice));
        const __m512bh b1 = reinterpret_cast<__m512bh>(_mm512_loadu_si512(slice + 32));
#pragma GCC unroll 16
        for (int i = 0; i < M; ++i) {
            const __m512bh av = pairOf(a + static_cast<std::ptrdiff_t>(i) * lda + 2 * k);
            // Each lane adds a[2k] * b[2k] + a[2k + 1] * b[2k + 1] to its sum.
            sum[i][0] = _mm512_dpbf16_ps(sum[i][0], av, b0);
            sum[i][1] = _mm512_dpbf16_ps(sum[i][1], av, b1);
        }
    }
#pragma GCC unroll 16
    for (int i = 0; i < M; ++i)
#pragma GCC unroll 16
        for (int v = 0; v < 2; ++v) {
            float *dst = c + static_cast<std::ptrdiff_t>(i) * ldc + v * 16;
            // The sums cover 32 columns, but just `cols` of them belong to c. With cols = 20 the
            // second vector writes 4 lanes; with cols = 16 or fewer it is skipped.
            const __mmask16 mask = lanes(cols - v * 16);
            if (!mask)
                continue;
            __m512 value = sum[i][v];
            if (accumulate)
                value = _mm512_add_ps(value, _mm512_maskz_loadu_ps(mask, dst));
            _mm512_mask_storeu_ps(dst, mask, value);
        }
}

template<int M>
void microRows(int rows, int pairs, const std::uint16_t *a, int lda, const std::uint16_t *b,
               float *c, int ldc, bool accumulate, int cols)
{
    // Turns the run-time row count into a compile-time one by stepping M down until it fits. For m
    // = 30, gemm's tiles see 30, 18 and 6 rows left and run micro<12>, micro<12> and micro<6>.
    if constexpr (M > 1) {
        if (rows < M) {
            microRows<M - 1>(rows, pairs, a, lda, b, c, ldc, accumulate, cols);
            return;
        }
    }
    micro<M>(pairs, a, lda, b, c, ldc, accumulate, cols);
}

void gemm(int m, int n, int pairs, const std::uint16_t *a, int lda, const std::uint16_t *b,
          std::size_t panelStride, float *c, int ldc, bool accumulate)
{
    // A product over no pairs is zero, which still has to be written unless the caller is
    // accumulating.
    if (pairs == 0) {
        if (!accumulate)
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < n; ++j)
                    c[static_cast<std::ptrdiff_t>(i) * ldc + j] = 0.0f;
        return;
    }
    for (int k0 = 0; k0 < pairs; k0 += pairsDepth) {
        const int depth = pairs - k0 < pairsDepth ? pairs - k0 : pairsDepth;
        // The first pass over the depth may overwrite c; later passes hold partial sums of the
        // same cells and must add. With 400 pairs the passes are 192, 192 and 16 deep.
        const bool add = accumulate || k0 > 0;
        for (int j0 = 0; j0 < n; j0 += nr) {
            const std::uint16_t *panel = b + static_cast<std::size_t>(j0 / nr) * panelStride +
                                         static_cast<std::size_t>(k0) * nr * 2;
            const int cols = n - j0 < nr ? n - j0 : nr;
            for (int i0 = 0; i0 < m; i0 += mr)
                microRows<mr>(m - i0, depth, a + static_cast<std::ptrdiff_t>(i0) * lda + 2 * k0,
                              lda, panel, c + static_cast<std::ptrdiff_t>(i0) * ldc + j0, ldc, add,
                              cols);
        }
    }
}

} // namespace
} // namespace Whisper

#pragma GCC pop_options

namespace Whisper {

// Stands after pop_options, so it is compiled for the build's ordinary target and can run on a
// processor without these instructions.
bool bf16Supported()
{
    return __builtin_cpu_supports("avx512bf16") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("f16c");
}

// The table is built once, on the first call. Taking it executes no BF16 instruction; calling its
// functions does. `nr` travels with it because callers need the panel width to size and index what
// the pack functions write.
const Bf16Kernels &bf16Kernels()
{
    static const Bf16Kernels table{"AVX512-BF16", nr, &packHalf, &narrow, &packFloat, &gemm};
    return table;
}

} // namespace Whisper
