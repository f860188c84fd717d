// The BF16 products on AMX tiles (tdpbf16ps), over the same panels as the
// AVX512-BF16 kernels; only called once the CPU, the system and the kernel's
// permission for the tile state were checked (Arithmetic).
#include "Transcription/Whisper/WhisperKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#pragma GCC optimize("O2")

#pragma GCC push_options
#pragma GCC target("amx-tile,amx-bf16,avx512f,avx512bw,avx512vl,avx512bf16,avx2,fma,f16c")

namespace Whisper {
namespace {

constexpr int tileRows = 16;  // rows of A and C in one tile
constexpr int tilePairs = 16; // pairs of columns of A (rows of B) in one tile
constexpr int nr = 32;        // the panel width of the BF16 panels: two B tiles
constexpr int macroRows = 32; // two A tiles: four C tiles per step

// Tile state is per thread and per call: configured here, released on return.
class TileSession
{
public:
    TileSession()
    {
        static const AmxTileConfig config;
        _tile_loadconfig(&config);
    }
    ~TileSession() { _tile_release(); }
    TileSession(const TileSession &) = delete;
    TileSession &operator=(const TileSession &) = delete;
};

// A's rows [i0, i0 + 32) for the pairs [k0, k0 + 16), zeros past m or pairs.
void copyA(const std::uint16_t *a, int lda, int rows, int pairs, std::uint16_t *dst)
{
    std::memset(dst, 0, sizeof(std::uint16_t) * macroRows * 2 * tilePairs);
    for (int i = 0; i < rows; ++i)
        std::memcpy(dst + i * 2 * tilePairs, a + static_cast<std::ptrdiff_t>(i) * lda,
                    sizeof(std::uint16_t) * 2 * pairs);
}

void copyB(const std::uint16_t *panel, int pairs, std::uint16_t *dst)
{
    std::memset(dst, 0, sizeof(std::uint16_t) * tilePairs * nr * 2);
    std::memcpy(dst, panel, sizeof(std::uint16_t) * pairs * nr * 2);
}

void gemm(int m, int n, int pairs, const std::uint16_t *a, int lda, const std::uint16_t *b,
          std::size_t panelStride, float *c, int ldc, bool accumulate)
{
    const TileSession tiles;
    alignas(64) std::uint16_t aPadded[macroRows * 2 * tilePairs];
    alignas(64) std::uint16_t bPadded[tilePairs * nr * 2];
    alignas(64) float out[macroRows * nr];
    const auto aStride = static_cast<std::size_t>(lda) * sizeof(std::uint16_t);
    constexpr std::size_t bStride = nr * 2 * sizeof(std::uint16_t);
    constexpr std::size_t paddedAStride = 2 * tilePairs * sizeof(std::uint16_t);
    for (int j0 = 0; j0 < n; j0 += nr) {
        const std::uint16_t *panel = b + static_cast<std::size_t>(j0 / nr) * panelStride;
        const int cols = std::min(nr, n - j0);
        for (int i0 = 0; i0 < m; i0 += macroRows) {
            const int rows = std::min(macroRows, m - i0);
            const std::uint16_t *aRows = a + static_cast<std::ptrdiff_t>(i0) * lda;
            _tile_zero(0);
            _tile_zero(1);
            _tile_zero(2);
            _tile_zero(3);
            for (int k0 = 0; k0 < pairs; k0 += tilePairs) {
                const int depth = std::min(tilePairs, pairs - k0);
                const std::uint16_t *aTile = aRows + 2 * k0;
                std::size_t strideA = aStride;
                if (rows < macroRows || depth < tilePairs) {
                    copyA(aTile, lda, rows, depth, aPadded);
                    aTile = aPadded;
                    strideA = paddedAStride;
                }
                const std::uint16_t *bTile = panel + static_cast<std::size_t>(k0) * nr * 2;
                if (depth < tilePairs) {
                    copyB(bTile, depth, bPadded);
                    bTile = bPadded;
                }
                _tile_loadd(4, aTile, strideA);
                _tile_loadd(5, reinterpret_cast<const char *>(aTile) + tileRows * strideA, strideA);
                _tile_loadd(6, bTile, bStride);
                _tile_loadd(7, bTile + 2 * tileRows, bStride);
                _tile_dpbf16ps(0, 4, 6);
                _tile_dpbf16ps(1, 4, 7);
                _tile_dpbf16ps(2, 5, 6);
                _tile_dpbf16ps(3, 5, 7);
            }
            constexpr std::size_t outStride = nr * sizeof(float);
            _tile_stored(0, out, outStride);
            _tile_stored(1, out + 16, outStride);
            _tile_stored(2, out + tileRows * nr, outStride);
            _tile_stored(3, out + tileRows * nr + 16, outStride);
            for (int i = 0; i < rows; ++i) {
                float *dst = c + static_cast<std::ptrdiff_t>(i0 + i) * ldc + j0;
                const float *src = out + i * nr;
                for (int j = 0; j < cols; ++j)
                    dst[j] = accumulate ? dst[j] + src[j] : src[j];
            }
        }
    }
}

} // namespace
} // namespace Whisper

#pragma GCC pop_options

namespace Whisper {

const Bf16Kernels &amxKernels()
{
    // Packing and narrowing are those of AVX512-BF16; only the product differs.
    static const Bf16Kernels table = [] {
        Bf16Kernels k = bf16Kernels();
        k.name = "AMX-BF16";
        k.gemm = &gemm;
        return k;
    }();
    return table;
}

} // namespace Whisper
