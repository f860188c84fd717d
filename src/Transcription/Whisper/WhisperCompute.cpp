#include "Transcription/Whisper/WhisperCompute.h"

#include <cblas.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <immintrin.h>

namespace Whisper {
namespace {

bool hasHalfInstructions()
{
    static const bool present = __builtin_cpu_supports("f16c") && __builtin_cpu_supports("avx2") &&
                                __builtin_cpu_supports("fma");
    return present;
}

__attribute__((target("avx2,f16c"))) void widenHalfF16C(const std::uint16_t *src, float *dst,
                                                        std::size_t count)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        _mm256_storeu_ps(dst + i, _mm256_cvtph_ps(h));
    }
    for (; i < count; ++i)
        dst[i] = halfToFloat(src[i]);
}

// Dot products of up to 8 input rows with the weight rows [rowBegin, rowEnd).
template<int N>
__attribute__((target("avx2,f16c,fma"))) void dotRowsF16C(const float *x, int cols,
                                                          const std::uint16_t *w, int rowBegin,
                                                          int rowEnd, float *y, int ldy)
{
    for (int r = rowBegin; r < rowEnd; ++r) {
        const std::uint16_t *row = w + static_cast<std::size_t>(r) * cols;
        __m256 acc[N];
        for (int i = 0; i < N; ++i)
            acc[i] = _mm256_setzero_ps();
        int c = 0;
        for (; c + 8 <= cols; c += 8) {
            const __m256 wv =
                _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + c)));
            for (int i = 0; i < N; ++i)
                acc[i] = _mm256_fmadd_ps(
                    wv, _mm256_loadu_ps(x + static_cast<std::size_t>(i) * cols + c), acc[i]);
        }
        for (int i = 0; i < N; ++i) {
            alignas(32) float lanes[8];
            _mm256_store_ps(lanes, acc[i]);
            float sum = 0;
            for (float lane : lanes)
                sum += lane;
            for (int cc = c; cc < cols; ++cc)
                sum += halfToFloat(row[cc]) * x[static_cast<std::size_t>(i) * cols + cc];
            y[static_cast<std::size_t>(i) * ldy + r] = sum;
        }
    }
}

void dotRowsPlain(const float *x, int n, int cols, const std::uint16_t *w, int rowBegin, int rowEnd,
                  float *y, int ldy)
{
    std::vector<float> widened(static_cast<std::size_t>(cols));
    for (int r = rowBegin; r < rowEnd; ++r) {
        const std::uint16_t *row = w + static_cast<std::size_t>(r) * cols;
        for (int c = 0; c < cols; ++c)
            widened[c] = halfToFloat(row[c]);
        for (int i = 0; i < n; ++i) {
            float sum = 0;
            const float *xi = x + static_cast<std::size_t>(i) * cols;
            for (int c = 0; c < cols; ++c)
                sum += widened[c] * xi[c];
            y[static_cast<std::size_t>(i) * ldy + r] = sum;
        }
    }
}

void dotRows(const float *x, int n, int cols, const std::uint16_t *w, int rowBegin, int rowEnd,
             float *y, int ldy)
{
    if (!hasHalfInstructions()) {
        dotRowsPlain(x, n, cols, w, rowBegin, rowEnd, y, ldy);
        return;
    }
    for (int i0 = 0; i0 < n; i0 += 4) {
        const float *xi = x + static_cast<std::size_t>(i0) * cols;
        float *yi = y + static_cast<std::size_t>(i0) * ldy;
        switch (std::min(4, n - i0)) {
        case 1:
            dotRowsF16C<1>(xi, cols, w, rowBegin, rowEnd, yi, ldy);
            break;
        case 2:
            dotRowsF16C<2>(xi, cols, w, rowBegin, rowEnd, yi, ldy);
            break;
        case 3:
            dotRowsF16C<3>(xi, cols, w, rowBegin, rowEnd, yi, ldy);
            break;
        default:
            dotRowsF16C<4>(xi, cols, w, rowBegin, rowEnd, yi, ldy);
            break;
        }
    }
}

int defaultThreads()
{
    const int blas = openblas_get_num_threads();
    if (blas > 0)
        return blas;
    return std::max(1u, std::thread::hardware_concurrency());
}

constexpr int fusedRowLimit = 8;
constexpr std::size_t widenBlockFloats = std::size_t(8) << 20; // 32 MB of F32 at a time

} // namespace

float halfToFloat(std::uint16_t h)
{
    const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000u) << 16;
    std::uint32_t exponent = (h >> 10) & 0x1fu;
    std::uint32_t mantissa = h & 0x3ffu;
    std::uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            exponent = 113;
            while ((mantissa & 0x400u) == 0) {
                mantissa <<= 1;
                --exponent;
            }
            bits = sign | (exponent << 23) | ((mantissa & 0x3ffu) << 13);
        }
    } else if (exponent == 31) {
        bits = sign | 0x7f800000u | (mantissa << 13);
    } else {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    }
    return std::bit_cast<float>(bits);
}

void widenHalf(const std::uint16_t *src, float *dst, std::size_t count)
{
    if (hasHalfInstructions()) {
        widenHalfF16C(src, dst, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        dst[i] = halfToFloat(src[i]);
}

ComputePool::ComputePool(int threads)
{
    const int total = threads > 0 ? threads : defaultThreads();
    for (int i = 1; i < total; ++i)
        m_workers.emplace_back([this, i] { workerLoop(static_cast<std::size_t>(i)); });
}

ComputePool::~ComputePool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto &worker : m_workers)
        worker.join();
}

