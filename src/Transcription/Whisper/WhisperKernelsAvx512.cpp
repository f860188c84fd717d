// The kernels for AVX-512F; only called after the CPU was checked for it.
#include "Transcription/Whisper/WhisperKernels.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>

// The engine's hot loops: optimised in every build, so that debug and
// sanitizer builds run the real-size products of the tests in seconds.
#pragma GCC optimize("O2")

// GCC 12 reports its own header's deliberately undefined vector operands
// (the merge source of unmasked intrinsics) as uninitialized.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC push_options
#pragma GCC target("avx512f,avx2,fma,f16c")

namespace Whisper {
namespace {

// The AVX-512F vector operations and tile sizes that the templates of KernelBody are instantiated
// with, in place of Avx2. They need no more than the first target region enables; the products
// further down use byte, word and VNNI instructions, so they sit in a second region, and
// avx512Kernels installs them after asking the CPU. packBlocks takes its panel width from here
// too, so width and panelVectors decide the memory layout of packed data as well as the register
// use.
struct Avx512
{
    using V = __m512;
    static constexpr int width = 16;
    // A panel is width * panelVectors = 32 rows wide, twice that of Avx2, so panels packed for one
    // cannot be read by the other.
    static constexpr int panelVectors = 2;
    // Twelve rows of two vectors make 24 values to hold, which fit the 32 vector registers of
    // AVX-512 with eight to spare; AVX2 has 16 registers and uses six rows.
    static constexpr int microRows = 12;
    static constexpr int passDepth = 256;

    static __mmask16 mask(int valid)
    {
        // Clamped at both ends, because a shift by a negative count or by 32 and more is
        // undefined. For example, valid = 5 gives 0x001f, 0 or less gives an empty mask and 16 or
        // more gives all lanes.
        return valid >= 16 ? __mmask16(0xffff)
                           : static_cast<__mmask16>((1u << (valid > 0 ? valid : 0)) - 1u);
    }
    static V zero() { return _mm512_setzero_ps(); }
    static V broadcast(float f) { return _mm512_set1_ps(f); }
    static V load(const float *p) { return _mm512_loadu_ps(p); }
    static void store(float *p, V v) { _mm512_storeu_ps(p, v); }
    static V loadPartial(const float *p, int valid)
    {
        // Lanes outside the mask become zero and their memory is not touched, so p may have fewer
        // than 16 floats left behind it.
        return _mm512_maskz_loadu_ps(mask(valid), p);
    }
    // Floats past the first `valid` keep their old contents in memory, so a row's end can be
    // written without disturbing what follows it.
    static void storePartial(float *p, V v, int valid) { _mm512_mask_storeu_ps(p, mask(valid), v); }
    static V loadHalf(const std::uint16_t *p)
    {
        return _mm512_cvtph_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
    }
    static void storeHalf(std::uint16_t *p, V v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p),
                            _mm512_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT));
    }
    static V loadInt8(const std::int8_t *p)
    {
        return _mm512_cvtepi32_ps(
            _mm512_cvtepi8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))));
    }
    static V fmadd(V a, V b, V c) { return _mm512_fmadd_ps(a, b, c); }
    static V add(V a, V b) { return _mm512_add_ps(a, b); }
    static V sub(V a, V b) { return _mm512_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm512_mul_ps(a, b); }
    static V div(V a, V b) { return _mm512_div_ps(a, b); }
    static V max(V a, V b) { return _mm512_max_ps(a, b); }
    static V min(V a, V b) { return _mm512_min_ps(a, b); }
    static V round(V v)
    {
        // The scale bits of the immediate are zero, so this rounds to whole numbers, with ties
        // going to the even one: 2.5 becomes 2.
        return _mm512_roundscale_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
    static V pow2(V n)
    {
        // Builds the float from its exponent field: n = 3 gives 130 << 23, which is 8.0. n has to
        // be a whole number from -126 to 127 for a true power of two; -127 yields 0 and 128 yields
        // infinity, and further out the bits run into the sign.
        const __m512i bits = _mm512_add_epi32(_mm512_cvtps_epi32(n), _mm512_set1_epi32(127));
        return _mm512_castsi512_ps(_mm512_slli_epi32(bits, 23));
    }
    static float sumLanes(V v) { return _mm512_reduce_add_ps(v); }
    static float maxLanes(V v) { return _mm512_reduce_max_ps(v); }
};

} // namespace
} // namespace Whisper

