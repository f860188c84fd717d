// The 8-bit products for AVX2 (with AVX-VNNI where the processor has it);
// only called after the CPU was checked for them.
#include "Transcription/Whisper/Int8Products.h"

#include <cstring>
#include <immintrin.h>

// The engine's hot loops: optimised in every build, as the other kernels.
#pragma GCC optimize("O2")

namespace Whisper {
namespace {

#pragma GCC push_options
#pragma GCC target("avx2,fma")

inline __m256i broadcastQuad(const std::uint8_t *p)
{
    std::int32_t quad;
    std::memcpy(&quad, p, sizeof quad);
    return _mm256_set1_epi32(quad);
}

inline __m256i loadBytes(const std::int8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

inline __m256i columnMask(int valid)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(valid), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// The integer sums of R rows by 16 columns to y, as Int8Tile says.
template<int R>
void finish(const Int8Tile &t, const __m256i (&sums)[R][2])
{
    for (int h = 0; h < 2; ++h) {
        const int valid = t.cols - 8 * h;
        if (valid <= 0)
            break;
        const __m256i mask = columnMask(valid);
        const __m256i corrections =
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t.corrections + 8 * h));
        const __m256 wScales = _mm256_loadu_ps(t.wScales + 8 * h);
        const __m256 bias = _mm256_loadu_ps(t.bias + 8 * h);
        for (int r = 0; r < R; ++r) {
            float *y = t.y + r * t.ldy + 8 * h;
            const __m256 exact = _mm256_cvtepi32_ps(_mm256_sub_epi32(sums[r][h], corrections));
            __m256 value =
                _mm256_fmadd_ps(exact, _mm256_mul_ps(_mm256_set1_ps(t.xScales[r]), wScales), bias);
            if (t.accumulate)
                value = _mm256_add_ps(value, _mm256_maskload_ps(y, mask));
            _mm256_maskstore_ps(y, mask, value);
        }
    }
}

// Eight columns at a time: two quads of each row against the panel's two
// quads of 16 rows. Pairs widen each vpmaddubsw to 32 bits; quads add two
// first, in 16 bits.
template<int R, bool Quads>
void tileRows(const Int8Tile &t)
{
    __m256i sums[R][2];
    for (int r = 0; r < R; ++r)
        sums[r][0] = sums[r][1] = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    const std::int8_t *b = t.panel;
    for (int c = 0; c < t.depth; c += 8, b += 8 * int8PanelWidth) {
        const __m256i b00 = loadBytes(b), b01 = loadBytes(b + 32);
        const __m256i b10 = loadBytes(b + 64), b11 = loadBytes(b + 96);
        for (int r = 0; r < R; ++r) {
            const std::uint8_t *a = t.a + r * t.lda + c;
            const __m256i a0 = broadcastQuad(a), a1 = broadcastQuad(a + 4);
            if constexpr (Quads) {
                const __m256i s0 =
                    _mm256_add_epi16(_mm256_maddubs_epi16(a0, b00), _mm256_maddubs_epi16(a1, b10));
                const __m256i s1 =
                    _mm256_add_epi16(_mm256_maddubs_epi16(a0, b01), _mm256_maddubs_epi16(a1, b11));
                sums[r][0] = _mm256_add_epi32(sums[r][0], _mm256_madd_epi16(s0, ones));
                sums[r][1] = _mm256_add_epi32(sums[r][1], _mm256_madd_epi16(s1, ones));
            } else {
                sums[r][0] = _mm256_add_epi32(
                    sums[r][0],
                    _mm256_add_epi32(_mm256_madd_epi16(_mm256_maddubs_epi16(a0, b00), ones),
                                     _mm256_madd_epi16(_mm256_maddubs_epi16(a1, b10), ones)));
                sums[r][1] = _mm256_add_epi32(
                    sums[r][1],
                    _mm256_add_epi32(_mm256_madd_epi16(_mm256_maddubs_epi16(a0, b01), ones),
                                     _mm256_madd_epi16(_mm256_maddubs_epi16(a1, b11), ones)));
            }
        }
    }
    finish<R>(t, sums);
}

constexpr float wordsMigration = 0.25f;

// The panel's pair of columns for rows 0-7 and 8-15, widened to words.
inline void widenedPairs(const std::int8_t *b, __m256i &low, __m256i &high)
{
    low = _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b)));
    high = _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 16)));
}

// Two columns at a time: a pair of 16-bit input levels against the panel's
// pair of 16 rows, widened from bytes as they are read.
template<int R>
void wordTileRows(const Int8Tile &t)
{
    __m256i sums[R][2];
    for (int r = 0; r < R; ++r)
        sums[r][0] = sums[r][1] = _mm256_setzero_si256();
    const std::int8_t *b = t.panel;
    for (int c = 0; c < t.depth; c += 2, b += 2 * int8PanelWidth) {
        __m256i b0, b1;
        widenedPairs(b, b0, b1);
        for (int r = 0; r < R; ++r) {
            const __m256i a = broadcastQuad(t.a + r * t.lda + 2 * c);
            sums[r][0] = _mm256_add_epi32(sums[r][0], _mm256_madd_epi16(a, b0));
            sums[r][1] = _mm256_add_epi32(sums[r][1], _mm256_madd_epi16(a, b1));
        }
    }
    finish<R>(t, sums);
}

