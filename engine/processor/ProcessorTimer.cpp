#include "engine/processor/ProcessorTimer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>

namespace orrery {

namespace {

std::atomic<long> waitsCounted { 0 };

} // namespace

class ProcessorTimer::Ticker final : public juce::Timer {
public:
    explicit Ticker(std::function<void()> tickToCall)
        : tick(std::move(tickToCall))
    {
    }

    void timerCallback() override
    {
        // Recursive: a tick that runs a modal loop may be ticked again inside it.
        const std::lock_guard<std::recursive_mutex> hold(mutex);
        if (!attached)
            return;
        ++depth;
        tick();
        --depth;
    }

    // No tick runs after this returns, but one of this thread's that called it. True when this
    // thread is inside a tick.
    bool detach()
    {
        // Held by another thread only while it runs a tick: that tick is waited for.
        std::unique_lock<std::recursive_mutex> hold(mutex, std::try_to_lock);
        if (!hold.owns_lock()) {
            waitsCounted.fetch_add(1);
            hold.lock();
        }
        attached = false;
        return depth > 0;
    }

private:
    std::recursive_mutex mutex;
    std::function<void()> tick;  // kept until the ticker goes: a tick may be running it
    bool attached = true;
    int depth = 0;  // ticks in progress; seen only by the thread that runs them
};

long ProcessorTimer::waitsForATick() noexcept
{
    return waitsCounted.load();
}

ProcessorTimer::~ProcessorTimer()
{
    stop();
}

void ProcessorTimer::start(int hz, std::function<void()> tick)
{
    if (ticker != nullptr)
        return;
    ticker = std::make_shared<Ticker>(std::move(tick));
    ticker->startTimerHz(hz);
}

void ProcessorTimer::stop()
{
    if (ticker == nullptr)
        return;
    const bool insideTick = ticker->detach();
    ticker->stopTimer();
    std::shared_ptr<Ticker> last = std::move(ticker);
    // On the message thread, outside a tick, nothing can be calling the ticker: it goes now. On any
    // other thread the message thread may have chosen it just before it stopped, and enters it
    // still (finding it detached): it goes on the message thread, after what runs there now. Where
    // no message loop takes it any more, it goes with the loop's queue (or at once, when that is
    // gone already).
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || (manager->isThisTheMessageThread() && !insideTick))
        return;
    juce::MessageManager::callAsync([last] {});
}

} // namespace orrery