#include "Transcription/Whisper/WhisperKernelBody.h"

namespace Whisper {
namespace {

// r[i] holds row i of a 16 x 16 block; afterwards column i.
void transpose16(__m512 r[16])
{
    __m512 t[16];
    // Each stage reads one of r and t and writes the other, so no input is overwritten before it
    // is used. This one interleaves neighbouring rows inside every 128-bit quarter: with rows a
    // and b, t[0] starts a0 b0 a1 b1, and its next quarter a4 b4 a5 b5.
    for (int i = 0; i < 8; ++i) {
        t[2 * i] = _mm512_unpacklo_ps(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm512_unpackhi_ps(r[2 * i], r[2 * i + 1]);
    }
    // Joins pairs into fours: r[4 * i + k] now holds columns k, k + 4, k + 8 and k + 12 of rows 4
    // * i to 4 * i + 3, one column per quarter.
    for (int i = 0; i < 4; ++i) {
        r[4 * i] = _mm512_shuffle_ps(t[4 * i], t[4 * i + 2], _MM_SHUFFLE(1, 0, 1, 0));
        r[4 * i + 1] = _mm512_shuffle_ps(t[4 * i], t[4 * i + 2], _MM_SHUFFLE(3, 2, 3, 2));
        r[4 * i + 2] = _mm512_shuffle_ps(t[4 * i + 1], t[4 * i + 3], _MM_SHUFFLE(1, 0, 1, 0));
        r[4 * i + 3] = _mm512_shuffle_ps(t[4 * i + 1], t[4 * i + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    // From here whole quarters move. 0x88 takes quarters 0 and 2 of both operands, 0xdd quarters 1
    // and 3, so t[8 * h + i] holds columns i and i + 8 of eight rows, and t[8 * h + 4 + i] columns
    // i + 4 and i + 12.
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 4; ++i) {
            t[8 * h + i] = _mm512_shuffle_f32x4(r[8 * h + i], r[8 * h + 4 + i], 0x88);
            t[8 * h + 4 + i] = _mm512_shuffle_f32x4(r[8 * h + i], r[8 * h + 4 + i], 0xdd);
        }
    // The upper and lower eight rows meet: the even quarters give column i in row order, the odd
    // ones column i + 8.
    for (int i = 0; i < 8; ++i) {
        r[i] = _mm512_shuffle_f32x4(t[i], t[8 + i], 0x88);
        r[8 + i] = _mm512_shuffle_f32x4(t[i], t[8 + i], 0xdd);
    }
}

// The panels of KernelBody's pack, 16 x 16 blocks transposed in registers:
// `load(row, c, valid)` gives the first `valid` values of a row from column c.
template<class Load>
void packBlocks(int rows, int cols, int first, int end, float *dst, Load load)
{
    constexpr int nr = Avx512::width * Avx512::panelVectors;
    for (int p = first; p < end; ++p) {
        // dst begins with panel `first`, not panel 0, so a caller can pack a range of panels into
        // a buffer of its own. A panel takes cols * 32 floats, with the 32 rows of one column side
        // by side.
        float *panel = dst + static_cast<std::size_t>(p - first) * cols * nr;
        for (int c = 0; c < cols; c += 16) {
            const int valid = cols - c < 16 ? cols - c : 16;
            for (int r0 = 0; r0 < nr; r0 += 16) {
                __m512 block[16];
                for (int i = 0; i < 16; ++i) {
                    const int row = p * nr + r0 + i;
                    // Rows past the end are filled with zeros and not loaded. With 40 rows, panel
                    // 1 covers rows 32 to 63, and 40 to 63 are padding, so the panel keeps its
                    // full width.
                    block[i] = row < rows ? load(row, c, valid) : _mm512_setzero_ps();
                }
                transpose16(block);
                // Transposing gives 16 columns even when fewer exist. With cols = 20 the second
                // block has valid = 4 and stores columns 16 to 19; storing the rest would write
                // beyond this panel.
                for (int q = 0; q < valid; ++q)
                    _mm512_storeu_ps(panel + static_cast<std::size_t>(c + q) * nr + r0, block[q]);
            }
        }
    }
}

void packPanelsAvx512(const float *src, int ld, int rows, int cols, int first, int end, float *dst)
{
    // The row offset is widened before the multiplication, so a large matrix does not overflow
    // int. The masked load serves full and short blocks alike.
    packBlocks(rows, cols, first, end, dst, [&](int row, int c, int valid) {
        return Avx512::loadPartial(src + static_cast<std::ptrdiff_t>(row) * ld + c, valid);
    });
}

} // namespace
} // namespace Whisper

#pragma GCC pop_options

// The 8-bit products by VNNI's dot products (vpdpbusd, vpdpwssd).
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512vnni,avx2,fma,f16c")

namespace Whisper {
namespace {

// Rows of blocks against x, both in the interleaved groups of
// blockValueIndex: one vpdpbusd per 64 bytes sums four values of each of
// 16 blocks into that block's lane. It takes unsigned bytes times signed
// ones, so the weights go in with their sign bit flipped (w + 128), and 128
// times each block's sum of x comes off again.
struct BlockRows
{
    template<int R>
    static void run(const std::int8_t *x, const float *xScales, int blocks, const std::int8_t *q,
                    const float *scales, int r, float *y, bool accumulate)
    {
        const std::size_t stride = static_cast<std::size_t>(blocks) * blockSize;
        // One constant with two uses: as an XOR it turns a signed weight into w + 128, and as
        // unsigned bytes it is the 128 that weighs x in `shift`. For w = -3 and x = 2, the byte
        // 0xfd becomes 0x7d = 125; 125 * 2 - 128 * 2 = -6.
        const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
        const std::int8_t *rows[R];
        __m512 acc[R];
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            rows[i] = q + static_cast<std::size_t>(r + i) * stride;
            acc[i] = _mm512_setzero_ps();
        }
        for (int first = 0; first < blocks; first += blockGroup) {
            const int size = blocks - first < blockGroup ? blocks - first : blockGroup;
            // A block supplies four bytes a step, so a last group of 5 blocks reads 20 bytes and
            // fills 5 lanes. The full group is a case of its own because shifting a 64-bit mask by
            // 64 is undefined.
            const __mmask64 bytes =
                size == blockGroup ? ~__mmask64(0) : (__mmask64(1) << (4 * size)) - 1;
            const auto lanes = static_cast<__mmask16>((1u << size) - 1);
            const std::size_t offset = static_cast<std::size_t>(first) * blockSize;
            __m512i sums[R];
#pragma GCC unroll 8
            for (int i = 0; i < R; ++i)
                sums[i] = _mm512_setzero_si512();
            // The correction depends on x alone, so one sum serves all R rows.
            __m512i shift = _mm512_setzero_si512();
#pragma GCC unroll 8
            for (int step = 0; step < blockSize / 4; ++step) {
                // Steps lie 4 * size bytes apart: a short group is interleaved by its own size,
                // not padded to 16 blocks.
                const std::size_t at = offset + static_cast<std::size_t>(4 * size * step);
                const __m512i xv = _mm512_maskz_loadu_epi8(bytes, x + at);
                shift = _mm512_dpbusd_epi32(shift, flip, xv);
#pragma GCC unroll 8
                for (int i = 0; i < R; ++i) {
                    prefetchAhead(rows[i] + at);
                    // Masked-off weights load as zero and the flip makes them 128, but x is zero
                    // in the same bytes, so they add nothing.
                    const __m512i wv = _mm512_maskz_loadu_epi8(bytes, rows[i] + at);
                    sums[i] = _mm512_dpbusd_epi32(sums[i], _mm512_xor_si512(wv, flip), xv);
                }
            }
            const __m512 xs = _mm512_maskz_loadu_ps(lanes, xScales + first);
#pragma GCC unroll 8
            for (int i = 0; i < R; ++i) {
                const __m512 ws = _mm512_maskz_loadu_ps(
                    lanes, scales + static_cast<std::size_t>(r + i) * blocks + first);
                // The 128-fold sum is taken off while both are still integers, so it cancels
                // without rounding; a block's own scale and that of x apply after that. Scales are
                // stored `blocks` to a row.
                acc[i] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_sub_epi32(sums[i], shift)),
                                         _mm512_mul_ps(ws, xs), acc[i]);
            }
        }
#pragma GCC unroll 8
        // The lanes of acc are separate partial sums over all groups and are added together once
        // per row. y is read when accumulating, otherwise its old contents are replaced.
        for (int i = 0; i < R; ++i) {
            const float dot = _mm512_reduce_add_ps(acc[i]);
            y[r + i] = accumulate ? y[r + i] + dot : dot;
        }
    }
};

// 32 bytes widened to 16-bit integers.
__m512i widenedBytes(const std::int8_t *p)
{
    return _mm512_cvtepi8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
}

// 8-bit rows against 16-bit integers: exact integer sums, carried into float
// every 64 steps of 64 columns, before a lane (four products of at most
// 127 * 32,767 a step) could overflow.
template<int R>
void dotRowsInt8(const std::int16_t *x, int cols, const std::int8_t *q, const float *scales,
                 float xScale, int r, float *y)
{
    // 64 steps of four products reach at most 256 * 127 * 32,767 = 1,065,320,704 in a lane, about
    // half of what 32 bits hold.
    constexpr int carryEvery = 64;
    __m512i acc[R];
    __m512 total[R];
    const std::int8_t *rows[R];
#pragma GCC unroll 8
    for (int i = 0; i < R; ++i) {
        acc[i] = _mm512_setzero_si512();
        total[i] = _mm512_setzero_ps();
        rows[i] = q + static_cast<std::size_t>(r + i) * cols;
    }
    const auto carry = [&] {
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            // Sums are exact up to this conversion; beyond 24 bits the float rounds.
            total[i] = _mm512_add_ps(total[i], _mm512_cvtepi32_ps(acc[i]));
            acc[i] = _mm512_setzero_si512();
        }
    };
    int c = 0, steps = 0;
    for (; c + 64 <= cols; c += 64) {
        const __m512i x0 = _mm512_loadu_si512(x + c), x1 = _mm512_loadu_si512(x + c + 32);
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            prefetchAhead(rows[i] + c);
            acc[i] = _mm512_dpwssd_epi32(acc[i], widenedBytes(rows[i] + c), x0);
            acc[i] = _mm512_dpwssd_epi32(acc[i], widenedBytes(rows[i] + c + 32), x1);
        }
        if (++steps == carryEvery) {
            steps = 0;
            carry();
        }
    }
    // At most 63 columns remain, hence at most two passes, which add no more to a lane than one
    // full step. As at most 63 steps are waiting to be carried, this stays within the same bound
    // and needs no carry of its own.
    for (; c < cols; c += 32) {
        const int valid = cols - c < 32 ? cols - c : 32;
        // A shift by 32 would be undefined for a 32-bit mask, so the full case is separate. The
        // mask covers both x and the weights, so neither is read past cols.
        const __mmask32 mask = valid == 32 ? ~__mmask32(0) : (__mmask32(1) << valid) - 1;
        const __m512i xv = _mm512_maskz_loadu_epi16(mask, x + c);
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i)
            acc[i] = _mm512_dpwssd_epi32(
                acc[i], _mm512_cvtepi8_epi16(_mm256_maskz_loadu_epi8(mask, rows[i] + c)), xv);
    }
    carry();
