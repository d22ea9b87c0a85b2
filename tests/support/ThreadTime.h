#pragma once
// The processor time a thread has used (its own work and the kernel's on its behalf, page faults
// included): what one read or import costs, however busy the machine is with other tests. Bounds
// on it catch a reader that hangs or grows out of proportion, and hold on a loaded machine where
// a bound on elapsed time would not.
#include <pthread.h>
#include <time.h>

namespace orrery::test {

// How many times slower a build with a sanitizer, or without optimisation, runs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
inline constexpr double kSlowBuild = 20.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr double kSlowBuild = 20.0;
#else
inline constexpr double kSlowBuild = 1.0;
#endif
#else
inline constexpr double kSlowBuild = 1.0;
#endif

// The clock of the calling thread, which another thread (a watchdog) may read.
inline clockid_t thisThreadsClock()
{
    clockid_t clock {};
    pthread_getcpuclockid(pthread_self(), &clock);
    return clock;
}

// Seconds of processor time on a thread's clock.
inline double threadSeconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Seconds of processor time the calling thread spends in `work`.
template <typename Work>
double threadSecondsOf(Work&& work)
{
    const clockid_t clock = thisThreadsClock();
    const double start = threadSeconds(clock);
    work();
    return threadSeconds(clock) - start;
}

} // namespace orrery::test
