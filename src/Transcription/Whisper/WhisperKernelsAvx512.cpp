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

struct Avx512
{
    using V = __m512;
    static constexpr int width = 16;
    static constexpr int panelVectors = 2;
    static constexpr int microRows = 12;

    static __mmask16 mask(int valid)
    {
        return valid >= 16 ? __mmask16(0xffff)
                           : static_cast<__mmask16>((1u << (valid > 0 ? valid : 0)) - 1u);
    }
    static V zero() { return _mm512_setzero_ps(); }
    static V broadcast(float f) { return _mm512_set1_ps(f); }
    static V load(const float *p) { return _mm512_loadu_ps(p); }
    static void store(float *p, V v) { _mm512_storeu_ps(p, v); }
    static V loadPartial(const float *p, int valid)
    {
        return _mm512_maskz_loadu_ps(mask(valid), p);
    }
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
        return _mm512_roundscale_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
    static V pow2(V n)
    {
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
    for (int i = 0; i < 8; ++i) {
        t[2 * i] = _mm512_unpacklo_ps(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm512_unpackhi_ps(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 4; ++i) {
        r[4 * i] = _mm512_shuffle_ps(t[4 * i], t[4 * i + 2], _MM_SHUFFLE(1, 0, 1, 0));
        r[4 * i + 1] = _mm512_shuffle_ps(t[4 * i], t[4 * i + 2], _MM_SHUFFLE(3, 2, 3, 2));
        r[4 * i + 2] = _mm512_shuffle_ps(t[4 * i + 1], t[4 * i + 3], _MM_SHUFFLE(1, 0, 1, 0));
        r[4 * i + 3] = _mm512_shuffle_ps(t[4 * i + 1], t[4 * i + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 4; ++i) {
            t[8 * h + i] = _mm512_shuffle_f32x4(r[8 * h + i], r[8 * h + 4 + i], 0x88);
            t[8 * h + 4 + i] = _mm512_shuffle_f32x4(r[8 * h + i], r[8 * h + 4 + i], 0xdd);
        }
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
        float *panel = dst + static_cast<std::size_t>(p - first) * cols * nr;
        for (int c = 0; c < cols; c += 16) {
            const int valid = cols - c < 16 ? cols - c : 16;
            for (int r0 = 0; r0 < nr; r0 += 16) {
                __m512 block[16];
                for (int i = 0; i < 16; ++i) {
                    const int row = p * nr + r0 + i;
                    block[i] = row < rows ? load(row, c, valid) : _mm512_setzero_ps();
                }
                transpose16(block);
                for (int q = 0; q < valid; ++q)
                    _mm512_storeu_ps(panel + static_cast<std::size_t>(c + q) * nr + r0, block[q]);
            }
        }
    }
}

void packHalfPanelsAvx512(const std::uint16_t *w, int rows, int cols, int first, int end,
                          float *dst)
{
    packBlocks(rows, cols, first, end, dst, [&](int row, int c, int valid) {
        const std::uint16_t *p = w + static_cast<std::size_t>(row) * cols + c;
        return valid == 16 ? Avx512::loadHalf(p)
                           : KernelBody::Body<Avx512>::loadRowPartial(p, valid);
    });
}

void packPanelsAvx512(const float *src, int ld, int rows, int cols, int first, int end, float *dst)
{
    packBlocks(rows, cols, first, end, dst, [&](int row, int c, int valid) {
        return Avx512::loadPartial(src + static_cast<std::ptrdiff_t>(row) * ld + c, valid);
    });
}

} // namespace
} // namespace Whisper

#pragma GCC pop_options

// The 8-bit block products by VNNI's byte dot products (vpdpbusd).
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vnni,avx2,fma,f16c")

namespace Whisper {
namespace {

// Two blocks of 8-bit x against two of a row: 16 sums of four products,
// |x| times w with the sign of x; lanes 0-7 belong to the first block.
__m512i blockPairDot(__m512i x, __m512i w)
{
    const __m512i signedW =
        _mm512_mask_sub_epi8(w, _mm512_movepi8_mask(x), _mm512_setzero_si512(), w);
    return _mm512_dpbusd_epi32(_mm512_setzero_si512(), _mm512_abs_epi8(x), signedW);
}

// The scales of two blocks, each over the eight lanes of its sums.
__m512 pairScales(const float *rowScales, const float *xScales)
{
    // Two floats at any alignment (the scales of a row lie 4 bytes apart).
    const auto two = [](const float *p) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
    };
    const __m128 product = _mm_mul_ps(two(rowScales), two(xScales));
    const __m512i spread = _mm512_set_epi32(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    return _mm512_permutexvar_ps(spread, _mm512_castps128_ps512(product));
}

struct BlockRows
{
    template<int R>
    static void run(const std::int8_t *x, const float *xScales, int blocks, const std::int8_t *q,
                    const float *scales, int r, float *y, bool accumulate)
    {
        const std::size_t stride = static_cast<std::size_t>(blocks) * blockSize;
        __m512 acc[R];
        for (int i = 0; i < R; ++i)
            acc[i] = _mm512_setzero_ps();
        int b = 0;
        for (; b + 2 <= blocks; b += 2) {
            const __m512i xv = _mm512_loadu_si512(x + b * blockSize);
            for (int i = 0; i < R; ++i) {
                const std::size_t row = static_cast<std::size_t>(r + i);
                const __m512i wv = _mm512_loadu_si512(q + row * stride + b * blockSize);
                acc[i] =
                    _mm512_fmadd_ps(_mm512_cvtepi32_ps(blockPairDot(xv, wv)),
                                    pairScales(scales + row * blocks + b, xScales + b), acc[i]);
            }
        }
        if (b < blocks) { // the last block alone: the upper lanes stay zero
            const __mmask64 low = 0xffffffffu;
            const __m512i xv = _mm512_maskz_loadu_epi8(low, x + b * blockSize);
            for (int i = 0; i < R; ++i) {
                const std::size_t row = static_cast<std::size_t>(r + i);
                const __m512i wv = _mm512_maskz_loadu_epi8(low, q + row * stride + b * blockSize);
                const __m512 scale = _mm512_maskz_mov_ps(
                    0x00ff, _mm512_set1_ps(scales[row * blocks + b] * xScales[b]));
                acc[i] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(blockPairDot(xv, wv)), scale, acc[i]);
            }
        }
        for (int i = 0; i < R; ++i) {
            const float dot = _mm512_reduce_add_ps(acc[i]);
            y[r + i] = accumulate ? y[r + i] + dot : dot;
        }
    }
};

void matvecBlocksVnni(const std::int8_t *xq, const float *xScales, int n, int blocks,
                      const std::int8_t *q, const float *scales, int rowBegin, int rowEnd, float *y,
                      int ldy, bool accumulate)
{
    KernelBody::matvecBlocksBy<BlockRows>(xq, xScales, n, blocks, q, scales, rowBegin, rowEnd, y,
                                          ldy, accumulate);
}

} // namespace
} // namespace Whisper

#pragma GCC pop_options

namespace Whisper {

const Kernels &avx512Kernels()
{
    static const Kernels table = [] {
        Kernels k = KernelBody::Body<Avx512>::table(Isa::avx512);
        k.packHalfPanels = &packHalfPanelsAvx512;
        k.packPanels = &packPanelsAvx512;
        // Without VNNI, the AVX2 form of the block products.
        k.matvecBlocks = __builtin_cpu_supports("avx512vnni") && __builtin_cpu_supports("avx512bw")
                             ? &matvecBlocksVnni
                             : avx2Kernels().matvecBlocks;
        return k;
    }();
    return table;
}

} // namespace Whisper
