#include "tests/support/AllocCounter.h"

#include <cstdlib>
#include <new>

// Replaced global allocation functions: every operator new of the test binary passes
// through here and is counted per thread. Sanitizer builds keep their own allocator.
#if ORRERY_COUNTS_ALLOCATIONS

namespace {
thread_local std::size_t tAllocations = 0;

void* allocate(std::size_t size, std::size_t alignment)
{
    ++tAllocations;
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t))
        p = std::malloc(size);
    else if (posix_memalign(&p, alignment, size) != 0)
        p = nullptr;
    return p;
}
} // namespace

namespace orrery::test {
std::size_t threadAllocations() noexcept { return tAllocations; }
} // namespace orrery::test

void* operator new(std::size_t size)
{
    if (void* p = allocate(size, alignof(std::max_align_t)))
        return p;
    throw std::bad_alloc();
}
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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#else

namespace orrery::test {
// Under a sanitizer the allocator is the sanitizer's; allocation checks skip there and run in
// the ordinary build.
std::size_t threadAllocations() noexcept { return 0; }
} // namespace orrery::test

#endif
