/*
 * Drives the patch builder through its public calls and checks the index and value pairs, zone
 * sources and error text that come out. Each test obtains a builder from the fixture, which shares
 * one engine among them, makes its writes, then looks either at the builder's raw patch or at the
 * copy that build returns. The difference matters: the raw list holds the writes as made, while
 * the built one has lost the values equal to their defaults. In a built patch, get answers with
 * the default for a dropped index, so tests that care whether a value is stored search the list
 * instead.
 */
#include "factory/PatchBuilder.h"

#include "engine/multi/Multi.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orrery {
namespace {

using Values = std::vector<std::pair<int, float>>;

class PatchBuilderTest : public testing::Test {
protected:
    static Multi& engine()
    {
        // Constructed on first use and kept for the whole program, so state changed in it by one
        // test would be seen by the next.
        static Multi multi;
        return multi;
    }
    static PatchBuilder start(const char* name = "Test Patch")
    {
        return factory::make(engine(), name, "Pads", "Warm", "Factory", { "Warm", "Lush" }, "A test.");
    }
    // Takes the first library entry instead of a fixed id, so the tests rely only on the library
    // having at least one source.
    static std::string knownSource() { return engine().sourceLibrary->getInfo(0).id; }
    static int count(const std::string& text, const std::string& what)
    {
        int n = 0;
        // Resumes one character after each hit, so overlapping matches would count too; the tag
        // searched for here cannot overlap itself.
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // Gives null when the index is absent, which get cannot show because it falls back to the
    // default. The pointer refers into the list passed in and is valid only while that list lives
    // unchanged.
    static const float* find(const Values& values, int index)
    {
        const auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == index; });
        return it != values.end() ? &it->second : nullptr;
    }
};

TEST_F(PatchBuilderTest, NewPatchStartsWithTheLayerSwitchesAndFilterPresets)
{
    const PatchBuilder b = start();
    // Layers are 333 indices apart: the switches of B, C and D are turned off first, then each
    // layer gets its filter type and envelope sustain, for example 103 + 333 = 436 and 190 + 333 =
    // 523 for layer B. Layer A has no switch write because on is its default. The vectors are
    // compared whole, so order counts.
    const Values expectedWrites { { 333, 0.0f }, { 666, 0.0f }, { 999, 0.0f }, { 103, 2.0f }, { 190, 0.3f },
                                  { 436, 2.0f }, { 523, 0.3f }, { 769, 2.0f }, { 856, 0.3f }, { 1102, 2.0f },
                                  { 1189, 0.3f } };
    EXPECT_EQ(b.patch.values, expectedWrites);
    EXPECT_EQ(b.patch.author, "Kestrel Audio");
    EXPECT_EQ(b.patch.tags, (std::vector<std::string> { "Warm", "Lush" }));
    EXPECT_EQ(b.patch.library, "Factory");
    EXPECT_EQ(b.patch.subCategory, "Warm");
    EXPECT_EQ(b.modCount, 0);

    // The filter types equal their default ("classic_lp12") and are dropped by build.
    const PatchData built = b.build();
    // Dropping the four filter types takes the 11 writes down to 7 and leaves the others in their
    // original order.
    const Values expectedKept { { 333, 0.0f }, { 666, 0.0f }, { 999, 0.0f }, { 190, 0.3f },
                                { 523, 0.3f }, { 856, 0.3f }, { 1189, 0.3f } };
    EXPECT_EQ(built.values, expectedKept);
    EXPECT_TRUE(built.factory);
    EXPECT_FALSE(b.patch.factory) << "build leaves the builder unchanged";
}

TEST_F(PatchBuilderTest, RewriteKeepsFirstPositionAndLastValue)
{
    PatchBuilder b = start();
    b.set(1332, -3.0f);
    b.set(2003, 1.0f);
    // The second write to 1332 replaces the value where it stands, so the pair stays ahead of 2003
    // instead of moving to the end.
    b.set(1332, -5.0f);
    const PatchData built = b.build();
    const auto level = std::find_if(built.values.begin(), built.values.end(), [](const auto& v) { return v.first == 1332; });
    const auto arp = std::find_if(built.values.begin(), built.values.end(), [](const auto& v) { return v.first == 2003; });
    ASSERT_NE(level, built.values.end());
    EXPECT_EQ(level->second, -5.0f);
    // Both iterators point into the same vector, so this compares positions in the list, not
    // values.
    EXPECT_LT(level, arp);
    EXPECT_EQ(std::count_if(built.values.begin(), built.values.end(), [](const auto& v) { return v.first == 1332; }), 1);
}

