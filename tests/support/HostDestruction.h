#pragma once
// A processor destroyed on a host thread while the message thread is inside its timer's pass: the
// test's hook inside the pass calls startInsideThePass, which starts the destruction on a thread of
// its own and holds the pass open until the destruction has either ended (it did not wait for the
// pass) or reached the processor timer's wait for the pass. So the outcome never depends on how
// long anything takes, and a destruction that does not wait is caught at once.
#include "engine/processor/ProcessorTimer.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace orrery::test {

struct HostDestruction {
    // True when the destruction ended inside the pass.
    bool startInsideThePass(std::function<void()> destroy)
    {
        const long waitsBefore = ProcessorTimer::waitsForATick();
        host = std::thread([this, destroy = std::move(destroy)] {
            destroy();
            destroyed = true;
        });
        while (!destroyed.load() && ProcessorTimer::waitsForATick() == waitsBefore)
            std::this_thread::yield();
        return destroyed.load();
    }

    // Once the pass has returned.
    void join()
    {
        if (host.joinable())
            host.join();
    }

    ~HostDestruction() { join(); }

    std::thread host;
    std::atomic<bool> destroyed { false };
};

} // namespace orrery::test
