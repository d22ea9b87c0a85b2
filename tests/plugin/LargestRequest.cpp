/*
 * Puts wrappers in front of the C allocation functions that note request sizes in per-thread
 * variables, which largestRequestOf clears, arms around a callable and reads back.
 */
#include "tests/plugin/LargestRequest.h"

namespace {
// Per thread, so requests other threads make meanwhile stay out of the result.
thread_local bool tWatching = false;
thread_local std::size_t tLargest = 0;

inline void noteRequest(std::size_t bytes) noexcept
{
    if (tWatching && bytes > tLargest)
        tLargest = bytes;
}
} // namespace

#if ORRERY_COUNTS_ALLOCATIONS
extern "C" {
// glibc's own entry points; forwarding to malloc by name would recurse.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t bytes)
{
    noteRequest(bytes);
    return __libc_malloc(bytes);
}
void* calloc(std::size_t count, std::size_t bytes)
{
    noteRequest(count * bytes);
    return __libc_calloc(count, bytes);
}
void* realloc(void* p, std::size_t bytes)
{
    // Notes the whole new size, not the growth: 100 bytes grown to 150 notes 150.
    noteRequest(bytes);
    return __libc_realloc(p, bytes);
}
}
#endif

namespace orrery::test {

std::size_t largestRequestOf(const std::function<void()>& work)
{
    tLargest = 0;
    tWatching = true;
    work();
    tWatching = false;
    return tLargest;
}

} // namespace orrery::test
