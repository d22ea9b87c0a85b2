#pragma once
// Waits on the message loop for an event, never for a stretch of time: the framework delivers one
// message a pass of its loop and stops when its time is up, so a wait of a fixed time decides
// nothing on a machine that is slow just then. Each wait has a hang guard far beyond any load.
//
// Threads: the message thread.
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace orrery::test {

// Runs the message loop until `done` holds, for a minute at most; whether it held.
inline bool dispatchUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 6000 && !done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return done();
}

// Runs the message loop until every message posted before the call has been delivered (a message
// posted now comes after them all); whether they were.
inline bool dispatchPosted()
{
    const auto delivered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([delivered] { *delivered = true; });
    return dispatchUntil([&delivered] { return *delivered; });
}

} // namespace orrery::test
