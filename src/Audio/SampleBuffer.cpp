/*
 * Guards one growing vector with a mutex and gives readers copies, so later appends cannot
 * invalidate what they hold.
 */
#include "Audio/SampleBuffer.h"

SampleBuffer::SampleBuffer(size_t reservingCapacity)
{
    m_storage.reserve(reservingCapacity);
}

void SampleBuffer::append(const float *samples, size_t count)
{
    std::lock_guard lock(m_mutex);
    m_storage.insert(m_storage.end(), samples, samples + count);
}

size_t SampleBuffer::count() const
{
    std::lock_guard lock(m_mutex);
    return m_storage.size();
}

std::vector<float> SampleBuffer::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_storage;
}

std::vector<float> SampleBuffer::suffix(size_t n) const
{
    std::lock_guard lock(m_mutex);
    // With 10 samples held and n = 4 the start is 6; the comparison keeps the unsigned subtraction
    // from wrapping.
    const size_t start = m_storage.size() > n ? m_storage.size() - n : 0;
    return {m_storage.begin() + static_cast<std::ptrdiff_t>(start), m_storage.end()};
}

std::vector<float> SampleBuffer::since(size_t first) const
{
    std::lock_guard lock(m_mutex);
    // An index equal to the size also yields nothing.
    if (first >= m_storage.size())
        return {};
    return {m_storage.begin() + static_cast<std::ptrdiff_t>(first), m_storage.end()};
}
