// Synth Classics patches where the stored list says more than single values: which pairs a
// patch keeps (values equal to their default are dropped, presets it overwrites with a default
// disappear) and where the two patches that depart from the usual write order put their pairs.
#include "factory/PatchBuilder.h"
#include "tests/factory/StoredPairs.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orrery {
namespace {

using test::pairsIn;
using test::positionOf;
using test::factoryPatch;

// The eight-step sequence keeps only the step values that differ from a fresh pattern (velocity
// 1 on steps 1 and 5, 0.75 elsewhere), and the arpeggiator comes before the voicing.
TEST(ClassicsPatches, MonoSequenceBassStoresItsSequenceBeforeItsVoicing)
{
    const PatchData& patch = factoryPatch("Mono Sequence Bass");
    const std::vector<std::pair<int, float>> expected {
        { 2003, 1.0f }, { 2006, 2.0f }, { 2007, 0.6f }, { 2010, 8.0f },  // on, 2 octaves, gate, 8 steps
        { 2027, 0.6f },                                                  // step 2
        { 2031, 4.0f }, { 2032, 0.8f },                                  // step 3: Oct +1
        { 2037, 0.6f },                                                  // step 4
        { 2041, 1.0f }, { 2042, 0.8f },                                  // step 5: Rest
        { 2047, 0.9f }, { 2049, 1.0f },                                  // step 6: slide
        { 2051, 4.0f }, { 2052, 0.7f },                                  // step 7: Oct +1
        { 2057, 0.6f },                                                  // step 8
    };
    EXPECT_EQ(pairsIn(patch, kArpBase, kVortexBase), expected);
    const int voiceMode = positionOf(patch, kPatchParamBase + 3);
    ASSERT_GE(voiceMode, 0);
    EXPECT_EQ(patch.values[static_cast<std::size_t>(voiceMode)].second, 2.0f) << "Legato";
    EXPECT_LT(positionOf(patch, 2057), voiceMode);
    EXPECT_EQ(positionOf(patch, 190), -1) << "filter-envelope sustain 0 replaces the preset 0.3";
    EXPECT_EQ(patch.get(kParamsPerLayer + 190), 0.3f) << "layer B keeps the preset";
}

// The vector pad's four Vortex slots: layer levels on X (slots 1, 2) and Y (slots 3, 4), the X
// axes equal to their default and so not stored.
TEST(ClassicsPatches, VectorSynthesisPadMixesItsLayersWithTheVortex)
{
    const PatchData& patch = factoryPatch("Vector Synthesis Pad");
    const std::vector<std::pair<int, float>> expected {
        { 2245, 1.0f },  { 2253, 4.0f },   { 2254, -0.25f }, { 2256, 61.0f }, { 2257, 0.25f }, { 2258, 1.0f },
        { 2259, 118.0f }, { 2260, -0.25f }, { 2261, 1.0f },   { 2262, 175.0f }, { 2263, 0.25f },
    };
    EXPECT_EQ(pairsIn(patch, kVortexBase, kVortexBase + kNumVortexParams), expected);
    EXPECT_EQ(pairsIn(patch, kModMatrixBase, kFxRackBase), (std::vector<std::pair<int, float>> {}))
        << "no modulation slot";
}

// The lead's vibrato LFO is written after layer C, right before the slot it drives; the glide of
// each layer follows the voicing.
TEST(ClassicsPatches, TripleOscLeadWritesItsVibratoAfterLayerC)
{
    const PatchData& patch = factoryPatch("Triple Osc Lead");
    const int lfoRate = positionOf(patch, 314), firstSlot = positionOf(patch, kModMatrixBase);
    const int layerCRelease = positionOf(patch, 2 * kParamsPerLayer + 127);
    ASSERT_GE(lfoRate, 0);
    ASSERT_GE(firstSlot, 0);
    ASSERT_GE(layerCRelease, 0);
    EXPECT_LT(layerCRelease, lfoRate);
    EXPECT_LT(lfoRate, firstSlot);
    EXPECT_EQ(patch.get(kModMatrixBase + 3), static_cast<float>(factory::allLayersTarget(factory::kPitchTarget)));
    EXPECT_EQ(patch.get(kModMatrixBase + 2), static_cast<float>(factory::modSource("Mod Wheel"))) << "via";
    const int voices = positionOf(patch, kPatchParamBase + 2);
    for (int layer = 0; layer < 3; ++layer) {
        const int glide = positionOf(patch, layer * kParamsPerLayer + 94);
        EXPECT_GT(glide, voices) << "layer " << layer;
        EXPECT_EQ(patch.get(layer * kParamsPerLayer + 95), 2.0f) << "constant-rate glide, layer " << layer;
    }
}

// Patches without modulation leave every slot empty, and a patch's slots start at the first.
TEST(ClassicsPatches, ModulationSlotsStartAtTheFirstSlotInEveryPatch)
{
    const struct {
        const char* name;
        int slots;
    } cases[] = { { "Poly Brass Pad", 0 },     { "Analog Strings Sweep", 2 }, { "Neon Rain Pad", 3 },
                  { "Matrix Swirl Pad", 4 },  { "Tape Choir", 0 },           { "Poly Sync Sweep", 1 } };
    for (const auto& c : cases) {
        const PatchData& patch = factoryPatch(c.name);
        for (int slot = 0; slot < kModSlots; ++slot)
            EXPECT_EQ(patch.get(kModMatrixBase + kModSlotFields * slot + 3) > 0.0f, slot < c.slots)
                << c.name << " slot " << slot + 1;
    }
}

} // namespace
} // namespace orrery