void wordTile(const Int8Tile &t)
{
    forTileRows(t.rows, [&](auto rows) { wordTileRows<rows.value>(t); });
}

template<bool Quads>
void tile(const Int8Tile &t)
{
    forTileRows(t.rows, [&](auto rows) { tileRows<rows.value, Quads>(t); });
}

#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx2,fma,avxvnni")

template<int R>
void vnniTileRows(const Int8Tile &t)
{
    __m256i sums[R][2];
    for (int r = 0; r < R; ++r)
        sums[r][0] = sums[r][1] = _mm256_setzero_si256();
    const std::int8_t *b = t.panel;
    for (int c = 0; c < t.depth; c += 4, b += 4 * int8PanelWidth) {
        const __m256i b0 = loadBytes(b), b1 = loadBytes(b + 32);
        for (int r = 0; r < R; ++r) {
            const __m256i a = broadcastQuad(t.a + r * t.lda + c);
            sums[r][0] = _mm256_dpbusd_avx_epi32(sums[r][0], a, b0);
            sums[r][1] = _mm256_dpbusd_avx_epi32(sums[r][1], a, b1);
        }
    }
    finish<R>(t, sums);
}

// As wordTileRows, the pairs summed by vpdpwssd.
template<int R>
void vnniWordTileRows(const Int8Tile &t)
{
    __m256i sums[R][2];
    for (int r = 0; r < R; ++r)
        sums[r][0] = sums[r][1] = _mm256_setzero_si256();
    const std::int8_t *b = t.panel;
    for (int c = 0; c < t.depth; c += 2, b += 2 * int8PanelWidth) {
        __m256i b0, b1;
        widenedPairs(b, b0, b1);
        for (int r = 0; r < R; ++r) {
            const __m256i a = broadcastQuad(t.a + r * t.lda + 2 * c);
            sums[r][0] = _mm256_dpwssd_avx_epi32(sums[r][0], a, b0);
            sums[r][1] = _mm256_dpwssd_avx_epi32(sums[r][1], a, b1);
        }
    }
    finish<R>(t, sums);
}

void vnniWordTile(const Int8Tile &t)
{
    forTileRows(t.rows, [&](auto rows) { vnniWordTileRows<rows.value>(t); });
}

void vnniTile(const Int8Tile &t)
{
    forTileRows(t.rows, [&](auto rows) { vnniTileRows<rows.value>(t); });
}

#pragma GCC pop_options

} // namespace

// 8-bit input, 7-bit weights: a pair of products stays within 2 * 255 * 63.
const Int8Kernels &avx2PairsInt8Kernels()
{
    static const Int8Kernels k{Int8Kind::avx2Pairs, "8-bit AVX2 (vpmaddubsw, pairs)", 127, 63,
                               &tile<false>};
    return k;
}

// Both in 7 bits: two pairs stay within 4 * 127 * 63.
const Int8Kernels &avx2QuadsInt8Kernels()
{
    static const Int8Kernels k{Int8Kind::avx2Quads, "8-bit AVX2 (vpmaddubsw, paired in 16 bits)",
                               63, 63, &tile<true>};
    return k;
}

// 12-bit input in words, 8-bit weights: a sum over 8,000 columns stays
// within 32 bits. The input's levels are fine enough that smoothing moves
// only a quarter of an outlier's range into the weights (the accuracy
// test's products erred 4.1-4.6e-3 so, 5.5-6.4e-3 at a half).
const Int8Kernels &avx2WordsInt8Kernels()
{
    static const Int8Kernels k{Int8Kind::avx2Words,
                               "8-bit weights, 12-bit input, AVX2 (vpmaddwd)",
                               2047,
                               127,
                               &wordTile,
                               2,
                               2,
                               wordsMigration};
    return k;
}

const Int8Kernels &avxVnniInt8Kernels()
{
    static const Int8Kernels k{Int8Kind::avxVnni, "8-bit AVX-VNNI (vpdpbusd)", 127, 127, &vnniTile};
    return k;
}

const Int8Kernels &avxVnniWordsInt8Kernels()
{
    static const Int8Kernels k{Int8Kind::avxVnniWords,
                               "8-bit weights, 12-bit input, AVX-VNNI (vpdpwssd)",
                               2047,
                               127,
                               &vnniWordTile,
                               2,
                               2,
                               wordsMigration};
    return k;
}

} // namespace Whisper
