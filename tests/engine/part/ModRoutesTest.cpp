// Modulation routes: which slots become routes, how part routes and voice routes combine their
// sources, smoothing, the Vortex slots, and the modulated patch-level values.
#include "engine/part/ModRoutes.h"
#include "engine/voice/Voice.h"
#include "params/ParamLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orrery {
namespace {

// The sample rate handed to build, in Hz; the expected smoothing coefficients and step counts
// below are worked out from it.
constexpr double kRate = 48000.0;

namespace field {
// Offsets of the fields inside one matrix slot. A slot is a run of kModSlotFields floats in the
// snapshot, so choices and switches are stored as floats too.
constexpr int src = 0, src2 = 1, via = 2, target = 3, depth = 4, smooth = 5, invert = 6, on = 7;
}
namespace source {
// Source numbers double as indices into both the part's sources array and a voice's sourceValues.
constexpr int lfo1 = 1, velocity = 21, modWheel = 23, pitchBend = 24, bias = 40, vortexX = 42;
}

// The modulation target number of a kind / layer / parameter (layer target slot for layer kinds).
int targetOf(int kind, int param, int layer = 0)
{
    // A linear scan that returns the first definition to match, or -1 when none does. Layer
    // targets must match on layer and slot, all-layers targets on the slot alone, and patch and
    // effect targets on their parameter index, so the layer argument matters only for the Layer
    // kind.
    const auto& targets = ParamLayout::get().modTargets;
    for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
        const ModTargetDef& t = targets[static_cast<std::size_t>(i)];
        if (t.kind != kind)
            continue;
        if (kind == ModTargetKind::Layer && t.layer == layer && t.targetIndex == param)
            return i;
        if (kind == ModTargetKind::AllLayers && t.targetIndex == param)
            return i;
        if ((kind == ModTargetKind::Patch || kind == ModTargetKind::Fx) && t.param == param)
            return i;
    }
    return -1;
}

constexpr int kTone = 6;           // patch offset, -1..1 continuous
constexpr int kTranspose = 5;      // patch offset, whole semitones
constexpr int kLevelSlot = 3;      // layer target slot of "Level"

// Holds a part's parameters with the inputs and outputs of its routes. A test writes slots into
// the snapshot, calls build to turn them into routes, fills the sources and then evaluates. A
// changed slot needs another build before the routes follow it.
class ModRoutesTest : public ::testing::Test {
protected:
    ModRoutesTest() : snapshot(kParamsPerPart)
    {
        // Starting from the layout's defaults means that only what a test writes differs from a
        // default part. The Vortex test relies on this when it expects Tone to start from 0.
        const ParamLayout& layout = ParamLayout::get();
        for (int i = 0; i < kParamsPerPart; ++i)
            snapshot[static_cast<std::size_t>(i)] = layout.def(i).defaultValue;
    }

    void slot(int s, int src, int target, float depth, float smooth = 0.0f, bool invert = false, int src2 = 0,
              int via = 0, bool on = true)
    {
        // All eight fields are written on each call, so a slot reused by the next case keeps
        // nothing from the case before.
        float* f = snapshot.data() + kModMatrixBase + s * kModSlotFields;
        f[field::src] = static_cast<float>(src);
        f[field::src2] = static_cast<float>(src2);
        f[field::via] = static_cast<float>(via);
        f[field::target] = static_cast<float>(target);
        f[field::depth] = depth;
        f[field::smooth] = smooth;
        f[field::invert] = invert ? 1.0f : 0.0f;
        f[field::on] = on ? 1.0f : 0.0f;
    }

    void evaluate()
    {
        // One call counts as one 64-sample step for smoothing. Routes with smooth 0 reach their
        // full value in a single call.
        routes.evaluatePartRoutes(sources, nullptr, routeValue, patchMod, fxMod, fxModActive, liveMod);
    }

    std::vector<float> snapshot;
    ModRoutes routes;
    float sources[kNumModSources] {};
    float routeValue[kMaxRoutes] {};
    float patchMod[kNumPatchParams] {};
    float fxMod[kFxRacksPerPart][kRackModSize] {};
    bool fxModActive[kFxRacksPerPart] {};
    // Indexed by matrix slot, not by route.
    float liveMod[kModSlots] {};
};

