// Slot types changed from the message thread while an audio thread processes blocks: the
// hand-over must stay race-free (run under ThreadSanitizer and AddressSanitizer) and every retired
// unit must be freed. And restores made on several host threads at once, while the host also sets
// values on threads of its own and from its callback: once they are done and the rack's pass that
// tells the host again has run, the host must hold the values the rack holds.
//
// A soak is a fixed number of changes; most wait for the audio thread to play a block with them,
// so however busy the machine, every soak hands units over and retires them the same number of
// times. CTest runs a short soak; ORRERY_RACK_STRESS_CHANGES=30000 runs a long one.
#include "rack/FxRackProcessor.h"

#include "fx/FxRegistry.h"
#include "tests/rack/ProbeUnit.h"
#include "tests/rack/RecordingHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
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

// Restores the states on as many host threads at once, the first of them held at one of its
// tellings until the others have returned (see Interleaving), and returns once all have.
// `started` runs as the threads are let go.
void restoreAtOnce(FxRackProcessor& rack, const std::vector<juce::MemoryBlock>& states, int tellingsBeforeWait,
                   const std::function<void()>& started = {})
{
    Interleaving& forced = *interleaving;
    forced.othersRunning = static_cast<int>(states.size()) - 1;
    forced.tellingsBeforeWait = tellingsBeforeWait;
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < states.size(); ++t)
        threads.emplace_back([&, t] {
            waitsForTheOthers = t == 0;
            while (!go.load())
                std::this_thread::yield();
            rack.setStateInformation(states[t].getData(), static_cast<int>(states[t].getSize()));
            if (t != 0) {
                const std::lock_guard<std::mutex> hold(forced.lock);
                --forced.othersRunning;
                forced.othersDone.notify_all();
            }
        });
    go.store(true);
    if (started)
        started();
    for (auto& thread : threads)
        thread.join();
}

// Adds to `faults` each parameter whose last value the host holds is not the rack's, with the
// values the host came to hold in the round.
void addMismatches(FxRackProcessor& rack, test::RecordingHost& host, int round, std::vector<juce::String>& faults)
{
    const auto told = host.takeTold();
    const auto& parameters = rack.getParameters();
    for (int i = 0; i < parameters.size(); ++i) {
        const float held = parameters[i]->getValue();
        const auto& values = told[static_cast<std::size_t>(i)];
        if (values.back() == held)
            continue;
        juce::String fault = "round " + juce::String(round) + ", "
                             + dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i])->paramID + ": held";
        for (const float v : values)
            fault << " " << v;
        faults.push_back(fault + "; the rack " + juce::String(held));
    }
}

juce::String listed(const std::vector<juce::String>& faults)
{
    juce::String list;
    for (std::size_t i = 0; i < faults.size() && i < 8; ++i)
        list << "\n  " << faults[i];
    return list;
}

// The interleaving of a test's rounds (see restoreAtOnce), with the rack's hook set while it lives.
struct ForcedRounds {
    explicit ForcedRounds(FxRackParameters::BeforeTellingHook hook)
    {
        interleaving = &forced;
        FxRackParameters::setBeforeTellingHook(hook);
    }
    ~ForcedRounds()
    {
        FxRackParameters::setBeforeTellingHook(nullptr);
        interleaving = nullptr;
    }
    ForcedRounds(const ForcedRounds&) = delete;
    ForcedRounds& operator=(const ForcedRounds&) = delete;

    Interleaving forced;
};

// The rack's timer passes (tellHostAgain) on a thread of their own, one after another, while it
// lives: as the message thread runs them while host threads restore.
class PassesMeanwhile {
public:
    explicit PassesMeanwhile(FxRackProcessor& rack)
        : thread([this, &rack] {
              while (!done.load()) {
                  rack.parameters.tellHostAgain();
                  std::this_thread::yield();
              }
          })
    {
    }
    ~PassesMeanwhile()
    {
        done = true;
        thread.join();
    }
    PassesMeanwhile(const PassesMeanwhile&) = delete;
    PassesMeanwhile& operator=(const PassesMeanwhile&) = delete;

private:
    std::atomic<bool> done { false };
    std::thread thread;
};

std::vector<juce::MemoryBlock> randomStates(FxRackProcessor& source, std::mt19937& random, int count)
{
    std::vector<juce::MemoryBlock> states;
    for (int t = 0; t < count; ++t)
        states.push_back(randomState(source, random));
    return states;
}

