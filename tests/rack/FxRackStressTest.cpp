// Slot types changed from the message thread while an audio thread processes blocks: the
// hand-over must stay race-free (run under ThreadSanitizer and AddressSanitizer) and every retired
// unit must be freed.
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
#include <cstdlib>
#include <thread>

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

} // namespace
} // namespace orrery
