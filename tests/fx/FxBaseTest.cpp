/*
 * Checks how FxBase keeps parameters, prepares itself and splits audio into blocks, through a
 * probe subclass that logs its hooks and exposes the inherited state. setParam stores a value and
 * marks the unit dirty; process then reports pending changes and hands the audio on in pieces.
 * prepare has to come first, since process leaves an unprepared unit as it was. Where a test
 * checks which hooks process runs, it clears the log after prepare, which logs three calls itself.
 */
#include "fx/FxBase.h"

#include "fx/FxChoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orrery::fx::detail {
namespace {

// The Mode range below runs from 0 to 4, one value for each of these five names, so the array and
// .max must change together.
constexpr const char* kModes[] = { "A", "B", "C", "D", "E" };

// Both defaults differ from zero, so a loaded default can be told from an unused slot.
const FxTypeInfo kProbeInfo = {
    .id = "probe",
    .name = "Probe",
    .category = "Utility",
    .numParams = 2,
    .params = { { .name = "Level", .min = -10.0f, .max = 10.0f, .def = 1.0f },
                { .name = "Mode", .min = 0.0f, .max = 4.0f, .def = 2.0f, .numChoices = choiceCount(kModes),
                  .choices = kModes } },
};

// Records every hook call so the framework's call order can be checked.
class ProbeUnit final : public FxBase {
public:
    using FxBase::FxBase;

    std::vector<std::string> calls;
    std::vector<int> chunks;
    // Kept only to compare addresses: a context may be a temporary that is gone once process
    // returns.
    std::vector<const FxContext*> contexts;
    // Copied inside the hook because process clears fresh before it returns, too early for a test
    // to see it.
    bool freshAtParams = false;

    void reset() override { calls.push_back("reset"); }

    double rate() const { return sampleRate; }
    float rateF() const { return sampleRateF; }
    int block() const { return maxBlock; }
    bool isFresh() const { return fresh; }
    bool isDirty() const { return dirty; }
    bool isPrepared() const { return prepared; }
    // The index is unchecked, so callers must stay below kMaxFxParams.
    float param(int i) const { return params[i]; }

protected:
    void onPrepare() override { calls.push_back("onPrepare"); }
    void onParamsChanged() noexcept override
    {
        calls.push_back("onParamsChanged");
        freshAtParams = fresh;
    }
    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        // Blocks are logged apart from calls, so that calls shows parameter updates alone.
        chunks.push_back(numSamples);
        contexts.push_back(&ctx);
        for (int i = 0; i < numSamples; ++i) {
            left[i] *= params[0];
            right[i] *= params[0];
        }
    }
};

TEST(FxBase, ConstructionState)
{
    ProbeUnit u(kProbeInfo);
    EXPECT_EQ(u.param(0), 1.0f);
    EXPECT_EQ(u.param(1), 2.0f);
    for (int j = 2; j < kMaxFxParams; ++j)
        EXPECT_EQ(u.param(j), 0.0f);
    EXPECT_EQ(u.rate(), 48000.0);
    EXPECT_EQ(u.block(), 512);
    EXPECT_TRUE(u.isFresh());
    EXPECT_TRUE(u.isDirty());
    EXPECT_FALSE(u.isPrepared());
    EXPECT_EQ(u.getLatencySamples(), 0);
}

TEST(FxBase, PrepareClampsAndCallsHooksInOrder)
{
    struct Case { double rate; int block; double expectRate; int expectBlock; };
    // Rates are held to 8000 through 384000 and blocks to at least 1. NaN must land on 8000,
    // though it fails every ordered comparison and could slip through a plain clamp.
    const Case kCases[] = { { 1000.0, 0, 8000.0, 1 }, { 500000.0, 4096, 384000.0, 4096 },
                            { std::numeric_limits<double>::quiet_NaN(), -5, 8000.0, 1 },
                            { 44100.0, 512, 44100.0, 512 } };
    for (const Case& c : kCases) {
        ProbeUnit u(kProbeInfo);
        u.prepare(c.rate, c.block);
        EXPECT_EQ(u.rate(), c.expectRate);
        EXPECT_EQ(u.rateF(), static_cast<float>(c.expectRate));
        EXPECT_EQ(u.block(), c.expectBlock);
        EXPECT_EQ(u.calls, (std::vector<std::string> { "onPrepare", "reset", "onParamsChanged" }));
        EXPECT_TRUE(u.freshAtParams);
        // prepare delivers the parameters itself, which clears dirty, while fresh lasts until
        // audio is processed.
        EXPECT_FALSE(u.isDirty());
        EXPECT_TRUE(u.isPrepared());
        EXPECT_TRUE(u.isFresh());
    }
}

TEST(FxBase, ProcessDoesNothingWhenItCannotRun)
{
    float left[4] = { 1, 2, 3, 4 }, right[4] = { 5, 6, 7, 8 };
    const FxContext ctx;

    ProbeUnit unprepared(kProbeInfo);
    unprepared.setParam(0, 3.0f);
    unprepared.process(left, right, 4, ctx);
    EXPECT_TRUE(unprepared.chunks.empty());
    EXPECT_TRUE(unprepared.isFresh());
    EXPECT_TRUE(unprepared.isDirty());

    ProbeUnit u(kProbeInfo);
    u.prepare(48000.0, 512);
    // A pending change makes an unwanted run visible: it would log a hook, clear dirty and turn
    // left[3] from 4 into 12.
    u.setParam(0, 3.0f);
    u.calls.clear();
    u.process(left, right, 0, ctx);
    u.process(left, right, -3, ctx);
    u.process(left, nullptr, 4, ctx);
    u.process(nullptr, right, 4, ctx);
    EXPECT_TRUE(u.chunks.empty());
    EXPECT_TRUE(u.calls.empty());
    EXPECT_TRUE(u.isFresh());
    EXPECT_TRUE(u.isDirty());
    EXPECT_EQ(left[3], 4.0f);
    EXPECT_EQ(right[0], 5.0f);
}

