/*
 * Sends each host-facing call straight out or into a list that its own thread empties later. The
 * public methods wrap their arguments in a Call stamped with the calling thread, and call() picks
 * the path. Dropping the last hold of SessionMutex runs `released`, which the processor binds to
 * sendKept(). keptMutex guards both lists and is free again before a call goes out.
 */
#include "engine/processor/HostCalls.h"

#include <algorithm>

namespace orrery {

void SessionMutex::lock()
{
    // Only the owner finds its own id here, so the plain int depth is touched by the holding
    // thread alone.
    if (heldHere()) {
        ++depth;
        return;
    }
    mutex.lock();
    owner.store(std::this_thread::get_id(), std::memory_order_release);
    depth = 1;
}

bool SessionMutex::try_lock()
{
    if (heldHere()) {
        ++depth;
        return true;
    }
    if (!mutex.try_lock())
        return false;
    owner.store(std::this_thread::get_id(), std::memory_order_release);
    depth = 1;
    return true;
}

void SessionMutex::unlock()
{
    if (--depth > 0)
        return;
    // Cleared before the mutex is freed: the other way round, this store could wipe the id the
    // next holder had just written. Two locks and two unlocks take depth through 1, 2, 1, 0, and
    // only the last gets here.
    owner.store(std::thread::id(), std::memory_order_release);
    mutex.unlock();
    if (released)
        released();
}

HostCalls::HostCalls(juce::AudioProcessor& owner, std::function<bool()> heldHere)
    : processor(owner)
    , held(std::move(heldHere))
{
    // A drag's or an answer's calls fit without growing.
    kept.reserve(64);
}

void HostCalls::beginGesture(juce::AudioProcessorParameter& parameter)
{
    call({ std::this_thread::get_id(), Kind::begin, &parameter, {} });
}

void HostCalls::endGesture(juce::AudioProcessorParameter& parameter)
{
    call({ std::this_thread::get_id(), Kind::end, &parameter, {} });
}

void HostCalls::valueChanged(juce::AudioProcessorParameter& parameter)
{
    call({ std::this_thread::get_id(), Kind::value, &parameter, {} });
}

void HostCalls::parameterInfoChanged()
{
    call({ std::this_thread::get_id(), Kind::info, nullptr, {} });
}

void HostCalls::reach(std::function<void()> other)
{
    call({ std::this_thread::get_id(), Kind::other, nullptr, std::move(other) });
}

void HostCalls::call(Call c)
{
    const bool holding = held();
    {
        const std::lock_guard<std::mutex> lock(keptMutex);
        // Kept while held, and behind the calls this thread is still making, in their order.
        if (holding || std::find(sending.begin(), sending.end(), c.thread) != sending.end()) {
            kept.push_back(std::move(c));
            return;
        }
    }
    make(c);
}

void HostCalls::sendKept()
{
    const std::thread::id self = std::this_thread::get_id();
    if (held())
        return;
    {
        const std::lock_guard<std::mutex> lock(keptMutex);
        if (std::find(sending.begin(), sending.end(), self) != sending.end())
            return;
        // Until the erase below, a call this thread makes from inside a host callback joins the
        // end of `kept`.
        sending.push_back(self);
    }
    for (;;) {
        Call next {};
        {
            const std::lock_guard<std::mutex> lock(keptMutex);
            const auto mine = std::find_if(kept.begin(), kept.end(), [&](const Call& c) { return c.thread == self; });
            if (mine == kept.end()) {
                sending.erase(std::find(sending.begin(), sending.end(), self));
                return;
            }
            next = std::move(*mine);
            // Removed before it is made, since a callback's push_back could invalidate the
            // iterator.
            kept.erase(mine);
        }
        make(next);
    }
}

void HostCalls::make(const Call& c)
{
    // The one place a call reaches the host: never while this thread holds what a host's state or
    // program call waits for.
    jassert(!held());
    switch (c.kind) {
    case Kind::begin:
        c.parameter->beginChangeGesture();
        break;
    case Kind::end:
        c.parameter->endChangeGesture();
        break;
    case Kind::value:
        // Value calls kept for one parameter are not merged: each goes out with the value read at
        // that moment.
        c.parameter->sendValueChangedMessageToListeners(c.parameter->getValue());
        break;
    case Kind::info:
        processor.updateHostDisplay(juce::AudioProcessor::ChangeDetails().withParameterInfoChanged(true));
        break;
    case Kind::other:
        c.other();
        break;
    }
}

} // namespace orrery
