/*
 * Moves a part's sound between engines through a PatchData record and checks what arrives.
 * PatchIO::capture lists the values that differ from their defaults, by offset within the part,
 * with the zones' source ids; PatchIO::apply writes a record into a part, taking absent values as
 * defaults and leaving alone the groups a SoundLock protects. The part's mix lies after the patch
 * range and belongs to neither step. Capture's list is sorted and free of repeats, but a record
 * filled by hand need not be, so apply has to cope with bad pairs itself.
 */
#include "engine/multi/Multi.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/patch/PatchData.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/SoundLock.h"
#include "params/ParamLayout.h"
#include "tests/engine/patch/PatchTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace orrery {
namespace {

using namespace test;

// Offsets within a part; since part 0 begins at index 0, they also serve as engine indexes for it.
// kOn is the offset within one layer.
constexpr int kOn = 0;
constexpr int kLevel = 99;        // layer "Level", never protected
constexpr int kPatchLevel = 1332; // first patch-level parameter, never protected

float layoutDefault(int index)
{
    return ParamLayout::get().def(index).defaultValue;
}

// A record is a plain list of pairs. An index with no pair reads as the layout's default, and -1,
// which has none, as 0; set changes the first pair of that index or adds one at the end.
TEST(PatchData, FreshRecordGetSetAndKey)
{
    PatchData p;
    EXPECT_EQ(p.name, "Init");
    EXPECT_EQ(p.category, "Uncategorized");
    EXPECT_EQ(p.library, "User");
    EXPECT_TRUE(p.values.empty());
    EXPECT_FALSE(p.factory);

    EXPECT_EQ(p.get(kLevel), layoutDefault(kLevel));
    p.values = { { 5, 1.0f }, { 5, 2.0f } };
    EXPECT_EQ(p.get(5), 1.0f);  // the first pair wins
    p.set(5, 3.0f);
    EXPECT_EQ(p.values[0].second, 3.0f);
    EXPECT_EQ(p.values[1].second, 2.0f);
    p.set(7, 99999.0f);  // appended, not clamped
    ASSERT_EQ(p.values.size(), 3u);
    EXPECT_EQ(p.get(7), 99999.0f);
    EXPECT_EQ(p.get(-1), 0.0f);

    p.name = "Glass";
    p.category = "";
    // Library, category and name joined by slashes; an empty category keeps its place, hence the
    // two in a row.
    EXPECT_EQ(p.key(), "User//Glass");
}

TEST(SoundLock, EachFlagProtectsItsRanges)
{
    struct Case {
        bool SoundLock::*flag;
        int first, last;  // part offsets; layer ranges are checked in all four layers
        bool layer;
    };
    const Case cases[] = {
        { &SoundLock::src, 3, 87, true },       { &SoundLock::filt, 103, 120, true },
        { &SoundLock::env, 121, 312, true },    { &SoundLock::lfo, 313, 332, true },
        { &SoundLock::mod, 1379, 1762, false }, { &SoundLock::fx, 1763, 2002, false },
        { &SoundLock::arp, 2003, 2244, false }, { &SoundLock::vortex, 2245, 2555, false },
    };
    for (const Case& c : cases) {
        SoundLock lock;
        lock.*c.flag = true;
        for (int o = 0; o < kParamsPerPart; ++o) {
            // Folds an offset in a later layer back to layer A's numbers: with 333 parameters a
            // layer, offset 436 becomes 103, the first of the filter range. Patch-level offsets
            // are taken as they are.
            const int rel = c.layer && o < kPatchParamBase ? o % kParamsPerLayer : o;
            const bool inside = (!c.layer || o < kPatchParamBase) && rel >= c.first && rel <= c.last;
            ASSERT_EQ(lock.protects(o), inside) << c.first << " offset " << o;
        }
    }
    SoundLock all;
    for (const SoundLockFlag& f : kSoundLockFlags)
        all.*f.flag = true;
    // With all the flags set, these still follow the patch: the gaps beside the ranges (88 after
    // src, 102 before filt, 1378 before mod, 2556 after vortex) and some of the same gaps in layer
    // B, where 421 is 333 + 88.
    for (int o : { 0, 1, 2, 88, 102, 333, 335, 421, kPatchParamBase, 1378, 2556, 2572 })
        EXPECT_FALSE(all.protects(o)) << o;
}

class PatchIOTest : public ::testing::Test {
protected:
    std::unique_ptr<Multi> multi = std::make_unique<Multi>();
};

TEST_F(PatchIOTest, CaptureThenApplyReproducesThePartAndLeavesItsMixAlone)
{
    const std::string user = addUserSource(*multi, "/tmp/patch-io-test-a.wav");
    randomizePatch(*multi, 2, 11);
    randomize(*multi, 2 * kParamsPerPart + kPartMixBase, 3 * kParamsPerPart, 12);
    multi->setLayerSourceById(2, 1, user, 0);
    multi->setLayerSourceById(2, 3, user, 2);

    const PatchData patch = PatchIO::capture(*multi, 2);
    EXPECT_EQ(patch.name, "Init");
    // Strictly rising, so the list is sorted and holds no index twice.
    for (std::size_t k = 1; k < patch.values.size(); ++k)
        ASSERT_LT(patch.values[k - 1].first, patch.values[k].first);
    for (const auto& [i, v] : patch.values)
        ASSERT_NE(v, layoutDefault(i)) << i;  // defaults are not stored
    EXPECT_EQ(patch.sources[1][0], user);
    EXPECT_EQ(patch.sources[3][2], user);

    // Into another part of another engine whose part holds other values and a mix of its own.
    auto other = std::make_unique<Multi>();
    randomizePatch(*other, 5, 13);
    randomize(*other, 5 * kParamsPerPart + kPartMixBase, 6 * kParamsPerPart, 14);
    std::vector<float> mixBefore(other->params.values.data() + 5 * kParamsPerPart + kPartMixBase,
                                 other->params.values.data() + 6 * kParamsPerPart);
    PatchIO::apply(*other, 5, patch, SoundLock {});

    for (int i = 0; i < kPatchParamEnd; ++i)
        ASSERT_EQ(other->params.values[5 * kParamsPerPart + i], multi->params.values[2 * kParamsPerPart + i]) << i;
    for (int k = 0; k < kNumMixParams; ++k)
        EXPECT_EQ(other->params.values[5 * kParamsPerPart + kPartMixBase + k], mixBefore[static_cast<std::size_t>(k)]);
    expectSameSources(*multi, 2, *other, 5);
    EXPECT_TRUE(other->parts[5]->silencePending());
    EXPECT_FALSE(other->parts[4]->silencePending());
}

// Absent values are written as defaults, not skipped. The On switches show it: resetPart leaves
// three of them off, and apply must bring them back to 1.
TEST_F(PatchIOTest, AnEmptyRecordResetsThePartToTheDefaultsWithAllLayersOn)
{
    randomizePatch(*multi, 0, 21);
    multi->resetPart(1);  // the engine's reset switches layers B..D off
    const int before = multi->params.changeCount.load();
    PatchIO::apply(*multi, 1, PatchData {}, SoundLock {});
    for (int i = 0; i < kPatchParamEnd; ++i)
        ASSERT_EQ(multi->params.values[kParamsPerPart + i], layoutDefault(i)) << i;
    for (int l = 0; l < kNumLayers; ++l)
        EXPECT_EQ(multi->params.values[kParamsPerPart + l * kParamsPerLayer + kOn], 1.0f);
    EXPECT_GT(multi->params.changeCount.load(), before);  // readers learn of the load
    EXPECT_TRUE(PatchIO::capture(*multi, 1).values.empty());
}

TEST_F(PatchIOTest, EachLockFlagKeepsItsGroupWhileTheRestFollowsThePatch)
{
    const std::string kept = addUserSource(*multi, "/tmp/patch-io-test-kept.wav");
    const std::string incoming = addUserSource(*multi, "/tmp/patch-io-test-incoming.wav");
    randomizePatch(*multi, 0, 31);
    PatchData patch = PatchIO::capture(*multi, 0);
    patch.sources[0][0] = incoming;

    for (const SoundLockFlag& f : kSoundLockFlags) {
        SCOPED_TRACE(f.name);
        // Filled anew in each round, since the last apply overwrote the part; the same arguments
        // give the same values.
        randomizePatch(*multi, 4, 32);
        multi->setLayerSourceById(4, 0, kept, 0);
        std::vector<float> before(multi->params.values.data() + 4 * kParamsPerPart,
                                  multi->params.values.data() + 4 * kParamsPerPart + kPatchParamEnd);
        SoundLock lock;
        lock.*f.flag = true;
        PatchIO::apply(*multi, 4, patch, lock);
        for (int i = 0; i < kPatchParamEnd; ++i) {
            const float now = multi->params.values[4 * kParamsPerPart + i];
            // protects takes the same part offset as the loop. What is not protected must equal
            // the patch's value, or the default where the patch has no pair.
            const float expected = lock.protects(i) ? before[static_cast<std::size_t>(i)] : patch.get(i);
            ASSERT_EQ(now, expected) << i;
        }
        // The zones' sources go with the src flag.
        EXPECT_EQ(multi->getLayerSourceId(4, 0, 0), lock.src ? kept : incoming);
    }
}

// kLevel (99) is in the same layer but before the filter range, which starts at 103, so a filter
// lock does not hold back the level of the incoming patch.
TEST_F(PatchIOTest, FilterLockKeepsFiltersButLevelsFollow)
{
    const int cutoff = 104;  // a filter row inside the protected range
    multi->params.set(cutoff, 250.0f);
    PatchData patch;
    patch.set(cutoff, 4000.0f);
    patch.set(kLevel, -9.0f);
    patch.set(kPatchLevel, -3.0f);
    SoundLock lock;
    lock.filt = true;
    PatchIO::apply(*multi, 0, patch, lock);
    EXPECT_EQ(multi->params.values[cutoff], 250.0f);
    EXPECT_EQ(multi->params.values[kLevel], -9.0f);
    EXPECT_EQ(multi->params.values[kPatchLevel], -3.0f);
}

TEST_F(PatchIOTest, ApplyMakesBadPairsHarmless)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PatchData patch;
    patch.values = { { -1, 5.0f },          { kPatchParamEnd, -60.0f },  // outside the patch: skipped
                     { 999999, 1.0f },      { kLevel, nan },             // not finite: default
                     { kPatchLevel, 1.0e9f },                            // clamped
                     { 7, 0.0f },           { 7, 1.0f } };               // the later repeat wins
    // The part's mix lies past the patch range, so writing the pair at kPatchParamEnd instead of
    // skipping it could show up here.
    const float mixVolume = multi->params.values[kPartMixBase];
    PatchIO::apply(*multi, 0, patch, SoundLock {});
    EXPECT_EQ(multi->params.values[kPartMixBase], mixVolume);
    EXPECT_EQ(multi->params.values[kLevel], layoutDefault(kLevel));
    EXPECT_EQ(multi->params.values[kPatchLevel], ParamLayout::get().def(kPatchLevel).max);
    // The expected value is 1 as parameter 7 itself holds it, sent through its normalised range
    // and back. get, by contrast, returns the first pair's 0.
    EXPECT_EQ(multi->params.values[7], ParamLayout::get().def(7).fromNormalised(ParamLayout::get().def(7).toNormalised(1.0f)));
    EXPECT_EQ(patch.get(7), 0.0f);
    for (int i = 0; i < kNumParams; ++i)
        ASSERT_TRUE(std::isfinite(multi->params.values[i])) << i;
    PatchIO::apply(*multi, 8, patch, SoundLock {});  // no such part: nothing happens
    PatchIO::apply(*multi, -1, patch, SoundLock {});
}

// A reset record is named Init Patch, while a record just constructed is named Init; the source id
// is cleared with the rest.
TEST(PartRecords, ResetMultiMakesEveryRecordAnInitPatch)
{
    auto proc = std::make_unique<OrreryProcessor>();
    proc->partRecords[3].name = "Bell";
    proc->partRecords[3].factory = true;
    proc->partRecords[3].sources[0][0] = "user:/x.wav";
    proc->resetMulti();
    for (const PatchData& r : proc->partRecords) {
        EXPECT_EQ(r.name, "Init Patch");
        EXPECT_EQ(r.category, "Uncategorized");
        EXPECT_FALSE(r.factory);
        EXPECT_TRUE(r.sources[0][0].empty());
    }
}

} // namespace
} // namespace orrery
