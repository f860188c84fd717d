// The kernels for AVX2 with FMA and F16C; only called after the CPU was
// checked for them.
#include "Transcription/Whisper/WhisperKernels.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>

// The engine's hot loops: optimised in every build, so that debug and
// sanitizer builds run the real-size products of the tests in seconds.
#pragma GCC optimize("O2")

#pragma GCC push_options
#pragma GCC target("avx2,fma,f16c")

namespace Whisper {
namespace {

struct Avx2
{
    using V = __m256;
    static constexpr int width = 8;
    static constexpr int panelVectors = 2;
    static constexpr int microRows = 6;
    // Each pass adds into the output tile, which the caches then hold
    // beside the panels: deeper passes (12 KiB of F16 panel) reload it less
    // often, which paid most where threads share L3.
    static constexpr int passDepth = 384;

    static __m256i mask(int valid)
    {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(valid),
                                  _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static V zero() { return _mm256_setzero_ps(); }
    static V broadcast(float f) { return _mm256_set1_ps(f); }
    static V load(const float *p) { return _mm256_loadu_ps(p); }
    static void store(float *p, V v) { _mm256_storeu_ps(p, v); }
    static V loadPartial(const float *p, int valid) { return _mm256_maskload_ps(p, mask(valid)); }
    static void storePartial(float *p, V v, int valid) { _mm256_maskstore_ps(p, mask(valid), v); }
    static V loadHalf(const std::uint16_t *p)
    {
        return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    }
    static void storeHalf(std::uint16_t *p, V v)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p),
                         _mm256_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT));
    }
    static V loadInt8(const std::int8_t *p)
    {
        return _mm256_cvtepi32_ps(
            _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))));
    }
    static V fmadd(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
    static V add(V a, V b) { return _mm256_add_ps(a, b); }
    static V sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V div(V a, V b) { return _mm256_div_ps(a, b); }
    static V max(V a, V b) { return _mm256_max_ps(a, b); }
    static V min(V a, V b) { return _mm256_min_ps(a, b); }
    static V round(V v)
    {
        return _mm256_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
    static V pow2(V n)
    {
        const __m256i bits = _mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127));
        return _mm256_castsi256_ps(_mm256_slli_epi32(bits, 23));
    }
    static float sumLanes(V v)
    {
        __m128 s = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
        s = _mm_add_ps(s, _mm_movehl_ps(s, s));
        return _mm_cvtss_f32(_mm_add_ss(s, _mm_shuffle_ps(s, s, 1)));
    }
    static float maxLanes(V v)
    {
        __m128 s = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
        s = _mm_max_ps(s, _mm_movehl_ps(s, s));
        return _mm_cvtss_f32(_mm_max_ss(s, _mm_shuffle_ps(s, s, 1)));
    }
};

} // namespace
} // namespace Whisper

#include "Transcription/Whisper/WhisperKernelBody.h"

namespace Whisper {
namespace {

// 8-bit rows against 16-bit integers by integer multiply-adds: exact sums,
// carried into float every 1,024 columns, before a lane could overflow
// (64 pair sums of at most 2 * 127 * 32,767 each). A cache line of each row
// a step, asked for ahead as the other kernels do.
template<int R>
void dotRowsInt8(const std::int16_t *x, int cols, const std::int8_t *q, const float *scales,
                 float xScale, int r, float *y)
{
    constexpr int carryEvery = 16;
    __m256i acc[R];
    __m256 total[R];
    const std::int8_t *rows[R];
#pragma GCC unroll 8
    for (int i = 0; i < R; ++i) {
        acc[i] = _mm256_setzero_si256();
        total[i] = _mm256_setzero_ps();
        rows[i] = q + static_cast<std::size_t>(r + i) * cols;
    }
    const auto step = [&](int c) {
        const __m256i xv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(x + c));
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            const __m256i wv = _mm256_cvtepi8_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[i] + c)));
            acc[i] = _mm256_add_epi32(acc[i], _mm256_madd_epi16(wv, xv));
        }
    };
    const auto carry = [&] {
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            total[i] = _mm256_add_ps(total[i], _mm256_cvtepi32_ps(acc[i]));
            acc[i] = _mm256_setzero_si256();
        }
    };
    int c = 0, lines = 0;
    for (; c + 64 <= cols; c += 64) {
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i)
            prefetchAhead(rows[i] + c);
        step(c);
        step(c + 16);
        step(c + 32);
        step(c + 48);
        if (++lines == carryEvery) {
            lines = 0;
            carry();
        }
    }
    for (; c + 16 <= cols; c += 16)
        step(c);
    carry();
    long tail[R] = {};
    for (; c < cols; ++c)
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i)
            tail[i] += static_cast<long>(rows[i][c]) * x[c];
