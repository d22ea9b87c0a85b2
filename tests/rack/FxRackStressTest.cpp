// Slot types changed from the message thread every few milliseconds while an audio thread
// processes blocks: the hand-over must stay race-free (run under ThreadSanitizer and
// AddressSanitizer) and every retired unit must be freed.
//
// CTest runs a short soak; ORRERY_RACK_STRESS_SECONDS=30 runs the long one.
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

double soakSeconds()
{
    if (const char* s = std::getenv("ORRERY_RACK_STRESS_SECONDS")) {
        const double v = std::atof(s);
        if (v > 0.0)
            return v;
    }
    return 2.0;
}

struct SoakResult {
    long blocks = 0;
    long changes = 0;
    bool finite = true;
};

SoakResult soak(FxRackProcessor& rack, double seconds, int maxType)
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

    SoakResult result;
    juce::Random pick(11);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const int slot = pick.nextInt(FxRackProcessor::kNumSlots);
        test::setPlain(rack, FxRackProcessor::typeId(slot), static_cast<float>(pick.nextInt(maxType + 1)));
        if (pick.nextInt(4) == 0)
            test::setPlain(rack, FxRackProcessor::bypassId(slot), pick.nextBool() ? 1.0f : 0.0f);
        test::setPlain(rack, FxRackProcessor::valueId(slot, pick.nextInt(8)), pick.nextFloat());
        rack.syncSlots();
        ++result.changes;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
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
        const auto r = soak(rack, soakSeconds(), 8);
        EXPECT_GT(r.blocks, 0);
        EXPECT_GT(r.changes, 100);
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
    // freed for real.
    FxRackProcessor rack;
    const auto r = soak(rack, soakSeconds(), fx::fxTypeCount() - 1);
    EXPECT_GT(r.blocks, 0);
    EXPECT_TRUE(r.finite);
    rack.syncSlots();
    EXPECT_EQ(rack.retiredCount(), 0);
}

} // namespace
} // namespace orrery