TEST_F(PatchBuilderTest, BuildDropsValuesEqualToTheirDefaults)
{
    PatchBuilder b = start();
    b.layer(0).set(0, 1.0f);    // layer A on: its default
    b.layer(1).set(99, -6.0f);  // layer level: its default
    b.layer(1).set(0, 1.0f);    // layer B back on, replacing the preset 0: the default again
    const PatchData built = b.build();
    EXPECT_EQ(find(built.values, 0), nullptr);
    EXPECT_EQ(find(built.values, 333 + 99), nullptr);
    EXPECT_EQ(find(built.values, 333), nullptr);
    // Layer C was never switched back on, so its preset 0 still differs from the default and must
    // be kept.
    EXPECT_NE(find(built.values, 666), nullptr);

    // A second build must give the same result, so building may not consume or alter what the
    // builder holds.
    const PatchData again = b.build();
    EXPECT_EQ(again.values, built.values);
    EXPECT_EQ(again.name, built.name);
}

TEST_F(PatchBuilderTest, LayerCallsWriteSourcesWavesAndFilters)
{
    Multi& multi = engine();
    PatchBuilder b = start();
    const std::string source = knownSource();
    b.layer(1).sample(source.c_str());
    b.layer(2).synth("analog/saw", 0.25f);
    // Both calls land on filter 2 of layer D, so the second overwrites the first: type at 999 +
    // 111, cutoff at 999 + 112.
    b.layer(3).filter(1, "ladder_lp24", 800.0f, 0.4f, 0.1f, 0.7f).filter(-1, "svf_bp", 900.0f, 0.2f, 0.0f, 0.5f);
    b.layer(0).filter(0, "classic_hp12", 300.0f, 0.1f, 0.0f, 0.5f);
    const PatchData built = b.build();

    EXPECT_EQ(built.sources[1][0], source);
    EXPECT_EQ(built.get(333 + 3), 1.0f);
    // The preset had turned layer B off, so reading 1 here shows that choosing a sample also
    // switches the layer on.
    EXPECT_EQ(built.get(333 + 0), 1.0f);
    EXPECT_EQ(built.get(666 + 4), static_cast<float>(multi.waveBank->findById("analog/saw")));
    EXPECT_EQ(built.get(666 + 5), 0.25f);
    EXPECT_EQ(built.get(999 + 111), static_cast<float>(dsp::findFilterTypeById("svf_bp")));
    EXPECT_EQ(built.get(999 + 112), 900.0f);
    // Filter 1 of layer D was never touched, so it still reads as the preset type 2, supplied as
    // the default now that build has dropped the pair.
    EXPECT_EQ(built.get(999 + 103), 2.0f) << "any 'which' but 0 writes filter 2";
    EXPECT_EQ(built.get(103), static_cast<float>(dsp::findFilterTypeById("classic_hp12")));
    EXPECT_EQ(built.get(104), 300.0f);
    EXPECT_EQ(built.get(105), 0.1f);
}

