#pragma once
// The timer of a plug-in processor, which a host may construct and destroy on a thread of its own
// while the framework's message thread (a plug-in wrapper's own, or the host's) runs the ticks.
//
// The framework's timer calls its callback with no lock held, and stopping it on another thread
// neither waits for a callback in progress nor calls off one the message thread has already
// chosen to run. So the framework's timer is kept apart from the processor: each callback takes
// this timer's lock and ticks only while the processor is attached; stop() detaches it under that
// lock, so it waits for a tick in progress (and for nothing else: not for the message thread to
// come round), and the framework's timer itself is deleted on the message thread once what runs
// there now has returned.
// Threads: start and stop on any thread but the audio thread; the ticks on the message thread.
#include <functional>
#include <memory>

namespace orrery {

class ProcessorTimer {
public:
    ProcessorTimer() = default;
    ~ProcessorTimer();  // stop()
    ProcessorTimer(const ProcessorTimer&) = delete;
    ProcessorTimer& operator=(const ProcessorTimer&) = delete;

    // `tick` about `hz` times a second on the message thread until stop(). Started once.
    void start(int hz, std::function<void()> tick);
    // Returns once no tick runs and none will start (a tick that stops its own timer runs to its
    // end after this returns). Any thread; again and again.
    void stop();

    // How many stop() calls in this process found a tick in progress on another thread and waited
    // for it to end: counted before the wait begins, so a test holding a tick open learns that the
    // processor's destruction has reached the wait (and has not gone past it).
    static long waitsForATick() noexcept;

private:
    class Ticker;
    std::shared_ptr<Ticker> ticker;
};

} // namespace orrery