#pragma GCC unroll 8
    for (int i = 0; i < R; ++i)
        y[r + i] = scales[r + i] * xScale * _mm512_reduce_add_ps(total[i]);
}

// Writes y[rowBegin] up to y[rowEnd - 1], replacing what was there. The unnamed float array
// belongs to the shared signature of the table and is not used here.
void matvecInt8Vnni(const std::int16_t *x, const float *, int cols, const std::int8_t *q,
                    const float *scales, float xScale, int rowBegin, int rowEnd, float *y)
{
    for (int r = rowBegin; r < rowEnd; ++r) // one stream: see matvecBlocksBy
        dotRowsInt8<1>(x, cols, q, scales, xScale, r, y);
}

// Rows of digits against 16-bit integers, two groups a step: their 32 bytes
// shifted and masked to 16 columns of each group, widened, against the
// matching halves of x. The 32-bit lanes carry into 64-bit sums every 1,024
// columns (at most 32 pair sums of 2 * 15 * 32,767 between), so each row's
// sum is exact. An odd last group goes alone in the lower half.
struct DigitRows
{
    // Gives the R rows' plain integer sums. Scales and shift are not applied here; they go to
    // matvecDigitsBy, which is handed this struct.
    template<int Bits, int R>
    static void run(const std::int16_t *x, int groups, const std::uint8_t *digits, int r,
                    long long *sums)
    {
        // With Bits = 4 a byte holds 2 digits, a group 32 columns, and a carry follows every 16
        // steps of two groups: 16 * 64 = 1,024 columns. Bits must divide 8 for digits to fill a
        // byte evenly.
        constexpr int perByte = 8 / Bits, columns = 16 * perByte, carryEvery = 512 / columns;
        const __m256i mask = _mm256_set1_epi8(static_cast<char>((1 << Bits) - 1));
        const std::size_t rowBytes = static_cast<std::size_t>(groups) * digitGroupBytes;
        __m512i acc[R], total[R];
        const std::uint8_t *rows[R];
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            acc[i] = total[i] = _mm512_setzero_si512();
            rows[i] = digits + static_cast<std::size_t>(r + i) * rowBytes;
        }
        const auto carry = [&] {
#pragma GCC unroll 8
            for (int i = 0; i < R; ++i) {
                // The halves are sign-extended and added into the same eight lanes. Which lane a
                // value lands in does not matter, because the lanes are summed at the end.
                total[i] = _mm512_add_epi64(total[i],
                                            _mm512_cvtepi32_epi64(_mm512_castsi512_si256(acc[i])));
                total[i] = _mm512_add_epi64(
                    total[i], _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(acc[i], 1)));
                acc[i] = _mm512_setzero_si512();
            }
        };
        const auto step = [&](int g, bool pair) {
            __m256i bytes[R];
#pragma GCC unroll 8
            for (int i = 0; i < R; ++i) {
                const std::uint8_t *at = rows[i] + static_cast<std::size_t>(g) * digitGroupBytes;
                if (g % 4 == 0)
                    prefetchAhead(at);
                // The last odd group loads its 16 bytes alone, so the row is not overrun, and the
                // zero-extending cast makes the upper half defined. Its partner in x is zero as
                // well.
                bytes[i] = pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at))
                                : _mm256_zextsi128_si256(
                                      _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)));
            }
            const std::int16_t *xg = x + static_cast<std::size_t>(g) * columns;