#pragma GCC unroll 8
    for (int i = 0; i < R; ++i)
        y[r + i] =
            scales[r + i] * xScale * (Avx2::sumLanes(total[i]) + static_cast<float>(tail[i]));
}

void matvecInt8(const std::int16_t *x, const float *, int cols, const std::int8_t *q,
                const float *scales, float xScale, int rowBegin, int rowEnd, float *y)
{
    for (int r = rowBegin; r < rowEnd; ++r) // one stream: see matvecBlocksBy
        dotRowsInt8<1>(x, cols, q, scales, xScale, r, y);
}

// Rows of digits against 16-bit integers: a group's 16 bytes shifted and
// masked to 16 columns at a time, widened and multiplied in pairs. The
// 32-bit lanes carry into 64-bit sums every 1,024 columns, before one could
// overflow (at most 64 pair sums of 2 * 15 * 32,767), so each row's sum is
// exact.
struct DigitRows
{
    template<int Bits, int R>
    static void run(const std::int16_t *x, int groups, const std::uint8_t *digits, int r,
                    long long *sums)
    {
        constexpr int perByte = 8 / Bits, columns = 16 * perByte, carryEvery = 1024 / columns;
        const __m128i mask = _mm_set1_epi8(static_cast<char>((1 << Bits) - 1));
        const std::size_t rowBytes = static_cast<std::size_t>(groups) * digitGroupBytes;
        __m256i acc[R], total[R];
        const std::uint8_t *rows[R];
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            acc[i] = total[i] = _mm256_setzero_si256();
            rows[i] = digits + static_cast<std::size_t>(r + i) * rowBytes;
        }
        const auto carry = [&] {
#pragma GCC unroll 8
            for (int i = 0; i < R; ++i) {
                total[i] = _mm256_add_epi64(total[i],
                                            _mm256_cvtepi32_epi64(_mm256_castsi256_si128(acc[i])));
                total[i] = _mm256_add_epi64(
                    total[i], _mm256_cvtepi32_epi64(_mm256_extracti128_si256(acc[i], 1)));
                acc[i] = _mm256_setzero_si256();
            }
        };
        int since = 0;
        for (int g = 0; g < groups; ++g) {
            __m128i bytes[R];
#pragma GCC unroll 8
            for (int i = 0; i < R; ++i) {
                const std::uint8_t *at = rows[i] + static_cast<std::size_t>(g) * digitGroupBytes;
                if (g % 4 == 0)
                    prefetchAhead(at);
                bytes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            }
#pragma GCC unroll 4
            for (int j = 0; j < perByte; ++j) {
                const __m256i xv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(
                    x + static_cast<std::size_t>(g) * columns + 16 * j));
#pragma GCC unroll 8
                for (int i = 0; i < R; ++i) {
                    const __m128i d = _mm_and_si128(_mm_srli_epi16(bytes[i], j * Bits), mask);
                    acc[i] =
                        _mm256_add_epi32(acc[i], _mm256_madd_epi16(_mm256_cvtepu8_epi16(d), xv));
                }
            }
            if (++since == carryEvery) {
                since = 0;
                carry();
            }
        }
        carry();
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            alignas(32) long long lanes[4];
            _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), total[i]);
            sums[i] = lanes[0] + lanes[1] + lanes[2] + lanes[3];
        }
    }
};

void matvecDigits(const std::int16_t *x, int groups, int bits, const std::uint8_t *digits,
                  const float *scales, float xScale, float shift, int rowBegin, int rowEnd,
                  float *y, bool accumulate)
{
    KernelBody::matvecDigitsBy<DigitRows>(x, groups, bits, digits, scales, xScale, shift, rowBegin,
                                          rowEnd, y, accumulate);
}

// Four values of each of eight blocks of x against the same of a row: |x|
// times w with the sign of x, in pairs to 16 bits (at most 2 * 127 * 127, no
// saturation), then to one 32-bit sum per block.
__m256i blockDots(__m256i absX, __m256i x, __m256i w)
{
    return _mm256_madd_epi16(_mm256_maddubs_epi16(absX, _mm256_sign_epi8(w, x)),
                             _mm256_set1_epi16(1));
}

