// The Source Morph showcase patches as stored: each closes the library filed under its own
// instrument category, morphs four sources that all exist, and keeps exactly the values that
// differ from their defaults (a depth-0 slot keeps its slot; a step pattern keeps only the steps
// it changes, velocities as computed in single precision).
#include "engine/multi/Multi.h"
#include "factory/PatchBuilder.h"
#include "tests/factory/StoredPairs.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orrery {
namespace {

using test::factoryPatch;
using test::pairsIn;
using test::positionOf;

constexpr int kQzOn = 54, kQzX = 55, kQzY = 56;

// The eight close the factory library, each layer A a sample layer morphing four known sources.
TEST(QuadzonePatches, EveryPatchMorphsFourKnownSourcesAndTheyCloseTheLibrary)
{
    const struct {
        const char* name;
        const char* category;
        float x, y;
    } cases[] = {
        { "Zone Mix Orchestra", "Cinematic", 0, 0 }, { "Quad Mallet Morph", "Mallets", 0, 0 },
        { "Four Winds Drift", "Winds", 0.5f, 0.5f }, { "Vocal Quad Pad", "Pads", 0.3f, 0.2f },
        { "Pluck Quad Spectrum", "Plucks", 0, 0 },   { "Quad Texture Engine", "Textures", 0.5f, 0.5f },
        { "Keys Quad", "Keys", 0, 0 },               { "Percussion Quad Kit", "Percussive", 0, 0 },
    };
    test::FactoryFixture& fixture = test::FactoryFixture::get();
    const PatchLibrary& library = *fixture.processor->library;
    const dsp::SoundSourceLibrary& sources = *fixture.processor->multi.sourceLibrary;
    std::set<std::string> ids;
    int expectedIndex = fixture.total - static_cast<int>(std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(library.findByName(c.name), expectedIndex++) << "library position";
        const PatchData& patch = factoryPatch(c.name);
        EXPECT_EQ(patch.category, c.category);
        EXPECT_EQ(patch.get(3), 1.0f) << "sample mode";
        EXPECT_EQ(patch.get(kQzOn), 1.0f);
        EXPECT_EQ(patch.get(kQzX), c.x);
        EXPECT_EQ(patch.get(kQzY), c.y);
        EXPECT_EQ(positionOf(patch, kQzX) >= 0, c.x != 0.0f) << "a zero position is not stored";
        for (const std::string& id : patch.sources[0]) {
            EXPECT_GE(sources.findIndexById(id), 0) << id;
            ids.insert(id);
        }
    }
    EXPECT_EQ(ids.size(), 30u) << "two sources serve two patches each";
    EXPECT_EQ(library.findByName("Percussion Quad Kit"), fixture.total - 1) << "the last factory patch";
}

// LFO 1 moves X and, from slot 3 on, the pitch; the depth-0 pitch slot takes slot 4 with its
// source and target stored and no depth. LFO 1 is written between slots 2 and 3.
TEST(QuadzonePatches, FourWindsDriftKeepsItsDepthZeroSlot)
{
    const PatchData& patch = factoryPatch("Four Winds Drift");
    const float lfo1A = static_cast<float>(factory::modSource("LFO 1 (A)"));
    const float pitch = static_cast<float>(factory::allLayersTarget(factory::kPitchTarget));
    const int slot4 = kModMatrixBase + 3 * kModSlotFields;
    const std::vector<std::pair<int, float>> expected { { slot4 + 0, lfo1A }, { slot4 + 3, pitch } };
    EXPECT_EQ(pairsIn(patch, slot4, slot4 + kModSlotFields), expected);
    EXPECT_EQ(pairsIn(patch, slot4 + kModSlotFields, kFxRackBase), (std::vector<std::pair<int, float>> {}));
    const int lfo1Rate = positionOf(patch, 314);
    EXPECT_GT(lfo1Rate, positionOf(patch, kModMatrixBase + kModSlotFields + 4)) << "after slot 2's depth";
    EXPECT_LT(lfo1Rate, positionOf(patch, kModMatrixBase + 2 * kModSlotFields)) << "before slot 3";
    EXPECT_EQ(patch.get(329), 0.25f) << "LFO 2 start phase";
}

// Sixteen steps written, only the changed values stored: rests on 4 and 11, the in-between
// velocities 0.55 + 0.1 (i mod 3) in single precision, a triple ratchet on step 15.
TEST(QuadzonePatches, PercussionQuadKitStoresOnlyTheStepsItChanges)
{
    const PatchData& patch = factoryPatch("Percussion Quad Kit");
    const float low = 0.55f, middle = 0.55f + 0.1f;  // 0.65000004, not the float nearest 0.65
    const auto step = [](int n, int field) { return kArpBase + 18 + 5 * (n - 1) + field; };
    const std::vector<std::pair<int, float>> expected {
        { 2003, 1.0f }, { 2004, 2.0f }, { 2006, 2.0f }, { 2007, 0.6f }, { 2008, 0.12f },  // Up-Down, 2 oct.
        { step(2, 1), middle },
        { step(4, 0), 1.0f },  { step(4, 1), low },
        { step(7, 1), low },
        { step(8, 1), middle },
        { step(10, 1), low },
        { step(11, 0), 1.0f }, { step(11, 1), middle },
        { step(14, 1), middle },
        { step(15, 2), 3.0f },
        { step(16, 1), low },
    };
    EXPECT_EQ(pairsIn(patch, kArpBase, kVortexBase), expected);
    EXPECT_LT(positionOf(patch, kModMatrixBase + kModSlotFields + 4), positionOf(patch, 2003))
        << "the arpeggiator follows the modulation slots";
    EXPECT_LT(positionOf(patch, step(16, 1)), positionOf(patch, kFxRackBase + kFxParamsPerRack * 5))
        << "the effect follows the arpeggiator";
}

} // namespace
} // namespace orrery