TEST_F(PatchBuilderTest, UnknownIdsAreReportedOncePerCallAndThePatchIsStillBuilt)
{
    // Ids are looked up during the calls themselves, so the capture has to start before the first
    // of them and may end before build.
    testing::internal::CaptureStderr();
    PatchBuilder b = start("Broken Ids");
    b.layer(0).sample("factory:no/such_source");
    b.layer(1).synth("analog/no_such_wave", 0.5f);
    b.layer(2).filter(0, "no_such_filter", 500.0f, 0.0f, 0.0f, 0.5f);
    // The type "none" is refused just like a missing one: it is reported and leaves the slot
    // empty.
    b.fx(0, "none", { { "Mix", 1.0f } });
    b.fx(1, "no_such_fx", {});
    // Only the misspelt parameter is refused here; the effect itself is still stored, as the check
    // of index 1983 shows.
    b.fx(2, "grand_verb", { { "Mix", 20.0f }, { "Wetness", 1.0f } });
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(count(err, "[factory] "), 6) << err;
    EXPECT_NE(err.find("[factory] unknown source 'factory:no/such_source' in Broken Ids\n"), std::string::npos);
    EXPECT_NE(err.find("[factory] unknown wave 'analog/no_such_wave' in Broken Ids\n"), std::string::npos);
    EXPECT_NE(err.find("[factory] unknown filter 'no_such_filter' in Broken Ids\n"), std::string::npos);
    EXPECT_NE(err.find("[factory] unknown fx 'none' in Broken Ids\n"), std::string::npos);
    EXPECT_NE(err.find("[factory] unknown fx 'no_such_fx' in Broken Ids\n"), std::string::npos);
    EXPECT_NE(err.find("[factory] fx 'grand_verb' has no param 'Wetness' (Broken Ids)\n"), std::string::npos);

    const PatchData built = b.build();
    EXPECT_EQ(built.sources[0][0], "factory:no/such_source") << "an unknown source is stored all the same";
    EXPECT_EQ(built.get(3), 1.0f);
    EXPECT_EQ(built.get(333 + 4), 0.0f) << "an unknown wave selects wave 0";
    EXPECT_EQ(built.get(666 + 103), 0.0f) << "an unknown filter is 'off'";
    // The remaining filter values are stored even though the type was not found.
    EXPECT_EQ(built.get(666 + 104), 500.0f);
    EXPECT_EQ(built.get(1963), 0.0f) << "unknown types write nothing";
    EXPECT_EQ(built.get(1973), 0.0f);
    EXPECT_EQ(built.get(1983), static_cast<float>(fx::findFxTypeIndex("grand_verb")));
}

TEST_F(PatchBuilderTest, KnownIdsPrintNothing)
{
    // The capture also covers build, so it too must stay silent.
    testing::internal::CaptureStderr();
    PatchBuilder b = start();
    b.layer(0).sample(knownSource().c_str()).filter(0, "svf_lp", 1000.0f, 0.2f, 0.0f, 0.5f);
    b.layer(1).synth("analog/saw", 0.0f);
    b.fx(0, "grand_verb", { { "Mix", 20.0f } });
    (void) b.build();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PatchBuilderTest, FxWritesTypeDefaultsThenNamedValues)
{
    PatchBuilder b = start();
    b.fx(1, "grand_verb", { { "Mix", 20.0f }, { "Size", 0.0f } });
    // With two numbers the first is the rack and the second the slot; with one number, as above,
    // the slot is in the Common rack, rack 5, which starts at 1763 + 5 * 40 = 1963.
    b.fx(4, 0, "grand_verb", {});
    const PatchData built = b.build();
    const fx::FxTypeInfo& info = fx::getFxTypeInfo(fx::findFxTypeIndex("grand_verb"));
    const int base = 1963 + 10;  // Common rack, slot 1
    EXPECT_EQ(built.get(base), static_cast<float>(fx::findFxTypeIndex("grand_verb")));
    EXPECT_EQ(find(built.values, base + 1), nullptr) << "bypass is not written";
    for (int j = 0; j < info.numParams; ++j) {
        const std::string name = info.params[j].name;
        // Named values must win over the type's defaults, which are written first; the other
        // parameters keep those defaults.
        const float expected = name == "Mix" ? 20.0f : name == "Size" ? 0.0f : info.params[j].def;
        EXPECT_EQ(built.get(base + 2 + j), expected) << name;
    }
    // Although not stored, it still read as 0 in the loop above, because get falls back to the raw
    // field's default.
    EXPECT_EQ(find(built.values, base + 2), nullptr) << "Size 0 equals the raw field's default and is dropped";
    EXPECT_EQ(built.get(1763 + 4 * 40), static_cast<float>(fx::findFxTypeIndex("grand_verb"))) << "rack 4 = patch Aux";
}