// Rows of blocks against x in the interleaved groups of blockValueIndex:
// each 32-bit lane gathers the sum of one block, eight blocks per vector.
// A full group of 16 blocks is 64 bytes a step, read without masks; the
// last group of a row may be shorter.
struct BlockRows
{
    template<int R>
    static void run(const std::int8_t *x, const float *xScales, int blocks, const std::int8_t *q,
                    const float *scales, int r, float *y, bool accumulate)
    {
        const std::size_t stride = static_cast<std::size_t>(blocks) * blockSize;
        const std::int8_t *rows[R];
        __m256 acc[R];
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            rows[i] = q + static_cast<std::size_t>(r + i) * stride;
            acc[i] = _mm256_setzero_ps();
        }
        for (int first = 0; first < blocks; first += blockGroup) {
            const int size = blocks - first < blockGroup ? blocks - first : blockGroup;
            if (size == blockGroup)
                group<R, true>(x, xScales, blocks, rows, scales, r, first, size, acc);
            else
                group<R, false>(x, xScales, blocks, rows, scales, r, first, size, acc);
        }
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            const float dot = Avx2::sumLanes(acc[i]);
            y[r + i] = accumulate ? y[r + i] + dot : dot;
        }
    }

    template<int R, bool Full>
    static void group(const std::int8_t *x, const float *xScales, int blocks,
                      const std::int8_t *const *rows, const float *scales, int r, int first,
                      int size, __m256 *acc)
    {
        const auto words = [](const std::int8_t *p) { return reinterpret_cast<const int *>(p); };
        const __m256i low = Avx2::mask(size), high = Avx2::mask(size - 8);
        const auto load = [&](const std::int8_t *p, int half) {
            if constexpr (Full)
                return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p) + half);
            else
                return _mm256_maskload_epi32(words(p) + 8 * half, half ? high : low);
        };
        const std::size_t offset = static_cast<std::size_t>(first) * blockSize;
        __m256i sums[R][2];
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i)
            sums[i][0] = sums[i][1] = _mm256_setzero_si256();
#pragma GCC unroll 8
        for (int step = 0; step < blockSize / 4; ++step) {
            const std::size_t at = offset + static_cast<std::size_t>(4 * size * step);
            const __m256i x0 = load(x + at, 0), x1 = load(x + at, 1);
            const __m256i abs0 = _mm256_sign_epi8(x0, x0), abs1 = _mm256_sign_epi8(x1, x1);
#pragma GCC unroll 8
            for (int i = 0; i < R; ++i) {
                prefetchAhead(rows[i] + at);
                sums[i][0] =
                    _mm256_add_epi32(sums[i][0], blockDots(abs0, x0, load(rows[i] + at, 0)));
                sums[i][1] =
                    _mm256_add_epi32(sums[i][1], blockDots(abs1, x1, load(rows[i] + at, 1)));
            }
        }
        const __m256 xs0 = _mm256_maskload_ps(xScales + first, low);
        const __m256 xs1 = _mm256_maskload_ps(xScales + first + 8, high);
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            const float *ws = scales + static_cast<std::size_t>(r + i) * blocks + first;
            acc[i] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(sums[i][0]),
                                     _mm256_mul_ps(_mm256_maskload_ps(ws, low), xs0), acc[i]);
            acc[i] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(sums[i][1]),
                                     _mm256_mul_ps(_mm256_maskload_ps(ws + 8, high), xs1), acc[i]);
        }
    }
};

void matvecBlocks(const std::int8_t *xq, const float *xScales, int n, int blocks,
                  const std::int8_t *q, const float *scales, int rowBegin, int rowEnd, float *y,
                  int ldy, bool accumulate)
{
    KernelBody::matvecBlocksBy<BlockRows>(xq, xScales, n, blocks, q, scales, rowBegin, rowEnd, y,
                                          ldy, accumulate);
}

// A unit of a 6-bit row (sixBitLevel) as its 64 levels + 32, two halves of
// 32 bytes in the order of the 8-bit rows.
void unpackSixBit(const std::uint8_t *unit, __m256i &half0, __m256i &half1)
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(unit));
    const __m256i high =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(unit + 32)));
    const __m256i nibble = _mm256_set1_epi8(0x0f), pair = _mm256_set1_epi8(0x03);
    const auto highBits = [&](long long first, long long second) {
        const __m256i shifts = _mm256_setr_epi64x(first, first, second, second);
        return _mm256_slli_epi16(_mm256_and_si256(_mm256_srlv_epi64(high, shifts), pair), 4);
    };
    half0 = _mm256_or_si256(_mm256_and_si256(low, nibble), highBits(0, 2));
    half1 = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(low, 4), nibble), highBits(4, 6));
}

