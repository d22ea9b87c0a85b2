// "Find Similar" over a library that holds a user patch with values no editor would write:
// every feature stays finite and the ranking stays a proper order, whatever the file held.
#include "engine/library/PatchLibrary.h"

#include "engine/multi/Multi.h"
#include "engine/patch/PatchFile.h"
#include "tests/engine/library/LibraryTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orrery {
namespace {

using test::makePatch;

// Index of layer B's on switch and also the offset of its block: kLayerB + kCutoff = 437 is the
// cutoff of layer B, while kCutoff alone belongs to the first layer.
constexpr int kLayerB = 333;
constexpr int kCutoff = 104, kAmpAttack = 123, kAmpRelease = 127, kGranular = 71, kArpOn = 2003;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Built on the first call and kept until the program ends, so it outlives the libraries that the
// tests construct with it.
Multi& engine()
{
    static Multi multi;
    return multi;
}

bool allFinite(const std::vector<float>& f)
{
    return std::all_of(f.begin(), f.end(), [](float v) { return std::isfinite(v); });
}

// Recomputes the similarity from two feature vectors, apart from the library's own ranking. Sums
// run in double, and the 1e-6 keeps an all-zero vector from dividing by zero: the result is then
// 0. A NaN in either vector makes the result NaN.
double cosine(const std::vector<float>& a, const std::vector<float>& b)
{
    double dot = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        dot += static_cast<double>(a[k]) * b[k];
        aa += static_cast<double>(a[k]) * a[k];
        bb += static_cast<double>(b[k]) * b[k];
    }
    return dot / (std::sqrt(aa * bb) + 1e-6);
}

TEST(FindSimilarHostile, EveryFeatureIsFiniteForAnyStoredValue)
{
    PatchLibrary lib(engine());
    struct Case {
        int index;
        float value;
    };
    const Case cases[] = {
        { kCutoff, 0.0f }, { kCutoff, -50.0f }, { kCutoff, kNaN }, { kCutoff, kInf }, { kCutoff, -kInf },
        { kAmpAttack, -0.5f }, { kAmpAttack, kNaN }, { kAmpAttack, 3.0e38f }, { kAmpRelease, -1.0f },
        { kAmpRelease, kInf }, { kGranular, kNaN }, { kGranular, 1.0e30f }, { kArpOn, kNaN }, { kArpOn, kInf },
        { kLayerB, kNaN },  // the layer's on switch
    };
    for (const Case& c : cases) {
        PatchData p = makePatch("Bad", "Pads");
        // Set before the case's own value, because the last case replaces this switch with NaN.
        p.set(kLayerB, 1.0f);
        p.set(c.index, c.value);
        EXPECT_TRUE(allFinite(lib.features(p))) << "index " << c.index << " value " << c.value;
    }

    // Values outside the range read as the range's ends: cutoff 0 as the lowest cutoff and a
    // negative attack as none.
    PatchData low = makePatch("Low", "Pads");
    // Without limits these would break the logarithms: the query tests expect log2(cutoff / 20)
    // and log2(1 + 100 * attack), which here would be log2(0) and log2(-49). Held at the range's
    // ends, both terms become 0, exactly as for the floor patch.
    low.set(kCutoff, 0.0f);
    low.set(kAmpAttack, -0.5f);
    PatchData floor = makePatch("Floor", "Pads");
    floor.set(kCutoff, 20.0f);
    floor.set(kAmpAttack, 0.0f);
    EXPECT_EQ(lib.features(low), lib.features(floor));
}

TEST(FindSimilarHostile, ABadUserPatchFileRanksInAProperOrder)
{
    test::TempUserFolders folders;
    const juce::File dir = folders.product().getChildFile("Patches/Pads");
    PatchData bad = makePatch("Broken", "Pads", "User", { "Warm" });
    bad.set(kLayerB, 1.0f);
    bad.set(kCutoff, 0.0f);
    bad.set(kAmpAttack, -0.5f);
    bad.set(kAmpRelease, -2.0f);
    bad.set(kLayerB + kCutoff, -100.0f);
    bad.set(kLayerB + kAmpAttack, 3.0e38f);
    ASSERT_TRUE(PatchIO::saveToFile(bad, engine(), dir.getChildFile("Broken.orrpatch")));

    PatchLibrary lib(engine());
    std::vector<PatchData> factory;
    const char* categories[] = { "Pads", "Keys", "Bass", "Leads" };
    // Categories repeat every 4 patches and tags every 3, so the two mix. Cutoffs climb from 200
    // to 16300 and attacks from 0 to 0.23, which spreads the similarities out.
    for (int i = 0; i < 24; ++i) {
        std::string name = "F";
        name += std::to_string(i);
        PatchData p = makePatch(name, categories[i % 4], "Factory", { i % 3 == 0 ? "Warm" : "Dark" });
        p.set(kCutoff, 200.0f + 700.0f * static_cast<float>(i));
        p.set(kAmpAttack, 0.01f * static_cast<float>(i));
        factory.push_back(p);
    }
    lib.setFactoryPatches(factory);
    lib.rescanUser();
    ASSERT_EQ(lib.size(), 25);
    // User patches follow the 24 factory ones, so the file's patch has index 24. This is a
    // reference into the library, so the entries must not be reloaded while it is in use.
    const PatchData& stored = lib[24];
    ASSERT_EQ(stored.name, "Broken");
    EXPECT_FLOAT_EQ(stored.get(kCutoff), 0.0f) << "the file's value reaches the library unchanged";
    ASSERT_TRUE(allFinite(lib.features(stored)));

    // From the broken patch and from a sound one: every entry but the reference, by falling
    // similarity.
    for (const PatchData* reference : std::initializer_list<const PatchData*> { &stored, &factory[5] }) {
        // A limit of 0 asks for the full ranking: 25 entries less the reference. factory[5] is a
        // local copy, so the library has to recognise its own entry by what the patch holds, not
        // by its address.
        const std::vector<int> ranked = lib.soundMatch(*reference, 0);
        ASSERT_EQ(ranked.size(), 24u);
        const std::vector<float> f = lib.features(*reference);
        // Infinity lets the first entry pass whatever its similarity.
        double previous = std::numeric_limits<double>::infinity();
        for (int i : ranked) {
            const double s = cosine(lib.features(lib[i]), f);
            // Checked before the order, because a NaN compares false with everything and a sort by
            // such values has no defined order. The 1e-9 below allows for rounding between this
            // calculation and the library's.
            ASSERT_TRUE(std::isfinite(s)) << lib[i].name;
            EXPECT_LE(s, previous + 1e-9) << lib[i].name;
            previous = s;
        }
    }
}

} // namespace
} // namespace orrery
