#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

// The growing 16 kHz mono samples of one take, shared between the capture
// thread that appends and the readers. Every call holds the lock throughout.
class SampleBuffer
{
public:
    explicit SampleBuffer(size_t reservingCapacity = 0);

    void append(const float *samples, size_t count);
    size_t count() const;
    std::vector<float> snapshot() const;
    // The last `n` samples, or all when fewer are held.
    std::vector<float> suffix(size_t n) const;
    // The samples from index `first` on; none when fewer are held.
    std::vector<float> since(size_t first) const;

private:
    mutable std::mutex m_mutex;
    std::vector<float> m_storage;
};
