#pragma once

#include "Transcription/Whisper/WhisperCompute.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Whisper {

// A weight matrix [rows x cols] (one output per row) for oneDNN's matrix
// product, which picks its kernel from the processor at run time. In BF16
// the F16 matrix is reordered once, at load, into the layout oneDNN asks
// for; in F32 it stays F16 and is widened for each product, as a whole F32
// copy of the encoder would not fit the memory the engine may take.
// Primitives are made once per shape and kept for the process.
class OneDnnMatrix
{
public:
    enum class Type { f32, bf16 };

    OneDnnMatrix() = default;
    // `typicalRows`: the rows of x the layout is chosen for (other counts
    // work too). Throws Whisper::Error when oneDNN cannot multiply it.
    static OneDnnMatrix prepare(ComputePool &pool, const HalfMatrix &w, Type type, int typicalRows);

    Type type() const { return m_type; }
    int rows() const { return m_half.rows; }
    int cols() const { return m_half.cols; }

    // y[n x rows] = x W^T + bias, finished by `epilogue`, on the pool's
    // number of threads. F32: x [n x cols]; `scratch` takes the widened
    // weights.
    void multiply(ComputePool &pool, const float *x, int n, const float *bias, float *y,
                  Epilogue epilogue, std::vector<float> &scratch) const;
    // BF16: x's rows narrowed, `ldx` apart. With `narrowedY` the result goes
    // there only, narrowed as narrowRows would leave it (rows 2 * ((rows +
    // 1) / 2) apart, zero past `rows`), and `y` is not written.
    void multiply(ComputePool &pool, const std::uint16_t *x, int ldx, int n, const float *bias,
                  float *y, Epilogue epilogue, std::uint16_t *narrowedY = nullptr) const;

private:
    struct Packed;

    Type m_type = Type::f32;
    HalfMatrix m_half;
    std::shared_ptr<const Packed> m_packed; // BF16 only
};

// What oneDNN runs on here, for the log ("avx512_core_bf16", "avx2", …):
// capped at AVX2 when isaCeiling() is.
const char *oneDnnIsa();

} // namespace Whisper