TEST(FxBase, SetParamIgnoresBadIndicesAndNonFiniteValues)
{
    ProbeUnit u(kProbeInfo);
    // A new unit starts dirty; prepare clears that, so the check below can show that refused
    // values leave it clean.
    u.prepare(48000.0, 512);
    const float inf = std::numeric_limits<float>::infinity();
    u.setParam(-1, 5.0f);
    u.setParam(2, 5.0f); // numParams
    u.setParam(kMaxFxParams, 5.0f);
    u.setParam(0, std::numeric_limits<float>::quiet_NaN());
    u.setParam(0, inf); // not clamped to the maximum
    u.setParam(0, -inf);
    EXPECT_EQ(u.param(0), 1.0f);
    EXPECT_EQ(u.param(2), 0.0f);
    EXPECT_FALSE(u.isDirty());

    u.setParam(0, 99.0f);
    EXPECT_EQ(u.param(0), 10.0f);
    u.setParam(0, -1e30f);
    EXPECT_EQ(u.param(0), -10.0f);
    EXPECT_TRUE(u.isDirty());
}

TEST(FxBase, ChoicesRoundHalvesAwayFromZeroAndSameValueStaysClean)
{
    struct Case { float in, stored; };
    // 2.5 and 0.5 tell this rounding from round-half-to-even, which would give 2 and 0. The last
    // two cases clamp to the ends of the range.
    constexpr Case kCases[] = { { 2.5f, 3.0f }, { 1.49f, 1.0f }, { 0.5f, 1.0f }, { -3.0f, 0.0f }, { 9.0f, 4.0f } };
    for (const Case& c : kCases) {
        ProbeUnit u(kProbeInfo);
        u.setParam(1, c.in);
        EXPECT_EQ(u.param(1), c.stored) << c.in;
    }
    ProbeUnit u(kProbeInfo);
    u.prepare(48000.0, 512);
    u.setParam(1, 2.2f); // rounds to the value it holds
    u.setParam(0, 1.0f);
    EXPECT_FALSE(u.isDirty());
}

TEST(FxBase, ProcessChunksByMaxBlockWithOneParamsUpdate)
{
    ProbeUnit u(kProbeInfo);
    u.prepare(48000.0, 512);
    std::vector<float> left(1300, 1.0f), right(1300, 1.0f);
    const FxContext ctx { .bpm = 90.0, .ppqPosition = 3.0, .isPlaying = true };
    u.calls.clear();
    u.setParam(0, 2.0f);
    u.setParam(1, 4.0f); // two changes, one update
    u.process(left.data(), right.data(), 1300, ctx);
    EXPECT_EQ(u.chunks, (std::vector<int> { 512, 512, 276 }));
    for (const FxContext* c : u.contexts)
        EXPECT_EQ(c, &ctx);
    // The update comes once for the whole call, not once for each of the three chunks.
    EXPECT_EQ(u.calls, (std::vector<std::string> { "onParamsChanged" }));
    EXPECT_TRUE(u.freshAtParams); // the first process after prepare still runs fresh
    EXPECT_FALSE(u.isFresh());
    EXPECT_FALSE(u.isDirty());
    // The last sample lies in the short final chunk; 2 shows it was scaled exactly once, as a
    // second pass would give 4.
    EXPECT_EQ(left[1299], 2.0f);

    u.calls.clear();
    u.process(left.data(), right.data(), 10, ctx);
    EXPECT_TRUE(u.calls.empty()); // nothing changed: no update
}

TEST(FxBase, FreshEndsWithTheFirstProcessAndReturnsWithPrepare)
{
    ProbeUnit u(kProbeInfo);
    u.prepare(48000.0, 512);
    float l = 1.0f, r = 1.0f;
    u.process(&l, &r, 1, FxContext {});
    EXPECT_FALSE(u.isFresh());
    u.setParam(0, 2.0f);
    u.process(&l, &r, 1, FxContext {});
    // prepare had left this true, so false proves the hook ran again.
    EXPECT_FALSE(u.freshAtParams); // later changes glide
    u.prepare(96000.0, 64); // a new prepare returns to the prepared state
    EXPECT_TRUE(u.isFresh());
    EXPECT_EQ(u.block(), 64);
    EXPECT_EQ(u.param(0), 2.0f); // values survive
}

TEST(FxBase, MakeFxBuildsAtDefaults)
{
    std::unique_ptr<FxUnit> unit = makeFx<ProbeUnit>(kProbeInfo);
    auto* probe = dynamic_cast<ProbeUnit*>(unit.get());
    // Stops the test here, since the lines below dereference the pointer.
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->param(0), 1.0f);
    EXPECT_FALSE(probe->isPrepared());
}

} // namespace
} // namespace orrery::fx::detail