TEST_F(ModRoutesTest, SlotsThatCannotModulateMakeNoRouteAndKeepTheirLiveValue)
{
    // Each of the five slots breaks just one condition and is otherwise usable, so every reason
    // for rejecting a slot is tested by itself.
    const int tone = targetOf(ModTargetKind::Patch, kTone);
    slot(0, source::modWheel, tone, 0.0f);                    // depth 0
    slot(1, source::modWheel, tone, 0.5f, 0, false, 0, 0, false);  // off
    slot(2, 0, tone, 0.5f);                                   // source None
    slot(3, source::modWheel, 0, 0.5f);                       // target None
    slot(4, source::modWheel, kNumModTargets, 0.5f);          // no such target
    routes.build(snapshot.data(), kRate);
    EXPECT_EQ(routes.numPartRoutes, 0);
    EXPECT_EQ(routes.numVoiceRoutes, 0);

    // A marker other than zero tells an untouched live value from one written as 0. 0.125 is exact
    // in binary, so it can be compared with EXPECT_EQ.
    for (float& v : liveMod)
        v = 0.125f;
    sources[source::modWheel] = 1.0f;
    evaluate();
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(liveMod[s], 0.125f) << s;
    for (float m : patchMod)
        EXPECT_EQ(m, 0.0f);
}

TEST_F(ModRoutesTest, PartRoutesCombineMorphViaAndInvert)
{
    struct Case {
        const char* what;
        int src2, via;
        bool invert;
        float expected;  // with wheel 0.2, bias 1, velocity 0.5, depth 0.5
    };
    // With a second source, the value is src + (src2 - src) * amount, where amount is the via, or
    // 0.5 without one. With no second source, the via just multiplies. Depth comes last: the
    // midpoint is 0.2 + 0.8 * 0.5 = 0.6, times 0.5 gives 0.3.
    const Case cases[] = {
        { "plain", 0, 0, false, 0.5f * 0.2f },
        { "inverted: the negative of the source", 0, 0, true, -0.5f * 0.2f },
        { "morph without via: the midpoint", source::bias, 0, false, 0.5f * 0.6f },
        { "morph by velocity 0.5", source::bias, source::velocity, false, 0.5f * (0.2f + 0.8f * 0.5f) },
        { "via scales", 0, source::velocity, false, 0.5f * 0.2f * 0.5f },
    };
    sources[source::modWheel] = 0.2f;
    sources[source::bias] = 1.0f;
    sources[source::velocity] = 0.5f;
    for (const Case& c : cases) {
        slot(7, source::modWheel, targetOf(ModTargetKind::Patch, kTone), 0.5f, 0.0f, c.invert, c.src2, c.via);
        routes.build(snapshot.data(), kRate);
        ASSERT_EQ(routes.numPartRoutes, 1) << c.what;
        // patchMod still holds the previous case's result here, so evaluation has to replace old
        // sums, not add to them: after 0.1 from the plain case, the inverted one must read -0.1.
        evaluate();
        EXPECT_NEAR(patchMod[kTone], c.expected, 1e-6f) << c.what;
        // The only route has index 0 but came from slot 7, which shows that live values are filed
        // under the slot's number.
        EXPECT_NEAR(liveMod[7], c.expected, 1e-6f) << c.what;
    }
}

TEST_F(ModRoutesTest, EffectRoutesReachTheirRackSlotAndParameter)
{
    // Effect targets use one flat index across the racks, with eight parameters per rack slot.
    // Counting from zero, slot 2 and parameter 3 give offset 19 within rack 5.
    const int index = 5 * kRackModSize + 2 * 8 + 3;  // Common rack, slot 3, parameter 4
    slot(0, source::bias, targetOf(ModTargetKind::Fx, index), -0.25f);
    routes.build(snapshot.data(), kRate);
    sources[source::bias] = 1.0f;
    evaluate();
    EXPECT_FLOAT_EQ(fxMod[5][2 * 8 + 3], -0.25f);
    EXPECT_TRUE(fxModActive[5]);
    for (int r = 0; r < 5; ++r)
        EXPECT_FALSE(fxModActive[r]) << r;
}

