#pragma once
// The bounds one read of outside bytes is held to in the damaged-input tests: the reading
// thread's processor time, watched by a thread of its own that stops the run as soon as the bound
// is passed, and the rise of the process's peak memory.
#include "tests/support/AllocCounter.h"
#include "tests/support/ThreadTime.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace orrery::test {

// The process's resident memory now and at its peak, in megabytes; the peak starts again from
// now where the system lets it, so what a read adds is measured rather than hidden under an
// earlier peak.
inline long statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field)) / 1024;
    return 0;
}

inline long peakFromNow()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return std::max(statusMegabytes("VmRSS:"), statusMegabytes("VmHWM:"));
}

// A reader that waits rather than works is stopped when this many times its bound have passed.
inline constexpr double kWaitingFactor = 10.0;

// How long one read of an input may take and how far the process's peak memory may rise
// meanwhile. A watchdog fails the run, naming the input, as soon as the reading thread has spent
// more processor time than the bound (or waited ten times as long): a reader that never returns
// stops the test there, not at the test driver's timeout.
class ReadBounds {
public:
    ReadBounds(std::string inputName, double seconds, long megabytes = 64)
        : name(std::move(inputName)),
          limit(seconds * kSlowBuild),
          memoryLimit(megabytes),
          watchdog([this] { watch(); })
    {
    }
    ReadBounds(const juce::File& input, double seconds, long megabytes = 64)
        : ReadBounds(input.getFileName().toStdString(), seconds, megabytes)
    {
    }

    ~ReadBounds()
    {
        const double took = threadSeconds(reader) - cpuAtStart;
        {
            const std::lock_guard<std::mutex> hold(mutex);
            done = true;
        }
        wake.notify_one();
        watchdog.join();
        ::testing::Test::RecordProperty(name + " ms", static_cast<int>(took * 1000.0));
        // A sanitizer's shadow memory and its quarantine of freed blocks make the resident size
        // no measure of what the reader holds there.
        if (ORRERY_COUNTS_ALLOCATIONS) {
            EXPECT_LT(statusMegabytes("VmHWM:") - memoryAtStart, memoryLimit) << name << ": megabytes more at the peak";
        }
    }

    ReadBounds(const ReadBounds&) = delete;
    ReadBounds& operator=(const ReadBounds&) = delete;

private:
    void watch()
    {
        std::unique_lock<std::mutex> hold(mutex);
        while (!wake.wait_for(hold, std::chrono::milliseconds(10), [this] { return done; })) {
            const double working = threadSeconds(reader) - cpuAtStart;
            const double waiting = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (working > limit || waiting > kWaitingFactor * limit) {
                std::fprintf(stderr, "\n[  FAILED  ] reading %s passed its bound of %.2f s (%.2f s working, %.2f s in all): stopped\n",
                             name.c_str(), limit, working, waiting);
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        }
    }

    const std::string name;
    const double limit;
    const long memoryLimit;
    const long memoryAtStart = peakFromNow();
    const clockid_t reader = thisThreadsClock();
    const double cpuAtStart = threadSeconds(reader);
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread watchdog;  // last: it starts once everything it reads exists
};


} // namespace orrery::test
