// The 8-bit products for AVX-512 VNNI; only called after the CPU was
// checked for it.
#include "Transcription/Whisper/Int8Products.h"

#include <cstring>
#include <immintrin.h>

// The engine's hot loops: optimised in every build, as the other kernels.
#pragma GCC optimize("O2")

// GCC 12 reports its own header's deliberately undefined vector operands
// (the merge source of unmasked intrinsics) as uninitialized.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vnni,avx2,fma")

namespace Whisper {
namespace {

// The integer sums of R rows by 16 columns to y, as Int8Tile says.
template<int R>
void finish(const Int8Tile &t, const __m512i (&sums)[R])
{
    const __mmask16 mask = static_cast<__mmask16>((1u << t.cols) - 1u);
    const __m512i corrections = _mm512_loadu_si512(t.corrections);
    const __m512 wScales = _mm512_loadu_ps(t.wScales);
    const __m512 bias = _mm512_loadu_ps(t.bias);
    for (int r = 0; r < R; ++r) {
        float *y = t.y + r * t.ldy;
        const __m512 exact = _mm512_cvtepi32_ps(_mm512_sub_epi32(sums[r], corrections));
        __m512 value =
            _mm512_fmadd_ps(exact, _mm512_mul_ps(_mm512_set1_ps(t.xScales[r]), wScales), bias);
        if (t.accumulate)
            value = _mm512_add_ps(value, _mm512_maskz_loadu_ps(mask, y));
        _mm512_mask_storeu_ps(y, mask, value);
    }
}

// One quad of each row against the panel's quad of 16 rows: 16 sums a row
// in one vector.
template<int R>
void tileRows(const Int8Tile &t)
{
    __m512i sums[R];
    for (int r = 0; r < R; ++r)
        sums[r] = _mm512_setzero_si512();
    const std::int8_t *b = t.panel;
    for (int c = 0; c < t.depth; c += 4, b += 4 * int8PanelWidth) {
        const __m512i panel = _mm512_loadu_si512(b);
        for (int r = 0; r < R; ++r) {
            std::int32_t quad;
            std::memcpy(&quad, t.a + r * t.lda + c, sizeof quad);
            sums[r] = _mm512_dpbusd_epi32(sums[r], _mm512_set1_epi32(quad), panel);
        }
    }
    finish<R>(t, sums);
}

void tile(const Int8Tile &t)
{
    forTileRows(t.rows, [&](auto rows) { tileRows<rows.value>(t); });
}

// A pair of 16-bit input levels against the panel's pair of 16 rows,
// widened from bytes as they are read.
template<int R>
void wordTileRows(const Int8Tile &t)
{
    __m512i sums[R];
    for (int r = 0; r < R; ++r)
        sums[r] = _mm512_setzero_si512();
    const std::int8_t *b = t.panel;
    for (int c = 0; c < t.depth; c += 2, b += 2 * int8PanelWidth) {
        const __m512i panel =
            _mm512_cvtepi8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(b)));
        for (int r = 0; r < R; ++r) {
            std::int32_t pair;
            std::memcpy(&pair, t.a + r * t.lda + 2 * c, sizeof pair);
            sums[r] = _mm512_dpwssd_epi32(sums[r], _mm512_set1_epi32(pair), panel);
        }
    }
    finish<R>(t, sums);
}

void wordTile(const Int8Tile &t)
{
    forTileRows(t.rows, [&](auto rows) { wordTileRows<rows.value>(t); });
}

} // namespace

const Int8Kernels &avx512VnniWordsInt8Kernels()
{
    static const Int8Kernels k{Int8Kind::avx512VnniWords,
                               "8-bit weights, 12-bit input, AVX-512 VNNI (vpdpwssd)",
                               2047,
                               127,
                               &wordTile,
                               2,
                               2,
                               0.25f};
    return k;
}

const Int8Kernels &avx512VnniInt8Kernels()
{
    static const Int8Kernels k{Int8Kind::avx512Vnni, "8-bit AVX-512 VNNI (vpdpbusd)", 127, 127,
                               &tile};
    return k;
}

} // namespace Whisper

#pragma GCC pop_options