// Three host threads restore three different states at once, round after round; in each round the
// first of them is held at one of its tellings, between reading the value and telling it, until
// the others are done, while the rack's timer passes run on a thread of their own. Once all three
// have returned and one more pass has run, the last value the host heard of each parameter is the
// one the rack holds. Run under ThreadSanitizer.
TEST(FxRackStress, RestoresOnSeveralHostThreadsLeaveTheHostHoldingTheRacksValues)
{
    constexpr int kThreads = 3;
    const int rounds = soakChanges(300) / kThreads;  // a restore is a change here
    FxRackProcessor rack(&test::makeCounting), source(&test::makeCounting);
    test::RecordingHost host(rack);
    const ForcedRounds forced(&holdTheFirstTelling);

    std::mt19937 random(89);
    std::vector<juce::String> faults;
    for (int round = 0; round < rounds; ++round) {
        const auto states = randomStates(source, random, kThreads);
        {
            const PassesMeanwhile passes(rack);
            restoreAtOnce(rack, states, static_cast<int>(random() % 40));
        }
        rack.parameters.tellHostAgain();
        addMismatches(rack, host, round, faults);
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " parameters of " << rounds
                                << " rounds end told another value:" << listed(faults);
}

// A thread of the host's own that sets one parameter, as the host's change (see RecordingHost):
// once for each set asked of it, and, once started and while none is asked, on its own until its
// own sets run out.
class FastHost {
public:
    FastHost(test::RecordingHost& recordingHost, int parameterIndex, int ownSets, unsigned seed)
        : parameter(parameterIndex), host(recordingHost), ownSetsLater(ownSets), values(seed),
          thread([this] { run(); })
    {
    }
    ~FastHost() { finish(); }
    FastHost(const FastHost&) = delete;
    FastHost& operator=(const FastHost&) = delete;

    void start()
    {
        const std::lock_guard<std::mutex> hold(lock);
        ownSetsLeft = ownSetsLater;
        wake.notify_all();
    }

    // Returns once the host has made the set asked for. The bound only turns a rack whose telling
    // waits for the host's set into a failure instead of a hang.
    void setAndWait()
    {
        std::unique_lock<std::mutex> hold(lock);
        ++asked;
        wake.notify_all();
        wake.wait_for(hold, std::chrono::minutes(10), [this] { return asked == 0; });
    }

    void finish()
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            finished = true;
            wake.notify_all();
        }
        if (thread.joinable())
            thread.join();
    }

    const int parameter;
    int setsBetween = 0;  // how many more tellings of the parameter a set comes between (see setBetween)

private:
    void run()
    {
        for (;;) {
            std::unique_lock<std::mutex> hold(lock);
            wake.wait(hold, [this] { return asked > 0 || ownSetsLeft > 0 || finished; });
            const bool forAsk = asked > 0;
            if (!forAsk && finished)
                return;
            if (!forAsk)
                --ownSetsLeft;
            hold.unlock();
            host.set(parameter, static_cast<float>(values() % 1000) / 999.0f);
            if (forAsk) {
                hold.lock();
                --asked;
                wake.notify_all();
            }
        }
    }

    test::RecordingHost& host;
    std::mutex lock;
    std::condition_variable wake;
    int asked = 0;
    const int ownSetsLater;
    int ownSetsLeft = 0;
    bool finished = false;
    std::mt19937 values;
    std::thread thread;
};
FastHost* fastHost = nullptr;

// The first restoring thread, once it has read the value of the fast host's parameter to tell
// (after any wait for the others), waits for the host to set it, for as many tellings as asked.
void holdThenSetBetween(int index)
{
    holdTheFirstTelling(index);
    if (waitsForTheOthers && index == fastHost->parameter && fastHost->setsBetween-- > 0)
        fastHost->setAndWait();
}