TEST_F(PatchBuilderTest, ModFillsSlotsInCallOrderAndIgnoresMissingTargets)
{
    PatchBuilder b = start();
    const int target = factory::modTarget(ModTargetKind::Layer, 1, 104);  // "B: Filter 1 Cutoff"
    ASSERT_GT(target, 0);
    EXPECT_EQ(ParamLayout::get().modTargetNames[static_cast<std::size_t>(target)], "B: Filter 1 Cutoff");
    // For an all-layers target the layer argument makes no difference.
    EXPECT_EQ(factory::modTarget(ModTargetKind::AllLayers, 3, -1), factory::modTarget(ModTargetKind::AllLayers, 0, -1));
    // 0 is the answer for a parameter that has no target, and mod skips a call that carries it.
    EXPECT_EQ(factory::modTarget(ModTargetKind::Layer, 0, 3), 0) << "Osc Mode is no modulation target";

    b.mod(23, 0, 0.5f);  // no target: uses no slot
    b.mod(1, target, 0.4f, 21);
    const PatchData built = b.build();
    EXPECT_EQ(b.modCount, 1);
    // The first slot begins at 1379, with source at +0, via at +2, target at +3 and depth at +4.
    EXPECT_EQ(built.get(1379), 1.0f);
    EXPECT_EQ(built.get(1382), static_cast<float>(target));
    EXPECT_EQ(built.get(1383), 0.4f);
    EXPECT_EQ(built.get(1381), 21.0f);

    // One slot is already taken, so 61 are asked for in total and the calls past the 48th must be
    // ignored. Slots are 8 indices wide: the last starts at 1379 + 8 * 47 = 1755, and one more
    // would start at 1763, the first effect rack index.
    for (int k = 0; k < 60; ++k)
        b.mod(2, target, 0.1f);
    EXPECT_EQ(b.modCount, 48);
    EXPECT_EQ(b.build().get(1379 + 8 * 47), 2.0f);
}

TEST_F(PatchBuilderTest, HarmoniaAndGranularWriteTheirSections)
{
    PatchBuilder b = start();
    // Only two extra voices are given, so the call has to write 0 for the one left out; otherwise
    // its pitch would stay at the default -12.
    b.layer(0).harmonia(-12, 0.5f, 7, 0.3f).granular(0.1f, 0.5f, 120.0f, 0.7f, 0.2f, 3.0f, 0.9f);
    const PatchData built = b.build();
    EXPECT_EQ(built.get(38), 1.0f);
    EXPECT_EQ(built.get(39), -12.0f);
    EXPECT_EQ(built.get(40), 7.0f);
    ASSERT_NE(find(built.values, 41), nullptr) << "voice 4 at 0 differs from its default -12";
    EXPECT_EQ(*find(built.values, 41), 0.0f);
    EXPECT_EQ(find(built.values, 44), nullptr);
    EXPECT_EQ(built.get(71), 1.0f);
    EXPECT_EQ(built.get(74), 120.0f);
    EXPECT_EQ(built.get(79), 0.9f);
    // Searches the raw patch, not the built one, so that a missing pair means no write was made
    // and not that a default was dropped.
    EXPECT_EQ(find(b.patch.values, 78), nullptr) << "the pitch quantiser is not written";
}