// Four unsigned bytes of each of eight blocks times the same of x, to one
// 32-bit sum per block (pairs at most 2 * 63 * 127: no saturation).
__m256i unsignedBlockDots(__m256i levels, __m256i x)
{
    return _mm256_madd_epi16(_mm256_maddubs_epi16(levels, x), _mm256_set1_epi16(1));
}

// 6-bit rows against x's 8-bit blocks: a unit is one step of a group of 16
// blocks, or two steps of a group of 8, whose lanes hold the same blocks.
// The levels go in as level + 32 and 32 times each block's sum of x comes
// off again.
struct SixBitGroups
{
    // A group of 16 blocks: each half of a unit its own eight; of 8 (`Half`):
    // both halves the same eight.
    template<int R, bool Half>
    static void group(const std::int8_t *x, const float *xScales, int blocks,
                      const std::uint8_t *const *rows, const float *scales, int r, int first,
                      __m256 *acc)
    {
        constexpr int Halves = Half ? 1 : 2;
        constexpr int units = Halves * blockGroup / 2 * blockSize / sixBitUnit;
        const std::size_t values = static_cast<std::size_t>(first) * blockSize;
        const std::size_t bytes = values / sixBitUnit * sixBitUnitBytes;
        const __m256i ones = _mm256_set1_epi8(1);
        __m256i sums[R][2], shift[2];
        shift[0] = shift[1] = _mm256_setzero_si256();
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i)
            sums[i][0] = sums[i][1] = _mm256_setzero_si256();
#pragma GCC unroll 8
        for (int u = 0; u < units; ++u) {
            const std::int8_t *xu = x + values + static_cast<std::size_t>(u) * sixBitUnit;
            const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(xu));
            const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(xu + 32));
            shift[0] = _mm256_add_epi32(shift[0], unsignedBlockDots(ones, x0));
            shift[Halves - 1] = _mm256_add_epi32(shift[Halves - 1], unsignedBlockDots(ones, x1));
#pragma GCC unroll 8
            for (int i = 0; i < R; ++i) {
                const std::uint8_t *unit =
                    rows[i] + bytes + static_cast<std::size_t>(u) * sixBitUnitBytes;
                prefetchAhead(unit);
                __m256i w0, w1;
                unpackSixBit(unit, w0, w1);
                sums[i][0] = _mm256_add_epi32(sums[i][0], unsignedBlockDots(w0, x0));
                sums[i][Halves - 1] =
                    _mm256_add_epi32(sums[i][Halves - 1], unsignedBlockDots(w1, x1));
            }
        }
#pragma GCC unroll 2
        for (int h = 0; h < Halves; ++h) {
            const __m256 xs = _mm256_loadu_ps(xScales + first + 8 * h);
            const __m256i offsets = _mm256_slli_epi32(shift[h], 5); // times sixBitOffset
#pragma GCC unroll 8
            for (int i = 0; i < R; ++i) {
                const float *ws = scales + static_cast<std::size_t>(r + i) * blocks + first + 8 * h;
                acc[i] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(sums[i][h], offsets)),
                                         _mm256_mul_ps(_mm256_loadu_ps(ws), xs), acc[i]);
            }
        }
    }
};
static_assert(sixBitOffset == 1 << 5);

// An 8 x 8 block: row i of the result is column i of the input.
void transpose8(__m256 (&r)[8])
{
    __m256 t[8], s[8];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_ps(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_ps(r[2 * i], r[2 * i + 1]);
    }
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        s[4 * h] = _mm256_shuffle_ps(t[4 * h], t[4 * h + 2], 0x44);
        s[4 * h + 1] = _mm256_shuffle_ps(t[4 * h], t[4 * h + 2], 0xee);
        s[4 * h + 2] = _mm256_shuffle_ps(t[4 * h + 1], t[4 * h + 3], 0x44);
        s[4 * h + 3] = _mm256_shuffle_ps(t[4 * h + 1], t[4 * h + 3], 0xee);
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        r[i] = _mm256_permute2f128_ps(s[i], s[4 + i], 0x20);
        r[4 + i] = _mm256_permute2f128_ps(s[i], s[4 + i], 0x31);
    }
}

