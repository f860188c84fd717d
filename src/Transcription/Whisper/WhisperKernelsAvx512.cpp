// The kernels for AVX-512F; only called after the CPU was checked for it.
#include "Transcription/Whisper/WhisperKernels.h"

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

#pragma GCC pop_options

namespace Whisper {

const Kernels &avx512Kernels()
{
    static const Kernels table = KernelBody::Body<Avx512>::table(Isa::avx512);
    return table;
}

} // namespace Whisper