TEST_F(ModRoutesTest, VoiceRoutesInvertUnipolarSourcesAroundOneAndBipolarAroundZero)
{
    // Voice routes read the voice's own sourceValues, so the fixture's sources array plays no part
    // in this test.
    Voice voice;
    voice.sourceValues[source::modWheel] = 0.2f;
    voice.sourceValues[source::lfo1] = 0.6f;
    voice.sourceValues[source::bias] = 1.0f;

    struct Case {
        const char* what;
        int src, src2, via;
        bool invert;
        float expected;  // depth 0.5
    };
    // Inversion depends on the source's polarity: the wheel at 0.2 becomes 0.8, while the LFO at
    // 0.6 becomes -0.6. As a via, the LFO is first mapped to (0.6 + 1) / 2 = 0.8, so the morph
    // gives 0.2 + 0.8 * 0.8 = 0.84, or 0.42 after depth.
    const Case cases[] = {
        { "inverted wheel on a layer target: 1 - wheel", source::modWheel, 0, 0, true, 0.5f * 0.8f },
        { "inverted LFO: its negative", source::lfo1, 0, 0, true, -0.5f * 0.6f },
        // A bipolar via spans its whole swing: LFO 0.6 -> 0.8 of the way.
        { "morph by a bipolar via", source::modWheel, source::bias, source::lfo1, false, 0.5f * (0.2f + 0.8f * 0.8f) },
        { "morph without via: midpoint", source::modWheel, source::bias, 0, false, 0.5f * 0.6f },
    };
    for (const Case& c : cases) {
        slot(0, c.src, targetOf(ModTargetKind::Layer, kLevelSlot, 2), 0.5f, 0.0f, c.invert, c.src2, c.via);
        routes.build(snapshot.data(), kRate);
        ASSERT_EQ(routes.numVoiceRoutes, 1) << c.what;
        routes.evaluateVoiceRoutes(voice);
        // modSums is laid out layer by layer, with kNumLayerModSlots entries for each. The route
        // targets layer 2, so the same slot of layer 0 has to stay at zero.
        EXPECT_NEAR(voice.modSums[2 * kNumLayerModSlots + kLevelSlot], c.expected, 1e-6f) << c.what;
        EXPECT_EQ(voice.modSums[0 * kNumLayerModSlots + kLevelSlot], 0.0f) << c.what;
    }

    // An all-layers target reaches the slot of every layer.
    slot(0, source::bias, targetOf(ModTargetKind::AllLayers, kLevelSlot), 0.25f);
    routes.build(snapshot.data(), kRate);
    routes.evaluateVoiceRoutes(voice);
    for (int l = 0; l < kNumLayers; ++l)
        EXPECT_FLOAT_EQ(voice.modSums[l * kNumLayerModSlots + kLevelSlot], 0.25f) << l;
}

TEST_F(ModRoutesTest, SmoothOneIsAHalfSecondTimeConstantAtEachRouteRate)
{
    slot(0, source::bias, targetOf(ModTargetKind::Patch, kTone), 1.0f, 1.0f);
    slot(1, source::bias, targetOf(ModTargetKind::Layer, kLevelSlot), 1.0f, 1.0f);
    routes.build(snapshot.data(), kRate);
    ASSERT_EQ(routes.numPartRoutes, 1);
    ASSERT_EQ(routes.numVoiceRoutes, 1);
    // Part routes advance every 64 samples and voice routes every 32, so the same time constant
    // needs a different coefficient for each: about 0.99734 and 0.99867 at 48 kHz.
    EXPECT_NEAR(routes.partRoutes[0].smoothing, std::exp(-64.0 / (0.5005 * kRate)), 1e-7);
    EXPECT_NEAR(routes.voiceRoutes[0].smoothing, std::exp(-32.0 / (0.5005 * kRate)), 1e-7);

    // Measured: a step of the source reaches 1 - 1/e after 0.5005 s of sub-blocks.
    sources[source::bias] = 1.0f;
    // 0.5005 * 48000 / 64 is 375.375, rounded to 375 steps or 0.5 s. The value then is about
    // 0.6318 against the ideal 0.6321, well inside the tolerance.
    const int steps = static_cast<int>(std::lround(0.5005 * kRate / 64.0));
    for (int i = 0; i < steps; ++i)
        evaluate();
    EXPECT_NEAR(patchMod[kTone], 1.0 - std::exp(-1.0), 2e-3);
}

