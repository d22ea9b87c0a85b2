// Slot types changed from the message thread while an audio thread processes blocks: the
// hand-over must stay race-free (run under ThreadSanitizer and AddressSanitizer) and every retired
// unit must be freed. And restores made on several host threads at once: the host must end
// holding the values the rack holds.
//
// A soak is a fixed number of changes; most wait for the audio thread to play a block with them,
// so however busy the machine, every soak hands units over and retires them the same number of
// times. CTest runs a short soak; ORRERY_RACK_STRESS_CHANGES=30000 runs a long one.
#include "rack/FxRackProcessor.h"

#include "fx/FxRegistry.h"
#include "tests/rack/ProbeUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace orrery {
namespace {

// The changes a soak makes: ORRERY_RACK_STRESS_CHANGES, or the short soak's count.
int soakChanges(int shortSoak)
{
    if (const char* s = std::getenv("ORRERY_RACK_STRESS_CHANGES")) {
        const int v = std::atoi(s);
        if (v > 0)
            return v;
    }
    return shortSoak;
}

struct SoakResult {
    long blocks = 0;
    int changes = 0;
    bool stalled = false;  // the audio thread played no more blocks
    bool finite = true;
};

SoakResult soak(FxRackProcessor& rack, int changes, int maxType)
{
    rack.prepareToPlay(48000.0, 256);
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        juce::Random noise(7);
        while (!stop.load()) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample(c, i, noise.nextFloat() - 0.5f);
            rack.processBlock(buffer, midi);
            for (int i = 0; i < 256; i += 37)
                if (!std::isfinite(buffer.getSample(0, i)) || !std::isfinite(buffer.getSample(1, i)))
                    finite.store(false);
            blocks.fetch_add(1);
        }
    });

    // Until the audio thread has played a whole block begun after the call (the one under way
    // when it was made may predate the change). The limit only turns a stalled audio thread into a
    // failure.
    auto playedABlock = [&] {
        const long target = blocks.load() + 2;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (blocks.load() < target) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::yield();
        }
        return true;
    };

    SoakResult result;
    juce::Random pick(11);
    while (result.changes < changes) {
        const int slot = pick.nextInt(FxRackProcessor::kNumSlots);
        test::setPlain(rack, FxRackProcessor::typeId(slot), static_cast<float>(pick.nextInt(maxType + 1)));
        if (pick.nextInt(4) == 0)
            test::setPlain(rack, FxRackProcessor::bypassId(slot), pick.nextBool() ? 1.0f : 0.0f);
        test::setPlain(rack, FxRackProcessor::valueId(slot, pick.nextInt(8)), pick.nextFloat());
        rack.syncSlots();
        ++result.changes;
        // One change in four follows the last at once, so several retired units can wait together.
        if (pick.nextInt(4) != 0 && !playedABlock()) {
            result.stalled = true;
            break;
        }
    }
    stop.store(true);
    audio.join();
    result.blocks = blocks.load();
    result.finite = finite.load();
    return result;
}

TEST(FxRackStress, TypeChangesWhileAudioRunsFreeEveryRetiredUnit)
{
    {
        FxRackProcessor rack(&test::makeCounting);
        const int changes = soakChanges(1000);
        const auto r = soak(rack, changes, 8);
        EXPECT_FALSE(r.stalled);
        EXPECT_EQ(r.changes, changes);
        EXPECT_GT(r.blocks, 0);
        EXPECT_TRUE(r.finite);

        // Audio has stopped: one more pass frees whatever the last callback kept alive.
        rack.syncSlots();
        EXPECT_EQ(rack.retiredCount(), 0);
        int occupied = 0;
        for (int s = 0; s < FxRackProcessor::kNumSlots; ++s)
            occupied += rack.publishedTypeIndex(s) != 0 ? 1 : 0;
        EXPECT_EQ(test::CountingUnit::liveCount.load(), occupied);
    }
    EXPECT_EQ(test::CountingUnit::liveCount.load(), 0);
}

TEST(FxRackStress, RegisteredUnitsSurviveTheSameSoak)
{
    // The same soak over every registry type: whichever units exist are built, swapped and
    // freed for real (fewer changes by default: real units take longer to build and play).
    FxRackProcessor rack;
    const int changes = soakChanges(300);
    const auto r = soak(rack, changes, fx::fxTypeCount() - 1);
    EXPECT_FALSE(r.stalled);
    EXPECT_EQ(r.changes, changes);
    EXPECT_GT(r.blocks, 0);
    EXPECT_TRUE(r.finite);
    rack.syncSlots();
    EXPECT_EQ(rack.retiredCount(), 0);
}

