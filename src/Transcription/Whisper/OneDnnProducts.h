#pragma once

#include "Transcription/Whisper/WhisperCompute.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Whisper {

// Buffers of a product from F32 input, reused from call to call.
struct OneDnnScratch
{
    std::vector<float> widened;       // F32: the weights
    std::vector<std::uint8_t> levels; // 8-bit: the input rows
    std::vector<float> rowScales;
    std::vector<std::int32_t> rowZeros, sums;
};

// A weight matrix [rows x cols] (one output per row) for oneDNN's matrix
// product, which picks its kernel from the processor at run time. In BF16
// the F16 matrix is reordered once, at load, into the layout oneDNN asks
// for; in F32 it stays F16 and is widened for each product, as a whole F32
// copy of the encoder would not fit the memory the engine may take.
// In 8 bits each weight row is rounded to 255 levels of its own scale, and
// each input row to 128 levels from its own least to its largest value
// (zero among them): without VNNI the processor adds products of 8-bit
// pairs in 16 bits, which the largest levels would overflow. The integer
// sums are exact; the scales and offsets are applied after.
// Primitives are made once per shape and kept for the process.
class OneDnnMatrix
{
public:
    enum class Type { f32, bf16, int8 };

    OneDnnMatrix() = default;
    // `typicalRows`: the rows of x the layout is chosen for (other counts
    // work too). In 8 bits, each column c is multiplied by columnScales[c]
    // first when given (Int8Matrix::quantize). Throws Whisper::Error when
    // oneDNN cannot multiply it.
    static OneDnnMatrix prepare(ComputePool &pool, const HalfMatrix &w, Type type, int typicalRows,
                                const float *columnScales = nullptr);

    Type type() const { return m_type; }
    int rows() const { return m_half.rows; }
    int cols() const { return m_half.cols; }

    // y[n x rows] = x W^T + bias, finished by `epilogue`, on the pool's
    // number of threads. F32 and 8-bit: x [n x cols]. A weight row or an
    // input row holding inf or NaN gives NaN in 8 bits.
    void multiply(ComputePool &pool, const float *x, int n, const float *bias, float *y,
                  Epilogue epilogue, OneDnnScratch &scratch) const;
    // BF16: x's rows narrowed, `ldx` apart. With `narrowedY` the result goes
    // there only, narrowed as narrowRows would leave it (rows 2 * ((rows +
    // 1) / 2) apart, zero past `rows`), and `y` is not written.
    void multiply(ComputePool &pool, const std::uint16_t *x, int ldx, int n, const float *bias,
                  float *y, Epilogue epilogue, std::uint16_t *narrowedY = nullptr) const;

private:
    struct Packed;

    static OneDnnMatrix prepareInt8(ComputePool &pool, const HalfMatrix &w, int typicalRows,
                                    const float *columnScales);
    void multiplyInt8(ComputePool &pool, const float *x, int n, const float *bias, float *y,
                      Epilogue epilogue, OneDnnScratch &scratch) const;

    Type m_type = Type::f32;
    HalfMatrix m_half;
    std::shared_ptr<const Packed> m_packed; // BF16 and 8-bit
};

// What oneDNN runs on here, for the log ("avx512_core_bf16", "avx2", …):
// capped at AVX2 when isaCeiling() is.
const char *oneDnnIsa();

} // namespace Whisper