#pragma GCC unroll 4
            for (int j = 0; j < perByte; ++j) {
                const __m256i low =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(xg + 16 * j));
                const __m256i high = pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(
                                                xg + columns + 16 * j))
                                          : _mm256_setzero_si256();
                const __m512i xv = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
#pragma GCC unroll 8
                for (int i = 0; i < R; ++i) {
                    // The shift works on 16-bit words, so bits of the upper byte slide into the
                    // lower one and the mask has to remove them. With 4-bit digits, 0xa7b4 >> 4 is
                    // 0x0a7b, and masking leaves 0x0a0b: the second digit of both bytes.
                    const __m256i d = _mm256_and_si256(_mm256_srli_epi16(bytes[i], j * Bits), mask);
                    acc[i] = _mm512_dpwssd_epi32(acc[i], _mm512_cvtepu8_epi16(d), xv);
                }
            }
        };
        int g = 0, since = 0;
        for (; g + 2 <= groups; g += 2) {
            step(g, true);
            if (++since == carryEvery) {
                since = 0;
                carry();
            }
        }
        if (g < groups)
            step(g, false);
        carry();
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i)
            sums[i] = _mm512_reduce_add_epi64(total[i]);
    }
};

// bits is known at run time while DigitRows::run takes it as a template argument; matvecDigitsBy
// stands between the two.
void matvecDigitsVnni(const std::int16_t *x, int groups, int bits, const std::uint8_t *digits,
                      const float *scales, float xScale, float shift, int rowBegin, int rowEnd,
                      float *y, bool accumulate)
{
    KernelBody::matvecDigitsBy<DigitRows>(x, groups, bits, digits, scales, xScale, shift, rowBegin,
                                          rowEnd, y, accumulate);
}