// The panels of KernelBody's pack, 8 x 8 blocks transposed in registers, so
// that each store writes eight values of a column, not one:
// `load(row, c, valid)` gives the first `valid` values of a row from column c.
template<class Load>
void packBlocks(int rows, int cols, int first, int end, float *dst, Load load)
{
    constexpr int nr = Avx2::width * Avx2::panelVectors;
    for (int p = first; p < end; ++p) {
        float *panel = dst + static_cast<std::size_t>(p - first) * cols * nr;
        for (int c = 0; c < cols; c += 8) {
            const int valid = cols - c < 8 ? cols - c : 8;
#pragma GCC unroll 2
            for (int r0 = 0; r0 < nr; r0 += 8) {
                __m256 block[8];
#pragma GCC unroll 8
                for (int i = 0; i < 8; ++i) {
                    const int row = p * nr + r0 + i;
                    block[i] = row < rows ? load(row, c, valid) : _mm256_setzero_ps();
                }
                transpose8(block);
#pragma GCC unroll 8
                for (int q = 0; q < 8; ++q)
                    if (q < valid)
                        _mm256_storeu_ps(panel + static_cast<std::size_t>(c + q) * nr + r0,
                                         block[q]);
            }
        }
    }
}

// An 8 x 8 block of 16-bit values: row i of the result is column i of the
// input.
void transpose8(__m128i (&r)[8])
{
    __m128i t[8], s[8];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
    }
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h)
#pragma GCC unroll 2
        for (int j = 0; j < 2; ++j) {
            s[4 * h + 2 * j] = _mm_unpacklo_epi32(t[4 * h + j], t[4 * h + 2 + j]);
            s[4 * h + 2 * j + 1] = _mm_unpackhi_epi32(t[4 * h + j], t[4 * h + 2 + j]);
        }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        r[2 * i] = _mm_unpacklo_epi64(s[i], s[4 + i]);
        r[2 * i + 1] = _mm_unpackhi_epi64(s[i], s[4 + i]);
    }
}

// KernelBody's F16 panels, whole 8 x 8 blocks transposed in registers, the
// last columns of a row one at a time.
void packHalfPanels(const std::uint16_t *w, int rows, int cols, int first, int end,
                    std::uint16_t *dst)
{
    constexpr int nr = Avx2::width * Avx2::panelVectors;
    const int whole = cols / 8 * 8;
    for (int p = first; p < end; ++p) {
        std::uint16_t *panel = dst + static_cast<std::size_t>(p - first) * cols * nr;
        for (int r0 = 0; r0 < nr; r0 += 8) {
            const std::uint16_t *lines[8];
            for (int i = 0; i < 8; ++i) {
                const int row = p * nr + r0 + i;
                lines[i] = row < rows ? w + static_cast<std::size_t>(row) * cols : nullptr;
            }
            for (int c = 0; c < whole; c += 8) {
                __m128i block[8];
#pragma GCC unroll 8
                for (int i = 0; i < 8; ++i)
                    block[i] =
                        lines[i] ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(lines[i] + c))
                                 : _mm_setzero_si128();
                transpose8(block);
#pragma GCC unroll 8
                for (int q = 0; q < 8; ++q)
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(
                                         panel + static_cast<std::size_t>(c + q) * nr + r0),
                                     block[q]);
            }
            for (int c = whole; c < cols; ++c)
                for (int i = 0; i < 8; ++i)
                    panel[static_cast<std::size_t>(c) * nr + r0 + i] = lines[i] ? lines[i][c] : 0;
        }
    }
}

void packPanels(const float *src, int ld, int rows, int cols, int first, int end, float *dst)
{
    packBlocks(rows, cols, first, end, dst, [&](int row, int c, int valid) {
        const float *p = src + static_cast<std::ptrdiff_t>(row) * ld + c;
        return valid == 8 ? Avx2::load(p) : Avx2::loadPartial(p, valid);
    });
}

void matvecSixBit(const std::int8_t *xq, const float *xScales, int n, int blocks,
                  const std::uint8_t *q, const float *scales, int rowBegin, int rowEnd, float *y,
                  int ldy, bool accumulate)
{
    KernelBody::matvecBlocksBy<KernelBody::SixBitRows<Avx2, SixBitGroups>>(
        xq, xScales, n, blocks, q, scales, rowBegin, rowEnd, y, ldy, accumulate);
}

} // namespace
} // namespace Whisper

#pragma GCC pop_options

namespace Whisper {

const Kernels &avx2Kernels()
{
    static const Kernels table = [] {
        Kernels k = KernelBody::Body<Avx2>::table(Isa::avx2);
        k.packHalfPanels = &packHalfPanels;
        k.packPanels = &packPanels;
        k.matvecInt8 = &matvecInt8;
        k.matvecDigits = &matvecDigits;
        k.matvecBlocks = &matvecBlocks;
        k.matvecSixBit = &matvecSixBit;
        return k;
    }();
    return table;
}

} // namespace Whisper