// A host that keeps, per parameter, the values it is told in the order its callbacks ran, under a
// lock of its own as a host's project model would.
class RecordingHost final : public juce::AudioProcessorListener {
public:
    explicit RecordingHost(juce::AudioProcessor& p) : processor(p)
    {
        for (auto* parameter : processor.getParameters())
            told.push_back({ parameter->getValue() });
        processor.addListener(this);
    }
    ~RecordingHost() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        const std::lock_guard<std::mutex> hold(lock);
        told[static_cast<std::size_t>(index)].push_back(value);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    // Per parameter, the last value told before the previous call, then every value told since;
    // the last one stays to lead the next call's list.
    std::vector<std::vector<float>> takeTold()
    {
        const std::lock_guard<std::mutex> hold(lock);
        auto all = told;
        for (auto& values : told)
            values.erase(values.begin(), values.end() - 1);
        return all;
    }

private:
    juce::AudioProcessor& processor;
    std::mutex lock;
    std::vector<std::vector<float>> told;
};

// The interleaving a round forces: the first restoring thread, having read the value of its
// k-th parameter to tell, waits there until every other restore has returned, so the others'
// values reach the host before a value the first one read earlier.
struct Interleaving {
    std::mutex lock;
    std::condition_variable othersDone;
    int othersRunning = 0;
    std::atomic<int> tellingsBeforeWait { 0 };
};
Interleaving* interleaving = nullptr;
thread_local bool waitsForTheOthers = false;

void holdTheFirstTelling(int)
{
    if (!waitsForTheOthers || interleaving->tellingsBeforeWait.fetch_sub(1) != 0)
        return;
    std::unique_lock<std::mutex> hold(interleaving->lock);
    // A bound only so a rack whose restores wait for each other fails instead of hanging.
    interleaving->othersDone.wait_for(hold, std::chrono::minutes(1), [] { return interleaving->othersRunning == 0; });
}

// A random rack state: every slot's type (among probe units), bypass and values.
juce::MemoryBlock randomState(FxRackProcessor& source, std::mt19937& random)
{
    for (int s = 0; s < FxRackProcessor::kNumSlots; ++s) {
        test::setPlain(source, FxRackProcessor::typeId(s), static_cast<float>(random() % 9));
        test::setPlain(source, FxRackProcessor::bypassId(s), static_cast<float>(random() % 2));
        for (int m = 0; m < FxRackProcessor::kValuesPerSlot; ++m)
            test::setPlain(source, FxRackProcessor::valueId(s, m), static_cast<float>(random() % 1000) / 999.0f);
    }
    juce::MemoryBlock state;
    source.getStateInformation(state);
    return state;
}

// Three host threads restore three different states at once, round after round; in each round the
// first of them is held at one of its tellings, between reading the value and telling it, until
// the others are done. Once
// all three have returned, the last value the host heard of each parameter is the one the rack
// holds. Run under ThreadSanitizer.
TEST(FxRackStress, RestoresOnSeveralHostThreadsLeaveTheHostHoldingTheRacksValues)
{
    constexpr int kThreads = 3;
    const int rounds = soakChanges(300) / kThreads;  // a restore is a change here
    FxRackProcessor rack(&test::makeCounting), source(&test::makeCounting);
    RecordingHost host(rack);
    Interleaving forced;
    interleaving = &forced;
    FxRackParameters::setBeforeTellingHook(&holdTheFirstTelling);
    struct Unhook {
        ~Unhook()
        {
            FxRackParameters::setBeforeTellingHook(nullptr);
            interleaving = nullptr;
        }
    } unhook;

    std::mt19937 random(89);
    std::vector<juce::String> faults;
    for (int round = 0; round < rounds; ++round) {
        std::vector<juce::MemoryBlock> states;
        for (int t = 0; t < kThreads; ++t)
            states.push_back(randomState(source, random));
        forced.othersRunning = kThreads - 1;
        forced.tellingsBeforeWait = static_cast<int>(random() % 40);
        std::atomic<bool> go { false };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                waitsForTheOthers = t == 0;
                while (!go.load())
                    std::this_thread::yield();
                rack.setStateInformation(states[static_cast<std::size_t>(t)].getData(),
                                         static_cast<int>(states[static_cast<std::size_t>(t)].getSize()));
                if (t != 0) {
                    const std::lock_guard<std::mutex> hold(forced.lock);
                    --forced.othersRunning;
                    forced.othersDone.notify_all();
                }
            });
        go.store(true);
        for (auto& thread : threads)
            thread.join();

        const auto told = host.takeTold();
        const auto& parameters = rack.getParameters();
        for (int i = 0; i < parameters.size(); ++i) {
            const float held = parameters[i]->getValue();
            const auto& values = told[static_cast<std::size_t>(i)];
            if (values.back() == held)
                continue;
            juce::String fault = "round " + juce::String(round) + ", "
                                 + dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i])->paramID + ": told";
            for (const float v : values)
                fault << " " << v;
            faults.push_back(fault + "; held " + juce::String(held));
        }
    }
    juce::String listed;
    for (std::size_t i = 0; i < faults.size() && i < 8; ++i)
        listed << "\n  " << faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " parameters of " << rounds << " rounds end told another value:" << listed;
}

} // namespace
} // namespace orrery
