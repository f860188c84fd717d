#pragma once

#include <cstdint>
#include <vector>

// Turns buffers of any length into whole chunks of `size` samples; the
// samples short of a chunk wait for the next buffer.
struct ChunkAccumulator
{
    int64_t size = 4096;
    std::vector<float> pending;

    std::vector<std::vector<float>> push(const std::vector<float> &samples)
    {
        pending.insert(pending.end(), samples.begin(), samples.end());
        const auto whole = int64_t(pending.size()) / size;
        std::vector<std::vector<float>> chunks;
        chunks.reserve(size_t(whole));
        for (int64_t k = 0; k < whole; ++k) {
            const auto from = pending.begin() + std::ptrdiff_t(k * size);
            chunks.emplace_back(from, from + std::ptrdiff_t(size));
        }
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(whole * size));
        return chunks;
    }
};