TEST_F(ModRoutesTest, AVortexSlotAtHalfAmountAndHalfDepthMovesAQuarterOfTheRange)
{
    float* vortex = snapshot.data() + kVortexBase;
    vortex[0] = 1.0f;  // on
    vortex[4] = 0.5f;  // depth
    vortex[7] = 0.0f;  // slot 0: axis X
    vortex[8] = static_cast<float>(targetOf(ModTargetKind::Patch, kTone));
    vortex[9] = 0.5f;  // amount
    routes.build(snapshot.data(), kRate);
    ASSERT_EQ(routes.numPartRoutes, 1);
    EXPECT_EQ(routes.partRoutes[0].slot, kFirstVortexRouteSlot);
    // Vortex depth and slot amount are multiplied into one route depth at build time: 0.5 * 0.5 =
    // 0.25.
    EXPECT_FLOAT_EQ(routes.partRoutes[0].depth, 0.25f);

    sources[source::vortexX] = 1.0f;
    // 2000 steps of 64 samples are about 2.7 s at 48 kHz.
    for (int i = 0; i < 2000; ++i)  // past the Vortex glide
        evaluate();
    float values[kNumPatchParams];
    computePatchValues(snapshot.data(), patchMod, values);
    // Tone -1..1 from 0 (normalised 0.5) to normalised 0.75.
    EXPECT_NEAR(values[kTone], 0.5f, 1e-4f);

    vortex[0] = 0.0f;  // Vortex off: no routes
    routes.build(snapshot.data(), kRate);
    // The earlier build left one route, so this also checks that building starts its count afresh.
    EXPECT_EQ(routes.numPartRoutes, 0);
}

TEST_F(ModRoutesTest, PatchValuesMoveInTheSkewedRangeAndRoundWholeNumberKinds)
{
    struct Case {
        const char* what;
        int offset;
        float base, mod, expected;
    };
    // Modulation is added in normalised units before the range is applied. Tone spans 2, so 0.01
    // moves it by 0.02; Transpose spans 48 semitones, so 0.01 is 0.48 and rounds to 0, while 0.02
    // is 0.96 and rounds to 1. Clamping also happens in normalised units, to 0..1.
    const Case cases[] = {
        { "continuous keeps its fraction", kTone, 0.0f, 0.01f, 0.02f },
        { "whole semitones round down", kTranspose, 0.0f, 0.01f, 0.0f },    // 0.48 st
        { "whole semitones round up", kTranspose, 0.0f, 0.02f, 1.0f },      // 0.96 st
        { "clamped at the top", kTone, 0.5f, 5.0f, 1.0f },
        { "clamped at the bottom", kTranspose, 3.0f, -5.0f, -24.0f },
    };
    for (const Case& c : cases) {
        float mod[kNumPatchParams] {};
        float values[kNumPatchParams];
        snapshot[static_cast<std::size_t>(kPatchParamBase + c.offset)] = c.base;
        mod[c.offset] = c.mod;
        computePatchValues(snapshot.data(), mod, values);
        EXPECT_NEAR(values[c.offset], c.expected, 1e-5f) << c.what;
    }

    // Unmodulated values come back as stored; the skewed patch level moves in its curve.
    float mod[kNumPatchParams] {};
    float values[kNumPatchParams];
    snapshot[kPatchParamBase + 0] = -12.0f;  // Level at mid travel
    computePatchValues(snapshot.data(), mod, values);
    // An exact comparison: with no modulation, the stored value must not pick up rounding from a
    // trip through the normalised range.
    EXPECT_EQ(values[0], -12.0f);
    mod[0] = 0.25f;
    computePatchValues(snapshot.data(), mod, values);
    const ParamDef& level = ParamLayout::get().patchDefs[0];
    // Mid travel is 0.5, and 0.25 of modulation makes it 0.75. The expected level comes from the
    // parameter's own curve, since equal steps of travel are not equal steps in value.
    EXPECT_NEAR(values[0], level.fromNormalised(0.75f), 1e-3f);
}

} // namespace
} // namespace orrery
