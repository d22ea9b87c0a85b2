/*
 * Pins how a parameter store accepts, repairs or refuses a written float, and how changeCount
 * moves with it. Each test builds a fresh store, whose values start at zero and not at the
 * defaults, writes through set or resetRange, then reads values and changeCount directly. Defaults
 * and ranges come from the shared layout, which is built on first use and reused afterwards. An
 * accepted set and a call to resetRange each add one to the count; a refused set leaves it alone.
 */
#include "params/ParamLayout.h"
#include "params/ParamStore.h"

#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace orrery {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Built before anything else asks for the layout, so it is the first user in its process.
TEST(ParamStore, FirstWriteBuildsTheLayoutAndStores)
{
    ParamStore store;
    store.set(kPatchParamBase + 2, 7.4f);  // Voices
    // This parameter takes whole numbers, so 7.4 rounds to 7; a write that bypassed the layout's
    // definition would leave 7.4 here.
    EXPECT_EQ(store.values[kPatchParamBase + 2], 7.0f);
    EXPECT_EQ(store.changeCount.load(), 1);
}

TEST(ParamStore, StartsAtZeroUntilReset)
{
    ParamStore store;
    EXPECT_EQ(store.values[0], 0.0f);
    EXPECT_EQ(store.values[kNumParams - 1], 0.0f);
    // The range is half-open, so kNumParams as its end takes in the last index, and the whole
    // sweep counts as one change.
    store.resetRange(0, kNumParams);
    const ParamLayout& l = ParamLayout::get();
    for (int i = 0; i < kNumParams; ++i)
        ASSERT_EQ(store.values[i], l.def(i).defaultValue) << l.fullId(i);
    EXPECT_EQ(store.changeCount.load(), 1);
}

TEST(ParamStore, IndicesOutsideTheLayoutChangeNothing)
{
    ParamStore store;
    store.resetRange(0, kNumParams);
    const int before = store.changeCount.load();
    // kNumParams is the first index past the end; the two extremes catch a bounds check that does
    // arithmetic on the index before comparing it.
    for (int index : { kNumParams, -1, INT_MIN, INT_MAX })
        store.set(index, 1.0f);
    EXPECT_EQ(store.changeCount.load(), before);
}

struct StoreCase {
    int index;
    float written;
    float stored;
};

TEST(ParamStore, ClampsRoundsAndReplacesNonFiniteValues)
{
    const int drift = 9;                                 // Float 0..1, default 0.1
    const int harmInt1 = 39;                             // Int -24..24
    const int crushBits = 28;                            // Float 1..16
    const int smpLoop = 50;                              // Choice 0..2
    const int lfoSync = 315;                             // Choice 0..18
    const int uniVoices = 32;                            // Int 2..8
    const int wave = 4;                                  // Wave 0..1023
    const int f2Type = 111;                              // FilterType 0..68
    const int grooveT0 = kArpBase + 178;                 // Data -1..1
    const int grooveV0 = kArpBase + 210;                 // Data 0..2
    const int fxType = kFxRackBase;                      // FxType 0..92
    const int bypass = kFxRackBase + 1;                  // Toggle
    const int modSrc = kModMatrixBase;                   // ModSource 0..45
    const int pathLen = kVortexBase + 6;                 // Int 0..128
    const int tune = kGlobalBase + 8;                    // Float 415..466

    // Non-finite input becomes the default. Halves round away from zero: 2.5 gives 3 and -2.5
    // gives -3. Whole-number kinds still end inside their range, so 2.7 for a choice of 0..2 is
    // stored as 2, while a Float keeps its fraction: 7.5 in 1..16 stays 7.5.
    const StoreCase cases[] = {
        { drift, kNaN, 0.1f },        { drift, kInf, 0.1f },       { drift, -kInf, 0.1f },
        { drift, 1.5f, 1.0f },        { drift, -0.5f, 0.0f },      { drift, 0.123f, 0.123f },
        { harmInt1, 2.5f, 3.0f },     { harmInt1, -2.5f, -3.0f },  { harmInt1, 2.49f, 2.0f },
        { harmInt1, kNaN, 7.0f },     { crushBits, 7.5f, 7.5f },   { crushBits, 0.0f, 1.0f },
        { smpLoop, 2.7f, 2.0f },      { lfoSync, 19.0f, 18.0f },   { uniVoices, 1.0f, 2.0f },
        { wave, 1023.0f, 1023.0f },   { wave, 1024.0f, 1023.0f },  { f2Type, 69.0f, 68.0f },
        { grooveT0, 0.3333f, 0.3333f }, { grooveV0, 5.0f, 2.0f },  { fxType, 100.0f, 92.0f },
        { fxType, 3.4f, 3.0f },       { bypass, 0.7f, 1.0f },      { bypass, 0.49f, 0.0f },
        { modSrc, 46.0f, 45.0f },     { pathLen, 129.0f, 128.0f }, { tune, 440.25f, 440.25f },
    };
    ParamStore store;
    for (const StoreCase& c : cases) {
        for (int part : { 0, 7 }) {
            // Indices below kGlobalBase are offsets within the first part, so adding 7 *
            // kParamsPerPart reaches the eighth; tune is global and is written twice at the same
            // index.
            const int index = c.index < kGlobalBase ? c.index + part * kParamsPerPart : c.index;
            store.set(index, c.written);
            EXPECT_EQ(store.values[index], c.stored)
                << ParamLayout::get().fullId(index) << " written " << c.written;
        }
    }
    // 27 cases written twice give 54. The second write of tune stores the value already there and
    // still counts, so this is a count of accepted writes, not of differing values.
    EXPECT_EQ(store.changeCount.load(), 2 * static_cast<int>(std::size(cases)));
}

