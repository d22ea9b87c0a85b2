#pragma once
// A host that, in its first callback from the plug-in (a parameter changed, a gesture, the
// processor changed), has another of its threads ask the plug-in for its state and waits for the
// answer. Real hosts do this where the callback takes a lock of the host's own that the other
// thread holds while it saves: a plug-in that calls the host while it holds a lock its save needs
// then waits for ever on both threads.
//
// Here such a plug-in fails the test in seconds instead of hanging it: the save is taken as stuck
// once the asking thread has slept for kStuckFor without using any processor time (it waits for
// what the calling thread holds, and the calling thread waits here; a save that runs, however
// slowly on a loaded machine, uses the processor or is ready to; one waiting for a lock another
// thread holds briefly wakes within kStuckFor, however busy the machine). Ten minutes is the hang
// guard beyond that, which no working save reaches. Once the plug-in returns and lets its lock go, the
// asking thread ends and is joined.
#include "tests/support/ThreadTime.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <pthread.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace orrery::test {

class StateAskingHost final : public juce::AudioProcessorListener {
public:
    static constexpr std::chrono::seconds kStuckFor { 10 };

    explicit StateAskingHost(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~StateAskingHost() override
    {
        processor.removeListener(this);
        join();
    }

    // Whether a callback came, whether the state it asked for was given while it waited, and
    // whether the save was seen stuck.
    bool asked() const { return wasAsked; }
    bool answered() const { return answerSeen; }
    bool stuck() const { return stuckSeen; }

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
            askerId.store(::gettid());
            juce::MemoryBlock state;
            processor.getStateInformation(state);
            saved.set_value();
        });
        answerSeen = waitForTheSave(done);
        if (answerSeen)
            asker.join();
    }

    // True once the save is done; false when it is seen stuck, or at the hang guard.
    bool waitForTheSave(std::future<void>& done)
    {
        using Clock = std::chrono::steady_clock;
        clockid_t askerClock {};
        const bool clocked = pthread_getcpuclockid(asker.native_handle(), &askerClock) == 0;
        const auto giveUp = Clock::now() + std::chrono::minutes(10);
        auto stillSince = Clock::now();
        double usedBefore = -1.0;
        while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            const auto now = Clock::now();
            if (now > giveUp)
                return false;
            const double used = clocked ? threadSeconds(askerClock) : -1.0;
            if (!clocked || !asleep() || used != usedBefore) {
                usedBefore = used;
                stillSince = now;
            } else if (now - stillSince > kStuckFor) {
                stuckSeen = true;
                return false;
            }
        }
        return true;
    }

    // Whether the asking thread sleeps now (waits on a lock, or anything else), as the system's
    // list of the process's threads tells it.
    bool asleep() const
    {
        const pid_t id = askerId.load();
        if (id <= 0)
            return false;
        std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
        std::string line;
        std::getline(stat, line);
        // "tid (name) S ...": the name may hold spaces and brackets, the state follows the last.
        const std::size_t nameEnd = line.rfind(')');
        return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
    }

    juce::AudioProcessor& processor;
    std::thread asker;
    std::atomic<pid_t> askerId { 0 };
    bool wasAsked = false;
    bool answerSeen = false;
    bool stuckSeen = false;
};

} // namespace orrery::test