void matvecBlocksVnni(const std::int8_t *xq, const float *xScales, int n, int blocks,
                      const std::int8_t *q, const float *scales, int rowBegin, int rowEnd, float *y,
                      int ldy, bool accumulate)
{
    KernelBody::matvecBlocksBy<BlockRows>(xq, xScales, n, blocks, q, scales, rowBegin, rowEnd, y,
                                          ldy, accumulate);
}

// A unit of a 6-bit row (sixBitLevel) as its 64 levels + 32, in the order
// of the 8-bit rows.
__m512i unpackSixBit(const std::uint8_t *unit)
{
    // The first 32 bytes hold the low four bits of all 64 levels, the last 16 bytes their upper
    // two. Level n takes its nibble from byte n % 32 and its pair from byte 32 + n % 16, shifted
    // by 2 * (n / 16). For n = 37 these are the high nibble of byte 5 and bits 4 and 5 of byte 37;
    // nibble 9 and pair 2 give 2 * 16 + 9 = 41, the level 9.
    const __m512i low =
        _mm512_broadcast_i64x4(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(unit)));
    const __m512i high =
        _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(unit + 32)));
    const __m512i nibbles = _mm512_and_si512(
        _mm512_srlv_epi64(low, _mm512_setr_epi64(0, 0, 0, 0, 4, 4, 4, 4)), _mm512_set1_epi8(0x0f));
    // The 64-bit shifts drag in bits of neighbouring bytes, so masking comes after them. A masked
    // pair is at most 3, so moving it up by four stays inside its byte.
    const __m512i pairs = _mm512_and_si512(
        _mm512_srlv_epi64(high, _mm512_setr_epi64(0, 0, 2, 2, 4, 4, 6, 6)), _mm512_set1_epi8(3));
    return _mm512_or_si512(nibbles, _mm512_slli_epi64(pairs, 4));
}