TEST(ParamStore, RawEffectValuesAreStoredUnchanged)
{
    ParamStore store;
    const int p3 = kFxRackBase + 5;
    const int masterP7 = kNumParams - 1;
    store.set(p3, 12345.678f);
    EXPECT_EQ(store.values[p3], 12345.678f);
    store.set(masterP7, 5000000.0f);  // beyond the nominal range
    EXPECT_EQ(store.values[masterP7], 5000000.0f);
    store.set(masterP7, -0.3f);
    EXPECT_EQ(store.values[masterP7], -0.3f);
    EXPECT_EQ(store.changeCount.load(), 3);
}

TEST(ParamStore, NonFiniteRawEffectValuesAreIgnored)
{
    ParamStore store;
    const int p0 = kFxRackBase + 40 + 2;
    store.set(p0, 0.75f);
    const int before = store.changeCount.load();
    // A typed parameter would take its default here; a raw effect value keeps its last finite one.
    for (float bad : { kNaN, kInf, -kInf }) {
        store.set(p0, bad);
        EXPECT_EQ(store.values[p0], 0.75f);
    }
    EXPECT_EQ(store.changeCount.load(), before);
}

TEST(ParamStore, ResetRangeCountsOnceAndWritesDefaults)
{
    ParamStore store;
    // An empty range writes nothing yet still adds one to the count.
    store.resetRange(5, 5);
    EXPECT_EQ(store.changeCount.load(), 1);
    EXPECT_EQ(store.values[5], 0.0f);

    // One part's patch block: the part mix stays as it was.
    const int part = 3;
    const int mixVolume = part * kParamsPerPart + kPartMixBase;
    store.set(mixVolume, -20.0f);
    store.set(part * kParamsPerPart + 0, 0.0f);
    store.resetRange(part * kParamsPerPart, part * kParamsPerPart + kPatchParamEnd);
    EXPECT_EQ(store.values[part * kParamsPerPart + 0], 1.0f);                        // layer A on
    EXPECT_EQ(store.values[part * kParamsPerPart + kPatchParamBase + 2], 16.0f);    // voices
    EXPECT_EQ(store.values[mixVolume], -20.0f);
    EXPECT_EQ(store.values[(part + 1) * kParamsPerPart], 0.0f);                     // next part untouched
    // Two resets and two sets, including the set of 0 over a value that was already 0.
    EXPECT_EQ(store.changeCount.load(), 4);
}

TEST(ParamStore, ResetRangeStaysInsideTheStore)
{
    ParamStore store;
    store.resetRange(-100, kNumParams + 100);
    EXPECT_EQ(store.values[0], 1.0f);
    EXPECT_EQ(store.values[kGlobalBase + 12], 128.0f);
    store.resetRange(kNumParams + 5, kNumParams + 10);
    store.resetRange(10, 3);
    // A range wholly past the end and one whose end precedes its start still count, so three calls
    // give three.
    EXPECT_EQ(store.changeCount.load(), 3);
}

TEST(ParamStore, AudioPathCallsDoNotAllocate)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    ParamStore store;
    // Has to run before the AllocScope opens: the first use of the layout builds its tables, and
    // that would allocate inside the counted region.
    store.resetRange(0, kNumParams);
    const ParamLayout& layout = ParamLayout::get();
    float sink = 0.0f;
    test::AllocScope scope;
    for (int i = 0; i < kNumParams; i += 7) {
        const ParamDef& d = layout.def(i);
        const float n = d.toNormalised(store.values[i]);
        sink += d.fromNormalised(n * 0.5f + 0.25f);
        store.set(i, sink);
        // Takes the non-finite path for typed and raw parameters alike; neither may allocate.
        store.set(i, kNaN);
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_TRUE(std::isfinite(sink));
}

} // namespace
} // namespace orrery