// The host sets one parameter on a thread of its own faster than the rack tells it of restores on
// three threads: in each round between the reading and the telling on the restoring thread held
// for the others (up to 24 times in a row, past any fixed number of tellings), and on its own
// while the restores run. From its callback it also writes another parameter back a few times. Once all
// threads have returned and the rack's pass has run, the host holds what the rack holds, every
// parameter, every round.
TEST(FxRackStress, AHostSettingFasterThanATellingEndsHoldingTheRacksValues)
{
    constexpr int kThreads = 3;
    constexpr int kWriteBacks = 3;
    const int rounds = soakChanges(300) / kThreads;
    FxRackProcessor rack(&test::makeCounting), source(&test::makeCounting);
    test::RecordingHost host(rack);
    std::atomic<int> writtenBack { -1 }, writeBacksLeft { 0 }, writeBacks { 0 };
    host.onTold = [&](int index, float) {
        if (index == writtenBack.load() && writeBacksLeft.fetch_sub(1) > 0)
            host.set(index, static_cast<float>(writeBacks.fetch_add(1) % 997) / 996.0f);
    };
    const ForcedRounds forced(&holdThenSetBetween);

    std::mt19937 random(97);
    std::vector<juce::String> faults;
    for (int round = 0; round < rounds; ++round) {
        const auto states = randomStates(source, random, kThreads);
        const int fast = static_cast<int>(random() % FxRackParameters::kCount);
        writtenBack = static_cast<int>((static_cast<unsigned>(fast) + 1 + random() % (FxRackParameters::kCount - 1))
                                       % FxRackParameters::kCount);
        writeBacksLeft = kWriteBacks;
        {
            FastHost setter(host, fast, 32, static_cast<unsigned>(random()));
            setter.setsBetween = static_cast<int>(random() % 25);
            fastHost = &setter;
            restoreAtOnce(rack, states, static_cast<int>(random() % 40), [&setter] { setter.start(); });
            setter.finish();
            fastHost = nullptr;
        }
        rack.parameters.tellHostAgain();
        addMismatches(rack, host, round, faults);
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " parameters of " << rounds
                                << " rounds end with the host holding another value:" << listed(faults);
}

// Four host threads automate parameters without a pause (each its own quarter of them) while three
// restore, round after round, as in RestoresOnSeveralHostThreads: each of the host's sets is
// recorded in its project first and made to the parameter after, as two steps, so a telling can
// reach the host between them. Once every thread is done and the rack's pass has run, the host
// holds what the rack holds, every parameter, every round.
TEST(FxRackStress, AHostThatRecordsBeforeItSetsEndsHoldingTheRacksValues)
{
    constexpr int kThreads = 3;
    constexpr int kAutomators = 4;
    const int rounds = soakChanges(300) / kThreads;
    FxRackProcessor rack(&test::makeCounting), source(&test::makeCounting);
    test::RecordingHost host(rack);
    const ForcedRounds forced(&holdTheFirstTelling);

    std::mt19937 random(101);
    std::vector<juce::String> faults;
    for (int round = 0; round < rounds; ++round) {
        const auto states = randomStates(source, random, kThreads);
        std::atomic<bool> restoring { true };
        std::vector<std::thread> automation;
        const unsigned seed = static_cast<unsigned>(random());
        restoreAtOnce(rack, states, static_cast<int>(random() % 40), [&] {
            for (int a = 0; a < kAutomators; ++a)
                automation.emplace_back([&, a] {
                    std::mt19937 values(seed + static_cast<unsigned>(a));
                    while (restoring.load()) {
                        const int index = a + kAutomators * static_cast<int>(values() % (FxRackParameters::kCount / kAutomators));
                        host.set(index, static_cast<float>(values() % 1000) / 999.0f,
                                 test::RecordingHost::Notice::afterRecording);
                    }
                });
        });
        restoring = false;
        for (auto& thread : automation)
            thread.join();
        rack.parameters.tellHostAgain();
        addMismatches(rack, host, round, faults);
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " parameters of " << rounds
                                << " rounds end with the host holding another value:" << listed(faults);
}

// A host that answers every telling it hears by setting another parameter from its callback (its
// own change), four threads of its own automating parameters, and two threads restoring states in
// a loop, while the rack's timer passes run; then everything stops but the host's answers. After
// three passes of the timer, the host holds every value the rack holds, every round, whatever came
// before the quiet. A soak: which interleavings it meets is left to the threads' timing
// (FxRackState.AQuietHostEndsHoldingTheRacksValuesWhateverCameBefore makes them step by step).
// Run under ThreadSanitizer.
TEST(FxRackStress, AQuietHostEndsHoldingTheRacksValuesWhateverCameBefore)
{
    constexpr int kAutomators = 4;
    constexpr int kRestorers = 2;
    constexpr int kRestoresEach = 12;
    const int rounds = soakChanges(300) * 4 / (kRestorers * kRestoresEach);
    FxRackProcessor rack(&test::makeCounting), source(&test::makeCounting);
    test::RecordingHost host(rack);
    std::atomic<unsigned> answers { 0 };
    host.onTold = [&](int index, float) {
        const unsigned n = answers.fetch_add(1);
        const int other = static_cast<int>((static_cast<unsigned>(index) + 1 + n % (FxRackParameters::kCount - 1))
                                           % FxRackParameters::kCount);
        // Without the notice: from the callback, the parameters' listener locks taken in a ring
        // would be the test host's own lock-order inversion.
        host.set(other, static_cast<float>(n % 997) / 996.0f, test::RecordingHost::Notice::leftOut);
    };

    std::mt19937 random(103);
    std::vector<juce::String> faults;
    for (int round = 0; round < rounds; ++round) {
        const auto states = randomStates(source, random, kRestorers);
        const unsigned seed = static_cast<unsigned>(random());
        {
            const PassesMeanwhile passes(rack);
            std::atomic<int> restoring { kRestorers };
            std::vector<std::thread> threads;
            for (int a = 0; a < kAutomators; ++a)
                threads.emplace_back([&, a] {
                    std::mt19937 values(seed + static_cast<unsigned>(a));
                    while (restoring.load() > 0)
                        host.set(static_cast<int>(values() % FxRackParameters::kCount),
                                 static_cast<float>(values() % 1000) / 999.0f);
                });
            for (int r = 0; r < kRestorers; ++r)
                threads.emplace_back([&, r] {
                    for (int k = 0; k < kRestoresEach; ++k) {
                        const auto& state = states[static_cast<std::size_t>((r + k) % kRestorers)];
                        rack.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                    }
                    restoring.fetch_sub(1);
                });
            for (auto& thread : threads)
                thread.join();
        }
        for (int pass = 0; pass < 3; ++pass)
            rack.parameters.tellHostAgain();
        addMismatches(rack, host, round, faults);
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " parameters of " << rounds
                                << " rounds end with the host holding another value:" << listed(faults);
}

} // namespace
} // namespace orrery
