#pragma once

#include <cstddef>
#include <cstdint>

namespace Whisper {

// The instruction sets the engine has kernels for, slowest first.
enum class Isa { portable, avx2, avx512 };

// The fastest set this CPU runs (AVX-512F; AVX2 with FMA and F16C; plain C++).
Isa bestIsa();
bool isaSupported(Isa isa);
const char *isaName(Isa isa);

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
    // [rows x cols] as panels: dst[(p - first) * cols * panelWidth +
    // c * panelWidth + r] = w[p * panelWidth + r][c], widened, rows past the
    // matrix as zeros.
    void (*packHalfPanels)(const std::uint16_t *w, int rows, int cols, int first, int end,
                           float *dst);
    // The same from an F32 matrix whose rows are `ld` apart.
    void (*packPanels)(const float *src, int ld, int rows, int cols, int first, int end,
                       float *dst);
    // C[m x n] = (accumulate ? C : 0) + A[m x k] * B. B comes in column
    // panels of panelWidth: element (i, j) at b[(j / panelWidth) *
    // panelStride + i * ldb + j % panelWidth]. Packed panels have
    // ldb = panelWidth, panelStride = k * panelWidth; a plain row-major
    // matrix has ldb = its row length, panelStride = panelWidth.
    void (*gemm)(int m, int n, int k, const float *a, int lda, const float *b, int ldb,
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
    void (*widenHalf)(const std::uint16_t *src, float *dst, std::size_t count);
    // x = x * Phi(x) with the exact (erf) form, to 1e-6 relative.
    void (*gelu)(float *x, std::size_t count);
    // row[j] = exp(scale * (row[j] - max(row))); returns the sum of the row.
    float (*softmaxExp)(float *row, int len, float scale);
    // x[j] = exp(x[j]).
    void (*exp)(float *x, std::size_t count);
};

const Kernels &kernels(Isa isa);

// One set per instruction set, each in its own file built for it.
const Kernels &portableKernels();
const Kernels &avx2Kernels();
const Kernels &avx512Kernels();

} // namespace Whisper
