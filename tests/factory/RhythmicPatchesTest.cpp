// Stored values of the rhythmic factory patches where the recipe's write order and the dropping
// of default values decide what a patch file holds: a looping breakpoint pad pair by pair, and
// the arpeggiator values of step patterns (every step up to the pattern length is written, none
// beyond it, and only the values off their step defaults remain).
#include "dsp/filter/FilterTypes.h"
#include "fx/FxRegistry.h"
#include "tests/factory/FactoryTestKit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orrery {
namespace {

using Pairs = std::vector<std::pair<int, float>>;

const PatchData& factoryPatch(const char* name)
{
    const PatchLibrary& library = *test::FactoryFixture::get().processor->library;
    const int index = library.findByName(name);
    if (index < 0)
        throw std::runtime_error(std::string("no factory patch ") + name);
    return library[index];
}

TEST(RhythmicPatches, PulsePadSixteenthsKeepsItsValueListInWriteOrder)
{
    const PatchData& patch = factoryPatch("Pulse Pad Sixteenths");
    Multi& multi = test::FactoryFixture::get().processor->multi;
    const auto f = [](int value) { return static_cast<float>(value); };
    const Pairs expected {
        { 333, 0.0f }, { 666, 0.0f }, { 999, 0.0f }, { 103, f(dsp::findFilterTypeById("ota_lp24")) },
        { 190, 0.3f }, { 523, 0.3f }, { 856, 0.3f }, { 1189, 0.3f },
        { 4, f(multi.waveBank->findById("hybrid/celestial_pad")) }, { 31, 1.0f }, { 32, 4.0f },
        { 104, 3000.0f }, { 105, 0.15f },
        // Breakpoint amp envelope: mode, the points off their defaults, loop end.
        { 121, 1.0f }, { 140, 0.004f }, { 143, 0.09f }, { 144, 0.25f }, { 145, 0.4f }, { 146, 0.031f },
        { 147, 0.0f }, { 149, 0.4f }, { 136, 3.0f },
        { 324, 0.1f },
        { 1379, 2.0f }, { 1382, 6.0f }, { 1383, 0.3f },  // LFO 2 (A) -> A: Shape
        { 1963, f(fx::findFxTypeIndex("hall_reverb")) }, { 1965, 70.0f }, { 1966, 3.0f }, { 1967, 25.0f },
        { 1968, 6000.0f }, { 1969, 1.2f }, { 1970, 30.0f }, { 1971, 60.0f }, { 1972, 25.0f },
    };
    EXPECT_EQ(f(dsp::findFilterTypeById("ota_lp24")), 22.0f);
    EXPECT_EQ(patch.values, expected);
}

TEST(RhythmicPatches, ArpeggiatorValuesAreThoseOffTheirDefaultsUpToThePatternLength)
{
    constexpr int kOn = 2003, kOctaves = 2006, kGate = 2007, kLength = 2010;
    // Field 0 type, 1 velocity, 2 ratchet of step n (1-based).
    const auto step = [](int n, int field) { return 2021 + 5 * (n - 1) + field; };
    struct Case {
        const char* name;
        Pairs arp;
    };
    const Case cases[] = {
        { "Classic Up Sixteenths", { { kOn, 1 }, { kOctaves, 2 }, { kGate, 0.6f } } },
        { "Ratchet Runner",
          { { kOn, 1 }, { kOctaves, 2 }, { kGate, 0.7f }, { step(3, 2), 2 }, { step(6, 2), 3 }, { step(11, 2), 2 },
            { step(13, 2), 4 }, { step(16, 2), 2 } } },
        { "Twelve Step Phase",
          { { kOn, 1 }, { kOctaves, 2 }, { kGate, 0.6f }, { kLength, 12 }, { step(2, 1), 0.65f },
            { step(3, 0), 1 }, { step(3, 1), 0.65f }, { step(4, 1), 1 }, { step(5, 1), 0.65f },
            { step(6, 1), 0.65f }, { step(7, 1), 1 }, { step(8, 0), 1 }, { step(8, 1), 0.65f },
            { step(9, 1), 0.65f }, { step(10, 1), 1 }, { step(11, 1), 0.65f }, { step(12, 1), 0.65f } } },
        { "Octave Pulse Bass Arp",
          { { kOn, 1 }, { kGate, 0.6f }, { kLength, 2 }, { step(2, 0), 4 }, { step(2, 1), 0.8f } } },
        { "Psy Rolling Bass",
          { { kOn, 1 }, { kGate, 0.7f }, { kLength, 4 }, { step(1, 0), 1 }, { step(1, 1), 0.8f }, { step(2, 1), 1 },
            { step(3, 1), 0.8f }, { step(4, 1), 0.85f } } },
        { "Pulse Pad Sixteenths", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pairs stored;
        for (const auto& [index, value] : factoryPatch(c.name).values)
            if (index >= kArpBase && index < kVortexBase)
                stored.emplace_back(index, value);
        EXPECT_EQ(stored, c.arp);
    }
}

} // namespace
} // namespace orrery
