#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace Whisper {

// Allocates arrays of 2 MB and more on 2 MB pages where the system grants
// them on request (transparent huge pages in "madvise" mode, as Debian ships
// them): a decoder step streams some 190 MB of weights, and on 4 KB pages
// that is a TLB miss every 4 KB. Smaller arrays come from the heap.
template<class T>
struct HugePageAllocator
{
    using value_type = T;
    static constexpr std::size_t pageBytes = std::size_t(2) << 20;

    HugePageAllocator() = default;
    template<class U>
    HugePageAllocator(const HugePageAllocator<U> &)
    {}

    T *allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < pageBytes)
            return static_cast<T *>(::operator new(bytes));
        const std::size_t rounded = (bytes + pageBytes - 1) / pageBytes * pageBytes;
        void *p = std::aligned_alloc(pageBytes, rounded);
        if (!p)
            throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE); // a request: refused, the pages stay small
        return static_cast<T *>(p);
    }

    void deallocate(T *p, std::size_t n)
    {
        if (n * sizeof(T) < pageBytes)
            ::operator delete(p);
        else
            std::free(p);
    }

    template<class U>
    bool operator==(const HugePageAllocator<U> &) const
    {
        return true;
    }
};

// The weights a decoder step streams through.
template<class T>
using StreamedArray = std::vector<T, HugePageAllocator<T>>;

} // namespace Whisper
