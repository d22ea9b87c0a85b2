#pragma once
// What ticks with the processor: listeners it calls on the message thread right after its own
// 30 Hz work (syncing resources, echoing values to the host). The open editor ticks this way
// rather than on a timer of its own, so the two share one wake-up of the message thread.
namespace orrery {

class TickListener {
public:
    virtual ~TickListener() = default;
    virtual void processorTicked() = 0;
};

} // namespace orrery
