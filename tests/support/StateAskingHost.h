#pragma once
// A host that, in its first callback from the plug-in (a parameter changed, a gesture, the
// processor changed), has another of its threads ask the plug-in for its state and waits for the
// answer. Real hosts do this where the callback takes a lock of the host's own that the other
// thread holds while it saves: a plug-in that calls the host while it holds a lock its save needs
// then waits for ever on both threads. Here the wait is bounded, far beyond what a save takes, so
// such a plug-in fails the test instead of hanging it; once the plug-in returns and lets its lock
// go, the asking thread ends and is joined.
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <future>
#include <thread>

namespace orrery::test {

class StateAskingHost final : public juce::AudioProcessorListener {
public:
    explicit StateAskingHost(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~StateAskingHost() override
    {
        processor.removeListener(this);
        join();
    }

    // Whether a callback came, and whether the state it asked for was given while it waited.
    bool asked() const { return wasAsked; }
    bool answered() const { return answerSeen; }

    void join()
    {
        if (asker.joinable())
            asker.join();
    }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ask(); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { ask(); }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ask(); }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ask(); }

private:
    void ask()
    {
        if (wasAsked)
            return;
        wasAsked = true;
        std::promise<void> saved;
        std::future<void> done = saved.get_future();
        asker = std::thread([this, saved = std::move(saved)]() mutable {
            juce::MemoryBlock state;
            processor.getStateInformation(state);
            saved.set_value();
        });
        // A save takes milliseconds; a minute is no wait a working plug-in can reach.
        answerSeen = done.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
        if (answerSeen)
            asker.join();
    }

    juce::AudioProcessor& processor;
    std::thread asker;
    bool wasAsked = false;
    bool answerSeen = false;
};

} // namespace orrery::test
