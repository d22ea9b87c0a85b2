#pragma once
// A change a host makes on a thread of its own (a restore, a program change, a load), held once it
// has taken its place among the session's changes and done its file work, until the test lets it
// go on: it arrived before whatever the test does meanwhile, and applies after it. The processor's
// afterFileWork belongs to this object while it lives; on any other thread it runs `atNextFileWork`
// once (the test's own action, at the moment its file work is done).
#include "engine/processor/OrreryProcessor.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace orrery::test {

class HeldChange {
public:
    explicit HeldChange(OrreryProcessor& p)
        : proc(p)
    {
        proc.afterFileWork = [this] {
            if (onHeldThread()) {
                std::unique_lock<std::mutex> lock(mutex);
                reached = true;
                changed.notify_all();
                changed.wait(lock, [this] { return released; });
            } else if (auto action = std::exchange(atNextFileWork, nullptr)) {
                action();
            }
        };
    }
    ~HeldChange()
    {
        letGo();
        proc.afterFileWork = nullptr;
    }
    HeldChange(const HeldChange&) = delete;
    HeldChange& operator=(const HeldChange&) = delete;

    // Starts `change` on a host thread; returns once it is held at its file work.
    void hold(std::function<void()> change)
    {
        letGo();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            reached = released = false;
        }
        host = std::thread([change = std::move(change)] {
            onHeldThread() = true;
            change();
        });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return reached; });
    }
    // The held change goes on; returns once it has returned (applied, or been dropped).
    void letGo()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
        if (host.joinable())
            host.join();
    }

    std::function<void()> atNextFileWork;

private:
    static bool& onHeldThread()
    {
        thread_local bool held = false;
        return held;
    }

    OrreryProcessor& proc;
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false, released = false;
    std::thread host;
};

} // namespace orrery::test
