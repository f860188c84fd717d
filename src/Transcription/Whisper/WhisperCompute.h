#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Whisper {

float halfToFloat(std::uint16_t h);
// Widens `count` F16 values; uses the CPU's conversion instructions when present.
void widenHalf(const std::uint16_t *src, float *dst, std::size_t count);

// A fixed set of worker threads for the loops that are not matrix products.
// Sized like the matrix library's own threads so both use all cores.
class ComputePool
{
public:
    explicit ComputePool(int threads = 0);
    ~ComputePool();
    ComputePool(const ComputePool &) = delete;
    ComputePool &operator=(const ComputePool &) = delete;

    int threads() const { return static_cast<int>(m_workers.size()) + 1; }
    // Splits [0, count) into contiguous ranges and runs `body(begin, end)` on
    // them in parallel; returns when all have ended. Work below a few tens of
    // thousands of operations (count * itemCost) runs on the caller alone.
    void parallelFor(std::size_t count, const std::function<void(std::size_t, std::size_t)> &body,
                     std::size_t itemCost = 1);

private:
    void workerLoop(std::size_t index);

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(std::size_t, std::size_t)> *m_body = nullptr;
    std::size_t m_count = 0;
    std::size_t m_generation = 0;
    std::size_t m_pending = 0;
    bool m_stopping = false;
};

// A weight matrix as stored: F16, `rows` outputs by `cols` inputs.
struct HalfMatrix
{
    const std::uint16_t *data = nullptr;
    int rows = 0;
    int cols = 0;
};

// y[n x W.rows] = x[n x W.cols] * W^T (+ bias). Few rows go through a fused
// widening dot product; many rows widen W block by block into `scratch` and
// use sgemm.
void linear(ComputePool &pool, const float *x, int n, const HalfMatrix &w, const float *bias,
            float *y, std::vector<float> &scratch);

void layerNorm(ComputePool &pool, const float *x, int n, int d, const float *gamma,
               const float *beta, float *out);
void geluInPlace(ComputePool &pool, float *x, std::size_t count);
// Numerically stable softmax of each of `n` rows of length `len` in place.
void softmaxRows(ComputePool &pool, float *x, int n, int len);

// Full (non-causal) multi-head attention over T positions: q, k, v and out are
// [T x d] with heads side by side; `scores` is scratch of T*T floats.
void attention(ComputePool &pool, const float *q, const float *k, const float *v, int t, int d,
               int heads, float *out, std::vector<float> &scores);

} // namespace Whisper