// 6-bit rows against x's 8-bit blocks, one unit per vpdpbusd: a step of a
// group of 16 blocks, or two steps of a group of 8 whose halves are then
// added. The levels go in as the unsigned level + 32 and 32 times each
// block's sum of x comes off again.
struct SixBitGroups
{
    template<int R, bool Half>
    static void group(const std::int8_t *x, const float *xScales, int blocks,
                      const std::uint8_t *const *rows, const float *scales, int r, int first,
                      __m512 *acc)
    {
        constexpr int size = Half ? blockGroup / 2 : blockGroup;
        constexpr int units = size * blockSize / sixBitUnit;
        const std::size_t values = static_cast<std::size_t>(first) * blockSize;
        // Turns a position counted in values into packed bytes by way of whole units, so a group
        // has to start on a unit boundary.
        const std::size_t bytes = values / sixBitUnit * sixBitUnitBytes;
        const __m512i offset = _mm512_set1_epi8(sixBitOffset);
        __m512i sums[R], shift = _mm512_setzero_si512();
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i)
            sums[i] = _mm512_setzero_si512();
#pragma GCC unroll 8
        for (int u = 0; u < units; ++u) {
            const __m512i xv =
                _mm512_loadu_si512(x + values + static_cast<std::size_t>(u) * sixBitUnit);
            // The levels need no flip, being unsigned once unpacked. As in BlockRows, the offset's
            // share comes from x alone and is gathered once for all R rows.
            shift = _mm512_dpbusd_epi32(shift, offset, xv);
#pragma GCC unroll 8
            for (int i = 0; i < R; ++i) {
                const std::uint8_t *unit =
                    rows[i] + bytes + static_cast<std::size_t>(u) * sixBitUnitBytes;
                prefetchAhead(unit);
                sums[i] = _mm512_dpbusd_epi32(sums[i], unpackSixBit(unit), xv);
            }
        }
        const auto lanes = static_cast<__mmask16>((1u << size) - 1);
        const __m512 xs = _mm512_maskz_loadu_ps(lanes, xScales + first);
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            __m512i dots = _mm512_sub_epi32(sums[i], shift);
            // A step of 8 blocks is 32 bytes, so a unit carries two steps and each block has a
            // partial sum in lane b and in lane b + 8. They are added into the lower half and the
            // upper half is cleared.
            if constexpr (Half) // lanes 8-15 hold the same blocks as 0-7
                dots = _mm512_inserti64x4(_mm512_setzero_si512(),
                                          _mm256_add_epi32(_mm512_castsi512_si256(dots),
                                                           _mm512_extracti64x4_epi64(dots, 1)),
                                          0);
            // With Half the mask keeps the load to eight scales, so those of a following group or
            // row do not enter.
            const __m512 ws = _mm512_maskz_loadu_ps(
                lanes, scales + static_cast<std::size_t>(r + i) * blocks + first);
            acc[i] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(dots), _mm512_mul_ps(ws, xs), acc[i]);
        }
    }
};