void ComputePool::parallelFor(std::size_t count,
                              const std::function<void(std::size_t, std::size_t)> &body,
                              std::size_t itemCost)
{
    constexpr std::size_t worthSharing = 1 << 16;
    if (count == 0)
        return;
    if (m_workers.empty() || count == 1 || count * itemCost < worthSharing) {
        body(0, count);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_body = &body;
        m_count = count;
        m_pending = m_workers.size();
        ++m_generation;
    }
    m_wake.notify_all();
    const std::size_t parts = static_cast<std::size_t>(threads());
    body(0, count / parts);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_pending == 0; });
    m_body = nullptr;
}

void ComputePool::workerLoop(std::size_t index)
{
    std::size_t seen = 0;
    for (;;) {
        const std::function<void(std::size_t, std::size_t)> *body = nullptr;
        std::size_t count = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping)
                return;
            seen = m_generation;
            body = m_body;
            count = m_count;
        }
        const std::size_t parts = static_cast<std::size_t>(threads());
        const std::size_t begin = count * index / parts, end = count * (index + 1) / parts;
        if (begin < end)
            (*body)(begin, end);
        {
            std::lock_guard lock(m_mutex);
            --m_pending;
        }
        m_done.notify_one();
    }
}

void linear(ComputePool &pool, const float *x, int n, const HalfMatrix &w, const float *bias,
            float *y, std::vector<float> &scratch)
{
    const int out = w.rows, in = w.cols;
    if (n <= fusedRowLimit) {
        pool.parallelFor(
            static_cast<std::size_t>(out),
            [&](std::size_t b, std::size_t e) {
                dotRows(x, n, in, w.data, static_cast<int>(b), static_cast<int>(e), y, out);
            },
            static_cast<std::size_t>(in) * n);
    } else {
        const int blockRows = static_cast<int>(
            std::clamp<std::size_t>(widenBlockFloats / static_cast<std::size_t>(in), 1, out));
        scratch.resize(static_cast<std::size_t>(blockRows) * in);
        for (int r0 = 0; r0 < out; r0 += blockRows) {
            const int rows = std::min(blockRows, out - r0);
            const std::uint16_t *src = w.data + static_cast<std::size_t>(r0) * in;
            pool.parallelFor(static_cast<std::size_t>(rows) * in,
                             [&](std::size_t b, std::size_t e) {
                                 widenHalf(src + b, scratch.data() + b, e - b);
                             });
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, n, rows, in, 1.0f, x, in,
                        scratch.data(), in, 0.0f, y + r0, out);
        }
    }
    if (bias) {
        pool.parallelFor(
            static_cast<std::size_t>(n),
            [&](std::size_t b, std::size_t e) {
                for (std::size_t i = b; i < e; ++i) {
                    float *row = y + i * out;
                    for (int j = 0; j < out; ++j)
                        row[j] += bias[j];
                }
            },
            static_cast<std::size_t>(out));
    }
}

void layerNorm(ComputePool &pool, const float *x, int n, int d, const float *gamma,
               const float *beta, float *out)
{
    pool.parallelFor(
        static_cast<std::size_t>(n),
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) {
                const float *row = x + i * d;
                float *dst = out + i * d;
                float mean = 0;
                for (int j = 0; j < d; ++j)
                    mean += row[j];
                mean /= static_cast<float>(d);
                float variance = 0;
                for (int j = 0; j < d; ++j) {
                    const float centred = row[j] - mean;
                    variance += centred * centred;
                }
                variance /= static_cast<float>(d);
                const float scale = 1.0f / std::sqrt(variance + 1e-5f);
                for (int j = 0; j < d; ++j)
                    dst[j] = (row[j] - mean) * scale * gamma[j] + beta[j];
            }
        },
        static_cast<std::size_t>(d) * 4);
}

void geluInPlace(ComputePool &pool, float *x, std::size_t count)
{
    pool.parallelFor(
        count,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i)
                x[i] = 0.5f * x[i] * (1.0f + std::erf(x[i] * 0.70710678118654752f));
        },
        std::size_t(20));
}

void softmaxRows(ComputePool &pool, float *x, int n, int len)
{
    pool.parallelFor(
        static_cast<std::size_t>(n),
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) {
                float *row = x + i * len;
                float peak = row[0];
                for (int j = 1; j < len; ++j)
                    peak = std::max(peak, row[j]);
                float sum = 0;
                for (int j = 0; j < len; ++j) {
                    row[j] = std::exp(row[j] - peak);
                    sum += row[j];
                }
                const float inv = 1.0f / sum;
                for (int j = 0; j < len; ++j)
                    row[j] *= inv;
            }
        },
        static_cast<std::size_t>(len) * 4);
}

void attention(ComputePool &pool, const float *q, const float *k, const float *v, int t, int d,
               int heads, float *out, std::vector<float> &scores)
{
    const int hd = d / heads;
    const float scale = 1.0f / std::sqrt(static_cast<float>(hd));
    scores.resize(static_cast<std::size_t>(t) * t);
    for (int h = 0; h < heads; ++h) {
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, t, t, hd, scale, q + h * hd, d,
                    k + h * hd, d, 0.0f, scores.data(), t);
        softmaxRows(pool, scores.data(), t, t);
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, t, hd, t, 1.0f, scores.data(), t,
                    v + h * hd, d, 0.0f, out + h * hd, d);
    }
}

} // namespace Whisper
