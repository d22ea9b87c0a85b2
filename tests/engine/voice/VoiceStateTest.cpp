#include "tests/engine/voice/VoiceControlKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orrery {
namespace {

using test::VoiceRig;

// The modulated value computed from the layout's definition, independently of the engine:
// plain -> skewed position, plus the sum, clamped, back through the inverse power.
float expectedEff(int offset, float stored, float sum)
{
    const ParamDef& def = ParamLayout::get().layerDefs[static_cast<std::size_t>(offset)];
    const double range = def.max - def.min;
    double n = std::clamp((stored - def.min) / range, 0.0, 1.0);
    n = std::pow(n, static_cast<double>(def.skew));
    double t = std::clamp(n + sum, 0.0, 1.0);
    t = std::pow(t, 1.0 / def.skew);
    return static_cast<float>(def.min + range * t);
}

TEST(VoiceState, EffReadsModulatedLayerValues)
{
    struct Case {
        const char* what;
        int offset;
        float stored;
        float sum;
        float expected;  // NaN: compute from the definition
    };
    const float computed = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "no sum: as stored, even out of range", 104, 30000.0f, 0.0f, 30000.0f },
        { "no sum: fraction kept", 28, 7.25f, 0.0f, 7.25f },
        { "+1 drives to the maximum", 104, 25.0f, 1.0f, 20000.0f },
        { "-1 drives to the minimum", 15, 9.0f, -1.0f, 0.125f },
        { "+1 on a dB level", 99, -60.0f, 1.0f, 6.0f },
        { "clamped beyond +1", 100, 0.5f, 3.0f, 1.0f },
        { "skewed cutoff", 104, 1000.0f, 0.1f, computed },
        { "skewed cutoff downwards", 104, 1000.0f, -0.2f, computed },
        { "skewed glide-like attack", 123, 0.003f, 0.3f, computed },
        { "linear pan", 100, 0.0f, 0.25f, 0.5f },
        { "modulated bits keep their fraction", 28, 7.0f, 0.5f / 15.0f, 7.5f },
        { "an infinite sum clamps to the maximum", 104, 1000.0f, std::numeric_limits<float>::infinity(), 20000.0f },
    };
    const ParamLayout& layout = ParamLayout::get();
    for (const Case& c : cases) {
        VoiceRig rig;
        rig.param(1, c.offset) = c.stored;
        const int slot = layout.layerTargetIndex[static_cast<std::size_t>(c.offset)];
        ASSERT_GE(slot, 0) << c.what;
        rig.modSum(1, slot) = c.sum;
        const float* values = rig.snapshot.data() + kParamsPerLayer;
        const float expected = std::isnan(c.expected) ? expectedEff(c.offset, c.stored, c.sum) : c.expected;
        EXPECT_NEAR(rig.voice->eff(1, values, c.offset), expected, std::abs(expected) * 1e-5f + 1e-6f) << c.what;
        // The sums of one layer never reach another.
        EXPECT_EQ(rig.voice->eff(0, rig.snapshot.data(), c.offset), rig.snapshot[static_cast<std::size_t>(c.offset)]);
    }

    // NaN sum: not a number to travel on; the parameter's default stands in.
    VoiceRig rig;
    rig.modSum(0, layout.layerTargetIndex[104]) = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(rig.voice->eff(0, rig.snapshot.data(), 104), layout.layerDefs[104].defaultValue);

    // Offsets without a target slot come back as stored whatever the sums hold.
    for (float& s : rig.voice->modSums)
        s = 0.7f;
    rig.param(0, 4) = 17.5f;  // Wave
    EXPECT_EQ(rig.voice->eff(0, rig.snapshot.data(), 4), 17.5f);
    EXPECT_EQ(rig.voice->eff(0, rig.snapshot.data(), 313), rig.param(0, 313));
}

TEST(VoiceState, SourcesComeFromPartVoiceAndLayers)
{
    VoiceRig rig;
    rig.ctx.layerActive[2] = true;
    for (int s = 0; s < kNumModSources; ++s)
        rig.ctx.partSources[s] = 0.01f * static_cast<float>(s + 1);
    rig.env(0, 2, envparam::depth) = 0.5f;  // mod envelope depth of layer A
    rig.env(0, 0, envparam::attack) = 0.0f;
    rig.env(0, 2, envparam::attack) = 0.0f;
    rig.param(0, 313 + lfoparam::wave) = 4.0f;  // square: +1 at the start
    rig.param(0, 313 + lfoparam::rate) = 0.01f;
    rig.start(72, 0.6f);
    Voice& v = *rig.voice;
    v.random = -0.4f;
    v.alternating = -1.0f;
    v.threeStep = 1.0f;
    v.polyPressure = 0.11f;
    v.mpePressure = 0.22f;
    v.mpeSlide = 0.33f;
    v.mpeBend = -0.44f;
    rig.run(32);
    v.computeSources(rig.ctx);

    const float* src = v.sourceValues;
    EXPECT_EQ(src[23], rig.ctx.partSources[23]);  // Mod Wheel, from the part
    EXPECT_EQ(src[42], rig.ctx.partSources[42]);  // Vortex X
    EXPECT_EQ(src[1], 1.0f);                      // LFO 1 (A)
    EXPECT_EQ(src[9], 1.0f);                      // A Amp Env
    EXPECT_EQ(src[11], 0.5f);                     // A Mod Env x depth
    for (int s : { 3, 4, 12, 13, 14, 7, 8, 18, 19, 20 })
        EXPECT_EQ(src[s], 0.0f) << "source " << s << " of a layer that is off";
    EXPECT_NE(src[5], rig.ctx.partSources[5]);  // layer C is on: its own LFO, not the part's
    EXPECT_EQ(src[21], 0.6f);
    EXPECT_FLOAT_EQ(src[22], 0.2f);
    EXPECT_EQ(src[26], 0.11f);
    EXPECT_EQ(src[27], 0.22f);
    EXPECT_EQ(src[28], 0.33f);
    EXPECT_EQ(src[29], -0.44f);
    EXPECT_EQ(src[37], -0.4f);
    EXPECT_EQ(src[38], -1.0f);
    EXPECT_EQ(src[39], 1.0f);
    EXPECT_EQ(src[40], 1.0f);
    EXPECT_EQ(src[41], 1.0f);

    // Gate: 1 until the note-off, 0 through the release tail.
    v.release();
    for (int i = 0; i < 10; ++i) {
        rig.run(32);
        v.computeSources(rig.ctx);
        EXPECT_EQ(v.sourceValues[41], 0.0f);
    }
    EXPECT_GT(v.sourceValues[9], 0.0f);  // the amp envelope is still sounding
}

} // namespace
} // namespace orrery