void matvecSixBitVnni(const std::int8_t *xq, const float *xScales, int n, int blocks,
                      const std::uint8_t *q, const float *scales, int rowBegin, int rowEnd,
                      float *y, int ldy, bool accumulate)
{
    KernelBody::matvecBlocksBy<KernelBody::SixBitRows<Avx512, SixBitGroups>>(
        xq, xScales, n, blocks, q, scales, rowBegin, rowEnd, y, ldy, accumulate);
}

} // namespace
} // namespace Whisper

#pragma GCC pop_options

namespace Whisper {

// The table is built on the first call and shared from then on; initialising a local static is
// thread-safe in C++. This function lies outside both target regions, and the VNNI kernels are
// entered through the pointers it picks.
const Kernels &avx512Kernels()
{
    static const Kernels table = [] {
        Kernels k = KernelBody::Body<Avx512>::table(Isa::avx512);
        // The replacement has to produce the layout of the pack it displaces, 32 rows to a panel,
        // so the AVX2 packPanels with its 16 would not do.
        k.packPanels = &packPanelsAvx512;
        // Without VNNI, the AVX2 forms of the 8-bit and 6-bit products.
        const bool vnni = __builtin_cpu_supports("avx512vnni") &&
                          __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
        // All three features are required together, since the region of these kernels enables them
        // together: 512-bit byte and word operations need BW, and the 256-bit masked byte load in
        // dotRowsInt8 needs VL as well. The AVX2 forms can stand in because they take the same
        // arguments and the same row layout.
        k.matvecBlocks = vnni ? &matvecBlocksVnni : avx2Kernels().matvecBlocks;
        k.matvecInt8 = vnni ? &matvecInt8Vnni : avx2Kernels().matvecInt8;
        k.matvecDigits = vnni ? &matvecDigitsVnni : avx2Kernels().matvecDigits;
        k.matvecSixBit = vnni ? &matvecSixBitVnni : avx2Kernels().matvecSixBit;
        return k;
    }();
    return table;
}

} // namespace Whisper