TEST_F(PatchBuilderTest, QuadzoneStoresThreeZonesAndLooksOnlyThoseUp)
{
    const std::string source = knownSource();
    testing::internal::CaptureStderr();
    PatchBuilder b = start("Morph");
    b.layer(2).sample(source.c_str());
    // Zone 0 belongs to sample, so the list fills zones 1 to 3. The fourth id is neither stored
    // nor looked up, which is why only one message is expected although two ids are missing.
    b.layer(2).quadzone({ source.c_str(), "factory:missing/one", source.c_str(), "factory:missing/four" }, 0.25f, 0.75f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[factory] unknown source 'factory:missing/one' in Morph\n");
    EXPECT_EQ(b.patch.sources[2][0], source);
    EXPECT_EQ(b.patch.sources[2][1], source);
    EXPECT_EQ(b.patch.sources[2][2], "factory:missing/one");
    EXPECT_EQ(b.patch.sources[2][3], source);

    b.layer(2).quadzone({ "a" }, 0.5f, 0.0f);
    const PatchData built = b.build();
    EXPECT_EQ(built.sources[2][1], "a");
    EXPECT_EQ(built.sources[2][2], "factory:missing/one") << "zones the list does not reach keep their ids";
    EXPECT_EQ(built.get(666 + 54), 1.0f);
    EXPECT_EQ(built.get(666 + 55), 0.5f);
    // The second position is 0, equal to its default, so build drops it.
    EXPECT_EQ(find(built.values, 666 + 56), nullptr);

    PatchBuilder empty = start();
    testing::internal::CaptureStderr();
    empty.layer(0).quadzone({}, 0.1f, 0.2f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The 11 preset writes plus the switch and two positions, which are written even when the list
    // is empty; the raw patch is counted because build would drop some.
    EXPECT_EQ(empty.patch.values.size(), 11u + 3u);
}

TEST_F(PatchBuilderTest, BreakpointsWritePointsCountAndLoop)
{
    struct Case {
        int points;
        float expectedCount;
    };
    // The stored count is held between 2 and 16, whatever the length of the list.
    for (const Case c : { Case { 0, 2.0f }, Case { 1, 2.0f }, Case { 5, 5.0f }, Case { 17, 16.0f } }) {
        PatchBuilder b = start();
        switch (c.points) {
        case 0: b.layer(1).breakpoints(1, {}, 0, 0); break;
        case 1: b.layer(1).breakpoints(1, { { 0.1f, 1.0f, 0.0f } }, 0, 0); break;
        case 5:
            b.layer(1).breakpoints(1, { { 0.1f, 1.0f, 0.0f }, { 0.2f, 0.5f, 0.1f }, { 0.3f, 0.8f, -0.2f }, { 0.4f, 0.2f, 0.0f },
                                        { 0.5f, 0.0f, 0.3f } }, 0, 0);
            break;
        default:
            b.layer(1).breakpoints(1, { { 1, 1, 0 }, { 2, 1, 0 }, { 3, 1, 0 }, { 4, 1, 0 }, { 5, 1, 0 }, { 6, 1, 0 },
                                        { 7, 1, 0 }, { 8, 1, 0 }, { 9, 1, 0 }, { 10, 1, 0 }, { 11, 1, 0 }, { 12, 1, 0 },
                                        { 13, 1, 0 }, { 14, 1, 0 }, { 15, 1, 0 }, { 16, 1, 0 }, { 17, 1, 0 } }, 2, 9);
            break;
        }
        const PatchData built = b.build();
        // Envelopes are 64 indices apart, so this is 518. The count sits at +13, the loop points
        // at +14 and +15, and the points follow from +16 with three values each.
        const int base = 333 + 121 + 64;  // layer B, filter envelope
        EXPECT_EQ(built.get(base), 1.0f) << c.points;
        EXPECT_EQ(built.get(base + 13), c.expectedCount) << c.points;
        if (c.points == 5) {
            EXPECT_EQ(find(built.values, base + 13), nullptr) << "5 points is the default count";
            // The third value of the third point, at 518 + 16 + 6 + 2 = 542.
            EXPECT_EQ(built.get(base + 16 + 3 * 2 + 2), -0.2f);
        }
        if (c.points == 17) {
            // The sixteenth and last stored point, at 518 + 16 + 45 = 579, holds its own first
            // value and not that of the seventeenth.
            EXPECT_EQ(built.get(base + 16 + 3 * 15), 16.0f);
            EXPECT_EQ(built.get(base + 14), 2.0f);
            EXPECT_EQ(built.get(base + 15), 9.0f);
            EXPECT_EQ(base + 16 + 3 * 16, 333 + 121 + 128) << "a 17th point would spill into the next envelope";
            EXPECT_EQ(find(built.values, base + 16 + 3 * 16), nullptr);
        }
    }
}

} // namespace
} // namespace orrery
