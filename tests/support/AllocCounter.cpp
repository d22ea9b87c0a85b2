/*
 * Routes the global operator new and delete forms through one pair of functions, allocate and
 * release, which keep a call count, the bytes held and their peak. The counters belong to the
 * calling thread, so they need no lock, and the accessors below just read them. With counting off,
 * no operator is replaced and the accessors return 0.
 */
#include "tests/support/AllocCounter.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

// Replaced global allocation functions: every operator new of the test binary passes
// through here and is counted per thread, in calls and in bytes. Sanitizer builds keep their own allocator.
#if ORRERY_COUNTS_ALLOCATIONS

namespace {
thread_local std::size_t tAllocations = 0;
// Signed, because a thread that frees a block another thread took goes below zero.
thread_local std::int64_t tHeldBytes = 0;
thread_local std::int64_t tPeakHeldBytes = 0;

void* allocate(std::size_t size, std::size_t alignment)
{
    // Counted before the attempt, so a failed allocation counts too.
    ++tAllocations;
    // malloc(0) may return null, which the throwing operators would take for a failure.
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t))
        p = std::malloc(size);
    else if (posix_memalign(&p, alignment, size) != 0)
        p = nullptr;
    if (p != nullptr) {
        // Taking the usable size lets release subtract the same amount from the pointer alone.
        // With 100 held, a block of 24 makes held and peak 124; freeing it returns held to 100 and
        // leaves the peak.
        tHeldBytes += static_cast<std::int64_t>(malloc_usable_size(p));
        tPeakHeldBytes = std::max(tPeakHeldBytes, tHeldBytes);
    }
    return p;
}

void release(void* p) noexcept
{
    if (p == nullptr)
        return;
    // The size has to be read before the block is freed.
    tHeldBytes -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}
} // namespace

namespace orrery::test {
std::size_t threadAllocations() noexcept { return tAllocations; }
std::int64_t threadHeldBytes() noexcept { return tHeldBytes; }
std::int64_t threadPeakHeldBytes() noexcept { return tPeakHeldBytes; }
// Falls to what is held now, not to zero: with 300 held and a peak of 900, the peak becomes 300.
void resetThreadPeakHeldBytes() noexcept { tPeakHeldBytes = tHeldBytes; }
} // namespace orrery::test

void* operator new(std::size_t size)
{
    if (void* p = allocate(size, alignof(std::max_align_t)))
        return p;
    throw std::bad_alloc();
}
// Forwards to the scalar form, so an array allocation is counted once.
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t al)
{
    if (void* p = allocate(size, static_cast<std::size_t>(al)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t al) { return ::operator new(size, al); }
// Every delete form can ignore size and alignment, since free accepts blocks from both malloc and
// posix_memalign.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

#else

namespace orrery::test {
// Under a sanitizer the allocator is the sanitizer's; allocation checks skip there and run in
// the ordinary build.
std::size_t threadAllocations() noexcept { return 0; }
std::int64_t threadHeldBytes() noexcept { return 0; }
std::int64_t threadPeakHeldBytes() noexcept { return 0; }
void resetThreadPeakHeldBytes() noexcept {}
} // namespace orrery::test

#endif
